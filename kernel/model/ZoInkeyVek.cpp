/*
 * Keeps one line of text in a buffer of maxLength_ + 1 bytes and edits, draws, copies and saves
 * it. The controller passes key presses to write_text, which changes text_ and cursor_ and asks
 * for a repaint. display measures the text and leaves its origin in textX_ and textY_, which
 * cursor_clear and the next mouse press rely on. cursor_ is a byte offset that the editor moves by
 * whole characters, so a double-byte character is not split. The font object is a cache built from
 * name, size and style, and code that changes these has to drop it.
 */
#include "kernel/model/ZoInkeyVek.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoSimpleVekImpl.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/model/ZoVekView.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "platform/base/text.h"
#include "wrapper/NxColor.h"
#include "wrapper/NxDraw.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFont.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxRectangle.h"
#include "wrapper/NxSystemFont.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
bool lead(unsigned char c) { return pf::isLeadByte(c); }
// Second bytes overlap ASCII: 0x41 is the letter A but also a valid trail byte. A byte can
// therefore be classed only by knowing where its character starts.
bool trail(unsigned char c) { return (c >= 0x40 && c <= 0x7e) || (c >= 0x80 && c <= 0xfc); }
// Under the Japanese code page the single-byte characters are ASCII and the
// half-width kana; under the Western one every byte from the blank on but
// DEL is a character (accented letters included).
bool printable(unsigned char c) {
  if (!pf::isJapanese()) return c >= 32 && c != 127;
  return (c >= 32 && c <= 126) || (c >= 161 && c <= 223);
}
}  // namespace

ZoInkeyVek::ZoInkeyVek() = default;

ZoInkeyVek::~ZoInkeyVek() {
  delete font_;
  delete foreground_;
  FreeString(&fontName_);
  delete[] text_;
}

const char *ZoInkeyVek::get_class_name() { return "ZoInkeyVek"; }
ZoSimpleVek *ZoInkeyVek::basic_copy() { return new ZoInkeyVek; }
ZoSimpleController *ZoInkeyVek::default_controller() { return new ZoInkeyController; }

// Resets the passing state of editing and frees the font name, so callers run it before they set a
// name: initialize fills in the default one and single_copy takes the source's.
void ZoInkeyVek::prim_init() {
  focus_ = 0;
  pending_ = 0;
  clickPending_ = 0;
  FreeString(&fontName_);
}

char ZoInkeyVek::initialize() {
  prim_init();
  fontSize_ = NxGetDefaultFontSize();
  SetNewString(&fontName_, const_cast<char *>(NxGetDefaultFontName()));
  fontStyle_ = 0;
  defaultSize_ = 0;
  delete foreground_;
  foreground_ = new NxColor(0, 0, 0);
  return 1;
}

// Pointers are nulled once deleted, so the destructor can run the same deletes again afterwards.
char ZoInkeyVek::release() {
  delete[] text_;
  text_ = nullptr;
  FreeString(&fontName_);
  drop_font();
  delete foreground_;
  foreground_ = nullptr;
  return 1;
}

// The limit, the input mode and the buffer have to be in place before set_string, which cuts,
// filters and copies by them. A maxLength of 300 becomes 255 with a 256-byte buffer; a negative
// one becomes 0 and leaves room for the terminator alone.
char ZoInkeyVek::init_vek(int maxLength, int layout, int inputMode, char flag, char underline, char *text) {
  maxLength_ = std::clamp(maxLength, 0, 255);
  layout_ = layout;
  inputMode_ = inputMode;
  spare2_ = flag;
  underline_ = underline;
  delete[] text_;
  text_ = new char[std::size_t(maxLength_) + 1]();
  cursor_ = 0;
  set_string(text);
  return 1;
}

int ZoInkeyVek::length() const { return text_ ? int(std::strlen(text_)) : 0; }

// Input mode 1 keeps only double-byte characters, mode 2 only printable single bytes, and other
// modes keep both without testing single bytes. With n 3 and a source of two letters and a pair,
// the pair would be cut, so 2 is returned. A null source gives an empty string. The caller frees
// *out.
int ZoInkeyVek::mk_string(char **out, int n, char *source) {
  std::string kept;
  const int limit = source ? std::min<int>(n, int(std::strlen(source))) : 0;
  for (int i = 0; i < limit; ++i) {
    const auto c = static_cast<unsigned char>(source[i]);
    if (lead(c)) {
      // A character cut by the length goes with everything after it.
      if (i + 1 >= limit) {
        if (inputMode_ == 2) continue;
        break;
      }
      if (inputMode_ != 2) kept.append(source + i, 2);
      ++i;
      continue;
    }
    if (inputMode_ == 1) continue;
    if (inputMode_ == 2 && !printable(c)) continue;
    kept.push_back(char(c));
  }
  *out = NewString(kept.c_str());
  return int(kept.size());
}

void ZoInkeyVek::set_string(char *text) {
  if (!text_) {
    text_ = new char[std::size_t(maxLength_) + 1]();
  }
  if (!text) {
    text_[0] = 0;
    cursor_ = 0;
    return;
  }
  char *made = nullptr;
  const int n = mk_string(&made, maxLength_, text);
  // The filter returns at most maxLength_ bytes, so text and terminator fit the buffer. Because it
  // works into a separate string, text may even be this vek's own text_.
  std::memcpy(text_, made, std::size_t(n) + 1);
  FreeString(&made);
  cursor_ = n;
}

void ZoInkeyVek::set_underline(char shown) { underline_ = shown; }

void ZoInkeyVek::drop_font() {
  delete font_;
  font_ = nullptr;
}

// Builds the font on first use and keeps it; the vek owns the result. A change of name, size or
// style shows only after drop_font, since a cached font is returned as it is.
NxFont *ZoInkeyVek::get_font() {
  if (!font_) font_ = new NxFont(fontName_ ? fontName_ : NxGetDefaultFontName(), fontSize_, fontStyle_);
  return font_;
}

// Takes over the name, size and style but does not keep the caller's font object. The result is 0
// for a null font and also when nothing would change, in which case no repaint is asked for.
char ZoInkeyVek::set_font(NxFont *font) {
  if (!font) return 0;
  if (font->GetFontSize() == fontSize_ && font->GetStyle() == fontStyle_ &&
      CompareStringA(font->GetFontName(), fontName_))
    return 0;
  fontSize_ = font->GetFontSize();
  fontStyle_ = font->GetStyle();
  SetNewString(&fontName_, const_cast<char *>(font->GetFontName()));
  drop_font();
  redisplay();
  return 1;
}

NxColor *ZoInkeyVek::get_foreground() { return foreground_; }

// Copies the colour values and stores no pointer to the caller's object. It does not repaint, so
// the new colour shows at the next drawing.
char ZoInkeyVek::set_foreground(NxColor *color) {
  unsigned short r = 0, g = 0, b = 0;
  if (!color || !color->GetRGB(&r, &g, &b)) return 0;
  if (!foreground_) foreground_ = new NxColor(r, g, b);
  else foreground_->SetRGB(r, g, b);
  return 1;
}

char ZoInkeyVek::set_Gproperties(NxGraphicContext *gc) {
  if (!gc) return 0;
  if (foreground_) gc->SetForeground(foreground_);
  return gc->SetFont(get_font());
}

// Selecting turns the text cursor on and deselecting turns it off; in between, the controller
// switches the same flag as the pointer enters and leaves.
char ZoInkeyVek::pre_userhooks(ZOOPERATIONTYPE code, void *) {
  if (code == ZOOP_SELECT) focus_ = 1;
  if (code == ZOOP_DESELECT) focus_ = 0;
  return 1;
}

// Editing.

int ZoInkeyVek::step_back(int at) const {
  if (at <= 0) return 0;
  // Walk from the start, so that a trail byte is never taken for a lead.
  int i = 0, last = 0;
  // last stays one character behind i. For a single byte followed by a pair, stepping back from 3
  // moves i through 0, 1 and 3 and returns 1, the start of the pair.
  while (i < at) {
    last = i;
    const auto c = static_cast<unsigned char>(text_[i]);
    i += lead(c) && text_[i + 1] && trail(static_cast<unsigned char>(text_[i + 1])) ? 2 : 1;
  }
  return last;
}

// Expects at on a character boundary. A lead byte without a valid trail byte counts as one byte,
// and the result never passes the end of the text.
int ZoInkeyVek::step_forward(int at) const {
  const int n = length();
  if (at >= n) return n;
  const auto c = static_cast<unsigned char>(text_[at]);
  return std::min(n, at + (lead(c) && at + 1 < n && trail(static_cast<unsigned char>(text_[at + 1])) ? 2 : 1));
}

// Does not check for room; write_text does that before calling. The tail moves together with its
// terminator: in "abcd" with the cursor at 1 and n 2, four bytes ("bcd" and the zero) move from 1
// to 3.
void ZoInkeyVek::insert(const char *bytes, int n) {
  const int len = length();
  std::memmove(text_ + cursor_ + n, text_ + cursor_, std::size_t(len - cursor_) + 1);
  std::memcpy(text_ + cursor_, bytes, std::size_t(n));
  cursor_ += n;
}

// The range must lie within the text. cursor_ is left alone: deleting forward wants it where it
// is, while backspace sets it itself.
void ZoInkeyVek::remove(int from, int n) {
  const int len = length();
  std::memmove(text_ + from, text_ + from + n, std::size_t(len - from - n) + 1);
}

void ZoInkeyVek::redraw() {
  clear(nullptr);
  redisplay();
}

void ZoInkeyVek::updateView(int) { redraw(); }

// The order of the tests matters: a waiting lead byte claims the next character first, then come
// printable characters, then a new lead byte, and only what is left is treated as an editing
// command.
int ZoInkeyVek::write_text(unsigned code, char character) {
  if (!text_) return -1;
  const auto c = static_cast<unsigned char>(character);
  const int len = length();
  // The first half of a double-byte character arrived in an earlier call. It is forgotten before
  // the second is tested, so a bad trail byte drops both. A pair needs two free bytes: with a
  // maximum of 10 it is accepted at length 8 and refused at 9.
  if (pending_) {
    const char first = char(pending_);
    pending_ = 0;
    if (!trail(c) || len >= maxLength_ - 1) return -1;
    if (inputMode_ == 2) return 0;
    const char pair[2] = {first, character};
    insert(pair, 2);
    redraw();
    return 0;
  }
  // The blank and the digits of the numeric block come with key codes of
  // their own; what counts is the character.
  if (printable(c)) {
    // Mode 1 takes double-byte characters only, so a single one is swallowed as handled, even when
    // the text is full.
    if (inputMode_ == 1) return 0;
    if (len >= maxLength_) return -1;
    insert(&character, 1);
    redraw();
    return 0;
  }
  if (lead(c)) {
    pending_ = c;
    return 0;
  }
  // The old cursor has to be wiped before cursor_ changes, because cursor_clear works out its area
  // from cursor_.
  auto moveTo = [&](int to) {
    if (focus_) cursor_clear();
    cursor_ = to;
    if (focus_) redisplay();
    return 0;
  };
  // Removes the whole character at the given offset, one byte or two; the cursor then stands
  // before the character that followed.
  auto removeAt = [&](int at) {
    const int end = step_forward(at);
    remove(at, end - at);
    redraw();
    return 0;
  };
  // Backspace comes as its own key code or as character 8 under code 32639. After a single byte
  // and a pair the cursor is at 3; step_back gives 1, two bytes go and the cursor ends at 1.
  if (code == 264 || (code == 32639 && c == 8)) {
    if (cursor_ == 0) return -1;
    const int from = step_back(cursor_);
    remove(from, cursor_ - from);
    cursor_ = from;
    redraw();
    return 0;
  }
  // Under code 32639 the character picks the command in the second switch; for other codes the key
  // code alone decides.
  if (code != 32639) {
    switch (code) {
      case 269: return 0;
      case 283: redisplay(); return 0;
      case 291: return moveTo(len);
      case 292: return moveTo(0);
      case 293:
      case 294: return cursor_ == 0 ? -1 : moveTo(step_back(cursor_));
      case 295:
      case 296: return cursor_ >= len ? -1 : moveTo(step_forward(cursor_));
      case 302: return cursor_ >= len ? -1 : removeAt(cursor_);
      default: return -1;
    }
  }
  // These are control characters, Ctrl-A being 1 and Ctrl-E 5: they go to the start and the end,
  // step back and forward, and delete at the cursor, as the key codes above do.
  switch (c) {
    case 1: return moveTo(0);
    case 5: return moveTo(len);
    case 2:
    case 16: return cursor_ == 0 ? -1 : moveTo(step_back(cursor_));
    case 6:
    case 14: return cursor_ >= len ? -1 : moveTo(step_forward(cursor_));
    case 4: return cursor_ >= len ? -1 : removeAt(cursor_);
    case 11:
      // Ending the text here drops everything from the cursor on, and cursor_ stays valid because
      // it is now the end.
      text_[cursor_] = 0;
      redraw();
      return 0;
    case 21:
      text_[0] = 0;
      // The cursor has to go back with the text, or it would point past the terminator and later
      // moves would work on stale bytes.
      cursor_ = 0;
      redraw();
      return 0;
    case 27: redisplay(); return 0;
    case 10:
    case 13: return 0;
    default: return -1;
  }
}

// Drawing.

char ZoInkeyVek::display() {
  ZoSimpleVek::display();
  if (!view || !text_) return 1;
  NxGraphicContext *gc = view->GetGraphicContext();
  NxDraw *draw = view->GetDraw();
  NxFont *font = get_font();
  if (!gc || !draw || !font) return 1;
  NxRectangle *in = view->GetInsetRegion();
  const int iw = int(in->Width()), ih = int(in->Height());
  const int height = font->GetHeight();
  if (clickPending_) {
    clickPending_ = 0;
    const int x = clickX_ - textX_;
    if (x < 0) {
      clickPosition_ = 0;
    } else {
      clickPosition_ = length();
      for (int at = 0; at < length(); at = step_forward(at)) {
        std::string upTo(text_, std::size_t(step_forward(at)));
        if (font->GetWidth(upTo.c_str()) > x) {
          clickPosition_ = at;
          break;
        }
      }
    }
  }
  const int width = *text_ ? font->GetWidth(text_) : 0;
  // Layout 1 centres, 2 aligns right with a margin of 3, and others start at 3. In a width of 100,
  // a text 40 wide starts at 30, 57 or 3. A text wider than the view can start at a negative x.
  int x = layout_ == 1 ? (iw - width) / 2 : layout_ == 2 ? iw - width - 3 : 3;
  const int y = ih / 2 - height / 2;
  // Kept for cursor_clear and for judging mouse presses, both of which need the position of the
  // text as last drawn.
  textX_ = std::int16_t(x);
  textY_ = std::int16_t(y);
  if (*text_) draw->DrawTextA(x, y, text_);
  // The text cursor is left out of printouts and of veks that are insensitive, unselected or
  // without focus.
  if (impl->selected && focus_ && impl->sensitive && !zodesk::printMode()) {
    std::string before(text_, std::size_t(cursor_));
    const int w = before.empty() ? 0 : font->GetWidth(before.c_str());
    const int h = height / 2;
    // The cursor takes the inverse of the background so that it stands out: on white, which is
    // also assumed when no background is set, it is black.
    unsigned short br = 255, bg = 255, bb = 255;
    if (NxColor *back = view->GetBackground()) back->GetRGB(&br, &bg, &bb);
    NxColor inverse(255 - br, 255 - bg, 255 - bb);
    NxColor *oldFore = gc->GetForeground();
    // The old colour is remembered by value, and a new colour object puts it back once the cursor
    // is drawn.
    unsigned short fr = 0, fg = 0, fb = 0;
    if (oldFore) oldFore->GetRGB(&fr, &fg, &fb);
    const NXDRAWMODETYPE mode = gc->GetDrawMode();
    gc->SetDrawMode(NXDRAWMODE_COPY);
    gc->SetForeground(&inverse);
    // The cursor is an upright line with a short bar across its top. With x 3 and 20 pixels of
    // text before it, the line is at 24 and the bar runs from 23 to 26. When the position falls
    // outside the view, the cursor is held at the nearer edge, so a long text still shows one.
    int lineX = x + w + 1, barFrom = x + w, barTo = x + w + 3;
    if (x + w < 0) {
      lineX = 2, barFrom = 1, barTo = 4;
    } else if (x + w > iw) {
      lineX = iw - 1, barFrom = iw - 3, barTo = iw;
    }
    draw->DrawLine(lineX, y + 1, lineX, y + h + 2);
    draw->DrawLine(barFrom, y, barTo, y);
    NxColor restored(fr, fg, fb);
    gc->SetForeground(&restored);
    gc->SetDrawMode(mode);
  }
  if (underline_) {
    NxColor white(255, 255, 255), black(0, 0, 0);
    gc->SetForeground(&white);
    draw->DrawLine(0, underlineY_ + 2, iw, underlineY_ + 2);
    gc->SetForeground(&black);
    draw->DrawLine(0, underlineY_ + 3, iw, underlineY_ + 3);
    // The underline leaves black in the context; this puts the text's own colour back.
    if (foreground_) gc->SetForeground(foreground_);
  }
  return 1;
}

void ZoInkeyVek::cursor_clear() {
  if (!view || !text_) return;
  NxFont *font = get_font();
  NxRectangle *in = view->GetInsetRegion();
  const int iw = int(in->Width());
  std::string before(text_, std::size_t(cursor_));
  const int w = before.empty() || !font ? 0 : font->GetWidth(before.c_str());
  const int h = font ? font->GetHeight() / 2 : 0;
  // Mirrors the horizontal placing in display, with a pixel to spare on the left: if the text
  // before the cursor ends at 23, the area covers 22 to 26 and the bar 23 to 26. The two edge
  // cases match those of display, so a change there has to be made here too.
  int x = textX_ + w - 1, width = 5;
  if (textX_ + w < 0) x = 0, width = 6;
  else if (textX_ + w > iw) x = iw - 4;
  NxRectangle area(in->X() + x, in->Y() + textY_ - 1, unsigned(width), unsigned(h + 2));
  clear(&area);
}

// Copies.

void ZoInkeyVek::take_settings(ZoInkeyVek *from) {
  // Strings, colour and text are duplicated below, so the two veks share no memory and either may
  // be destroyed first.
  maxLength_ = from->maxLength_;
  cursor_ = from->cursor_;
  layout_ = from->layout_;
  inputMode_ = from->inputMode_;
  underline_ = from->underline_;
  fontSize_ = from->fontSize_;
  fontStyle_ = from->fontStyle_;
  defaultSize_ = from->defaultSize_;
  SetNewString(&fontName_, from->fontName_);
  unsigned short r = 0, g = 0, b = 0;
  if (from->foreground_ && from->foreground_->GetRGB(&r, &g, &b)) {
    delete foreground_;
    foreground_ = new NxColor(r, g, b);
  }
  delete[] text_;
  text_ = new char[std::size_t(maxLength_) + 1]();
  // The new buffer is zeroed and strncpy writes at most maxLength_ bytes, so the last byte remains
  // a terminator even for a text of full length.
  if (from->text_) std::strncpy(text_, from->text_, std::size_t(maxLength_));
  cursor_ = std::min(cursor_, length());
  spare2_ = 1;
  focus_ = 0;
  pending_ = 0;
  // A font cached earlier would still have the old name, size and style.
  drop_font();
}

ZoSimpleVek *ZoInkeyVek::single_copy() {
  auto *copy = dynamic_cast<ZoInkeyVek *>(ZoSimpleVek::single_copy());
  if (!copy) return nullptr;
  // Must come before take_settings, as it frees the font name that take_settings sets.
  copy->prim_init();
  copy->take_settings(this);
  return copy;
}

void ZoInkeyVek::set_vek(ZoInkeyVek *source) {
  // A vek given itself is skipped: take_settings replaces the text buffer before copying, so the
  // text would be lost.
  if (source && source != this) take_settings(source);
}

// Pairs the field tags with names for the tag table. The tags and the table name, with its capital
// K, have to agree with those in Save and Load. Tag 3001 carries the whole font in the common
// format, while the native format splits it into 2004 to 2006.
char ZoInkeyVek::tag_entry(ZoTagList *tags) {
  if (!ZoSimpleVek::tag_entry(tags)) return 0;
  static const struct {
    int tag;
    const char *field;
  } fields[] = {{2001, "IconString"},   {2002, "IconCurrent"},          {2003, "IconMaxlen"},
                {3001, "IconFont"},     {2004, "IconFontNm"},           {2005, "IconFontSize"},
                {2006, "IconFontStyle"}, {2007, "IconLayout"},          {2008, "IconInpmode"},
                {2009, "IconIisDispUnderline"}, {2010, "IconFontDefaultSizeSw"}, {2011, "Foreground"}};
  for (const auto &f : fields)
    if (!tags->entry(f.tag, const_cast<char *>(f.field), const_cast<char *>("ZoInKeyVek"))) return 0;
  return 1;
}

// The controller.

ZoInkeyController::~ZoInkeyController() = default;

// Lets through only the listed key codes and 352 to 361, and only while the vek is selected. The
// result is 1 in every case, so a refusal by the editor is not passed on.
char ZoInkeyController::key_press(NxEvent *e) {
  auto *v = static_cast<ZoInkeyVek *>(get_vek());
  if (!v || !v->isSelected()) return 1;
  unsigned code = 0;
  char ch = 0;
  if (!e->GetChar(&code, &ch)) return 1;
  switch (code) {
    case 264: case 269: case 288: case 291: case 292: case 293: case 295: case 302: case 32639: break;
    default:
      if (code < 352 || code > 361) return 1;
  }
  v->write_text(code, ch);
  return 1;
}

char ZoInkeyController::enter_notify(NxEvent *) {
  auto *v = static_cast<ZoInkeyVek *>(get_vek());
  if (v && v->isSelected()) {
    v->focus_ = 1;
    v->redisplay();
  }
  return 1;
}

char ZoInkeyController::leave_notify(NxEvent *) {
  auto *v = static_cast<ZoInkeyVek *>(get_vek());
  if (v && v->isSelected()) {
    // Focus goes first so that the repaint draws no cursor; cursor_clear then wipes the one still
    // showing.
    v->focus_ = 0;
    v->cursor_clear();
    v->redisplay();
  }
  return 1;
}

char ZoInkeyController::button_press(NxEvent *e) {
  auto *v = static_cast<ZoInkeyVek *>(get_vek());
  if (!v) return 1;
  // With either modifier the press is left to the base controller and does not count as a press on
  // the text.
  if (e->IsModifier(0x110) || e->IsModifier(0x111)) return ZoSimpleController::button_press(e);
  text_press(e);
  return 1;
}

void ZoInkeyController::text_press(NxEvent *e) {
  auto *v = static_cast<ZoInkeyVek *>(get_vek());
  if (!v) return;
  v->clickPending_ = 0;
  if (!v->text_ || e->GetButton() != 1 || !v->get_view()) return;
  NxRectangle *in = v->get_view()->GetInsetRegion();
  // Made relative to the inset region, as textX_ and textY_ are.
  v->clickX_ = e->GetRootX() - in->X();
  v->clickY_ = e->GetRootY() - in->Y();
  // Without a font the text has not been measured yet, so the press is ignored. Otherwise it has
  // to fall on the line as last drawn: with textY_ 10 and a font size of 12, heights 10 to 22
  // count.
  if (v->font_ && v->clickY_ >= v->textY_ && v->clickY_ <= v->textY_ + v->fontSize_) {
    v->clickPending_ = 1;
    v->cursor_clear();
    v->redisplay();
  }
}

// Saved fields.

// A text entry's own record holds the text fields: in the native format
// behind an item 1, as the icon vek writes them; in the common format as
// their own section after the base vek's.
char ZoInkeyVek::local_save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  if (save->GetSaveMode() == ZO_COMMON_WRITE) return Save(save);
  // Two end marks are nested here: Save closes the text fields with kTextEnd, then -2 closes the
  // record around them.
  return save->VekWrite(1) && Save(save) && save->ClassEndWrite(-2);
}

char ZoInkeyVek::local_load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // Files of the old layout hold no text fields in this class's record.
  if (save->GetVersionX()) return ZoSimpleVek::local_load(save);
  if (save->GetSaveMode() == ZO_COMMON_READ) return Load(save);
  return ZoReadClassFields(save,
                           [&](int tag) -> char {
                             if (tag == 1) return save->DtypeRead() && Load(save);
                             return save->VekRead(nullptr);
                           }) &&
         save->ClassEndRead();
}

namespace {
constexpr int kTextEnd = -5;
}  // namespace

char ZoInkeyVek::Save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // Black, or no colour at all, is left out of the native format, because Load falls back to black
  // for a vek without a colour.
  const int black = !foreground_ || [&] {
    unsigned short r = 0, g = 0, b = 0;
    return foreground_->GetRGB(&r, &g, &b) && !r && !g && !b;
  }();
  // The common format writes each field whatever its value, after the base vek's own section,
  // which ends with -6. The tag table is set for the text fields only and reset afterwards.
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
    NxFont font(fontName_ ? fontName_ : NxGetDefaultFontName(), fontSize_, fontStyle_);
    NxColor colour(0, 0, 0);
    return ZoSimpleVek::local_save(save) && save->ClassEndWrite(-6) &&
           save->SetTagTable(const_cast<char *>("ZoInKeyVek")) && save->VekWrite(text_, 2001, ZO_STRING) &&
           save->VekWrite(&cursor_, 2002, ZO_INT) && save->VekWrite(&maxLength_, 2003, ZO_INT) &&
           save->VekWrite(&font, 3001, ZO_SAVE_FONT) && save->VekWrite(&layout_, 2007, ZO_INT) &&
           save->VekWrite(&inputMode_, 2008, ZO_INT) && save->VekWrite(&underline_, 2009, ZO_BOOLEAN) &&
           save->VekWrite(&defaultSize_, 2010, ZO_BOOLEAN) &&
           save->VekWrite(foreground_ ? foreground_ : &colour, 2011, ZO_SAVE_COLOR) && save->ClassEndWrite(-2) &&
           save->ResetTagTable();
  }
  // The native format writes only what differs from the defaults. A text "abc" with the cursor at
  // 3, a maximum of 20 and all else default gives tags 2001, 2002 and 2003 and then the end mark.
  if (text_ && *text_ && !save->VekWrite(text_, 2001, ZO_STRING)) return 0;
  if (cursor_ && !save->VekWrite(&cursor_, 2002, ZO_INT)) return 0;
  if (maxLength_ && !save->VekWrite(&maxLength_, 2003, ZO_INT)) return 0;
  if (fontName_ && !CompareStringA(fontName_, NxGetDefaultFontName()) && !save->VekWrite(fontName_, 2004, ZO_STRING))
    return 0;
  if (fontSize_ != NxGetDefaultFontSize() && !save->VekWrite(&fontSize_, 2005, ZO_INT)) return 0;
  if (fontStyle_ && !save->VekWrite(&fontStyle_, 2006, ZO_INT)) return 0;
  if (layout_ && !save->VekWrite(&layout_, 2007, ZO_INT)) return 0;
  if (inputMode_ && !save->VekWrite(&inputMode_, 2008, ZO_INT)) return 0;
  if (underline_ && !save->VekWrite(&underline_, 2009, ZO_BOOLEAN)) return 0;
  if (defaultSize_ && !save->VekWrite(&defaultSize_, 2010, ZO_BOOLEAN)) return 0;
  if (!black && !save->VekWrite(foreground_, 2011, ZO_SAVE_COLOR)) return 0;
  return save->ClassEndWrite(kTextEnd);
}

char ZoInkeyVek::Load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  // Text and colour are held here until finish, since the maximum length and input mode that
  // filter the text may be read after it.
  char *text = nullptr;
  NxColor *colour = nullptr;
  fontStyle_ = 0;
  fontSize_ = NxGetDefaultFontSize();
  // Each exit from here on goes through finish, failures included, so even a broken record leaves
  // a terminated text, a font name, a colour and a cursor within the text.
  auto finish = [&](char ok) {
    // A length from the file is held to what a text may have.
    maxLength_ = std::clamp(maxLength_, 0, 255);
    delete[] text_;
    text_ = new char[std::size_t(maxLength_) + 1]();
    // Saved first because set_string moves the cursor to the end of the text.
    const int cursor = cursor_;
    set_string(text);
    // The cursor stays on a character boundary.
    const int limit = std::clamp(cursor, 0, length());
    int at = 0;
    // For a single byte followed by a pair and a stored cursor of 2, the walk reaches 1, sees that
    // the next step would land on 3 and stops at 1.
    while (at < limit) {
      const int next = step_forward(at);
      if (next > limit) break;
      at = next;
    }
    cursor_ = at;
    FreeString(&text);
    if (!fontName_) SetNewString(&fontName_, const_cast<char *>(NxGetDefaultFontName()));
    drop_font();
    if (colour) {
      delete foreground_;
      foreground_ = colour;
    } else if (!foreground_) {
      foreground_ = new NxColor(0, 0, 0);
    }
    return ok;
  };
  if (save->GetVersionX()) {
    // The old layout is a fixed block: six 4-byte numbers, two flag bytes at 24 and 25, then three
    // 2-byte colour values from 26.
    unsigned char block[32];
    std::int32_t end = 0;
    if (!save->Read10(block, sizeof block)) return finish(0);
    // Puts a number together from its lowest byte up, whatever the byte order of the machine: 2C
    // 01 00 00 gives 300, which finish would cut to 255 for a maximum length.
    auto le = [&](int at, int n) {
      std::uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = (v << 8) | block[at + i];
      return v;
    };
    cursor_ = std::int32_t(le(0, 4));
    maxLength_ = std::int32_t(le(4, 4));
    fontSize_ = std::int32_t(le(8, 4));
    fontStyle_ = std::int32_t(le(12, 4));
    layout_ = std::int32_t(le(16, 4));
    inputMode_ = std::int32_t(le(20, 4));
    underline_ = char(block[24]);
    defaultSize_ = char(block[25]);
    colour = new NxColor(std::uint16_t(le(26, 2)), std::uint16_t(le(28, 2)), std::uint16_t(le(30, 2)));
    char *name = nullptr;
    // The text, the font name and the end mark follow the block in this order; any other end value
    // makes the load fail.
    const char ok = load_string(&text, save) && load_string(&name, save) && save->Read10Int(&end, 0) && end == kTextEnd;
    if (name) {
      FreeString(&fontName_);
      fontName_ = name;
    }
    return finish(ok);
  }
  if (save->GetSaveMode() == ZO_COMMON_READ) {
    if (!ZoSimpleVek::local_load(save) || !save->SetTagTable(const_cast<char *>("ZoInKeyVek"))) return finish(0);
    const char read = ZoReadClassFields(save, [&](int tag) -> char {
      switch (tag) {
        // Freed first in case the tag occurs twice; the last text read wins.
        case 2001: FreeString(&text); return save->VekRead(&text, ZO_STRING);
        case 2002: return save->VekRead(&cursor_, ZO_INT);
        case 2003: return save->VekRead(&maxLength_, ZO_INT);
        case 3001: {
          NxFont *font = nullptr;
          const char ok = save->VekRead(&font, ZO_SAVE_FONT);
          if (ok && font) {
            SetNewString(&fontName_, const_cast<char *>(font->GetFontName()));
            fontSize_ = font->GetFontSize();
            fontStyle_ = font->GetStyle();
          }
          // Only its name, size and style were needed, and the font read here belongs to this
          // code.
          delete font;
          return ok;
        }
        case 2007: return save->VekRead(&layout_, ZO_INT);
        case 2008: return save->VekRead(&inputMode_, ZO_INT);
        case 2009: return save->VekRead(&underline_, ZO_BOOLEAN);
        case 2010: return save->VekRead(&defaultSize_, ZO_BOOLEAN);
        case 2011: delete colour; colour = nullptr; return save->VekRead(&colour, ZO_SAVE_COLOR);
        default: return 0;
      }
    });
    return finish(read && save->ClassEndRead() && save->ResetTagTable());
  }
  // Reads tag by tag until kTextEnd, the only way out that can succeed. Fields may come in any
  // order, and those left out keep the values they had.
  for (;;) {
    int tag = 0;
    if (!save->ClassTagRead(&tag)) return finish(0);
    char ok = 1;
    switch (tag) {
      case kTextEnd: return finish(save->ClassEndRead());
      case 2001: FreeString(&text); ok = save->VekReadField(&text, ZO_STRING, sizeof text); break;
      case 2002: ok = save->VekReadField(&cursor_, ZO_INT, 4); break;
      case 2003: ok = save->VekReadField(&maxLength_, ZO_INT, 4); break;
      case 2004: {
        char *name = nullptr;
        ok = save->VekReadField(&name, ZO_STRING, sizeof name);
        if (name) {
          FreeString(&fontName_);
          fontName_ = name;
        }
        break;
      }
      case 2005: ok = save->VekReadField(&fontSize_, ZO_INT, 4); break;
      case 2006: ok = save->VekReadField(&fontStyle_, ZO_INT, 4); break;
      case 2007: ok = save->VekReadField(&layout_, ZO_INT, 4); break;
      case 2008: ok = save->VekReadField(&inputMode_, ZO_INT, 4); break;
      case 2009: ok = save->VekReadField(&underline_, ZO_BOOLEAN, 1); break;
      case 2010: ok = save->VekReadField(&defaultSize_, ZO_BOOLEAN, 1); break;
      case 2011: delete colour; colour = nullptr; ok = save->VekRead(&colour, ZO_SAVE_COLOR); break;
      // An unknown tag does not end the load as long as it can be read past, whereas the common
      // format above fails on one.
      default: ok = save->VekRead(nullptr); break;
    }
    if (!ok) return finish(0);
  }
}
