/*
 * Shares platform fonts between equal font objects, lists the fonts of a face and measures text.
 * An NxFont settles its face, size and style, takes a counted entry from theCache under that key
 * and makes the platform font if the entry has none; its destructor gives the count back under the
 * same key. cacheGeneration ties a font to the cache its entry came from, so fonts may outlive
 * that cache and then simply have no handle. Measuring goes through metric(), on the drawing
 * device when there is one and on the bare font otherwise.
 */
#include "wrapper/NxFont.h"
#include "wrapper/NxDrawableObject.h"
#include "wrapper/NxGraphicContext.h"
#include "wrapper/NxSystemFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ---- cache entries -----------------------------------------------------------

NxFontNode::NxFontNode(std::int32_t s, int st, const char *f) : size(s), style(st), face(f), font(nullptr), count(0) {}
NxFontNode::~NxFontNode() {
  if (font) pf::deleteFont(font);
}

NxFontTree::~NxFontTree() {
  for (auto &[key, node] : nodes_) delete node;
}

NxFontNode *NxFontTree::Find(std::int32_t size, int style) {
  auto it = nodes_.find({size, style});
  return it == nodes_.end() ? nullptr : it->second;
}

// The key must be free: an entry already under it would be replaced in the map without being
// deleted. Acquire calls this only after Find has failed.
NxFontNode *NxFontTree::Insert(std::int32_t size, int style, const char *face) {
  auto *node = new NxFontNode(size, style, face);
  nodes_[{size, style}] = node;
  return node;
}

void NxFontTree::Remove(NxFontNode *node) {
  if (!node) return;
  nodes_.erase({node->size, node->style});
  delete node;
}

NxNameNode::NxNameNode(const char *n) : name(nullptr) {
  const std::size_t len = std::strlen(n);
  name = new char[len + 1];
  std::memcpy(name, n, len + 1);
}
// The name is freed before the tree member is destroyed, so the entries' face pointers dangle for
// a moment; ~NxFontNode must not read face.
NxNameNode::~NxNameNode() { delete[] name; }

// ---- the cache ---------------------------------------------------------------

namespace {
NxFontManeger *theCache = nullptr;
// Fonts remember which cache their entry came from, so that a font that
// outlives its cache never touches a freed entry.
unsigned cacheGeneration = 0;
}  // namespace

NxFontManeger::NxFontManeger() = default;
NxFontManeger::~NxFontManeger() {
  for (NxNameNode *n : names_) delete n;
}

// Compares case-sensitively, so two spellings of a face get separate entries and separate platform
// fonts.
NxNameNode *NxFontManeger::name(const char *face, bool make) {
  for (NxNameNode *n : names_)
    if (std::strcmp(n->name, face) == 0) return n;
  if (!make) return nullptr;
  names_.push_back(new NxNameNode(face));
  return names_.back();
}

// A second font of the same key raises count from 1 to 2 and shares the node. The node is given
// n->name, which lives as long as the cache, rather than the caller's face.
NxFontNode *NxFontManeger::Acquire(const char *face, std::int32_t size, int style) {
  NxNameNode *n = name(face, true);
  NxFontNode *node = n->tree.Find(size, style);
  if (!node) node = n->tree.Insert(size, style, n->name);
  ++node->count;
  return node;
}

NxFontNode *NxFontManeger::Find(const char *face, std::int32_t size, int style) {
  NxNameNode *n = name(face, false);
  return n ? n->tree.Find(size, style) : nullptr;
}

void NxFontManeger::Release(const char *face, std::int32_t size, int style) {
  NxNameNode *n = name(face, false);
  NxFontNode *node = n ? n->tree.Find(size, style) : nullptr;
  if (!node) return;
  if (--node->count <= 0) n->tree.Remove(node);
}

std::size_t NxFontManeger::FontCount() const {
  std::size_t c = 0;
  for (NxNameNode *n : names_) c += n->tree.Count();
  return c;
}

void NxCreateFontManeger() {
  if (theCache) return;
  theCache = new NxFontManeger;
  ++cacheGeneration;
}

void NxDeleteFontManeger() {
  delete theCache;
  theCache = nullptr;
}

NxFontManeger *NxGetFontManeger() { return theCache; }

// ---- enumeration -------------------------------------------------------------

namespace {
// Writes at count * size, so each call on one ENUMER must pass the same size, starting from a null
// block and count 0. When growing fails, the block and count are unchanged and the records so far
// stay usable.
int appendRecord(ENUMER *e, const void *record, std::size_t size) {
  if (!e) return 0;
  void *grown = std::realloc(e->block, (std::size_t(e->count) + 1) * size);
  if (!grown) return 0;
  e->block = grown;
  std::memcpy(static_cast<char *>(grown) + std::size_t(e->count) * size, record, size);
  ++e->count;
  return 1;
}
}  // namespace

int EnumAllFaces(const pf::LogFont *lf, const pf::TextMetrics *, std::uint32_t, LPARAM data) {
  char face[pf::kFaceSize] = {};
  if (lf) std::strncpy(face, lf->faceName, pf::kFaceSize - 1);
  return appendRecord(reinterpret_cast<ENUMER *>(data), face, sizeof face);
}

int EnumAllFonts(const pf::LogFont *lf, const pf::TextMetrics *tm, std::uint32_t type, LPARAM data) {
  NxFontRecord r{};
  r.type = type;
  if (lf) r.logFont = *lf;
  if (tm) r.metrics = *tm;
  return appendRecord(reinterpret_cast<ENUMER *>(data), &r, sizeof r);
}

// Heights 16, 0, 12, 16 give the array 12, 16, 0 and a count of 2, which leaves out the end mark.
// A face with no listed heights still succeeds, with count 0. On failure the outputs are
// untouched.
char NxGetFontSize(const char *face, int **sizes, int *count) {
  if (!face || !*face || !sizes || !count) return 0;
  ENUMER e{nullptr, 0};
  pf::enumFontFamilies(face, EnumAllFonts, reinterpret_cast<LPARAM>(&e));
  const auto *records = static_cast<const NxFontRecord *>(e.block);
  std::vector<int> heights;
  for (unsigned i = 0; i < e.count; ++i)
    if (records[i].logFont.height != 0) heights.push_back(records[i].logFont.height);
  std::free(e.block);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  int *out = static_cast<int *>(NxNew(unsigned((heights.size() + 1) * sizeof(int))));
  if (!out) return 0;
  std::copy(heights.begin(), heights.end(), out);
  out[heights.size()] = 0;
  *sizes = out;
  *count = int(heights.size());
  return 1;
}

// ---- fonts -------------------------------------------------------------------

namespace {

// Prefers a listed record of exactly this height, else takes the first record and changes its
// height, clearing the width that belonged to the other height. Weight and italic are set last, so
// the caller's values replace the record's.
HFONT makePlatformFont(const char *face, std::int32_t size, int weight, char italic) {
  ENUMER e{nullptr, 0};
  pf::enumFontFamilies(face, EnumAllFonts, reinterpret_cast<LPARAM>(&e));
  const auto *records = static_cast<const NxFontRecord *>(e.block);
  pf::LogFont lf;
  bool found = false;
  for (unsigned i = 0; i < e.count && !found; ++i)
    if (records[i].logFont.height == size) {
      lf = records[i].logFont;
      found = true;
    }
  if (!found && e.count > 0) {
    lf = records[0].logFont;
    lf.height = size;
    lf.width = 0;
    found = true;
  }
  std::free(e.block);
  if (!found) {
    // A face the platform does not list: the default face at this height.
    lf = pf::LogFont{};
    std::strncpy(lf.faceName, NxGetDefaultFontName(), pf::kFaceSize - 1);
    lf.charSet = pf::kDefaultCharSet;
    lf.height = size;
  }
  lf.weight = weight;
  lf.italic = italic ? 1 : 0;
  return pf::createFont(lf);
}

}  // namespace

NxFont::NxFont(const char *face, std::int32_t size, int style)
    : node_(nullptr), generation_(0), face_{}, size_(size), weight_(0), italic_(0), style_(style) {
  // With no face given, the size and style arguments are ignored too: NxFont("", 20, 3) is the
  // default font in style 0.
  if (!face || !*face) {
    face = NxGetDefaultFontName();
    size = NxGetDefaultFontSize();
    style = 0;
  }
  size_ = size;
  style_ = style;
  // Style 3 gives weight 700 and italic. A style outside 1 to 3 looks plain, yet keeps its own
  // cache key.
  weight_ = (style == 1 || style == 3) ? 700 : 0;
  italic_ = (style == 2 || style == 3) ? 1 : 0;
  // face_ starts zeroed, so a name cut to 31 characters stays terminated; Acquire and Release both
  // use the cut name and so agree on the key.
  std::strncpy(face_, face, sizeof face_ - 1);
  // Fonts made before the cache exists get one rather than a null entry.
  if (!theCache) NxCreateFontManeger();
  node_ = theCache->Acquire(face_, size_, style_);
  generation_ = cacheGeneration;
  if (!node_->font) node_->font = makePlatformFont(face_, size_, weight_, italic_);
}

NxFont::~NxFont() {
  if (theCache && generation_ == cacheGeneration) theCache->Release(face_, size_, style_);
}

int NxFont::GetStyle() const { return (weight_ != 0 ? 1 : 0) | (italic_ ? 2 : 0); }

HFONT NxFont::GetHFont() { return (theCache && generation_ == cacheGeneration && node_) ? node_->font : nullptr; }

HFONT NxGetFont(NxFont *font) { return font ? font->GetHFont() : nullptr; }

namespace {
enum { kHeight, kAscent, kDescent, kMaxWidth, kTextHeight, kTextWidth };
}

int NxFont::metric(int which, const char *text) {
  if ((which == kTextHeight || which == kTextWidth) && !text) return 0;
  HFONT own = GetHFont();
  NxGraphicContext *gc = NxDrawableObject::gc_;
  HDC dc = (GetBaseWindow() && gc) ? gc->GetGCHandle() : nullptr;
  // Measured on the device being drawn (a printer measures in its own
  // units) with this font selected for the measurement.
  HFONT previous = nullptr;
  if (dc && own) previous = dc->selectFont(own);
  pf::TextMetrics tm;
  pf::Size ext;
  const int len = text ? int(std::strlen(text)) : 0;
  if (dc) {
    dc->textMetrics(&tm);
    if (text) ext = dc->textExtent(text, len);
    if (own) dc->selectFont(previous);
  } else {
    pf::getTextMetrics(own, &tm);
    if (text) ext = pf::textExtent(own, text, len);
  }
  int v = 0;
  bool vertical = true;
  switch (which) {
    case kHeight: v = tm.height; break;
    case kAscent: v = tm.ascent; break;
    case kDescent: v = tm.descent; break;
    case kMaxWidth: v = tm.maxCharWidth; vertical = false; break;
    case kTextHeight: v = ext.cy; break;
    default: v = ext.cx; vertical = false; break;
  }
  // Device units are divided by the print scale and truncated: 50 at scale 4 gives 12, and 1 gives
  // 1 rather than 0. A scale of 0 or less leaves the device value.
  if (dc && NxGetPrintFontFlag()) {
    const double scale = vertical ? gc->printScaleY_ : gc->printScaleX_;
    if (scale > 0) v = std::max(1, int(v / scale));
  }
  return v;
}

int NxFont::GetHeight() { return metric(kHeight, nullptr); }
int NxFont::GetAscent() { return metric(kAscent, nullptr); }
int NxFont::GetDescent() { return metric(kDescent, nullptr); }
int NxFont::GetWidth() { return metric(kMaxWidth, nullptr); }
int NxFont::GetHeight(const char *text) { return metric(kTextHeight, text); }
int NxFont::GetWidth(const char *text) { return metric(kTextWidth, text); }
