#pragma once
// The database access layer: one list of connections, one current record set per connection,
// one current position for the whole layer. Every database access of the system goes through it.
#include "core/util/variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Connection numbers, fixed by the order in which start-up connects.
inline const char* Conn_Calc = "1";
inline const char* Conn_Prod = "2";
inline const char* Conn_Dish = "3";

extern QString Current_Base;       // full path of the current connection; empty until the first connect
extern int32_t Current_Position;   // last absolute position seen, -1 for none

void DB_Init();
// Opens Data_Folder/Base_Subfolder/fileName and its source table as the first record set.
// Returns false (after the layer's message) when the file is missing or cannot be opened: not a
// database, locked past the ~2 s busy wait, or without the source table. A failed connect adds
// no entry, so the numbers of later connections do not shift. Every connection gets the "RU"
// collation (core/db/collation.h). With report false the caller reports the failure itself
// (DB_Connect_Error tells why).
bool DB_Connect(const QString& fileName, const QString& source, bool report = true);
void DB_Select(const QString& connection);
// Replaces the current record set by the result of the SQL text. Values that come from users or
// data are bound to "?" placeholders, never spliced. Returns false when the query failed
// (reported; the previous record set stays current).
// Every row is read into memory at once. A plain "SELECT ... FROM table [WHERE] [ORDER BY]" of
// one table (no join, group, distinct or expression column) gives an editable record set; a
// whole-table query without ORDER BY comes back in rowid order. SQL is SQLite's: a Jet pattern
// written as a literal right after LIKE ('*bld*', 'pro*') is translated ("*" to "%", "?" to "_"),
// a bound pattern must use "%" and "_". An unnamed expression column is found as "Expr1000",
// "Expr1001", ... (counted over the expression columns), or alias it, or read it by position.
// Only statements that read are accepted; DB_Exec runs the others.
bool DB_Query(const QString& sql);
bool DB_Query(const QString& sql, const std::vector<Variant>& params);
// The same with the failure not shown but put into error (when given): for a caller inside a
// write transaction, which rolls back before it reports.
bool DB_Query(const QString& sql, const std::vector<Variant>& params, QString* error);
int32_t DB_Count();
int32_t DB_RecNo();
// The value of a field of the current record (may be Null); throws VtError for an unknown field
// or when there is no current record. A name is matched exactly first, then without regard to
// case, as Jet matched it (flExist stays exact).
Variant DB_Field(const QString& name);
// Into the edit buffer of DB_Edit / DB_AddNew; a text written to a numeric column is read as a
// number (decimal comma or point), a whole-number column rounds half to even. Failures are shown
// with Show_Err and dropped.
void DB_Set_Field(const QString& name, const Variant& value);
// The report of a value a field does not take, as DB_Set_Field shows it; callers that check a
// typed value before writing refuse it with the same words.
void DB_Write_Error(const QString& name, const Variant& value);
void DB_Edit();
void DB_AddNew();
// Writes the buffered fields with bound values (UPDATE ... WHERE rowid=? or INSERT) and reads the
// row back; an added row is appended at the end of the record set, so DB_MoveLast reaches it.
void DB_Update();
void DB_Delete();
void DB_MoveFirst();
void DB_MoveLast();
void DB_MoveNext();
void DB_MovePrevious();
void DB_Move(int32_t n, int32_t mode);
// To the first record of the current record set that matches the SQL condition; returns whether
// one matched (Jet's NoMatch, negated). The condition names the record set's fields and
// is evaluated by the engine over the record set's own query; "?" values are bound.
bool DB_FindFirst(const QString& criteria);
bool DB_FindFirst(const QString& criteria, const std::vector<Variant>& params);
void DB_Message(const QString& text);
bool flExist(const QString& name);
bool tbExist(const QString& name);
QString Get_Base_Name(const QString& tableName);

// Additions of this platform.
// Field names of the current record set, in column order.
QStringList DB_Field_Names();
// The value of the field at a 0-based column position of the current record; throws like DB_Field.
Variant DB_Field_At(int32_t index);
// Whether the file of a connection ("1", "2", "3" or a full path) has a table of exactly that
// name; false when there is no such connection. Nothing is shown and no record set changes.
bool tbExistIn(const QString& connection, const QString& name);
// The name of a connection's table as the file spells it: the exact name when there is one,
// else the first table whose name differs only in letter case (Cyrillic included); empty when
// none. Nothing is shown and no record set changes.
QString DB_Table_Name(const QString& connection, const QString& name);
// Whether the pages of a connection's file hold together (the engine's quick check): empty
// when they do, else the cause in the user's words. Nothing is shown.
QString DB_Quick_Check(const QString& connection);
// An engine failure (result code, message) in the user's words; an unusual one is passed on as
// the engine gives it.
QString DB_Error_Cause(int rc, const QString& engineMessage);
// Why the last DB_Connect failed, in the user's words; empty after a successful one.
QString DB_Connect_Error();
// Runs a statement that returns no rows on the current connection, values bound; throws VtError
// on failure (a NUL character in the text included). The current record set is left alone.
void DB_Exec(const QString& sql, const std::vector<Variant>& params = {});
// A statement that returns no rows, prepared once on the current connection and run many times
// with bound values (a batch of inserts). Both throw VtError with the engine's cause.
class DB_Statement {
 public:
  explicit DB_Statement(const QString& sql);
  ~DB_Statement();
  void run(const std::vector<Variant>& params);
  DB_Statement(const DB_Statement&) = delete;
  DB_Statement& operator=(const DB_Statement&) = delete;

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};
// Transactions on the current connection (BEGIN IMMEDIATE); DB_Rollback never throws. A rollback
// does not touch the in-memory record sets: query again after one. The write lock is taken on
// the connection's own file alone: a file joined by DB_Join_File is not attached then.
void DB_Begin();
void DB_Commit();
void DB_Rollback();
// Scope guard: begins on the current connection, rolls back unless commit() was called.
class DB_Transaction {
 public:
  DB_Transaction();
  ~DB_Transaction();
  void commit();
  DB_Transaction(const DB_Transaction&) = delete;
  DB_Transaction& operator=(const DB_Transaction&) = delete;

 private:
  sqlite3* db_ = nullptr;
  bool done_ = false;
};
// While one is alive, the reads of each connection share one read transaction, begun at the
// first read and ended with the last scope: the file lock is taken once for a run of queries
// instead of once per statement. Every write of the layer (DB_Exec, DB_Transaction, DB_Update,
// ...) and every box of the dialog module ends the read transactions first; reads begin a new
// one. Scopes nest.
class DB_Read_Scope {
 public:
  DB_Read_Scope();
  ~DB_Read_Scope();
  DB_Read_Scope(const DB_Read_Scope&) = delete;
  DB_Read_Scope& operator=(const DB_Read_Scope&) = delete;
};
// A statement of a fixed text on a connection, prepared the first time and kept until the
// connection closes, for a reader that must leave the connection's record set alone. It comes
// reset, without bindings, inside the read transaction of an open DB_Read_Scope. The caller
// resets it once it has read what it needs (a stepped statement holds the file's lock), and
// neither finalizes nor keeps it past the connection. Null, with why in error, when the
// connection is missing or the text cannot be prepared as one statement.
sqlite3_stmt* DB_Kept_Statement(const QString& connection, const QString& sql, QString* error = nullptr);
// Lets queries on a connection name the tables of another file as alias."table" (a join across
// the files). The file is attached only while a query or search that names the alias runs (its
// rows are read in full at once), never during a write transaction, so the connection's writes
// lock its own file alone. Record sets of a joined file's table are read-only: write that file
// through its own connection. A second call for the alias replaces its path. Throws VtError
// when there is no such connection.
void DB_Join_File(const QString& connection, const QString& alias, const QString& path);
// Quotes a table or column name from the settings as an SQL identifier ("dt010", "Реестр").
QString DB_Ident(const QString& name);
// The raw handle of a connection ("1", "2", "3" or a full path); null when none.
sqlite3* DB_Handle(const QString& connection);
// Closes everything and forgets the list, for tests.
void DB_Reset();
