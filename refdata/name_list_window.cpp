/*
 * Runs the dialogue around a list of names and leaves the storing to the derived window. Released
 * keys, the two buttons and a double click lead to Ask_Add, Ask_Delete or Ask_Rename, which check
 * the selection or the limit, ask the user, and pass the answer to the matching virtual function.
 * These actions and the first fill run inside guarded, under the window's object name. A derived
 * constructor must call Open itself, once whatever its Fill uses is set. The list's size is worked
 * out anew on each resize.
 */
#include "refdata/name_list_window.h"

#include "core/ui/child_window.h"
#include "core/util/dialogs.h"
#include "core/util/helpers.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

Name_List_Window::Name_List_Window(const QString& formName, const QString& listName, Texts texts, Places places)
    : texts_(std::move(texts)), places_(places) {
  setObjectName(formName);
  setWindowTitle(texts_.caption);
  ui::Design_Size(this, places_.width, places_.height);

  const auto button = [this](const char* name, const char* caption, const char* tip, int left) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QString::fromUtf8(tip));
    b->setGeometry(Twips_To_Px(left), Twips_To_Px(places_.buttonTop), Twips_To_Px(375), Twips_To_Px(375));
    b->setFocusPolicy(Qt::TabFocus);  // a click leaves the focus on the list
    return b;
  };
  cAdd = button("cAdd", "+", "Добавить новую позицию", places_.addLeft);
  cDel = button("cDel", "-", "Удалить выделенное", places_.delLeft);

  list = new QListWidget(this);
  list->setObjectName(listName);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->move(Twips_To_Px(places_.listLeft), Twips_To_Px(places_.listTop));
  // Key events of the list pass through eventFilter before the list gets them.
  list->installEventFilter(this);
  // Focus given to the window goes to the list, where the keys are listened for.
  setFocusProxy(list);

  // The buttons stand for the keys.
  connect(cAdd, &QPushButton::clicked, this, [this] { List_KeyUp(Qt::Key_Insert); });
  // Backspace and Delete lead to the same question, so either key could stand here.
  connect(cDel, &QPushButton::clicked, this, [this] { List_KeyUp(Qt::Key_Backspace); });
  connect(list, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem*) { guarded(QStringLiteral("List_DblClick"), [this] { Ask_Rename(); }); });
}

void Name_List_Window::Open() {
  guarded(QStringLiteral("Form_Load"), [this] {
    Fill();
    // An empty list gets no selection, and a Fill that throws skips this step.
    Select_Line(list->count() > 0 ? 0 : -1);
  });
}

int Name_List_Window::Selected_Line() const {
  // Asks for the selection, not the current row, since Qt can keep a current row that is not
  // selected.
  const QList<QListWidgetItem*> chosen = list->selectedItems();
  return chosen.isEmpty() ? -1 : list->row(chosen.front());
}

void Name_List_Window::Append_Line(const QString& text) {
  list->addItem(text);
  Select_Line(list->count() - 1);
}

void Name_List_Window::Select_Line(int line) {
  if (line < 0 || line >= list->count()) {
    list->setCurrentRow(-1);
    // The current row and the selection are separate states in Qt, so both are cleared.
    list->clearSelection();
    return;
  }
  list->setCurrentRow(line);
}

bool Name_List_Window::eventFilter(QObject* watched, QEvent* event) {
  // The keys act once, when released (a held key repeats its press and release: ignored).
  if (watched == list && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) List_KeyUp(key->key());
  }
  // The base filter returns false, so the list still handles the key itself.
  return QWidget::eventFilter(watched, event);
}

void Name_List_Window::List_KeyUp(int key) {
  guarded(QStringLiteral("List_KeyUp"), [&] {
    switch (key) {
      case Qt::Key_Delete:
      case Qt::Key_Backspace:
        Ask_Delete();
        break;
      case Qt::Key_Insert:
        Ask_Add();
        break;
      default:
        break;
    }
  });
}

void Name_List_Window::Ask_Delete() {
  const int line = Selected_Line();
  if (line < 0) return;
  const QString text = list->item(line)->text();
  if (dlg::message(QStringLiteral("Удалить - '") + text + QStringLiteral("' ?"), dlg::Buttons::YesNo,
                   dlg::Icon::Question) != dlg::Answer::Yes)
    return;
  Delete_Line(line);
}

void Name_List_Window::Ask_Add() {
  // Asked before the input box, so the user does not type a name that cannot be added.
  if (!May_Add()) return;
  const auto answer = dlg::input(QStringLiteral("Введите наименование:"), texts_.addTitle, texts_.addDefault);
  // No answer or an empty one ends here with nothing written; a name made only of spaces is passed
  // on.
  if (!answer || answer->isEmpty()) return;
  Add_Name(*answer);
}

void Name_List_Window::Ask_Rename() {
  const int line = Selected_Line();
  if (line < 0) return;
  const auto answer =
      dlg::input(QStringLiteral("Введите новое название:"), texts_.renameTitle, list->item(line)->text());
  // The box opens with the present name, and confirming it unchanged still calls Rename_Line.
  if (!answer || answer->isEmpty()) return;
  Rename_Line(line, *answer);
}

void Name_List_Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Fit_List();
}

void Name_List_Window::Fit_List() {
  const QSize outer = ui::Outer_Size_Twips(this);
  // The margins are in twips, like the outer size. An outer size of 6255 by 4290 with listTop 600
  // gives a list of 5955 by 3190 twips, which is converted to pixels below.
  const int width = outer.width() - 300;
  const int height = outer.height() - places_.listTop - 500;
  // A minimised or tiny window leaves the list as small as it can be.
  list->resize(std::max(0, Twips_To_Px(width)), std::max(0, Twips_To_Px(height)));
}
