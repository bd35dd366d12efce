// The sale points window: its list in ID order, adding, renaming and deleting by ID, and what
// happens when the table changed elsewhere or refuses a write.
#include "core/db/db.h"
#include "core/shell/window_registry.h"
#include "core/util/dialogs.h"
#include "refdata/frm_real.h"
#include "refdata/real_table.h"
#include "tests/refdata/refdata_fixture.h"
#include "tests/support/db_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using dlg::testing::queueAnswer;
using dlg::testing::queueInput;
using refdata_test::doubleClick;
using refdata_test::lines;
using refdata_test::WindowTest;

// Rows of the sale-point table as "ID:name" in ID order ("ID:" for Null).
QStringList rows(const QString& dir) {
  // Reads the base file by its path and not through the window, so a test can hold what is stored
  // against what the list shows.
  QStringList out;
  for (const QStringList& r : db_fixture::queryRows(dir + "/DB/db101.mdb", "SELECT ID, l1 FROM dt103 ORDER BY ID"))
    out << r[0] + ":" + r[1];
  return out;
}

// The ID that each line carries in its item data, in line order. It tells lines apart when their
// texts are equal, such as two lines that both read "Кафе".
QList<int> ids(const QListWidget* list) {
  QList<int> out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(fReal::kIdRole).toInt();
  return out;
}

const char* kThree = "INSERT INTO dt103 (ID, l1) VALUES (7, 'Кафе'), (3, NULL), (12, 'Буфет');";

class RealWindow : public WindowTest {
 protected:
  // The bases have to exist before the window opens, because the window fills its list from them.
  // Tests that loop take a new reference in each round, after closeAndForget() has closed the
  // previous window.
  fReal& openWith(const char* sql) {
    makeBases(QString::fromUtf8(sql));
    return open<fReal>("fReal");
  }
  // Between the cases of one test: the window closed, the bases released, the dialogs forgotten.
  void closeAndForget() {
    // Forgetting the dialogs makes shown() count from zero again in the next round. The windows
    // are closed while the bases are still connected, and only then is the database layer reset.
    dlg::testing::clear();
    shell::closeAllWindows();
    DB_Reset();
  }
};

TEST_F(RealWindow, ListsTheTableInIdOrderInItsDesignFrame) {
  fReal& w = openWith(kThree);
  EXPECT_EQ(w.windowTitle(), "Точки реализации");
  // The Null name of ID 3 gets a placeholder text on screen only; rows() still gives "3:" for it.
  EXPECT_EQ(lines(w.lReal), (QStringList{"(без имени)", "Кафе", "Буфет"}));
  EXPECT_EQ(ids(w.lReal), (QList<int>{3, 7, 12}));
  EXPECT_EQ(w.Selected_Line(), 0);
  EXPECT_EQ(w.cAdd->text(), "+");
  EXPECT_EQ(w.cAdd->toolTip(), "Добавить новую позицию");
  EXPECT_EQ(w.cDel->text(), "-");
  EXPECT_EQ(w.cDel->toolTip(), "Удалить выделенное");

  // 7515 x 4965 twips; the list fills the frame less 300 twips across and 500 below it.
  QWidget* frame = frameOf(&w);
  // At 15 twips to a pixel, 7515 / 15 = 501 and 4965 / 15 = 331.
  EXPECT_EQ(frame->size(), QSize(501, 331));
  EXPECT_EQ(w.lReal->pos(), QPoint(0, 32));
  // 300 twips are 20 pixels, and 500 twips are 33.3, taken as 33. With the list starting at y =
  // 32, its height is 331 - 32 - 33 = 266.
  EXPECT_EQ(w.lReal->size(), QSize(501 - 20, 331 - 32 - 33));
  frame->resize(700, 500);
  // Events still pending after the resize are handled here, before the list is measured.
  QCoreApplication::processEvents();
  EXPECT_EQ(w.lReal->size(), QSize(700 - 20, 500 - 32 - 33));
}

TEST_F(RealWindow, AddingStoresTheAnswerAsANewLastRowWithItsOwnId) {
  struct Case {
    const char* name;
    // std::nullopt is a cancelled prompt and QString() a confirmed but empty one. Neither may add
    // a row.
    std::optional<QString> answer;
    QStringList lines;  // after the answer
    QStringList rows;
  };
  const Case cases[] = {
      {"default answer", QStringLiteral("точка реализации"), {"Кафе", "точка реализации"}, {"1:Кафе", "2:точка реализации"}},
      {"a name already there", QStringLiteral("Кафе"), {"Кафе", "Кафе"}, {"1:Кафе", "2:Кафе"}},
      {"empty answer", QString(), {"Кафе"}, {"1:Кафе"}},
      {"cancel", std::nullopt, {"Кафе"}, {"1:Кафе"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fReal& w = openWith("INSERT INTO dt103 (l1) VALUES ('Кафе');");
    // The click below runs the whole prompt before it returns, so the answer must already be
    // waiting.
    queueInput(c.answer);
    QTest::mouseClick(w.cAdd, Qt::LeftButton);
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    EXPECT_EQ(dlg::testing::shown()[0].text, "Введите наименование:");
    EXPECT_EQ(dlg::testing::shown()[0].title, "Точки реализации");
    EXPECT_EQ(dlg::testing::shown()[0].defaultText, "точка реализации");
    EXPECT_EQ(lines(w.lReal), c.lines);
    EXPECT_EQ(rows(dir), c.rows);
    // Two lines mean that a row was added: it must be selected and carry the ID the table gave it,
    // 2 after the single existing row.
    if (c.lines.size() == 2) {
      EXPECT_EQ(w.Selected_Line(), 1);
      EXPECT_EQ(ids(w.lReal).back(), 2);
    }
    closeAndForget();
  }
}

TEST_F(RealWindow, AnEmptyTableOpensEmptyAndTheInsertKeyAddsTheFirstRow) {
  fReal& w = openWith("");
  EXPECT_EQ(w.lReal->count(), 0);
  QTest::keyClick(w.lReal, Qt::Key_Delete);  // nothing selected: nothing asked
  queueInput(QStringLiteral("точка реализации"));
  // The Insert key takes the same path as the "+" button, and works with no line selected.
  QTest::keyClick(w.lReal, Qt::Key_Insert);
  EXPECT_EQ(rows(dir), QStringList{"1:точка реализации"});
  EXPECT_EQ(lines(w.lReal), QStringList{"точка реализации"});
}

TEST_F(RealWindow, DeletingRemovesExactlyThatRowAndLeavesNoLineSelected) {
  struct Case {
    const char* how;
    std::function<void(fReal&)> press;
  };
  const Case cases[] = {
      {"Delete", [](fReal& w) { QTest::keyClick(w.lReal, Qt::Key_Delete); }},
      {"Backspace", [](fReal& w) { QTest::keyClick(w.lReal, Qt::Key_Backspace); }},
      {"-", [](fReal& w) { QTest::mouseClick(w.cDel, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fReal& w = openWith(kThree);
    w.lReal->setCurrentRow(1);
    // The first press is answered No and must leave all three rows; the second, answered Yes, acts
    // on the same line, so the selection has to survive the refusal.
    queueAnswer(dlg::Answer::No);
    c.press(w);
    EXPECT_EQ(rows(dir), (QStringList{"3:", "7:Кафе", "12:Буфет"}));
    queueAnswer(dlg::Answer::Yes);
    c.press(w);
    // Entry 0 is the question answered No, entry 1 the one answered Yes.
    ASSERT_EQ(dlg::testing::shown().size(), 2u);
    EXPECT_EQ(dlg::testing::shown()[1].text, "Удалить - 'Кафе' ?");
    EXPECT_EQ(dlg::testing::shown()[1].title, "Калькуляция");
    EXPECT_EQ(dlg::testing::shown()[1].buttons, dlg::Buttons::YesNo);
    EXPECT_EQ(dlg::testing::shown()[1].icon, dlg::Icon::Question);
    EXPECT_EQ(rows(dir), (QStringList{"3:", "12:Буфет"}));
    EXPECT_EQ(lines(w.lReal), (QStringList{"(без имени)", "Буфет"}));
    EXPECT_EQ(w.Selected_Line(), -1);
    closeAndForget();
  }
}

TEST_F(RealWindow, RenamingWritesTheRowOfTheLine) {
  // One window serves all the cases, so their order matters: the first renames ID 3 to "Столовая",
  // and the later ones expect to find that name.
  fReal& w = openWith(kThree);
  struct Case {
    int line;
    std::optional<QString> answer;
    // The prompt offers the text of the line, so a Null name is offered as its placeholder and not
    // as empty text.
    const char* shownDefault;
    QStringList rows;
    QStringList lines;
  };
  const Case cases[] = {
      {0, QStringLiteral("Столовая"), "(без имени)", {"3:Столовая", "7:Кафе", "12:Буфет"}, {"Столовая", "Кафе", "Буфет"}},
      {2, QString(), "Буфет", {"3:Столовая", "7:Кафе", "12:Буфет"}, {"Столовая", "Кафе", "Буфет"}},
      {2, std::nullopt, "Буфет", {"3:Столовая", "7:Кафе", "12:Буфет"}, {"Столовая", "Кафе", "Буфет"}},
      {2, QStringLiteral("Кафе"), "Буфет", {"3:Столовая", "7:Кафе", "12:Кафе"}, {"Столовая", "Кафе", "Кафе"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    queueInput(c.answer);
    doubleClick(w.lReal, c.line);
    ASSERT_EQ(dlg::testing::shown().size(), 1u);
    EXPECT_EQ(dlg::testing::shown()[0].text, "Введите новое название:");
    EXPECT_EQ(dlg::testing::shown()[0].title, "Точки реализации");
    EXPECT_EQ(dlg::testing::shown()[0].defaultText, QString::fromUtf8(c.shownDefault));
    EXPECT_EQ(rows(dir), c.rows);
    EXPECT_EQ(lines(w.lReal), c.lines);
    // Without this the next round would find more than one dialog in shown().
    dlg::testing::clear();
  }
}

TEST_F(RealWindow, OtherKeysDoNothing) {
  fReal& w = openWith(kThree);
  // The plus key is among them because "+" is only the caption of the add button, not a key the
  // list answers to.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_A, Qt::Key_Escape, Qt::Key_F2, Qt::Key_Plus})
    QTest::keyClick(w.lReal, key);
  EXPECT_TRUE(dlg::testing::shown().empty());
  EXPECT_EQ(rows(dir), (QStringList{"3:", "7:Кафе", "12:Буфет"}));
}

TEST_F(RealWindow, ADeletedIdNeverComesBack) {
  fReal& w = openWith("INSERT INTO dt103 (l1) VALUES ('А'), ('Б'), ('В');");
  w.lReal->setCurrentRow(2);
  queueAnswer(dlg::Answer::Yes);
  QTest::keyClick(w.lReal, Qt::Key_Delete);
  queueInput(QStringLiteral("Г"));
  QTest::mouseClick(w.cAdd, Qt::LeftButton);
  // IDs 1 and 2 remain and the new row gets 4. Taking the highest remaining ID plus one would have
  // given 3 again.
  EXPECT_EQ(rows(dir), (QStringList{"1:А", "2:Б", "4:Г"}));
  EXPECT_EQ(ids(w.lReal), (QList<int>{1, 2, 4}));
}

// Each way of writing a line: what it asks (queued first) and the key or click that starts it.
struct Write_Case {
  const char* what;
  // Must run before trigger. For the delete it also selects the line, since the key acts on the
  // current one.
  std::function<void(fReal&)> prepare;
  std::function<void(fReal&)> trigger;
};

const Write_Case kWrites[] = {
    {"add", [](fReal&) { queueInput(QStringLiteral("Новая")); },
     [](fReal& w) { QTest::mouseClick(w.cAdd, Qt::LeftButton); }},
    {"rename", [](fReal&) { queueInput(QStringLiteral("Новое имя")); }, [](fReal& w) { doubleClick(w.lReal, 1); }},
    {"delete",
     [](fReal& w) {
       w.lReal->setCurrentRow(1);
       queueAnswer(dlg::Answer::Yes);
     },
     [](fReal& w) { QTest::keyClick(w.lReal, Qt::Key_Delete); }},
};

TEST_F(RealWindow, ARowDeletedElsewhereIsDroppedAndNoOtherRowIsTouched) {
  // Only rename and delete need a row that already exists, so the add entry is left out.
  for (const Write_Case& c : {kWrites[1], kWrites[2]}) {
    SCOPED_TRACE(c.what);
    fReal& w = openWith(kThree);
    // Another copy of the program deletes "Кафе" and adds a row meanwhile.
    execCalc("DELETE FROM dt103 WHERE ID = 7");
    // The table has three rows again, now 3, 12, 13, so a write that went by position 1 would hit
    // "Буфет" (12) instead of finding nothing.
    execCalc("INSERT INTO dt103 (l1) VALUES ('Пришла позже')");
    c.prepare(w);
    // Answers the notice about the missing row. It is queued after the answers of prepare, because
    // the notice comes after the question.
    queueAnswer(dlg::Answer::Ok);
    c.trigger(w);
    EXPECT_EQ(dlg::testing::shown().back().text, "Точка реализации 'Кафе' уже удалена из базы.");
    EXPECT_EQ(rows(dir), (QStringList{"3:", "12:Буфет", "13:Пришла позже"}));
    // The vanished line goes, but the list is not read again: row 13 is in the table and not among
    // the lines.
    EXPECT_EQ(lines(w.lReal), (QStringList{"(без имени)", "Буфет"}));
    EXPECT_EQ(w.Selected_Line(), -1);
    closeAndForget();
  }
}

TEST_F(RealWindow, ARefusedWriteIsReportedAndTheListStaysAsTheTable) {
  // Same order as kWrites, as both are indexed by i.
  const char* statements[] = {"INSERT", "UPDATE", "DELETE"};
  for (int i = 0; i < 3; ++i) {
    const Write_Case& c = kWrites[i];
    SCOPED_TRACE(c.what);
    fReal& w = openWith(kThree);
    // RAISE(ABORT) makes SQLite undo the statement and hand its text back as the error message,
    // which the report is searched for below.
    execCalc(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON dt103 BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END")
                 .arg(QString::fromLatin1(statements[i])));
    c.prepare(w);
    queueAnswer(dlg::Answer::Ok);  // the error report
    c.trigger(w);
    const dlg::Shown& report = dlg::testing::shown().back();
    EXPECT_EQ(report.title, "Велтаро");
    EXPECT_TRUE(report.text.contains("запись запрещена")) << report.text.toStdString();
    EXPECT_TRUE(report.text.contains("fReal")) << report.text.toStdString();
    EXPECT_EQ(rows(dir), (QStringList{"3:", "7:Кафе", "12:Буфет"}));
    EXPECT_EQ(lines(w.lReal), (QStringList{"(без имени)", "Кафе", "Буфет"}));

    // Still usable once the table takes writes again.
    execCalc("DROP TRIGGER refuse");
    queueInput(QStringLiteral("Ещё одна"));
    QTest::mouseClick(w.cAdd, Qt::LeftButton);
    EXPECT_EQ(lines(w.lReal).back(), "Ещё одна");
    // The ID is 13 in all three rounds, the add round included: the refused insert used up no ID.
    EXPECT_EQ(rows(dir).back(), "13:Ещё одна");
    closeAndForget();
  }
}

TEST_F(RealWindow, AMissingTableIsReportedByTheLayerAndChangesNothing) {
  fReal& w = openWith(kThree);
  // The window is already open and its list filled, so the table is first missed when the new name
  // is written.
  execCalc("ALTER TABLE dt103 RENAME TO dt103_old");
  queueInput(QStringLiteral("Новая"));
  queueAnswer(dlg::Answer::Ok);  // the layer's message
  QTest::mouseClick(w.cAdd, Qt::LeftButton);
  // Entry 0 is the prompt for the name, entry 1 the message about the table.
  ASSERT_EQ(dlg::testing::shown().size(), 2u);
  EXPECT_TRUE(dlg::testing::shown()[1].text.contains("dt103")) << dlg::testing::shown()[1].text.toStdString();
  EXPECT_EQ(lines(w.lReal), (QStringList{"(без имени)", "Кафе", "Буфет"}));
}

}  // namespace
