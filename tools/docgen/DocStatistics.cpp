// The statistics style: the veks of a pass counted by name and library, their
// connections by kind, and the models their shared copies share.
#include "kernel/Zokheart.h"
#include "kernel/model/ZoDeskAccess.h"
#include "tools/docgen/DocSectionText.h"
#include "tools/docgen/ZoDocData.h"
#include "tools/docgen/ZoDocEnv.h"
#include "tools/docgen/ZoDocForm.h"
#include "tools/docgen/ZoDocOutput.h"

#include "platform/qt/qtstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// Counters of (name, detail) pairs in the order first met.
struct CountList {
  // Name and detail together identify a counter, so one name met with two libraries gives two
  // counters.
  struct Counter {
    std::string name, detail;
    int count;
  };
  std::list<Counter> counters;
  void Add(const std::string &name, const std::string &detail) {
    for (Counter &c : counters)
      if (c.name == name && c.detail == detail) {
        ++c.count;
        return;
      }
    counters.push_back({name, detail, 1});
  }
  // Largest count first; among equals the one met first.
  std::vector<const Counter *> Ordered() const {
    // The pointers lead into the list's own nodes, so the result may be used only while the
    // CountList lives.
    std::vector<const Counter *> out;
    for (const Counter &c : counters) out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [](const Counter *a, const Counter *b) { return a->count > b->count; });
    return out;
  }
};

// Per shared model the first vek seen with it, and how often it was seen.
struct ShareList {
  struct Counter {
    const void *group;
    int key, count;
  };
  std::vector<Counter> counters;
  // A model keeps the first vek seen with it as its key, and only that vek raises the count again.
  // If vek 2 meets a model through two connections and vek 5 through one, the count ends at 2. A
  // null model is a group like the others.
  void Add(const void *group, int key) {
    for (Counter &c : counters)
      if (c.group == group) {
        if (c.key == key) ++c.count;
        return;
      }
    counters.push_back({group, key, 1});
  }
  int Total() const {
    int t = 0;
    for (const Counter &c : counters) t += c.count;
    return t;
  }
};

// The key is the address and not the wording, so callers pass string literals. Conversion to the
// system code page happens once per label and language. The reference holds only until a later
// call adds another label, because the vector may then move its strings.
const std::string &text(const char *english, const char *japanese) {
  // Four labels and five kinds; keyed by the English text's address.
  static std::vector<std::pair<const char *, std::string>> cache[2];
  const int j = g_docJapanese ? 1 : 0;
  for (auto &e : cache[j])
    if (e.first == english) return e.second;
  cache[j].emplace_back(english, pf::fromQString(QString::fromUtf8(j ? japanese : english)));
  return cache[j].back().second;
}

// A kind outside the table gives an empty label, so its count line is still written, without a
// name. The pointer has the short life of text()'s result and must be copied at once.
const char *kindLabel(const std::string &kind) {
  static const struct {
    const char *word, *english, *japanese;
  } kinds[] = {{"HORIZONTAL", "LINE", "結線"},
               {"VERTICAL", "PASTING", "結合"},
               {"ICON", "ICON", "アイコン結合"},
               {"MORE", "MORE", "結合(親へ)"},
               {"ICON(MORE)", "ICON(MORE)", "アイコン結合(親へ)"}};
  for (const auto &k : kinds)
    if (kind == k.word) return text(k.english, k.japanese).c_str();
  return "";
}

// Ten blanks, the count right-aligned in eight places and a colon: 12 gives sixteen blanks and
// then "12:".
std::string countColumn(int count) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "          %8d:", count);
  return buf;
}

// Each missing step, an empty library name included, ends in null, so the caller needs a single
// test.
const char *libraryOf(const char *cls) {
  if (!cls) return nullptr;
  ZoDeskTop *desk = zodesk::get();
  ZoClassManager *classes = desk ? desk->get_classmanager() : nullptr;
  const char *lib = classes ? classes->GetLibraryName(cls) : nullptr;
  return lib && *lib ? lib : nullptr;
}

}  // namespace

// Two passes run over veks 1 to count: names and libraries are counted and written first,
// connections after that. The result is 157 at the end, 230 or 154 for missing data, or what
// status_ holds after a failed write.
int ZoDocForm::WriteStatistics(int count) {
  CountList veks, connections;
  ShareList shared;
  auto line = [&](const std::string &s) { return WriteText(s.c_str(), 0); };

  for (int n = 1; n <= count; ++n) {
    const char *name = info_->Instance_Name(n);
    // A vek with a library is counted even when it has no name, under an empty one. Without a
    // library the name is required, and its absence ends the pass before a line is written.
    if (const char *lib = libraryOf(info_->Class_Name(n))) veks.Add(name ? name : "", lib);
    else if (name) veks.Add(name, "");
    else return status_ = 230;
  }
  if (!line(text("[Statistics]", "【集計情報】"))) return status_;
  char total[64];
  std::snprintf(total, sizeof total, text("  Vek(Total%d):", "  ヴェク(総数%d)：").c_str(), count);
  if (!line(total)) return status_;
  for (const auto *c : veks.Ordered()) {
    std::string s = countColumn(c->count) + c->name;
    if (!c->detail.empty()) s += "( " + c->detail + " )";
    if (!line(s)) return status_;
  }
  out_->SetProgress(count / 2);

  for (int n = 1; n <= count; ++n) {
    ZoSimpleVek *vek = info_->VekADD(n);
    const int size = info_->Connection_Size(n);
    const char *cls = info_->Class_Name(n);
    const bool isIcon = cls && std::strcmp(cls, "ZoIconVek") == 0;
    for (int i = 0; i < size; ++i) {
      const char *how = info_->Connect_How(n, i), *dir = info_->Connect_Direction(n, i);
      // The name lines are already written when this ends the pass.
      if (!how || !dir) return status_ = 154;
      std::string kind = how;
      const bool to = std::strcmp(dir, "TO") == 0;
      ZoSimpleVek *partner = info_->Connection(n, i);
      // Positive only when the partner is itself one of the collected veks; no partner gives -1.
      const int p = partner ? info_->VekID(partner) : -1;
      const bool collected = p > 0;
      const bool iconKind = kind == "ICON" || kind == "ICON(MORE)";
      // Two collected veks see their connection from both ends, so this end is dropped and the TO
      // end counts it. An icon connection to an iconified partner stays, because the TO end may be
      // the one skipped further down.
      if (!to && collected && !(iconKind && info_->Have_Icon(p) && info_->Iconified(p))) continue;
      if (isIcon) {
        // An icon's own connections count only when they lead outside the collected veks, and then
        // a pasting is counted as an icon connection.
        if (collected) continue;
        if (kind == "VERTICAL") kind = "ICON";
        else if (kind == "MORE") kind = "ICON(MORE)";
      }
      if (kind == "ICON" || kind == "ICON(MORE)") {
        ZoSimpleVek *icon = vek ? vek->get_icon() : nullptr;
        // The counterpart of the exception above: an iconified vek whose icon is collected leaves
        // the connection to the other end.
        if (icon && to && info_->Iconified(n) && info_->VekID(icon) > 0) continue;
        connections.Add(kind, "");
      } else if (kind == "SHAREDCOPY") {
        shared.Add(vek ? vek->get_model() : nullptr, n);
      } else {
        connections.Add(kind, "");
      }
    }
  }
  const auto ordered = connections.Ordered();
  if (!ordered.empty()) {
    if (!line("") || !line(text("  Connection:", "  結合    ："))) return status_;
    for (const auto *c : ordered)
      if (!line(countColumn(c->count) + kindLabel(c->name))) return status_;
  }
  if (!shared.counters.empty()) {
    if (!line("") || !line(text("  Shared Copy :", "  共有複写："))) return status_;
    char buf[64];
    // The first number is how many models are shared, the second the sum of their counts. One
    // model counted twice and another once give 2 ( 3 ).
    std::snprintf(buf, sizeof buf, "%8d ( %d )", static_cast<int>(shared.counters.size()), shared.Total());
    if (!line(buf)) return status_;
  }
  return status_ = 157;
}
