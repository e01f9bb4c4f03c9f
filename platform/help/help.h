#pragma once
// Online help: a topic of a help file is shown as an HTML page, the file
// "<help name>.html" beside the help file, in one small help window; the topic
// is the page's anchor; a Japanese system shows "<help name>.jpn.html" where
// it exists. When no page exists the window says so.
#include <string>

namespace pf {

// helpFile is a system path; topic may be null (the page's start) or empty
// (the page's index, "#index").
void helpShow(const char *helpFile, const char *topic);
void helpClose();
bool helpIsOpen();
// What the window shows now (tests): the page's POSIX path with "#anchor",
// or the message about the missing page.
std::string helpShowing();

}  // namespace pf
