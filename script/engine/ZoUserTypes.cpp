#include "script/engine/ZoUserTypes.h"

#include <map>
#include <string>

namespace ZO_SCRIPT_NS {

namespace {
std::map<std::string, ZoUserObjectFactory> &factories() {
  static std::map<std::string, ZoUserObjectFactory> table;
  return table;
}
}  // namespace

void registerUserType(const char *className, ZoUserObjectFactory factory) {
  if (className) factories()[className] = factory;
}

void clearUserTypes() { factories().clear(); }

ZoBasicObject *createUserObject(const char *className) {
  if (!className) return nullptr;
  auto it = factories().find(className);
  return it != factories().end() && it->second ? it->second(className) : nullptr;
}

}  // namespace ZO_SCRIPT_NS
