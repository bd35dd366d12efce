#include "core/db/db.h"

#include "core/config/config.h"
#include "core/db/collation.h"
#include "core/db/record_set.h"
#include "core/db/sql_text.h"
#include "core/util/dialogs.h"
#include "core/util/error.h"
#include "core/util/helpers.h"
#include "core/util/numtext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <sqlite3.h>
#include <algorithm>
#include <cctype>
#include <unordered_set>

QString Current_Base;
int32_t Current_Position = 0;

namespace {

using dbimpl::Record_Set;

const QString kNoConnection = QStringLiteral("Нет такого подключения к базе");
const QString kNoFile = QStringLiteral("Файл базы отсутствует в списке");
const QString kCR = QStringLiteral("\r");

// Jet error numbers, kept so callers can tell the cases apart.
constexpr int kErrNoCurrent = 3021;
constexpr int kErrNotFound = 3265;
constexpr int kErrNoEdit = 3020;
constexpr int kErrReadOnly = 3027;
constexpr int kErrDeleted = 3167;
constexpr int kErrBadArgument = 3001;
constexpr int kErrConversion = 3421;

VtError noCurrent() { return VtError(QStringLiteral("Нет текущей записи."), kErrNoCurrent); }
VtError deletedRecord() { return VtError(QStringLiteral("Запись удалена."), kErrDeleted); }

// A prepared query kept for the next run of the same text, with what was learnt about it.
struct Cached_Query {
  QString key;            // the text as the caller gave it
  QString findSql;        // what a search runs on: every row of the table, or the query itself when read-only
  sqlite3_stmt* st = nullptr;
  bool withRowid = false;  // the last column is the hidden rowid
  bool editable = false;
  QString dbName, table;
  std::vector<dbimpl::Column> cols;
  QHash<QString, int> index;
  std::vector<std::string> shape;  // name, declared type and origin of each column, to notice a changed schema
  std::size_t lastCells = 0, lastText = 0;  // sizes of the last result, reserved for the next run
  int reprepares = 0;                         // the engine's count when the columns were learnt
  Cached_Query() = default;
  Cached_Query(const Cached_Query&) = delete;
  Cached_Query& operator=(const Cached_Query&) = delete;
  ~Cached_Query() { sqlite3_finalize(st); }
};

// Another file whose tables the connection's queries name as alias."table".
struct Join {
  QString alias;
  QString path;
  bool attached = false;
};

struct Slot {
  sqlite3* db = nullptr;
  Record_Set rs;
  std::vector<Join> joins;
  std::vector<std::unique_ptr<Cached_Query>> queries;  // most recent first
  QHash<QString, sqlite3_stmt*> kept;   // statements of fixed texts for readers, by text
  QHash<QString, sqlite3_stmt*> execs;  // statements DB_Exec ran, by text (at most kKeptExecs)
  bool readTxn = false;                 // a read transaction of DB_Read_Scope is open
  ~Slot() {
    queries.clear();  // statements first, then the handle
    for (sqlite3_stmt* st : std::as_const(kept)) sqlite3_finalize(st);
    for (sqlite3_stmt* st : std::as_const(execs)) sqlite3_finalize(st);
    if (db) sqlite3_close_v2(db);
  }
};
constexpr qsizetype kKeptExecs = 32;  // texts that change from call to call are not worth keeping
constexpr std::size_t kCachedQueries = 16;

struct Entry {
  QString path;
  std::size_t slot = 0;
};

// The state of the layer: entries in connect order; several entries may share a slot when the
// same path was connected twice.
struct Connection_List_t {
  std::vector<Entry> entries;
  std::vector<std::unique_ptr<Slot>> slotList;
};
Connection_List_t Connection_List;

// Open DB_Read_Scope objects; while there is one, each connection's reads share one transaction.
int g_readScopes = 0;
void beginRead(Slot& s);
void endAllReads();
bool attachJoins(Slot& s, const QString& sql, QString& error);
void detachJoins(Slot& s);
QString heldWrites();
void execOn(sqlite3* db, const QString& sql, const std::vector<Variant>& params);

// The joined files a text names, attached for one read and let go again after it.
class Joined {
 public:
  Joined(Slot& s, const QString& sql) : s_(s) { named_ = attachJoins(s, sql, error_); }
  ~Joined() {
    if (named_) detachJoins(s_);
  }
  bool named() const { return named_; }
  const QString& error() const { return error_; }
  Joined(const Joined&) = delete;
  Joined& operator=(const Joined&) = delete;

 private:
  Slot& s_;
  bool named_ = false;
  QString error_;
};

// A kept statement made ready for its next run on every way out.
struct Kept_Reset {
  sqlite3_stmt* st;
  ~Kept_Reset() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

struct Stmt {
  sqlite3_stmt* st = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { sqlite3_finalize(st); }
  void reset() {
    sqlite3_finalize(st);
    st = nullptr;
  }
};

// The engine's description of its last failure, in the user's words where the failure is a
// common one.
QString engineError(sqlite3* db) {
  return DB_Error_Cause(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

[[noreturn]] void throwEngine(sqlite3* db) { throw VtError(engineError(db), sqlite3_extended_errcode(db)); }

int prepare(sqlite3* db, const QString& sql, Stmt& out) {
  out.reset();
  const QByteArray utf8 = sql.toUtf8();
  return sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &out.st, nullptr);
}

void bindValue(sqlite3_stmt* st, int i, const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Text: {
      const QByteArray b = v.textRef().toUtf8();
      sqlite3_bind_text(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
    case Variant::Kind::Number: {
      const double d = v.numberRef();
      if (!std::isfinite(d)) throw VtError(QStringLiteral("Недопустимое числовое значение"), kErrConversion);
      // Whole numbers go in as integers, so a text column keeps "5" rather than "5.0".
      if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
        sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(d));
      else
        sqlite3_bind_double(st, i, d);
      break;
    }
    default:
      sqlite3_bind_null(st, i);
      break;
  }
}

// Binds the values in order to the statement's "?" placeholders; their numbers must agree.
void bindAll(sqlite3_stmt* st, const std::vector<const std::vector<Variant>*>& lists) {
  std::size_t total = 0;
  for (const auto* l : lists) total += l->size();
  const int expected = sqlite3_bind_parameter_count(st);
  if (static_cast<int>(total) != expected)
    throw VtError(QStringLiteral("Число значений (%1) не совпадает с числом параметров запроса (%2)")
                      .arg(total)
                      .arg(expected));
  int i = 1;
  for (const auto* l : lists)
    for (const Variant& v : *l) bindValue(st, i++, v);
}

void classify(dbimpl::Column& c, const char* declType) {
  const QString t = QString::fromUtf8(declType ? declType : "").toUpper();
  if (t.contains(QLatin1String("INT"))) {
    c.numeric = c.integer = true;
  } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
             t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("BLOB")) || t.isEmpty()) {
  } else if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
    // Dates are kept as ISO text.
  } else {
    c.numeric = true;  // REAL, FLOAT, DOUBLE, NUMERIC, DECIMAL, BOOLEAN
  }
}

// Checks that every result column before the hidden rowid reads one and the same table.
bool singleTableColumns(sqlite3_stmt* st, QString& dbName, QString& table) {
  const int n = sqlite3_column_count(st) - 1;
  if (n < 1) return false;
  for (int i = 0; i < n; ++i) {
    const char* d = sqlite3_column_database_name(st, i);
    const char* t = sqlite3_column_table_name(st, i);
    const char* o = sqlite3_column_origin_name(st, i);
    if (!d || !t || !o) return false;
    const QString dq = QString::fromUtf8(d), tq = QString::fromUtf8(t);
    if (i == 0) {
      dbName = dq;
      table = tq;
    } else if (dq != dbName || tq != table) {
      return false;
    }
  }
  return true;
}

std::string shapeOf(sqlite3_stmt* st, int i) {
  const char* n = sqlite3_column_name(st, i);
  const char* d = sqlite3_column_decltype(st, i);
  const char* o = sqlite3_column_origin_name(st, i);
  std::string out = n ? n : "";
  out += '\x01';
  out += d ? d : "";
  out += '\x01';
  out += o ? o : "\x02";
  return out;
}

// Column names, types and the editable flag, read from the prepared statement.
void learnColumns(Cached_Query& q) {
  sqlite3_stmt* st = q.st;
  q.reprepares = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
  q.editable = q.withRowid && singleTableColumns(st, q.dbName, q.table);
  q.cols.clear();
  q.index.clear();
  q.shape.clear();
  const int n = sqlite3_column_count(st) - (q.withRowid ? 1 : 0);
  for (int i = 0; i < n; ++i) {
    dbimpl::Column c;
    c.name = QString::fromUtf8(sqlite3_column_name(st, i));
    const char* origin = sqlite3_column_origin_name(st, i);
    if (origin) c.origin = QString::fromUtf8(origin);
    classify(c, sqlite3_column_decltype(st, i));
    c.firstOfName = !q.index.contains(c.name);
    if (c.firstOfName) q.index.insert(c.name, static_cast<int>(q.cols.size()));
    q.cols.push_back(std::move(c));
    q.shape.push_back(shapeOf(st, i));
  }
}

bool sameShape(const Cached_Query& q) {
  if (sqlite3_column_count(q.st) != (q.withRowid ? 1 : 0) + static_cast<int>(q.shape.size())) return false;
  for (std::size_t i = 0; i < q.shape.size(); ++i)
    if (shapeOf(q.st, static_cast<int>(i)) != q.shape[i]) return false;
  return true;
}

int prepareKept(sqlite3* db, const QString& sql, sqlite3_stmt** st) {
  const QByteArray utf8 = sql.toUtf8();
  return sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, st,
                            nullptr);
}

// Prepares a query text the first time it is run on a connection.
std::unique_ptr<Cached_Query> prepareQuery(sqlite3* db, const QString& key, QString& error) {
  auto q = std::make_unique<Cached_Query>();
  q->key = key;
  const QString sql = sqltext::translateLike(key);
  bool trailing = false;
  const sqltext::Plain_Select info = sqltext::analyse(sql, &trailing);
  if (trailing) {
    error = QStringLiteral("Обнаружены символы после окончания инструкции SQL.");
    return nullptr;
  }
  if (info.plain) {
    const QString rewritten = sqltext::withRowid(sql, info);
    const int rc = prepareKept(db, rewritten, &q->st);
    if (rc == SQLITE_OK && q->st) {
      q->withRowid = true;
      QString dbName, table;
      // A view reads its columns from a table too, but its rows are not that table's rows.
      if (singleTableColumns(q->st, dbName, table) && table.compare(info.table, Qt::CaseInsensitive) == 0) {
        q->findSql = sqltext::allRowsWithRowid(sql, info);
      } else {
        sqlite3_finalize(q->st);
        q->st = nullptr;
        q->withRowid = false;
      }
    } else if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_ERROR) {
      // Locked, not a database, unreadable: asking again would only wait again.
      error = engineError(db);
      return nullptr;
    } else {
      sqlite3_finalize(q->st);  // no rowid here (a view, a table without one): read-only
      q->st = nullptr;
    }
  }
  if (!q->st) {
    if (prepareKept(db, sql, &q->st) != SQLITE_OK) {
      error = engineError(db);
      return nullptr;
    }
    q->findSql = info.end > 0 ? sql.left(info.end) : sql;  // without a trailing ";" or comment
  }
  if (!q->st) {
    error = QStringLiteral("Недопустимая инструкция SQL: ожидалось SELECT.");
    return nullptr;
  }
  // A record set is read, never written through the query text (DB_Exec does that).
  if (!sqlite3_stmt_readonly(q->st)) {
    error = QStringLiteral("Недопустимая операция: запрос изменяет базу. Используйте DB_Exec.");
    return nullptr;
  }
  learnColumns(*q);
  return q;
}

// Runs a query into a new record set; false with the engine's description on failure.
// Prepared statements are kept per connection, so a text run again is not prepared again.
bool runQuery(Slot& slot, const QString& key, const std::vector<Variant>& params, Record_Set& rs, QString& error) {
  const Joined joined(slot, key);
  if (!joined.error().isEmpty()) {
    error = joined.error();
    return false;
  }
  if (!joined.named()) beginRead(slot);
  try {
    Cached_Query* q = nullptr;
    for (std::size_t i = 0; i < slot.queries.size(); ++i) {
      if (slot.queries[i]->key == key) {
        if (i) std::rotate(slot.queries.begin(), slot.queries.begin() + static_cast<std::ptrdiff_t>(i),
                           slot.queries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        q = slot.queries.front().get();
        break;
      }
    }
    if (!q) {
      auto fresh = prepareQuery(slot.db, key, error);
      if (!fresh) return false;
      slot.queries.insert(slot.queries.begin(), std::move(fresh));
      if (slot.queries.size() > kCachedQueries) slot.queries.pop_back();
      q = slot.queries.front().get();
    }
    sqlite3_stmt* st = q->st;
    const Kept_Reset reset{st};
    bindAll(st, {&params});

    int rc = sqlite3_step(st);
    // The engine prepares a kept statement again after a change of the schema; learn it anew.
    if (const int reprepares = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0); reprepares != q->reprepares) {
      q->reprepares = reprepares;
      if (!sameShape(*q)) learnColumns(*q);
    }
    rs.cols = q->cols;
    rs.index = q->index;
    rs.editable = q->editable;
    for (const Join& j : slot.joins)  // a joined file is written through its own connection
      rs.editable = rs.editable && j.alias.compare(q->dbName, Qt::CaseInsensitive) != 0;
    rs.dbName = q->dbName;
    rs.table = q->table;
    rs.sql = q->findSql;
    rs.params = params;
    const int rowidColumn = static_cast<int>(q->cols.size());
    rs.cells.reserve(q->lastCells);
    rs.text.reserve(q->lastText);
    if (rs.editable) rs.rowids.reserve(q->cols.empty() ? 0 : q->lastCells / q->cols.size());
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
      if (rs.editable) rs.rowids.push_back(sqlite3_column_int64(st, rowidColumn));
      rs.appendRow(st);
    }
    if (rc != SQLITE_DONE) {
      error = engineError(slot.db);
      return false;
    }
    q->lastCells = rs.cells.size();
    q->lastText = rs.text.size();
    rs.pos = 0;
    return true;
  } catch (const VtError& e) {
    error = e.description();
    return false;
  }
}

Slot* findSlot(const QString& path) {
  if (path.isEmpty()) return nullptr;
  // Current_Base is normally a copy of an entry's path: the same text buffer.
  for (const Entry& e : Connection_List.entries)
    if (e.path.constData() == path.constData() && e.path.size() == path.size())
      return Connection_List.slotList[e.slot].get();
  for (const Entry& e : Connection_List.entries)
    if (e.path == path) return Connection_List.slotList[e.slot].get();
  return nullptr;
}

// The slot of the current connection; the layer's message when there is none.
Slot* currentSlot() {
  Slot* s = findSlot(Current_Base);
  if (!s) DB_Message(kNoConnection);
  return s;
}

sqlite3* openFile(const QString& path, QString& error) {
  sqlite3* db = nullptr;
  // Only the user-interface thread uses the layer, so the handle needs no mutex of its own.
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? engineError(db) : QStringLiteral("out of memory");
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  DB_Register_RU(db);
  // A box may wait for the user as long as he likes: no read lock is held meanwhile, and tests
  // learn of a write lock that would be.
  static const bool hooked = (dlg::setBeforeShow([] {
                                endAllReads();
                                return heldWrites();
                              }),
                              true);
  (void)hooked;
  return db;
}

QString connectCause(sqlite3* db, const QString& engine) {
  return DB_Error_Cause(db ? sqlite3_errcode(db) : SQLITE_CANTOPEN, engine);
}

// Why the last DB_Connect failed; empty after a successful one.
QString& lastConnectError() {
  static QString error;
  return error;
}

QString qualifiedTable(const Record_Set& rs) { return DB_Ident(rs.dbName) + '.' + DB_Ident(rs.table); }

// Reads the record set's columns of one table row back (values as the engine stored them).
bool fetchRow(sqlite3* db, const Record_Set& rs, int64_t rowid, Stmt& st) {
  QString sql = QStringLiteral("SELECT ");
  for (std::size_t i = 0; i < rs.cols.size(); ++i) {
    if (i) sql += ',';
    sql += DB_Ident(rs.cols[i].origin);
  }
  sql += QStringLiteral(" FROM ") + qualifiedTable(rs) + QStringLiteral(" WHERE rowid=?");
  if (prepare(db, sql, st) != SQLITE_OK) throw VtError(engineError(db), sqlite3_errcode(db));
  sqlite3_bind_int64(st.st, 1, rowid);
  const int rc = sqlite3_step(st.st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw VtError(engineError(db), sqlite3_errcode(db));
}

void stepDone(sqlite3* db, sqlite3_stmt* st) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) throwEngine(db);
}

Variant convertForColumn(const dbimpl::Column& c, const Variant& v) {
  if (v.isEmpty()) return Variant::null();
  if (v.isNumber()) {
    if (!std::isfinite(v.numberRef())) throw VtError(QStringLiteral("Недопустимое числовое значение"), kErrConversion);
    if (c.integer && v.numberRef() != std::trunc(v.numberRef())) return Variant(std::nearbyint(v.numberRef()));
    return v;
  }
  if (v.isText() && c.numeric) {
    if (v.textRef().trimmed().isEmpty()) return Variant::null();
    const auto d = rus::toDouble(v.textRef(), true);
    if (!d) throw VtError(QStringLiteral("Ошибка преобразования типа данных."), kErrConversion);
    return Variant(c.integer ? std::nearbyint(*d) : *d);
  }
  return v;
}

// A statement of a fixed text, prepared the first time and kept in one of the connection's
// lists; returned reset and without bindings. Null, with why in error, when it is not one statement.
sqlite3_stmt* keptStatement(Slot& s, QHash<QString, sqlite3_stmt*>& list, const QString& sql,
                            QString* error = nullptr) {
  if (sqlite3_stmt* st = list.value(sql, nullptr)) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
  }
  sqlite3_stmt* st = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(s.db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                    &st, &tail);
  if (rc != SQLITE_OK || !st) {
    if (error) *error = rc != SQLITE_OK ? engineError(s.db) : QStringLiteral("Пустая инструкция SQL.");
    sqlite3_finalize(st);
    return nullptr;
  }
  // One statement only: a text with more (or anything after a NUL) is not kept.
  for (const char* end = utf8.constData() + utf8.size(); tail && tail < end; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail))) {
      if (error) *error = QStringLiteral("Обнаружены символы после окончания инструкции SQL.");
      sqlite3_finalize(st);
      return nullptr;
    }
  list.insert(sql, st);
  return st;
}

// Without a transaction every statement takes the file lock, checks for a hot journal and reads
// the file's change counter, then lets go; a deferred BEGIN keeps the shared lock for the run.
void beginRead(Slot& s) {
  if (g_readScopes == 0 || s.readTxn || !s.db || !sqlite3_get_autocommit(s.db)) return;
  sqlite3_stmt* begin = keptStatement(s, s.kept, QStringLiteral("BEGIN"));
  if (begin && sqlite3_step(begin) == SQLITE_DONE) s.readTxn = true;
  if (begin) sqlite3_reset(begin);
}

void endRead(Slot& s) {
  if (!s.readTxn) return;
  s.readTxn = false;
  if (sqlite3_get_autocommit(s.db)) return;  // rolled back meanwhile
  // Only reads ran in it (every write of the layer ends it first), so nothing can be lost here.
  sqlite3_stmt* commit = keptStatement(s, s.kept, QStringLiteral("COMMIT"));
  const bool done = commit && sqlite3_step(commit) == SQLITE_DONE;
  if (commit) sqlite3_reset(commit);
  if (!done) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Before any write, and whenever the user is asked something: no shared lock is left held, so a
// write of this process (on the file attached elsewhere) or of another copy never waits on it.
void endAllReads() {
  for (const auto& slot : Connection_List.slotList) endRead(*slot);
}

// Whether the text names alias."table" or "alias"."table" (any letter case).
bool namesAlias(const QString& sql, const QString& alias) {
  for (const QString& form : {alias + u'.', u'"' + alias + QStringLiteral("\".")}) {
    for (qsizetype at = sql.indexOf(form, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(form, at + 1, Qt::CaseInsensitive)) {
      const QChar before = at > 0 ? sql[at - 1] : QChar(u' ');
      if (!before.isLetterOrNumber() && before != u'_' && (form[0] == u'"' || before != u'"')) return true;
    }
  }
  return false;
}

// Attaches each joined file the text names; true when it names one. Its read then runs outside
// the read transaction, which would keep the file from being let go.
bool attachJoins(Slot& s, const QString& sql, QString& error) {
  bool named = false;
  for (Join& j : s.joins) {
    if (!namesAlias(sql, j.alias)) continue;
    if (!named) endRead(s);
    named = true;
    if (j.attached) continue;
    try {
      execOn(s.db, QStringLiteral("ATTACH DATABASE ? AS ") + DB_Ident(j.alias), {Variant(j.path)});
      j.attached = true;
    } catch (const VtError& e) {
      error = e.description();
    }
  }
  return named;
}

// Inside a write transaction a file it read cannot be let go: that waits for the next read or
// for the next transaction's begin.
void detachJoins(Slot& s) {
  if (!sqlite3_get_autocommit(s.db)) return;
  for (Join& j : s.joins)
    if (j.attached &&
        sqlite3_exec(s.db, (QStringLiteral("DETACH DATABASE ") + DB_Ident(j.alias)).toUtf8().constData(), nullptr,
                     nullptr, nullptr) == SQLITE_OK)
      j.attached = false;
}

// What a box shown now would keep another copy waiting on: the files with a write transaction open.
QString heldWrites() {
  QStringList files;
  for (const Entry& e : Connection_List.entries) {
    sqlite3* db = Connection_List.slotList[e.slot]->db;
    if (db && sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE && !files.contains(e.path)) files << e.path;
  }
  if (files.isEmpty()) return QString();
  return QStringLiteral("a write transaction is open on ") + files.join(QStringLiteral(", "));
}

bool tableExists(Slot& s, const QString& name) {
  beginRead(s);
  // "=" on the schema's names compares bytes: the exact name, case included.
  sqlite3_stmt* st =
      keptStatement(s, s.kept, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type='table' AND name=?"));
  if (!st) return false;
  const QByteArray want = name.toUtf8();
  sqlite3_bind_text(st, 1, want.constData(), static_cast<int>(want.size()), SQLITE_TRANSIENT);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_reset(st);
  return found;
}

Slot& currentSlotOrThrow() {
  Slot* s = findSlot(Current_Base);
  if (!s) throw VtError(kNoConnection);
  return *s;
}

void execOn(sqlite3* db, const QString& sql, const std::vector<Variant>& params) {
  // The engine stops reading at a NUL character and would never get past it.
  if (sql.contains(QChar(u'\0')))
    throw VtError(QStringLiteral("Текст запроса содержит недопустимый символ с кодом 0"));
  const QByteArray utf8 = sql.toUtf8();
  const char* p = utf8.constData();
  const char* end = p + utf8.size();
  bool first = true;
  while (p < end) {
    Stmt st;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, p, static_cast<int>(end - p), &st.st, &tail) != SQLITE_OK)
      throwEngine(db);
    if (!tail || tail <= p) break;  // nothing more the engine can read
    p = tail;
    if (!st.st) continue;  // blanks or a comment
    if (!first && !params.empty())
      throw VtError(QStringLiteral("Значения можно привязать только к одной инструкции SQL"));
    if (first) bindAll(st.st, {&params});
    first = false;
    stepDone(db, st.st);
  }
  if (first && !params.empty())
    throw VtError(QStringLiteral("Число значений (%1) не совпадает с числом параметров запроса (0)").arg(params.size()));
}

// Runs a statement that returns no rows with its values; it is left reset for its next run.
void runKept(sqlite3* db, sqlite3_stmt* st, const std::vector<Variant>& params) {
  const Kept_Reset reset{st};
  bindAll(st, {&params});
  stepDone(db, st);
}

// A write: every read transaction ends first, then the statement runs kept when it is a single
// one (a transaction's BEGIN and COMMIT, the same INSERT for every dish), else as execOn runs it.
void execKept(Slot& s, const QString& sql, const std::vector<Variant>& params) {
  endAllReads();
  sqlite3_stmt* st = (s.execs.size() < kKeptExecs || s.execs.contains(sql)) ? keptStatement(s, s.execs, sql) : nullptr;
  if (!st) {
    execOn(s.db, sql, params);
    return;
  }
  runKept(s.db, st, params);
}

// The slot of a connection ("1", "2", "3" or a full path); null when none. Nothing is shown.
Slot* slotOf(const QString& connection) {
  bool numeric = false;
  const int n = connection.trimmed().toInt(&numeric);
  if (!numeric) return findSlot(connection);
  if (n < 1 || static_cast<std::size_t>(n) > Connection_List.entries.size()) return nullptr;
  return Connection_List.slotList[Connection_List.entries[static_cast<std::size_t>(n - 1)].slot].get();
}

Slot* slotOfHandle(sqlite3* db) {
  for (const auto& slot : Connection_List.slotList)
    if (slot->db == db) return slot.get();
  return nullptr;
}

void closeAll() {
  Connection_List.entries.clear();
  Connection_List.slotList.clear();
}

}  // namespace

void DB_Init() { closeAll(); }

QString DB_Error_Cause(int rc, const QString& engineMessage) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
      return QStringLiteral("Файл не является базой данных");
    case SQLITE_CORRUPT:
      return QStringLiteral("Файл базы данных повреждён");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral("База данных заблокирована другой программой");
    case SQLITE_CANTOPEN:
      return QStringLiteral("Не удаётся открыть файл");
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return QStringLiteral("Нет доступа к файлу");
    case SQLITE_READONLY:
      return QStringLiteral("База данных доступна только для чтения");
    case SQLITE_FULL:
      return QStringLiteral("Недостаточно места на диске");
    case SQLITE_IOERR:
      return QStringLiteral("Ошибка чтения или записи файла базы данных");
    case SQLITE_NOMEM:
      return QStringLiteral("Недостаточно памяти");
    default:
      break;
  }
  // The rest carry a name the user can act on; keep it, say the rest in Russian.
  struct Known {
    const char* prefix;
    const char* text;
  };
  static const Known known[] = {
      {"no such table: ", "В базе нет таблицы "},
      {"no such column: ", "В таблице нет поля "},
      {"UNIQUE constraint failed: ", "Значение уже есть в таблице: "},
      {"NOT NULL constraint failed: ", "Не заполнено обязательное поле: "},
      {"CHECK constraint failed: ", "Значение не допускается правилом таблицы: "},
      {"FOREIGN KEY constraint failed", "Запись ссылается на отсутствующую строку"},
      {"datatype mismatch", "Несоответствие типа данных"},
      {"duplicate column name: ", "В таблице уже есть поле "},
      {"there is already an index named ", "В базе уже есть индекс "},
  };
  for (const Known& k : known) {
    const QLatin1String prefix(k.prefix);
    if (engineMessage.startsWith(prefix)) return QString::fromUtf8(k.text) + engineMessage.mid(prefix.size());
  }
  // "table X already exists", "view X already exists": the name stands in the middle.
  static const QRegularExpression exists(QStringLiteral("^(table|view|index|trigger) (.+) already exists$"));
  if (const auto m = exists.match(engineMessage); m.hasMatch()) {
    static const QHash<QString, QString> kinds{{QStringLiteral("table"), QStringLiteral("таблица")},
                                               {QStringLiteral("view"), QStringLiteral("представление")},
                                               {QStringLiteral("index"), QStringLiteral("индекс")},
                                               {QStringLiteral("trigger"), QStringLiteral("триггер")}};
    return QStringLiteral("В базе уже есть ") + kinds.value(m.captured(1)) + ' ' + m.captured(2);
  }
  if (engineMessage.contains(QLatin1String("syntax error")))
    return QStringLiteral("Ошибка в тексте запроса: ") + engineMessage;
  return engineMessage;
}

QString DB_Connect_Error() { return lastConnectError(); }

bool DB_Connect(const QString& fileName, const QString& source, bool report) {
  const QString path = config::basePath(fileName);
  lastConnectError().clear();
  if (!QFileInfo(path).isFile()) {
    lastConnectError() = QStringLiteral("Файл не найден");
    if (report) DB_Message(kNoFile);
    return false;
  }
  // The source is a table name from the settings: always quoted, never run as SQL of its own.
  const QString sql = QStringLiteral("SELECT * FROM ") + DB_Ident(source);

  // Connecting a path again reaches the earlier entry's slot; its record set is replaced.
  std::size_t slotIndex = Connection_List.slotList.size();
  for (const Entry& e : Connection_List.entries)
    if (e.path == path) {
      slotIndex = e.slot;
      break;
    }
  const bool reuse = slotIndex < Connection_List.slotList.size();

  QString error;
  std::unique_ptr<Slot> fresh;
  if (!reuse) {
    fresh = std::make_unique<Slot>();
    fresh->db = openFile(path, error);
  }
  Slot* slot = reuse ? Connection_List.slotList[slotIndex].get() : fresh.get();
  Record_Set rs;
  // A file that fails here is closed again (with the fresh slot) and never enters the list.
  if (!slot->db || !runQuery(*slot, sql, {}, rs, error)) {
    lastConnectError() = connectCause(slot->db, error);
    if (report) DB_Message(QStringLiteral("Не удалось открыть базу данных: ") + path + kCR + lastConnectError());
    return false;
  }
  if (fresh) Connection_List.slotList.push_back(std::move(fresh));
  Connection_List.entries.push_back({path, slotIndex});
  Connection_List.slotList[slotIndex]->rs = std::move(rs);
  Current_Base = path;
  Current_Position = static_cast<int32_t>(Connection_List.slotList[slotIndex]->rs.absolutePosition());
  return true;
}

void DB_Select(const QString& connection) {
  bool numeric = false;
  const int n = connection.trimmed().toInt(&numeric);
  if (numeric) {
    // Only the current connection changes: its record set and Current_Position stay as they were.
    if (n >= 1 && static_cast<std::size_t>(n) <= Connection_List.entries.size())
      Current_Base = Connection_List.entries[static_cast<std::size_t>(n - 1)].path;
    else
      DB_Message(kNoConnection);
    return;
  }
  if (!findSlot(connection)) {
    DB_Message(kNoConnection);
    return;
  }
  Current_Base = connection;
  DB_MoveFirst();
  DB_MoveLast();
}

bool DB_Query(const QString& sql) { return DB_Query(sql, {}); }

bool DB_Query(const QString& sql, const std::vector<Variant>& params) { return DB_Query(sql, params, nullptr); }

bool DB_Query(const QString& sql, const std::vector<Variant>& params, QString* error) {
  Slot* s = findSlot(Current_Base);
  if (!s) {
    if (error)
      *error = kNoConnection;
    else
      DB_Message(kNoConnection);
    return false;
  }
  Record_Set rs;
  QString why;
  if (!runQuery(*s, sql, params, rs, why)) {
    if (error)
      *error = why;
    else
      DB_Message(why);
    return false;
  }
  s->rs = std::move(rs);
  Current_Position = static_cast<int32_t>(s->rs.absolutePosition());
  return true;
}

int32_t DB_Count() {
  if (Current_Position == -1) return 0;
  Slot* s = currentSlot();
  if (!s) return 0;
  Current_Position = static_cast<int32_t>(s->rs.absolutePosition());
  return static_cast<int32_t>(s->rs.rows);
}

int32_t DB_RecNo() {
  Slot* s = currentSlot();
  if (!s) return -1;
  const Record_Set& rs = s->rs;
  if (rs.deleted) {
    Current_Position = -1;
    return -1;
  }
  Current_Position = static_cast<int32_t>(rs.absolutePosition());
  return Current_Position + 1;
}

namespace {
// The value of a known column of the current record, or of the edit buffer while editing.
Variant currentValue(const Record_Set& rs, int col) {
  if (rs.mode != Record_Set::Mode::None) return rs.buffer[static_cast<std::size_t>(col)];
  if (rs.deleted) throw deletedRecord();
  if (!rs.hasCurrent()) throw noCurrent();
  return rs.value(rs.pos, col);
}
}  // namespace

Variant DB_Field(const QString& name) {
  Slot* s = currentSlot();
  if (!s) return Variant();
  const int col = s->rs.columnOf(name);
  if (col < 0) throw VtError(QStringLiteral("Элемент не найден в этой коллекции: ") + name, kErrNotFound);
  return currentValue(s->rs, col);
}

Variant DB_Field_At(int32_t index) {
  Slot* s = currentSlot();
  if (!s) return Variant();
  if (index < 0 || static_cast<std::size_t>(index) >= s->rs.cols.size())
    throw VtError(QStringLiteral("Элемент не найден в этой коллекции: %1").arg(index), kErrNotFound);
  return currentValue(s->rs, index);
}

void DB_Set_Field(const QString& name, const Variant& value) {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  try {
    if (rs.mode == Record_Set::Mode::None)
      throw VtError(QStringLiteral("Операция Update без AddNew или Edit."), kErrNoEdit);
    const int col = rs.columnOf(name);
    if (col < 0) throw VtError(QStringLiteral("Элемент не найден в этой коллекции."), kErrNotFound);
    const auto& c = rs.cols[static_cast<std::size_t>(col)];
    if (c.origin.isEmpty()) throw VtError(QStringLiteral("Поле нельзя изменить."), kErrReadOnly);
    rs.buffer[static_cast<std::size_t>(col)] = convertForColumn(c, value);
    rs.dirty[static_cast<std::size_t>(col)] = 1;
  } catch (const std::exception&) {
    // Reported and dropped, so the caller goes on with its next field.
    DB_Write_Error(name, value);
  }
}

void DB_Write_Error(const QString& name, const Variant& value) {
  Show_Err(QStringLiteral("Ошибка записи значения в ячейку: ") + name + kCR + QStringLiteral("значение: ") + value.toText(),
           QString(), QString(), 0);
}

namespace {
Record_Set* editableSet() {
  Slot* s = currentSlot();
  if (!s) return nullptr;
  if (!s->rs.editable)
    throw VtError(QStringLiteral("Не удается обновить. База данных или объект доступны только для чтения."), kErrReadOnly);
  return &s->rs;
}
}  // namespace

void DB_Edit() {
  Record_Set* rs = editableSet();
  if (!rs) return;
  if (rs->deleted) throw deletedRecord();
  if (!rs->hasCurrent()) throw noCurrent();
  rs->mode = Record_Set::Mode::Edit;
  rs->buffer.clear();
  for (std::size_t i = 0; i < rs->cols.size(); ++i) rs->buffer.push_back(rs->value(rs->pos, static_cast<int>(i)));
  rs->dirty.assign(rs->cols.size(), 0);
}

void DB_AddNew() {
  Record_Set* rs = editableSet();
  if (!rs) return;
  rs->mode = Record_Set::Mode::Add;
  rs->buffer.assign(rs->cols.size(), Variant::null());
  rs->dirty.assign(rs->cols.size(), 0);
}

void DB_Update() {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  if (rs.mode == Record_Set::Mode::None)
    throw VtError(QStringLiteral("Операция Update без AddNew или Edit."), kErrNoEdit);
  endAllReads();
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < rs.cols.size(); ++i)
    if (rs.dirty[i]) {
      bool seen = false;  // a column selected twice is written once
      for (std::size_t j : changed) seen = seen || rs.cols[j].origin == rs.cols[i].origin;
      if (!seen) changed.push_back(i);
    }
  std::vector<Variant> values;
  for (std::size_t i : changed) values.push_back(rs.buffer[i]);

  Stmt st;
  if (rs.mode == Record_Set::Mode::Edit) {
    if (!rs.hasCurrent()) throw noCurrent();
    if (changed.empty()) {
      rs.cancelEdit();
      return;
    }
    QString sql = QStringLiteral("UPDATE ") + qualifiedTable(rs) + QStringLiteral(" SET ");
    for (std::size_t k = 0; k < changed.size(); ++k) {
      if (k) sql += ',';
      sql += DB_Ident(rs.cols[changed[k]].origin) + QStringLiteral("=?");
    }
    // The row's key may be one of the changed columns (an INTEGER PRIMARY KEY is the rowid).
    sql += QStringLiteral(" WHERE rowid=? RETURNING rowid");
    int64_t& rowid = rs.rowids[static_cast<std::size_t>(rs.pos)];
    values.push_back(Variant(static_cast<long long>(rowid)));
    if (prepare(s->db, sql, st) != SQLITE_OK) throwEngine(s->db);
    bindAll(st.st, {&values});
    const int rc = sqlite3_step(st.st);
    if (rc == SQLITE_DONE) throw deletedRecord();
    if (rc != SQLITE_ROW) throwEngine(s->db);
    const int64_t newRowid = sqlite3_column_int64(st.st, 0);
    stepDone(s->db, st.st);
    rowid = newRowid;
    Stmt row;
    if (fetchRow(s->db, rs, rowid, row)) rs.replaceRow(rs.pos, row.st);
  } else {
    QString sql = QStringLiteral("INSERT INTO ") + qualifiedTable(rs);
    if (changed.empty()) {
      sql += QStringLiteral(" DEFAULT VALUES");
    } else {
      QString names, marks;
      for (std::size_t k = 0; k < changed.size(); ++k) {
        if (k) {
          names += ',';
          marks += ',';
        }
        names += DB_Ident(rs.cols[changed[k]].origin);
        marks += '?';
      }
      sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + ')';
    }
    if (prepare(s->db, sql, st) != SQLITE_OK) throwEngine(s->db);
    bindAll(st.st, {&values});
    stepDone(s->db, st.st);
    const int64_t rowid = sqlite3_last_insert_rowid(s->db);
    Stmt row;
    if (fetchRow(s->db, rs, rowid, row)) {
      // A position beyond the last record stays beyond it; the new row is the last one.
      const bool atEnd = !rs.deleted && rs.pos >= rs.rows;
      rs.appendRow(row.st);
      rs.rowids.push_back(rowid);
      if (atEnd) rs.pos = rs.rows;
    }
  }
  rs.cancelEdit();
}

void DB_Delete() {
  Record_Set* rs = editableSet();
  if (!rs) return;
  if (rs->deleted) throw deletedRecord();
  if (!rs->hasCurrent()) throw noCurrent();
  Slot* s = findSlot(Current_Base);
  endAllReads();
  Stmt st;
  if (prepare(s->db, QStringLiteral("DELETE FROM ") + qualifiedTable(*rs) + QStringLiteral(" WHERE rowid=?"), st) != SQLITE_OK)
    throwEngine(s->db);
  sqlite3_bind_int64(st.st, 1, rs->rowids[static_cast<std::size_t>(rs->pos)]);
  stepDone(s->db, st.st);
  rs->cancelEdit();
  const std::size_t n = rs->cols.size();
  const auto first = rs->cells.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rs->pos) * n);
  rs->cells.erase(first, first + static_cast<std::ptrdiff_t>(n));
  rs->rowids.erase(rs->rowids.begin() + rs->pos);
  --rs->rows;
  rs->deleted = true;
}

void DB_MoveFirst() {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  rs.cancelEdit();
  if (rs.rows > 0) {
    rs.pos = 0;
    rs.deleted = false;
  }
  Current_Position = static_cast<int32_t>(rs.absolutePosition());
}

void DB_MoveLast() {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  rs.cancelEdit();
  if (rs.rows == 0) throw noCurrent();
  rs.pos = rs.rows - 1;
  rs.deleted = false;
  Current_Position = static_cast<int32_t>(rs.pos);
}

void DB_MoveNext() {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  rs.cancelEdit();
  if (rs.deleted) {
    rs.deleted = false;  // pos already holds the row that followed the deleted one
  } else {
    if (rs.pos >= rs.rows) throw noCurrent();
    ++rs.pos;
  }
  Current_Position = static_cast<int32_t>(rs.absolutePosition());
}

void DB_MovePrevious() {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  rs.cancelEdit();
  if (rs.deleted) {
    rs.deleted = false;
    --rs.pos;
  } else {
    if (rs.pos < 0 || rs.rows == 0) throw noCurrent();
    --rs.pos;
  }
  Current_Position = static_cast<int32_t>(rs.absolutePosition());
}

void DB_Move(int32_t n, int32_t mode) {
  Slot* s = currentSlot();
  if (!s) return;
  Record_Set& rs = s->rs;
  rs.cancelEdit();
  int64_t target;
  if (mode == 1) {
    target = static_cast<int64_t>(n) - 1;
    if (target < 0 || target >= rs.rows) throw VtError(QStringLiteral("Недопустимый аргумент."), kErrBadArgument);
  } else {
    const int64_t k = static_cast<int64_t>(n) - 1;
    if (rs.deleted) {
      // Counted from the deleted record: forward k reaches the row k - 1 after pos.
      if (k == 0) throw deletedRecord();
      target = k > 0 ? rs.pos + k - 1 : rs.pos + k;
    } else {
      if (!rs.hasCurrent()) throw noCurrent();
      target = rs.pos + k;
    }
    if (target < 0 || target >= rs.rows) throw noCurrent();
  }
  rs.pos = target;
  rs.deleted = false;
}

bool DB_FindFirst(const QString& criteria) { return DB_FindFirst(criteria, {}); }

bool DB_FindFirst(const QString& criteria, const std::vector<Variant>& params) {
  Slot* s = currentSlot();
  if (!s) return false;
  Record_Set& rs = s->rs;
  rs.cancelEdit();
  if (criteria.trimmed().isEmpty()) throw VtError(QStringLiteral("Пустое условие поиска."), kErrBadArgument);
  const QString crit = sqltext::translateLike(criteria);
  if (rs.rows == 0) return false;
  const Joined joined(*s, rs.sql);
  if (!joined.error().isEmpty()) throw VtError(joined.error());
  if (!joined.named()) beginRead(*s);

  // The condition is evaluated by the engine, so it means exactly what it would mean in a WHERE
  // clause on the record set's fields. An editable record set is searched among its own rows by
  // rowid (rows it added or edited included); a read-only one by running its query again and
  // matching the values.
  Stmt st;
  int64_t found = -1;
  if (rs.editable) {
    const QString alias = QStringLiteral("\"") + QLatin1String(sqltext::kRowidAlias) + '"';
    QString sql = QStringLiteral("SELECT ") + alias + QStringLiteral(" FROM (") + rs.sql + QStringLiteral(") WHERE ");
    std::vector<Variant> ids;
    constexpr int64_t kListed = 500;  // beyond that, one pass over the table is cheaper
    if (rs.rows <= kListed) {
      sql += alias + QStringLiteral(" IN (");
      for (int64_t i = 0; i < rs.rows; ++i) {
        sql += i ? QStringLiteral(",?") : QStringLiteral("?");
        ids.push_back(Variant(static_cast<long long>(rs.rowids[static_cast<std::size_t>(i)])));
      }
      sql += QStringLiteral(") AND ");
    }
    sql += '(' + crit + ')';
    if (prepare(s->db, sql, st) != SQLITE_OK) throwEngine(s->db);
    bindAll(st.st, {&ids, &params});
    std::unordered_set<int64_t> hits;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) hits.insert(sqlite3_column_int64(st.st, 0));
    if (rc != SQLITE_DONE) throwEngine(s->db);
    for (int64_t i = 0; i < rs.rows && found < 0 && !hits.empty(); ++i)
      if (hits.count(rs.rowids[static_cast<std::size_t>(i)])) found = i;
  } else {
    const QString sql = QStringLiteral("SELECT * FROM (") + rs.sql + QStringLiteral(") WHERE (") + crit + ')';
    if (prepare(s->db, sql, st) != SQLITE_OK) throwEngine(s->db);
    bindAll(st.st, {&rs.params, &params});
    std::unordered_set<std::string> hits;
    const int n = static_cast<int>(rs.cols.size());
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) hits.insert(Record_Set::stmtRowKey(st.st, n));
    if (rc != SQLITE_DONE) throwEngine(s->db);
    for (int64_t i = 0; i < rs.rows && found < 0 && !hits.empty(); ++i)
      if (hits.count(rs.rowKey(i))) found = i;
  }
  if (found < 0) return false;
  rs.pos = found;
  rs.deleted = false;
  return true;
}

void DB_Message(const QString& text) { dlg::message(text, dlg::Buttons::Ok, dlg::Icon::None, QString()); }

bool flExist(const QString& name) {
  Slot* s = currentSlot();
  if (!s) return false;
  for (const auto& c : s->rs.cols)
    if (c.name == name) return true;
  return false;
}

bool tbExist(const QString& name) {
  Slot* s = currentSlot();
  if (!s) return false;
  return tableExists(*s, name);
}

bool tbExistIn(const QString& connection, const QString& name) {
  Slot* s = slotOf(connection);
  return s && tableExists(*s, name);
}

QString DB_Table_Name(const QString& connection, const QString& name) {
  Slot* slot = slotOf(connection);
  if (!slot || name.isEmpty()) return QString();
  if (tableExists(*slot, name)) return name;
  sqlite3* db = slot->db;
  // The engine folds only Latin letters; the catalogue may spell a Cyrillic name otherwise.
  Stmt st;
  if (prepare(db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' ORDER BY rowid"), st) !=
      SQLITE_OK)
    return QString();
  while (sqlite3_step(st.st) == SQLITE_ROW) {
    const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
    if (table.compare(name, Qt::CaseInsensitive) == 0) return table;
  }
  return QString();
}

QString Get_Base_Name(const QString& tableName) {
  if (!DB_Handle(Conn_Dish)) {
    DB_Message(kNoConnection);
    return QString();
  }
  DB_Select(Conn_Dish);
  if (!DB_Query(QStringLiteral("SELECT * FROM ") + DB_Ident(Bl_Bases_Table))) return QString();
  DB_MoveFirst();
  const int32_t n = DB_Count();
  for (int32_t i = 0; i < n; ++i) {
    const Variant t = DB_Field(QStringLiteral("BD_Table"));
    if (t.isText() && t.textRef() == tableName) return DB_Field(QStringLiteral("BD_Name")).toText();
    DB_MoveNext();
  }
  return QString();
}

QStringList DB_Field_Names() {
  QStringList names;
  if (Slot* s = findSlot(Current_Base))
    for (const auto& c : s->rs.cols) names << c.name;
  return names;
}

void DB_Exec(const QString& sql, const std::vector<Variant>& params) { execKept(currentSlotOrThrow(), sql, params); }

DB_Statement::DB_Statement(const QString& sql) : db_(currentSlotOrThrow().db) {
  const QByteArray utf8 = sql.toUtf8();
  if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &st_, nullptr) != SQLITE_OK)
    throwEngine(db_);
  if (!st_) throw VtError(QStringLiteral("Пустая инструкция SQL"));
}

DB_Statement::~DB_Statement() { sqlite3_finalize(st_); }

void DB_Statement::run(const std::vector<Variant>& params) {
  endAllReads();  // a write: no read transaction of this process may hold its lock
  runKept(db_, st_, params);
}

namespace {
// The write lock of the connection's own file alone: no joined file stays attached into it.
void beginWrite(Slot& s) {
  endAllReads();
  detachJoins(s);
  execKept(s, QStringLiteral("BEGIN IMMEDIATE"), {});
}
}  // namespace

void DB_Begin() { beginWrite(currentSlotOrThrow()); }

void DB_Commit() { execKept(currentSlotOrThrow(), QStringLiteral("COMMIT"), {}); }

void DB_Rollback() {
  Slot* s = findSlot(Current_Base);
  if (s && !sqlite3_get_autocommit(s->db)) sqlite3_exec(s->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

DB_Transaction::DB_Transaction() {
  Slot& s = currentSlotOrThrow();
  db_ = s.db;
  beginWrite(s);
}

namespace {
// A DB_Init or DB_Reset inside the scope has closed the handle: it must not be touched then.
bool stillOpen(sqlite3* db) { return slotOfHandle(db) != nullptr; }
}  // namespace

DB_Transaction::~DB_Transaction() {
  if (!done_ && db_ && stillOpen(db_) && !sqlite3_get_autocommit(db_))
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void DB_Transaction::commit() {
  Slot* s = slotOfHandle(db_);
  if (!s) throw VtError(kNoConnection);
  execKept(*s, QStringLiteral("COMMIT"), {});
  done_ = true;
}

void DB_Join_File(const QString& connection, const QString& alias, const QString& path) {
  Slot* s = slotOf(connection);
  if (!s) throw VtError(kNoConnection);
  detachJoins(*s);
  for (Join& j : s->joins)
    if (j.alias.compare(alias, Qt::CaseInsensitive) == 0) {
      j.path = path;
      return;
    }
  s->joins.push_back({alias, path});
}

QString DB_Ident(const QString& name) {
  QString q = name;
  q.replace(u'"', QLatin1String("\"\""));
  return u'"' + q + u'"';
}

sqlite3_stmt* DB_Kept_Statement(const QString& connection, const QString& sql, QString* error) {
  Slot* s = slotOf(connection);
  if (!s) {
    if (error) *error = kNoConnection;
    return nullptr;
  }
  beginRead(*s);
  return keptStatement(*s, s->kept, sql, error);
}

DB_Read_Scope::DB_Read_Scope() { ++g_readScopes; }

DB_Read_Scope::~DB_Read_Scope() {
  if (--g_readScopes == 0) endAllReads();
}

sqlite3* DB_Handle(const QString& connection) {
  Slot* s = slotOf(connection);
  return s ? s->db : nullptr;
}

void DB_Reset() {
  closeAll();
  Current_Base.clear();
  Current_Position = 0;
}
