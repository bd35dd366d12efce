#include "core/db/costing_base.h"

#include "core/config/config.h"
#include "core/db/db.h"
#include "core/util/error.h"
#include "core/util/helpers.h"

#include <cmath>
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

void reportFieldError(int code, const QString& description) {
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    Show_Err(QStringLiteral("Не удалось получить монопольный доступ к базе!") + kCR +
                 QStringLiteral("Закройте все программы, использующие базы программы и повторите попытку"),
             QString(), QString(), 0);
  } else {
    Show_Err(QStringLiteral("Ошибка выполнения функции") + kCR + description + kCR + QString::number(code), kModule,
             QStringLiteral("Create_New_Fields"), 0);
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
  for (std::size_t i = 0; i < std::size(kMenuColumns); ++i)
    if (!present[i])
      Create_New_Fields(QString::fromUtf8(kMenuColumns[i].name), Menu_Table, kMenuColumns[i].type,
                        kMenuColumns[i].allowZeroLength);
  if (!tbExist(QString::fromUtf8(Reestr_Table))) Create_Table_Reg();
  addRegisterIndexes();
}

void Create_New_Fields(const QString& fieldName, const QString& tableName, Field_Type type, bool allowZeroLength) {
  (void)allowZeroLength;  // SQLite text columns have no such attribute
  sqlite3* db = DB_Handle(Current_Base);
  if (!db) {
    reportFieldError(0, QStringLiteral("Нет такого подключения к базе"));
    return;
  }
  // Each step runs after the one before, whatever it gave, as the upgrade always did.
  if (!hasTable(db, tableName)) reportFieldError(3265, QStringLiteral("Элемент не найден в этой коллекции."));
  const QByteArray sql =
      (QStringLiteral("ALTER TABLE main.") + DB_Ident(tableName) + QStringLiteral(" ADD COLUMN ") + DB_Ident(fieldName) +
       sqlType(type))
          .toUtf8();
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    reportFieldError(sqlite3_errcode(db), DB_Error_Cause(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))));
  if (!hasColumn(db, tableName, fieldName)) reportFieldError(3265, QStringLiteral("Элемент не найден в этой коллекции."));
}

void Create_Table_Reg() {
  sqlite3* db = DB_Handle(Current_Base);
  if (!db) {
    Show_Err(QStringLiteral("Нет такого подключения к базе"), kModule, QStringLiteral("Create_Table_Reg"), 0);
    return;
  }
  const QByteArray sql = (QStringLiteral("CREATE TABLE main.") + DB_Ident(QString::fromUtf8(Reestr_Table)) +
                          QStringLiteral(" (\"Код\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Код_Карты\" INTEGER, "
                                         "\"Дата\" TEXT, \"Имя_Карты\" TEXT, \"Код_Калькуляции\" INTEGER)"))
                             .toUtf8();
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    Show_Err(DB_Error_Cause(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))), kModule,
             QStringLiteral("Create_Table_Reg"), sqlite3_errcode(db));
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
