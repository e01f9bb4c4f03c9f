// The frame command: the settings dialog of the outside library asks for
// the sides, colour, width and style, and the frame store draws them on the
// selection.
#include "kernel/services/ZOMessage.h"
#include "platform/outside/Zogridask/Zogridask.h"
#include "veks/table/ZoTableModel.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxMouse.h"
#include "wrapper/NxTimer.h"

#include <algorithm>

namespace {

// The handle on the outside dialog; the wrapper's timers stop while it is up.
struct ZoTableDialog {
  static bool show() {
    // The earlier setting is put back afterwards, so timers a caller had already stopped stay
    // stopped.
    const char kept = NxSetTimerStop(1);
    const bool confirmed = DoModalTableDlg() != 0;
    NxSetTimerStop(kept);
    return confirmed;
  }
  static bool set_values(unsigned char f1, unsigned char f2, unsigned char f3, unsigned char f4, NxColor *c, int i1,
                         int i2) {
    // Values outside 0 to 5 are refused before the dialog's settings are touched.
    if (i1 < 0 || i1 > 5 || i2 < 0 || i2 > 5) return false;
    return SetTableDlgValue(f1, f2, f3, f4, c, i1, i2) != 0;
  }
  static bool get_values(unsigned char *f1, unsigned char *f2, unsigned char *f3, unsigned char *f4, NxColor *c,
                         int *i1, int *i2) {
    return GetTableDlgValue(f1, f2, f3, f4, c, i1, i2) != 0;
  }
};

}  // namespace

// Mode 0 frames the whole table, 2 the flagged rows and 3 the flagged columns; any other mode
// frames the selected rectangle. The sides come packed one to a byte.
void ZoTableModel::apply_frame(int width, int style, int color, std::uint32_t sides) {
  switch (op_mode) {
    case 0: frame->set_whole(sides, color, width, style); break;
    case 2: frame->set_flagged(2, int(data_rows), selected_id.data(), sides, color, width, style); break;
    case 3: frame->set_flagged(3, int(data_cols), selected_id.data(), sides, color, width, style); break;
    default: {
      int r1 = select_row1, c1 = select_col1, r2 = select_row2, c2 = select_col2;
      if (r1 == r2 && c1 == c2) {
        // One title cell of a merged block frames the whole block.
        int row = 0, col = 0;
        const int area = locate(r1, c1, &row, &col);
        if (area == 3 || area == 4)
          if (const ZoTableMerge *b = merges_of(area)->find_merge(row, col)) {
            const int FR = first_grid_row(), FC = first_grid_col();
            const int TR0 = cellsize_rows + index_rows, TC0 = cellsize_cols + index_cols;
            if (area == 3) {
              // Data rows become grid rows, and the part scrolled off above is cut at FR. With FR
              // 2, first data row 5 and a block of 4 rows from row 3, r1 is max(2, 0) = 2 and r2
              // is max(2, 3) = 3.
              r1 = std::max(FR, FR + b->row - first_data_row());
              r2 = std::max(FR, FR + b->row + b->rows - 1 - first_data_row());
              // Title columns do not scroll, so only the right end is limited, to the last column
              // before the data.
              c1 = TC0 + b->col, c2 = std::min(TC0 + b->col + b->cols - 1, FC - 1);
            } else {
              // The same with the axes exchanged: the columns scroll and the rows stay within the
              // titles.
              c1 = std::max(FC, FC + b->col - first_data_col());
              c2 = std::max(FC, FC + b->col + b->cols - 1 - first_data_col());
              r1 = TR0 + b->row, r2 = std::min(TR0 + b->row + b->rows - 1, FR - 1);
            }
          }
      }
      frame->set_range(r1, c1, r2, c2, sides, color, width, style);
      break;
    }
  }
}

void ZoTableModel::cmd_ChangeFrame(void *) {
  // In the row and column modes the selection is the set of flags, so without a flag there is
  // nothing to frame.
  if (!TableEdit || ((op_mode == 2 || op_mode == 3) && !any_selected_id())) {
    ZONotice("ZoTableModel", 5);
    return;
  }
  NxColor black(0, 0, 0);
  ZoTableDialog::set_values(1, 1, 1, 1, &black, 1, 1);
  // A mouse capture still held would keep mouse input from the dialog.
  NxReleaseCapture();
  if (ZoTableDialog::show()) {
    unsigned char f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    int width = 1, style = 1;
    NxColor chosen(0, 0, 0);
    if (ZoTableDialog::get_values(&f1, &f2, &f3, &f4, &chosen, &width, &style)) {
      unsigned short r = 0, g = 0, b = 0;
      chosen.GetRGB(&r, &g, &b);
      NxColor colour(r, g, b);
      const int index = palette ? palette->color_index(&colour) : 0;
      // The byte order differs from the dialog's: f3 is lowest, then f4, f1 and f2. With f1 and f3
      // at 1 and the others 0, sides is 0x00010001.
      const std::uint32_t sides = std::uint32_t(f3) | std::uint32_t(f4) << 8 | std::uint32_t(f1) << 16 |
                                  std::uint32_t(f2) << 24;
      // Index 0, which a missing palette also gives, draws no frame. The dialog's style counts
      // from 1 and the frame store's from 0, so 1 becomes 0.
      if (index) apply_frame(width, style - 1, index, sides);
    }
  }
  changed(ZOTV_REPAINT);
}
