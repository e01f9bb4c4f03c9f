#include "veks/table/ZoTableFrames.h"

#include <new>

int ZoTableSubLineList::set_subline(int column, int kind, int color, int width, int style) {
  lines_.remove_if([&](const ZoTableSubLine &l) { return l.column == column && l.kind == kind; });
  try {
    lines_.push_front(ZoTableSubLine{column, kind, color, width, style});
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return 0;
}

const ZoTableSubLine *ZoTableSubLineList::find(int column, int kind) const {
  for (const ZoTableSubLine &l : lines_)
    if (l.column == column && l.kind == kind) return &l;
  return nullptr;
}

void ZoTableSubLineList::copy(const ZoTableSubLineList &source) {
  // Oldest first, so the copy keeps the source's order.
  for (auto it = source.lines_.rbegin(); it != source.lines_.rend(); ++it) add(*it);
}
