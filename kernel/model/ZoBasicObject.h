#pragma once
// Base of every object that a slot or a dictionary entry of type OBJECT
// holds, and of the user data classes that data-class libraries create.
class NxStorage;
class ZoTagList;

class ZoBasicObject {
 public:
  virtual ~ZoBasicObject();
  virtual ZoBasicObject *modify_value();
  virtual unsigned get_size();
  virtual ZoBasicObject *copy() = 0;
  // The data class that re-creates the object when it is loaded.
  virtual const char *get_class_name() = 0;
  virtual const char *get_type_name() = 0;
  virtual char save(NxStorage *storage);
  virtual char load(NxStorage *storage);
  virtual char tag_entry(ZoTagList *tags);
  // A new string; the caller frees it.
  virtual char *print();

  // Both succeed only for classes that override type_check.
  char assign(ZoBasicObject *other);
  char equal(ZoBasicObject *other);

 protected:
  friend class ZoToolHelp;
  virtual char equal_value(ZoBasicObject *other);
  virtual char assign_value(ZoBasicObject *other);
  virtual char type_check(ZoBasicObject *other);
};

class ZoUserData : public ZoBasicObject {
 public:
  const char *get_type_name() override;
  virtual const char *get_user_type_name() = 0;
};
