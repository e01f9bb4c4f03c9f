#pragma once
// The open frames of one authoring tool (the inspector, the connection
// editor), as the tools facade lists them: at most ten, in the order they
// opened; a frame deleted meanwhile keeps its place, empty.
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <vector>

class ZoToolFrames {
 public:
  static constexpr std::size_t kMost = 10;

  bool Full() const { return frames_.size() >= kMost; }
  void Add(QWidget *frame) { frames_.emplace_back(frame); }
  void Clear() { frames_.clear(); }
  // The act on every frame still there.
  void Each(void (*act)(QWidget *)) const;
  // Empties the list, then closes the frames that were in it.
  void CloseAll();
  int Count() const { return static_cast<int>(frames_.size()); }
  // Null beyond the list or for a frame deleted meanwhile.
  QWidget *At(int index) const;

 private:
  std::vector<QPointer<QWidget>> frames_;
};
