#pragma once
// The table settings dialog: four line flags, a line colour, a width and a
// style. The values are set before the dialog is shown and read after it is
// confirmed; they stay in the library between calls.
#include <cstdint>

class NxColor;

extern "C" {
// Nonzero when the user confirmed the dialog.
unsigned char DoModalTableDlg();
// The flags (nonzero = ticked), the colour and the two numbers (width 0..5,
// style 1..5: solid, dash, dot, chain, double); 0 for numbers out of range.
unsigned char SetTableDlgValue(unsigned char flag1, unsigned char flag2, unsigned char flag3, unsigned char flag4,
                               NxColor *color, int value1, int value2);
unsigned char GetTableDlgValue(unsigned char *flag1, unsigned char *flag2, unsigned char *flag3,
                               unsigned char *flag4, NxColor *color, int *value1, int *value2);
}
