#pragma once
// The data-type registry: the classes of the name table's "DATATYPES" page,
// added, edited and removed; OK rewrites the name table and the user type
// list that the script engines read at start-up.
#include "dialogs/ZODialog.h"

#include <list>
#include <string>
#include <vector>

class QListWidget;

class DataType {
 public:
  DataType(std::string className, std::string dllName) : class_(std::move(className)), dll_(std::move(dllName)) {}
  virtual ~DataType() = default;
  std::string ClassName() const { return class_; }
  std::string DllName() const { return dll_; }
  void SetClassName(const std::string &v) { class_ = v; }
  void SetDllName(const std::string &v) { dll_ = v; }

 private:
  std::string class_, dll_;
};

using ZODataTypeList = std::list<DataType>;

// The registry (template 3611).
class CDataTypeRegistry : public ZODialog {
 public:
  CDataTypeRegistry(const std::string &nameTableFile, QWidget *parent);
  ~CDataTypeRegistry() override;
  const DWORD *GetHelpIDs() override;
  QListWidget *List() const { return list_; }
  const ZODataTypeList &DataTypes() const { return types_; }

  void OnButtonAdd();
  void OnButtonEdit();
  void OnButtonRemove();
  void OnDblclkListDataTypes() { OnButtonEdit(); }
  void accept() override;  // OnOK
  void reject() override;  // OnCancel

 protected:
  bool OnInitDialog() override;

 private:
  void GetDataTypes();
  void DisplayDataTypes();
  DataType *find(const std::string &className);

  QListWidget *list_ = nullptr;
  std::string nameTable_;
  ZODataTypeList types_;
  std::vector<std::string> kept_, vekPages_;
};

// One data type (template 3612): mode 1 new, 0 edit.
class CNewDataType : public ZODialog {
 public:
  CNewDataType(ZODataTypeList *dataTypes, int mode, QWidget *parent);
  const DWORD *GetHelpIDs() override;
  void accept() override;
  void OnBrowse();
  const std::string &DataDirectory() const { return dataDir_; }

  std::string m_strClassName, m_strDllFileName;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  ZODataTypeList *types_;
  int mode_;
  std::string initialClass_, initialDll_, dataDir_;
};

// 1 when the library is in the directory afterwards (copied, or the file
// of that name already there kept at the user's word).
int CopyToDataDirectory(const std::string &source, const std::string &directory, const std::string &fileName);

// The user type list written from the classes' own type names (overridden
// by "system\bltin\Userdef.dat"); 0 when a class gave none (nothing is
// written then). The text is given to the caller, which writes it.
int MakeUserdefList(const std::vector<std::string> &classNames, const std::vector<std::string> &dllNames,
                    std::string *text);
// The list's line of one type: the type name, blanks to column 20 (one at
// least) and the class name.
std::string UserdefLine(const std::string &typeName, const std::string &className);

// Formats a string of the table: each "%s" takes the next argument.
std::string ZOFormat(UINT id, std::initializer_list<std::string> args);
