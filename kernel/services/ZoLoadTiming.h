#pragma once
// The load-timing log ("-counttime"): each native load appends the time its
// steps took to "vekload.tim" on the drive the option names.

// Starts a log for the load of pathName; a log still open is ended first with "STOP".
void ZoLoadTimingStart(const char *pathName);
// Writes the seconds since the last mark under the name.
void ZoLoadTimingMark(const char *name);
// Writes the seconds since the start under the name and closes the log.
void ZoLoadTimingEnd(const char *name);
