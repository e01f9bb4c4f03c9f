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
  // The desktop window's attributes as the frame would keep them.
  struct Attributes {
    int x = 0, y = 0;
    unsigned width = 640, height = 480;
    int show = 1, viewScroll = 2, input = 1;
    char toolbar = 1, statusbar = 1;
    std::string title;
  };
  static Attributes attributes;
  // File dialogs shown, and the system path the next one answers with
  // (cancelled when empty).
  static int fileDialogs;
  // The modal nesting the desktop was told of, and its deepest level.
  static int modalLevel;
  static int modalDeepest;
  // Calls of the desktop's own about box.
  static int aboutBoxes;
  static std::string fileChosen;
};

}  // namespace zotest
