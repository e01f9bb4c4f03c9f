#pragma once
// The document generator's own resources: its string table in English and
// Japanese, and its message boxes.
#include <QString>

#include <string>

class QWidget;

// A text by key ("157", "dlg131.1082"); empty when missing.
QString DocText(const std::string &key);
inline QString DocText(int id) { return DocText(std::to_string(id)); }
// String id in the system code page; false when missing or empty.
bool DocLoadString(int id, std::string *out);
// String id in the system code page, or the fallback when it is missing.
std::string DocString(int id, const char *fallback = "");

// Message id with an exclamation icon and OK; the caption is the given text
// or string 91. Nothing when the owner is null or the message is missing.
void DocErrorBox(QWidget *owner, int message, const char *caption = nullptr);
// The prompt for a number outside low to high, as every page field shows it.
void DocRangePrompt(QWidget *owner, int low, int high);
// The same with Yes and No: 1 for Yes, else 0 (also when nothing was shown).
int DocConfirmBox(QWidget *owner, int message, const char *caption = nullptr);
