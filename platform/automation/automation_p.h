#pragma once
// Inside the automation layer: the class registrations and the D-Bus objects.
#include "platform/automation/types.h"

#include <QString>

#include <string>
#include <vector>

namespace pf {

struct ClassEntry {
  QString progId;
  CLSID clsid;
  // An in-process provider: the library's bare name and the one directory
  // it may come from.
  std::string library;
  std::string providerDir;
  // A D-Bus object.
  bool systemBus = false;
  QString service;
  QString path;
  QString interface;
  int timeoutMs = 25000;
  QString defaultMember;
  QString loadMethod;
  std::vector<QString> extensions;  // lower case, with the dot
  // A control class: the widget it makes (a built-in class, or one the
  // library makes), and what a user picks it by.
  QString widget;
  QString caption;

  bool onBus() const { return !service.isEmpty(); }
};

// The registration of a class, user's first; null when none.
const ClassEntry *classByProgId(const QString &progId);
const ClassEntry *classByClsid(const CLSID &clsid);
const ClassEntry *classByExtension(const QString &extension);
// Every registration, the user's first.
std::vector<const ClassEntry *> allClasses();

bool oleInitialised();

// The object of a D-Bus class. With activate, a service without an owner
// is started by D-Bus activation; without, it answers MK_E_UNAVAILABLE.
HRESULT busObject(const ClassEntry &entry, bool activate, IDispatch **out);

void setLastError(const QString &text);

}  // namespace pf
