/*
 * Reads class registrations from two INI files and answers lookups by ProgID, CLSID and extension,
 * then creates, finds or file-binds objects from the entry found. Each lookup goes through
 * stores(), which parses a file again once its stat data changed, so a ClassEntry pointer is good
 * only until a later lookup. CoCreateInstance refuses a control, takes a library class through its
 * factory and a bus class through busObject; file monikers end in that same call. The
 * initialisation count, last error, running table and loaded libraries are shared by the process
 * and have no lock.
 */
#include "platform/automation/classes.h"

#include "platform/automation/automation_p.h"
#include "platform/automation/variant.h"
#include "platform/file/pathmap.h"
#include "platform/library/library.h"
#include "platform/qt/qtstring.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QUuid>

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <memory>

namespace pf {
namespace {

int oleInitCount = 0;
QString lastError;

// ---- Registration files ----

struct Store {
  std::string file;
  std::string dir;
  // The stat data of the last read; sameFile compares it to decide whether to parse again.
  struct stat seen {};
  bool present = false;
  std::vector<ClassEntry> classes;
};

// A ProgID without a CLSID of its own gets one made from its name, the same
// on every machine.
CLSID clsidFromName(const QString &progId) {
  // This value is part of each CLSID made from a name, so changing it would break any such CLSID
  // kept elsewhere. Lower-casing gives Some.Class and some.class one CLSID, matching the ProgID
  // lookup.
  static const QUuid space("{5c1f7a52-3b0e-4d8e-9a61-0f4e2b7d9c33}");
  const QUuid u = QUuid::createUuidV5(space, progId.toLower());
  CLSID c;
  c.Data1 = u.data1;
  c.Data2 = u.data2;
  c.Data3 = u.data3;
  for (int i = 0; i < 8; ++i) c.Data4[i] = u.data4[i];
  return c;
}

// A library name stays inside its directory: a bare file name only.
bool bareFileName(const QString &name) {
  // The backslash is refused as well because createInProcess joins directory and name with one.
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
         !name.contains(QChar(0));
}

std::vector<ClassEntry> parseClasses(const QByteArray &bytes, const std::string &dir) {
  std::vector<ClassEntry> out;
  ClassEntry *cur = nullptr;
  bool clsidGiven = false;
  bool sectionBad = false;
  // Judges the section in hand. It runs at each new header and once more after the loop, or the
  // last section would go unchecked. cur points into out, so it is dropped before the next
  // emplace_back can move the entries.
  auto finish = [&] {
    if (!cur) return;
    if (!clsidGiven) cur->clsid = clsidFromName(cur->progId);
    const bool busOk = !cur->service.isEmpty() && cur->path.startsWith('/') && !cur->interface.isEmpty();
    // A control names its widget (its library optional) and no bus object.
    const bool control = !cur->widget.isEmpty() && cur->service.isEmpty();
    // No library and no complete bus object makes both sides of == true; a library together with a
    // complete one makes both false. The last test catches a library beside a half-given bus
    // object, such as Service without Path.
    if (sectionBad ||
        (!control && ((cur->library.empty() == !busOk) || (!cur->library.empty() && !cur->service.isEmpty()))))
      out.pop_back();  // neither or both kinds of provider, or a bad value: not a class
    cur = nullptr;
  };
  for (QByteArray line : bytes.split('\n')) {
    line = line.trimmed();
    // A comment has to begin its line; text behind a value stays part of that value.
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      finish();
      out.emplace_back();
      cur = &out.back();
      cur->progId = QString::fromUtf8(line.mid(1, line.size() - 2)).trimmed();
      cur->providerDir = dir;
      clsidGiven = false;
      sectionBad = cur->progId.isEmpty();
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    // Keys before the first header and lines without a key are skipped. An unknown key matches no
    // branch below and leaves the section valid.
    if (!cur || eq <= 0) continue;
    const QString key = QString::fromUtf8(line.left(eq)).trimmed().toLower();
    const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    if (key == "clsid") {
      // An unreadable CLSID drops the whole class; it does not fall back to the one made from the
      // name.
      clsidGiven = guidFromText(value.toStdString(), &cur->clsid);
      sectionBad |= !clsidGiven;
    } else if (key == "library") {
      sectionBad |= !bareFileName(value);
      cur->library = value.toStdString();
    } else if (key == "bus") {
      sectionBad |= value.compare("session", Qt::CaseInsensitive) != 0 &&
                    value.compare("system", Qt::CaseInsensitive) != 0;
      cur->systemBus = value.compare("system", Qt::CaseInsensitive) == 0;
    } else if (key == "service") {
      cur->service = value;
    } else if (key == "path") {
      cur->path = value;
    } else if (key == "interface") {
      cur->interface = value;
    } else if (key == "timeout") {
      bool ok = false;
      const int ms = value.toInt(&ok);
      if (ok && ms > 0) cur->timeoutMs = ms;
      // Zero, negative or unreadable times drop the class rather than keep the default of 25000.
      sectionBad |= !ok || ms <= 0;
    } else if (key == "default") {
      cur->defaultMember = value;
    } else if (key == "load") {
      cur->loadMethod = value;
    } else if (key == "widget") {
      cur->widget = value;
    } else if (key == "caption") {
      cur->caption = value;
    } else if (key == "extensions") {
      for (const QString &e : value.split(' ', Qt::SkipEmptyParts)) {
        // "TXT .Log" is stored as ".txt" and ".log", the form classByExtension compares with.
        QString ext = e.toLower();
        if (!ext.startsWith('.')) ext.prepend('.');
        cur->extensions.push_back(ext);
      }
    }
  }
  finish();
  return out;
}

// Inode and device notice a file replaced by renaming another over it, even with equal size and
// time.
bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void refresh(Store &s, const std::string &dir) {
  const std::string file = dir + "/classes.ini";
  struct stat st {};
  const bool present = ::stat(file.c_str(), &st) == 0;
  // A file that stays absent costs one stat and no parsing. A changed path counts as a new file.
  if (file == s.file && present == s.present && (!present || sameFile(st, s.seen))) return;
  s.file = file;
  s.dir = dir;
  s.present = present;
  s.seen = st;
  // Pointers to this store's entries end here.
  s.classes.clear();
  if (!present) return;
  QFile f(QString::fromStdString(file));
  if (f.open(QIODevice::ReadOnly)) s.classes = parseClasses(f.readAll(), dir);
}

// The stores, user's first, read again when their files changed.
std::vector<Store *> stores() {
  static Store user, install;
  refresh(user, automationUserDir());
  refresh(install, automationInstallDir());
  return {&user, &install};
}

// The user's store is searched first and each file in its own order, so a user's section hides an
// installed one, and the first of two duplicates wins.
template <class Match>
const ClassEntry *findClass(Match match) {
  for (Store *s : stores())
    for (const ClassEntry &c : s->classes)
      if (match(c)) return &c;
  return nullptr;
}

// ---- In-process providers ----

HRESULT createInProcess(const ClassEntry &entry, IUnknown *outer, REFIID riid, void **ppv) {
  static std::map<std::string, void *> loaded;  // kept for the process: objects may outlive any count
  const std::string name = toSystemPath(entry.providerDir) + "\\" + entry.library;
  // A new name gets a null slot here, filled in place by the load; a map keeps references to its
  // elements valid.
  void *&lib = loaded[name];
  if (!lib) lib = loadLibrary(name);
  if (!lib) {
    // Dropping the null slot lets a later call try the library again.
    loaded.erase(name);
    return CO_E_DLLNOTFOUND;
  }
  auto entryPoint = reinterpret_cast<GetClassObjectFunc>(libraryExport(lib, getClassObjectSymbol));
  if (!entryPoint) return CO_E_ERRORINDLL;
  IClassFactory *factory = nullptr;
  if (HRESULT hr = entryPoint(&entry.clsid, &IID_IClassFactory, reinterpret_cast<void **>(&factory)); FAILED(hr))
    return hr;
  // A success code without a factory counts as a broken library.
  if (!factory) return CO_E_ERRORINDLL;
  const HRESULT hr = factory->CreateInstance(outer, riid, ppv);
  factory->Release();
  return hr;
}

// ---- Running objects ----

struct RunningEntry {
  DWORD id;
  CLSID clsid;
  IUnknown *object;
  // True when the table holds a reference of its own. A weak entry is a bare pointer, so its owner
  // must revoke it before the object goes away.
  bool strong;
};
std::vector<RunningEntry> running;
DWORD nextRunningId = 1;

// ---- Monikers ----

class BindCtx final : public IBindCtx {
 public:
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IBindCtx ? static_cast<IBindCtx *>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

 private:
  // Starts at one for the caller of CreateBindCtx. The count is a plain integer, so threads must
  // not share the object without a lock.
  ULONG refs_ = 1;
};

// Keeps both forms of the name: posix_ to find the extension, name_ for IPersistFile::Load, which
// is given the system path.
class FileMoniker final : public IMoniker {
 public:
  FileMoniker(std::u16string name, std::string posix) : name_(std::move(name)), posix_(std::move(posix)) {}

  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IMoniker ? static_cast<IMoniker *>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

  HRESULT BindToObject(IBindCtx *, IMoniker *, REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const QString file = QString::fromStdString(posix_);
    const qsizetype slash = file.lastIndexOf('/');
    const qsizetype dot = file.lastIndexOf('.');
    // The dot must follow the last slash: "/a.b/file" has no extension, while "/tmp/x.TXT" gives
    // ".txt".
    const ClassEntry *entry = dot > slash ? classByExtension(file.mid(dot).toLower()) : nullptr;
    if (!entry) return MK_E_INVALIDEXTENSION;
    IUnknown *object = nullptr;
    HRESULT hr = CoCreateInstance(entry->clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void **>(&object));
    if (FAILED(hr)) return hr;
    if (!object) return MK_E_NOOBJECT;
    IPersistFile *persist = nullptr;
    hr = object->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist));
    if (SUCCEEDED(hr) && persist) {
      hr = persist->Load(name_.c_str(), STGM_READ);
      persist->Release();
      // The caller's interface is asked for after a successful Load, so an object that failed to
      // load is not handed out.
      if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
    } else if (SUCCEEDED(hr)) {
      hr = E_NOINTERFACE;
    }
    // Drops the creation reference on all paths; on success the one taken for riid keeps the
    // object alive.
    object->Release();
    return hr;
  }

 private:
  ULONG refs_ = 1;
  std::u16string name_;
  std::string posix_;
};

}  // namespace

// ---- Inside the layer ----

const ClassEntry *classByProgId(const QString &progId) {
  return findClass([&](const ClassEntry &c) { return c.progId.compare(progId, Qt::CaseInsensitive) == 0; });
}

const ClassEntry *classByClsid(const CLSID &clsid) {
  return findClass([&](const ClassEntry &c) { return c.clsid == clsid; });
}

// The comparison is exact, so pass the extension in lower case with its dot.
const ClassEntry *classByExtension(const QString &extension) {
  return findClass([&](const ClassEntry &c) {
    for (const QString &e : c.extensions)
      if (e == extension) return true;
    return false;
  });
}

std::vector<const ClassEntry *> allClasses() {
  std::vector<const ClassEntry *> out;
  for (Store *s : stores())
    for (const ClassEntry &c : s->classes) out.push_back(&c);
  return out;
}

bool oleInitialised() { return oleInitCount > 0; }

void setLastError(const QString &text) { lastError = text; }

std::string automationLastError() { return lastError.toStdString(); }

std::string automationInstallDir() {
  // The installation is the directory this library was loaded from.
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void *>(&automationInstallDir), &info) || !info.dli_fname) return std::string();
  std::string lib = info.dli_fname;
  // "/opt/app/lib/libx.so" gives "/opt/app/lib/system/automation".
  const std::size_t slash = lib.rfind('/');
  return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) + "/system/automation";
}

std::string automationUserDir() { return userConfigDir() + "/automation"; }

// ---- The functions ----

HRESULT OleInitialize(void *) { return oleInitCount++ ? S_FALSE : S_OK; }

void OleUninitialize() {
  // Surplus calls are ignored, so the count cannot go below zero and spoil a later OleInitialize.
  if (oleInitCount > 0) --oleInitCount;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID *clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  const ClassEntry *entry = classByProgId(QString::fromUtf16(progId));
  if (!entry) return CO_E_CLASSSTRING;
  *clsid = entry->clsid;
  return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID riid, void **ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!oleInitialised()) return CO_E_NOTINITIALIZED;
  const ClassEntry *entry = classByClsid(clsid);
  if (!entry) return REGDB_E_CLASSNOTREG;
  if (!entry->widget.isEmpty()) return CLASS_E_CLASSNOTAVAILABLE;  // a control lives in a container
  if (!entry->onBus()) {
    // The context must allow the kind of provider the class has; otherwise it is answered as not
    // registered.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    return createInProcess(*entry, outer, riid, ppv);
  }
  if (!(context & CLSCTX_LOCAL_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  IDispatch *object = nullptr;
  if (HRESULT hr = busObject(*entry, true, &object); FAILED(hr)) return hr;
  const HRESULT hr = object->QueryInterface(riid, ppv);
  // QueryInterface took the caller's reference, or failed; either way the one from busObject is
  // given back.
  object->Release();
  return hr;
}

HRESULT GetActiveObject(REFCLSID clsid, void *, IUnknown **out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!oleInitialised()) return CO_E_NOTINITIALIZED;
  // The process's own table comes before the bus, and the oldest of several registrations of a
  // class is found.
  for (const RunningEntry &r : running)
    if (r.clsid == clsid) {
      r.object->AddRef();
      *out = r.object;
      return S_OK;
    }
  const ClassEntry *entry = classByClsid(clsid);
  if (!entry || !entry->onBus()) return MK_E_UNAVAILABLE;
  IDispatch *object = nullptr;
  if (HRESULT hr = busObject(*entry, false, &object); FAILED(hr)) return hr;
  *out = object;
  return S_OK;
}

HRESULT RegisterActiveObject(IUnknown *object, REFCLSID clsid, DWORD flags, DWORD *registration) {
  if (!object || !registration) return E_INVALIDARG;
  bool already = false;
  // Looked up before the new entry goes in. A second registration still succeeds with its own id;
  // just the answer code differs.
  for (const RunningEntry &r : running) already |= r.clsid == clsid;
  const bool strong = !(flags & ACTIVEOBJECT_WEAK);
  if (strong) object->AddRef();
  running.push_back({nextRunningId, clsid, object, strong});
  *registration = nextRunningId++;
  return already ? MK_S_MONIKERALREADYREGISTERED : S_OK;
}

HRESULT RevokeActiveObject(DWORD registration, void *) {
  for (auto it = running.begin(); it != running.end(); ++it)
    if (it->id == registration) {
      // The entry leaves the table before Release, which may destroy the object and run code that
      // uses the table again.
      RunningEntry r = *it;
      running.erase(it);
      if (r.strong) r.object->Release();
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT CreateBindCtx(DWORD, IBindCtx **out) {
  if (!out) return E_INVALIDARG;
  *out = new BindCtx;
  return S_OK;
}

HRESULT MkParseDisplayName(IBindCtx *ctx, LPCOLESTR name, ULONG *eaten, IMoniker **out) {
  if (!ctx || !name || !eaten || !out) return E_INVALIDARG;
  *out = nullptr;
  *eaten = 0;
  const std::u16string wide(name);
  if (wide.empty()) return MK_E_SYNTAX;
  // The name is a system path; it names a file that must exist.
  const std::string posix = mapPath(fromWide(wide));
  struct stat st {};
  // Directories, devices and sockets are refused along with missing files.
  if (::stat(posix.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return MK_E_CANTOPENFILE;
  *out = new FileMoniker(wide, posix);
  *eaten = static_cast<ULONG>(wide.size());
  return S_OK;
}

HRESULT BindMoniker(IMoniker *moniker, DWORD, REFIID riid, void **ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!moniker) return E_INVALIDARG;
  IBindCtx *ctx = nullptr;
  CreateBindCtx(0, &ctx);
  const HRESULT hr = moniker->BindToObject(ctx, nullptr, riid, ppv);
  // The moniker stays the caller's; the context is released here and lives on only if the moniker
  // took a reference.
  ctx->Release();
  return hr;
}

}  // namespace pf
