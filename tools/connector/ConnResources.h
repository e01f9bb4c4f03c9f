#pragma once
// The connection editor's own resources: its string table in English and
// Japanese, its icons and its help files.
#include <QIcon>
#include <QString>

#include <string>

class QWidget;
namespace zoasker {
class ZODLGListBox;
}

namespace zokwire {

// Icon ids.
enum : int {
  kIconFrame = 3,
  kIconPasting = 102,
  kIconLine = 111,
  kIconIconic = 112,
  kIconShared = 113,
  kIconPastingFocus = 133,
  kIconIconicFocus = 134,
  kIconLineFocus = 135,
  kIconSharedFocus = 136,
  kIconCurrent = 137,
  kIconCurrentFocus = 138,
};

// A text by key ("61209", "m50001", "dlg106.1139"); empty when missing.
QString Text(const std::string &key);
inline QString Text(int id) { return Text(std::to_string(id)); }
// The same in the system code page; false when missing or empty.
bool LoadString(int id, std::string *out);
// A text with one number put in its "%02d".
QString Numbered(int id, int n);

// A null icon for an id the library has none of.
QIcon LoadIcon(int id);

// "<SysHelpPath>\Zokwire.hlp" and "<SysHelpPath>\zohelp.hlp"; empty without
// the setting.
std::string EditorHelpFile();
std::string SystemHelpFile();
// Popup help for an id from the editor's help file (or the system's).
void ShowPopupHelp(int id, bool systemFile = false);
// The system help file's contents.
void ShowHelpTopics();

// The scrollable width of a slot list: its widest item in the table's font
// (strings 62115 and 62116) plus 2; nothing when they are missing.
void SetListExtent(zoasker::ZODLGListBox *list);

// A message box with string text and caption 61211 and the exclamation icon;
// nothing when a string is missing.
void ErrorBox(QWidget *owner, int text);

}  // namespace zokwire
