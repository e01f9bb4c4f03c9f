// The desktop view as the container of the OLE veks' objects: the operations
// the veks ask for, the object files and their counter, the deferred text
// request, and data dragged onto the view.
#include "desktop/CZODoc.h"
#include "desktop/CZOView.h"
#include "desktop/CZoMfcCntrItem.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoOle.h"
#include "desktop/ZoOleDialogs.h"
#include "desktop/ZoOleDrop.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxSystem.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QScreen>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The view's wait cursor over one operation.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
  // destructor provides it on every way out, and copying is barred because a copy would restore
  // twice.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// Writes the lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00.
// GetNewOLEFileName puts the bytes together again in the same order.
QByteArray word(std::int32_t v) {
  const auto u = std::uint32_t(v);
  const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
  return QByteArray(b, 4);
}

QString posix(const std::string &systemPath) { return QString::fromStdString(pf::mapPath(systemPath)); }
// Where a write of the file goes: under the installation, the user's data.
QString posixForWrite(const std::string &systemPath) {
  return QString::fromStdString(pf::mapPathForWrite(systemPath));
}

// Converts pixels to hundredths of a millimetre, 2540 to the inch, rounding positive sizes to the
// nearest: at 96 dpi, 96 pixels give 2540 and 10 give 265. A resolution of 0 or less counts as 96.
int himetric(int pixels, double dpi) { return int(pixels * 2540.0 / (dpi > 0 ? dpi : 96.0) + 0.5); }

// Content that can only be linked counts as well as content that can be embedded.
bool clipboardCanPaste() {
  const QMimeData *data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
  return pf::canPasteFrom(data) || pf::canPasteLinkFrom(data);
}

}  // namespace

// The operations, with access to the view's selected item and desk top.
struct CZOViewOle {
  CZOView &view;
  // The caller's own record: methods return their results through it although they are const,
  // since constness does not reach through a reference.
  ZOOLE_INFORMATION &info;

  CZODoc *doc() const { return view.GetDocument(); }
  CZoMfcCntrItem *item() const { return info.pItem; }

  void fail(int code) const { info.nError = code; }

  QPoint scroll() const {
    unsigned sx = 0, sy = 0;
    if (ZoDeskTop *d = view.desk()) d->GetScrollPosition(&sx, &sy);
    return QPoint(int(sx), int(sy));
  }
  // Turns the record's desktop rectangle into client coordinates and its exclusive right and
  // bottom into QRect's inclusive ones. With a scroll of 100, left 110 and right 210 become 10 and
  // 109, still 100 wide.
  void setPosition(CZoMfcCntrItem *it) const {
    const QPoint s = scroll();
    it->m_rcPosition = QRect(QPoint(info.rcPosition.left - s.x(), info.rcPosition.top - s.y()),
                             QPoint(info.rcPosition.right - s.x() - 1, info.rcPosition.bottom - s.y() - 1));
  }
  // The record's extent, or the position's size when it has none yet.
  void takeExtent(CZoMfcCntrItem *it) const {
    // Only when both sizes are 0 is the extent worked out from m_rcPosition, so setPosition has to
    // run first. At 96 dpi a rectangle 192 pixels wide gives 5080.
    if (info.sizeExtent[0] == 0 && info.sizeExtent[1] == 0) {
      QScreen *screen = QGuiApplication::primaryScreen();
      const double dx = screen ? screen->logicalDotsPerInchX() : 96, dy = screen ? screen->logicalDotsPerInchY() : 96;
      it->m_sizeExtent = QSize(himetric(it->m_rcPosition.width(), dx), himetric(it->m_rcPosition.height(), dy));
      it->m_bExtentSet = 0;
    } else {
      it->m_sizeExtent = QSize(info.sizeExtent[0], info.sizeExtent[1]);
    }
    it->SetExtent(it->m_sizeExtent);
  }
  // Only an object active in place reports its size back; for others the record keeps the extent
  // it had.
  void refreshExtent() const {
    if (item() && item()->IsInPlaceActive()) {
      info.sizeExtent[0] = item()->GetExtent().width();
      info.sizeExtent[1] = item()->GetExtent().height();
    }
  }

  // The new item replaces the record's one at once, without deleting it. A caller that may have
  // had an item must keep the old pointer first, then end in abandon on failure or replaceOld on
  // success.
  CZoMfcCntrItem *CreateObject() const {
    auto *it = new CZoMfcCntrItem(doc());
    it->m_pVekView = info.pVekView;
    info.pItem = it;
    setPosition(it);
    return it;
  }
  // A half-made item goes; the record keeps the item it had.
  int abandon(CZoMfcCntrItem *made, CZoMfcCntrItem *old, int code) const {
    delete made;
    info.pItem = old;
    fail(code);
    return 0;
  }
  void replaceOld(CZoMfcCntrItem *old) const {
    if (old && old != info.pItem) delete old;
  }
  // The text lies on the stack and the view gets the address of the pointer to it, so neither may
  // be kept beyond the call.
  void sendEmptyText(CZoMfcCntrItem *it) const {
    if (!it->m_pVekView) return;
    char empty[1] = {0};
    char *text = empty;
    NxSendEvent(it->m_pVekView, ZO_EVENT_OLETEXT, &text);
  }

  int Destroy() const {
    CZoMfcCntrItem *it = item();
    // The item leaves its place and is forgotten as the selected one before it is deleted, or
    // selectedItem_ would dangle. The zeroed extent makes the next object in this record take its
    // size from its position.
    if (it->IsInPlaceActive()) it->Deactivate();
    view.ForgetItem(it);
    delete it;
    info.pItem = nullptr;
    info.sizeExtent[0] = info.sizeExtent[1] = 0;
    return 1;
  }

  int Clone() const {
    // Here lParam points to the source's record. Its item is looked up in the document before use,
    // so a stale pointer ends in -1 instead of being followed.
    auto *source = reinterpret_cast<ZOOLE_INFORMATION *>(info.lParam);
    if (!source || !source->pItem || !doc()->HasItem(source->pItem)) {
      fail(-1);
      return 0;
    }
    CZoMfcCntrItem *it = CreateObject();
    if (!it->CreateCloneFrom(*source->pItem)) return abandon(it, nullptr, -2);
    it->SetDrawAspect(source->pItem->GetDrawAspect());
    it->m_sizeExtent = source->pItem->m_sizeExtent;
    it->SetExtent(it->m_sizeExtent);
    info.sizeExtent[0] = source->sizeExtent[0];
    info.sizeExtent[1] = source->sizeExtent[1];
    return 1;
  }

  int Activate() const {
    CZoMfcCntrItem *it = item();
    // An object active in place needs nothing more; an open one is opened
    // again, since its application may have been closed meanwhile.
    if (it->IsInPlaceActive() && it->GetDrawAspect() == pf::OleAspect::Content) return 1;
    if (it->GetType() == pf::OleKind::Static) {
      fail(-4);
      return 0;
    }
    // The document has one object active in place at a time: while another one is, this request
    // fails with -3 and leaves that one active.
    if (pf::OleClientItem *active = doc()->GetInPlaceActiveItem(); active && active != it) {
      fail(-3);
      return 0;
    }
    setPosition(it);
    it->OnActivate();
    // DoVerb is tried only if the item can be activated. The item becomes the selected one even
    // when this fails, while the record is marked in place only if the object really went there
    // and did not open elsewhere.
    const bool done = it->CanActivate() && it->DoVerb(0);
    view.selectedItem_ = it;
    if (!done) {
      fail(-3);
      return 0;
    }
    if (it->IsInPlaceActive()) info.bInPlaceActive = 1;
    return 1;
  }

  int Deactivate() const {
    CZoMfcCntrItem *it = item();
    // An object that is not active in place is only closed; the record's extent and flag stay as
    // they are.
    if (!it->IsInPlaceActive()) {
      it->Close();
      return 1;
    }
    // The size is taken while the object is still in place, as refreshExtent would find nothing to
    // report after Deactivate. The text is asked for once it has left.
    info.sizeExtent[0] = it->GetExtent().width();
    info.sizeExtent[1] = it->GetExtent().height();
    it->Deactivate();
    it->RequestText();
    info.bInPlaceActive = 0;
    return 1;
  }

  int Draw() const {
    CZoMfcCntrItem *it = item();
    // An object active in place shows itself, so it is skipped unless a nonzero lParam asks for
    // the drawing. A missing device context is no error either and also answers 1.
    if (it->IsInPlaceActive() && info.lParam == 0) return 1;
    NxGraphicContext *gc = info.pVekView ? info.pVekView->GetGraphicContext() : nullptr;
    HDC dc = gc ? gc->GetGCHandle() : nullptr;
    if (!dc) return 1;
    const pf::Rect &r = info.rcPosition;
    // Draws at the record's rectangle as given, without taking off the scroll position as
    // setPosition does for m_rcPosition.
    it->Draw(dc, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), it->GetDrawAspect());
    return 1;
  }

  int Repaint() const {
    const QRect q = item()->m_rcPosition;
    // Back from QRect's inclusive edges to exclusive ones: 10 to 109 becomes 10 to 110. Without
    // the added 1 the last column and row would stay unpainted.
    const pf::Rect r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
    pf::invalidateRect(view.Window(), &r, true);
    return 1;
  }

  int Copy() const {
    QClipboard *clipboard = QApplication::clipboard();
    if (!clipboard) {
      fail(-12);
      return 0;
    }
    // The clipboard takes over the data. It is read back because setting it reports no failure,
    // and ZOOLE_CUT destroys the object only when this check has passed.
    clipboard->setMimeData(item()->MakeMimeData());
    if (!clipboard->mimeData() || !clipboard->mimeData()->hasFormat(pf::kObjectMimeType)) {
      fail(-12);
      return 0;
    }
    return 1;
  }

  int Drag() const {
    // lParam serves both ways: on entry it points to the hot spot, on return it holds the outcome,
    // 1 copied, 2 moved, 4 linked or 0 for none. The drag runs until the button is released, so
    // the pointer is read before it.
    auto *offset = reinterpret_cast<pf::Point *>(info.lParam);
    if (!offset) return 0;
    auto *drag = new QDrag(&view);
    drag->setMimeData(item()->MakeMimeData());
    drag->setHotSpot(QPoint(offset->x, offset->y));
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    info.lParam = action == Qt::CopyAction ? 1 : action == Qt::MoveAction ? 2 : action == Qt::LinkAction ? 4 : 0;
    return 1;
  }

  int Drop() const {
    auto *drop = reinterpret_cast<ZOOLEDROPINFO *>(info.lParam);
    // Data with an effect wins over a file name, and effect 4 asks for a link. The name is used
    // only when there is no such data.
    if (drop && drop->pDataObject && drop->dwDropEffect)
      return PasteSpecial(static_cast<const QMimeData *>(drop->pDataObject), drop->dwDropEffect == 4);
    if (drop && drop->szFileName[0]) {
      char name[sizeof drop->szFileName];
      std::memcpy(name, drop->szFileName, sizeof name);
      // Ends the copy by force: a name filling the whole array loses its last character instead of
      // running on past it.
      name[sizeof name - 1] = 0;
      return Insert(name);
    }
    fail(-13);
    return 0;
  }

  int PasteSpecial(const QMimeData *data, bool link) const {
    // Null data stands for the clipboard, and only then is it checked for something to paste; data
    // from a drop goes straight to the dialog.
    if (!data && !clipboardCanPaste()) {
      fail(-8);
      return 0;
    }
    CZOOlePasteSpecialDialog dialog(link ? pf::OlePasteSpecialDialog::kSelectPasteLink
                                         : pf::OlePasteSpecialDialog::kSelectPaste,
                                    data);
    dialog.AddStandardFormats(true);
    if (dialog.DoModal() != 1) {
      fail(-6);
      return 0;
    }
    // Nothing in the record has changed up to here, so a cancelled dialog leaves the vek its
    // object. The old item is kept until the new one is complete and is deleted last.
    CZoMfcCntrItem *old = item();
    CZoMfcCntrItem *it = CreateObject();
    if (!it->CreateFromData(dialog.Data(), dialog.GetSource(), dialog.IsLink())) return abandon(it, old, -9);
    it->SetDrawAspect(dialog.DisplayAsIcon() ? pf::OleAspect::Icon : pf::OleAspect::Content);
    view.selectedItem_ = it;
    sendEmptyText(it);
    // A linked or embedded object gets an extent and is asked for its text; a static one is just
    // repainted.
    switch (it->GetType()) {
      case pf::OleKind::Linked:
      case pf::OleKind::Embedded:
        takeExtent(it);
        it->RequestText();
        break;
      case pf::OleKind::Static: Repaint(); break;
      default: break;
    }
    replaceOld(old);
    return 1;
  }

  int Insert(const char *file) const {
    CZOOleInsertDialog dialog(pf::OleInsertDialog::kSelectCreateFromFile);
    dialog.SetFileName(file);
    if (dialog.DoModal() != 1) {
      fail(-6);
      return 0;
    }
    CZoMfcCntrItem *old = item();
    CZoMfcCntrItem *it = CreateObject();
    const auto selection = dialog.GetSelectionType();
    const bool fromFile = selection != pf::OleInsertDialog::Selection::CreateNew;
    if (fromFile) {
      // The application's name is its title, the product's name.
      const char *title = DefaultTitleName();
      // A file with the application's name anywhere in its path, directories included and in any
      // case, is refused with -10 so that the program is not embedded in itself.
      const QString app = pf::toQString(title && *title ? title : "Vekmosaicworks").toLower();
      if (!app.isEmpty() && pf::toQString(dialog.GetPathName()).toLower().contains(app))
        return abandon(it, old, -10);
    }
    const bool made = fromFile ? it->CreateFromFile(dialog.GetPathName(),
                                                    selection == pf::OleInsertDialog::Selection::LinkToFile)
                               : it->CreateNewItem(dialog.GetChosenClass());
    if (!made) return abandon(it, old, -11);
    it->SetDrawAspect(dialog.DisplayAsIcon() ? pf::OleAspect::Icon : pf::OleAspect::Content);
    view.selectedItem_ = it;
    sendEmptyText(it);
    takeExtent(it);
    // A new document is opened for the user to fill; a file taken in
    // already has its content.
    if (!fromFile) Activate();
    replaceOld(old);
    it->RequestText();
    return 1;
  }

  // The item with its class name, as an object file or memory image holds it.
  static QByteArray image(CZoMfcCntrItem *it) {
    pf::ObjectStorage storage;
    // The class name stored beside the item's data is what fromImage checks before it builds an
    // item from the bytes.
    storage.put("Class", QByteArray(CZoMfcCntrItem::kClassName));
    bool ok = true;
    it->Serialize(storage, true, &ok);
    return storage.save();
  }
  // A new item from an image; null when the image is not a whole item.
  CZoMfcCntrItem *fromImage(const QByteArray &bytes) const {
    // Unreadable storage, another class name or a failed reading all give null, which adopt turns
    // into error -5. Only in the last case is there an item to delete.
    pf::ObjectStorage storage;
    if (!pf::ObjectStorage::load(bytes, &storage)) return nullptr;
    const QByteArray *name = storage.get("Class");
    if (!name || *name != CZoMfcCntrItem::kClassName) return nullptr;
    auto *it = new CZoMfcCntrItem(doc());
    bool ok = true;
    it->Serialize(storage, false, &ok);
    if (!ok) {
      delete it;
      return nullptr;
    }
    return it;
  }
  int adopt(CZoMfcCntrItem *it) const {
    if (!it) {
      fail(-5);
      return 0;
    }
    // The position must be set before takeExtent, which falls back on it when the record has no
    // extent.
    it->m_pVekView = info.pVekView;
    info.pItem = it;
    setPosition(it);
    takeExtent(it);
    return 1;
  }

  int Save() const {
    // An lParam of -1 asks for a new number: with 41 in the counter the object goes to 42.ole and
    // lParam becomes 42. Any other value names the file to write again. Without an item only the
    // number is settled, and if no number could be had n stays -1 and no file is written.
    std::int32_t n = std::int32_t(info.lParam);
    const std::string name = n == -1 ? view.GetNewOLEFileName(n) : view.FormOLEFileName(n);
    if (item() && n != -1) {
      // QSaveFile replaces the target only at commit, so a failed write leaves an earlier object
      // file whole.
      QSaveFile out(posixForWrite(name));
      const QByteArray bytes = image(item());
      if (name.empty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        fail(-5);
        return 0;
      }
    }
    info.lParam = n;
    refreshExtent();
    return 1;
  }

  int Read() const {
    QFile in(posix(view.FormOLEFileName(std::int32_t(info.lParam))));
    if (!in.open(QIODevice::ReadOnly)) {
      fail(-5);
      return 0;
    }
    return adopt(fromImage(in.readAll()));
  }

  int Store() const {
    auto *memory = reinterpret_cast<ZOOLEMEMIMAGE *>(info.lParam);
    if (!memory) {
      fail(-5);
      return 0;
    }
    const QByteArray bytes = image(item());
    // One byte more than the image for a closing zero that nLength does not count: 300 bytes take
    // a buffer of 301. The buffer passes to the caller, who must release it with delete[].
    char *buffer = new (std::nothrow) char[std::size_t(bytes.size()) + 1];
    if (!buffer) {
      fail(-5);
      return 0;
    }
    std::memcpy(buffer, bytes.constData(), std::size_t(bytes.size()));
    buffer[bytes.size()] = 0;
    memory->pData = buffer;
    memory->nLength = std::int32_t(bytes.size());
    refreshExtent();
    return 1;
  }

  int Restore() const {
    auto *memory = reinterpret_cast<ZOOLEMEMIMAGE *>(info.lParam);
    if (!memory || !memory->pData || memory->nLength < 0) {
      fail(-5);
      return 0;
    }
    // QByteArray copies the bytes, so the memory image remains the caller's and can be restored
    // again.
    const int done = adopt(fromImage(QByteArray(memory->pData, memory->nLength)));
    if (done) refreshExtent();
    return done;
  }
};

// Checks the record against the document, then hands it to the matching operation. It answers 0 on
// failure, with the reason mostly left in nError.
int CZOView::OLEController(ZOOLEOPERATETYPE op, ZOOLE_INFORMATION &info) {
  const int code = int(op);
  // Answered ahead of the range check and the item tests, since it concerns only the clipboard and
  // leaves the record alone.
  if (code == ZOOLE_CANPASTE) return clipboardCanPaste() ? 1 : 0;
  if (code < 0 || code > 16) {
    info.nError = -1;
    return 0;
  }
  // A record naming an item this desktop does not hold has none.
  const bool held = info.pItem && document_ && document_->HasItem(info.pItem);
  // Codes 9, 10, 11 and 14 are in neither group and run with or without an item.
  const bool needsItem = code == 0 || (code >= 2 && code <= 8) || code == 12 || code == 15;
  const bool needsNone = code == 1 || code == 13 || code == 16;
  if (needsItem && !held) {
    info.nError = -1;
    return 0;
  }
  // The creating operations would overwrite the pointer and lose the item, so a record that names
  // one is refused, held or not.
  if (needsNone && info.pItem) {
    info.nError = -7;
    return 0;
  }
  if (!document_) {
    info.nError = -1;
    return 0;
  }
  // Reached with codes 9, 10, 11 and 14. Left in place, a stale pointer would be taken by
  // PasteSpecial or Insert for the old item and deleted.
  if (info.pItem && !held) info.pItem = nullptr;
  // The vek's view may have been made after its object was read.
  if (held && info.pVekView) info.pItem->m_pVekView = info.pVekView;
  WaitCursor wait;
  CZOViewOle ole{*this, info};
  int result = 0;
  switch (op) {
    case ZOOLE_DESTROY: result = ole.Destroy(); break;
    case ZOOLE_CLONE: result = ole.Clone(); break;
    case ZOOLE_ACTIVATE: result = ole.Activate(); break;
    case ZOOLE_DEACTIVATE: result = ole.Deactivate(); break;
    case ZOOLE_DRAW: {
      // The record comes by value: nothing is written back.
      ZOOLE_INFORMATION copy = info;
      // The copy still points to the same item, so the item's own position does move; only the
      // caller's record stays as it was.
      CZOViewOle{*this, copy}.setPosition(copy.pItem);
      result = CZOViewOle{*this, copy}.Draw();
      break;
    }
    case ZOOLE_REPAINT: {
      ZOOLE_INFORMATION copy = info;
      CZOViewOle{*this, copy}.setPosition(copy.pItem);
      result = CZOViewOle{*this, copy}.Repaint();
      break;
    }
    case ZOOLE_COPY: result = ole.Copy(); break;
    // The object is destroyed only after the copy has reached the clipboard.
    case ZOOLE_CUT: result = ole.Copy() && ole.Destroy(); break;
    case ZOOLE_DRAG: result = ole.Drag(); break;
    case ZOOLE_DROP: result = ole.Drop(); break;
    case ZOOLE_PASTESPECIAL: result = ole.PasteSpecial(nullptr, false); break;
    case ZOOLE_INSERT: result = ole.Insert(nullptr); break;
    case ZOOLE_SAVE: result = ole.Save(); break;
    case ZOOLE_READ: result = ole.Read(); break;
    case ZOOLE_STORE: result = ole.Store(); break;
    case ZOOLE_RESTORE: result = ole.Restore(); break;
    default: break;
  }
  // These are the operations that can put a new object into the record, so its kind is refreshed
  // for the caller.
  const bool typed = code == 1 || code == 9 || code == 10 || code == 11 || code == 13 || code == 16;
  if (result && typed && info.pItem) info.nObjectType = int(info.pItem->GetType());
  return result;
}

// The first test keeps a null item from matching while nothing is selected.
int CZOView::IsSelected(const CZoMfcCntrItem *item) const { return item && item == selectedItem_; }

void CZOView::ForgetItem(CZoMfcCntrItem *item) {
  if (selectedItem_ == item) selectedItem_ = nullptr;
}

// A deferred text request. The item is looked up among the document's
// before it is touched: one destroyed since the post is not there.
LRESULT CZOView::OnOLEUpdateData(WPARAM wParam, LPARAM lParam) {
  auto *item = reinterpret_cast<CZoMfcCntrItem *>(wParam);
  if (!document_ || !document_->HasItem(item) || !item->m_bDataRetry) return 0;
  // Only this value of lParam asks for the text; with any other the request is merely dropped, and
  // the retry mark is cleared in both cases.
  if (lParam == 0x7FFFFFFF) item->RequestText();
  item->m_bDataRetry = 0;
  return 0;
}

// ---- object files -----------------------------------------------------------

std::string CZOView::GetZOOLE2PathName(const std::string &name) const {
  if (name.empty()) return std::string();
  // ZOOLE2SAVEPATH decides if it is set, ZOLOADPATH otherwise; with neither the name is empty and
  // the callers treat that as a failure.
  const char *value = NxGetEnvironment("Vekmosaicworks", "ZOOLE2SAVEPATH");
  if (!value) value = NxGetEnvironment("Vekmosaicworks", "ZOLOADPATH");
  if (!value) return std::string();
  // The setting names directories only: a name is always placed inside one.
  const std::string setting = value;
  auto join = [&name](std::string dir) {
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir + "\\" + name;
  };
  if (setting.find(';') == std::string::npos) return join(setting);
  std::vector<std::string> dirs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semi = setting.find(';', start);
    dirs.push_back(setting.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  // The first directory that already holds the file wins. If none does, the path lies in the first
  // one, which is thus where new files go.
  for (const std::string &dir : dirs) {
    const std::string candidate = join(dir);
    if (QFileInfo::exists(posix(candidate))) return candidate;
  }
  return join(dirs.front());
}

// Object 42 has the file 42.ole. The longest 32-bit number, with its sign and the ending, takes 15
// characters, well within the array.
std::string CZOView::FormOLEFileName(std::int32_t n) const {
  char name[32];
  std::snprintf(name, sizeof name, "%ld.ole", static_cast<long>(n));
  return GetZOOLE2PathName(name);
}

std::string CZOView::GetNewOLEFileName(std::int32_t &n) const {
  const std::string path = GetZOOLE2PathName("olemng.dat");
  if (path.empty()) {
    n = -1;
    return std::string();
  }
  // Stays -1 until the counter has been written, so a failure below hands out no number.
  n = -1;
  // The counter is read where it lies (the installation ships one beside its
  // sample's object) and written where the user's writes go.
  std::int32_t next = 0;
  {
    QFile counter(posix(path));
    const QByteArray bytes = counter.open(QIODevice::ReadOnly) ? counter.read(4) : QByteArray();
    if (bytes.size() == 4) {
      const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
      // The file holds the last number given out, so 41 yields 42, and a missing or short file
      // starts at 0. The sum is made unsigned, where passing the largest value wraps round and is
      // no signed overflow.
      const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                              std::uint32_t(p[3]) << 24;
      next = std::int32_t(v + 1);
    }
  }
  // -1 stands for no number: past the last number comes 0 again.
  if (next == -1) next = 0;
  // The new count is committed before the number is used, so a later failure to save the object
  // costs a number but does not give it out twice.
  QSaveFile counter(posixForWrite(path));
  if (!counter.open(QIODevice::WriteOnly) || counter.write(word(next)) != 4 || !counter.commit()) return std::string();
  n = next;
  return FormOLEFileName(n);
}

// ---- data dragged onto the view ---------------------------------------------

namespace {

// Files from a file manager go the way of dropped files; anything else,
// objects among it, is data for a vek.
bool isFileDrop(const QMimeData *data) { return data && data->hasUrls() && !data->hasFormat(pf::kObjectMimeType); }

// Gives the modifiers as the bits OnDragOver tests; Shift with Ctrl makes 0x0C.
unsigned keyState(Qt::KeyboardModifiers m) {
  unsigned k = 0;
  if (m & Qt::ShiftModifier) k |= 0x04;
  if (m & Qt::ControlModifier) k |= 0x08;
  if (m & Qt::AltModifier) k |= 0x20;
  return k;
}

// Takes a single effect, not a combination: 3 would be answered as no action.
Qt::DropAction action(int effect) {
  switch (effect) {
    case 1: return Qt::CopyAction;
    case 2: return Qt::MoveAction;
    case 4: return Qt::LinkAction;
    default: return Qt::IgnoreAction;
  }
}

}  // namespace

int CZOView::OnDragOver(const QMimeData *, unsigned keys, QPoint point) {
  // While an object is active in place, no vek takes a drop.
  if (document_ && document_->GetInPlaceActiveItem()) return 0;
  ZoDeskTop *d = desk();
  if (!d) return 0;
  unsigned sx = 0, sy = 0;
  d->GetScrollPosition(&sx, &sy);
  ZoSimpleVek *vek = GetVekFromPoint(point.x() + int(sx), point.y() + int(sy));
  if (!vek) return 0;
  // Starts at 0, so a view that does not answer the event refuses the data.
  int accepted = 0;
  NxSendEvent(vek->get_view(), ZO_EVENT_CANDROPOLE, &accepted);
  if (!accepted) return 0;
  // Both keys must be tested before Ctrl alone, whose bit they include. Ctrl with Shift links (4),
  // Ctrl copies (1), Alt moves (2), and Shift alone or no key copies.
  if ((keys & 0x0C) == 0x0C) return 4;
  if (keys & 0x08) return 1;
  if (keys & 0x20) return 2;
  return 1;
}

int CZOView::OnDrop(const QMimeData *data, unsigned dropEffect, QPoint point) {
  ZoDeskTop *d = desk();
  if (!d) return 0;
  unsigned sx = 0, sy = 0;
  d->GetScrollPosition(&sx, &sy);
  ZoSimpleVek *vek = GetVekFromPoint(point.x() + int(sx), point.y() + int(sy));
  if (!vek) return 0;
  int accepted = 0;
  NxSendEvent(vek->get_view(), ZO_EVENT_CANDROPOLE, &accepted);
  if (!accepted) return 0;
  ZOOLEDROPINFO drop;
  // The zeros matter: the file name is empty, and bRefused is 0, so a vek that does not set it
  // counts as having taken the drop.
  std::memset(&drop, 0, sizeof drop);
  drop.pDataObject = const_cast<QMimeData *>(data);
  drop.dwDropEffect = dropEffect;
  NxSendEvent(vek->get_view(), ZO_EVENT_DROP, &drop);
  return drop.bRefused == 0;
}

// Entering and moving are answered alike: the effect the vek under the
// point takes, or a refusal.
void CZOView::AnswerDragOver(QDragMoveEvent *e) {
  const int effect = OnDragOver(e->mimeData(), keyState(e->modifiers()), e->position().toPoint());
  if (effect) {
    e->setDropAction(action(effect));
    e->accept();
  } else {
    e->ignore();
  }
}

void CZOView::dragEnterEvent(QDragEnterEvent *e) {
  if (isFileDrop(e->mimeData())) {
    pf::WindowWidget::dragEnterEvent(e);
    return;
  }
  AnswerDragOver(e);
}

void CZOView::dragMoveEvent(QDragMoveEvent *e) {
  if (isFileDrop(e->mimeData())) {
    // Dragged files are welcome anywhere on the view, without asking the vek below.
    e->acceptProposedAction();
    return;
  }
  AnswerDragOver(e);
}

void CZOView::dropEvent(QDropEvent *e) {
  if (isFileDrop(e->mimeData())) {
    pf::WindowWidget::dropEvent(e);
    return;
  }
  const QPoint at = e->position().toPoint();
  // The effect is worked out anew from the keys and the point at the moment of the drop, so a key
  // let go since the last move counts as released. The action set afterwards tells the source what
  // became of its data.
  const int effect = OnDragOver(e->mimeData(), keyState(e->modifiers()), at);
  if (effect && OnDrop(e->mimeData(), unsigned(effect), at)) {
    e->setDropAction(action(effect));
    e->accept();
  } else {
    e->ignore();
  }
}

// The entry for callers without a view pointer: it finds the view itself, and without one reports
// -1 in the record.
bool CallOLEController(ZOOLEOPERATETYPE op, ZOOLE_INFORMATION &info) {
  CZOView *view = TheZOView();
  if (!view) {
    info.nError = -1;
    return false;
  }
  return view->OLEController(op, info) != 0;
}
