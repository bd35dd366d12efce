#pragma once
// The list that the sale points window and the menu-variant names window share: "+" and "-"
// buttons over a list of one line per name; Insert, Delete and Backspace released on the list;
// a double click to rename; the question before a delete and the two input boxes. This class
// asks and hands the answer on; what a window stores lives in its own functions.
#include "core/ui/handler.h"

#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

class Name_List_Window : public QWidget {
 public:
  struct Texts {
    QString caption;
    QString addTitle;
    QString addDefault;
    QString renameTitle;
  };
  // Places in twips; the list's size follows the window.
  struct Places {
    int addLeft, delLeft, buttonTop, listLeft, listTop;
    int width, height;  // the window's design size
  };

  QPushButton* cAdd = nullptr;
  QPushButton* cDel = nullptr;
  QListWidget* list = nullptr;

  // The selected line (0-based), or -1 when no line is selected.
  int Selected_Line() const;

 protected:
  Name_List_Window(const QString& formName, const QString& listName, Texts texts, Places places);

  // Fills the list and selects its first line; the window's constructor calls it.
  void Open();
  // The store behind the list. Each writes first and changes the list only once the write went
  // through, so a failure (thrown to the handler) leaves the list as the store is.
  virtual void Fill() = 0;
  virtual bool May_Add() { return true; }  // false after telling the user why not
  virtual void Add_Name(const QString& name) = 0;
  virtual void Rename_Line(int line, const QString& name) = 0;
  virtual void Delete_Line(int line) = 0;

  template <typename Fn>
  void guarded(const QString& procedure, Fn&& fn) {
    ui::guarded(objectName(), procedure, std::forward<Fn>(fn));
  }
  // Appends a line and selects it.
  void Append_Line(const QString& text);
  void Select_Line(int line);  // -1: none

  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void List_KeyUp(int key);
  void Ask_Add();
  void Ask_Delete();
  void Ask_Rename();
  void Fit_List();

  Texts texts_;
  Places places_;
};
