#include "desktop/ZoToolBar.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoBenchResource.h"

#include <QAction>

#include <map>
#include <vector>

namespace {

// Buttons of the toolbar resources; 0 is a separator.
const std::vector<UINT> &buttons(UINT resource) {
  static const std::map<UINT, std::vector<UINT>> table = {
      {zobench::kMainResource,
       {35324, 35325, 35328, 0, 35312, 0, 57634, 35308, 0, 57643, 57644, 0, 35327, 0, 35354, 35366, 0, 35368, 0,
        57667}},
      {zobench::kRuntimeResource, {35327, 0, 57643, 57644, 0, 57667}},
  };
  static const std::vector<UINT> none;
  auto it = table.find(resource);
  return it == table.end() ? none : it->second;
}

}  // namespace

ZoToolBar::ZoToolBar(QWidget *parent) : QToolBar(parent) {
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAllowedAreas(Qt::AllToolBarAreas);
}

bool ZoToolBar::LoadToolBar(UINT resource) {
  const std::vector<UINT> &ids = buttons(resource);
  if (ids.empty()) return false;
  clear();
  for (UINT id : ids) {
    if (!id) {
      addSeparator();
      continue;
    }
    const QString tip = zobench::Text("tb." + std::to_string(id));
    QAction *a = addAction(tip);
    a->setData(id);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    if (id == 35368) a->setCheckable(true);
  }
  return true;
}

UINT ZoToolBar::CommandId(const QAction *action) { return action ? action->data().toUInt() : 0; }

QAction *ZoToolBar::Button(UINT id) const {
  for (QAction *a : actions())
    if (!a->isSeparator() && CommandId(a) == id) return a;
  return nullptr;
}

void ZoToolBar::OnUpdateCmdUI() {
  CZOView *view = TheZOView();
  if (!view) return;
  view->DefaultVekEnable(~0u);
  view->DefaultMainEnable(~0u);
  for (QAction *a : actions()) {
    if (a->isSeparator()) continue;
    bool enabled = true, checked = false, checkable = false;
    view->CommandState(CommandId(a), &enabled, &checked, &checkable);
    a->setEnabled(enabled);
    if (a->isCheckable()) a->setChecked(checked);
  }
}

void ZoToolBar::PressButton(UINT id, bool pressed) {
  if (QAction *a = Button(id)) {
    a->setCheckable(true);
    a->setChecked(pressed);
  }
}

ZoToolBox::ZoToolBox(int kind, QWidget *parent) : QToolBar(parent), kind_(kind) {
  setObjectName(kind == 8 ? QStringLiteral("comptoolbox") : QStringLiteral("toolbox"));
}

int ZoToolBox::SetToolBox(int kind, int) {
  kind_ = kind;
  return pages_ > 0 ? 1 : 0;
}

void ZoToolBox::RemoveToolBox() {
  clear();
  pages_ = 0;
}

LRESULT ZoToolBox::OnTBXSelect(WPARAM) { return 0; }

bool ZoToolBox::GetTBXMessageString(UINT, std::string &) { return false; }

void ZoToolBox::OnTBXCancel() {
  for (QAction *a : actions())
    if (a->isCheckable()) a->setChecked(false);
}
