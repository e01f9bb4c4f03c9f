/*
 * Brings up a kernel with a desk so that tests can save and load real veks, and gives them access
 * to the bytes and internals they check. A VekFileFixture comes first, since makeVek places its
 * veks on the desk it creates. Results are then read through VekState and readFile. Writer works
 * the other way round: its chained calls append to one string, which a test writes to a file for
 * the kernel to load. Destroyed veks go away later, so settle comes before counting views.
 */
#pragma once
// A kernel with its catalogue of file notices, a desk top on a shown window,
// and helpers that build and read vek files byte by byte.
#include "kernel/Zokheart.h"
#include "tests/support/desk_teardown.h"
#include "tests/support/desk_window.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/kernel/save/save_support.h"
#include "tests/kernel/services/kernel_support.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxViewList.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zotest {

struct VekState : ZoSimpleVek {
  // Naming the member through the derived class satisfies the access check for a protected member,
  // yet the pointer applies to any ZoSimpleVek. No VekState object is needed.
  static ZoSimpleVekImpl *of(ZoSimpleVek *v) { return v->*(&VekState::impl); }
};

// Binary mode keeps carriage returns as they are. A file that cannot be opened reads as an empty
// string.
inline std::string readFile(const std::string &posix) {
  std::ifstream in(posix, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool exists(const std::string &posix) { return std::filesystem::exists(posix); }

struct VekFileFixture : KernelFixture {
  ZoDeskTop *desk = nullptr;
  HWND window = nullptr;

  explicit VekFileFixture(std::vector<std::string> options = {}, const char *lang = "enu") : KernelFixture(lang) {
    std::filesystem::create_directories(home.path() + "/system/message");
    // Expected notices come from these texts: NxFile:10 with its argument filled in reads "write "
    // and the path. The file must exist before InitMessage runs.
    writeFile(home.path() + "/system/message/english.zorc",
              "NxFile:1:bad name $arg1\nNxFile:3:overwrite $arg1?\nNxFile:4:missing $arg1\n"
              "NxFile:9:close $arg1\nNxFile:10:write $arg1\nNxFile:13:common version\n"
              "NxFile:15:backup\nNxFile:23:records missing\nNxFile:24:record $arg1\n"
              "NxFile:25:class $arg1\nNxFile:29:old layout $arg1\nNxFile:30:not a vek file $arg1\n"
              "ZoSimpleVek:16:unknown version\nvekname:0:Vek\nvekname:1:Icon\n");
    setUp(options);
    Get_ErrMsg()->InitMessage();
    char title[] = "desk";
    desk = new ZoDeskTop(nullptr, title, 0);
    window = zotest::openDeskWindow("desk", 400, 300);
  }
  ~VekFileFixture() {
    zotest::closeDesk(desk);
    // The integer width is a static setting, so it is put back to 4 for the next test.
    ZoSave::SetIntegerWidth(4);
  }
  unsigned vekViewsOnDesk() {
    NxViewList *views = desk->GetSubViews();
    unsigned n = 0;
    for (unsigned i = 0; views && i < views->Length(); ++i)
      if (dynamic_cast<ZoVekView *>(views->ViewAt(i))) ++n;
    return n;
  }
  // Lets the desk top free what was destroyed.
  void settle() {
    // Several rounds are run because handling one message can post another.
    for (int i = 0; i < 5; ++i) {
      QTest::qWait(2);
      pf::processPendingMessages();
    }
  }
};

// A vek made as the user makes one, on the desk top.
template <class V = ZoSimpleVek>
V *makeVek(int x, int y, unsigned w, unsigned h, const char *name = nullptr) {
  auto *v = new V;
  NxRectangle area(x, y, w, h);
  v->create(const_cast<char *>(name), &area, 1, NXBORDER_SOLID);
  return v;
}

// Native record pieces in the current (width 4) or 16-bit (width 2) form.
struct Writer {
  int width = 4;
  std::string out;
  Writer &word(std::int32_t v) {
    out += width == 4 ? le32(static_cast<std::uint32_t>(v)) : le16(static_cast<std::uint16_t>(v));
    return *this;
  }
  Writer &str(const std::string &s) {
    // The length counts the closing zero, so "V41 L10S" is stored with 9.
    word(static_cast<std::int32_t>(s.size() + 1));
    out += s;
    out += '\0';
    return *this;
  }
  Writer &raw(int tag, const std::string &bytes) {
    word(tag).word(-1);
    // The byte count takes four bytes at either width: three ints give 12 at width 4 and 6 at
    // width 2.
    out += le32(static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
    return *this;
  }
  Writer &ints(int tag, std::initializer_list<std::int32_t> values) {
    std::string b;
    for (std::int32_t v : values) b += width == 4 ? le32(static_cast<std::uint32_t>(v)) : le16(static_cast<std::uint16_t>(v));
    return raw(tag, b);
  }
  Writer &end(int level) { return word(level).word(-1); }
  Writer &cls(int tag) { return word(tag).word(-2); }
  // One record: class name, indexes, own name, a view at (x, y), model, fields.
  Writer &record(const std::string &cls_, std::int32_t parent, std::int32_t shared, const std::string &name, int x,
                 int y, std::int32_t icon = -1) {
    str(cls_);
    // The file order is parent, icon, shared, which differs from the parameter order.
    ints(1, {parent, icon, shared});
    word(4).word(4).str(name);
    cls(8).ints(1, {x, y, 50, 40}).cls(6).end(-5).end(-5);
    // A record that shares another's model writes no model of its own.
    if (shared == -1) cls(15).word(2).word(0).end(-4).end(-3);
    cls(14).end(-2);
    return end(-1);
  }
};

}  // namespace zotest
