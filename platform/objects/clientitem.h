#pragma once
// The container's client items: documents of other applications held on the
// desktop, embedded (their bytes kept in the item), linked (the item names a
// file) or static (a picture only). An item draws itself as a preview of its
// document or as its type's icon, gives the document's text, opens it with
// the user's own application for its type and takes back what that
// application saves.
#include "platform/automation/types.h"
#include "platform/objects/storage.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QFileSystemWatcher;
class QMimeData;
class QPainter;
class QTemporaryDir;

namespace pf {

class DC;
class OleClientItem;

// The kinds of object, valued as the object's type is reported.
enum class OleKind { None = 0, Linked = 1, Static = 2, Embedded = 3 };
enum class OleState { Empty = 0, Loaded = 1, Open = 2, Active = 3, ActiveUI = 4 };
enum class OleAspect { Content = 1, Icon = 4 };
// What OnChange is told.
enum class OleChange { Changed = 0, Saved = 1, Closed = 2, Renamed = 3, ChangedState = 4, ChangedAspect = 5 };

// The items of one document, in creation order.
class OleDocument {
 public:
  virtual ~OleDocument();
  const std::vector<OleClientItem *> &Items() const { return items_; }
  bool HasItem(const OleClientItem *item) const;
  // The item active in place (active or UI-active), null when none.
  OleClientItem *GetInPlaceActiveItem() const;

 private:
  friend class OleClientItem;
  std::vector<OleClientItem *> items_;
};

// A kind of document that Insert Object can make anew: a registered class
// marked insertable, with the document type it makes.
struct InsertableClass {
  std::string progId;
  CLSID clsid{};
  QString name;       // the readable class name the dialog lists
  QString mimeType;   // the document type a new object holds
  QString extension;  // of the new document's file, with the dot
  std::vector<QString> categories;  // implemented categories, "{...}"
};
// User's registrations first; a ProgID registered twice counts once.
std::vector<InsertableClass> insertableClasses();

// The clipboard's or a drop's data as Paste Special offers it.
struct PasteFormat {
  enum class Source { Object, File, Picture, Text };
  Source source;
  QString name;
  bool canLink = false;
};
std::vector<PasteFormat> pasteFormats(const QMimeData *data);
// Whether the data holds something to paste, and something to link to.
bool canPasteFrom(const QMimeData *data);
bool canPasteLinkFrom(const QMimeData *data);

// The format of an item on the clipboard or in a drag.
inline constexpr const char *kObjectMimeType = "application/x-vekmosaicworks-object";

class OleClientItem : public QObject {
 public:
  explicit OleClientItem(OleDocument *document);
  ~OleClientItem() override;

  OleDocument *GetDocument() const { return document_; }
  OleKind GetType() const { return kind_; }
  OleState GetItemState() const { return state_; }
  bool IsInPlaceActive() const { return state_ == OleState::Active || state_ == OleState::ActiveUI; }
  OleAspect GetDrawAspect() const { return aspect_; }
  void SetDrawAspect(OleAspect aspect);
  const QString &FileName() const { return fileName_; }
  const QString &MimeType() const { return mimeType_; }
  const QByteArray &Data() const { return data_; }
  // A linked item's file, a system path.
  const std::string &LinkPath() const { return link_; }

  // Creation; false leaves the item empty.
  bool CreateNewItem(const InsertableClass &kind);
  // path is a system path.
  bool CreateFromFile(const std::string &path, bool link);
  bool CreateFromData(const QMimeData *data, PasteFormat::Source source, bool link);
  bool CreateCloneFrom(const OleClientItem &source);

  // Verb 0 opens the document with the user's application for its type.
  // False when it cannot be opened.
  bool DoVerb(int verb);
  // Ends the open state: what the application saved last is taken in.
  void Close();
  void Deactivate() { Close(); }
  // The document's extent in HIMETRIC as the item keeps it.
  QSize GetExtent() const { return extent_; }
  void SetExtent(QSize himetric) { extent_ = himetric; }

  // The document's text in the system code page; false when it has none.
  bool HasText() const;
  bool GetText(std::string *out) const;

  // Draws in the aspect into rect (logical coordinates of dc).
  void Draw(DC *dc, const QRect &rect, OleAspect aspect);
  void DrawOn(QPainter &painter, const QRect &rect, OleAspect aspect);

  // The item as clipboard or drag data, with its link source (the linked
  // file) when it has one.
  QMimeData *MakeMimeData() const;

  // Writes or reads the item's streams; Serialize of a derived class adds
  // its own. Read refuses a storage that is not an item.
  virtual void Serialize(ObjectStorage &storage, bool storing, bool *ok);

  // Overridables.
  virtual void OnChange(OleChange change, std::uint32_t param);
  virtual bool CanActivate() { return kind_ != OleKind::Static && kind_ != OleKind::None; }
  virtual void OnActivate() {}
  // A linked item read from storage asks here before it follows its link.
  virtual bool ConfirmLink(const std::string &path);

 protected:
  void SetItemState(OleState state);

 private:
  void takeOpenFile();
  void watch(const QString &posixPath);
  void unwatch();
  void fileChanged();
  bool followLink();
  void forgetPreview();
  const QImage &picture() const;

  OleDocument *document_;
  OleKind kind_ = OleKind::None;
  OleState state_ = OleState::Empty;
  OleAspect aspect_ = OleAspect::Content;
  QByteArray data_;
  QString mimeType_;
  QString fileName_;
  std::string link_;
  bool linkFollowed_ = false;
  QSize extent_;
  std::unique_ptr<QTemporaryDir> openDir_;
  QString openFile_;
  QString watched_;
  QFileSystemWatcher *watcher_ = nullptr;
  mutable QImage picture_;
  mutable bool pictureRead_ = false;
};

}  // namespace pf
