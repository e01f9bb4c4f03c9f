/*
 * Collects the listed veks into one numbered list and answers questions about entry n, counting
 * from 1. Option bits add their descendants, the veks that icons stand for and their connection
 * partners. The constructor does the whole walk; append extends nodes_ and facts_ in step and
 * enters the vek in a hash table from pointer to number. Later calls read either the stored facts
 * or the live vek. Connections are worked out for one n at a time and cached in conn_, and slot
 * values are written to one static buffer, so a value must be used or copied before the next is
 * asked for.
 */
#include "tools/docgen/ZoDocData.h"

#include "kernel/Zokheart.h"
#include "platform/base/text.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxFont.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Null passes through, so callers can hand on what VekADD returned without a test of their own.
ZoVekView *viewOf(ZoSimpleVek *v) { return v ? v->get_view() : nullptr; }

// Tests that the model has a dependents list, not how long the list is. The vek itself must not be
// null.
bool hasModelDependents(ZoSimpleVek *v) { return v->get_model() && v->get_model()->get_dependents(); }

}  // namespace

// The class name is compared as a whole, so a class derived from one of these two under another
// name does not count as an icon.
bool DocIsIcon(ZoSimpleVek *vek) {
  if (!vek) return false;
  const char *c = vek->get_class_name();
  return c && (std::strcmp(c, "ZoIconVek") == 0 || std::strcmp(c, "ZoDynamicLoadVek") == 0);
}

// The cast checks nothing at run time, so DocIsIcon must have said yes first, as it has at each
// call here.
static ZoSimpleVek *standsFor(ZoSimpleVek *icon) { return static_cast<ZoIconVek *>(icon)->get_vek(); }

// Gives the vek the next number and ties it to the owner it was reached through: its parent in a
// descent, itself when it starts a branch, or the connected vek in the relation pass. The same vek
// may be appended more than once and then has several entries.
void ZoDocData::append(ZoSimpleVek *vek, int relation, ZoSimpleVek *owner) {
  DocDataNode node;
  node.vek = vek;
  node.number = ++count_;
  node.relation = relation;
  node.owner = owner;
  nodes_.push_back(node);
  // The vek's own facts are read while it is being visited anyway.
  Facts &f = facts_.emplace_back();
  // The entry before is passed on so that its class text can be reused. Both references hold
  // because readFacts adds nothing to facts_.
  readFacts(f, vek, facts_.size() >= 2 ? &f - 1 : nullptr);
  // A repeated vek keeps its first number. If a child is listed ahead of its parent and
  // descendants are wanted, the child is 1, the parent 2 and the child again 3, yet VekID(child)
  // stays 1.
  int *slot = numberSlot(vek);
  if (!*slot) {
    *slot = node.number;
    // The table is kept at most half full, which keeps probes short and leaves the empty slot that
    // ends a search. With 64 slots the 33rd distinct vek doubles it to 128. The number is stored
    // before this, as growing makes slot invalid.
    if (++numbered_ * 2 > numbers_.size()) growNumbers();
  }
}

namespace {
// Mixes the pointer before masking, since the low bits of aligned addresses are mostly alike. The
// mask must be a power of two less one.
std::size_t slotOf(const void *p, std::size_t mask) {
  auto h = reinterpret_cast<std::uintptr_t>(p);
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 20) & mask;
}
}  // namespace

// Finds the vek's slot by linear probing, or claims the first empty one for it with number 0. The
// caller must store a number at once: until then VekID would answer 0 rather than -1, and
// growNumbers would drop the entry.
int *ZoDocData::numberSlot(ZoSimpleVek *vek) {
  if (numbers_.empty()) numbers_.resize(64);
  const std::size_t mask = numbers_.size() - 1;
  for (std::size_t i = slotOf(vek, mask);; i = (i + 1) & mask) {
    auto &e = numbers_[i];
    if (e.first == vek || !e.first) {
      e.first = vek;
      return &e.second;
    }
  }
}

// Every entry has to be placed anew, because its slot depends on the mask. Keys in the old table
// are distinct, so looking for an empty slot is enough.
void ZoDocData::growNumbers() {
  std::vector<std::pair<ZoSimpleVek *, int>> old(numbers_.size() * 2);
  old.swap(numbers_);
  const std::size_t mask = numbers_.size() - 1;
  for (const auto &e : old)
    if (e.first && e.second) {
      std::size_t i = slotOf(e.first, mask);
      while (numbers_[i].first) i = (i + 1) & mask;
      numbers_[i] = e;
    }
}

// Copies the text with a terminator into block storage and returns a pointer that holds as long as
// the blocks do. Blocks are not resized or moved, so earlier pointers survive later calls.
const char *ZoDocData::keep(const char *text, std::size_t length) {
  constexpr std::size_t kBlock = 64 * 1024;
  if (length + 1 > keptRoom_) {
    // The next block an earlier collection left that holds the text, else a new one.
    while (keptBlock_ < kept_.size() && kept_[keptBlock_].size < length + 1) ++keptBlock_;
    if (keptBlock_ == kept_.size()) {
      // A text longer than a block gets one of its own size: 70000 characters take 70001 bytes
      // instead of 65536.
      const std::size_t size = std::max(kBlock, length + 1);
      kept_.push_back({std::make_unique<char[]>(size), size});
    }
    // Moving on gives up whatever room was left in the block before.
    const Block &b = kept_[keptBlock_++];
    keptAt_ = b.bytes.get();
    keptRoom_ = b.size;
  }
  char *at = keptAt_;
  std::memcpy(at, text, length);
  at[length] = 0;
  keptAt_ += length + 1, keptRoom_ -= length + 1;
  return at;
}

// Lists the children depth first, each one directly followed by its own descendants, so a branch
// is a contiguous run of numbers.
void ZoDocData::addDescendants(ZoSimpleVek *p) {
  ZoVekList *children = p->get_children();
  if (!children) return;
  for (unsigned i = 0; i < children->length(); ++i) {
    ZoSimpleVek *c = children->at(static_cast<int>(i));
    // A child without a real view is left out together with everything below it.
    if (!c || !c->get_real_view()) continue;
    append(c, 0, p);
    addDescendants(c);
    // The vek an icon stands for comes after the icon's own descendants and starts a branch of its
    // own, hence it is its own owner.
    if ((options_ & 32) && DocIsIcon(c))
      if (ZoSimpleVek *w = standsFor(c)) {
        append(w, 0, w);
        if (options_ & 1) addDescendants(w);
      }
  }
}

// A document is mostly made again about much the same veks, and memory
// the process has not written yet costs a page fault per page the first
// time: the tables keep their room from one collection to the next, up to
// the room of a large desk top.
struct ZoDocData::Room {
  std::vector<DocDataNode> nodes;
  std::vector<Facts> facts;
  std::vector<std::pair<ZoSimpleVek *, int>> numbers;
  // These blocks hold the names that Facts point to, so names got from a collection must not be
  // used once it is gone: the next one writes over the same bytes.
  std::vector<Block> kept;
};

// One room serves the whole process. The constructor empties it by swapping and the destructor
// fills it again, so a second collection alive at the same time starts with no spare room.
ZoDocData::Room &ZoDocData::spareRoom() {
  static Room room;
  return room;
}

namespace {
// Compared with the capacity of nodes_, not the number of veks in it, so 32768 is a limit on
// memory held.
constexpr std::size_t kRoomKept = 1 << 15;  // veks
}

// Works in two passes: first the listed veks with what lies below them, then the connection
// partners of those. The second needs the first to be complete, since a vek already collected is
// not added as a partner.
ZoDocData::ZoDocData(ZoVekList *veks, int options, int *count) : options_(options) {
  Room &spare = spareRoom();
  nodes_.swap(spare.nodes), facts_.swap(spare.facts), numbers_.swap(spare.numbers), kept_.swap(spare.kept);
  const unsigned listed = veks ? veks->length() : 0;
  // Room for the listed veks and some below each, to spare most regrowing.
  std::size_t room = 64;
  while (room < 8u * listed) room *= 2;
  // Sizes stay powers of two, as the probing mask needs. For 20 listed veks, 8 * 20 = 160 gives
  // 256 slots. A larger table left from before is kept but must be wiped, or old pointers would be
  // found in it.
  if (numbers_.size() < room) numbers_.assign(room, {});
  else std::fill(numbers_.begin(), numbers_.end(), std::pair<ZoSimpleVek *, int>());
  for (unsigned i = 0; i < listed; ++i) {
    ZoSimpleVek *v = veks->at(static_cast<int>(i));
    // A listed vek that an earlier one already brought in, say as its descendant, is not collected
    // again.
    if (!v || VekID(v) != -1) continue;
    append(v, 0, v);
    // The vek's own number. If it is 5 and three veks follow below it, count_ becomes 8 and
    // pasteNum 8 - 5 + 1 = 4, the vek itself included.
    const int first = count_;
    if (options & 1) {
      addDescendants(v);
      // Without the veks icons stand for, what was collected below the vek
      // is what it has pasted on it.
      if (!(options & 32)) nodes_[static_cast<std::size_t>(first - 1)].pasteNum = count_ - first + 1;
    }
    if ((options & 32) && DocIsIcon(v))
      if (ZoSimpleVek *w = standsFor(v)) {
        append(w, 0, w);
        if (options & 1) addDescendants(w);
      }
  }
  // The count is taken before partners are added, so they are not searched for partners in turn:
  // the pass goes one connection deep.
  const int n = count_;
  if (options & (2 | 4 | 8 | 16)) {
    for (int k = 1; k <= n; ++k) {
      // A vek without a model gives -1 here, and the inner loop does not run.
      const int size = Connection_Size(k);
      for (int c = 0; c < size; ++c) {
        ZoSimpleVek *w = Connection(k, c);
        // Checked again for each connection, so a partner reached from several veks is added once,
        // with the relation and owner of the first that asked for it.
        if (!w || VekID(w) != -1) continue;
        const char *kind = Connect_How(k, c);
        if (!kind) continue;
        const std::string how(kind);
        int relation = -1;
        if ((options & 2) && (how == "VERTICAL" || how == "MORE")) relation = 0;
        else if ((options & 4) && how == "HORIZONTAL") relation = 1;
        else if ((options & 8) && how == "SHAREDCOPY") relation = 2;
        else if ((options & 16) && (how == "ICON" || how == "ICON(MORE)")) relation = 3;
        // Stays -1 when the kind was not asked for. Appending leaves conn_ alone, so the loop over
        // k's connections can go on.
        if (relation >= 0) append(w, relation, VekADD(k));
      }
    }
  }
  if (count) *count = count_;
}

// Hands the tables to the spare room unless they are over the limit or the room already holds as
// much. What the swap brings back is freed with this object.
ZoDocData::~ZoDocData() {
  if (nodes_.capacity() > kRoomKept) return;
  Room &spare = spareRoom();
  // Another collection made meanwhile may have handed its room back first.
  if (spare.nodes.capacity() >= nodes_.capacity()) return;
  nodes_.clear(), facts_.clear();
  nodes_.swap(spare.nodes), facts_.swap(spare.facts), numbers_.swap(spare.numbers), kept_.swap(spare.kept);
}

ZoSimpleVek *ZoDocData::VekADD(int n) {
  // A number below 1 takes no step: the first vek.
  if (n < 1) return nodes_.empty() ? nullptr : nodes_[0].vek;
  return n <= count_ ? nodes_[static_cast<std::size_t>(n - 1)].vek : nullptr;
}

// Copies what later calls ask for most, so that they need not go back to the vek. The values are
// those at collection time; a later move or renaming does not show in them.
void ZoDocData::readFacts(Facts &f, ZoSimpleVek *v, const Facts *before) {
  // The name is kept beside the other names: the passes read it from there
  // rather than from wherever the vek holds it.
  if (const char *own = v->get_own_name()) {
    f.ownLength = std::strlen(own);
    f.ownName = keep(own, f.ownLength);
  }
  f.parent = v->get_parent();
  f.icon = DocIsIcon(v);
  f.hasIcon = v->get_icon() != nullptr;
  // The length + 1 in the comparison takes in the terminator, so a kept "AB" does not match "ABC":
  // the third byte differs. On a miss the text comes from vekNames_, which must keep its strings
  // in place as more are added, because Facts hold pointers into them.
  if (const char *name = v->get_vek_name()) {
    // Veks side by side are mostly of one class: its text is the one kept for the vek before.
    if (before && before->vekName && std::strncmp(name, before->vekName, before->vekLength + 1) == 0) {
      f.vekName = before->vekName, f.vekLength = before->vekLength;
    } else {
      auto it = vekNames_.find(std::string_view(name));
      if (it == vekNames_.end()) it = vekNames_.emplace(name).first;
      f.vekName = it->c_str();
      f.vekLength = it->size();
    }
  }
  f.output = v->get_output();
  f.id = v->GetCreateVekID();
  ZoVekView *view = viewOf(v);
  // Without a region regionFound stays unset, and the position and size calls answer with their
  // defaults.
  if (NxRectangle *r = view ? view->GetRegion() : nullptr) {
    f.regionFound = true;
    f.x = r->X(), f.y = r->Y();
    f.w = static_cast<int>(r->Width()), f.h = static_cast<int>(r->Height());
  }
}

// A number below 1 means the first vek, as in VekADD, and one past the end gives null.
const ZoDocData::Facts *ZoDocData::facts(int n) {
  if (nodes_.empty() || n > count_) return nullptr;
  const std::size_t i = n < 1 ? 0 : static_cast<std::size_t>(n - 1);
  Facts &f = facts_[i];
  // The level asks for the whole collection: one more than the parent's
  // when the parent is collected too.
  if (!f.level) {
    // Level 0 means not worked out yet. The call climbs through the collected parents and stores
    // each level on the way: a vek whose parent is not collected has 1, its child 2, its
    // grandchild 3.
    const int pn = f.parent ? VekID(f.parent) : -1;
    f.level = pn == -1 ? 1 : 1 + facts(pn)->level;
  }
  return &f;
}

// Gives the number of the vek's first entry, or -1 for null or a vek not collected. An empty slot
// ends the probe, which holds because entries are not removed one by one.
int ZoDocData::VekID(ZoSimpleVek *vek) {
  if (!vek || numbers_.empty()) return -1;
  const std::size_t mask = numbers_.size() - 1;
  for (std::size_t i = slotOf(vek, mask);; i = (i + 1) & mask) {
    const auto &e = numbers_[i];
    if (e.first == vek) return e.second;
    if (!e.first) return -1;
  }
}

unsigned long ZoDocData::VekRealID(int n) {
  const Facts *f = facts(n);
  return f ? f->id : 0;
}

// Counts the vek and its descendants with a real view. The number stored by the constructor is
// used when there is one; otherwise the children are counted recursively, so a vek with two
// children, one having a child itself, gives 1 + 1 + 2 = 4.
int ZoDocData::Vek_PasteNum(ZoSimpleVek *vek) {
  if (!vek) return 0;
  if (const int k = VekID(vek); k > 0 && nodes_[static_cast<std::size_t>(k - 1)].pasteNum)
    return nodes_[static_cast<std::size_t>(k - 1)].pasteNum;
  int total = 1;
  if (ZoVekList *children = vek->get_children())
    for (unsigned i = 0; i < children->length(); ++i) {
      ZoSimpleVek *c = children->at(static_cast<int>(i));
      if (c && c->get_real_view()) total += Vek_PasteNum(c);
    }
  return total;
}

// Adds to Vek_PasteNum the entries with a relation other than 0 owned by the vek or by a
// descendant with a real view. It scans nodes_ once per such vek, so the cost grows with both.
int ZoDocData::Vek_RerateNum(ZoSimpleVek *vek) {
  if (!vek) return 0;
  auto related = [this](ZoSimpleVek *owner) {
    int k = 0;
    for (const DocDataNode &d : nodes_)
      if (d.relation != 0 && d.owner == owner) ++k;
    return k;
  };
  int total = Vek_PasteNum(vek) + related(vek);
  std::vector<ZoSimpleVek *> stack{vek};
  while (!stack.empty()) {
    ZoSimpleVek *p = stack.back();
    stack.pop_back();
    if (ZoVekList *children = p->get_children())
      for (unsigned i = 0; i < children->length(); ++i)
        if (ZoSimpleVek *c = children->at(static_cast<int>(i))) {
          if (c->get_real_view()) total += related(c);
          // Pushed even without a real view, so the search goes on below a child that was not
          // itself counted.
          stack.push_back(c);
        }
  }
  return total;
}

const char *ZoDocData::Class_Name(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v ? v->get_class_name() : nullptr;
}
const char *ZoDocData::Instance_Name(int n) {
  const Facts *f = facts(n);
  return f ? f->vekName : nullptr;
}
const char *ZoDocData::Vek_Name(int n) {
  const Facts *f = facts(n);
  return f ? f->ownName : nullptr;
}
std::string_view ZoDocData::Vek_Name_Text(int n) {
  const Facts *f = facts(n);
  return f && f->ownName ? std::string_view(f->ownName, f->ownLength) : std::string_view();
}
std::string_view ZoDocData::Instance_Name_Text(int n) {
  const Facts *f = facts(n);
  return f && f->vekName ? std::string_view(f->vekName, f->vekLength) : std::string_view();
}
bool ZoDocData::Is_Icon(int n) {
  const Facts *f = facts(n);
  return f && f->icon;
}
int ZoDocData::Paste_Level(int n) {
  const Facts *f = facts(n);
  return f ? f->level : -1;
}
const char *ZoDocData::Memo(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v ? v->get_vek_memo() : nullptr;
}
const char *ZoDocData::File(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v ? v->get_load_path() : nullptr;
}
int ZoDocData::Slot_Size(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v && v->get_model() ? static_cast<int>(v->get_model()->get_slotsize()) : -1;
}
// Null covers a missing vek, a missing model and an index outside the model's slots, so the Slot_
// calls built on it need just one test.
ZoSlot *ZoDocData::Slot(int n, int i) {
  ZoSimpleVek *v = VekADD(n);
  if (!v || !v->get_model() || i < 0 || i >= static_cast<int>(v->get_model()->get_slotsize())) return nullptr;
  return v->get_model()->get_slot_at(static_cast<unsigned>(i));
}
const char *ZoDocData::Slot_Name(int n, int i) {
  ZoSlot *s = Slot(n, i);
  return s ? s->get_name() : nullptr;
}
const char *ZoDocData::Slot_Type(int n, int i) {
  ZoSlot *s = Slot(n, i);
  return s ? TypeName(s->get_type(), s->get_value()) : nullptr;
}
// The result lies in String_Value's static buffer, and the next value asked for overwrites it.
char *ZoDocData::Slot_Value(int n, int i) {
  ZoSlot *s = Slot(n, i);
  return s ? String_Value(s) : nullptr;
}
void *ZoDocData::Slot_ZoValue(int n, int i) {
  ZoSlot *s = Slot(n, i);
  return s ? s->get_value() : nullptr;
}
ZoSlot *ZoDocData::Output_Slot(int n) {
  const Facts *f = facts(n);
  return f ? f->output : nullptr;
}
const char *ZoDocData::Output_Slot_Name(int n) {
  ZoSlot *s = Output_Slot(n);
  return s ? s->get_name() : nullptr;
}
const char *ZoDocData::Output_Slot_Type(int n) {
  ZoSlot *s = Output_Slot(n);
  return s ? TypeName(s->get_type(), s->get_value()) : nullptr;
}
char *ZoDocData::Output_Slot_Value(int n) {
  ZoSlot *s = Output_Slot(n);
  return s ? String_Value(s) : nullptr;
}
// Reads the live parent, which need not be in the collection.
const char *ZoDocData::Pasted_to_the_Vek(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v && v->get_parent() ? v->get_parent()->get_vek_name() : nullptr;
}
ZoSimpleVek *ZoDocData::Pasted_to_the_Vek_ADD(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v ? v->get_parent() : nullptr;
}
// The vek's own depth wins when it is 1 or more. Otherwise the last child with a positive depth
// decides: children with 2, 0 and 3 give 3.
int ZoDocData::Group(int n) {
  ZoSimpleVek *v = VekADD(n);
  if (!v) return 0;
  if (v->get_groupDepth() >= 1) return v->get_groupDepth();
  int depth = 0;
  if (ZoVekList *children = v->get_children())
    for (unsigned i = 0; i < children->length(); ++i)
      if (ZoSimpleVek *c = children->at(static_cast<int>(i)))
        if (c->get_groupDepth() > 0) depth = c->get_groupDepth();
  return depth;
}
char ZoDocData::Grouped(int n) { return Group(n) > 0 ? 1 : 0; }
// Counts the other veks on the same model that have a real view; -1 means there is no model, 0
// that there are no copies.
int ZoDocData::Shared_Copy_Size(int n) {
  ZoSimpleVek *v = VekADD(n);
  if (!v || !v->get_model()) return -1;
  int k = 0;
  if (ZoVekList *deps = v->get_model()->get_dependents())
    for (unsigned i = 0; i < deps->length(); ++i) {
      ZoSimpleVek *d = deps->at(static_cast<int>(i));
      if (d && d != v && d->get_real_view()) ++k;
    }
  return k;
}
ZoSimpleVek *ZoDocData::Shared_Copy(int n, int i) {
  ZoSimpleVek *v = VekADD(n);
  if (!v || !v->get_model()) return nullptr;
  if (ZoVekList *deps = v->get_model()->get_dependents())
    for (unsigned j = 0; j < deps->length(); ++j) {
      ZoSimpleVek *d = deps->at(static_cast<int>(j));
      // The index is counted down on matches alone, because && tests it last. The filter must stay
      // the same as in Shared_Copy_Size for indexes 0 to size - 1 to be valid.
      if (d && d != v && d->get_real_view() && i-- == 0) return d;
    }
  return nullptr;
}
char ZoDocData::Iconified(int n) {
  ZoSimpleVek *v = VekADD(n);
  return v ? v->isIconified() : 0;
}
int ZoDocData::Position_X(int n) {
  const Facts *f = facts(n);
  return f && f->regionFound ? f->x : 0;
}
int ZoDocData::Position_Y(int n) {
  const Facts *f = facts(n);
  return f && f->regionFound ? f->y : 0;
}
// A missing region gives -1 here but 0 for the positions, where 0 is also an ordinary value.
int ZoDocData::Size_W(int n) {
  const Facts *f = facts(n);
  return f && f->regionFound ? f->w : -1;
}
int ZoDocData::Size_H(int n) {
  const Facts *f = facts(n);
  return f && f->regionFound ? f->h : -1;
}
char ZoDocData::Have_Icon(int n) {
  const Facts *f = facts(n);
  return f && f->hasIcon ? 1 : 0;
}
const char *ZoDocData::Icon_Label(int n) {
  ZoSimpleVek *v = VekADD(n);
  ZoIconVek *icon = v ? v->get_icon() : nullptr;
  return icon ? static_cast<ZoInkeyVek *>(static_cast<ZoSimpleVek *>(icon))->get_string() : nullptr;
}

char ZoDocData::Visible(int n) {
  ZoVekView *view = viewOf(VekADD(n));
  return view && view->IsVisible() ? 1 : 0;
}
// The bit is a mask, not a position, and the answer is brought down to 1 or 0.
char ZoDocData::PropagationBit(int n, int bit) {
  ZoSimpleVek *v = VekADD(n);
  return v && (v->get_propagation_control() & bit) ? 1 : 0;
}
int ZoDocData::Border_Width(int n) {
  ZoVekView *view = viewOf(VekADD(n));
  return view ? view->GetBorderWidth() : -1;
}
int ZoDocData::Border_Type(int n) {
  ZoVekView *view = viewOf(VekADD(n));
  return view ? static_cast<int>(view->GetBorderType()) : -1;
}
const char *ZoDocData::Shadow(int n) {
  switch (Border_Type(n)) {
    case 0: return "FLAT";
    case 1: return "CONVEX";
    case 2: return "CONCAVE";
    default: return nullptr;
  }
}
// The foreground comes from the vek, the background from its view. A missing colour gives 0, the
// same as black, and which must be 0, 1 or 2 for red, green or blue.
int ZoDocData::Channel(ZoSimpleVek *v, bool fore, int which) {
  if (!v) return 0;
  NxColor *c = nullptr;
  if (fore) c = v->get_foreground();
  else if (ZoVekView *view = v->get_view()) c = view->GetBackground();
  if (!c) return 0;
  unsigned short rgb[3] = {0, 0, 0};
  c->GetRGB(&rgb[0], &rgb[1], &rgb[2]);
  return rgb[which];
}
char ZoDocData::Transparent(int n) {
  ZoVekView *view = viewOf(VekADD(n));
  return view ? view->GetTransparentMode() : 0;
}
const char *ZoDocData::Font_Name(int n) {
  ZoSimpleVek *v = VekADD(n);
  if (!v) return nullptr;
  NxFont *f = v->get_font();
  return f && f->GetFontName() ? f->GetFontName() : "";
}
int ZoDocData::Font_Size(int n) {
  ZoSimpleVek *v = VekADD(n);
  if (!v) return -1;
  NxFont *f = v->get_font();
  if (!f) return 0;
  // Points from the size the font was made with, at the display's 96 pixels per inch.
  const double s = f->GetFontSize(), d = 96;
  // Rounds to the nearest point and drops the sign: 16 gives 12.5 cut to 12, and -16 gives 0.5 +
  // 12, also 12.
  return static_cast<int>(s >= 0 ? s * 72 / d + 0.5 : 0.5 - s * 72 / d);
}
char ZoDocData::Protected(int n, int bit) {
  ZoSimpleVek *v = VekADD(n);
  return v && v->isProtected(bit) ? 1 : 0;
}
char ZoDocData::Icon_Protected(int n, int bit) {
  ZoSimpleVek *v = VekADD(n);
  ZoSimpleVek *icon = v ? v->get_icon() : nullptr;
  return icon && icon->isProtected(bit) ? 1 : 0;
}
const char *ZoDocData::Icon_Bitmap_File(int n) {
  ZoSimpleVek *v = VekADD(n);
  ZoIconVek *icon = v ? v->get_icon() : nullptr;
  return icon ? icon->get_picture_name() : nullptr;
}
const char *ZoDocData::Icon_Memo(int n) {
  ZoSimpleVek *v = VekADD(n);
  ZoSimpleVek *icon = v ? v->get_icon() : nullptr;
  return icon ? icon->get_vek_memo() : nullptr;
}

// ---- connections -------------------------------------------------------------

const std::vector<ZoDocData::Entry> *ZoDocData::connections(int n) {
  // Fills conn_ for vek n, to-entries first, with toCount_ marking where the from-entries start.
  // An entry holds the partner, the vek whose slot names are shown and the vek that decides the
  // kind. The result is a snapshot: asking again for the same n does not look at the veks anew
  // unless the list was empty and Connection_Size is called.
  ZoSimpleVek *v = VekADD(n);
  connNumber_ = n;
  conn_.clear();
  toCount_ = 0;
  if (!v || !v->get_model()) return nullptr;
  ZoSimpleModel *m = v->get_model();
  // To-entries: this vek on the child side.
  if (v->get_parent() && v->get_slotname() && v->get_datalink_parent())
    conn_.push_back({true, v->get_datalink_parent(), v, v, 1});
  // Two passes over the dependents put those without a real view that have v as horizon vek ahead
  // of the copies that have one.
  if (ZoVekList *deps = m->get_dependents()) {
    for (unsigned i = 0; i < deps->length(); ++i) {
      ZoSimpleVek *d = deps->at(static_cast<int>(i));
      if (d && d != v && !d->get_real_view() && d->get_horizon_vek() == v)
        conn_.push_back({true, d->get_datalink_parent(), d, d, 2});
    }
    for (unsigned i = 0; i < deps->length(); ++i) {
      ZoSimpleVek *d = deps->at(static_cast<int>(i));
      if (d && d != v && d->get_real_view()) conn_.push_back({true, d, d, d, 3});
    }
  }
  if (ZoSimpleVek *icon = v->get_icon())
    if (icon->get_parent() && icon->get_datalink_parent() && icon->get_slotname())
      conn_.push_back({true, icon->get_datalink_parent(), icon, icon, 4});
  toCount_ = static_cast<int>(conn_.size());
  // From-entries: this vek on the parent side.
  for (unsigned s = 0; s < m->get_slotsize(); ++s) {
    ZoSlot *slot = m->get_slot_at(s);
    ZoVekList *kids = slot ? v->get_datalink_children(slot->get_name()) : nullptr;
    if (!kids) continue;
    for (unsigned i = 0; i < kids->length(); ++i) {
      ZoSimpleVek *c = kids->at(static_cast<int>(i));
      // Being listed under the slot is not enough: the child must also name this vek as its data
      // parent.
      if (!c || c->get_datalink_parent() != v) continue;
      if (c->get_real_view() && !hasModelDependents(c)) continue;
      // The order of the tests matters. A child without a real view is shown through its horizon
      // vek if it has one, else through its pasted icon, else as itself. For an icon the slot
      // names come from the icon, but the kind is judged from the child.
      if (!c->get_real_view() && c->get_horizon_vek()) conn_.push_back({false, c->get_horizon_vek(), c, c, 5});
      else if (c->get_real_view()) conn_.push_back({false, c, c, c, 6});
      else if (ZoSimpleVek *icon = c->get_icon(); icon && icon->get_parent() && icon->get_slotname())
        conn_.push_back({false, icon, icon, c, 7});
      else conn_.push_back({false, c, c, c, 8});
    }
  }
  return &conn_;
}

// Returns -1 without a vek or model, and 0 for a model with no connections.
int ZoDocData::Connection_Size(int n) {
  if (n != connNumber_ || conn_.empty()) connections(n);
  ZoSimpleVek *v = VekADD(n);
  return v && v->get_model() ? static_cast<int>(conn_.size()) : -1;
}

// Loads the connections of n if another vek's are cached and defines e for the rest of the method.
// An index out of range leaves the calling method with null or 0.
#define ZO_DOC_ENTRY(n, c)                                                         \
  if ((n) != connNumber_) connections(n);                                          \
  if ((c) < 0 || (c) >= static_cast<int>(conn_.size())) return {};                 \
  const Entry &e = conn_[static_cast<std::size_t>(c)];

ZoSimpleVek *ZoDocData::Connection(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  return DocIsIcon(e.partner) ? standsFor(e.partner) : e.partner;
}
const char *ZoDocData::Connect_vek_name(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  ZoSimpleVek *p = DocIsIcon(e.partner) ? standsFor(e.partner) : e.partner;
  return p ? p->get_vek_name() : nullptr;
}
// The slot belongs to the partner. On a to-entry it is the one slotSide is linked to; on a
// from-entry it is slotSide's output slot. Connect_my_slotname is the mirror image.
const char *ZoDocData::Connect_slotname(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  if (e.to) return e.slotSide->get_slotname();
  ZoSlot *out = e.slotSide->get_output();
  return out ? out->get_name() : nullptr;
}
const char *ZoDocData::Connect_my_slotname(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  if (!e.to) return e.slotSide->get_slotname();
  ZoSlot *out = e.slotSide->get_output();
  return out ? out->get_name() : nullptr;
}
// Names the kind by comparing the data parent with the parent the vek is pasted on: the same gives
// VERTICAL or ICON, a different one MORE or ICON(MORE). v must not be null.
const char *ZoDocData::howOf(ZoSimpleVek *v, const Entry &e) {
  ZoSimpleVek *k = e.kindSide;
  if (e.to) {
    if (k == v) return v->get_datalink_parent() != v->get_parent() ? "MORE" : "VERTICAL";
    if (!k->get_real_view() && k->get_horizon_vek() == v) return "HORIZONTAL";
    // Has to come before the real view test, or an icon that has a real view would be called
    // SHAREDCOPY.
    if (k == static_cast<ZoSimpleVek *>(v->get_icon()))
      return k->get_datalink_parent() == k->get_parent() ? "ICON" : "ICON(MORE)";
    if (k->get_real_view()) return "SHAREDCOPY";
    return nullptr;
  }
  if (!k->get_real_view() && k->get_horizon_vek()) return "HORIZONTAL";
  if (!k->get_real_view())
    if (ZoSimpleVek *icon = k->get_icon(); icon && icon->get_parent() && icon->get_slotname())
      return icon->get_datalink_parent() == icon->get_parent() ? "ICON" : "ICON(MORE)";
  if (k->get_parent() == v) return DocIsIcon(k) ? "ICON" : "VERTICAL";
  return DocIsIcon(k) ? "ICON(MORE)" : "MORE";
}
const char *ZoDocData::Connect_How(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  return howOf(VekADD(n), e);
}
// The index is not checked here: anything from toCount_ up gives FROM, so callers should keep c
// below Connection_Size.
const char *ZoDocData::Connect_Direction(int n, int c) {
  if (n != connNumber_) connections(n);
  return c < toCount_ ? "TO" : "FROM";
}
// Bits 0x01 and 0x08 change roles with the direction. With just 0x01 set, a to-entry sends and
// does not receive, while a from-entry receives and does not send.
char ZoDocData::Connect_SEND_Prop(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  return (e.kindSide->get_propagation_control() & (e.to ? 0x01 : 0x08)) ? 1 : 0;
}
char ZoDocData::Connect_RECEIVE_Prop(int n, int c) {
  ZO_DOC_ENTRY(n, c)
  return (e.kindSide->get_propagation_control() & (e.to ? 0x08 : 0x01)) ? 1 : 0;
}
#undef ZO_DOC_ENTRY

// ---- texts -------------------------------------------------------------------

namespace {

// "%-.*g" with 15 digits, which to_chars gives alike without the formatter.
void number15(char *out, std::size_t size, double d) {
  // A whole number short of 15 digits is written as its digits: the most
  // common slot value, and far cheaper than the general form.
  if (d > -1e15 && d < 1e15 && d == static_cast<double>(static_cast<long long>(d)) && size > 17) {
    char *o = out;
    // The cast to long long loses the sign of negative zero, so it is written by hand to give "-0"
    // as the printf form does.
    if (d == 0 && std::signbit(d)) *o++ = '-';
    *std::to_chars(o, out + size - 1, static_cast<long long>(d)).ptr = 0;
    return;
  }
  // Takes fractions, large values and NaN, which fails the range test above. With 15 digits 0.1 +
  // 0.2 reads 0.3. The last byte is held back because to_chars writes no terminator.
  const std::to_chars_result r = std::to_chars(out, out + size - 1, d, std::chars_format::general, 15);
  if (r.ec != std::errc()) std::snprintf(out, size, "%-.*g", 15, d);
  else *r.ptr = 0;
}

}  // namespace

// Writes the value as text into one static buffer and returns it, empty when there is no value or
// the type is not handled. Strings, objects and dictionaries are stored as pointers, so their
// value is a pointer to a pointer.
char *ZoDocData::String_Value(ZoSlot *slot) {
  static char buffer[1024];
  buffer[0] = 0;
  void *v = slot ? slot->get_value() : nullptr;
  if (!v) return buffer;
  switch (slot->get_type()) {
    case ZO_NUMBER: number15(buffer, sizeof buffer, *static_cast<double *>(v)); break;
    case ZO_BOOLEAN: std::strcpy(buffer, *static_cast<char *>(v) ? "true" : "false"); break;
    case ZO_STRING: {
      const char *s = *static_cast<char **>(v);
      if (!s) break;
      // At 1000 characters the two quotes and the terminator bring it to 1003 bytes, within the
      // 1024.
      std::size_t n = std::min<std::size_t>(std::strlen(s), 1000);
      buffer[0] = '"';
      std::memcpy(buffer + 1, s, n);
      buffer[n + 1] = '"';
      buffer[n + 2] = 0;
      break;
    }
    case ZO_OBJECT: {
      ZoBasicObject *o = *static_cast<ZoBasicObject **>(v);
      if (!o) {
        std::strcpy(buffer, "NULL OBJECT");
        break;
      }
      if (char *p = o->print()) {
        std::snprintf(buffer, sizeof buffer, "%s", p);
        // The printed text is released with delete[], whereas Print_Dic's comes from strdup and
        // needs free.
        delete[] p;
      }
      break;
    }
    case ZO_DICTIONARY: {
      ZoDictionary *d = *static_cast<ZoDictionary **>(v);
      if (!d) {
        std::strcpy(buffer, "NULL DICTIONARY");
        break;
      }
      char *p = Print_Dic(d);
      std::snprintf(buffer, sizeof buffer, "%s", p ? p : "");
      std::free(p);
      break;
    }
    default: break;
  }
  return buffer;
}

// Shows the first entry alone, as ("size",3) for a key size with the number 3, or (none) for a
// null or empty dictionary. The caller owns the result and releases it with free.
char *ZoDocData::Print_Dic(ZoDictionary *dict) {
  std::string out = "(";
  ZoDictionaryValue *e = dict && dict->length() ? dict->at(0u) : nullptr;
  if (!e) return strdup("(none)");
  const std::string key = e->get_key() ? e->get_key() : "";
  std::string value;
  void *v = e->get_value();
  char num[64];
  switch (e->get_type()) {
    case ZO_DICTIONARY: value = "Dictionary"; break;
    case ZO_NUMBER:
      if (v) number15(num, sizeof num, *static_cast<double *>(v)), value = num;
      break;
    case ZO_BOOLEAN:
      if (v) value = *static_cast<char *>(v) ? "true" : "false";
      break;
    case ZO_OBJECT:
      if (v) {
        ZoBasicObject *o = *static_cast<ZoBasicObject **>(v);
        if (!o) value = "NULL OBJECT";
        else if (char *p = o->print()) value = p, delete[] p;
      }
      break;
    case ZO_STRING: {
      const char *s = v ? *static_cast<char **>(v) : nullptr;
      if (!s) break;
      std::string t;
      for (std::size_t i = 0; s[i] && t.size() < 1000; ++i) {
        const char ch = s[i];
        // A pair in either order is copied as it is and skipped as one, so it is not doubled. A
        // lone CR or LF becomes CR LF.
        if ((ch == '\r' && s[i + 1] == '\n') || (ch == '\n' && s[i + 1] == '\r')) {
          t += ch, t += s[++i];
        } else if (ch == '\r' || ch == '\n') {
          t += "\r\n";
        } else {
          t += ch;
        }
      }
      // A line break added at 999 characters makes 1001, so the limit is enforced once more.
      if (t.size() > 1000) t.resize(1000);
      value = "\"" + t + "\"";
      break;
    }
    default: break;
  }
  // The subtraction is unsigned and wraps for long texts, so the second test is needed. A value of
  // 1002 and a key of 30 wrap past the first test, but 1036 < 1024 fails and the result is "(...".
  if (out.size() < 1024 - value.size() - key.size() - 4 && value.size() + key.size() + 4 < 1024)
    out += "\"" + key + "\"," + value + ")";
  else
    out += "...";
  return strdup(out.c_str());
}

// Puts a backslash before each backslash and brace and, if insert is given, adds it after each
// line feed. Null means that nothing had to change, that text was null or that memory ran out, so
// callers go on with the original text. A result is released with free.
char *ZoDocData::CnvSpecialChar(const char *text, const char *insert) {
  if (!text) return nullptr;
  std::size_t feeds = 0, specials = 0;
  for (const char *p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // The second byte of a double-byte character can have the code of a backslash or brace, so the
    // pair is stepped over whole.
    if (pf::isLeadByte(c) && p[1]) {
      ++p;
      continue;
    }
    if (c == '\n') ++feeds;
    else if (c == '\\' || c == '{' || c == '}') ++specials;
  }
  if (insert ? feeds == 0 && specials == 0 : specials == 0) return nullptr;
  const std::size_t insertLength = insert ? std::strlen(insert) : 0;
  // The two loops must classify characters alike, or this size is wrong. For a{b and a line feed
  // with a two-character insert it is 1 + 4 + 2 + 1 = 8: seven characters and the terminator.
  char *out = static_cast<char *>(std::malloc(specials + std::strlen(text) + insertLength * feeds + 1));
  if (!out) return nullptr;
  char *o = out;
  for (const char *p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (pf::isLeadByte(c) && p[1]) {
      *o++ = *p++;
      *o++ = *p;
      continue;
    }
    if (c == '\\' || c == '{' || c == '}') *o++ = '\\';
    *o++ = *p;
    // The insert follows the line feed, which is kept, and is copied without escaping.
    if (c == '\n' && insert) {
      std::memcpy(o, insert, insertLength);
      o += insertLength;
    }
  }
  *o = 0;
  return out;
}
