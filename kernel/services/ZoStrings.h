#pragma once
// The kernel's string table, one entry per id in English and in Japanese.
// Null for an absent id.
const char *ZoKernelString(unsigned id, bool japanese);
