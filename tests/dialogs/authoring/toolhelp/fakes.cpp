// The desktop library's functions that the kernel and the tool help call, for
// a test executable that does not load that library. The tools facade's
// notices are recorded.
#include "tests/dialogs/authoring/toolhelp/support.h"
#include "tests/support/frame_fakes.h"

#include <map>
#include <string>

// Stands in for the tools facade: each notice function below appends its name and the address of
// the model or vek to the single list returned here, and the tests read or clear that list. Being
// a function-local static, the list is built on first use and carries over from test to test, so
// counts depend on when it was last cleared.
std::vector<std::pair<std::string, const void *>> &zoguide::Tools::events() {
  static std::vector<std::pair<std::string, const void *>> list;
  return list;
}

namespace {
// Stores the bare address and keeps nothing alive; once the vek or model is destroyed, an entry is
// good for comparison only.
void record(const char *name, const void *about) { zoguide::Tools::events().emplace_back(name, about); }
}  // namespace

extern "C" {
void TOOLSChangedSlotlist(ZoSimpleModel *model) { record("Slotlist", model); }
// The second argument is dropped, so changes to two slots of one model give equal entries.
void TOOLSChangedSlotValue(ZoSimpleModel *model, int) { record("SlotValue", model); }
void TOOLSChangedConnect(ZoSimpleVek *vek) { record("Connect", vek); }
void TOOLSChangedPaste(ZoSimpleVek *vek) { record("Paste", vek); }
void TOOLSChangedShow(ZoSimpleVek *vek) { record("Show", vek); }
void TOOLSChangedHide(ZoSimpleVek *vek) { record("Hide", vek); }
void TOOLSChangedRaise(ZoSimpleVek *vek) { record("Raise", vek); }
void TOOLSChangedLower(ZoSimpleVek *vek) { record("Lower", vek); }
void TOOLSChangedSize(ZoSimpleVek *vek) { record("Size", vek); }
void TOOLSChangedPosition(ZoSimpleVek *vek) { record("Position", vek); }
void TOOLSChangedSelect(ZoSimpleVek *vek) { record("Select", vek); }
void TOOLSChangedDelete(ZoSimpleVek *vek) { record("Delete", vek); }
void TOOLSChangedOwnname(ZoSimpleVek *vek) { record("Ownname", vek); }
void TOOLSChangedOutput(ZoSimpleVek *vek) { record("Output", vek); }
void TOOLSChangedLine(ZoSimpleVek *vek) { record("Line", vek); }
void TOOLSChangedGroup(ZoSimpleVek *vek) { record("Group", vek); }
void TOOLSChangedSharedcopy(ZoSimpleVek *vek) { record("Sharedcopy", vek); }
}
