#pragma once
// A vek's pop-up menu with up to ten sub menus, built from a table of rows.
class NxPopupMenu;

// One row. The label is used when not null, else the catalogue message of
// the class ("menu" when null) and number. Ids: a command, or -1 separator,
// -2 an item opening the next sub menu, -9 end of a level (its label titles
// the next sub menu), -99 end of the table.
struct menu_struct {
  int id;
  char *label;
  char *messageClass;
  int messageNumber;
};

// The standard vek commands.
extern menu_struct ZoDefaultVekMenu[];

class ZoVekMenu {
 public:
  ZoVekMenu(char *title, menu_struct *table);
  ~ZoVekMenu();
  ZoVekMenu(const ZoVekMenu &) = delete;
  ZoVekMenu &operator=(const ZoVekMenu &) = delete;

  char EnableMenuItem(unsigned id, char enable);
  char IsEnableMenuItem(unsigned id, char &enabled);
  void DefaultEnableMenuItem();
  NxPopupMenu *GetMenu() const { return menu_; }

 private:
  void Create();
  void Destroy();
  NxPopupMenu *CreateMenu(int &row, int &first, int &size);
  bool find(unsigned id, NxPopupMenu *&menu, int &position);

  char *title_;
  menu_struct *table_;
  NxPopupMenu *menu_;
  int subCount_;
  NxPopupMenu *subMenus_[10];
  // Where each level's rows start in the table, and how many it has.
  int levelFirst_[11];
  int levelSize_[11];
};
