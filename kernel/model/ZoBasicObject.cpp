/*
 * Neutral defaults for value objects: save, load and tag_entry return 1 without touching their
 * argument, so a subclass with state must override them to keep it.
 */
#include "kernel/model/ZoBasicObject.h"

#include "kernel/model/ZoString.h"

ZoBasicObject::~ZoBasicObject() = default;
ZoBasicObject *ZoBasicObject::modify_value() { return nullptr; }
unsigned ZoBasicObject::get_size() { return 0; }
char ZoBasicObject::save(NxStorage *) { return 1; }
char ZoBasicObject::load(NxStorage *) { return 1; }
char ZoBasicObject::tag_entry(ZoTagList *) { return 1; }
char *ZoBasicObject::print() { return NewString(get_class_name()); }
char ZoBasicObject::equal_value(ZoBasicObject *) { return 1; }
char ZoBasicObject::assign_value(ZoBasicObject *) { return 1; }
char ZoBasicObject::type_check(ZoBasicObject *) { return 0; }

// The type_check result gates the virtual call, here and in equal, so 0 can mean a mismatched type
// as well as a failed assignment or unequal values.
char ZoBasicObject::assign(ZoBasicObject *other) { return type_check(other) ? assign_value(other) : 0; }
char ZoBasicObject::equal(ZoBasicObject *other) { return type_check(other) ? equal_value(other) : 0; }

const char *ZoUserData::get_type_name() { return "UserData"; }
