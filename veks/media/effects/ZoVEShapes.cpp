// The effects that reveal the new picture through shapes and patterns:
// boxes and irises, checkerboards and stripes, spirals, interlaced lines and
// flashes, random dissolves, corner and quadrant boxes. None moves the old
// picture; each step copies only what it reveals.
#include "platform/draw/image.h"
#include "platform/draw/region.h"
#include "veks/media/effects/ZoVEViewVek.h"
#include "wrapper/NxRectangle.h"

#include <algorithm>
#include <vector>

namespace {

// The grid size of the small-area rule: the nominal size, or the smaller
// side when either side is below it.
int gridSize(int nominal, int W, int H) {
  if (static_cast<unsigned>(W) < static_cast<unsigned>(nominal) || static_cast<unsigned>(H) < static_cast<unsigned>(nominal))
    return W <= H ? W : H;
  return nominal;
}

int trunc(float v) { return static_cast<int>(v); }

}  // namespace

// ---- 1 box out -----------------------------------------------------------------

void ZoVEViewVek::effect_box_out(const Area &a) {
  NxRectangle r(a.X, a.Y, unsigned(a.W), unsigned(a.H));
  set_step_ratios(&r, 100);
  const float rx = ratio_x, ry = ratio_y, mx = static_cast<float>(a.W) / 2, my = static_cast<float>(a.H) / 2;
  float l = mx - rx, rt = mx + rx, t = my - ry, b = my + ry;
  int pl = trunc(mx), pr = pl, pt = trunc(my), pb = pt;
  while (l > 0 && rt < static_cast<float>(a.W) && t > 0 && b < static_cast<float>(a.H)) {
    effect_pause(6000);
    const int il = trunc(l), ir = trunc(rt), it = trunc(t), ib = trunc(b);
    copy_new(a, il, it, ir - il, pt - it);
    copy_new(a, il, pb, ir - il, ib - pb);
    copy_new(a, il, it, pl - il, ib - it);
    copy_new(a, pr, it, ir - pr, ib - it);
    pl = il, pr = ir, pt = it, pb = ib;
    l -= rx, rt += rx, t -= ry, b += ry;
  }
  copy_new(a, 0, 0, a.W, pt);
  copy_new(a, 0, pb, a.W, a.H - pb);
  copy_new(a, 0, 0, pl, a.H);
  copy_new(a, pr, 0, a.W - pr, a.H);
}

// ---- 2 box in ------------------------------------------------------------------

void ZoVEViewVek::effect_box_in(const Area &a) {
  NxRectangle r(a.X, a.Y, unsigned(a.W), unsigned(a.H));
  set_step_ratios(&r, 100);
  const float rx = ratio_x, ry = ratio_y, mx = static_cast<float>(a.W) / 2, my = static_cast<float>(a.H) / 2;
  float l = rx, rt = static_cast<float>(a.W) - rx, t = ry, b = static_cast<float>(a.H) - ry;
  int pl = 0, pr = a.W, pt = 0, pb = a.H;
  while (l < mx && mx < rt && t < my && my < b) {
    effect_pause(6000);
    const int il = trunc(l), ir = trunc(rt), it = trunc(t), ib = trunc(b);
    copy_new(a, pl, pt, pr - pl, it - pt);
    copy_new(a, pl, ib, pr - pl, pb - ib);
    copy_new(a, pl, pt, il - pl, pb - pt);
    copy_new(a, ir, pt, pr - ir, pb - pt);
    pl = il, pr = ir, pt = it, pb = ib;
    l += rx, rt -= rx, t += ry, b -= ry;
  }
  copy_new(a, pl, pt, pr - pl, pb - pt);
}

namespace {

// The clip of the window's context while an effect draws through a shape,
// and back to what it was when the effect ends.
struct ClipScope {
  HDC S;
  HRGN saved = pf::createRectRgn(0, 0, 0, 0);
  bool had;
  pf::Point origin;
  explicit ClipScope(HDC s) : S(s), had(s->getClipRgn(saved)), origin(s->origin()) {}
  ~ClipScope() {
    S->selectClipRgn(had ? saved : nullptr);
    pf::deleteRgn(saved);
  }
  // Selects the region (logical coordinates) within the clip the view had;
  // false when nothing of it is left.
  bool select(HRGN logical) {
    pf::offsetRgn(logical, -origin.x, -origin.y);
    if (had) pf::combineRgn(logical, logical, saved, pf::rgn::And);
    pf::offsetRgn(logical, origin.x, origin.y);
    const int kind = pf::regionKind(logical);
    if (kind == pf::rgn::Error || kind == pf::rgn::Null) return false;
    pf::offsetRgn(logical, -origin.x, -origin.y);
    S->selectClipRgn(logical);
    pf::offsetRgn(logical, origin.x, origin.y);
    return true;
  }
};

}  // namespace

// ---- 3 and 4 irises ----------------------------------------------------------------

// Each step copies only the ring the ellipse gained; the picture is the one
// a copy through the whole ellipse gives.
void ZoVEViewVek::effect_iris_open(const Area &a) {
  const int d = speed();
  const int gx = std::max((a.W / 100) * d / 2, 1), gy = std::max((a.H / 100) * d / 2, 1);
  ClipScope clip(a.S);
  HRGN R = pf::createRectRgn(a.X, a.Y, a.X + a.W, a.Y + a.H);
  HRGN shown = pf::createRectRgn(0, 0, 0, 0);
  HRGN ring = pf::createRectRgn(0, 0, 0, 0);
  const int mx = a.X + a.W / 2, my = a.Y + a.H / 2;
  int l = mx - 1, r = mx + 1, t = my - 1, b = my + 1;
  for (;;) {
    HRGN E = pf::createEllipticRgn(l, t, r, b);
    if (pf::ptInRegion(E, a.X, a.Y) || l < a.X - a.W / 2) {
      pf::deleteRgn(E);
      break;
    }
    const int kind = pf::combineRgn(E, E, R, pf::rgn::And);
    if (kind != pf::rgn::Error && kind != pf::rgn::Null) {
      pf::combineRgn(ring, E, shown, pf::rgn::Diff);
      effect_pause(6000);
      if (clip.select(ring)) copy_all(a);
      pf::combineRgn(shown, E, nullptr, pf::rgn::Copy);
    }
    pf::deleteRgn(E);
    l -= gx, r += gx, t -= gy, b += gy;
  }
  effect_pause(6000);
  pf::combineRgn(ring, R, shown, pf::rgn::Diff);
  if (clip.select(ring)) copy_all(a);
  for (HRGN g : {R, shown, ring}) pf::deleteRgn(g);
}

void ZoVEViewVek::effect_iris_close(const Area &a) {
  const int d = speed();
  const int ax = std::max(a.W / 100, 1), by = std::max(a.H / 100, 1);
  const int gx = std::max(ax * d / 2, 1), gy = std::max(by * d / 2, 1);
  ClipScope clip(a.S);
  HRGN R = pf::createRectRgn(a.X, a.Y, a.X + a.W, a.Y + a.H);
  HRGN hidden = pf::createRgnCopy(R);  // what still shows the old picture
  HRGN ring = pf::createRectRgn(0, 0, 0, 0);
  int l = a.X, r = a.X + a.W, t = a.Y, b = a.Y + a.H;
  for (;;) {
    if (l > a.X + a.W / 2 - ax - 2) break;
    HRGN E = pf::createEllipticRgn(l, t, r, b);
    pf::combineRgn(E, E, R, pf::rgn::And);
    const int kind = pf::combineRgn(ring, hidden, E, pf::rgn::Diff);
    if (kind != pf::rgn::Error && kind != pf::rgn::Null) {
      effect_pause(6000);
      if (clip.select(ring)) copy_all(a);
      pf::combineRgn(hidden, E, nullptr, pf::rgn::Copy);
    }
    pf::deleteRgn(E);
    l += gx, r -= gx, t += gy, b -= gy;
  }
  effect_pause(6000);
  if (clip.select(hidden)) copy_all(a);
  for (HRGN g : {R, hidden, ring}) pf::deleteRgn(g);
}

// ---- 5 checkerboard -------------------------------------------------------------

void ZoVEViewVek::effect_checker(const Area &a, int nominal) {
  const int n = gridSize(nominal, a.W, a.H);
  if (n <= 0) return;
  std::vector<int> bx(static_cast<std::size_t>(n) + 1), by(static_cast<std::size_t>(n) + 1);
  split_steps(a.W, n, bx.data());
  split_steps(a.H, n, by.data());
  for (int phase = 0; phase < 2; ++phase) {
    int i = 0;
    for (; i < a.H / n; ++i) {
      effect_pause(15000);
      for (int r = 0; r < n; ++r)
        for (int c = (r + phase) % 2; c < n; c += 2) copy_new(a, bx[c], by[r] + i, bx[c + 1] - bx[c], 1);
    }
    for (int r = 0; r < n; ++r) {
      const int h = by[r + 1] - by[r];
      if (h <= i) continue;
      for (int c = (r + phase) % 2; c < n; c += 2) copy_new(a, bx[c], by[r] + i, bx[c + 1] - bx[c], h - i);
    }
  }
}

// ---- 6 sheared stripes and checkerboard --------------------------------------

void ZoVEViewVek::effect_sheared(const Area &a, int type) {
  const int c = std::max(std::max(a.W, a.H) / (type == 39 ? 8 : 16), 1);
  const int arg = type == 39 ? 300 : type == 41 ? 150 : 100;
  const int bands = (a.H + c - 1) / c;
  // Line i of a band at row y with pattern P (false) or Q (true).
  auto line = [&](int y, int i, bool q) {
    if (q) copy_new(a, 0, y, std::min(i + 1, a.W), 1);
    for (int x0 = q ? c : 0; x0 + i < a.W; x0 += 2 * c) copy_new(a, x0 + i, y, std::min(c, a.W - x0 - i), 1);
  };
  for (int phase = 0; phase < 2; ++phase) {
    for (int i = 0; i < c; ++i) {
      effect_pause(arg);
      for (int j = 0; j < bands; ++j) {
        const int y = j * c + i;
        if (y >= a.H) continue;
        const bool q = type == 43 ? ((j % 2 == 1) != (phase == 1)) : phase == 1;
        line(y, i, q);
      }
    }
  }
  copy_all(a);
}

// ---- 7 grid stripes ------------------------------------------------------------

void ZoVEViewVek::effect_grid_stripes(const Area &a) {
  const int n = gridSize(16, a.W, a.H);
  if (n <= 0) return;
  std::vector<int> bx(static_cast<std::size_t>(n) + 1), by(static_cast<std::size_t>(n) + 1);
  split_steps(a.W, n, bx.data());
  split_steps(a.H, n, by.data());
  for (int parity = 0; parity < 2; ++parity) {
    if (parity == 1 && n <= 1) break;
    int i = 0;
    for (; i < a.H / n; ++i) {
      effect_pause(15000);
      for (int r = 0; r < n; ++r)
        for (int c = parity; c < n; c += 2) copy_new(a, bx[c], by[r] + i, bx[c + 1] - bx[c], 1);
    }
    for (int r = 0; r < n; ++r) {
      const int h = by[r + 1] - by[r];
      if (h <= i) continue;
      for (int c = parity; c < n; c += 2) copy_new(a, bx[c], by[r] + i, bx[c + 1] - bx[c], h - i);
    }
  }
}

// ---- 8 spirals -----------------------------------------------------------------------

void ZoVEViewVek::effect_spiral(const Area &a, int type) {
  const int m = gridSize(16, a.W, a.H), g = 2 * (m / 2);
  if (g == 0) {
    copy_all(a);
    return;
  }
  std::vector<int> bx(static_cast<std::size_t>(g) + 1), by(static_cast<std::size_t>(g) + 1);
  split_steps(a.W, g, bx.data());
  split_steps(a.H, g, by.data());
  enum Dir { Right, Left, Down, Up };
  // A cell in one-pixel lines along the direction the spiral travels.
  auto cell = [&](int row, int col, Dir dir) {
    const int x0 = bx[col], x1 = bx[col + 1], y0 = by[row], y1 = by[row + 1];
    switch (dir) {
      case Right: for (int x = x0; x < x1; ++x) copy_new(a, x, y0, 1, y1 - y0); break;
      case Left: for (int x = x1 - 1; x >= x0; --x) copy_new(a, x, y0, 1, y1 - y0); break;
      case Down: for (int y = y0; y < y1; ++y) copy_new(a, x0, y, x1 - x0, 1); break;
      case Up: for (int y = y1 - 1; y >= y0; --y) copy_new(a, x0, y, x1 - x0, 1); break;
    }
  };
  struct Side {
    bool horizontal;  // a row of cells (fixed row) or a column (fixed column)
    int fixed, from, to;  // inclusive, in travel order
    Dir dir;
  };
  const bool centreOut = type == 44 || type == 45;
  for (int i = 0; i < g / 2; ++i) {
    const int lo = centreOut ? g / 2 - 1 - i : i, hi = centreOut ? g / 2 + i : g - 1 - i;
    Side sides[4];
    switch (type) {
      case 44:
        sides[0] = {true, lo, hi - 1, lo, Left};
        sides[1] = {false, lo, lo + 1, hi, Down};
        sides[2] = {true, hi, lo + 1, hi, Right};
        sides[3] = {false, hi, hi - 1, lo, Up};
        break;
      case 45:
        sides[0] = {false, hi, lo + 1, hi, Down};
        sides[1] = {true, hi, hi - 1, lo, Left};
        sides[2] = {false, lo, hi - 1, lo, Up};
        sides[3] = {true, lo, lo + 1, hi, Right};
        break;
      case 46:
        sides[0] = {true, lo, hi, lo + 1, Left};
        sides[1] = {false, lo, lo, hi - 1, Down};
        sides[2] = {true, hi, lo, hi - 1, Right};
        sides[3] = {false, hi, hi, lo + 1, Up};
        break;
      default:
        sides[0] = {false, hi, lo, hi - 1, Down};
        sides[1] = {true, hi, hi, lo + 1, Left};
        sides[2] = {false, lo, hi, lo + 1, Up};
        sides[3] = {true, lo, lo, hi - 1, Right};
        break;
    }
    effect_pause(300);
    for (int s = 0; s < 4; ++s) {
      const Side &side = sides[s];
      const int step = side.to >= side.from ? 1 : -1;
      for (int k = side.from;; k += step) {
        if (s > 0) effect_pause(300);
        if (side.horizontal)
          cell(side.fixed, k, side.dir);
        else
          cell(k, side.fixed, side.dir);
        if (k == side.to) break;
      }
    }
  }
}

// ---- 9 interlaced lines and flashes -------------------------------------------

namespace {
// The lines of pass p (window coordinates), one region: the rows p, p + 5,
// ... across the area and the columns p, p + 5, ... down it. Built once a
// pass: the rows and the columns each as one set, then their union.
HRGN passLines(const ZoVEViewVek::Area &a, int p) {
  HRGN rows = pf::createRectRgn(0, 0, 0, 0);
  HRGN columns = pf::createRectRgn(0, 0, 0, 0);
  HRGN one = pf::createRectRgn(0, 0, 0, 0);
  for (int y = p; y < a.H; y += 5) {
    pf::setRectRgn(one, a.X, a.Y + y, a.X + a.W, a.Y + y + 1);
    pf::combineRgn(rows, rows, one, pf::rgn::Or);
  }
  for (int x = p; x < a.W; x += 5) {
    pf::setRectRgn(one, a.X + x, a.Y, a.X + x + 1, a.Y + a.H);
    pf::combineRgn(columns, columns, one, pf::rgn::Or);
  }
  pf::combineRgn(rows, rows, columns, pf::rgn::Or);
  pf::deleteRgn(one);
  pf::deleteRgn(columns);
  return rows;
}
}  // namespace

// A pass's rows and columns come from one picture, so a pass is one drawing
// through a clip of all of them, walked row by row: the rows whole, the
// columns between them pixel by pixel. Its repetitions would copy the same
// pixels again: they show the pass once more without copying it.
void ZoVEViewVek::effect_interlace(const Area &a) {
  const int b = std::max(5 - (speed() + 1) / 2, 1);
  for (int p = 1; p <= 5; ++p) {
    HRGN lines = passLines(a, p);
    {
      ClipScope clip(a.S);
      HRGN c = pf::createRgnCopy(lines);
      if (clip.select(c)) copy_all(a);
      pf::deleteRgn(c);
    }
    pf::deleteRgn(lines);
    show_step();
    for (int r = 1; r < 2 * b; ++r) show_again(a);
  }
  copy_all(a);
}

void ZoVEViewVek::effect_flash(const Area &a, std::uint32_t rop) {
  const int b = std::max(5 - (speed() + 1) / 2, 1);
  // The painted lines are copied from a picture of the flash's colour, so
  // that they too are one drawing walked row by row.
  HDC flash = pf::createMemoryDC(a.W, a.H);
  if (flash) pf::bitBlt(flash, 0, 0, a.W, a.H, static_cast<HDC>(nullptr), 0, 0, rop);
  for (int painted = 1; painted >= 0; --painted)
    for (int p = 1; p <= 5; ++p) {
      HRGN lines = passLines(a, p);
      {
        ClipScope clip(a.S);
        HRGN c = pf::createRgnCopy(lines);
        if (clip.select(c)) {
          if (painted && flash)
            copy_old(a, flash, 0, 0, a.W, a.H, 0, 0);
          else if (painted)
            paint_rop(a, 0, 0, a.W, a.H, rop);
          else
            copy_all(a);
        }
        pf::deleteRgn(c);
      }
      pf::deleteRgn(lines);
      show_step();
      for (int r = 1; r < (painted ? 4 : 2) * b; ++r) show_again(a);
    }
  if (flash) pf::deleteDC(flash);
  copy_all(a);
}

// ---- 10 random dissolves ------------------------------------------------------------

void ZoVEViewVek::effect_random_cells(const Area &a, int type) {
  const int n = gridSize(32, a.W, a.H);
  if (n <= 0) return;
  std::vector<int> bx(static_cast<std::size_t>(n) + 1), by(static_cast<std::size_t>(n) + 1);
  split_steps(a.W, n, bx.data());
  split_steps(a.H, n, by.data());
  auto pass = [&](bool painted) {
    random_.reset();
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        random_.add(bx[c], by[r], bx[c + 1] - bx[c], by[r + 1] - by[r], bx[c], by[r]);
    for (int drawn = 0; ZoVERandomList::Node *node = random_.take_random(); ++drawn) {
      if (drawn % 10 == 0) effect_pause(500);
      if (painted)
        paint_rop(a, node->v[0], node->v[1], node->v[2], node->v[3], type == 50 ? pf::rop::Whiteness : pf::rop::Blackness);
      else
        copy_new_from(a, node->v[0], node->v[1], node->v[2], node->v[3], node->v[4], node->v[5]);
      delete node;
    }
    random_.free_nodes();
  };
  if (type == 50 || type == 52) pass(true);
  pass(false);
}

void ZoVEViewVek::effect_random_lines(const Area &a, int type) {
  random_.reset();
  const bool columns = type == 62;
  const int L = columns ? a.W : a.H;
  for (int i = 0; i < L; ++i)
    if (columns)
      random_.add(i, 0, 1, a.H, i, 0);
    else
      random_.add(0, i, a.W, 1, 0, i);
  while (ZoVERandomList::Node *node = random_.take_random()) {
    effect_pause(1000);
    copy_new_from(a, node->v[0], node->v[1], node->v[2], node->v[3], node->v[4], node->v[5]);
    delete node;
  }
  random_.free_nodes();
}

// ---- 11 corner boxes ------------------------------------------------------------------

void ZoVEViewVek::effect_corner_box(const Area &a, int type) {
  NxRectangle r(a.X, a.Y, unsigned(a.W), unsigned(a.H));
  set_step_ratios(&r, 100);
  const bool left = type == 71 || type == 73, top = type == 71 || type == 72;
  // A band in box coordinates measured from the anchoring corner.
  auto band = [&](int x, int y, int w, int h) {
    copy_new(a, left ? x : a.W - x - w, top ? y : a.H - y - h, w, h);
  };
  float bw = 0, bh = 0;
  while (bw + ratio_x <= static_cast<float>(a.W) && bh + ratio_y <= static_cast<float>(a.H)) {
    effect_pause(4285);
    const int ow = trunc(bw), oh = trunc(bh), nw = trunc(bw + ratio_x), nh = trunc(bh + ratio_y);
    band(ow, 0, nw - ow, nh);
    band(0, oh, nw, nh - oh);
    bw += ratio_x, bh += ratio_y;
  }
  effect_pause(4285);
  const int ow = trunc(bw), oh = trunc(bh);
  band(ow, 0, a.W - ow, a.H);
  band(0, oh, a.W, a.H - oh);
}

// ---- 12 quadrants ---------------------------------------------------------------------

void ZoVEViewVek::effect_quadrants(const Area &a, int type) {
  NxRectangle r(a.X, a.Y, unsigned(a.W), unsigned(a.H));
  set_step_ratios(&r, 100);
  const float rx = ratio_x, ry = ratio_y;
  const int hw = a.W / 2, hh = a.H / 2;
  // Corner k: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. A band
  // in corner coordinates (measured from that corner inward).
  auto cornerBand = [&](int k, int x, int y, int w, int h) {
    const bool left = k == 0 || k == 2, top = k == 0 || k == 1;
    copy_new(a, left ? x : a.W - x - w, top ? y : a.H - y - h, w, h);
  };
  // Boxes at the given corners grow towards the centre until one would pass it.
  auto inward = [&](std::initializer_list<int> corners) {
    float bw = 0, bh = 0;
    while (trunc(bw + rx) <= hw && trunc(bh + ry) <= hh) {
      effect_pause(7500);
      const int ow = trunc(bw), oh = trunc(bh), nw = trunc(bw + rx), nh = trunc(bh + ry);
      for (int k : corners) {
        cornerBand(k, ow, 0, nw - ow, nh);
        cornerBand(k, 0, oh, nw, nh - oh);
      }
      bw += rx, bh += ry;
    }
    return std::pair<int, int>(trunc(bw), trunc(bh));
  };
  auto quadrant = [&](int k) {
    const bool left = k == 0 || k == 2, top = k == 0 || k == 1;
    copy_new(a, left ? 0 : hw, top ? 0 : hh, left ? hw : a.W - hw, top ? hh : a.H - hh);
  };
  // Quadrant k revealed from the centre: a box anchored at the centre grows
  // outward (the hidden part an L), or the hidden part is a box shrinking into
  // the outer corner (the revealed part an L).
  auto outward = [&](std::initializer_list<int> quadrants, bool lShapes) {
    const int qw[4] = {hw, a.W - hw, hw, a.W - hw}, qh[4] = {hh, hh, a.H - hh, a.H - hh};
    // A band in coordinates measured from the centre outward.
    auto centreBand = [&](int k, int x, int y, int w, int h) {
      const bool left = k == 0 || k == 2, top = k == 0 || k == 1;
      copy_new(a, left ? hw - x - w : hw + x, top ? hh - y - h : hh + y, w, h);
    };
    float bw = 0, bh = 0;
    auto fits = [&](float w, float h) {
      for (int k : quadrants)
        if (trunc(w) > qw[k] || trunc(h) > qh[k]) return false;
      return true;
    };
    while (fits(bw + rx, bh + ry)) {
      effect_pause(7500);
      const int ow = trunc(bw), oh = trunc(bh), nw = trunc(bw + rx), nh = trunc(bh + ry);
      for (int k : quadrants) {
        if (!lShapes) {
          centreBand(k, ow, 0, nw - ow, nh);
          centreBand(k, 0, oh, nw, nh - oh);
        } else {
          // The side of the hidden box that faces the centre moves out.
          centreBand(k, ow, oh, nw - ow, qh[k] - oh);
          centreBand(k, nw, oh, qw[k] - nw, nh - oh);
        }
      }
      bw += rx, bh += ry;
    }
    for (int k : quadrants) quadrant(k);
  };
  if (type == 75) {
    const auto [bw, bh] = inward({0, 1, 2, 3});
    // The central cross, one pixel more than the gap, within the area.
    copy_new(a, bw, 0, std::min(a.W - 2 * bw + 1, a.W - bw), a.H);
    copy_new(a, 0, bh, a.W, std::min(a.H - 2 * bh + 1, a.H - bh));
    return;
  }
  const bool diagonal = type != 78;  // top-left and bottom-right first
  const int first[2] = {diagonal ? 0 : 1, diagonal ? 3 : 2}, second[2] = {diagonal ? 1 : 0, diagonal ? 2 : 3};
  inward({first[0], first[1]});
  quadrant(first[0]);
  quadrant(first[1]);
  outward({second[0], second[1]}, type != 76);
}

// ---- the dispatch --------------------------------------------------------------------

void ZoVEViewVek::run_effect(int type, const Area &a) {
  if (type == 2 || type == 3) return effect_halves(a, type);
  if (type >= 4 && type <= 7) return effect_slide_out(a, type);
  if (type >= 8 && type <= 11) return effect_slide_diagonal(a, type);
  if (type == 12) return effect_box_out(a);
  if (type == 13) return effect_iris_open(a);
  if (type == 14) return effect_box_in(a);
  if (type == 15) return effect_iris_close(a);
  if (type >= 16 && type <= 19) return effect_slide_in(a, type);
  if (type >= 20 && type <= 23) return effect_corner_in(a, type);
  if (type >= 24 && type <= 29) return effect_strips(a, type);
  if (type >= 30 && type <= 33) return effect_line_wipe(a, type);
  if (type >= 34 && type <= 37) return effect_strip_by_strip(a, type);
  if (type == 38) return effect_checker(a, 8);
  if (type == 40) return effect_checker(a, 16);
  if (type == 39 || type == 41 || type == 43) return effect_sheared(a, type);
  if (type == 42) return effect_grid_stripes(a);
  if (type >= 44 && type <= 47) return effect_spiral(a, type);
  if (type == 48) return effect_interlace(a);
  if (type == 49) return effect_flash(a, pf::rop::Whiteness);
  if (type == 51) return effect_flash(a, pf::rop::Blackness);
  if (type == 50 || type == 52 || type == 64) return effect_random_cells(a, type);
  if (type >= 53 && type <= 56) return effect_blinds(a, type);
  if (type >= 57 && type <= 60) return effect_push(a, type);
  if (type == 61) return effect_opposite_push(a);
  if (type == 62 || type == 63) return effect_random_lines(a, type);
  if ((type >= 65 && type <= 70) || type == 79 || type == 80) return effect_band_wipe(a, type);
  if (type >= 71 && type <= 74) return effect_corner_box(a, type);
  if (type >= 75 && type <= 78) return effect_quadrants(a, type);
  if (type >= 81 && type <= 86) return effect_strip_wipe(a, type);
  copy_all(a);
}
