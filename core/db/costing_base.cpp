#include "core/db/costing_base.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"
#include "core/util/helpers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace {

const QString kModule = QStringLiteral("Работа_с_БД_Новая");
const QString kCR = QStringLiteral("\r");

struct New_Column {
  const char* name;
  Field_Type type;
  bool allowZeroLength;
};

// In the order the upgrade adds them.
const New_Column kMenuColumns[] = {
    {"Code_Dish", Field_Type::Text, true},        {"Реестр_Код", Field_Type::Long, false},
    {"Код_Карты", Field_Type::Long, false},       {"Код_Калькуляции", Field_Type::Long, false},
    {"Дата_Утв", Field_Type::Date, false},        {"Дата_Сост", Field_Type::Date, false},
    {"sOut", Field_Type::Text, false},            {"Хим_состав", Field_Type::Text, false},
    {"NumBl", Field_Type::Long, false},
};

// Dates are stored as ISO text, as in the costing base schema.
QString sqlType(Field_Type type) {
  switch (type) {
    case Field_Type::Long:
      return QStringLiteral(" INTEGER");
    case Field_Type::Date:
    case Field_Type::Text:
      return QStringLiteral(" TEXT");
    default:
      return QString();
  }
}

// An error report of the upgrade, shown once the base is no longer held for writing.
struct Report {
  QString text, module, procedure;
  int code = 0;
};
using Reports = std::vector<Report>;

void show(const Reports& reports) {
  for (const Report& r : reports) Show_Err(r.text, r.module, r.procedure, r.code);
}

void fieldError(Reports& out, int code, const QString& description) {
  if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
    out.push_back({QStringLiteral("Не удалось получить монопольный доступ к базе!") + kCR +
                       QStringLiteral("Закройте все программы, использующие базы программы и повторите попытку"),
                   QString(), QString(), 0});
  } else {
    out.push_back({QStringLiteral("Ошибка выполнения функции") + kCR + description + kCR + QString::number(code),
                   kModule, QStringLiteral("Create_New_Fields"), 0});
  }
}

// From the connection's own schema, so a lock held by another program does not hide it.
bool hasColumn(sqlite3* db, const QString& table, const QString& column) {
  const QByteArray t = table.toUtf8(), c = column.toUtf8();
  return sqlite3_table_column_metadata(db, "main", t.constData(), c.constData(), nullptr, nullptr, nullptr, nullptr,
                                       nullptr) == SQLITE_OK;
}

bool hasTable(sqlite3* db, const QString& table) {
  const QByteArray t = table.toUtf8();
  return sqlite3_table_column_metadata(db, "main", t.constData(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr) == SQLITE_OK;
}

// A table's column names as the file has them now: running a statement on it brings the
// connection's copy of the structure up to date first. Nullopt when it cannot be read.
std::optional<QStringList> currentColumns(sqlite3* db, const QString& table) {
  const QByteArray sql = (QStringLiteral("SELECT * FROM main.") + DB_Ident(table) + QStringLiteral(" LIMIT 0")).toUtf8();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_DONE) {
    sqlite3_finalize(st);
    return std::nullopt;
  }
  QStringList names;
  for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(st, i));
  sqlite3_finalize(st);
  return names;
}

void addColumn(sqlite3* db, const QString& fieldName, const QString& tableName, Field_Type type, Reports& out) {
  const QString notFound = QStringLiteral("Элемент не найден в этой коллекции.");
  // Each step runs after the one before, whatever it gave, as the upgrade always did.
  if (!hasTable(db, tableName)) fieldError(out, 3265, notFound);
  const QByteArray sql =
      (QStringLiteral("ALTER TABLE main.") + DB_Ident(tableName) + QStringLiteral(" ADD COLUMN ") + DB_Ident(fieldName) +
       sqlType(type))
          .toUtf8();
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    fieldError(out, sqlite3_errcode(db), DB_Error_Cause(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))));
  if (!hasColumn(db, tableName, fieldName)) fieldError(out, 3265, notFound);
}

void createRegister(sqlite3* db, Reports& out) {
  const QByteArray sql = (QStringLiteral("CREATE TABLE main.") + DB_Ident(QString::fromUtf8(Reestr_Table)) +
                          QStringLiteral(" (\"Код\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Код_Карты\" INTEGER, "
                                         "\"Дата\" TEXT, \"Имя_Карты\" TEXT, \"Код_Калькуляции\" INTEGER)"))
                             .toUtf8();
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    out.push_back({DB_Error_Cause(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))), kModule,
                   QStringLiteral("Create_Table_Reg"), sqlite3_errcode(db)});
}

// Adds the missing columns and register with the costing base held for writing, and decides
// again under that lock: another copy upgrading the same base at the same moment may have added
// some of them meanwhile, which is no error. A base another program holds is upgraded without
// the lock, each step reporting why it failed.
void upgrade(const std::vector<bool>& present, Reports& out) {
  sqlite3* db = DB_Handle(Conn_Calc);
  std::optional<DB_Transaction> hold;
  try {
    hold.emplace();
  } catch (const VtError&) {
  }
  std::vector<bool> now = present;
  if (hold)
    if (const auto columns = currentColumns(db, Menu_Table))
      for (std::size_t i = 0; i < now.size(); ++i)
        now[i] = now[i] || columns->contains(QString::fromUtf8(kMenuColumns[i].name));
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!now[i]) addColumn(db, QString::fromUtf8(kMenuColumns[i].name), Menu_Table, kMenuColumns[i].type, out);
  if (!tbExistIn(Conn_Calc, QString::fromUtf8(Reestr_Table))) createRegister(db, out);
  if (!hold) return;
  try {
    hold->commit();
  } catch (const VtError& e) {
    fieldError(out, e.code(), e.description());
  }
}

// The register's lookups when a costing is added: a card's costings by name in date order, and
// the highest card number (integers sort before texts, so a max over whole numbers reads it too).
const char* const kRegisterIndexes[] = {
    "CREATE INDEX IF NOT EXISTS main.\"Реестр_Калькуляций_Имя_Карты\" ON \"Реестр_Калькуляций\" "
    "(\"Имя_Карты\", \"Дата\", \"Код\")",
    "CREATE INDEX IF NOT EXISTS main.\"Реестр_Калькуляций_Код_Карты\" ON \"Реестр_Калькуляций\" (\"Код_Карты\")",
};

// An index already there is left as it is. A base that cannot take one (read-only, held by
// another program, a register of another shape) works as before, only slower: nothing is said,
// and the next one is not tried (a held base would only keep start-up waiting again).
void addRegisterIndexes() {
  try {
    for (const char* sql : kRegisterIndexes) DB_Exec(QString::fromUtf8(sql));
  } catch (const VtError&) {
  }
}

}  // namespace

void Check_Base_Struct() {
  DB_Select(Conn_Calc);
  // Without a menu table there is nothing to upgrade: the layer has said why, and asking the
  // columns of whatever record set stayed current would add them all to nothing.
  // Only its columns are wanted: a kitchen's stored menus only grow, and start-up must not read them.
  const bool menu = DB_Query(QStringLiteral("SELECT * FROM ") + DB_Ident(Menu_Table) + QStringLiteral(" LIMIT 0"));
  std::vector<bool> present;
  for (const New_Column& c : kMenuColumns) present.push_back(!menu || flExist(QString::fromUtf8(c.name)));
  DB_Query(QStringLiteral("SELECT * FROM ") + DB_Ident(Real_Table));
  Reports reports;
  const bool missing = std::find(present.begin(), present.end(), false) != present.end();
  if (missing || !tbExistIn(Conn_Calc, QString::fromUtf8(Reestr_Table))) upgrade(present, reports);
  show(reports);
  addRegisterIndexes();
}

void Create_New_Fields(const QString& fieldName, const QString& tableName, Field_Type type, bool allowZeroLength) {
  (void)allowZeroLength;  // SQLite text columns have no such attribute
  Reports reports;
  if (sqlite3* db = DB_Handle(Current_Base))
    addColumn(db, fieldName, tableName, type, reports);
  else
    fieldError(reports, 0, QStringLiteral("Нет такого подключения к базе"));
  show(reports);
}

void Create_Table_Reg() {
  Reports reports;
  if (sqlite3* db = DB_Handle(Current_Base))
    createRegister(db, reports);
  else
    reports.push_back({QStringLiteral("Нет такого подключения к базе"), kModule, QStringLiteral("Create_Table_Reg"), 0});
  show(reports);
}

void Open_Reestr(const QString& cardName, bool byDate) {
  DB_Select(Conn_Calc);
  QString sql = QStringLiteral("SELECT * FROM ") + DB_Ident(QString::fromUtf8(Reestr_Table));
  std::vector<Variant> params;
  if (!cardName.isEmpty()) {
    sql += QStringLiteral(" WHERE \"Имя_Карты\" = ?");
    params.push_back(Variant(cardName));
  }
  // Rows of the same moment keep the order they were added in.
  if (byDate) sql += QStringLiteral(" ORDER BY \"Дата\", rowid");
  DB_Query(sql, params);
}

int32_t Max_Kod_Karty() {
  DB_Select(Conn_Calc);
  // A card number typed by hand as text ("abc") is no number: only whole numbers count.
  QString error;
  if (!DB_Query(QStringLiteral("SELECT MAX(\"Код_Карты\") AS Expr1000 FROM ") +
                    DB_Ident(QString::fromUtf8(Reestr_Table)) +
                    QStringLiteral(" WHERE typeof(\"Код_Карты\") = 'integer' OR (typeof(\"Код_Карты\") = 'real' AND "
                                   "\"Код_Карты\" = CAST(\"Код_Карты\" AS INTEGER))"),
                {}, &error))
    throw VtError(error);
  DB_MoveLast();
  const Variant v = DB_Field(QStringLiteral("Expr1000"));
  if (v.isBlank()) return 0;
  if (!v.isNumber() || std::fabs(v.numberRef()) > 2147483647.0)
    throw VtError(QStringLiteral("Номер карточки в реестре калькуляций вне допустимых пределов: ") + v.toText());
  return v.toInt32();
}
