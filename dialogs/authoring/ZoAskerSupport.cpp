/*
 * Reads the library's texts from two embedded files and builds on them what its dialogs share:
 * message boxes, popup help, list widths, arrow pictures and a dialog base class. Lookups go
 * through one table made on first use, where numbered strings and dialog texts lie side by side
 * under text keys. A control's number is kept as decimal text in its object name, and a help
 * request climbs from the widget it hit to the nearest numbered parent to find its topic. RunModal
 * runs a dialog and returns its result code, which ZoAskerDialog sets to 2 on cancel.
 */
#include "dialogs/authoring/ZoAskerSupport.h"

#include "platform/base/text.h"
#include "platform/dialog/dialog.h"
#include "platform/help/help.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxMessage.h"
#include "wrapper/NxSystem.h"
#include "wrapper/NxTimer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <map>

namespace zoasker {
namespace {

// The local static is built by the first lookup, so neither file is read before a text is needed.
const StringTable &table() {
  static const StringTable tables(":/Zokasker/Zokasker.enu", ":/Zokasker/Zokasker.jpn");
  return tables;
}

// Counted in bytes of the code page, so a text made of double-byte characters keeps at most 127 of
// them.
constexpr std::size_t kStringLimit = 255;

}  // namespace

std::map<std::string, QString> ReadStringTable(const char *resource) {
  std::map<std::string, QString> table;
  QFile file(QString::fromLatin1(resource));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return table;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const qsizetype tab = line.indexOf('\t');
    // Skips a line without a tab or with an empty key. A key that occurs twice keeps its last
    // text.
    if (tab <= 0) continue;
    // "\n" in a text stands for a line break, "\t" for a tab.
    table[line.left(tab).toStdString()] = line.mid(tab + 1)
                                              .replace(QLatin1String("\\n"), QLatin1String("\n"))
                                              .replace(QLatin1String("\\t"), QLatin1String("\t"));
  }
  return table;
}

StringTable::StringTable(const char *englishResource, const char *japaneseResource)
    : english_(ReadStringTable(englishResource)), japanese_(ReadStringTable(japaneseResource)) {}

// The language is asked at each lookup. A key missing from the Japanese half gives an empty text
// and does not fall back to English.
QString StringTable::Text(const std::string &key) const {
  const auto &t = pf::isJapanese() ? japanese_ : english_;
  auto it = t.find(key);
  return it == t.end() ? QString() : it->second;
}

QString Text(const std::string &key) { return table().Text(key); }

// Ids are stored as decimal keys, so id 7 reads key "7". On false, out keeps its old content; a
// null out just tests whether the string exists.
bool LoadString(int id, std::string *out) {
  std::string text = pf::fromQString(Text(std::to_string(id)));
  if (text.size() > kStringLimit) {
    std::size_t cut = 0;
    // Never split a double-byte character.
    while (cut < text.size()) {
      // Cuts on whole characters: 200 double-byte characters take 400 bytes, and the loop stops at
      // 254 because 254 + 2 would pass 255.
      const std::size_t step = pf::isLeadByte(static_cast<unsigned char>(text[cut])) ? 2 : 1;
      if (cut + step > kStringLimit) break;
      cut += step;
    }
    text.resize(cut);
  }
  if (text.empty()) return false;
  if (out) *out = std::move(text);
  return true;
}

void MessageBox(QWidget *owner, int id) {
  std::string text, caption;
  if (!LoadString(id, &text) || !LoadString(kCaption, &caption)) return;
  pf::Window *window = owner ? pf::windowOf(owner) : nullptr;
  pf::messageBox(window, text.c_str(), caption.c_str(), pf::mb::Ok | pf::mb::IconExclamation);
}

std::string HelpFilePath() {
  const char *dir = NxGetEnvironment("Vekmosaicworks", "SysHelpPath");
  if (!dir || !*dir) return {};
  std::string path(dir);
  if (path.back() != '\\') path += '\\';
  return path + "Zokasker.hlp";
}

bool PopupHelp(int controlId) {
  const std::string file = HelpFilePath();
  if (file.empty()) return false;
  pf::helpShow(file.c_str(), std::to_string(controlId).c_str());
  return true;
}

void SetControlId(QWidget *control, int id) { control->setObjectName(QString::number(id)); }

int ControlId(const QWidget *widget) {
  if (!widget) return 0;
  const std::string name = widget->objectName().toStdString();
  int id = 0;
  // The whole name must be a number: "1016" gives 1016, while "1016a" or an empty name gives 0.
  // Widgets that Qt names itself, such as a list's viewport, therefore count as unnumbered.
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  return ec == std::errc() && end == name.data() + name.size() ? id : 0;
}

QWidget *FindControl(QWidget *dialog, int id) {
  return dialog ? dialog->findChild<QWidget *>(QString::number(id)) : nullptr;
}

// List boxes.

ZODLGListBox::ZODLGListBox(QWidget *parent) : QListWidget(parent) {
  // Rows must stay in the order they were added, because ZoDlgConnect uses a row number as an
  // index into its own data.
  setSortingEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ZODLGListBox::SetHorizontalExtent(int pixels) {
  extent_ = std::max(0, pixels);
  updateGeometries();
}

void ZODLGListBox::updateGeometries() {
  // The base class sets the scroll range from the items, so the wider range must be set after it,
  // and again at each layout. With an extent of 300 and a viewport of 200 the bar runs from 0 to
  // 100.
  QListWidget::updateGeometries();
  if (extent_ <= 0) return;
  const int over = extent_ - viewport()->width();
  horizontalScrollBar()->setRange(0, std::max(0, over));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void ZODLGListBox::SetCurSel(int row) {
  setCurrentIndex(row >= 0 && row < count() ? model()->index(row, 0) : QModelIndex());
}

void ZODLGListBox::ScrollCurrentToTop() {
  if (QListWidgetItem *item = currentItem()) scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// Call this after the list is filled, since it measures the items present now. It measures with
// the font named in the string table, not with the list's own font.
void SetListWidth(ZODLGListBox *list) {
  std::string face, points;
  if (!list || !LoadString(kMeasureFace, &face) || !LoadString(kMeasurePoints, &points)) return;
  int n = 0;
  // A text that does not begin with a number leaves n at 0, and the width is then left alone.
  std::from_chars(points.data(), points.data() + points.size(), n);
  if (n == 0) return;
  QFont font(pf::toQString(face));
  font.setPointSize(n);
  const QFontMetrics metrics(font);
  int widest = 0;
  for (int i = 0; i < list->count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
  list->SetHorizontalExtent(widest + 2);
}

// Arrow bitmaps.

QImage ArrowBitmap(const std::string &name) {
  // The order matters below: kinds 0 and 1 are the vertical ones, and 0 and 2 point towards
  // coordinate 0.
  static const char *const kinds[] = {"UP", "DOWN", "LEFT", "RIGHT"};
  int kind = -1;
  std::string rest;
  for (int k = 0; k < 4; ++k) {
    const std::string prefix = std::string(kinds[k]) + "_";
    if (name.rfind(prefix, 0) == 0) {
      kind = k;
      rest = name.substr(prefix.size());
    }
  }
  if (kind < 0) return {};
  bool on;
  if (rest.rfind("ON", 0) == 0) {
    on = true;
    rest.erase(0, 2);
  } else if (rest.rfind("OFF", 0) == 0) {
    on = false;
    rest.erase(0, 3);
  } else {
    return {};
  }
  // "_S" is not accepted, so a button loaded by name has no pressed picture and ShownBitmap falls
  // through to the next choice.
  if (!rest.empty() && rest != "_F" && rest != "_M") return {};
  const bool focus = rest == "_F", disabled = rest == "_M";

  const bool vertical = kind < 2;
  const int w = vertical ? 24 : 32, h = vertical ? 32 : 24;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  // Shaft and head of the arrow, pointing its way.
  QPolygon arrow;
  if (vertical) {
    // UP on 24 by 32 gives tip 3, base 14 and end 28: the head runs from y 3 to 14 and the shaft,
    // x 8 to 16, down to 28. DOWN mirrors this with 28, 17 and 3.
    const int tip = kind == 0 ? 3 : h - 4, base = kind == 0 ? 14 : h - 15, end = kind == 0 ? h - 4 : 3;
    arrow << QPoint(w / 2, tip) << QPoint(w - 4, base) << QPoint(w / 2 + 4, base) << QPoint(w / 2 + 4, end)
          << QPoint(w / 2 - 4, end) << QPoint(w / 2 - 4, base) << QPoint(3, base);
  } else {
    const int tip = kind == 2 ? 3 : w - 4, base = kind == 2 ? 14 : w - 15, end = kind == 2 ? w - 4 : 3;
    arrow << QPoint(tip, h / 2) << QPoint(base, 3) << QPoint(base, h / 2 - 4) << QPoint(end, h / 2 - 4)
          << QPoint(end, h / 2 + 4) << QPoint(base, h / 2 + 4) << QPoint(base, h - 4);
  }
  // Disabling turns an ON arrow from black to grey, but leaves an OFF arrow white and lightens
  // just its outline.
  const QColor fill = on ? (disabled ? QColor(128, 128, 128) : Qt::black) : Qt::white;
  const QColor outline = on ? fill : (disabled ? QColor(160, 160, 160) : QColor(128, 128, 128));
  p.setPen(QPen(outline, 1));
  p.setBrush(fill);
  p.drawPolygon(arrow);
  if (focus) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the given size, so a width of 24 - 3 covers x 1 to 22
    // and leaves a margin of one pixel on both sides.
    p.drawRect(1, 1, w - 3, h - 3);
  }
  return image;
}

ZOImageButton::ZOImageButton(QWidget *parent) : QAbstractButton(parent) { setFocusPolicy(Qt::StrongFocus); }

void ZOImageButton::LoadBitmaps(const QImage &normal, const QImage &selected, const QImage &focused,
                                const QImage &disabled) {
  normal_ = normal;
  selected_ = selected;
  focused_ = focused;
  disabled_ = disabled;
  // The size hint follows the normal picture, so the layout has to be told when it changes.
  updateGeometry();
  update();
}

void ZOImageButton::LoadBitmaps(const char *name) {
  name_ = name ? name : "";
  LoadBitmaps(ArrowBitmap(name_), ArrowBitmap(name_ + "_S"), ArrowBitmap(name_ + "_F"), ArrowBitmap(name_ + "_M"));
}

// The order sets the priority: pressed, then focused, then disabled. A state without a picture
// falls through, at last to the normal one, which may itself be null.
const QImage &ZOImageButton::ShownBitmap() const {
  if (isDown() && !selected_.isNull()) return selected_;
  if (hasFocus() && !focused_.isNull()) return focused_;
  if (!isEnabled() && !disabled_.isNull()) return disabled_;
  return normal_;
}

QSize ZOImageButton::sizeHint() const { return normal_.isNull() ? QSize(24, 24) : normal_.size(); }

void ZOImageButton::paintEvent(QPaintEvent *) {
  const QImage &shown = ShownBitmap();
  if (shown.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(rect(), shown);
}

// The dialogs' help.

ZoAskerDialog::ZoAskerDialog(QWidget *owner, const char *templateKey) : QDialog(owner) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setWindowTitle(Text(templateKey));
}

void ZoAskerDialog::SetNoHelp(std::initializer_list<int> ids) { noHelp_.assign(ids); }

bool ZoAskerDialog::HasHelp(int id) const {
  return id != 0 && std::find(noHelp_.begin(), noHelp_.end(), id) == noHelp_.end();
}

// Climbs from the widget towards the dialog and stops before it, so a click on a list's viewport
// finds the list's id. Gives 0 for a null widget or when no parent on the way has a number.
int ZoAskerDialog::ControlAt(QWidget *w) const {
  for (; w && w != this; w = w->parentWidget())
    if (const int id = ControlId(w)) return id;
  return 0;
}

// Qt's own code for a rejected dialog is 0; with 2, QDialog emits neither accepted nor rejected,
// so callers must go by the result.
void ZoAskerDialog::reject() { done(2); }

bool ZoAskerDialog::event(QEvent *e) {
  // Accepting the query keeps What's This mode active over the whole dialog; whether a control has
  // help is decided at the click.
  if (e->type() == QEvent::QueryWhatsThis) {
    e->accept();
    return true;
  }
  if (e->type() == QEvent::WhatsThis) {
    auto *help = static_cast<QHelpEvent *>(e);
    const int id = ControlAt(childAt(mapFromGlobal(help->globalPos())));
    if (HasHelp(id) && PopupHelp(id)) {
      e->accept();
      return true;
    }
  }
  return QDialog::event(e);
}

void ZoAskerDialog::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    const int id = ControlAt(focusWidget());
    if (HasHelp(id)) PopupHelp(id);
    // Accepted even when there is no help, so that F1 does not travel on to a parent widget.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void ZoAskerDialog::contextMenuEvent(QContextMenuEvent *e) {
  e->accept();
  if (!contextMenu_) return;
  QPoint at;
  if (e->reason() == QContextMenuEvent::Keyboard) {
    // From the keyboard the menu is about the focused control, though it opens at the mouse
    // pointer.
    menuControl_ = ControlAt(focusWidget());
    at = QCursor::pos();
  } else {
    if (!rect().contains(e->pos())) return;
    menuControl_ = ControlAt(childAt(e->pos()));
    at = e->globalPos();
  }
  if (!HasHelp(menuControl_)) return;
  QMenu menu(this);
  QAction *what = menu.addAction(Text("menu113.40001"));
  const int control = menuControl_;
  connect(what, &QAction::triggered, this, [control] { PopupHelp(control); });
  menu.exec(at);
}

// With bracket set, the value the first NxSetTimerStop call returned is handed back after the
// dialog closes, and the two settings are undone in reverse order.
int RunModal(QDialog *dialog, bool bracket) {
  char stopped = 0;
  if (bracket) {
    stopped = NxSetTimerStop(1);
    SetModalOpen(1);
  }
  const int result = dialog->exec();
  if (bracket) {
    SetModalOpen(0);
    NxSetTimerStop(stopped);
  }
  return result;
}

}  // namespace zoasker
