/*
 * Lists the slots of a vek's model and lets the user edit values, choose the output slot and
 * toggle break flags. LoadPage takes a snapshot into parallel vectors indexed by row, with private
 * copies of dictionaries and objects. The edit handlers change just this snapshot and the list,
 * and leave a mark per row. ApplyPage then writes the marked rows to the model, first checking
 * that the slot at that index still has the recorded name. The row number doubles as slot index,
 * so the list must stay unsorted.
 */
#include "dialogs/property/ZOVekPageSlot.h"

#include "dialogs/ZOValueEditors.h"
#include "kernel/model/UndoBuffer.h"
#include "kernel/model/ZoBasicObject.h"
#include "kernel/model/ZoDeskAccess.h"
#include "dialogs/ZOChangeDictionary.h"
#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoVekManager.h"
#include "kernel/model/ZoValue.h"
#include "platform/qt/qtstring.h"
#include "platform/qt/windowwidget.h"
#include "wrapper/NxObject.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

enum : int {
  IDC_BREAK = 36016,
  IDC_CHANGE = 36017,
  IDC_OUTPUT = 36018,
  IDC_SLOTS = 36089,
};

// Separate locks for choosing the output, changing values and setting breaks; UpdateButtons tests
// them one by one.
constexpr std::int32_t kOutputLocked = 0x8000, kValuesLocked = 0x8000000, kBreaksLocked = 0x10000000;

const DWORD kHelp[] = {IDC_SLOTS, IDC_SLOTS, IDC_CHANGE, IDC_CHANGE, IDC_OUTPUT, IDC_OUTPUT, IDC_BREAK, IDC_BREAK, 0, 0};

// The output mark: a small black arrow pointing at the row.
const QIcon &outputIcon() {
  // Built on first use rather than at program start, because a QPixmap needs a running application
  // object. Later calls share the same icon.
  static const QIcon icon = [] {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(13, 8), QPoint(3, 14)}));
    return QIcon(QPixmap::fromImage(image));
  }();
  return icon;
}

std::string numberText(double value) {
  char text[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 gives "0.1", and 1e20 gives
  // "1e+20". ApplyPage parses this text again, so digits beyond the fifteenth are not kept.
  std::snprintf(text, sizeof text, "%-.*g", 15, value);
  return text;
}

// The parent for the value editors: the window holding the base widget, or the active window when
// there is no such widget.
QWidget *owner() {
  HWND base = NxGWrap::GetBaseWindowHandle();
  QWidget *w = base ? pf::widgetOf(base) : nullptr;
  return w ? w->window() : QApplication::activeWindow();
}

}  // namespace

ZOVekPageSlot::ZOVekPageSlot(QWidget *parent) : ZOVekPropertyPage(3630, parent) {
  auto *grid = new QGridLayout(this);
  list_ = new QTreeWidget(this);
  SetControlId(list_, IDC_SLOTS);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSortingEnabled(false);
  list_->setColumnCount(4);
  QStringList headers;
  // The header order has to match the columns LoadPage fills: name, type, value, break flag.
  for (UINT id : {36300u, 36301u, 36299u, 36298u}) headers << FormsText(std::to_string(id));
  list_->setHeaderLabels(headers);
  list_->header()->setSectionsClickable(false);
  list_->header()->setStretchLastSection(false);
  grid->addWidget(list_, 0, 0, 1, 3);
  // Pointers to the member variables let one loop create the three buttons and store them.
  const struct {
    int id;
    QPushButton **button;
  } buttons[] = {{IDC_CHANGE, &change_}, {IDC_OUTPUT, &output_}, {IDC_BREAK, &break_}};
  int column = 0;
  for (const auto &b : buttons) {
    *b.button = new QPushButton(FormsText("dlg3630." + std::to_string(b.id)), this);
    SetControlId(*b.button, b.id);
    (*b.button)->setAutoDefault(false);
    grid->addWidget(*b.button, 1, column++);
  }
  connect(change_, &QPushButton::clicked, this, [this] { OnChangeValue(); });
  connect(output_, &QPushButton::clicked, this, [this] { OnOutputSlot(); });
  connect(break_, &QPushButton::clicked, this, [this] { OnBreakPoint(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    // A double click bypasses the state of the Change button, and OnChangeValue does not test the
    // lock itself, so it is tested here.
    if (vek_ && !vek_->isProtected2(kValuesLocked)) OnChangeValue();
  });
}

ZOVekPageSlot::~ZOVekPageSlot() { DeleteCopies(); }

const DWORD *ZOVekPageSlot::GetHelpIDs() { return kHelp; }

bool ZOVekPageSlot::OnInitDialog() {
  LoadPage(vek_);
  return true;
}

void ZOVekPageSlot::SetColumnWidths() {
  const int u = list_->viewport()->width() / 20;
  // The widths share out twenty units less a few pixels. A viewport of 400 gives a unit of 20 and
  // columns of 120, 97, 110 and 57, 384 in all. The floor of 8 below keeps a column from vanishing
  // or going negative in a very narrow list.
  const int widths[4] = {6 * u, 5 * u - 3, 6 * u - 10, 3 * u - 3};
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, std::max(widths[c], 8));
}

void ZOVekPageSlot::resizeEvent(QResizeEvent *e) {
  ZOVekPropertyPage::resizeEvent(e);
  SetColumnWidths();
}

void ZOVekPageSlot::DeleteCopies() {
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    if (!copies_[i]) continue;
    // The copies are stored as void pointers, so the kind recorded at load picks the type to
    // delete through. Deleting as the wrong type would be undefined.
    if (copyKinds_[i] == '1')
      delete static_cast<ZoDictionary *>(copies_[i]);
    else
      delete static_cast<ZoBasicObject *>(copies_[i]);
  }
  copies_.clear();
}

std::vector<int> ZOVekPageSlot::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void ZOVekPageSlot::ShowOutputMark(int row, bool on) {
  if (QTreeWidgetItem *item = list_->topLevelItem(row)) item->setIcon(0, on ? outputIcon() : QIcon());
}

void ZOVekPageSlot::LoadPage(ZoSimpleVek *vek) {
  modified_ = 0;
  if (!vek) return;
  vek_ = vek;
  if (!HasWindow()) return;
  // Must come before copyKinds_ is cleared, since the kinds decide how the old copies are deleted.
  DeleteCopies();
  names_.clear();
  types_.clear();
  values_.clear();
  breaks_.clear();
  valueMarks_.clear();
  breakMarks_.clear();
  copyKinds_.clear();
  ZoSimpleModel *model = vek->get_model();
  rows_ = model ? int(model->get_slotsize()) : 0;
  // -1 means that no row is the output.
  loadedOutput_ = currentOutput_ = -1;
  outputName_.clear();
  outputChanged_ = 0;
  ZoSlot *output = vek->get_output();
  for (int i = 0; i < rows_; ++i) {
    ZoSlot *slot = model->get_slot_at(unsigned(i));
    const int type = slot->get_type();
    // The address of the slot's storage, not the value itself: for a dictionary or an object it
    // points to a pointer, which is why both levels are tested for null below.
    void *holder = slot->get_value();
    if (slot == output) {
      outputName_ = slot->get_name();
      loadedOutput_ = currentOutput_ = i;
    }
    names_.push_back(slot->get_name());
    types_.push_back(TypeName(type, holder));
    values_.push_back(SlotValueText(type, holder));
    breaks_.push_back(slot->get_slot_break() ? "ON" : "--");
    void *copy = nullptr;
    char kind = '0';
    if (type == ZO_DICTIONARY && holder && *static_cast<ZoDictionary **>(holder)) {
      // Editing a copy keeps the model untouched until Apply. Rows of other types, or with a null
      // value, get a null entry so that the indexes stay aligned.
      copy = (*static_cast<ZoDictionary **>(holder))->copy();
      kind = '1';
    } else if (type == ZO_OBJECT && holder && *static_cast<ZoBasicObject **>(holder)) {
      copy = (*static_cast<ZoBasicObject **>(holder))->copy();
    }
    copies_.push_back(copy);
    copyKinds_.push_back(kind);
    valueMarks_.push_back('0');
    breakMarks_.push_back('0');
  }
  // Repainting is held back until all rows are in place.
  list_->setUpdatesEnabled(false);
  list_->clear();
  for (int i = 0; i < rows_; ++i) {
    auto *item = new QTreeWidgetItem(list_);
    item->setText(0, pf::toQString(names_[std::size_t(i)]));
    item->setText(1, pf::toQString(types_[std::size_t(i)]));
    item->setText(2, pf::toQString(values_[std::size_t(i)]));
    item->setText(3, pf::toQString(breaks_[std::size_t(i)]));
    if (i == currentOutput_) item->setIcon(0, outputIcon());
  }
  list_->setUpdatesEnabled(true);
  SetColumnWidths();
  UpdateButtons();
}

void ZOVekPageSlot::UpdateButtons() {
  const std::vector<int> rows = SelectedRows();
  const bool valuesLocked = vek_ && vek_->isProtected2(kValuesLocked);
  const bool outputLocked = vek_ && vek_->isProtected2(kOutputLocked);
  const bool breaksLocked = vek_ && vek_->isProtected2(kBreaksLocked);
  if (rows.empty()) {
    change_->setEnabled(false);
    output_->setEnabled(false);
    break_->setEnabled(false);
    return;
  }
  if (rows.size() == 1) {
    ZoSlot *slot = vek_ && vek_->get_model() ? vek_->get_model()->get_slot_at(unsigned(rows[0])) : nullptr;
    const int type = slot ? slot->get_type() : 0;
    // Dictionaries and objects can be edited when the load made a copy, so a null one leaves the
    // button disabled.
    const bool editable = type == ZO_BOOLEAN || type == ZO_NUMBER || type == ZO_STRING ||
                          (type != ZO_COMMAND && copies_[std::size_t(rows[0])] != nullptr);
    change_->setEnabled(!valuesLocked && editable);
    output_->setEnabled(!outputLocked);
  } else {
    change_->setEnabled(false);
    output_->setEnabled(false);
  }
  // Breaks are the one action that works on several rows at once.
  break_->setEnabled(!breaksLocked);
}

// Runs the editor that fits the slot's type and stores the result in the page. The model is not
// written here; the mark set at the end tells ApplyPage to do it.
void ZOVekPageSlot::OnChangeValue() {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1 || !vek_ || !vek_->get_model()) return;
  const std::size_t i = std::size_t(rows[0]);
  ZoSlot *slot = vek_->get_model()->get_slot_at(unsigned(i));
  if (!slot) return;
  std::string text = values_[i];
  bool changed = false;
  // Stays set while a modal editor is open. A path that leaves early has to clear it, as the
  // object case does.
  busy_ = 1;
  switch (slot->get_type()) {
    case ZO_BOOLEAN: {
      // The editor counts the other way round: 0 stands for true and 1 for false, both going in
      // and coming out.
      ZOChangeBoolean editor(text == "true" ? 0 : 1, owner());
      if (editor.DoModal() == IDOK) {
        text = editor.m_value == 1 ? "false" : "true";
        changed = true;
      }
      break;
    }
    case ZO_NUMBER: {
      ZOChangeNumber editor(std::strtod(text.c_str(), nullptr), owner());
      if (editor.DoModal() == IDOK) {
        // The bound lies below the largest double on purpose: that value printed with 15 digits
        // rounds up past the range, and reading it back would give infinity.
        text = numberText(std::clamp(editor.m_value, -1.7e308, 1.7e308));
        changed = true;
      }
      break;
    }
    case ZO_STRING: {
      // values_ holds strings in their quoted display form. The quotes come off for editing and go
      // back on afterwards, and ApplyPage removes them again.
      UnquoteString(text);
      ZOChangeString editor(text, owner());
      if (editor.DoModal() == IDOK) {
        text = editor.m_value;
        QuoteString(text);
        changed = true;
      }
      break;
    }
    case ZO_DICTIONARY: {
      auto *copy = static_cast<ZoDictionary *>(copies_[i]);
      if (!copy) break;
      ZOChangeDictionary editor(copy, names_[i], owner());
      if (editor.DoModal() == IDOK) {
        copy->set_dict(editor.GetDictionary());
        // The address of the copy pointer has the same shape as the holder a slot returns, so one
        // text function serves both.
        text = SlotValueText(ZO_DICTIONARY, &copies_[i]);
        changed = true;
      }
      break;
    }
    case ZO_OBJECT: {
      auto *copy = static_cast<ZoBasicObject *>(copies_[i]);
      if (!copy) break;
      ZoBasicObject *modified = copy->modify_value();
      if (!modified) {
        busy_ = 0;
        DialogMessageBox(36200, MB_ICONINFORMATION);
        return;
      }
      // modify_value may hand back the same object or a new one. A new one replaces the copy,
      // which is deleted first so that the page owns exactly one per row.
      if (modified != copy) {
        delete copy;
        copies_[i] = modified;
      }
      text = SlotValueText(ZO_OBJECT, &copies_[i]);
      changed = true;
      break;
    }
    default: break;
  }
  busy_ = 0;
  if (!changed) return;
  values_[i] = text;
  list_->topLevelItem(int(i))->setText(2, pf::toQString(text));
  valueMarks_[i] = '1';
  Changed();
  list_->setFocus();
}

void ZOVekPageSlot::OnOutputSlot() {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  const int k = rows[0];
  if (k == currentOutput_) return;
  if (currentOutput_ >= 0) ShowOutputMark(currentOutput_, false);
  ShowOutputMark(k, true);
  outputChanged_ = 1;
  currentOutput_ = k;
  Changed();
  // Going back to the loaded output cancels the pending output write, while the page still counts
  // as changed.
  if (k == loadedOutput_) outputChanged_ = 0;
  list_->setFocus();
}

void ZOVekPageSlot::OnBreakPoint() {
  for (int row : SelectedRows()) {
    const std::size_t i = std::size_t(row);
    // Rows flip one by one, so a selection of ON and -- becomes -- and ON.
    breaks_[i] = breaks_[i] == "ON" ? "--" : "ON";
    list_->topLevelItem(row)->setText(3, pf::toQString(breaks_[i]));
    breakMarks_[i] = '1';
  }
  if (rows_ > 0) Changed();
  list_->setFocus();
}

void ZOVekPageSlot::ApplyPage() {
  UpdateData(true);
  busy_ = 1;
  ZoSimpleModel *model = vek_ ? vek_->get_model() : nullptr;
  // The model may have changed since the load. A row is written only if the slot at its index is
  // also the one found under its name; otherwise the edit would land in a different slot.
  auto stillThere = [&](std::size_t i) -> ZoSlot * {
    ZoSlot *slot = model ? model->get_slot_at(unsigned(i)) : nullptr;
    if (!slot) return nullptr;
    return model->get_slot(const_cast<char *>(names_[i].c_str())) == slot ? slot : nullptr;
  };
  for (std::size_t i = 0; i < valueMarks_.size(); ++i) {
    if (valueMarks_[i] != '1') continue;
    // Cleared before the check, so a row whose slot has gone is dropped and not tried again on the
    // next Apply.
    valueMarks_[i] = '0';
    ZoSlot *slot = stillThere(i);
    if (!slot) continue;
    char *name = const_cast<char *>(names_[i].c_str());
    switch (slot->get_type()) {
      case ZO_BOOLEAN: {
        // set_value takes the address of a value whose type follows the slot: a char for a
        // boolean, a double for a number, and the address of a pointer for the rest.
        char value = values_[i] == "true" ? 1 : 0;
        model->set_value(name, &value);
        break;
      }
      case ZO_NUMBER: {
        double value = std::strtod(values_[i].c_str(), nullptr);
        model->set_value(name, &value);
        break;
      }
      case ZO_STRING: {
        std::string text = values_[i];
        UnquoteString(text);
        char *value = const_cast<char *>(text.c_str());
        model->set_value(name, &value);
        break;
      }
      case ZO_DICTIONARY:
      case ZO_OBJECT:
        if (copies_[i]) model->set_value(name, &copies_[i]);
        break;
      default: break;
    }
  }
  if (outputChanged_ && vek_ && currentOutput_ >= 0) {
    // Deleted veks kept for undo would come back linked to a slot that is no
    // longer the output: they are destroyed first.
    if (ZoVekManager *manager = zodesk::vekManager())
      if (UndoBuffer *undo = manager->getUndoBuffer()) undo->RealDeleteVek();
    vek_->set_output(const_cast<char *>(names_[std::size_t(currentOutput_)].c_str()));
    // The output is read back because the call may not have taken effect. If the name is still the
    // old one, the arrow returns to the loaded row; otherwise the new row becomes the loaded one.
    ZoSlot *now = vek_->get_output();
    const std::string nowName = now ? now->get_name() : "";
    if (nowName == outputName_) {
      ShowOutputMark(currentOutput_, false);
      if (loadedOutput_ >= 0) ShowOutputMark(loadedOutput_, true);
    } else {
      outputName_ = nowName;
      loadedOutput_ = currentOutput_;
    }
    currentOutput_ = loadedOutput_;
    outputChanged_ = 0;
  }
  for (std::size_t i = 0; i < breakMarks_.size(); ++i) {
    if (breakMarks_[i] != '1') continue;
    breakMarks_[i] = '0';
    if (ZoSlot *slot = stillThere(i)) slot->set_slot_break(breaks_[i] == "ON" ? 1 : 0);
  }
  if (SelectedRows().empty()) UpdateButtons();
  modified_ = 0;
  busy_ = 0;
}
