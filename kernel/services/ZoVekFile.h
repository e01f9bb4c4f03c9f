#pragma once
// The native vek file: telling its format and reading it back.
//
// So far: the format check that sets the stream's integer width, and the
// run-time file type. The tree writer and reader come with the vek classes
// they drive.
class NxPath;

// 1 native file, 2 common-format file, 0 missing file, 255 unreadable or not
// a vek file. Sets the save stream's integer width; with report set,
// problems are shown as notices.
char check_save_file_mode(NxPath *path, char report);

// A new string: the type with 'x' for its first character ("snp" gives
// "xnp"); null for null.
char *runtime_file_type(const char *type);
