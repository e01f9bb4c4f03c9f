#pragma once
// What the fakes of the desktop library's calls record, and the settings
// they answer with.
#include <map>
#include <string>

namespace zotest {

struct FrameCalls {
  static char progressShown;
  static int progressSteps;
  static int progressStepped;
  static int exitCalls;
  static char exitAsked;
  // "<section>/<key>" -> value.
  static std::map<std::string, std::string> ini;
  static std::string installDirectory;
};

}  // namespace zotest
