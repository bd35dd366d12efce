/*
 * Keeps the menu names on screen in step with the stored ones. Each edit builds the whole new list
 * from the lines shown, stores it through Save_Params and only then changes the widget. What the
 * list shows is therefore the basis of the next write.
 */
#include "refdata/frm_rename_menu.h"

#include "core/util/dialogs.h"
#include "refdata/menu_names.h"

#include <QListWidget>

namespace {
const QString kCaption = QStringLiteral("Варианты меню");
const QString kTitle = QStringLiteral("Меню");
}  // namespace

frmRenameMenu::frmRenameMenu()
    : Name_List_Window(QStringLiteral("frmRenameMenu"), QStringLiteral("lMenu"),
                       {kCaption, kTitle, QStringLiteral("(наименование меню)"), kTitle},
                       {.addLeft = 120, .delLeft = 600, .buttonTop = 120, .listLeft = 120, .listTop = 600,
                        .width = 6255, .height = 4290}) {
  lMenu = list;
  // Fill works through lMenu, so the pointer is set first. Open runs here because the base
  // constructor could not yet reach this class's Fill.
  Open();
}

void frmRenameMenu::Fill() { lMenu->addItems(Read_Menu_Names()); }

QStringList frmRenameMenu::lines() const {
  QStringList names;
  for (int i = 0; i < lMenu->count(); ++i) names << lMenu->item(i)->text();
  return names;
}

bool frmRenameMenu::May_Add() {
  if (lMenu->count() < kMaxMenuNames) return true;
  // Only Menu1..Menu100 are read back: a 101st name would be stored where nothing reads it.
  dlg::message(QStringLiteral("Вариантов меню может быть не больше %1.").arg(kMaxMenuNames), dlg::Buttons::Ok,
               dlg::Icon::Warning, kCaption);
  return false;
}

void frmRenameMenu::Save_Params(const QStringList& names) {
  try {
    Save_Menu_Names(names);
  } catch (...) {
    // A failed store may have written some keys already, so the list is read again. Should that
    // fail too, the first error still goes on.
    lMenu->clear();
    try {
      Fill();
    } catch (...) {
    }
    throw;
  }
}

void frmRenameMenu::Add_Name(const QString& name) {
  Save_Params(lines() << name);
  Append_Line(name);
}

void frmRenameMenu::Rename_Line(int line, const QString& name) {
  QStringList names = lines();
  names[line] = name;
  Save_Params(names);
  lMenu->item(line)->setText(name);
}

void frmRenameMenu::Delete_Line(int line) {
  QStringList names = lines();
  names.removeAt(line);
  Save_Params(names);
  // takeItem hands the item over to the caller, who must free it.
  delete lMenu->takeItem(line);
  Select_Line(-1);
}
