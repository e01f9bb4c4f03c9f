// Printing a table longer than a page: the print core runs a job for the
// vek with its page count; each page shows the header rows and then the
// next data rows that fit the view, the last of a page never cut off.
#include "veks/table/ZoTableVek.h"

#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoDeskTop.h"
#include "platform/outside/Zokpress/Zokpress.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxView.h"

#include <algorithm>
#include <climits>
#include <vector>

// The data rows that fit completely from the current first data row, at
// least one.
int ZoTableVek::page_data_rows() {
  ZoTableModel *m = table();
  layout_lines();
  NxRectangle *in = view ? view->GetInsetRegion() : nullptr;
  const int limit = in ? int(in->Height()) : 0;
  const int H = m->first_grid_row();
  int rows = 0;
  while (H + rows < shown_rows && line_y(H + rows + 1) <= limit + 2) ++rows;
  return std::max(rows, 1);
}

// The first data row (1-based) of every page from the first.
std::vector<int> ZoTableVek::page_starts() {
  ZoTableModel *m = table();
  const double kept = m->base_row;
  std::vector<int> starts;
  for (int b = 1; b <= int(m->data_rows);) {
    starts.push_back(b);
    m->base_row = b;
    b += page_data_rows();
  }
  m->base_row = kept;
  layout_lines();
  return starts;
}

void ZoTableVek::start_print() {
  const std::vector<int> starts = page_starts();
  ZoPrintProc job(this, int(starts.size()));
  job.go_print();
  layout_lines();
}

char ZoTableVek::print() {
  ZoTableModel *m = table();
  ZoDeskTop *desk = dynamic_cast<ZoDeskTop *>(NxGWrap::GetBaseWindow());
  ZoPrintList *list = desk ? desk->get_printlist() : nullptr;
  if (!m || !list || list->get_user_vek() != this) return ZoSimpleVek::print();
  page_printing = 1;
  const double kept = m->base_row;
  const std::vector<int> starts = page_starts();
  int first = 0, last = 0;
  list->get_range(&first, &last);
  if (first <= 0) first = 1, last = INT_MAX;
  last = std::min(last, int(starts.size()));
  char result = 1;
  for (int j = first; result == 1 && j <= last; ++j) {
    m->base_row = starts[std::size_t(j - 1)];
    // The page's rows, and the columns that fit its width whole: a column
    // cut off by the page's right edge is printed on no page.
    page_first_row = m->first_grid_row() + page_data_rows();
    layout_lines();
    shown_rows = std::min(shown_rows, page_first_row);
    NxRectangle *in = view ? view->GetInsetRegion() : nullptr;
    if (in && shown_cols > 1 && line_x(shown_cols) > int(in->Width())) --shown_cols;
    result = print_vek(j, last, j == first ? 1 : 0, j == last ? 3 : 4);
  }
  m->base_row = kept;
  page_printing = 0;
  layout_lines();
  return result;
}
