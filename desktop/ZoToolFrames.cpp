/*
 * Walks guarded pointers, skipping frames already gone; CloseAll swaps the list into a local
 * first, so a closing frame that changes it cannot upset the loop.
 */
#include "desktop/ZoToolFrames.h"

void ZoToolFrames::Each(void (*act)(QWidget *)) const {
  for (const QPointer<QWidget> &f : frames_)
    if (f) act(f);
}

void ZoToolFrames::CloseAll() {
  std::vector<QPointer<QWidget>> closing;
  closing.swap(frames_);
  for (const QPointer<QWidget> &f : closing)
    if (f) f->close();
}

QWidget *ZoToolFrames::At(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= frames_.size()) return nullptr;
  return frames_[static_cast<std::size_t>(index)];
}
