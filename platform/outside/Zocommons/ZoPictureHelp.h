#pragma once
// What the picture veks ask of a picture, a drop and a file name.
class NxEvent;
class NxImage;
class NxPath;

// True when the event is a file dropped on the vek; name receives a new
// string (FreeString) with the first dropped file in the system's form.
char QueryDropFileName(NxEvent *event, char *&name);
// True when the image object holds a picture.
char IsThereImage(NxImage *image);
// True when the picture has a size, which it gives as drawn now.
char GetImageSize(unsigned &width, unsigned &height, NxImage *image);
// Brings the picture to width x height; true when it can be shown at that
// size, changed telling whether the picture had to change.
char ResizeImage(unsigned width, unsigned height, char &changed, NxImage *image);
// True when the named file exists as given or in one of the directories of
// the null-terminated list; path receives a new path to it.
char CreatePath(const char *name, NxPath *&path, NxPath **directories);
