#pragma once
// The menu-variant names window: add, rename and delete the names the menu window builds its
// variants from. Every change stores the whole list at once.
#include "refdata/name_list_window.h"

class frmRenameMenu : public Name_List_Window {
 public:
  frmRenameMenu();
  QListWidget* lMenu = nullptr;

 protected:
  void Fill() override;
  bool May_Add() override;
  void Add_Name(const QString& name) override;
  void Rename_Line(int line, const QString& name) override;
  void Delete_Line(int line) override;

 private:
  QStringList lines() const;
  // Save_Params: stores the names; when the store fails the list shows what it kept.
  void Save_Params(const QStringList& names);
};
