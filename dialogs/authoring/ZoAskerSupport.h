#pragma once
// What the authoring dialogs share: the library's string table in English and
// Japanese, its message boxes, the help file with popup help per control, the
// context menu with "What's This?", the width of list boxes, the controls that
// answer help requests and the arrow bitmaps.
#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <initializer_list>
#include <map>
#include <string>

namespace zoasker {

// The string table's ids.
enum : int {
  kMeasureFace = 1,
  kMeasurePoints = 2,
  kLineFrom = 3,
  kLineTo = 4,
  kMySelf = 5,
  kMyParent = 6,
  kCaption = 7,
  kSameConnection = 8,
};

// A string table file embedded in a library: "<key><tab><text>" lines in
// UTF-8, "#" starts a comment, "\n" in a text is a line break. Empty when the
// resource cannot be read.
std::map<std::string, QString> ReadStringTable(const char *resource);

// A library's string table in English and Japanese, read once from its
// embedded files. The system language chooses the half a lookup reads.
class StringTable {
 public:
  StringTable(const char *englishResource, const char *japaneseResource);
  // Empty when the key is missing.
  QString Text(const std::string &key) const;

 private:
  std::map<std::string, QString> english_, japanese_;
};

// A string of the table in the system's code page, at most 255 characters;
// false when the id is missing or its text is empty.
bool LoadString(int id, std::string *out);
// A text of the library's dialogs and menus by its key ("dlg101", "dlg101.1016",
// "menu113.40001"); empty when missing.
QString Text(const std::string &key);

// Text = string n, caption = string 7, exclamation icon and OK, over the
// dialog; nothing when either string is missing.
void MessageBox(QWidget *owner, int id);

// "<SysHelpPath>\Zokasker.hlp", or empty without the setting.
std::string HelpFilePath();
// Popup help for a control id; false (not handled) without a help path.
bool PopupHelp(int controlId);

// Control ids stand in the object name, as the dialog templates give them.
void SetControlId(QWidget *control, int id);
int ControlId(const QWidget *widget);
// The control of that id inside the dialog, or null.
QWidget *FindControl(QWidget *dialog, int id);

// The horizontal extent of a list measured with the table's font: the widest
// item plus 2 pixels; nothing when the font strings are missing.
class ZODLGListBox;
void SetListWidth(ZODLGListBox *list);

// Controls that answer help requests. The dialog decides for which ids there
// is no help (its labels and group boxes).
class ZODLGButton : public QPushButton {
 public:
  explicit ZODLGButton(const QString &text, QWidget *parent = nullptr) : QPushButton(text, parent) {}
};

class ZODLGGroupBox : public QGroupBox {
 public:
  explicit ZODLGGroupBox(const QString &text, QWidget *parent = nullptr) : QGroupBox(text, parent) {}
};

class ZODLGEdit : public QLineEdit {
 public:
  explicit ZODLGEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
};

class ZODLGStatic : public QLabel {
 public:
  explicit ZODLGStatic(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}
};

class ZODLGListBox : public QListWidget {
 public:
  explicit ZODLGListBox(QWidget *parent = nullptr);
  // The scrollable width of the items in pixels (0: the items' own).
  void SetHorizontalExtent(int pixels);
  // Selects the row, -1 none; an explicit none also keeps the focus from
  // selecting the first item.
  void SetCurSel(int row);
  // Scrolls so that the current item stands at the top.
  void ScrollCurrentToTop();

 protected:
  void updateGeometries() override;

 private:
  int extent_ = 0;
};

// An owner-drawn bitmap button: its images, stretched to the button, are the
// normal one, one shown while focused and one shown while disabled.
class ZOImageButton : public QAbstractButton {
 public:
  explicit ZOImageButton(QWidget *parent = nullptr);
  void LoadBitmaps(const QImage &normal, const QImage &selected = {}, const QImage &focused = {},
                   const QImage &disabled = {});
  // Loads "<name>", "<name>_S", "<name>_F" and "<name>_M" of the arrow pictures.
  void LoadBitmaps(const char *name);
  // The name of the pictures loaded by name (tests and the dialog's state).
  const std::string &ImageName() const { return name_; }
  // The picture the current state shows.
  const QImage &ShownBitmap() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  std::string name_;
  QImage normal_, selected_, focused_, disabled_;
};

// The library's arrow bitmaps: "UP_ON", "DOWN_OFF_F", "LEFT_ON_M" and so on;
// UP and DOWN are 24 by 32 pixels, LEFT and RIGHT 32 by 24. An ON arrow is
// filled black, an OFF arrow white with a grey outline; a null image for an
// unknown name.
QImage ArrowBitmap(const std::string &name);

// Base of the library's dialogs: the caption's help button, help requests for
// its controls and the context menu "What's This?".
class ZoAskerDialog : public QDialog {
 public:
  ZoAskerDialog(QWidget *owner, const char *templateKey);
  // Ids that get no help and no context menu.
  void SetNoHelp(std::initializer_list<int> ids);
  void SetContextMenu(bool on) { contextMenu_ = on; }
  // Escape and the close box end the dialog as cancelled (2).
  void reject() override;

 protected:
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;

 private:
  bool HasHelp(int id) const;
  int ControlAt(QWidget *w) const;
  std::vector<int> noHelp_;
  bool contextMenu_ = true;
  // The control of the last context menu (0: none).
  int menuControl_ = 0;
};

// Runs a dialog modally inside the timer-stop and modal-state bracket.
int RunModal(QDialog *dialog, bool bracket);

}  // namespace zoasker
