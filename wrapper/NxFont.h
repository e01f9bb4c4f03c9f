#pragma once
// Fonts: a face, a size (the platform font height: the cell height) and a
// style. Every font of one face, size and style shares one reference-counted
// platform font in the process-wide font cache.
#include "platform/font/font.h"
#include "wrapper/NxObject.h"

#include <map>
#include <utility>
#include <vector>

// A font entry of the cache: one platform font and the count of fonts using it.
class NxFontNode {
 public:
  NxFontNode(std::int32_t size, int style, const char *face);
  ~NxFontNode();
  NxFontNode(const NxFontNode &) = delete;
  NxFontNode &operator=(const NxFontNode &) = delete;

  std::int32_t size;
  int style;
  const char *face;  // the name entry's copy
  HFONT font;        // null until first needed
  int count;
};

// The font entries of one face, ordered by size and then style.
class NxFontTree {
 public:
  NxFontTree() = default;
  ~NxFontTree();
  NxFontTree(const NxFontTree &) = delete;
  NxFontTree &operator=(const NxFontTree &) = delete;
  NxFontNode *Find(std::int32_t size, int style);
  NxFontNode *Insert(std::int32_t size, int style, const char *face);
  void Remove(NxFontNode *node);  // unlinks and deletes it
  std::size_t Count() const { return nodes_.size(); }

 private:
  std::map<std::pair<std::int32_t, int>, NxFontNode *> nodes_;
};

// A face of the cache; kept until the cache is deleted.
class NxNameNode {
 public:
  explicit NxNameNode(const char *name);
  ~NxNameNode();
  NxNameNode(const NxNameNode &) = delete;
  NxNameNode &operator=(const NxNameNode &) = delete;

  char *name;
  NxFontTree tree;
};

// The process-wide font cache.
class NxFontManeger {
 public:
  NxFontManeger();
  ~NxFontManeger();
  NxFontManeger(const NxFontManeger &) = delete;
  NxFontManeger &operator=(const NxFontManeger &) = delete;

  // Finds or makes the entry and adds one reference.
  NxFontNode *Acquire(const char *face, std::int32_t size, int style);
  // Drops one reference; the last one deletes the entry and its platform font.
  void Release(const char *face, std::int32_t size, int style);
  NxFontNode *Find(const char *face, std::int32_t size, int style);
  std::size_t FontCount() const;

 private:
  NxNameNode *name(const char *face, bool make);
  std::vector<NxNameNode *> names_;
};

// Made by NxMainInit and deleted by NxMainEnd.
void NxCreateFontManeger();
void NxDeleteFontManeger();
NxFontManeger *NxGetFontManeger();

class NxFont : public NxGWrap {
 public:
  NxFont(const char *face, std::int32_t size, int style);
  ~NxFont() override;
  NxFont(const NxFont &) = delete;
  NxFont &operator=(const NxFont &) = delete;

  const char *GetFontName() const { return face_; }
  const char *GetFamilyName() const { return face_; }
  std::int32_t GetFontSize() const { return size_; }
  int GetStyle() const;
  char IsResizeable() const { return 1; }

  int GetHeight();
  int GetAscent();
  int GetDescent();
  int GetWidth();  // the widest character
  int GetHeight(const char *text);
  int GetWidth(const char *text);

 private:
  friend class NxGraphicContext;
  friend HFONT NxGetFont(NxFont *font);
  friend struct NxTestAccess;
  HFONT GetHFont();
  int metric(int which, const char *text);

  NxFontNode *node_;
  unsigned generation_;  // of the cache the entry belongs to
  char face_[32];
  std::int32_t size_;
  int weight_;
  char italic_;
  int style_;  // as given: the cache key
};

HFONT NxGetFont(NxFont *font);

// The sizes the platform lists for a face, ascending, without repeats and
// without 0, ended by 0, in an array made with NxNew (free it with NxDelete).
char NxGetFontSize(const char *face, int **sizes, int *count);

// Font-enumeration call-backs collecting records into a growing block
// (std::realloc; the caller frees it with std::free).
struct ENUMER {
  void *block;
  unsigned short count;
};
struct NxFontRecord {
  std::uint32_t type;
  pf::LogFont logFont;
  pf::TextMetrics metrics;
};
int EnumAllFaces(const pf::LogFont *lf, const pf::TextMetrics *tm, std::uint32_t type, LPARAM data);
int EnumAllFonts(const pf::LogFont *lf, const pf::TextMetrics *tm, std::uint32_t type, LPARAM data);
