#pragma once
// What the whole inspector library uses: its string table in English and
// Japanese, the warning box, the row and frame icons, the help files and the
// modal bracket around its boxes and dialogs.
#include <QIcon>
#include <QString>

#include <string>

class QDialog;
class QWidget;

// String `id` of the library (at most 255 characters) into target; false,
// target unchanged, when it is missing.
bool LoadInspectorString(std::string &target, unsigned id);
// The same as a Qt string (empty when missing); keys that are no numbers
// name menu and dialog texts ("menu2.edit").
QString InspectorText(unsigned id);
QString InspectorText(const std::string &key);
// Text of string `id` in a box captioned "Inspector" with OK and the
// exclamation icon, owned by parent, inside the modal bracket; nothing when
// either string is missing.
void ShowInspectorWarning(QWidget *parent, unsigned id);
// The icons: 2 the frame's, 106 to 111 the six row icons.
QIcon LoadInspectorIcon(unsigned id);
// "<SysHelpPath>\zoklens.hlp" and "<SysHelpPath>\zohelp.hlp", or null.
const char *GetInspectorHelpPath();
const char *GetGeneralHelpPath();
void ResetInspectorHelpPaths();
// Runs the dialog modally with the timers stopped and the desktop told.
int RunInspectorModal(QDialog *dialog);
