/*
 * Appends one block of timings per load to a log while the count-time switch is on. Start opens
 * the file and sets both clocks, Mark writes the time since the previous mark, and End writes the
 * total and closes. The open file is the shared state: while it is null, Mark and End do nothing,
 * so callers need not test the switch.
 */
#include "kernel/services/ZoLoadTiming.h"

#include "kernel/services/ZoEnvironment.h"

#include "platform/base/tick.h"
#include "platform/file/pathmap.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {
std::FILE *log = nullptr;
std::uint32_t started = 0;
std::uint32_t lastMark = 0;

// 1500 ticks give 1.500 seconds.
double secondsSince(std::uint32_t tick) { return static_cast<double>(pf::tickCount() - tick) / 1000.0; }

void line(const char *name, double seconds) {
  std::fprintf(log, "%-10s %7.3f\r\n", name ? name : "", seconds);
}
}  // namespace

void ZoLoadTimingStart(const char *pathName) {
  if (!ZoCountLoadTime()) return;
  if (log) ZoLoadTimingEnd("STOP");
  const char drive = ZoCountLoadTimeDrive() ? ZoCountLoadTimeDrive() : 'c';
  const std::string name = std::string(1, drive) + ":\\vekload.tim";
  // Append keeps earlier blocks; binary mode leaves the written line ends unchanged.
  log = std::fopen(pf::mapPathForWrite(name).c_str(), "ab");
  if (!log) return;
  const std::time_t now = std::time(nullptr);
  std::string when = std::ctime(&now);
  while (!when.empty() && (when.back() == '\n' || when.back() == '\r')) when.pop_back();
  // The date ends its line, as the C library writes it.
  std::fprintf(log, "%s  %s\r\n------------------\r\n", pathName ? pathName : "", when.c_str());
  started = lastMark = pf::tickCount();
}

void ZoLoadTimingMark(const char *name) {
  if (!log) return;
  line(name, secondsSince(lastMark));
  lastMark = pf::tickCount();
}

void ZoLoadTimingEnd(const char *name) {
  if (!log) return;
  std::fprintf(log, "------------------\r\n");
  line(name, secondsSince(started));
  std::fprintf(log, "\r\n");
  std::fclose(log);
  log = nullptr;
}
