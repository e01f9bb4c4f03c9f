/*
 * Keeps documents of other applications as bytes inside items, previews them, and moves them to
 * and from files, the clipboard and object storage. Creating an item and reading one from storage
 * both fill the same fields: kind, bytes, MIME type, file name and link. The preview is decoded
 * from the bytes on demand, so it has to be forgotten whenever they change. Opening an embedded
 * item writes its bytes to a private temporary file, while a linked item opens the file it names;
 * in both cases a file watcher brings saved changes back and reports them through OnChange. Close
 * reads the temporary file once more before deleting it.
 */
#include "platform/objects/clientitem.h"

#include "platform/automation/classes.h"
#include "platform/automation/variant.h"
#include "platform/dialog/dialog.h"
#include "platform/draw/dc.h"
#include "platform/draw/dc_p.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace pf {

namespace {

// Writes the low byte first whatever the host's byte order, so 320 goes out as 40 01 00 00 in hex.
// The cast to unsigned makes the shifts well defined for negative values.
void putWord(QByteArray &out, std::int32_t v) {
  const auto u = std::uint32_t(v);
  const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
  out.append(b, 4);
}

// The index counts four-byte words, so index 3 reads bytes 12 to 15. The caller must have checked
// the size first, as Serialize does by insisting on 16 bytes. Reading through unsigned char keeps
// bytes above 0x7F from being sign-extended into the higher ones.
std::int32_t wordAt(const QByteArray &in, int index) {
  const auto *p = reinterpret_cast<const unsigned char *>(in.constData() + index * 4);
  return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                      std::uint32_t(p[3]) << 24);
}

// On failure *out may hold part of the file, so callers read into a local array and take it over
// only on success.
bool readWhole(const QString &posixPath, QByteArray *out) {
  QFile f(posixPath);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *out = f.readAll();
  // readAll has no failure result of its own; the error state is what tells a read that broke off
  // from a complete one.
  return f.error() == QFileDevice::NoError;
}

// A document's file name for the private copy: its last part, never a path.
QString safeFileName(const QString &name, const QString &mimeType) {
  // Both separators are cut, so "a/b\c.txt" becomes "c.txt" on any platform. With leading dots
  // stripped afterwards, ".." ends up empty and ".profile" becomes "profile", which leaves neither
  // a parent folder nor a hidden file.
  QString base = name.section('/', -1).section('\\', -1);
  base.remove(QChar(0));
  while (base.startsWith('.')) base.remove(0, 1);
  // A name with nothing left gets a neutral one with the type's usual suffix, such as "Object.png"
  // for image/png, so that the opening application can still be chosen by suffix.
  if (base.isEmpty()) {
    const QString suffix = QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
    base = suffix.isEmpty() ? QStringLiteral("Object") : QStringLiteral("Object.") + suffix;
  }
  return base;
}

// Types derived from text/plain count as text too, so source code and similar documents get a text
// preview and can be pasted as text.
bool isText(const QString &mimeType) {
  if (mimeType.isEmpty()) return false;
  if (mimeType == QLatin1String("text/plain")) return true;
  return QMimeDatabase().mimeTypeForName(mimeType).inherits(QStringLiteral("text/plain"));
}

// The icon of a document type: the theme's, else a drawn page.
void drawTypeIcon(QPainter &p, const QRect &box, const QString &mimeType) {
  const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  if (!icon.isNull()) {
    icon.paint(&p, box);
    return;
  }
  // The fold is a quarter of the width, 8 for a box 32 wide. The five points run clockwise and
  // replace the top right corner with the two ends of the fold.
  const int fold = box.width() / 4;
  const QPoint page[] = {box.topLeft(), QPoint(box.right() - fold, box.top()), QPoint(box.right(), box.top() + fold),
                         box.bottomRight(), box.bottomLeft()};
  p.setPen(QPen(QColor(64, 64, 64), 1));
  p.setBrush(Qt::white);
  p.drawPolygon(page, 5);
  p.drawLine(QPoint(box.right() - fold, box.top()), QPoint(box.right() - fold, box.top() + fold));
  p.drawLine(QPoint(box.right() - fold, box.top() + fold), QPoint(box.right(), box.top() + fold));
  p.setPen(QPen(QColor(64, 64, 64), 2));
  // Ruled lines start 6 below the fold and stop short of the lower edge: a 32 by 32 box at the
  // origin gets them at 14, 20 and 26. A very small box gets none.
  for (int y = box.top() + fold + 6; y < box.bottom() - 4; y += 6) p.drawLine(box.left() + 5, y, box.right() - 5, y);
}

// Opens the file with the user's own application for its type. Without a
// window system's desktop services (the offscreen platform) the freedesktop
// opener is run as they would run it: a fixed program, the file its argument.
bool openWithUserApplication(const QString &posixPath) {
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
    return QDesktopServices::openUrl(QUrl::fromLocalFile(posixPath));
  QProcess gio;
  gio.setProgram(QStringLiteral("gio"));
  // The path is passed as a separate argument without a shell, so spaces and special characters in
  // it stay part of the file name.
  gio.setArguments({QStringLiteral("open"), posixPath});
  gio.setProcessChannelMode(QProcess::ForwardedChannels);
  gio.start();
  // This blocks the caller for up to 15 seconds. Failing to start, running out of time, crashing
  // and a nonzero exit code all count as not opened.
  return gio.waitForFinished(15000) && gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0;
}

// A file whose opening would run a program (a launcher, a script, an
// executable) is not opened: a document stored in or named by an object must
// not become a command.
bool runsProgram(const QString &posixPath) {
  // The type is found from the file itself, and inherits also catches types derived from the
  // listed ones.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(posixPath);
  for (const char *name : {"application/x-desktop", "application/x-executable", "application/x-sharedlib",
                           "application/x-shellscript", "application/x-pie-executable", "application/x-msdownload",
                           "application/x-ms-dos-executable", "application/vnd.microsoft.portable-executable",
                           "application/x-perl", "application/x-python", "application/x-ruby"})
    if (type.inherits(QLatin1String(name))) return true;
  // The execute permission decides for whatever the list does not name, so even a plain document
  // carrying that permission is refused.
  return QFileInfo(posixPath).isExecutable();
}

QFont smallFont(bool fixed) {
  QFont f = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
  f.setPixelSize(12);
  return f;
}

}  // namespace

// ---- the document -----------------------------------------------------------

OleDocument::~OleDocument() {
  while (!items_.empty()) delete items_.back();
}

// Only addresses are compared; the item itself is not read.
bool OleDocument::HasItem(const OleClientItem *item) const {
  return item && std::find(items_.begin(), items_.end(), item) != items_.end();
}

// An item merely open in another application (OleState::Open) does not count as active in place.
// The first match in creation order wins.
OleClientItem *OleDocument::GetInPlaceActiveItem() const {
  for (OleClientItem *item : items_)
    if (item->IsInPlaceActive()) return item;
  return nullptr;
}

// ---- insertable classes and paste formats -----------------------------------

std::vector<InsertableClass> insertableClasses() {
  // A folder without a readable classes.ini is skipped. The user's folder is read first and later
  // duplicates are dropped, so the user's entry wins. Only accepted entries take part in that
  // comparison, so a user section that is not insertable does not hide an installed one.
  std::vector<InsertableClass> out;
  for (const std::string &dir : {automationUserDir(), automationInstallDir()}) {
    QFile f(QString::fromStdString(dir + "/classes.ini"));
    if (!f.open(QIODevice::ReadOnly)) continue;
    InsertableClass cur;
    bool inSection = false, insertable = false, clsidGiven = false;
    // A section is known to be complete only when the next header or the end of the file is
    // reached, so this runs in both places. It drops sections that are not marked insertable or
    // lack a ProgID or a MIME type.
    auto finish = [&] {
      if (!inSection || !insertable || cur.progId.empty() || cur.mimeType.isEmpty()) return;
      for (const InsertableClass &c : out)
        if (QString::fromStdString(c.progId).compare(QString::fromStdString(cur.progId), Qt::CaseInsensitive) == 0)
          return;
      // Without a readable class identifier one is derived from the lower-cased ProgID. The same
      // ProgID therefore gives the same identifier on every run and in any letter case, as long as
      // the namespace value below stays unchanged.
      if (!clsidGiven) {
        static const QUuid space("{0d6f4c1e-8a52-4f43-9b1d-5e7a2c9f0b64}");
        const QUuid u = QUuid::createUuidV5(space, QString::fromStdString(cur.progId).toLower());
        cur.clsid.Data1 = u.data1;
        cur.clsid.Data2 = u.data2;
        cur.clsid.Data3 = u.data3;
        for (int i = 0; i < 8; ++i) cur.clsid.Data4[i] = u.data4[i];
      }
      if (cur.name.isEmpty()) cur.name = QString::fromStdString(cur.progId);
      out.push_back(cur);
    };
    for (QByteArray line : f.readAll().split('\n')) {
      line = line.trimmed();
      if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
      if (line.startsWith('[') && line.endsWith(']')) {
        // The previous section must be stored before cur is cleared for the new one.
        finish();
        cur = InsertableClass{};
        cur.progId = line.mid(1, line.size() - 2).trimmed().toStdString();
        inSection = true;
        insertable = clsidGiven = false;
        continue;
      }
      const qsizetype eq = line.indexOf('=');
      // Skips lines before the first section, lines without "=" and lines with nothing before it.
      if (!inSection || eq <= 0) continue;
      // Keys match in any letter case. Of the values, "insertable" must be exactly 1, and an
      // extension given as "png" is kept as ".png".
      const QString key = QString::fromUtf8(line.left(eq)).trimmed().toLower();
      const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
      if (key == "insertable") insertable = value == "1";
      else if (key == "name") cur.name = value;
      else if (key == "mimetype") cur.mimeType = value;
      else if (key == "extension") cur.extension = value.startsWith('.') || value.isEmpty() ? value : "." + value;
      else if (key == "clsid") clsidGiven = guidFromText(value.toStdString(), &cur.clsid);
      else if (key == "categories")
        for (const QString &c : value.split(' ', Qt::SkipEmptyParts)) cur.categories.push_back(c);
    }
    finish();
  }
  return out;
}

namespace {
// Remote addresses are passed over, and local files after the first are ignored.
QString firstLocalFile(const QMimeData *data) {
  if (!data || !data->hasUrls()) return QString();
  for (const QUrl &u : data->urls())
    if (u.isLocalFile()) return u.toLocalFile();
  return QString();
}
}  // namespace

// The list runs from the richest format to the plainest. A local file is the only source that can
// be linked to, because a link needs a path.
std::vector<PasteFormat> pasteFormats(const QMimeData *data) {
  std::vector<PasteFormat> out;
  if (!data) return out;
  if (data->hasFormat(kObjectMimeType)) out.push_back({PasteFormat::Source::Object, QStringLiteral("Object"), false});
  const QString file = firstLocalFile(data);
  if (!file.isEmpty())
    out.push_back({PasteFormat::Source::File, QStringLiteral("File ") + QFileInfo(file).fileName(), true});
  if (data->hasImage()) out.push_back({PasteFormat::Source::Picture, QStringLiteral("Picture"), false});
  // Text is left out when a local file is present, since a file drop can also present its path as
  // text.
  if (data->hasText() && file.isEmpty())
    out.push_back({PasteFormat::Source::Text, QStringLiteral("Unformatted Text"), false});
  return out;
}

bool canPasteFrom(const QMimeData *data) { return !pasteFormats(data).empty(); }

bool canPasteLinkFrom(const QMimeData *data) {
  for (const PasteFormat &f : pasteFormats(data))
    if (f.canLink) return true;
  return false;
}

// ---- the item ---------------------------------------------------------------

OleClientItem::OleClientItem(OleDocument *document) : document_(document) {
  // The document keeps a plain pointer and deletes the items it still holds, so an item given a
  // document must be created with new.
  if (document_) document_->items_.push_back(this);
}

OleClientItem::~OleClientItem() {
  unwatch();
  // Leaving the list here is what lets the document's destructor end: it deletes the last item
  // until the list is empty. It also allows an item to be deleted on its own.
  if (document_) {
    auto &items = document_->items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
  }
}

void OleClientItem::SetDrawAspect(OleAspect aspect) {
  if (aspect == aspect_) return;
  aspect_ = aspect;
  OnChange(OleChange::ChangedAspect, std::uint32_t(aspect));
}

// Only a real change is reported. Filling an item that is already Loaded with new content
// therefore raises no ChangedState.
void OleClientItem::SetItemState(OleState state) {
  if (state == state_) return;
  state_ = state;
  OnChange(OleChange::ChangedState, std::uint32_t(state));
}

void OleClientItem::OnChange(OleChange, std::uint32_t) {}

bool OleClientItem::ConfirmLink(const std::string &path) {
  const std::string text = "This object is linked to the file\n" + path + "\nOpen the linked file?";
  return messageBox(nullptr, text.c_str(), "Linked Object", mb::YesNo | mb::IconQuestion) == answer::Yes;
}

void OleClientItem::forgetPreview() {
  picture_ = QImage();
  pictureRead_ = false;
}

// Decodes at most once for each content. The flag is set before the attempt, so bytes that are no
// picture leave a null image and are not decoded again at each paint.
const QImage &OleClientItem::picture() const {
  if (!pictureRead_) {
    pictureRead_ = true;
    if (!isText(mimeType_) && !data_.isEmpty()) picture_ = QImage::fromData(data_);
  }
  return picture_;
}

bool OleClientItem::CreateNewItem(const InsertableClass &kind) {
  if (kind.mimeType.isEmpty()) return false;
  data_.clear();
  if (kind.mimeType.startsWith(QLatin1String("image/"))) {
    // A picture starts as a white page the application can open.
    QImage page(320, 240, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Drops the dot, so ".png" gives "png", which serves as the image format's name. Without an
    // extension the object starts with no bytes.
    const QString suffix = kind.extension.mid(1);
    QByteArray bytes;
    if (!suffix.isEmpty()) {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      page.save(&buffer, suffix.toLatin1().constData());
    }
    data_ = bytes;
  }
  kind_ = OleKind::Embedded;
  mimeType_ = kind.mimeType;
  fileName_ = kind.name + kind.extension;
  link_.clear();
  forgetPreview();
  SetItemState(OleState::Loaded);
  return true;
}

// The file is read before any member changes, so a missing file, a folder or a failed read leaves
// the item as it was. A linked item keeps a copy of the bytes too, for its preview.
bool OleClientItem::CreateFromFile(const std::string &path, bool link) {
  const QString posix = QString::fromStdString(mapPath(path));
  QByteArray bytes;
  if (path.empty() || !QFileInfo(posix).isFile() || !readWhole(posix, &bytes)) return false;
  data_ = bytes;
  mimeType_ = QMimeDatabase().mimeTypeForFileNameAndData(posix, bytes).name();
  fileName_ = QFileInfo(posix).fileName();
  forgetPreview();
  if (link) {
    kind_ = OleKind::Linked;
    // The system path is stored as given, not the mapped one; each later use maps it again.
    link_ = path;
    linkFollowed_ = true;
    watch(posix);
  } else {
    kind_ = OleKind::Embedded;
    link_.clear();
  }
  SetItemState(OleState::Loaded);
  return true;
}

// The Object and File cases return on their own because they set the link and preview themselves.
// Picture and Text break out to the shared ending, which clears both.
bool OleClientItem::CreateFromData(const QMimeData *data, PasteFormat::Source source, bool link) {
  if (!data) return false;
  switch (source) {
    case PasteFormat::Source::Object: {
      ObjectStorage storage;
      bool ok = !link && ObjectStorage::load(data->data(kObjectMimeType), &storage);
      // The qualified call bypasses a derived class's override. MakeMimeData writes with the base
      // version as well, so streams of a derived class would not be found here.
      if (ok) OleClientItem::Serialize(storage, false, &ok);
      if (!ok) return false;
      // A copy made in this session: its link was already shown and followed.
      if (kind_ == OleKind::Linked) {
        // Serialize has just set this to false and stopped the watching, so both are restored
        // here.
        linkFollowed_ = true;
        watch(QString::fromStdString(mapPath(link_)));
      }
      return true;
    }
    case PasteFormat::Source::File: {
      const QString file = firstLocalFile(data);
      // CreateFromFile expects a system path and may keep it as the link, so the local path is
      // converted first.
      return !file.isEmpty() && CreateFromFile(toSystemPath(file.toUtf8().toStdString()), link);
    }
    case PasteFormat::Source::Picture: {
      if (link) return false;
      const QImage image = qvariant_cast<QImage>(data->imageData());
      if (image.isNull()) return false;
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG")) return false;
      // A pasted picture has no source application, so it becomes Static, which DoVerb refuses to
      // open.
      kind_ = OleKind::Static;
      data_ = bytes;
      mimeType_ = QStringLiteral("image/png");
      fileName_ = QStringLiteral("Picture.png");
      break;
    }
    case PasteFormat::Source::Text:
      if (link || !data->hasText()) return false;
      kind_ = OleKind::Embedded;
      data_ = data->text().toUtf8();
      mimeType_ = QStringLiteral("text/plain");
      fileName_ = QStringLiteral("Text.txt");
      break;
  }
  link_.clear();
  forgetPreview();
  SetItemState(OleState::Loaded);
  return true;
}

// The confirmation state is copied too, so a clone of an unconfirmed link still asks. The
// temporary file is not shared: a clone of an open item starts as Loaded with the bytes taken in
// so far.
bool OleClientItem::CreateCloneFrom(const OleClientItem &source) {
  if (source.kind_ == OleKind::None) return false;
  kind_ = source.kind_;
  aspect_ = source.aspect_;
  data_ = source.data_;
  mimeType_ = source.mimeType_;
  fileName_ = source.fileName_;
  link_ = source.link_;
  linkFollowed_ = source.linkFollowed_;
  extent_ = source.extent_;
  forgetPreview();
  if (kind_ == OleKind::Linked && linkFollowed_) watch(QString::fromStdString(mapPath(link_)));
  SetItemState(OleState::Loaded);
  return true;
}

// The "Item" stream is four words: kind, aspect, width and height. An embedded item shown as an
// icon with an extent of 2540 by 1270 is stored as 3, 4, 2540, 1270. Storing leaves *ok untouched,
// and a successful read does too, so callers set it to true beforehand.
void OleClientItem::Serialize(ObjectStorage &storage, bool storing, bool *ok) {
  if (storing) {
    QByteArray head;
    putWord(head, std::int32_t(kind_));
    putWord(head, std::int32_t(aspect_));
    putWord(head, extent_.width());
    putWord(head, extent_.height());
    storage.put("Item", head);
    storage.put("Type", mimeType_.toUtf8());
    storage.put("Name", fileName_.toUtf8());
    storage.put("Data", data_);
    if (kind_ == OleKind::Linked) storage.put("Link", QByteArray::fromStdString(link_));
    return;
  }
  // Everything is fetched and checked before the first member is assigned, so a refused storage
  // leaves the item unchanged.
  const QByteArray *head = storage.get("Item");
  const QByteArray *type = storage.get("Type");
  const QByteArray *name = storage.get("Name");
  const QByteArray *bytes = storage.get("Data");
  const QByteArray *link = storage.get("Link");
  if (!head || head->size() != 16 || !type || !name || !bytes) {
    *ok = false;
    return;
  }
  // The numbers are checked before they are cast, so the enum members never hold a value outside
  // the known ones.
  const std::int32_t kind = wordAt(*head, 0), aspect = wordAt(*head, 1);
  const bool kindOk = kind == std::int32_t(OleKind::Linked) || kind == std::int32_t(OleKind::Static) ||
                      kind == std::int32_t(OleKind::Embedded);
  const bool aspectOk = aspect == std::int32_t(OleAspect::Content) || aspect == std::int32_t(OleAspect::Icon);
  // A linked item needs a path. A null character is refused because ConfirmLink shows the path as
  // a C string, where the text would end at that character.
  const bool linkOk = kind != std::int32_t(OleKind::Linked) || (link && !link->isEmpty() && !link->contains('\0'));
  const std::int32_t cx = wordAt(*head, 2), cy = wordAt(*head, 3);
  if (!kindOk || !aspectOk || !linkOk || cx < 0 || cy < 0) {
    *ok = false;
    return;
  }
  // The old watch belongs to the previous content and would otherwise overwrite the bytes read
  // below.
  unwatch();
  kind_ = OleKind(kind);
  aspect_ = OleAspect(aspect);
  extent_ = QSize(cx, cy);
  mimeType_ = QString::fromUtf8(*type);
  fileName_ = QString::fromUtf8(*name);
  data_ = *bytes;
  link_ = kind_ == OleKind::Linked ? link->toStdString() : std::string();
  // A link read from a file is not followed until the user has seen it.
  linkFollowed_ = false;
  forgetPreview();
  // Set directly instead of through SetItemState, so reading an item raises no OnChange.
  state_ = OleState::Loaded;
}

// ---- opening and following the document -------------------------------------

void OleClientItem::watch(const QString &posixPath) {
  if (!watcher_) {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { fileChanged(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { fileChanged(); });
  }
  // One item follows one file at a time, so the earlier paths are dropped first.
  if (!watched_.isEmpty()) watcher_->removePaths(watcher_->files() + watcher_->directories());
  watched_ = posixPath;
  // The folder is watched along with the file. Many applications save by renaming a new file over
  // the old one, which ends the watch on the file; the folder's signal still arrives and
  // fileChanged adds the file again.
  watcher_->addPath(QFileInfo(posixPath).absolutePath());
  if (QFileInfo::exists(posixPath)) watcher_->addPath(posixPath);
}

void OleClientItem::unwatch() {
  if (watcher_) {
    delete watcher_;
    watcher_ = nullptr;
  }
  watched_.clear();
}

// The watched file was written, or replaced by a rename; an application
// saving in steps may call here more than once.
void OleClientItem::fileChanged() {
  if (watched_.isEmpty()) return;
  if (QFileInfo::exists(watched_) && !watcher_->files().contains(watched_)) watcher_->addPath(watched_);
  QByteArray bytes;
  // The folder's signal also comes for other files in it, so unchanged bytes end the call without
  // a report. An unreadable file keeps the old bytes until a later signal.
  if (!readWhole(watched_, &bytes) || bytes == data_) return;
  data_ = bytes;
  forgetPreview();
  OnChange(OleChange::Changed, 0);
}

// Reads the file directly because the watcher's signal for the last save may still be waiting in
// the event loop when Close runs.
void OleClientItem::takeOpenFile() {
  if (openFile_.isEmpty()) return;
  QByteArray bytes;
  if (readWhole(openFile_, &bytes) && bytes != data_) {
    data_ = bytes;
    forgetPreview();
    OnChange(OleChange::Changed, 0);
  }
}

// When the file cannot be read the stored bytes remain, yet the link counts as followed and is
// watched. DoVerb checks the file again before opening it.
bool OleClientItem::followLink() {
  const QString posix = QString::fromStdString(mapPath(link_));
  QByteArray bytes;
  if (readWhole(posix, &bytes) && bytes != data_) {
    data_ = bytes;
    forgetPreview();
  }
  linkFollowed_ = true;
  watch(posix);
  return true;
}

bool OleClientItem::DoVerb(int verb) {
  if (verb != 0 || kind_ == OleKind::Static || kind_ == OleKind::None) return false;
  if (kind_ == OleKind::Linked) {
    // The question comes before the linked file is touched. Once it is answered with yes, this
    // item does not ask again until it is read from storage anew.
    if (!linkFollowed_) {
      if (!ConfirmLink(link_)) return false;
      followLink();
      OnChange(OleChange::Changed, 0);
    }
    const QString posix = QString::fromStdString(mapPath(link_));
    // The order matters: the file must exist and must not be a program before it is handed to an
    // application.
    if (!QFileInfo(posix).isFile() || runsProgram(posix) || !openWithUserApplication(posix)) return false;
    SetItemState(OleState::Open);
    return true;
  }
  // An item already open reuses its temporary file; writing it again could overwrite what the user
  // has saved there.
  if (openFile_.isEmpty()) {
    // Held locally until the file is complete, so each early return below also removes the folder.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vekmosaicworks-object-XXXXXX"));
    if (!dir->isValid()) return false;
    const QString file = dir->filePath(safeFileName(fileName_, mimeType_));
    QSaveFile out(file);
    // QSaveFile puts the file in place only at commit, so a short write leaves no partial document
    // to open.
    if (!out.open(QIODevice::WriteOnly) || out.write(data_) != data_.size() || !out.commit()) return false;
    openDir_ = std::move(dir);
    openFile_ = file;
    watch(openFile_);
  }
  // A failed opening undoes the preparation, so the next attempt writes a fresh file. The watch
  // ends before the folder is deleted, so the deletion is not taken for a change.
  if (runsProgram(openFile_) || !openWithUserApplication(openFile_)) {
    unwatch();
    openDir_.reset();
    openFile_.clear();
    return false;
  }
  SetItemState(OleState::Open);
  return true;
}

void OleClientItem::Close() {
  if (state_ != OleState::Open && !IsInPlaceActive()) return;
  // The last save must be read before openDir_ is reset, because that deletes the folder with the
  // file. A linked item skips this and stays watched, since its file lives on.
  if (kind_ == OleKind::Embedded) {
    takeOpenFile();
    unwatch();
    openDir_.reset();
    openFile_.clear();
  }
  SetItemState(OleState::Loaded);
}

// ---- text and drawing -------------------------------------------------------

bool OleClientItem::HasText() const { return kind_ != OleKind::None && isText(mimeType_); }

// The stored bytes are read as UTF-8. *out is left alone when there is no text.
bool OleClientItem::GetText(std::string *out) const {
  if (!HasText()) return false;
  *out = fromQString(QString::fromUtf8(data_));
  return true;
}

void OleClientItem::Draw(DC *dc, const QRect &rect, OleAspect aspect) {
  if (!dc || !dc->impl()) return;
  DrawOn(painterOf(*dc->impl()), rect, aspect);
}

void OleClientItem::DrawOn(QPainter &p, const QRect &rect, OleAspect aspect) {
  if (kind_ == OleKind::None || rect.isEmpty()) return;
  p.save();
  // An existing clip is narrowed, not replaced, so the item cannot paint outside the area its
  // caller allowed.
  p.setClipRect(rect, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  const QImage &image = picture();
  // Content shows the picture stretched to the rectangle, or else the text. The icon branch serves
  // the Icon aspect and also content that is neither.
  if (aspect == OleAspect::Content && !image.isNull()) {
    p.drawImage(rect, image);
  } else if (aspect == OleAspect::Content && HasText()) {
    p.fillRect(rect, Qt::white);
    p.setPen(Qt::black);
    p.setFont(smallFont(true));
    const int step = p.fontMetrics().lineSpacing();
    int y = rect.top() + 2;
    for (const QString &line : QString::fromUtf8(data_).split('\n')) {
      // A line that starts inside the rectangle is still drawn and cut by the clip. With a top of
      // 0, a height of 40 and a step of 15, lines start at 2, 17 and 32, and 47 ends the loop.
      if (y > rect.bottom()) break;
      QString shown = line;
      // Splitting at the line feed leaves the carriage return of CR LF endings on each line.
      shown.remove('\r');
      shown.replace('\t', QStringLiteral("    "));
      p.drawText(QRect(rect.left() + 3, y, rect.width() - 4, step), Qt::AlignLeft | Qt::AlignTop, shown);
      y += step;
    }
  } else {
    p.fillRect(rect, Qt::white);
    // The icon is at most 32 wide and stays 4 smaller than the shorter side: a rectangle 20 high
    // gets 16. At 4 or less only the white background is painted.
    const int side = std::min(32, std::min(rect.width(), rect.height()) - 4);
    if (side > 0) {
      const QRect box(rect.left() + (rect.width() - side) / 2, rect.top() + 4, side, side);
      drawTypeIcon(p, box, mimeType_);
      p.setPen(Qt::black);
      p.setFont(smallFont(false));
      // Eliding in the middle keeps both the start of a long name and its extension visible.
      const QString name = p.fontMetrics().elidedText(fileName_, Qt::ElideMiddle, rect.width() - 4);
      p.drawText(QRect(rect.left() + 2, box.bottom() + 3, rect.width() - 4, p.fontMetrics().height()),
                 Qt::AlignHCenter | Qt::AlignTop, name);
    }
  }
  p.restore();
}

// The caller owns the result. Besides the object format, other programs get one plain form: text,
// else a picture, else the raw bytes under their own type. A linked item offers its file's address
// instead of raw bytes.
QMimeData *OleClientItem::MakeMimeData() const {
  auto *m = new QMimeData;
  ObjectStorage storage;
  bool ok = true;
  // The cast is needed because Serialize is not const; when storing it only reads the members. The
  // base version is named to match the reading in CreateFromData.
  const_cast<OleClientItem *>(this)->OleClientItem::Serialize(storage, true, &ok);
  m->setData(kObjectMimeType, storage.save());
  if (kind_ == OleKind::Linked) m->setUrls({QUrl::fromLocalFile(QString::fromStdString(mapPath(link_)))});
  if (HasText()) {
    m->setText(QString::fromUtf8(data_));
  } else if (!picture().isNull()) {
    m->setImageData(picture());
  } else if (!mimeType_.isEmpty() && kind_ != OleKind::Linked) {
    m->setData(mimeType_, data_);
  }
  return m;
}

}  // namespace pf
