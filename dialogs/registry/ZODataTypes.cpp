/*
 * Holds the data types in memory as types_, loaded from the name table when the registry dialog
 * opens and written back when OK is pressed. The add and edit buttons open the detail dialog,
 * which checks the input against types_ and copies the library into the user's data directory
 * before the registry takes the new values. On OK the name table is rebuilt from types_ while
 * MakeUserdefList creates an object of each class to learn its type name. The name table and the
 * user type list are staged and committed as one set, so the dialog stays open with both old files
 * in place if either cannot be staged.
 */
#include "dialogs/registry/ZODataTypes.h"

#include "desktop/BitmapUtilities.h"
#include "desktop/ToolboxData.h"
#include "desktop/VekDictionary.h"
#include "dialogs/registry/ZORegistry.h"
#include "dialogs/registry/ZORegistryControls.h"
#include "dialogs/registry/ZORegistryFiles.h"
#include "kernel/model/ZoBasicObject.h"
#include "kernel/services/ZoClassManager.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "platform/qt/qtstring.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zoregistry;

namespace {

constexpr UINT kRegistryTemplate = 3611, kNewTemplate = 3612;
constexpr int kList = 36090, kAdd = 36001, kEdit = 36012, kDelete = 36026;
constexpr int kClassEdit = 36077, kDllEdit = 36079, kBrowse = 36004;
constexpr std::size_t kLongName = 511;

// Answers the date of last change in the system's short format and puts the size in bytes through
// the pointer. The caller shows both for two files, so that the user can tell the older from the
// newer.
std::string fileFacts(const std::string &systemPath, std::string *size) {
  const QFileInfo fi(QString::fromStdString(pf::mapPath(systemPath)));
  *size = std::to_string(fi.size());
  return pf::fromQString(QLocale::system().toString(fi.lastModified(), QLocale::ShortFormat));
}

// Copies through memory, the whole file at once. False has two meanings when overwrite is off: the
// target was already there, or reading or writing failed. The caller must look at the target to
// tell them apart.
bool copyFile(const std::string &from, const std::string &to, bool overwrite) {
  if (!overwrite && pf::pathExists(to)) return false;
  std::string bytes;
  if (!ZOReadWholeFile(from, &bytes)) return false;
  return ZOWriteWholeFile(to, bytes);
}

}  // namespace

// "Integer" has 7 characters and gets 13 blanks, so the class name starts at offset 20. A type
// name of 20 or more gets a single blank, which keeps the two names apart and also keeps the
// subtraction from going below zero.
std::string UserdefLine(const std::string &typeName, const std::string &className) {
  std::string line = typeName;
  line.append(typeName.size() < 20 ? 20 - typeName.size() : 1, ' ');
  line += className;
  line += "\r\n";
  return line;
}

// Asks before copying, and 0 tells the caller to give up, whether the user cancelled or the copy
// failed. A file already in the target place is never replaced without a second question.
int CopyToDataDirectory(const std::string &source, const std::string &directory, const std::string &fileName) {
  if (DialogMessageText(ZOFormat(36307, {source, directory}), MB_OKCANCEL | MB_ICONEXCLAMATION, 0) != IDOK) return 0;
  const std::string target = directory + "\\" + fileName;
  if (!pf::isDirectory(directory)) {
    // The library directory is made on first use, with its parents.
    std::string path;
    // Each round cuts the path at the next backslash: "C:\a\b" gives "C:", then "C:\a", and
    // finally the whole path when no backslash is left. Parents come before children because each
    // directory is made on its own.
    std::size_t at = 0;
    while (at != std::string::npos) {
      at = directory.find('\\', at + 1);
      path = directory.substr(0, at);
      if (!path.empty() && !pf::isDirectory(path)) pf::makeDirectory(path);
    }
  }
  // The first try never overwrites. The checks below find out why it was refused.
  if (copyFile(source, target, false)) return 1;
  // The user picked the file that already stands in the target place. Nothing has to be copied,
  // and this counts as success.
  if (equalNoCase(pf::mapPath(source), pf::mapPath(target))) return 1;
  // With no target present, the refusal was not about an existing file, so reading or writing
  // failed.
  if (!pf::pathExists(target)) {
    info(36243);
    return 0;
  }
  std::string sourceSize, targetSize;
  const std::string sourceTime = fileFacts(source, &sourceSize), targetTime = fileFacts(target, &targetSize);
  // Cancel here means that the existing file is kept. The answer is still 1, since a library of
  // that name is in place.
  if (DialogMessageText(ZOFormat(36250, {source, sourceSize, sourceTime, target, targetSize, targetTime}),
                        MB_OKCANCEL | MB_ICONEXCLAMATION, 0) != IDOK)
    return 1;
  // Replaced whole: the old file stays until the new one is written.
  if (copyFile(source, target, true)) return 1;
  info(36243);
  return 0;
}

int MakeUserdefList(const std::vector<std::string> &classNames, const std::vector<std::string> &dllNames,
                    std::string *text) {
  ToolboxSelection overrides;
  // Maps class names to type names. An entry here wins over what the class itself reports.
  GetDATInfo(GetEnvString("ZODIR") + "system\\bltin\\Userdef.dat", "DataTypeName", overrides);
  std::vector<std::string> typeNames;
  bool failed = false;
  for (std::size_t i = 0; i < classNames.size(); ++i) {
    const std::string &cls = classNames[i];
    // Asked of the class's library named here, before any file is written:
    // the name table on disk does not list a new class yet.
    ZoDataClass probe(cls.c_str(), i < dllNames.size() ? dllNames[i].c_str() : "");
    // The object is made just to be asked for its type name and is deleted again below. A null
    // result leaves the type empty, which ends in the message for that class.
    auto *object = static_cast<ZoBasicObject *>(probe.CreateInstance());
    std::string type;
    if (object) {
      // Classes that answer "UserData" share that general name, so the user type name is asked for
      // instead. An object that is not a ZoUserData keeps "UserData".
      const char *name = object->get_type_name();
      if (name && std::string(name) == "UserData")
        if (auto *user = dynamic_cast<ZoUserData *>(object)) name = user->get_user_type_name();
      // Copied into a string before the object is deleted, because the pointer may lead into the
      // object.
      type = name ? name : "";
      delete object;
    }
    // An override counts only when the object could be created. A class that cannot be loaded is
    // therefore reported even if the file names a type for it.
    if (auto it = overrides.find(cls); it != overrides.end() && object) type = it->second;
    if (type.empty()) {
      DialogMessageText(ZOFormat(36240, {cls}), MB_OK | MB_ICONINFORMATION, 0);
      failed = true;
    }
    // Pushed even when empty, so that typeNames keeps the same index as classNames. The loop goes
    // on after a failure so that each failing class gets its own message in one pass.
    typeNames.push_back(type);
  }
  if (failed) return 0;
  text->clear();
  for (std::size_t i = 0; i < classNames.size(); ++i) *text += UserdefLine(typeNames[i], classNames[i]);
  return 1;
}

// ---- the registry -------------------------------------------------------------------------

CDataTypeRegistry::CDataTypeRegistry(const std::string &nameTableFile, QWidget *parent)
    : ZODialog(kRegistryTemplate, parent), nameTable_(nameTableFile) {
  auto *layout = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  auto *label = new QLabel(FormsText("dlg3611.36090"), this);
  list_ = new QListWidget(this);
  SetControlId(list_, kList);
  // The widget sorts its rows while types_ keeps the order of the table. A row number is therefore
  // no index into types_, and the handlers look types up by class name.
  list_->setSortingEnabled(true);
  label->setBuddy(list_);
  left->addWidget(label);
  left->addWidget(list_);
  layout->addLayout(left, 1);
  auto *right = new QVBoxLayout;
  okCancel(this, right);
  QPushButton *add = button(this, kAdd, "dlg3611.36001", right);
  QPushButton *edit = button(this, kEdit, "dlg3611.36012", right);
  QPushButton *remove = button(this, kDelete, "dlg3611.36026", right);
  right->addStretch(1);
  layout->addLayout(right);
  connect(add, &QPushButton::clicked, this, [this] { OnButtonAdd(); });
  connect(edit, &QPushButton::clicked, this, [this] { OnButtonEdit(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnButtonRemove(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDblclkListDataTypes(); });
}

CDataTypeRegistry::~CDataTypeRegistry() = default;

// Pairs of a control id and its help id, closed by a pair of zeros. The help id is the control id
// added to 0x8d0f0000: 36090 is 0x8cfa and gives 0x8d0f8cfa. The array is static because the
// caller gets a pointer to it.
const DWORD *CDataTypeRegistry::GetHelpIDs() {
  static const DWORD ids[] = {kList, 0x8d0f0000u + kList,   kAdd, 0x8d0f0000u + kAdd, kEdit, 0x8d0f0000u + kEdit,
                              kDelete, 0x8d0f0000u + kDelete, 0,    0};
  return ids;
}

bool CDataTypeRegistry::OnInitDialog() {
  ZODialog::OnInitDialog();
  GetDataTypes();
  DisplayDataTypes();
  return true;
}

void CDataTypeRegistry::GetDataTypes() {
  types_.clear();
  kept_.clear();
  vekPages_.clear();
  CDataDict dict;
  dict.ReadNameTable(nameTable_);
  // Neither of these is shown in the dialog. They are held so that accept can hand them back to
  // the dictionary; otherwise rewriting the table would lose them.
  kept_ = dict.Extra();
  vekPages_ = dict.NoData();
  // Stops at the shorter of the two lists, so a class name without a library name makes no type.
  for (std::size_t i = 0; i < dict.FirstNames().size() && i < dict.SecondNames().size(); ++i)
    types_.emplace_back(dict.FirstNames()[i], dict.SecondNames()[i]);
}

void CDataTypeRegistry::DisplayDataTypes() {
  list_->clear();
  for (const DataType &t : types_) list_->addItem(pf::toQString(t.ClassName()));
}

// Matches the exact case, unlike the duplicate test of the detail dialog. The pointer leads into a
// std::list and stays valid until that very element is erased, so OnButtonEdit can hold it while
// its dialog is open.
DataType *CDataTypeRegistry::find(const std::string &className) {
  for (DataType &t : types_)
    if (t.ClassName() == className) return &t;
  return nullptr;
}

void CDataTypeRegistry::OnButtonAdd() {
  CNewDataType dialog(&types_, 1, this);
  if (dialog.DoModal() != IDOK) return;
  types_.emplace_back(dialog.m_strClassName, dialog.m_strDllFileName);
  list_->addItem(pf::toQString(dialog.m_strClassName));
}

void CDataTypeRegistry::OnButtonEdit() {
  QListWidgetItem *selected = list_->currentItem();
  // The current item can be unselected, so both are tested before the item is used.
  if (!selected || !selected->isSelected()) return void(info(36246));
  const std::string name = pf::fromQString(selected->text());
  DataType *type = find(name);
  if (!type) return;
  CNewDataType dialog(&types_, 0, this);
  // The members are set before DoModal because the dialog loads its fields from them and remembers
  // them as the initial values.
  dialog.m_strClassName = name;
  dialog.m_strDllFileName = type->DllName();
  if (dialog.DoModal() != IDOK) return;
  type->SetClassName(dialog.m_strClassName);
  type->SetDllName(dialog.m_strDllFileName);
  if (dialog.m_strClassName != name) selected->setText(pf::toQString(dialog.m_strClassName));
}

void CDataTypeRegistry::OnButtonRemove() {
  QListWidgetItem *selected = list_->currentItem();
  if (!selected || !selected->isSelected()) return void(info(36246));
  if (DialogMessageBox(36254, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
  const std::string name = pf::fromQString(selected->text());
  for (auto it = types_.begin(); it != types_.end(); ++it)
    if (it->ClassName() == name) {
      types_.erase(it);
      break;
    }
  // Deleting the item also takes it out of the list widget. It comes last because the name was
  // read from it.
  delete selected;
}

void CDataTypeRegistry::accept() {
  CDataDict dict;
  dict.Extra() = kept_;
  dict.NoData() = vekPages_;
  std::vector<std::string> classes, dlls;
  // The three name lists are parallel, so each type adds one element to each of them, with an
  // empty third name. The map entry puts the class on its page.
  for (const DataType &t : types_) {
    dict.FirstNames().push_back(t.ClassName());
    dict.SecondNames().push_back(t.DllName());
    dict.ThirdNames().emplace_back();
    dict[t.ClassName()] = "DATATYPES";
    classes.push_back(t.ClassName());
    dlls.push_back(t.DllName());
  }
  // Every class is asked for its type name before anything is written, and
  // both files are then replaced together: the table and the list never
  // disagree, whether a class failed or a write did.
  std::string list;
  // The user has already been told which classes failed, so the dialog just stays open with types_
  // unchanged.
  if (!MakeUserdefList(classes, dlls, &list)) return;
  const std::string userdef = GetEnvString("ZODIR") + "Userdef.lst";
  ZOFileSet files;
  std::string failed;
  // The second file is staged only if the first one was. Neither real file is replaced before
  // Commit.
  bool ok = files.Stage(nameTable_, [&](const std::string &path) { return dict.WriteNameTable(path) == 1; }) &&
            files.StageText(userdef, list);
  if (!ok) failed = files.Failed();
  if (ok && !files.Commit(&failed)) ok = false;
  if (!ok) {
    DialogMessageText(ZOFormat(36333, {failed}), MB_OK | MB_ICONEXCLAMATION, 0);
    return;
  }
  // Done after the commit, when the new list is certain to be in place.
  ZORemoveOtherSpellings(userdef);
  done(IDOK);
}

// types_ goes away with the dialog and no table is written. A library that the detail dialog has
// already copied stays in the data directory.
void CDataTypeRegistry::reject() { done(IDCANCEL); }

// ---- one data type ---------------------------------------------------------------------------

CNewDataType::CNewDataType(ZODataTypeList *dataTypes, int mode, QWidget *parent)
    : ZODialog(kNewTemplate, parent), types_(dataTypes), mode_(mode) {
  auto *layout = new QHBoxLayout(this);
  auto *fields = new QVBoxLayout;
  edit(this, kClassEdit, "dlg3612.36077", fields);
  edit(this, kDllEdit, "dlg3612.36079", fields);
  layout->addLayout(fields, 1);
  auto *buttons = new QVBoxLayout;
  okCancel(this, buttons);
  QPushButton *browse = button(this, kBrowse, "dlg3612.36004", buttons);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  buttons->addStretch(1);
  layout->addLayout(buttons);
}

const DWORD *CNewDataType::GetHelpIDs() {
  static const DWORD ids[] = {kClassEdit, 0x8d0f0000u + kClassEdit, kDllEdit, 0x8d0f0000u + kDllEdit,
                              kBrowse,    0x8d0f0000u + kBrowse,    0,        0};
  return ids;
}

void CNewDataType::DoDataExchange(ZODataExchange *dx) {
  DDX_Text(dx, kClassEdit, m_strClassName);
  DDX_Text(dx, kDllEdit, m_strDllFileName);
}

bool CNewDataType::OnInitDialog() {
  ZODialog::OnInitDialog();
  UpdateData(true);
  // accept compares against these to see whether the name or the library was changed.
  initialClass_ = m_strClassName;
  initialDll_ = m_strDllFileName;
  dataDir_ = userDirectory() + "datalib";
  setWindowTitle(pf::toQString(S(mode_ ? 36233 : 36242)));
  if (!mode_)
    if (QLineEdit *e = lineEdit(this, kClassEdit)) e->setReadOnly(true);
  return true;
}

void CNewDataType::OnBrowse() {
  browseInto(this, &m_strDllFileName, dataDir_, 36244);
}

// Checks run from cheap to costly, and the library is placed last because that step can copy a
// file. Every refusal returns without done(), leaving the dialog open with the trimmed text in its
// fields.
void CNewDataType::accept() {
  UpdateData(true);
  m_strClassName = trimmed(m_strClassName);
  m_strDllFileName = pf::typedPath(trimmed(m_strDllFileName));
  UpdateData(false);
  if (m_strClassName.empty() || m_strDllFileName.empty()) return void(info(36234));
  // The name table reads lines of bounded length: longer names are refused.
  if (m_strClassName.size() > kLongName) return void(info(36260));
  if (m_strDllFileName.size() > kLongName) return void(info(36334));
  if (m_strClassName.find(' ') != std::string::npos) return void(info(36248));
  // An edited type is itself in the list, so an unchanged name is not looked up; it would be found
  // as its own duplicate.
  if (types_ && (mode_ || m_strClassName != initialClass_))
    for (const DataType &t : *types_)
      if (equalNoCase(t.ClassName(), m_strClassName)) {
        info(36235);
        selectText(this, kClassEdit);
        return;
      }
  // With the library unchanged there is nothing to place. The test below would also find the
  // type's own library and call it used.
  if (!mode_ && m_strDllFileName == initialDll_) {
    done(IDOK);
    return;
  }
  ZOLibraryCheck check{36249, 36241,
                       [this](const std::string &name) {
                         if (!types_) return false;
                         for (const DataType &t : *types_)
                           if (equalNoCase(t.DllName(), name)) return true;
                         return false;
                       },
                       [this] { selectText(this, kDllEdit); }};
  std::string base;
  if (!ZOPlaceLibrary(m_strDllFileName, dataDir_, check, &base)) return;
  // From here on the member holds the bare library name, not the path typed: "D:\x\abc.dll"
  // becomes "abc". This is the form that the used test compares.
  m_strDllFileName = base;
  UpdateData(false);
  done(IDOK);
}
