#pragma once
// Ruled lines of the table: sub-lines are the digit-place lines inside data
// columns, at most one a column and kind.
#include <cstdint>
#include <list>

class ZoTableModel;

struct ZoTableSubLine {
  std::int32_t column, kind, color, width, style;
};

class ZoTableSubLineList {
 public:
  explicit ZoTableSubLineList(ZoTableModel *owner) : model_(owner) {}
  // Replaces the line of that column and kind; 0, or -1 without memory.
  int set_subline(int column, int kind, int color, int width, int style);
  const ZoTableSubLine *find(int column, int kind) const;
  void add(const ZoTableSubLine &line) { lines_.push_front(line); }
  void copy(const ZoTableSubLineList &source);
  void clear() { lines_.clear(); }
  const std::list<ZoTableSubLine> &lines() const { return lines_; }
  ZoTableModel *owner() const { return model_; }

 private:
  std::list<ZoTableSubLine> lines_;  // front = newest
  ZoTableModel *model_;
};
