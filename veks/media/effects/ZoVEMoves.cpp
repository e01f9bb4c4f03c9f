// The effects in which pictures slide, split and push, or are wiped in bands
// and strips. A moving frame is put together in the window's backing image,
// which the screen shows only at the step's pause: no half-built frame is
// ever seen, and a step costs the copies of that one frame.
#include "platform/draw/dc.h"
#include "veks/media/effects/ZoVEViewVek.h"

#include <algorithm>

namespace {

// Strips across one direction of the area, slid or wiped along the other.
// Vertical strips divide the width (columns) and run along the height.
struct Strips {
  int bounds[41];
  int k;
};

}  // namespace

// ---- 1 halves split apart ----------------------------------------------------

void ZoVEViewVek::effect_halves(const Area &a, int type) {
  const int d = speed(), s2 = 2 * d + 1;
  HDC A = copy_of_old(a);
  const bool rows = type == 2;
  const int L = rows ? a.H : a.W, half = L / 2;
  for (int c = s2; c + s2 <= half; c += s2) {
    effect_pause(5000);
    if (rows) {
      copy_old(a, A, 0, 0, a.W, half - c, 0, c);
      copy_new(a, 0, half - c, a.W, 2 * c);
      copy_old(a, A, 0, half + c, a.W, a.H - half - c, 0, half);
    } else {
      copy_old(a, A, 0, 0, half - c, a.H, c, 0);
      copy_new(a, half - c, 0, 2 * c, a.H);
      copy_old(a, A, half + c, 0, a.W - half - c, a.H, half, 0);
    }
  }
  pf::deleteDC(A);
  copy_all(a);
}

// ---- 2 old picture slides out ---------------------------------------------

void ZoVEViewVek::effect_slide_out(const Area &a, int type) {
  const int s3 = 3 * speed() + 1;
  HDC A = copy_of_old(a);
  const int L = type <= 5 ? a.W : a.H;
  for (int o = 0; o < L; o += s3) {
    effect_pause(5000);
    switch (type) {
      case 4:  // right
        copy_new(a, 0, 0, o, a.H);
        copy_old(a, A, o, 0, a.W - o, a.H, 0, 0);
        break;
      case 5:  // left
        copy_old(a, A, 0, 0, a.W - o, a.H, o, 0);
        copy_new(a, a.W - o, 0, o, a.H);
        break;
      case 6:  // down
        copy_new(a, 0, 0, a.W, o);
        copy_old(a, A, 0, o, a.W, a.H - o, 0, 0);
        break;
      default:  // up
        copy_old(a, A, 0, 0, a.W, a.H - o, 0, o);
        copy_new(a, 0, a.H - o, a.W, o);
        break;
    }
  }
  pf::deleteDC(A);
  copy_all(a);
}

// ---- 3 old picture slides out diagonally ----------------------------------

void ZoVEViewVek::effect_slide_diagonal(const Area &a, int type) {
  const float f = speedf();
  const float ex = static_cast<float>(a.W) * 0.01f * f * 0.5f, ey = static_cast<float>(a.H) * 0.01f * f * 0.5f;
  // Without a speed the offsets would never grow.
  if (ex > 0 && ey > 0) {
    HDC A = copy_of_old(a);
    for (float ox = std::max(ex, 1.0f), oy = std::max(ey, 1.0f); static_cast<float>(a.W) > ox && static_cast<float>(a.H) > oy;
         ox += ex, oy += ey) {
      effect_pause(500);
      const int dx = static_cast<int>(ox), dy = static_cast<int>(oy);
      const bool right = type == 8 || type == 10, down = type == 8 || type == 9;
      // The old picture moved by (dx, dy), the rest of the area new.
      const int oldX = right ? dx : 0, oldY = down ? dy : 0;
      copy_old(a, A, oldX, oldY, a.W - dx, a.H - dy, right ? 0 : dx, down ? 0 : dy);
      copy_new(a, 0, down ? 0 : a.H - dy, a.W, dy);
      copy_new(a, right ? 0 : a.W - dx, oldY, dx, a.H - dy);
    }
    pf::deleteDC(A);
  }
  copy_all(a);
}

// ---- 4 new picture slides in ----------------------------------------------

void ZoVEViewVek::effect_slide_in(const Area &a, int type) {
  const int s2 = 2 * speed() + 1;
  const int L = type <= 17 ? a.W : a.H;
  for (int n = s2; n + s2 <= L; n += s2) {
    effect_pause(5000);
    switch (type) {
      case 16: copy_new_from(a, 0, 0, n, a.H, a.W - n, 0); break;
      case 17: copy_new_from(a, a.W - n, 0, n, a.H, 0, 0); break;
      case 18: copy_new_from(a, 0, 0, a.W, n, 0, a.H - n); break;
      default: copy_new_from(a, 0, a.H - n, a.W, n, 0, 0); break;
    }
  }
  copy_all(a);
}

// ---- 5 new picture slides in from a corner --------------------------------

void ZoVEViewVek::effect_corner_in(const Area &a, int type) {
  const float f = speedf();
  const float ex = static_cast<float>(a.W) * 0.01f * f * 0.25f, ey = static_cast<float>(a.H) * 0.01f * f * 0.25f;
  if (ex > 0 && ey > 0) {
    for (float w = std::max(ex, 1.0f), h = std::max(ey, 1.0f); static_cast<float>(a.W) > w && static_cast<float>(a.H) > h;
         w += ex, h += ey) {
      effect_pause(1000);
      const int iw = static_cast<int>(w), ih = static_cast<int>(h);
      const bool left = type == 20 || type == 22, top = type == 20 || type == 21;
      copy_new_from(a, left ? 0 : a.W - iw, top ? 0 : a.H - ih, iw, ih, left ? a.W - iw : 0, top ? a.H - ih : 0);
    }
  }
  copy_all(a);
}

// ---- strips ---------------------------------------------------------------

namespace {

// A rectangle of a strip: along runs in the slide direction, across the strip.
struct StripRect {
  bool vertical;  // strips divide the width; slides run down or up
  int x, y, w, h;
  StripRect(bool v, int alongStart, int alongLen, int acrossStart, int acrossLen) : vertical(v) {
    if (v) {
      x = acrossStart, w = acrossLen, y = alongStart, h = alongLen;
    } else {
      x = alongStart, w = alongLen, y = acrossStart, h = acrossLen;
    }
  }
};

}  // namespace

// ---- 6 strips with the new picture sliding in ------------------------------

void ZoVEViewVek::effect_strips(const Area &a, int type) {
  const int d = speed(), s2 = 2 * d + 1;
  const bool vertical = type == 24 || type == 26 || type == 28;
  // 27 and 29 divide the height but take their count from the width.
  const int countBy = vertical ? a.W : (type == 25 ? a.H : a.W);
  const int k = countBy <= 39 ? countBy : 40;
  Strips st{};
  st.k = k;
  split_steps(vertical ? a.W : a.H, k, st.bounds);
  const int L = vertical ? a.H : a.W;
  // The new picture's trailing slice of length n at the strip's leading edge,
  // or (from the far edge) its leading slice at the far end.
  auto slice = [&](int j, int n, bool fromFar) {
    const int across = st.bounds[j], len = st.bounds[j + 1] - st.bounds[j];
    const StripRect to(vertical, fromFar ? L - n : 0, n, across, len);
    const StripRect from(vertical, fromFar ? 0 : L - n, n, across, len);
    copy_new_from(a, to.x, to.y, to.w, to.h, from.x, from.y);
  };
  auto whole = [&](int j) {
    const StripRect r(vertical, 0, L, st.bounds[j], st.bounds[j + 1] - st.bounds[j]);
    copy_new(a, r.x, r.y, r.w, r.h);
  };
  if (type == 28 || type == 29) {
    for (int e = s2; e + s2 <= L; e += s2) {
      effect_pause(5000);
      for (int j = 0; j < k; ++j) slice(j, e, j % 2 == 1);
    }
    copy_all(a);
    return;
  }
  for (int e = s2; e + s2 <= L; e += s2) {
    effect_pause(5000);
    for (int j = 0; j < k; j += 2) slice(j, e, false);
  }
  for (int j = 0; j < k; j += 2) whole(j);
  if (type == 26 || type == 27) {
    // From the far edge: the uncovered length shrinks to at most 2d.
    for (int f = L - s2; f >= 0; f -= s2) {
      effect_pause(5000);
      for (int j = 1; j < k; j += 2) slice(j, L - f, true);
      if (f <= 2 * d) break;
    }
  } else {
    for (int e = s2; e + s2 <= L; e += s2) {
      effect_pause(5000);
      for (int j = 1; j < k; j += 2) slice(j, e, false);
    }
  }
  for (int j = 1; j < k; j += 2) whole(j);
}

// ---- 7 line wipes by columns -----------------------------------------------

void ZoVEViewVek::effect_line_wipe(const Area &a, int type) {
  const int k = a.W <= 9 ? a.W : 10;
  Strips st{};
  split_steps(a.W, k, st.bounds);
  const bool leftToRight = type == 30 || type == 31, downward = type == 30 || type == 32;
  const int arg = type == 30 ? 1 : 300;
  for (int n = 0; n < k; ++n) {
    const int j = leftToRight ? n : k - 1 - n;
    const int x = st.bounds[j], w = st.bounds[j + 1] - st.bounds[j];
    for (int i = 0; i < a.H; ++i) {
      if (i % 10 == 0) effect_pause(arg);
      copy_new(a, x, downward ? i : a.H - 1 - i, w, 1);
    }
  }
}

// ---- 8 strip by strip with a slide -----------------------------------------

void ZoVEViewVek::effect_strip_by_strip(const Area &a, int type) {
  const int s2 = 2 * speed() + 1;
  const bool vertical = type == 34 || type == 36;
  const int k = a.W <= 7 ? a.W : 8;
  Strips st{};
  split_steps(vertical ? a.W : a.H, k, st.bounds);
  const int L = vertical ? a.H : a.W;
  auto one = [&](int j, bool pauseBeforeWhole) {
    const int across = st.bounds[j], len = st.bounds[j + 1] - st.bounds[j];
    for (int n = s2; n + s2 <= L; n += s2) {
      effect_pause(3000);
      const StripRect to(vertical, 0, n, across, len), from(vertical, L - n, n, across, len);
      copy_new_from(a, to.x, to.y, to.w, to.h, from.x, from.y);
    }
    if (pauseBeforeWhole) effect_pause(3000);
    const StripRect r(vertical, 0, L, across, len);
    copy_new(a, r.x, r.y, r.w, r.h);
  };
  if (type == 34 || type == 35) {
    for (int j = 0; j < k; ++j) one(j, type == 34);
  } else {
    for (int j = 0; j < k; j += 2) one(j, false);
    for (int j = 1; j < k; j += 2) one(j, false);
  }
}

// ---- 9 blinds drawn line by line --------------------------------------------

void ZoVEViewVek::effect_blinds(const Area &a, int type) {
  const bool rows = type == 53 || type == 54;
  const int L = rows ? a.H : a.W;
  int k = L < 20 ? L : 20;
  if (k % 2) --k;
  if (k <= 0) {
    copy_all(a);
    return;
  }
  Strips st{};
  split_steps(L, k, st.bounds);
  const int n = st.bounds[1] - st.bounds[0];
  auto line = [&](int at) {
    if (rows)
      copy_new(a, 0, at, a.W, 1);
    else
      copy_new(a, at, 0, 1, a.H);
  };
  if (type == 53 || type == 55) {
    for (int i = 0; i < n; ++i) {
      effect_pause(30000);
      for (int j = 0; j < k; ++j) {
        if (st.bounds[j + 1] - st.bounds[j] < i + 1) break;
        line(st.bounds[j] + i);
      }
    }
  } else {
    for (int i = 1; i <= n; ++i) {
      effect_pause(30000);
      for (int j = k - 1; j >= 0; --j)
        if (st.bounds[j + 1] - st.bounds[j] >= i) line(st.bounds[j + 1] - i);
    }
  }
}

// ---- 10 push -------------------------------------------------------------------

void ZoVEViewVek::effect_push(const Area &a, int type) {
  const int s2 = 2 * speed() + 1;
  HDC A = copy_of_old(a);
  // The area is a window over the new and the old picture side by side.
  auto frame = [&](int p) {
    switch (type) {
      case 57:  // new | old, the window moving left
        copy_new_from(a, 0, 0, a.W - p, a.H, p, 0);
        copy_old(a, A, a.W - p, 0, p, a.H, 0, 0);
        break;
      case 58:  // old | new, moving right
        copy_old(a, A, 0, 0, a.W - p, a.H, p, 0);
        copy_new_from(a, a.W - p, 0, p, a.H, 0, 0);
        break;
      case 59:  // new above old, moving up
        copy_new_from(a, 0, 0, a.W, a.H - p, 0, p);
        copy_old(a, A, 0, a.H - p, a.W, p, 0, 0);
        break;
      default:  // old above new, moving down
        copy_old(a, A, 0, 0, a.W, a.H - p, 0, p);
        copy_new_from(a, 0, a.H - p, a.W, p, 0, 0);
        break;
    }
  };
  const int L = type <= 58 ? a.W : a.H;
  if (type == 57 || type == 59) {
    for (int p = L; p > 0; p -= s2) {
      effect_pause(15000);
      frame(p);
    }
  } else {
    for (int p = 0; p < L; p += s2) {
      effect_pause(15000);
      frame(p);
    }
  }
  pf::deleteDC(A);
  copy_all(a);
}

// ---- 11 opposite push ----------------------------------------------------------

void ZoVEViewVek::effect_opposite_push(const Area &a) {
  const int s3 = 3 * speed() + 1;
  HDC A = copy_of_old(a);
  const int half = a.H / 2, lower = a.H - half;
  for (int o = 0; o < a.W; o += s3) {
    effect_pause(7000);
    copy_old(a, A, 0, 0, a.W - o, half, o, 0);
    copy_new_from(a, a.W - o, 0, o, half, 0, 0);
    copy_new_from(a, 0, half, o, lower, a.W - o, half);
    copy_old(a, A, o, half, a.W - o, lower, 0, half);
  }
  pf::deleteDC(A);
  copy_all(a);
}

// ---- 12 wipes in bands of one hundredth --------------------------------------

void ZoVEViewVek::effect_band_wipe(const Area &a, int type) {
  const bool columns = type == 65 || type == 66 || type == 70 || type == 80;
  const int L = columns ? a.W : a.H;
  const int t = std::max(L / 100, 1);
  const int arg = type <= 68 ? 4285 : 6000;
  auto band = [&](int from, int len) {
    if (len <= 0) return;
    if (columns)
      copy_new(a, from, 0, len, a.H);
    else
      copy_new(a, 0, from, a.W, len);
  };
  if (type >= 65 && type <= 68) {
    const bool fromStart = type == 65 || type == 67;
    const int count = L / t;
    for (int k = 0; k < count; ++k) {
      effect_pause(arg);
      band(fromStart ? k * t : L - (k + 1) * t, t);
    }
    effect_pause(arg);
    const int rest = L - t * count;
    if (rest >= 1) band(fromStart ? t * count : 0, rest);
    return;
  }
  if (type == 69 || type == 70) {
    const int half = L / 2, count = half / t;
    for (int k = 0; k < count; ++k) {
      effect_pause(arg);
      band(half - (k + 1) * t, t);
      band(half + k * t, t);
    }
    effect_pause(arg);
    band(0, half - t * count);
    band(half + t * count, L - half - t * count);
    return;
  }
  const int count = (L / 2) / t;
  for (int k = 0; k < count; ++k) {
    effect_pause(arg);
    band(k * t, t);
    band(L - (k + 1) * t, t);
  }
  effect_pause(arg);
  if (L - L / 2 - t * count >= 1) band(t * count, L - 2 * t * count);
}

// ---- 13 strip wipes ------------------------------------------------------------

void ZoVEViewVek::effect_strip_wipe(const Area &a, int type) {
  const bool vertical = type == 81 || type == 83 || type == 85;
  const int across = vertical ? a.W : a.H;
  const int k = across <= 39 ? across : 40;
  Strips st{};
  split_steps(across, k, st.bounds);
  const int L = vertical ? a.H : a.W;
  // Without a speed the wipe would not move.
  const int q = std::max(2 * ((speed() + 1) / 2), 2);
  auto band = [&](int parity, int from, int len) {
    if (len <= 0) return;
    for (int j = parity; j < k; j += 2) {
      const StripRect r(vertical, from, len, st.bounds[j], st.bounds[j + 1] - st.bounds[j]);
      copy_new(a, r.x, r.y, r.w, r.h);
    }
  };
  if (type == 85 || type == 86) {
    int p = 0;
    for (; p + q < L; p += q) {
      effect_pause(400);
      band(0, p, q);
      band(1, L - p - q, q);
    }
    band(0, p, L - p);
    band(1, 0, L - p);
    return;
  }
  int p = 0;
  for (; p + q <= L; p += q) {
    effect_pause(300);
    band(0, p, q);
  }
  band(0, p, L - p);
  if (type == 83 || type == 84) {
    int b = L - q;
    for (; b >= 0; b -= q) {
      effect_pause(300);
      band(1, b, q);
    }
    band(1, 0, b + q);
  } else {
    for (p = 0; p + q <= L; p += q) {
      effect_pause(300);
      band(1, p, q);
    }
    band(1, p, L - p);
  }
}
