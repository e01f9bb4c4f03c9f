#pragma once
// What the fakes of the desktop library's frame calls record.
namespace zotest {

struct FrameCalls {
  static char progressShown;
  static int progressSteps;
  static int progressStepped;
  static int exitCalls;
  static char exitAsked;
};

}  // namespace zotest
