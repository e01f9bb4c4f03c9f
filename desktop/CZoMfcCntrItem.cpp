/*
 * Keeps an OLE object in step with the vek view that shows it. OnChange turns the object's change
 * notices into events for m_pVekView, while RequestText delivers the text at once or posts a
 * message to the desktop view for a later attempt. With m_pVekView null no event is sent, but the
 * base class still hears of the change. Serialize adds the item's position to the base's streams.
 */
#include "desktop/CZoMfcCntrItem.h"

#include "desktop/CZOView.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ZoOle.h"
#include "kernel/model/ZoVekView.h"
#include "platform/dialog/dialog.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxTimer.h"

namespace {

// Writes the low byte first on every host. Going through unsigned makes negative coordinates shift
// cleanly: -2 is stored as FE FF FF FF.
void putWord(QByteArray &out, std::int32_t v) {
  const auto u = std::uint32_t(v);
  const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
  out.append(b, 4);
}

// The index counts words, so index 2 reads bytes 8 to 11. There is no bounds check here; Serialize
// tests for 16 bytes beforehand.
std::int32_t wordAt(const QByteArray &in, int index) {
  const auto *p = reinterpret_cast<const unsigned char *>(in.constData() + index * 4);
  return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24);
}

}  // namespace

CZoMfcCntrItem::CZoMfcCntrItem(pf::OleDocument *container) : pf::OleClientItem(container) {}

CZoMfcCntrItem::~CZoMfcCntrItem() {
  if (CZOView *view = TheZOView()) view->ForgetItem(this);
}

// The base's streams, then the position as four 32-bit integers (left, top,
// right, bottom).
void CZoMfcCntrItem::Serialize(pf::ObjectStorage &storage, bool storing, bool *ok) {
  pf::OleClientItem::Serialize(storage, storing, ok);
  if (storing) {
    QByteArray position;
    putWord(position, m_rcPosition.left());
    putWord(position, m_rcPosition.top());
    // QRect::right() is left + width - 1, so the stored edge is one past it: left 10 and width 100
    // store 110, and loading subtracts the 1 again.
    putWord(position, m_rcPosition.right() + 1);
    putWord(position, m_rcPosition.bottom() + 1);
    storage.put("Position", position);
    return;
  }
  if (!*ok) return;
  const QByteArray *position = storage.get("Position");
  // A missing or wrongly sized entry fails the load and leaves m_rcPosition as it was.
  if (!position || position->size() != 16) {
    *ok = false;
    return;
  }
  m_rcPosition = QRect(QPoint(wordAt(*position, 0), wordAt(*position, 1)),
                       QPoint(wordAt(*position, 2) - 1, wordAt(*position, 3) - 1));
}

void CZoMfcCntrItem::RequestText() {
  if (!m_pVekView) return;
  // Once m_bDataRetry is set, GetText is tried even if HasText still says no, and a failure then
  // posts no further message.
  if (HasText() || m_bDataRetry) {
    std::string text;
    if (GetText(&text)) {
      char *shown = text.data();
      NxSendEvent(m_pVekView, ZO_EVENT_OLETEXT, &shown);
    }
    return;
  }
  m_bDataRetry = 1;
  if (CZOView *view = TheZOView())
    pf::postMessage(view->Window(), CZOView::kOleUpdateData, reinterpret_cast<WPARAM>(this), 0x7FFFFFFF);
}

void CZoMfcCntrItem::OnChange(pf::OleChange change, std::uint32_t param) {
  switch (change) {
    case pf::OleChange::Changed:
      // What the application saved is the object's new content: its text and
      // its picture both change, embedded or linked.
      if (GetType() == pf::OleKind::Linked || GetType() == pf::OleKind::Embedded) {
        RequestText();
        if (m_pVekView) NxSendEvent(m_pVekView, ZO_EVENT_OLECHANGED, nullptr);
      } else if (GetDrawAspect() == pf::OleAspect::Icon) {
        RequestText();
      }
      break;
    case pf::OleChange::ChangedState: {
      const auto state = pf::OleState(param);
      // Activation only sets m_bExtentSet; the view hears of the Open and Loaded states.
      if (state == pf::OleState::Active) {
        m_bExtentSet = 1;
      } else if ((state == pf::OleState::Open || state == pf::OleState::Loaded) && m_pVekView) {
        NxSendEvent(m_pVekView, ZO_EVENT_OLECHANGED, nullptr);
      }
      break;
    }
    case pf::OleChange::ChangedAspect:
      if (m_pVekView) NxSendEvent(m_pVekView, ZO_EVENT_OLECHANGED, nullptr);
      break;
    default: break;
  }
  pf::OleClientItem::OnChange(change, param);
}

// One object active in place at a time: another one is closed first.
void CZoMfcCntrItem::OnActivate() {
  // The test against this keeps an item that is already active from closing itself.
  if (pf::OleDocument *doc = GetDocument())
    if (pf::OleClientItem *other = doc->GetInPlaceActiveItem(); other && other != this) other->Close();
}

// The linked file's path is shown before the link is followed, under the
// desktop's modal rules.
bool CZoMfcCntrItem::ConfirmLink(const std::string &path) {
  // The previous timer state is kept and put back, so a stop made by a caller outlasts this
  // question.
  const char stopped = NxSetTimerStop(1);
  SetModalOpen(1);
  const std::string text = "This object is linked to the file\n" + path + "\n\nOpen the linked file?";
  const int answer = pf::messageBox(nullptr, text.c_str(), "Linked Object", pf::mb::YesNo | pf::mb::IconQuestion);
  SetModalOpen(0);
  NxSetTimerStop(stopped);
  return answer == pf::answer::Yes;
}
