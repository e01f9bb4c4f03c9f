#include "kernel/services/ZoSave.h"

// The stream's own record and buffer come with the stream's work; the class
// exists already so that storages can be told to be save streams.
ZoSave::~ZoSave() = default;
