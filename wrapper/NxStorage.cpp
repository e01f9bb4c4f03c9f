/*
 * Gives the abstract stream its destructor and forwards Copy to NxObject.
 */
#include "wrapper/NxStorage.h"

NxStorage::~NxStorage() = default;
NxObject *NxStorage::Copy() { return NxObject::Copy(); }
