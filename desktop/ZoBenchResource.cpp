/*
 * Holds the desktop library's strings and menus as data and turns them into text and menu objects
 * on request. Text looks a key up in the table of the system language, and both GetResourceString
 * and the menu builder go through it, so one language rule covers them all. LoadMenu walks a flat
 * list of numbers that describes a menu and fetches each title and item text by a key made from
 * the resource and item ids.
 */
#include "desktop/ZoBenchResource.h"

#include "dialogs/authoring/ZoAskerSupport.h"
#include "platform/base/text.h"
#include "platform/qt/qtstring.h"

#include <map>
#include <vector>

namespace zobench {
namespace {

// One table per language, read once from the library's embedded files.
using Table = std::map<std::string, QString>;

// Read on the first call and kept until the program ends. The Japanese table is read only when the
// system language is Japanese.
const Table &english() {
  static const Table t = zoasker::ReadStringTable(":/Zobench/Zobench.enu");
  return t;
}
const Table &japanese() {
  static const Table t = zoasker::ReadStringTable(":/Zobench/Zobench.jpn");
  return t;
}

// Menu layouts: an item id, a separator, or a sub menu opened and closed.
// Texts come from the table under "m<resource>.<id>"; sub menus under
// "m<resource>.p<n>", numbered in the order they open.
constexpr int kSep = 0, kPopup = -1, kEnd = -2;

// Each kPopup needs its own kEnd, and a context menu's list is wrapped in one outer pair. Adding a
// sub menu shifts the "p" number of those opening after it, so their table keys must shift too.
const std::vector<int> &layout(UINT resource) {
  static const std::map<UINT, std::vector<int>> layouts = {
      {kMainResource,
       {kPopup, 35324, 35325, 35328, 35329, kSep, 35312, 35326, 35330, 35331, kSep, 35320, 35322, kSep, 57606,
        35327, kSep, 35321, kEnd,
        kPopup, 57643, 57644, kSep, 57634, 35316, 35308, 35304, kSep, 35309, 35319, kSep, 35318, 35306, kSep,
        35307, 35313, kSep, 35305, kSep, 35314, kEnd,
        kPopup, 59392, 59393, kSep, 35377, 35371, kEnd,
        kPopup, 35354, 35355, kSep, 35356, 35358, kEnd,
        kPopup, 35368, kSep, 35366, 35361, 35364, kSep, 35369, kSep, 35370, 35360, kSep, 35367, 35359, 35362,
        kSep, 35363, kEnd,
        kPopup, 57667, 35333, kSep, 57664, kEnd}},
      {kRuntimeResource,
       {kPopup, 57606, 35327, kSep, 35321, kEnd,
        kPopup, 57643, 57644, kSep, 35318, 35306, kSep, 35307, 35313, kEnd}},
      {kDesktopMenuResource, {kPopup, 35368, kSep, 35304, kSep, 35363, kEnd}},
      {kIconMenuResource,
       {kPopup, 35310, 35315, kSep, 35313, kSep, 35345, 35308, 35305, kSep, 35314, kEnd}},
      {kVekMenuResource,
       {kPopup, 35310, 35315, kSep, 35345, 35352, 35307, 35308, kSep,
        kPopup, 35354, 35355, kSep, 35356, 35358, kEnd,
        kPopup, 35309, 35319, kSep, 35318, 35306, kSep, 35305, kEnd,
        kPopup, 35330, 35331, kSep, 35327, kEnd,
        kPopup, 35366, 35361, 35364, kEnd,
        kPopup, 35346, 35349, kEnd,
        kSep, 35314, kEnd}},
  };
  // Gives an unknown id something to refer to; LoadMenu takes the empty list as no such menu.
  static const std::vector<int> none;
  auto it = layouts.find(resource);
  return it == layouts.end() ? none : it->second;
}

// The resource is part of the key, so one command can read differently in two menus: 35321 is
// "m3504.35321" in one and "m3506.35321" in the other.
std::string menuText(UINT resource, const std::string &suffix) {
  return pf::fromQString(Text("m" + std::to_string(resource) + "." + suffix));
}

}  // namespace

QString Text(const std::string &key) {
  if (pf::isJapanese()) {
    auto it = japanese().find(key);
    // A key missing from the Japanese table falls through to the English one.
    if (it != japanese().end()) return it->second;
  }
  auto it = english().find(key);
  return it == english().end() ? QString() : it->second;
}

pf::Menu *LoadMenu(UINT resource) {
  const std::vector<int> &items = layout(resource);
  if (items.empty()) return nullptr;
  // A context menu is the first sub menu of its resource; its title stays
  // in the table.
  const bool context = resource != kMainResource && resource != kRuntimeResource;
  pf::Menu *top = context ? pf::createPopupMenu() : pf::createMenu();
  // A stack of the menus being filled; the last receives the next item. Balanced lists ensure that
  // the top menu is never popped.
  std::vector<pf::Menu *> open{top};
  // Number 0 belongs to the context menu's own title, which is skipped, so the first sub menu
  // inside 3505 takes its text from "m3505.p1".
  int popups = context ? 1 : 0;
  // Leaves out the outer kPopup and kEnd of a context menu: of the seven numbers of 3502, those at
  // 1 to 5 are used, giving three items and two separators.
  const std::size_t first = context ? 1 : 0, last = context ? items.size() - 1 : items.size();
  for (std::size_t i = first; i < last; ++i) {
    const int item = items[i];
    if (item == kPopup) {
      pf::Menu *sub = pf::createPopupMenu();
      // The number counts sub menus in opening order, whatever their depth, and is not reset when
      // one closes.
      pf::appendSubMenu(open.back(), sub, menuText(resource, "p" + std::to_string(popups++)).c_str());
      open.push_back(sub);
    } else if (item == kEnd) {
      open.pop_back();
    } else if (item == kSep) {
      pf::appendSeparator(open.back());
    } else {
      pf::appendMenuItem(open.back(), static_cast<unsigned>(item), menuText(resource, std::to_string(item)).c_str());
    }
  }
  return top;
}

}  // namespace zobench

std::string GetResourceString(UINT id) { return pf::fromQString(zobench::Text(std::to_string(id))); }
