#pragma once
// The set of open connection editors, most recently opened first, and the
// ways the editor moves between veks.
class CConnFrame;
class ZoSimpleVek;

// The editor whose current vek is the vek, or null.
CConnFrame *FindEditor(ZoSimpleVek *vek);
// Takes a closing or destroyed frame out of the set.
void RemoveEditor(CConnFrame *frame);
