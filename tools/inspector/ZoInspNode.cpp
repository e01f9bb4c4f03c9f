/*
 * Copies, searches and frees the rows an inspector shows for veks, and turns slot values into the
 * text of a row. SetOutput hands a slot's type and value holder to valueText, which may call
 * DictionaryText for a one-line form. A list owns its nodes and a node owns its child list, so
 * freeing a row frees the branch below it, while vek pointers are only borrowed. The free
 * functions at the end prepare captions, menu texts and line ends.
 */
#include "tools/inspector/ZoInspNode.h"

#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekList.h"
#include "wrapper/NxSystem.h"

#include <cstdio>
#include <cstring>

namespace {

// The printable text of an object value, "NULL OBJECT" for a null object.
std::string objectText(ZoBasicObject *object) {
  if (!object) return "NULL OBJECT";
  // The string from print goes back through FreeString, so its text is copied before that; a null
  // result becomes an empty text.
  char *text = object->print();
  std::string out = text ? text : "";
  FreeString(&text);
  return out;
}

std::string quoted80(const char *s) {
  if (!s) return {};
  return "\"" + std::string(s, strnlen(s, 80)) + "\"";
}

std::string numberText(double d, int precision) {
  char buffer[64];
  // Precision counts significant digits: 0.1 gives 0.1 at 15 digits and
  // 0.1000000000000000055511151 at 25.
  std::snprintf(buffer, sizeof buffer, "%-.*g", precision, d);
  return buffer;
}

}  // namespace

ZoInspNode::~ZoInspNode() { delete children; }

bool ZoInspNode::HasChildren() const { return children && children->first; }
ZoInspNode *ZoInspNode::FirstChild() const { return children ? children->first : nullptr; }
bool ZoInspNode::Expanded() const { return HasChildren() && children->first->shown == 1; }

ZoInspNode *ZoInspNode::Copy() const {
  // The links to parent, children and neighbours stay null, so the copy can join another list and
  // be freed alone; rowDirty is not carried over either.
  auto *n = new ZoInspNode;
  n->shown = shown;
  n->selected = selected;
  n->stale = stale;
  n->deskSelected = deskSelected;
  n->desktop = desktop;
  n->label = label;
  n->x = x, n->y = y, n->width = width, n->height = height;
  n->outputSlot = outputSlot;
  n->depth = depth;
  n->outputType = outputType;
  n->outputValue = outputValue;
  n->vek = vek;
  n->row = row;
  n->relX = relX, n->relY = relY;
  n->vekName = vekName;
  n->connected = connected;
  n->groupDepth = groupDepth;
  n->vekId = vekId;
  n->outputPending = outputPending;
  return n;
}

ZoInspNode *ZoInspNode::Find(const ZoInspNode *other) { return other ? FindVek(other->vek) : nullptr; }

ZoInspNode *ZoInspNode::FindVek(ZoSimpleVek *v) {
  if (!v) return nullptr;
  if (vek == v) return this;
  if (!children) return nullptr;
  for (ZoInspNode *c = children->first; c; c = c->next)
    if (ZoInspNode *found = c->FindVek(v)) return found;
  return nullptr;
}

ZoInspNode *ZoInspNode::FindVekOrDescendant(ZoSimpleVek *v) {
  if (!v) return nullptr;
  if (ZoInspNode *n = FindVek(v)) return n;
  ZoVekList *kids = v->get_children();
  if (!kids) return nullptr;
  for (unsigned i = 0; i < kids->length(); ++i)
    if (ZoInspNode *n = FindVekOrDescendant(kids->at(static_cast<int>(i)))) return n;
  return nullptr;
}

bool ZoInspNode::IsWithin(ZoSimpleVek *v) const {
  if (!v) return false;
  // The walk follows the veks' parents, not the nodes', so it also works on a detached copy as
  // long as its vek exists; a vek is within itself.
  for (ZoSimpleVek *p = vek; p; p = p->get_parent())
    if (p == v) return true;
  return false;
}

namespace {

// The text of a value holder by type; numbers with the given precision.
std::string valueText(int type, void *holder, int precision, bool dictionaryWord) {
  if (!holder) return {};
  switch (type) {
    case ZO_NUMBER: return numberText(*static_cast<double *>(holder), precision);
    case ZO_BOOLEAN: return *static_cast<char *>(holder) ? "true" : "false";
    case ZO_STRING: return quoted80(*static_cast<char **>(holder));
    case ZO_OBJECT: return objectText(*static_cast<ZoBasicObject **>(holder));
    case ZO_DICTIONARY: {
      // An entry inside a dictionary is only named, which stops DictionaryText and this function
      // from calling each other down nested dictionaries.
      if (dictionaryWord) return "Dictionary";
      ZoDictionary *d = *static_cast<ZoDictionary **>(holder);
      return d ? ZoInspNode::DictionaryText(d) : "NULL DICTIONARY";
    }
    default: return {};
  }
}

}  // namespace

void ZoInspNode::SetOutput(ZoSlot *slot) {
  outputPending = false;
  if (!slot || !slot->get_name()) {
    outputSlot.clear();
    outputValue.clear();
    outputType = 0;
    return;
  }
  outputSlot = slot->get_name();
  outputType = slot->get_type();
  outputValue = valueText(outputType, slot->get_value(), 15, false);
}

const char *ZoInspNode::DictionaryText(ZoDictionary *dict) {
  static char buffer[1024];
  ZoDictionaryValue *entry = dict ? dict->at(0u) : nullptr;
  if (!entry) {
    std::snprintf(buffer, sizeof buffer, "(none)");
    return buffer;
  }
  const char *key = entry->get_key() ? entry->get_key() : "";
  const std::string value = valueText(entry->get_type(), entry->get_value(), 25, true);
  // The brackets, two quotes and the comma take 5 bytes and the end zero 1, so key and value may
  // take 1018 together: 1018 + 6 = 1024.
  if (std::strlen(key) + value.size() >= 1019)
    std::snprintf(buffer, sizeof buffer, "(...");
  else
    std::snprintf(buffer, sizeof buffer, "(\"%s\",%s)", key, value.c_str());
  return buffer;
}

void ZoInspNodeList::Clear() {
  for (ZoInspNode *n = first; n;) {
    ZoInspNode *next = n->next;
    delete n;
    n = next;
  }
  first = last = nullptr;
}

void ZoInspNodeList::Append(ZoInspNode *node) {
  // Find also looks below the members, so a vek already anywhere in the tree is refused. A refused
  // node is not taken over and still belongs to the caller.
  if (!node || Find(node)) return;
  node->prev = last;
  node->next = nullptr;
  if (last)
    last->next = node;
  else
    first = node;
  last = node;
}

void ZoInspNodeList::Unlink(ZoInspNode *m) {
  if (m->prev)
    m->prev->next = m->next;
  else
    first = m->next;
  if (m->next)
    m->next->prev = m->prev;
  else
    last = m->prev;
  m->next = m->prev = nullptr;
}

void ZoInspNodeList::Remove(const ZoInspNode *node) {
  if (!node) return;
  ZoInspNode *m = Member(node->vek);
  if (!m) return;
  Unlink(m);
  delete m;
}

ZoInspNode *ZoInspNodeList::Find(const ZoInspNode *node) { return node ? FindVek(node->vek) : nullptr; }

ZoInspNode *ZoInspNodeList::FindVek(ZoSimpleVek *vek) {
  for (ZoInspNode *n = first; n; n = n->next)
    if (ZoInspNode *found = n->FindVek(vek)) return found;
  return nullptr;
}

ZoInspNode *ZoInspNodeList::Member(ZoSimpleVek *vek) const {
  for (ZoInspNode *n = first; n; n = n->next)
    if (n->vek == vek) return n;
  return nullptr;
}

unsigned ZoInspNodeList::Count() const {
  unsigned c = 0;
  for (ZoInspNode *n = first; n; n = n->next) ++c;
  return c;
}

int ColumnCaption(int kind) {
  if (kind < 0 || kind > 9) return 0;
  // Id 32749 is skipped: kind 4 gives 32748 and kind 5 gives 32750.
  return kind <= 4 ? 32744 + kind : 32745 + kind;
}

void EscapeAmpersands(const std::string &src, std::string &dst) {
  dst.clear();
  for (std::size_t i = 0; i < src.size() && src[i]; ++i) {
    char *p = const_cast<char *>(src.c_str() + i);
    // The pair is copied whole, so its second byte is never tested for '&'.
    if (NxIsMbyteLead(p) && i + 1 < src.size()) {
      dst += src[i];
      dst += src[++i];
      continue;
    }
    dst += src[i];
    if (src[i] == '&') dst += '&';
  }
}

void CutMultibyteString(char *text, int n) {
  if (!text || n <= 0 || static_cast<int>(std::strlen(text)) < n) return;
  // Scanned from the start, since a byte can only be told as lead or trail from those before it.
  // With n = 5 and three double-byte characters, the third starts at byte 4 and its lead becomes a
  // blank.
  for (int i = 0; i < n;) {
    if (NxIsMbyteLead(text + i)) {
      if (i == n - 1) text[i] = ' ';
      i += 2;
    } else {
      ++i;
    }
  }
  text[n] = 0;
}

void CutMultibyteString(std::string &text, int n) {
  std::string copy = text;
  copy.push_back(0);
  CutMultibyteString(copy.data(), n);
  text = copy.c_str();
}

char *ConvertLineEnds(char *source, char *target, int mode) {
  if (!source) return mode == 1 ? source : target;
  if (mode == 1) {
    // w never passes r, so the text can shrink in place; a carriage return without a line feed
    // after it stays.
    char *w = source;
    for (char *r = source; *r; ++r)
      if (!(*r == '\r' && r[1] == '\n')) *w++ = *r;
    *w = 0;
    return source;
  }
  // The target needs room for the source, one more byte per line feed and the end zero, and must
  // not overlap the source.
  char *w = target;
  for (char *r = source; *r; ++r) {
    if (*r == '\n') *w++ = '\r';
    *w++ = *r;
  }
  *w = 0;
  return target;
}
