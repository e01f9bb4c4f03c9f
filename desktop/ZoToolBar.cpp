/*
 * Fills two Qt tool bars: a command bar whose buttons come from a fixed table of ids, and a vek
 * palette whose pages are built from name tables and icon files. For the palette, SetToolBox
 * stores title, size and directories, a builder collects pictures and texts, CreatePage keeps them
 * as a page, and SetCurrentPage turns a page into live buttons. A click arms a position (armed_),
 * which OnTBXSelect turns into a name and an operation mode. A page's strip, class names, tips and
 * states run in parallel and must change together.
 */
#include "desktop/ZoToolBar.h"

#include "desktop/CZOMainFrame.h"
#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoBenchResource.h"

#include "desktop/BitmapUtilities.h"
#include "desktop/DesktopSettings.h"
#include "desktop/VekDictionary.h"
#include "desktop/ToolboxData.h"
#include "desktop/ZoLaunchers.h"
#include "kernel/model/ZoOperation.h"
#include "kernel/services/ZOMessage.h"
#include "platform/base/text.h"
#include "platform/draw/image.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <cstring>

#include <map>
#include <vector>

namespace {

// Buttons of the toolbar resources; 0 is a separator.
const std::vector<UINT> &buttons(UINT resource) {
  static const std::map<UINT, std::vector<UINT>> table = {
      {zobench::kMainResource,
       {35324, 35325, 35328, 0, 35312, 0, 57634, 35308, 0, 57643, 57644, 0, 35327, 0, 35354, 35366, 0, 35368, 0,
        57667}},
      {zobench::kRuntimeResource, {35327, 0, 57643, 57644, 0, 57667}},
  };
  // An unknown resource gets this shared empty list, which LoadToolBar takes as failure. Both
  // objects are static, so the returned reference stays valid.
  static const std::vector<UINT> none;
  auto it = table.find(resource);
  return it == table.end() ? none : it->second;
}

// A floating bar is a window without a caption: a press on it away from its
// buttons takes it, and the pointer moves it until the release. Presses on
// buttons stay the buttons'. True when the event was taken.
bool moveFloatingBar(QToolBar *bar, QEvent *e, QPoint *grab) {
  if (!bar->isWindow()) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto *m = static_cast<QMouseEvent *>(e);
      if (m->button() != Qt::LeftButton) return false;
      *grab = m->globalPosition().toPoint() - bar->pos();
      return true;
    }
    case QEvent::MouseMove: {
      auto *m = static_cast<QMouseEvent *>(e);
      // A negative x in grab means that no drag is under way; a real grab point lies inside the
      // bar. A press at screen x 510 on a bar at 500 stores 10, and moving the pointer to 530 puts
      // the bar at 520.
      if (!(m->buttons() & Qt::LeftButton) || grab->x() < 0) return false;
      bar->move(m->globalPosition().toPoint() - *grab);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (grab->x() < 0) return false;
      *grab = QPoint(-1, -1);
      return true;
    default: return false;
  }
}

}  // namespace

ZoToolBar::ZoToolBar(QWidget *parent) : QToolBar(parent) {
  // Holds until LoadToolBar knows whether the pictures can be read.
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAllowedAreas(Qt::AllToolBarAreas);
}

namespace {

// The toolbar's pictures, one 16-pixel cell per button of the main
// resource in its order, from the installation directory; empty when missing.
QImage toolbarPictures() {
  QImage strip;
  if (HBITMAP b = CreateBitmapFromBMPFile(GetEnvString("ZODIR") + "system\\bitmap\\zotoolbar.bmp")) {
    strip = pf::bitmapImage(b);
    pf::deleteBitmap(b);
  }
  return strip;
}

// Finds the cell by counting the non-separator ids ahead of this one in the main resource, also
// for buttons of the runtime resource. Button 35327 has eight ids before it, so in a strip 16
// pixels high its picture starts at x 128.
QIcon buttonPicture(const QImage &strip, UINT id) {
  const std::vector<UINT> &order = buttons(zobench::kMainResource);
  int cell = 0;
  for (UINT each : order) {
    if (each == id) break;
    if (each) ++cell;
  }
  const int h = strip.height();
  // A missing strip has height 0, and a strip too short for the cell also gives an empty icon
  // instead of a copy from beyond its edge.
  if (h <= 0 || (cell + 1) * h > strip.width()) return {};
  return QIcon(QPixmap::fromImage(strip.copy(cell * h, 0, h, h)));
}

}  // namespace

bool ZoToolBar::LoadToolBar(UINT resource) {
  const std::vector<UINT> &ids = buttons(resource);
  // Tested before clear(), so an unknown resource leaves the present buttons in place.
  if (ids.empty()) return false;
  clear();
  const QImage strip = toolbarPictures();
  setToolButtonStyle(strip.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
  for (UINT id : ids) {
    if (!id) {
      addSeparator();
      continue;
    }
    const QString tip = zobench::Text("tb." + std::to_string(id));
    QAction *a = addAction(buttonPicture(strip, id), tip);
    // The command id travels in the action's data: CommandId reads it back, and Button and
    // OnUpdateCmdUI rely on it.
    a->setData(id);
    a->setToolTip(tip);
    a->setStatusTip(tip);
    if (id == 35368) a->setCheckable(true);
  }
  return true;
}

// Null and actions without data, such as separators, give 0.
UINT ZoToolBar::CommandId(const QAction *action) { return action ? action->data().toUInt() : 0; }

QAction *ZoToolBar::Button(UINT id) const {
  for (QAction *a : actions())
    if (!a->isSeparator() && CommandId(a) == id) return a;
  return nullptr;
}

void ZoToolBar::OnUpdateCmdUI() {
  CZOView *view = TheZOView();
  if (!view) return;
  view->DefaultVekEnable(~0u);
  view->DefaultMainEnable(~0u);
  for (QAction *a : actions()) {
    if (a->isSeparator()) continue;
    bool enabled = true, checked = false, checkable = false;
    view->CommandState(CommandId(a), &enabled, &checked, &checkable);
    a->setEnabled(enabled);
    // Concerns 35368 from LoadToolBar and whatever button PressButton has made checkable since.
    if (a->isCheckable()) a->setChecked(checked);
  }
}

bool ZoToolBar::event(QEvent *e) {
  if (moveFloatingBar(this, e, &grab_)) return true;
  return QToolBar::event(e);
}

void ZoToolBar::PressButton(UINT id, bool pressed) {
  if (QAction *a = Button(id)) {
    // A QAction shows a check mark only while it is checkable, so this comes first. From then on
    // OnUpdateCmdUI also sets the button's mark from the view's answer.
    a->setCheckable(true);
    a->setChecked(pressed);
  }
}

// ---- the vek palette ----------------------------------------------------------------

namespace {

// Set by every SetToolBox: the installation directory and the icon directories.
std::string installDirectory;
// Shared by all palettes, not kept per object. The builders and ToolBoxPicture read both values,
// so SetToolBox must fill them before a builder runs.
NxPath **iconDirectories = nullptr;

constexpr std::size_t kTipLimit = 79;

bool vekButton(const QAction *a) { return a && !a->isSeparator() && ZoToolBar::CommandId(a) == ZoToolBox::kVekButton; }

// The text cut to at most limit bytes, never inside a double-byte character.
std::string cutText(const std::string &text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t n = 0;
  while (n < limit) {
    // A lead byte and its follower count as one step of 2. With a limit of 79 and a lead byte at
    // index 78, 78 + 2 passes the limit and the text ends after 78 bytes. A lead byte with nothing
    // after it counts as 1.
    const std::size_t step = pf::isLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return text.substr(0, n);
}

// Inserts the name by plain replacement, not through printf, so a percent sign in a name stays as
// it is. The first %s alone is replaced; a pattern without one comes back whole, without the name.
std::string formatPrompt(const std::string &name) {
  std::string pattern = GetResourceString(35157);
  const std::size_t at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  return pattern.replace(at, 2, name);
}

// Cells are squares of the strip's height: in a strip 16 pixels high, cell 3 starts at x 48.
QIcon cellIcon(const QImage &all, int cell, int size) {
  const int h = all.height();
  if (h <= 0) return {};
  return QIcon(QPixmap::fromImage(all.copy(cell * h, 0, h, h).scaled(size, size)));
}

}  // namespace

// The bar itself holds only panel_. The buttons are children of the panel and are tracked in
// buttons_, which is why actions, widgetForAction and actionGeometry are defined here to look
// there instead of in QToolBar.
ZoToolBox::ZoToolBox(QWidget *parent) : QToolBar(parent), panel_(new QWidget(this)) {
  setObjectName(QStringLiteral("toolbox"));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setFloatable(true);
  // The buttons lie in rows on one panel, as many to a row as the palette's
  // width holds.
  panel_->setObjectName(QStringLiteral("toolbox-buttons"));
  addWidget(panel_);
}

ZoToolBox::~ZoToolBox() {
  for (tagToolPage *page : pages_) {
    // The page owns its strip as a bare handle, so it has to be freed before the page is deleted,
    // here as in RemovePage.
    pf::deleteBitmap(page->strip);
    delete page;
  }
  pages_.clear();
  clearButtons();
  if (GetCreateVekName()) SetCreateVekName(nullptr);
}

void ZoToolBox::clearButtons() {
  for (QAction *a : buttons_) {
    // The button is looked up through its action, so it must be deleted while the action still
    // exists.
    if (QWidget *w = widgetForAction(a)) delete w;
    delete a;
  }
  buttons_.clear();
}

QList<QAction *> ZoToolBox::actions() const { return QList<QAction *>(buttons_.begin(), buttons_.end()); }

QWidget *ZoToolBox::widgetForAction(QAction *action) const {
  // An action can be associated with several objects; the tool button whose parent is panel_ is
  // the one wanted. Separators have no such button and give null.
  for (QObject *o : action ? action->associatedObjects() : QObjectList())
    if (auto *b = qobject_cast<QToolButton *>(o); b && b->parent() == panel_) return b;
  return nullptr;
}

QRect ZoToolBox::actionGeometry(QAction *action) const {
  QWidget *b = widgetForAction(action);
  // Moved from the panel's coordinates to the palette's, the ones SearchButton compares with. A
  // hidden or absent button gives an empty rectangle, which contains no point.
  return b && !b->isHidden() ? b->geometry().translated(panel_->pos()) : QRect();
}

int ZoToolBox::barMargin() const {
  return 2 * (style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this) +
              style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this));
}

// Places the buttons in rows of square cells and fits panel and bar around them. With 16-pixel
// images a cell is 23: a width of 100 and a margin of 8 give 92 / 23 = 4 columns, so 10 buttons
// need (10 + 3) / 4 = 3 rows, the panel is 92 by 69, and the bar is 16 + 16 + 2 * 23 = 78 high.
// The width is remembered, so SetCurrentPage can lay out a new page the same way.
void ZoToolBox::LayoutForWidth(int width) {
  layoutWidth_ = width;
  const int cell = imageSize_ + 7;
  int shown = 0;
  for (QAction *a : buttons_)
    if (!a->isSeparator()) ++shown;
  // A width below one button still shows one to a row; none given, one row.
  const int columns = std::max(1, width > 0 ? (width - barMargin()) / cell : shown);
  int n = 0;
  for (QAction *a : buttons_) {
    QWidget *b = widgetForAction(a);
    if (!b) continue;
    b->move((n % columns) * cell, (n / columns) * cell);
    b->show();
    ++n;
  }
  const int rows = std::max(1, (n + columns - 1) / columns);
  // Fewer buttons than columns narrow the panel to the buttons; with none it still keeps one cell.
  panel_->setFixedSize(std::max(1, std::min(n, columns)) * cell, rows * cell);
  // One row is the bar's height of the option; each further row adds a button.
  setFixedHeight(imageSize_ + 16 + (rows - 1) * cell);
  setFixedWidth(panel_->width() + barMargin());
}

// The order matters: the options and both directories have to be set before a builder reads them.
// Kinds 1, 2 and 4 make one page per toolbox, -1 makes a single page of the selected veks, and
// other kinds make the compound page. The result is the builder's: 1 when there is a page to show,
// 0 when not.
int ZoToolBox::SetToolBox(CZOMainFrame *frame, int kind) {
  UINT titleId = 35111;
  switch (kind) {
    case 1: titleId = 35161; break;
    case 4: titleId = 35160; break;
    case 2: titleId = 35162; break;
    case -1: titleId = 35158; break;
    default: break;
  }
  int size = 16;
  if (const char *value = NxGetEnvironment("Vekmosaicworks", "ToolBoxSize")) {
    int n = 0;
    const char *end = value + std::strlen(value);
    auto [ptr, ec] = std::from_chars(value, end, n);
    // Only a whole number from 17 to 64 replaces the default of 16. "24" gives 24; "24px" fails
    // because ptr stops before end, and "80" is out of range.
    if (ec == std::errc() && ptr == end && n >= 17 && n <= 64) size = n;
  }
  SetToolBoxOption(frame, GetResourceString(titleId), size, 1);
  installDirectory = GetEnvString("ZODIR");
  iconDirectories = GetEnvPaths("ZOICONPATH");
  switch (kind) {
    case 1:
    case 2:
    case 4: return PageToolBox(kind);
    case -1: return CommonToolBox();
    default: return CompoundToolBox();
  }
}

void ZoToolBox::SetToolBoxOption(CZOMainFrame *frame, const std::string &title, int imageSize, int checkMode) {
  frame_ = frame;
  title_ = title;
  imageSize_ = imageSize;
  checkMode_ = checkMode;
  setWindowTitle(pf::toQString(title));
  setIconSize(QSize(imageSize, imageSize));
  // The height LayoutForWidth gives a single row; it adds to this for further rows.
  setFixedHeight(imageSize + 16);
}

// Returns a new bitmap of imageSize_ by imageSize_ that the caller must delete, or null. The name
// may come with or without ".ico"; if the search finds nothing, it is tried as it stands.
HBITMAP ZoToolBox::ToolBoxPicture(const std::string &name) {
  std::string file = name;
  if (file.find(".ico") == std::string::npos) file += ".ico";
  NxPath path(file.c_str());
  if (NxPath *found = NxMakeSearchName(&path, iconDirectories)) {
    if (const char *text = found->GetNamestring()) file = text;
    // The found path belongs to this method; its text has been copied into file by now.
    delete found;
  }
  const int width = imageSize_ >= 32 ? 32 : 16;
  HBITMAP picture = CreateBitmapFromICOFile(file, width);
  // The fallbacks run from best to worst: the icon at the wanted width, the same icon without a
  // width, then the default icon. Whatever was found is brought to the palette's size below.
  if (!picture) picture = CreateBitmapFromICOFile(file);
  if (!picture) picture = CreateBitmapFromICOFile(installDirectory + "system\\icon\\defaulti.ico", width);
  if (!picture) return nullptr;
  HBITMAP sized = ResizeBitmap(picture, imageSize_, imageSize_);
  pf::deleteBitmap(picture);
  return sized;
}

// Replaces the caller's strip only once the longer one exists, so after a 0 the old strip is
// unchanged and still the caller's.
int ZoToolBox::AddToolBoxImage(HBITMAP *strip, const std::string &name) {
  HBITMAP sized = ToolBoxPicture(name);
  if (!sized) return 0;
  HBITMAP grown = AddBitmap(sized, *strip, 0);
  pf::deleteBitmap(sized);
  if (!grown) return 0;
  pf::deleteBitmap(*strip);
  *strip = grown;
  return 1;
}

// Appends a page and returns 1, or 6 without a strip. The strip is copied, so the caller still has
// to delete its own. The count is cut to the shorter list: 5 asked for with 4 names and 3 tips
// gives 3, and a null list gives 0.
int ZoToolBox::CreatePage(const std::string &name, HBITMAP strip, const std::vector<std::string> *classNames,
                          const std::vector<std::string> *tips, int count) {
  if (!strip) return 6;
  auto *page = new tagToolPage;
  page->name = name;
  page->strip = CopyBitmap(strip, 0);
  count = std::max(0, std::min({count, classNames ? int(classNames->size()) : 0, tips ? int(tips->size()) : 0}));
  page->count = count;
  for (int i = 0; i < count; ++i) {
    page->classNames.push_back((*classNames)[std::size_t(i)]);
    page->tips.push_back((*tips)[std::size_t(i)]);
  }
  page->states.assign(std::size_t(count), 4);
  pages_.push_back(page);
  return 1;
}

// Pages count from 1, and a number outside the range gives 7.
int ZoToolBox::RemovePage(int n) {
  if (n < 1 || n > GetAllPageNum()) return 7;
  tagToolPage *page = pages_[std::size_t(n - 1)];
  pf::deleteBitmap(page->strip);
  delete page;
  pages_.erase(pages_.begin() + (n - 1));
  if (n < current_) {
    // Keeps current_ on the page being shown: with page 4 shown, removing page 2 makes it page 3.
    --current_;
  } else if (n == current_ && n <= GetAllPageNum()) {
    // The page that followed has moved into place n and is shown there.
    SetCurrentPage(n);
  } else if (n == current_ && pages_.empty()) {
    clearButtons();
    current_ = 0;
    pageButtons_ = 0;
    armed_ = -1;
  }
  return 1;
}

// Removes from the back, where RemovePage never finds a following page to show, so no buttons are
// rebuilt for pages that are about to go as well.
int ZoToolBox::RemoveToolBox() {
  while (!pages_.empty()) RemovePage(GetAllPageNum());
  clearButtons();
  current_ = 0;
  pageButtons_ = 0;
  armed_ = -1;
  return 1;
}

// Wraps around for the page-turning prompts: 0 gives the last page and one past the end gives the
// first. The result is null only when there are no pages.
tagToolPage *ZoToolBox::GetPage(int n) const {
  if (pages_.empty()) return nullptr;
  if (n > GetAllPageNum()) return pages_.front();
  if (n < 1) return pages_.back();
  return pages_[std::size_t(n - 1)];
}

// Does not wrap as GetPage does: a current_ of 0 or beyond the pages gives null, which the callers
// treat as no page shown.
tagToolPage *ZoToolBox::GetCurrentPage() const {
  return current_ >= 1 && current_ <= GetAllPageNum() ? pages_[std::size_t(current_ - 1)] : nullptr;
}

// Makes page n, clamped to the existing pages, the one on view: builds a strip with the
// page-turning pictures in front, scales it, then replaces all buttons. The null returns come
// before anything is changed, so a failed call leaves the old page in use.
tagToolPage *ZoToolBox::SetCurrentPage(int n) {
  if (pages_.empty()) return nullptr;
  // Three positions in the button list, two buttons and a separator, but only two cells in the
  // strip, since a separator has no picture. Positions therefore use pageButtons_, and pictures
  // use 2.
  const int pageButtons = GetAllPageNum() >= 2 ? 3 : 0;
  n = std::max(1, std::min(n, GetAllPageNum()));
  tagToolPage *page = pages_[std::size_t(n - 1)];
  HBITMAP strip = CopyBitmap(page->strip, 0);
  if (!strip) return nullptr;
  if (pageButtons) {
    HBITMAP before = CreateBitmapFromBMPFile(installDirectory + "system\\bitmap\\tbxbfore.bmp");
    HBITMAP next = CreateBitmapFromBMPFile(installDirectory + "system\\bitmap\\tbxnext.bmp");
    // The before picture goes to place 1 and the next picture to place 2, so the page's own
    // pictures begin at cell 2, counted from 0.
    HBITMAP one = before && next ? AddBitmap(before, strip, 1) : nullptr;
    HBITMAP two = one ? AddBitmap(next, one, 2) : nullptr;
    pf::deleteBitmap(before);
    pf::deleteBitmap(next);
    pf::deleteBitmap(one);
    pf::deleteBitmap(strip);
    // Without the page-turning pictures the bar keeps what it showed.
    if (!two) return nullptr;
    strip = two;
  }
  pageButtons_ = pageButtons;
  const int cells = page->count + (pageButtons ? 2 : 0);
  // Five veks with page-turning buttons at size 24 make 7 cells, a strip of 168 by 24.
  HBITMAP stretched = ResizeBitmap(strip, imageSize_ * cells, imageSize_);
  pf::deleteBitmap(strip);
  // One image of the strip for all the buttons' cells.
  const QImage shown = pf::bitmapImage(stretched);
  pf::deleteBitmap(stretched);
  clearButtons();
  // An armed position refers to the list of buttons just deleted.
  armed_ = -1;
  const QSize cell(imageSize_ + 7, imageSize_ + 7);
  auto separator = [&] {
    auto *a = new QAction(this);
    a->setSeparator(true);
    buttons_.push_back(a);
  };
  // Makes one action with one button on the panel. The press ends the operation under way and the
  // trigger, which follows on release, chooses the new one. The tip is cut to kTipLimit, the
  // prompt is not.
  auto add = [&](UINT id, int picture, const std::string &tip, const std::string &prompt) {
    auto *a = new QAction(cellIcon(shown, picture, imageSize_), QString(), this);
    a->setData(id);
    a->setToolTip(pf::toQString(cutText(tip, kTipLimit)));
    a->setStatusTip(pf::toQString(prompt));
    auto *b = new QToolButton(panel_);
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    // As a bar's own buttons: a click takes no focus.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(imageSize_, imageSize_));
    b->setFixedSize(cell);
    connect(b, &QToolButton::pressed, this, [this] { buttonDown(); });
    connect(a, &QAction::triggered, this, [this, a] { buttonUp(a); });
    buttons_.push_back(a);
    return a;
  };
  if (pageButtons) {
    // current_ still holds the old page here, so the neighbours are taken from n. GetPage wraps,
    // so on page 1 this prompt names the last page.
    add(kBeforeButton, 0, GetResourceString(35153), formatPrompt(GetPage(n - 1)->name));
    add(kNextButton, 1, GetResourceString(35159), formatPrompt(GetPage(n + 1)->name));
    separator();
  }
  for (int i = 0; i < page->count; ++i) {
    QAction *a = add(kVekButton, i + (pageButtons ? 2 : 0), page->tips[std::size_t(i)],
                     formatPrompt(page->tips[std::size_t(i)]));
    if (checkMode_) a->setCheckable(true);
  }
  separator();
  current_ = n;
  page->states.assign(std::size_t(page->count), 4);
  // Needs the complete button list, since it counts the buttons and places each of them.
  LayoutForWidth(layoutWidth_);
  if (isWindow()) adjustSize();
  return page;
}

tagToolPage *ZoToolBox::NextPage() {
  if (pages_.empty()) return nullptr;
  return SetCurrentPage(current_ + 1 > GetAllPageNum() ? 1 : current_ + 1);
}

tagToolPage *ZoToolBox::BeforePage() {
  if (pages_.empty()) return nullptr;
  return SetCurrentPage(current_ - 1 < 1 ? GetAllPageNum() : current_ - 1);
}

// Positions count from 0 and include separators: the first vek button is at 0 on a single page and
// at 3 when there are page-turning buttons.
QAction *ZoToolBox::ButtonAt(int position) const {
  const QList<QAction *> all = actions();
  return position >= 0 && position < all.size() ? all[position] : nullptr;
}

// Also false for an armed_ of -1, so callers need no separate test before they index the page with
// armed_ - pageButtons_.
bool ZoToolBox::isVekPosition(int position) const {
  const tagToolPage *page = GetCurrentPage();
  return page && position >= pageButtons_ && position < pageButtons_ + page->count;
}

// Finds the button under a point in the palette's coordinates and arms its position; a miss leaves
// nothing armed. The texts and names asked for afterwards are those of this position.
int ZoToolBox::SearchButton(QPoint point, QRect *rect, UINT *id) {
  armed_ = -1;
  const tagToolPage *page = GetCurrentPage();
  if (!page) return 0;
  // Stops ahead of the separator that closes the page.
  const int last = pageButtons_ + page->count;
  for (int p = 0; p < last; ++p) {
    QAction *a = ButtonAt(p);
    if (!a || a->isSeparator()) continue;
    const QRect r = actionGeometry(a);
    if (!r.contains(point) || !ZoToolBar::CommandId(a)) continue;
    armed_ = p;
    if (rect) *rect = r;
    if (id) *id = ZoToolBar::CommandId(a);
    return 1;
  }
  return 0;
}

// Returns the position counted from 1, or -1 for a miss, and on a hit names this palette to the
// frame as the target.
int ZoToolBox::ToolHitTest(QPoint point) {
  if (!SearchButton(point)) return -1;
  if (frame_) frame_->SetTargetTBX(this);
  return armed_ + 1;
}

// Answers for the armed position, so SearchButton or ToolHitTest has to come first; with nothing
// armed the text is empty.
std::string ZoToolBox::ToolTipText() const {
  if (pageButtons_ && armed_ == 0) return cutText(GetResourceString(35153), kTipLimit);
  if (pageButtons_ && armed_ == 1) return cutText(GetResourceString(35159), kTipLimit);
  if (!isVekPosition(armed_)) return {};
  return cutText(GetCurrentPage()->tips[std::size_t(armed_ - pageButtons_)], kTipLimit);
}

// With page-turning buttons, position 5 is entry 5 - 3 = 2 of the page. For the page
// CompoundToolBox builds, the entry is a place and not a class name.
std::string ZoToolBox::GetClassNameA() const {
  if (!isVekPosition(armed_)) return {};
  return GetCurrentPage()->classNames[std::size_t(armed_ - pageButtons_)];
}

std::string ZoToolBox::GetItemClassName(QPoint point) {
  SearchButton(point);
  return GetClassNameA();
}

// Numbers count from 1, so with page-turning buttons 1 and 2 are those two, and their text names
// the page each leads to. For the rest, n is only checked against the page's end, and the name
// comes from the armed position.
bool ZoToolBox::GetTBXMessageString(UINT n, std::string &text) {
  const tagToolPage *page = GetCurrentPage();
  if (!page) return false;
  if (pageButtons_ && (n == 1 || n == 2)) {
    text = formatPrompt(GetPage(n == 1 ? current_ - 1 : current_ + 1)->name);
    return true;
  }
  if (n >= UINT(pageButtons_ + page->count + 1)) return false;
  text = formatPrompt(isVekPosition(armed_) ? page->tips[std::size_t(armed_ - pageButtons_)] : std::string());
  return true;
}

// Without check mode, or away from the vek buttons, there is no checked state to ask about, and
// the answer is true so that OnTBXSelect goes ahead.
bool ZoToolBox::IsButtonPress() {
  if (!checkMode_ || !isVekPosition(armed_)) return true;
  QAction *a = ButtonAt(armed_);
  return a && a->isChecked();
}

// Keeps at most one vek button down by releasing those other than the armed one. With armed_ at -1
// it spares none, which is how OnTBXCancel and hideEvent release them all.
void ZoToolBox::TryTogleButton() {
  if (!checkMode_) return;
  bool released = false;
  const QList<QAction *> all = actions();
  for (int p = pageButtons_; p < all.size(); ++p) {
    if (p == armed_ || !vekButton(all[p]) || !all[p]->isChecked()) continue;
    all[p]->setChecked(false);
    released = true;
  }
  if (released) repaint();
}

// Starts from no operation (-1) and sets a mode only for a named vek button that is down. In check
// mode a first click checks the button and sets buttonOpMode_; a second click on it unchecks it,
// IsButtonPress is false, and the mode stays at -1, so the choice is taken back.
LRESULT ZoToolBox::OnTBXSelect(UINT id, CZOMainFrame *frame) {
  OpMode() = -1;
  switch (id) {
    case kVekButton: {
      std::string entry = GetClassNameA();
      if (!entry.empty() && IsButtonPress()) {
        SetCreateVekName(entry.data());
        OpMode() = buttonOpMode_;
      }
      break;
    }
    case kBeforeButton:
      BeforePage();
      if (frame) frame->update();
      break;
    case kNextButton:
      NextPage();
      if (frame) frame->update();
      break;
    default: break;
  }
  return 0;
}

LRESULT ZoToolBox::OnTBXCancel(UINT, LPARAM) {
  if (checkMode_) {
    armed_ = -1;
    TryTogleButton();
  }
  return 0;
}

// Releases the buttons of the other visible palettes. It does nothing once the mode is -1, so
// buttonDown and event must call it before they reset OpMode().
void ZoToolBox::OtherTBXCancel() {
  if (OpMode() == -1 || !frame_) return;
  for (int kind : {-1, 8}) {
    ZoToolBox *other = frame_->GetToolBox(kind);
    if (other && other != this && other->isVisible()) other->OnTBXCancel(0, 0);
  }
}

void ZoToolBox::buttonDown() {
  OtherTBXCancel();
  OpMode() = -1;
}

void ZoToolBox::buttonUp(QAction *action) {
  // Set before OnTBXSelect, which finds the vek's name through armed_.
  armed_ = static_cast<int>(actions().indexOf(action));
  // A page turn in here deletes the actions through clearButtons, so action must not be used after
  // this call.
  if (armed_ >= 0) OnTBXSelect(ZoToolBar::CommandId(action), frame_);
  TryTogleButton();
}

bool ZoToolBox::event(QEvent *e) {
  // Floating, the palette is a window of its own: its prompts would stop
  // here instead of reaching the frame.
  if (e->type() == QEvent::StatusTip && isWindow()) {
    if (CZOMainFrame *frame = TheMainFrame()) return QApplication::sendEvent(frame, e);
  }
  if (e->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(e);
    // Called for what it sets, the armed position and the frame's target; the returned number is
    // not needed.
    ToolHitTest(help->pos());
  }
  if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
    // A press on the palette itself ends what an armed button began.
    OtherTBXCancel();
    OpMode() = -1;
  }
  // Comes after the cancelling above because a press that starts a drag returns from here.
  if (moveFloatingBar(this, e, &grab_)) return true;
  return QToolBar::event(e);
}

// Hiding ends the choice: the mode goes back to -1 and every button is released. A palette without
// pages leaves the mode alone.
void ZoToolBox::hideEvent(QHideEvent *e) {
  if (!pages_.empty()) {
    OpMode() = -1;
    armed_ = -1;
    TryTogleButton();
  }
  QToolBar::hideEvent(e);
}

// Positions count from 0 in the page's arrays and from 1 in its strip
// (0 appends), so that one call keeps a button's picture and texts together.
int ZoToolBox::AddButton(int n, int position, HBITMAP picture, const std::string &className, const std::string &tip) {
  // AddButton, ChangeButton and RemoveButton alter only the stored page; the buttons on view are
  // rebuilt by SetCurrentPage. Here 2 means no picture, and 0 means no such page or a failed
  // bitmap.
  if (!picture) return 2;
  tagToolPage *page = n >= 1 && n <= GetAllPageNum() ? pages_[std::size_t(n - 1)] : nullptr;
  if (!page) return 0;
  position = std::max(0, std::min(position, page->count));
  // On a page of 3 buttons, position 1 becomes strip place 2, while position 3 is the end and
  // becomes 0.
  HBITMAP grown = AddBitmap(picture, page->strip, position == page->count ? 0 : position + 1);
  if (!grown) return 0;
  // Strip and arrays change only after the new bitmap exists, so a failure leaves the page
  // consistent.
  pf::deleteBitmap(page->strip);
  page->strip = grown;
  page->classNames.insert(page->classNames.begin() + position, className);
  page->tips.insert(page->tips.begin() + position, tip);
  page->states.insert(page->states.begin() + position, 4);
  ++page->count;
  return 1;
}

int ZoToolBox::ChangeButton(int n, int position, HBITMAP picture, const std::string &className,
                            const std::string &tip) {
  if (!picture) return 2;
  tagToolPage *page = n >= 1 && n <= GetAllPageNum() ? pages_[std::size_t(n - 1)] : nullptr;
  // The position must already exist; it is not clamped as in AddButton, because another button
  // would be overwritten.
  if (!page || position < 0 || position >= page->count) return 0;
  HBITMAP changed = ChangeBitmap(picture, page->strip, position + 1);
  if (!changed) return 0;
  pf::deleteBitmap(page->strip);
  page->strip = changed;
  page->classNames[std::size_t(position)] = className;
  page->tips[std::size_t(position)] = tip;
  page->states[std::size_t(position)] = 4;
  return 1;
}

int ZoToolBox::RemoveButton(int n, int position) {
  tagToolPage *page = n >= 1 && n <= GetAllPageNum() ? pages_[std::size_t(n - 1)] : nullptr;
  if (!page || position < 0 || position >= page->count) return 0;
  // Removing the only button leaves no strip at all, so null is a failure only while more than one
  // button is there.
  HBITMAP shrunk = page->count > 1 ? RemoveBitmap(page->strip, position + 1) : nullptr;
  if (page->count > 1 && !shrunk) return 0;
  pf::deleteBitmap(page->strip);
  page->strip = shrunk;
  page->classNames.erase(page->classNames.begin() + position);
  page->tips.erase(page->tips.begin() + position);
  page->states.erase(page->states.begin() + position);
  --page->count;
  return 1;
}

// ---- the builders ---------------------------------------------------------------------

namespace {

ToolboxSelection &selectionOf(int kind) {
  switch (kind) {
    case 1: return SysToolboxInfo();
    case 4: return OptToolboxInfo();
    default: return UserToolboxInfo();
  }
}

// A toolbox the map does not list counts as not selected; for a listed one, every text but
// "UNCHECKED" counts as selected.
bool selected(const ToolboxSelection &map, const std::string &toolbox) {
  auto it = map.find(toolbox);
  return it != map.end() && it->second != "UNCHECKED";
}

// Reads a builder's table and shows the progress over its entries (and one
// step more); 0, with no progress shown, when the table has none.
int startBuilding(CVekDict &dict, const std::string &file) {
  dict.ReadNameTable(file);
  if (dict.empty()) return 0;
  const int entries = static_cast<int>(dict.size());
  const std::string progress = GetResourceString(35155);
  // The extra step stands for joining the strip after the last entry. Once a count is returned,
  // the builder must end with ShowProgress(0, ...) on every path.
  ShowProgress(1, progress.c_str(), entries + 1);
  return entries;
}

// What a build could not read, told to the user once at its end: the palette
// still appears, with every toolbox when the selections are unreadable and
// with a plain picture for a button whose icons are.
struct Unread {
  std::string selections;  // the data file, when it could not be read
  int pictures = 0;
  std::string firstPicture;
  void tell() const {
    if (!selections.empty()) ZONotice("ZoToolBox", 1, selections.c_str());
    if (pictures) ZONotice("ZoToolBox", 2, std::to_string(pictures).c_str(), firstPicture.c_str());
  }
};

// A light grey square in a dark grey frame: the picture of a button whose
// icon and the default icon cannot be read.
HBITMAP plainPicture(int size) {
  HBITMAP b = pf::createBitmap(size, size, pf::screenDepth());
  if (!b) return nullptr;
  pf::fillBitmap(b, pf::rgb(128, 128, 128));
  if (size > 2) {
    // At size 16 a light square of 14 by 14 copied to 1, 1 leaves a frame one pixel wide. Sizes up
    // to 2 have no room for it, and if a step here fails the square stays dark.
    HBITMAP inner = pf::createBitmap(size - 2, size - 2, pf::screenDepth());
    if (inner) {
      pf::fillBitmap(inner, pf::rgb(192, 192, 192));
      if (pf::DC *dc = pf::createBitmapDC(b)) {
        pf::bitBlt(dc, 1, 1, size - 2, size - 2, inner, 0, 0, pf::rop::SrcCopy);
        pf::deleteDC(dc);
      }
      pf::deleteBitmap(inner);
    }
  }
  return b;
}

// The pictures of a page's buttons as they are collected, made into the
// page's strip once at the end: growing the strip per button would copy it
// whole each time.
class PageCells {
 public:
  PageCells() = default;
  // The object owns its bitmap handles; a copy would delete the same ones a second time.
  PageCells(const PageCells &) = delete;
  PageCells &operator=(const PageCells &) = delete;
  ~PageCells() { clear(); }
  // Takes over the bitmap. On false the builders skip the entry's texts too, which keeps pictures,
  // names and tips in step.
  bool add(HBITMAP picture) {
    if (!picture) return false;
    pictures_.push_back(picture);
    return true;
  }
  // The button's picture, or the plain one, noted, when it cannot be read.
  bool add(ZoToolBox &box, const std::string &name, int size, Unread &unread) {
    HBITMAP picture = box.ToolBoxPicture(name);
    if (!picture) {
      // Every unreadable picture is counted, but only the first name is kept for the message.
      if (!unread.pictures++) unread.firstPicture = name;
      picture = plainPicture(size);
    }
    return add(picture);
  }
  // The strip of the pictures collected, the caller's; null for none.
  HBITMAP strip() const { return JoinBitmaps(pictures_); }
  void clear() {
    for (HBITMAP p : pictures_) pf::deleteBitmap(p);
    pictures_.clear();
  }

 private:
  std::vector<HBITMAP> pictures_;
};

// Ends a builder that collects one page: the page of the buttons collected,
// made current; 0 when none were or the page could not be made.
int finishOnePage(ZoToolBox &box, const std::string &title, const PageCells &cells,
                  const std::vector<std::string> &names, const std::vector<std::string> &tips, int entries) {
  bool made = false;
  if (!names.empty()) {
    HBITMAP strip = cells.strip();
    // CreatePage copies the strip, so this one is deleted right after. The comparison with 1 is
    // needed because its failure code, 6, is not zero.
    made = box.CreatePage(title, strip, &names, &tips, int(names.size())) == 1;
    pf::deleteBitmap(strip);
    SetProgress(1, entries + 1);
  }
  ShowProgress(0, nullptr, 0);
  if (!made) return 0;
  box.SetCurrentPage(1);
  return 1;
}

}  // namespace

// Builds one page from the name table, with the veks whose toolbox is selected.
int ZoToolBox::CommonToolBox() {
  CVekDictAll dict;
  const int entries = startBuilding(dict, installDirectory + "nametab.lst");
  if (!entries) return 0;
  PageCells cells;
  Unread unread;
  const std::string data = installDirectory + "system\\toolbox\\toolbox.dat";
  if (!DATFileReadable(data)) unread.selections = data;
  std::vector<std::string> classes, tips;
  for (std::size_t i = 0; i < dict.FirstNames().size(); ++i) {
    StepProgress();
    const std::string &name = dict.FirstNames()[i];
    int kind = 0;
    const std::string toolbox = GetPagename(dict[name], &kind);
    // The entry's kind decides which selection map its toolbox is looked up in. When the
    // selections could not be read, nothing is filtered out.
    if (unread.selections.empty() && !selected(selectionOf(kind), toolbox)) continue;
    if (!cells.add(*this, dict.SecondNames()[i], imageSize_, unread)) continue;
    classes.push_back(name);
    tips.push_back(dict.ThirdNames()[i]);
  }
  const int made = finishOnePage(*this, GetResourceString(35158), cells, classes, tips, entries);
  unread.tell();
  return made;
}

// Builds one page of compound veks. The page's class name slots hold the places from the table,
// with the directory names filled in, so a click passes a place to SetCreateVekName.
int ZoToolBox::CompoundToolBox() {
  CCompVekDict dict;
  const int entries = startBuilding(dict, installDirectory + "system\\toolbox\\compvek.lst");
  if (!entries) return 0;
  ToolboxSelection chosen;
  const std::string data = installDirectory + "system\\toolbox\\compvek.dat";
  GetDATInfo(data, "[compvek]", chosen);
  PageCells cells;
  Unread unread;
  if (!DATFileReadable(data)) unread.selections = data;
  std::vector<std::string> places, names;
  for (std::size_t i = 0; i < dict.FirstNames().size(); ++i) {
    StepProgress();
    const std::string &name = dict.FirstNames()[i];
    int kind = 0;
    const std::string toolbox = GetPagename(dict[name], &kind);
    if (unread.selections.empty() && !selected(chosen, toolbox)) continue;
    if (!cells.add(*this, dict.SecondNames()[i], imageSize_, unread)) continue;
    std::string place = dict.ThirdNames()[i];
    ReplaceZODir(place);
    ReplaceZOUsrDir(place);
    places.push_back(place);
    // The name keeps the ';' that ends it in the table; the tip does not show it.
    std::string tip = name;
    if (!tip.empty() && tip.back() == ';') tip.pop_back();
    names.push_back(tip);
  }
  const int made = finishOnePage(*this, GetResourceString(35111), cells, places, names, entries);
  unread.tell();
  if (!made) return 0;
  // Makes OnTBXSelect use mode 20 for this palette's buttons; set only once the page exists.
  buttonOpMode_ = 20;
  return 1;
}

// Walks the name table once and starts a new page whenever the toolbox changes. Entries of one
// toolbox must therefore follow one another in the table; a toolbox that comes back after another
// one of the same kind gets a second page.
int ZoToolBox::PageToolBox(int kind) {
  CVekDictAll dict;
  const int entries = startBuilding(dict, installDirectory + "nametab.lst");
  if (!entries) return 0;
  std::string current;
  // Taken from the first entry whatever its kind. If that toolbox turns out to have no buttons
  // here, the first flush finds no classes and makes no page.
  if (!dict.FirstNames().empty()) current = GetPagename(dict[dict.FirstNames().front()], nullptr);
  PageCells cells;
  Unread unread;
  std::vector<std::string> classes, tips;
  auto flush = [&] {
    if (!classes.empty()) {
      HBITMAP strip = cells.strip();
      CreatePage(current, strip, &classes, &tips, int(classes.size()));
      pf::deleteBitmap(strip);
    }
    cells.clear();
    classes.clear();
    tips.clear();
  };
  for (std::size_t i = 0; i < dict.FirstNames().size(); ++i) {
    StepProgress();
    const std::string &name = dict.FirstNames()[i];
    int pageKind = 0;
    const std::string toolbox = GetPagename(dict[name], &pageKind);
    // Entries of other kinds, or without a tip text, are passed over and do not end the page being
    // collected.
    if (pageKind != kind || dict.ThirdNames()[i].empty()) continue;
    if (toolbox != current) {
      // Must come before current changes, since flush titles the page with it.
      flush();
      current = toolbox;
    }
    if (cells.add(*this, dict.SecondNames()[i], imageSize_, unread)) {
      classes.push_back(name);
      tips.push_back(dict.ThirdNames()[i]);
    }
  }
  if (!classes.empty()) StepProgress();
  // The last toolbox has no successor to trigger its flush in the loop.
  flush();
  ShowProgress(0, nullptr, 0);
  unread.tell();
  if (pages_.empty()) return 0;
  SetCurrentPage(1);
  return 1;
}
