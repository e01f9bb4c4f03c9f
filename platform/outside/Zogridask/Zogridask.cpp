/*
 * Shows a modal dialog for line flags, colour, width and style, backed by one record at file
 * scope. The setter fills the record, the dialog starts from it and writes it back on OK, and the
 * getter reads it out. All callers share that record, so a set, show and get sequence must not be
 * mixed with another one.
 */
#include "platform/outside/Zogridask/Zogridask.h"

#include "wrapper/NxColor.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

// The initial values serve a dialog shown before anything is set: all four lines on, black, width
// 1 and style 1, Solid.
struct Values {
  unsigned char flags[4] = {1, 1, 1, 1};
  unsigned short rgb[3] = {0, 0, 0};
  int width = 1, style = 1;
} values;

// The colours offered: the table's sixteen, by name.
const struct {
  // The row number is also the index in the colour list, so a confirmed choice is looked up by it.
  // The fill loop and the clamp after OK both count on sixteen rows.
  const char *name;
  unsigned short r, g, b;
} kColours[] = {{"Black", 0, 0, 0},         {"DarkBlue", 0, 0, 128},    {"DarkGreen", 0, 128, 0},
                {"DarkCyan", 0, 128, 128},  {"DarkRed", 128, 0, 0},     {"DarkMagenta", 128, 0, 128},
                {"DarkYellow", 128, 128, 0}, {"Gray", 128, 128, 128},   {"LightGray", 192, 192, 192},
                {"Blue", 0, 0, 255},        {"Green", 0, 255, 0},       {"Cyan", 0, 255, 255},
                {"Red", 255, 0, 0},         {"Magenta", 255, 0, 255},   {"Yellow", 255, 255, 0},
                {"White", 255, 255, 255}};

}  // namespace

unsigned char DoModalTableDlg() {
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("TableDlg"));
  dialog.setWindowTitle(QStringLiteral("Ruled Lines"));
  // The form and the controls have the dialog as parent, so they are deleted with it on return.
  auto *form = new QFormLayout(&dialog);
  static const char *const names[4] = {"top", "bottom", "left", "right"};
  static const char *const captions[4] = {"&Top", "&Bottom", "&Left", "&Right"};
  // Flags 3 and 4 are the top and bottom lines, 1 and 2 the left and right.
  static const int order[4] = {2, 3, 0, 1};
  // Boxes follow the order on screen and values.flags the callers' order: box 0, Top, maps through
  // order[0] = 2 to the third flag.
  QCheckBox *boxes[4];
  for (int k = 0; k < 4; ++k) {
    boxes[k] = new QCheckBox(QString::fromLatin1(captions[k]), &dialog);
    boxes[k]->setObjectName(QString::fromLatin1(names[k]));
    boxes[k]->setChecked(values.flags[order[k]] != 0);
    form->addRow(boxes[k]);
  }
  auto *colour = new QComboBox(&dialog);
  colour->setObjectName(QStringLiteral("color"));
  // A stored colour that matches no row leaves index 0, Black, selected.
  int current = 0;
  for (int i = 0; i < 16; ++i) {
    colour->addItem(QString::fromLatin1(kColours[i].name));
    if (kColours[i].r == values.rgb[0] && kColours[i].g == values.rgb[1] && kColours[i].b == values.rgb[2]) current = i;
  }
  colour->setCurrentIndex(current);
  form->addRow(QStringLiteral("&Colour:"), colour);
  auto *width = new QSpinBox(&dialog);
  width->setObjectName(QStringLiteral("width"));
  width->setRange(0, 5);
  width->setValue(values.width);
  form->addRow(QStringLiteral("&Width:"), width);
  auto *style = new QComboBox(&dialog);
  style->setObjectName(QStringLiteral("style"));
  for (const char *s : {"Solid", "Dash", "Dot", "Chain", "Double"}) style->addItem(QString::fromLatin1(s));
  // Styles count from 1 and list entries from 0: style 5 selects entry 4, Double.
  style->setCurrentIndex(std::clamp(values.style - 1, 0, 4));
  form->addRow(QStringLiteral("&Style:"), style);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Cancelling returns before the record is touched, so the earlier values stay.
  if (dialog.exec() != QDialog::Accepted) return 0;
  for (int k = 0; k < 4; ++k) values.flags[order[k]] = boxes[k]->isChecked() ? 1 : 0;
  const auto &c = kColours[std::clamp(colour->currentIndex(), 0, 15)];
  values.rgb[0] = c.r, values.rgb[1] = c.g, values.rgb[2] = c.b;
  values.width = width->value();
  values.style = style->currentIndex() + 1;
  return 1;
}

unsigned char SetTableDlgValue(unsigned char flag1, unsigned char flag2, unsigned char flag3, unsigned char flag4,
                               NxColor *color, int value1, int value2) {
  // Both numbers are checked before anything is stored, so a refused call changes nothing.
  if (value1 < 0 || value1 > 5 || value2 < 0 || value2 > 5) return 0;
  values.flags[0] = flag1, values.flags[1] = flag2, values.flags[2] = flag3, values.flags[3] = flag4;
  // A null colour keeps the one already stored.
  if (color) color->GetRGB(&values.rgb[0], &values.rgb[1], &values.rgb[2]);
  values.width = value1, values.style = value2;
  return 1;
}

unsigned char GetTableDlgValue(unsigned char *flag1, unsigned char *flag2, unsigned char *flag3,
                               unsigned char *flag4, NxColor *color, int *value1, int *value2) {
  // Every pointer is required here, the colour included, and none is written unless all are given.
  if (!flag1 || !flag2 || !flag3 || !flag4 || !color || !value1 || !value2) return 0;
  *flag1 = values.flags[0], *flag2 = values.flags[1], *flag3 = values.flags[2], *flag4 = values.flags[3];
  color->SetRGB(values.rgb[0], values.rgb[1], values.rgb[2]);
  *value1 = values.width, *value2 = values.style;
  return 1;
}
