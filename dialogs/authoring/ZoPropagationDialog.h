#pragma once
// The three "Control Update Propagation" dialogs: arrow buttons between labels
// switch groups of a vek's propagation flags. They change only the flag byte
// they are given; the caller applies it to the vek.
#include "dialogs/authoring/ZoAskerSupport.h"

#include <vector>

class ZoDlgPropagation : public zoasker::ZoAskerDialog {
 public:
  struct Arrow {
    int id;
    const char *on;
    const char *off;
    unsigned char bits;
  };
  // The flag byte after OK.
  char GetResult() const { return result_; }

 protected:
  // keep: the bits that OK leaves as they were given.
  ZoDlgPropagation(QWidget *owner, const char *templateKey, char flags, int protectedBits, unsigned char keep,
                   std::vector<Arrow> arrows, int okId, int cancelId);
  zoasker::ZOImageButton *ArrowButton(int id);
  zoasker::ZODLGStatic *AddLabel(int id, const char *text);
  // The arrows and labels with OK and Cancel beside them.
  void SideBySide(QLayout *arrows);
  QWidget *OkButton() const { return ok_; }
  QWidget *CancelButton() const { return cancel_; }

 private:
  void Toggle(std::size_t i);
  void Show(std::size_t i);
  void Accept();

  char flags_;
  unsigned char protected_;
  unsigned char keep_;
  std::vector<Arrow> arrows_;
  std::vector<bool> on_;
  std::vector<zoasker::ZOImageButton *> buttons_;
  QPushButton *ok_;
  QPushButton *cancel_;
  char result_;
};

// A paste connection: the vek (top label) and its parent (bottom label).
class ZoDlgPropagationConn : public ZoDlgPropagation {
 public:
  ZoDlgPropagationConn(QWidget *owner, char flags, int protectedBits, const char *text1, const char *text2);
};

// A line connection: its own end (right label) and its partner (left label).
class ZoDlgPropagationLine : public ZoDlgPropagation {
 public:
  ZoDlgPropagationLine(QWidget *owner, char flags, int protectedBits, const char *text1, const char *text2);
};

// A vek between its parent and its children: three labels, four arrows.
class ZoDlgPropagationInfo : public ZoDlgPropagation {
 public:
  ZoDlgPropagationInfo(QWidget *owner, char flags, int protectedBits, const char *text1, const char *text2,
                       const char *text3);
};

// Kind 0 the vek dialog, 1 a line connection, 2 a paste connection. On OK the
// result is written to *flags. Answers the modal result (1 OK, 2 Cancel), 0
// for another kind.
extern "C" int ZoOpenPropagationDialog(int kind, char *flags, int protectedBits, char *text1, char *text2,
                                       char *text3);
