#pragma once
// Automation classes: registered by ProgID and CLSID, created, found running,
// and bound from file names.
//
// Registrations are read from two files in the same INI form, the user's in
// front of the installation's:
//   <installation>/system/automation/classes.ini   (shipped, read-only)
//   $XDG_CONFIG_HOME/vekmosaicworks/automation/classes.ini   (the user's)
// Each section is a ProgID (compared without regard to case) and names its
// provider:
//   [Some.Class]
//   CLSID={...}                ; optional: else made from the ProgID
//   Library=Name               ; an in-process provider library, a bare file
//                              ; name ("lib<Name>.so" or "<Name>.so") in the
//                              ; directory of that classes.ini and nowhere else
//   Bus=session|system         ; or a D-Bus object:
//   Service=org.example.Service
//   Path=/org/example/Object
//   Interface=org.example.Interface
//   Timeout=25000              ; milliseconds a call may take
//   Default=Member             ; the member of DISPID 0, where the object's
//                              ; introspection data marks none
//   Load=Method                ; the method IPersistFile::Load calls with the
//                              ; file's path
//   Extensions=.ext1 .ext2     ; files that GetObject(file) opens with it
//   Widget=QSlider             ; or a control class: the widget it makes (a
//                              ; built-in class, or with Library= one the
//                              ; library makes; platform/controls/control.h)
//   Caption=Slider             ; what a user picks a control class by
// The files are read again when they change.
#include "platform/automation/types.h"

#include <string>

namespace pf {

// OLE's initialisation is counted; creation needs it. The first call answers
// S_OK, further ones S_FALSE.
HRESULT OleInitialize(void *reserved);
void OleUninitialize();

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID *clsid);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID riid, void **ppv);
// The object registered running for the class, else, for a D-Bus class,
// its object while the service name has an owner.
HRESULT GetActiveObject(REFCLSID clsid, void *reserved, IUnknown **out);
HRESULT RegisterActiveObject(IUnknown *object, REFCLSID clsid, DWORD flags, DWORD *registration);
HRESULT RevokeActiveObject(DWORD registration, void *reserved);

// File monikers: the name is a system path; binding creates the class
// registered for its extension and loads the file into it.
HRESULT CreateBindCtx(DWORD reserved, IBindCtx **out);
HRESULT MkParseDisplayName(IBindCtx *ctx, LPCOLESTR name, ULONG *eaten, IMoniker **out);
HRESULT BindMoniker(IMoniker *moniker, DWORD options, REFIID riid, void **ppv);

// The registration files and provider directories.
std::string automationInstallDir();
std::string automationUserDir();

// What the last failing call through a D-Bus object reported: the error's
// name and message ("org.example.Error.Busy: The device is busy"); empty
// after a call that did not fail that way.
std::string automationLastError();

}  // namespace pf
