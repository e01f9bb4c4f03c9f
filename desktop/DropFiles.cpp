// Files dropped on the desktop view: a vek under the drop point may take
// them; on the empty desktop a snapshot replaces the desktop and any other
// file is loaded as a vek file. Dragged data of other kinds goes to the vek
// under the pointer through the view's drag handlers.
#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoBenchResource.h"
#include "desktop/ZoOleDrop.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/base/text.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "wrapper/NxEvent.h"

#include <cctype>
#include <cstring>

namespace {

// The extension from the last '.' of the file name on; empty without one.
std::string extensionOf(const std::string &name) {
  const std::size_t dot = pf::lastByteOf(name, '.'), slash = pf::lastByteOf(name, '\\');
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return std::string();
  return name.substr(dot);
}

bool isSnapshot(const std::string &extension) { return pf::equalNoCase(extension, ".snp"); }

}  // namespace

void CZOView::OnDropFiles(pf::DropRecord *drop) {
  ZoDeskTop *d = desk();
  if (!drop || drop->files.empty() || !d) return;
  unsigned sx = 0, sy = 0;
  d->GetScrollPosition(&sx, &sy);
  ZoSimpleVek *vek = GetVekFromPoint(drop->point.x + int(sx), drop->point.y + int(sy));
  ZOOLEDROPINFO info;
  std::memset(&info, 0, sizeof info);
  if (vek) {
    int accepted = 0;
    NxSendEvent(vek->get_view(), ZO_EVENT_CANDROPFILES, &accepted);
    if (!accepted) {
      DefWindowProc(pf::msg::DropFiles, reinterpret_cast<WPARAM>(drop), 0);
      return;
    }
  }
  // The dropped name enters the system here, in the system's form. A name
  // longer than the record holds is not cut short to name another file.
  const std::string name = pf::toSystemPath(pf::toUtf8(drop->files.front()));
  if (name.size() >= sizeof info.szFileName) return;
  std::memcpy(info.szFileName, name.c_str(), name.size() + 1);
  if (vek) {
    info.hDrop = drop;
    NxSendEvent(vek->get_view(), ZO_EVENT_DROP, &info);
    return;
  }

  if (ZoVekManager *manager = d->get_vekmanager())
    if (UndoBuffer *undo = manager->getUndoBuffer()) undo->RealDeleteVek();
  if (isSnapshot(extensionOf(name))) {
    if (!d->IsRuntime() && !SaveOnDesktop()) return;
    d->ClearOnDeskTop();
    if (d->Load(info.szFileName)) {
      GetRealSnapName();
      MakeDesktopTitle(name);
    } else {
      DesktopInitialize();
    }
    if (d->IsRuntime()) {
      const char *title = d->RuntimeTitle();
      std::string shown = title ? title : "";
      if (shown.empty() && !AppIsRuntime()) shown = GetResourceString(35163);
      if (CZOMainFrame *frame = Frame()) frame->setWindowTitle(pf::toQString(shown));
    }
  } else {
    load(info.szFileName);
  }
  SetScroll();
}
