// The SQLite data layer: a database file, its statements and transactions, and queries held in memory.
#include "platform/db/dataset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/db/dbfiles.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/positions.h"
#include "platform/rtl/strutils.h"

namespace {

// Runs SQL on SQLite files and keeps the results of queries in memory. A query opens a short-lived
// connection for each read or write, so between calls it holds rows and row ids but no file lock.
// Statements pass through one routine that binds parameters by name, copies out the rows and turns
// failures into one exception naming the file. A live query reads the row id along with its
// columns, writes a changed row back by that id, then reads everything again. A change of the
// current row is passed on to detail queries, which reopen with the master's values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The ":name" parameters of a statement, in order of first use, lower case.
std::vector<std::string> ParamNames(const std::string& sql) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    // Quoted text is skipped, so the colon in '10:30' starts no parameter; a quote never closed
    // ends the scan.
    if (sql[i] == '\'') {
      const std::size_t end = sql.find('\'', i + 1);
      if (end == std::string::npos) break;
      i = end;
      continue;
    }
    if (sql[i] != ':') continue;
    std::size_t j = i + 1;
    while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
    if (j > i + 1) {
      const std::string n = Lower(sql.substr(i + 1, j - i - 1));
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
    // The scan goes on with the character after the name; a colon with no name after it is passed
    // over.
    i = j - 1;
  }
  return names;
}

// The map's keys keep the case they were given in, so each is lowered and compared in turn. The
// pointer leads into the map and holds only while that entry stays.
const TDbValue* FindParam(const std::map<std::string, TDbValue>& params, const std::string& lowerName) {
  for (const auto& [k, v] : params)
    if (Lower(k) == lowerName) return &v;
  return nullptr;
}

}  // namespace

long long TDbValue::AsInteger() const {
  if (auto* i = std::get_if<long long>(&FValue)) return *i;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Infinity and NaN are caught first,
  // as llround has no defined result for them.
  if (auto* d = std::get_if<double>(&FValue)) return std::isfinite(*d) ? static_cast<long long>(std::llround(*d)) : 0;
  if (auto* s = std::get_if<std::string>(&FValue)) return StrToIntDef(Trim(*s), 0);
  return 0;
}

double TDbValue::AsFloat() const {
  if (auto* i = std::get_if<long long>(&FValue)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&FValue)) return *d;
  if (auto* s = std::get_if<std::string>(&FValue)) return StrToFloatDef(Trim(*s), 0);
  return 0;
}

// Null and empty text both give ""; IsNull tells them apart.
std::string TDbValue::AsString() const {
  if (auto* i = std::get_if<long long>(&FValue)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&FValue)) return FloatToStr(*d);
  if (auto* s = std::get_if<std::string>(&FValue)) return *s;
  return "";
}

// ---------------------------------------------------------------------------

TDatabase::TDatabase(const std::string& FileName, bool Create)
    : FFileName(FileName), FFiles(std::make_unique<TDatabaseFiles>()) {
  // A folder at the name is refused below, as what it is.
  if (!Create && !FileExists(FileName) && !DirectoryExists(FileName))
    throw EDatabaseError("The database file " + FileName + " does not exist.");
  // SQLite can create a file but not the folders above it, so those are made first.
  if (Create && !FileExists(FileName)) {
    const std::string folder = ExtractFileDir(FileName);
    if (!folder.empty()) ForceDirectories(folder);
  }
  // SQLite changes the file in place under its own journal and locks: it
  // reaches them through the folder the walk reached, held while the
  // database is open (dbfiles.h), and walks no path itself.
  const std::string held = FFiles->Hold(FileName, FileName);
  const int flags = SQLITE_OPEN_READWRITE | (Create ? SQLITE_OPEN_CREATE : 0);
  try {
    if (sqlite3_open_v2(held.c_str(), &FHandle, flags, FFiles->VfsName()) != SQLITE_OK) Fail("opening it");
    // A lock held by another program is reported at once, not waited for.
    sqlite3_busy_timeout(FHandle, 0);
    // A damaged file or one that is no database shows itself on the first read.
    Execute("select count(*) from sqlite_master");
  } catch (...) {
    // No destructor runs for a half-made database: its handle is closed here.
    sqlite3_close_v2(FHandle);
    // The handle is closed while FFiles still exists, since the file system SQLite closes it
    // through belongs to FFiles.
    FHandle = nullptr;
    throw;
  }
}

// An open transaction is undone, not committed. The members go after this body, so the file system
// in FFiles outlives the handle that uses it.
TDatabase::~TDatabase() {
  if (FInTransaction) sqlite3_exec(FHandle, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close_v2(FHandle);
}

// Reads the last error from the handle, so it must be called before another SQLite call on that
// handle replaces it.
void TDatabase::Fail(const std::string& What) const {
  // The low byte of an extended code is its primary code: SQLITE_READONLY_DBMOVED, 1032, gives 8,
  // SQLITE_READONLY. Without a handle there is no code to ask for, and the file counts as one that
  // cannot be opened.
  const int code = FHandle ? (sqlite3_extended_errcode(FHandle) & 0xff) : SQLITE_CANTOPEN;
  std::string reason;
  switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: reason = "is locked by another program"; break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: reason = "is damaged or is not a database"; break;
    case SQLITE_CANTOPEN: reason = "cannot be opened"; break;
    case SQLITE_READONLY:
    case SQLITE_PERM: reason = "cannot be written"; break;
    case SQLITE_FULL: reason = "cannot grow: the disk is full"; break;
    default: reason = "gave an error: " + std::string(FHandle ? sqlite3_errmsg(FHandle) : "out of memory"); break;
  }
  // The file layer's words when it refused one of the files, or why a
  // database opened for reading only was.
  std::string problem = FFiles ? FFiles->Problem() : std::string();
  if (problem.empty() && FFiles && code == SQLITE_READONLY) problem = FFiles->ReadOnlyReason();
  throw EDatabaseError("The database file " + FFileName + " " + reason + " (" + What + ")" +
                       (problem.empty() ? std::string(".") : ": " + problem));
}

namespace {

// Finalizes the statement on every way out of Select, a throw from Fail included; finalizing a
// null statement does nothing.
struct TStatement {
  sqlite3_stmt* S = nullptr;
  ~TStatement() { sqlite3_finalize(S); }
};

}  // namespace

void TDatabase::Select(const std::string& Sql, const std::map<std::string, TDbValue>& Params,
                       std::vector<std::string>& Columns, std::vector<std::vector<TDbValue>>& Rows) {
  Columns.clear();
  Rows.clear();
  TStatement st;
  // No tail pointer is asked for, so only the first statement of a text holding several is run.
  if (sqlite3_prepare_v2(FHandle, Sql.c_str(), static_cast<int>(Sql.size()), &st.S, nullptr) != SQLITE_OK)
    Fail("running \"" + Sql + "\"");
  const int n = sqlite3_bind_parameter_count(st.S);
  for (int i = 1; i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(st.S, i);
    // SQLite gives the name with its leading colon, which is stepped over; a bare "?" has no name
    // and is bound as null.
    const TDbValue* v = name && name[0] ? FindParam(Params, Lower(name + 1)) : nullptr;
    // A parameter without a value is no error: it is bound as null, and a comparison such as "id =
    // :id" then matches no row.
    if (!v || v->IsNull()) {
      sqlite3_bind_null(st.S, i);
    } else if (auto* iv = std::get_if<long long>(&v->Raw())) {
      sqlite3_bind_int64(st.S, i, *iv);
    } else if (auto* dv = std::get_if<double>(&v->Raw())) {
      sqlite3_bind_double(st.S, i, *dv);
    } else {
      const std::string& s = std::get<std::string>(v->Raw());
      // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
      sqlite3_bind_text(st.S, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
  }
  const int cols = sqlite3_column_count(st.S);
  // Names are taken before the first step, so an empty result has its columns too.
  for (int c = 0; c < cols; ++c) Columns.emplace_back(sqlite3_column_name(st.S, c));
  for (;;) {
    const int rc = sqlite3_step(st.S);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail("running \"" + Sql + "\"");
    std::vector<TDbValue> row;
    for (int c = 0; c < cols; ++c) {
      switch (sqlite3_column_type(st.S, c)) {
        case SQLITE_INTEGER: row.emplace_back(static_cast<long long>(sqlite3_column_int64(st.S, c))); break;
        case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st.S, c)); break;
        case SQLITE_NULL: row.emplace_back(); break;
        default: {
          // Text and blobs both come here. The text is asked for before its byte count, because
          // the conversion may change the length; the count keeps zero bytes inside the value.
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.S, c));
          row.emplace_back(std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st.S, c))));
        }
      }
    }
    Rows.push_back(std::move(row));
  }
}

void TDatabase::Execute(const std::string& Sql, const std::map<std::string, TDbValue>& Params) {
  std::vector<std::string> c;
  std::vector<std::vector<TDbValue>> r;
  Select(Sql, Params, c, r);
}

void TDatabase::Attach(const std::string& FileName, const std::string& Alias, bool Create) {
  // Opened on its own first, so that its faults are reported by its name.
  { TDatabase check(FileName, Create); }
  // The path is bound as a value and needs no quoting. An alias cannot be bound and goes into the
  // text as it stands, so it must be a valid SQL name. Holding the folder in FFiles lets this
  // connection's file system reach the second file.
  Execute("attach database :file as " + Alias, {{"file", FFiles->Hold(FileName, FileName)}});
}

void TDatabase::StartTransaction() {
  // "immediate" takes the write lock now, so a file locked by another program fails here and not
  // at the first write.
  Execute("begin immediate");
  FInTransaction = true;
}

void TDatabase::Commit() {
  Execute("commit");
  // Reached only when the commit succeeded; after a failure the flag stays set, and Rollback or
  // the destructor still undoes the changes.
  FInTransaction = false;
}

// Raises nothing: the result of the rollback is ignored, so it can be called while another error
// is being handled.
void TDatabase::Rollback() {
  if (!FInTransaction) return;
  FInTransaction = false;
  sqlite3_exec(FHandle, "rollback", nullptr, nullptr, nullptr);
}

// The table name is bound and compared without case; the schema is joined into the text and must
// be a name such as "main" or an attached alias. Views do not count.
bool TDatabase::TableExists(const std::string& Table, const std::string& Schema) {
  std::vector<std::string> c;
  std::vector<std::vector<TDbValue>> r;
  Select("select name from " + Schema + ".sqlite_master where type = 'table' and lower(name) = lower(:n)",
         {{"n", Table}}, c, r);
  return !r.empty();
}

// ---------------------------------------------------------------------------

TQuery::TQuery() = default;

// Cuts the links on both sides, so master and detail may be destroyed in either order.
TQuery::~TQuery() {
  if (FMaster) std::erase(FMaster->FDetails, this);
  for (TQuery* d : FDetails) d->FMaster = nullptr;
}

void TQuery::SetDatabaseFile(const std::string& FileName) {
  Close();
  FFile = FileName;
}

void TQuery::SetSQL(const std::string& Sql) {
  Close();
  FSql = Sql;
  // One table's select is live.
  static const std::regex single(
      R"(^\s*select\s+[\s\S]*?\sfrom\s+([A-Za-z_][A-Za-z0-9_]*)\s*(where[\s\S]*|order\s+by[\s\S]*)?$)",
      std::regex::icase);
  std::smatch m;
  // "select * from atoms where id = :id" gives "atoms"; a join, a list of tables or a "limit"
  // right after the table gives no name, and the query is then read-only.
  FTable = std::regex_match(FSql, m, single) ? m[1].str() : std::string();
}

// Takes effect at the next Open; a null master detaches the query.
void TQuery::SetMaster(TQuery* Master) {
  if (FMaster) std::erase(FMaster->FDetails, this);
  FMaster = Master;
  if (FMaster) FMaster->FDetails.push_back(this);
}

std::map<std::string, TDbValue> TQuery::BoundParams() const {
  std::map<std::string, TDbValue> out;
  for (const std::string& n : ParamNames(FSql)) {
    // A field of the master wins over the query's own parameter of that name. While the master is
    // being edited its value comes from the edit buffer; a name found in neither place is left out
    // and bound as null by Select.
    if (FMaster && FMaster->FieldIndex(n) >= 0) out[n] = FMaster->FieldByName(n);
    else if (const TDbValue* v = FindParam(FParams, n)) out[n] = *v;
  }
  return out;
}

void TQuery::Open() {
  // The handler may post an edit, so it must run before Close drops the rows and the edit state.
  if (FActive && OnLeaveRows) OnLeaveRows(this);
  Close();
  std::string sql = FSql;
  if (CanModify()) {
    // The row id comes first, so rows can be written back.
    const std::size_t at = Lower(sql).find("select") + 6;
    // "select * from t" becomes "select rowid as zv_rowid, * from t".
    sql.insert(at, " rowid as zv_rowid,");
  }
  TDatabase db(FFile, false);
  if (CanModify() && !db.TableExists(FTable))
    throw EDatabaseError("The database file " + FFile + " holds no table " + FTable + ".");
  std::vector<std::string> columns;
  std::vector<std::vector<TDbValue>> rows;
  db.Select(sql, BoundParams(), columns, rows);
  FRowIds.clear();
  if (CanModify()) {
    // The row id is taken off names and rows alike, so a column index fits both, and FRowIds[i]
    // stays the id of FRows[i].
    columns.erase(columns.begin());
    for (auto& r : rows) {
      FRowIds.push_back(r.front().AsInteger());
      r.erase(r.begin());
    }
  }
  FColumns = std::move(columns);
  FRows = std::move(rows);
  FActive = true;
  FRecNo = FRows.empty() ? -1 : 0;
  FEof = FRows.empty();
  // Comes last, because handlers and detail queries read the new rows and current record.
  Changed();
}

// Drops a pending edit without posting it. The column names stay, so FieldIndex still answers on a
// closed query.
void TQuery::Close() {
  FActive = false;
  FState = dsBrowse;
  FRows.clear();
  FRowIds.clear();
  FRecNo = -1;
  FEof = true;
}

void TQuery::Changed() {
  if (OnDataChange) OnDataChange(this);
  for (TQuery* d : FDetails) d->MasterChanged();
}

void TQuery::MasterChanged() {
  // A detail that was never opened, or was closed, stays closed when its master moves.
  if (FActive) Open();
}

void TQuery::SetRecNo(int Value) {
  if (FRows.empty()) return;
  // The value is clamped: with 5 rows, 9 means row 4. The handler is called only when the current
  // row would really change.
  if (std::clamp(Value, 0, RecordCount() - 1) != FRecNo && OnLeaveRows) OnLeaveRows(this);
  // The handler may have posted and so reopened the query, so the row count is looked at again
  // here and in the clamp below.
  if (FRows.empty()) return;
  FRecNo = std::clamp(Value, 0, RecordCount() - 1);
  FEof = false;
  Changed();
}

int TQuery::FieldIndex(const std::string& Name) const {
  for (std::size_t i = 0; i < FColumns.size(); ++i)
    if (Lower(FColumns[i]) == Lower(Name)) return static_cast<int>(i);
  return -1;
}

TDbValue TQuery::FieldByName(const std::string& Name) const {
  const int i = FieldIndex(Name);
  if (i < 0) throw EDatabaseError("The query on " + FFile + " has no field " + Name + ".");
  // During an edit the values typed so far are given, not those of the stored row.
  if (FState != dsBrowse) return At(FBuffer, i);
  if (FRecNo < 0) return {};
  return At(At(FRows, FRecNo), i);
}

// Reads the stored rows even during an edit; an index out of range gives null.
TDbValue TQuery::Value(int Row, int Field) const {
  if (Row < 0 || Row >= RecordCount() || Field < 0 || Field >= static_cast<int>(FColumns.size())) return {};
  return At(At(FRows, Row), Field);
}

void TQuery::Edit() {
  if (!CanModify()) throw EDatabaseError("The query on " + FFile + " cannot be changed.");
  // With no current row there is nothing to change, so an edit on an empty result becomes a new
  // row.
  if (FRecNo < 0) return Append();
  FBuffer = At(FRows, FRecNo);
  // Marks no column as set; Post writes only the columns SetField marks.
  FBufferSet.assign(FBuffer.size(), false);
  FState = dsEdit;
}

void TQuery::Append() {
  if (!CanModify()) throw EDatabaseError("The query on " + FFile + " cannot be changed.");
  FBuffer.assign(FColumns.size(), TDbValue());
  FBufferSet.assign(FColumns.size(), false);
  // FRecNo is left alone, so after a Cancel the former row is current again.
  FState = dsInsert;
}

void TQuery::SetField(const std::string& Name, const TDbValue& Value) {
  const int i = FieldIndex(Name);
  if (i < 0) throw EDatabaseError("The query on " + FFile + " has no field " + Name + ".");
  // Starts an edit only from browsing; an Append or Edit under way keeps its buffer.
  if (FState == dsBrowse) Edit();
  At(FBuffer, i) = Value;
  At(FBufferSet, i) = true;
}

void TQuery::Cancel() { FState = dsBrowse; }

void TQuery::Post() {
  if (FState == dsBrowse) return;
  std::map<std::string, TDbValue> params;
  std::string names, values, sets;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    if (!FBufferSet[i]) continue;
    // Parameters are named by column index, so column names with blanks work. If only column 1,
    // "x", is set, names is "x" in double quotes, values is :p1 and sets is "x" = :p1.
    const std::string p = "p" + std::to_string(i);
    params[p] = FBuffer[i];
    names += (names.empty() ? "" : ", ") + std::string("\"") + FColumns[i] + "\"";
    values += (values.empty() ? ":" : ", :") + p;
    sets += (sets.empty() ? "\"" : ", \"") + FColumns[i] + "\" = :" + p;
  }
  // Taken now, since the reopening below replaces FRowIds.
  long long rowid = FState == dsEdit ? At(FRowIds, FRecNo) : -1;
  {
    TDatabase db(FFile, false);
    if (FState == dsInsert) {
      // With no column set, a row of the table's defaults is added; columns left out of the other
      // form get their defaults too.
      db.Execute(names.empty() ? "insert into " + FTable + " default values"
                               : "insert into " + FTable + " (" + names + ") values (" + values + ")",
                 params);
      std::vector<std::string> c;
      std::vector<std::vector<TDbValue>> r;
      // The last row id belongs to the connection, so it must be asked of the one that made the
      // insert.
      db.Select("select last_insert_rowid()", {}, c, r);
      rowid = r.front().front().AsInteger();
    } else if (!sets.empty()) {
      params["zv_rowid"] = rowid;
      db.Execute("update " + FTable + " set " + sets + " where rowid = :zv_rowid", params);
    }
  }
  // Set only after the write succeeded: if it throws, the edit and its buffer remain. It comes
  // before Open, so that a handler posting on OnLeaveRows finds nothing left to post.
  FState = dsBrowse;
  Open();
  const auto at = std::find(FRowIds.begin(), FRowIds.end(), rowid);
  // A posted row that no longer meets the query's condition is not found, and the first row stays
  // current.
  if (at != FRowIds.end()) SetRecNo(static_cast<int>(at - FRowIds.begin()));
}

void TQuery::Delete() {
  if (!CanModify() || FRecNo < 0) return;
  {
    TDatabase db(FFile, false);
    db.Execute("delete from " + FTable + " where rowid = :zv_rowid", {{"zv_rowid", At(FRowIds, FRecNo)}});
  }
  const int keep = FRecNo;
  Open();
  // The row after the deleted one has moved to its index; after deleting the last of 5 rows, 4 is
  // clamped to 3.
  SetRecNo(keep);
}

TTable::TTable(const std::string& FileName, const std::string& TableName) {
  SetDatabaseFile(FileName);
  // The table name must be a plain identifier of letters, digits and underscores for SetSQL to see
  // one table and make the query live.
  SetSQL("select * from " + TableName);
}
