// The database engine: engine, database, recordset (table-type and dynaset) and data control objects
// over an SQLite file. Values are QVariant; a Null field reads as an invalid (null) QVariant.
//
// Criteria of FindFirst are parsed, never pasted into SQL: only  FIELD = 'text'  (an apostrophe inside
// the quotes doubled; a trailing blank after the closing quote allowed) and  FIELD = number  exist.
// Text compares without regard to case (Unicode-aware), and an SQL query sorts text by the same rule:
// each ORDER BY term on a text column gets the engine's collation (registered on the connection, never
// written into the file), so "ORDER BY V_FORMAT, F_NAME" groups "DVD" and "dvd" together. A term that
// names a collation of its own keeps it. Yes/no is stored as -1 and 0; one stored as text from elsewhere
// ("no", "OUT", "false", "0") reads as the yes/no it says, or Null where it says none, and an SQL query
// sorts a yes/no field as it reads.
// Dates written as text are read by platform::parseDateText (platform/dates.h).
// Every failure throws platform::RuntimeError carrying the engine's error number and text.
//
// A table-backed dynaset (a data control, or a table name opened as a dynaset) is the table's rows in
// storage order as they stood at Refresh, plus the rows it added itself; field values are fetched in
// growing blocks as the set is walked. An SQL dynaset on one table keeps the keys of its rows in the
// query's order; any other query gives a read-only set. Every Update and Delete is committed at once,
// unless the workspace holds a transaction (below).
//
// Besides SQLite's own functions, the program's SQL may use LOWEST_FREE(x), an aggregate: the smallest
// whole number n >= 1 that no row holds in x (values that are not whole numbers are ignored), found in
// one pass over the rows.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform::dao {

class Connection; // shared by the recordsets of one database

class Recordset {
  public:
    enum class Type { Table, Dynaset };
    ~Recordset();

    Type type() const;

    void MoveFirst();
    void MoveLast(); // on an empty set: error 3021 "No current record."
    void MoveNext();
    bool Eof() const; // true once moved past the last row (and on an empty set)
    bool Bof() const;
    // Dynaset: 0 when empty, at least 1 otherwise, the total after MoveLast. Table-type: the total.
    long RecordCount() const;

    void FindFirst(const QString& criteria);
    bool NoMatch() const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete(); // the current row

    QVariant field(const QString& name) const;
    void setField(const QString& name, const QVariant& value);
    // The most characters a text field takes (its declared width, in code points as
    // platform::characterCount counts them); 0 for a field of another kind or a text field without a
    // width. A longer text written to it is error 3163.
    int FieldSize(const QString& name) const;

    // The current row's identity. It names the row itself, so it also finds the row in a set over the
    // same table opened later (after a data control's Refresh), as long as the row is there. A set that
    // is not backed by one table gives none (error 3159).
    QByteArray Bookmark() const;
    // Makes the row named by a bookmark the current row; a row that is no longer in the set is error
    // 3159 "Not a valid bookmark.", leaving the set where it was.
    void setBookmark(const QByteArray& bookmark);

    // rs["F_NAME"] reads, rs["F_NAME"] = value writes (between AddNew/Edit and Update).
    class FieldRef {
      public:
        FieldRef(Recordset& rs, QString name) : rs_(rs), name_(std::move(name)) {}
        operator QVariant() const { return rs_.field(name_); }
        QVariant value() const { return rs_.field(name_); }
        FieldRef& operator=(const QVariant& v) {
            rs_.setField(name_, v);
            return *this;
        }

      private:
        Recordset& rs_;
        QString name_;
    };
    FieldRef operator[](const QString& name) { return FieldRef(*this, name); }
    QVariant operator[](const QString& name) const { return field(name); }

    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);

  private:
    friend class DataControl;
    std::unique_ptr<Impl> d;
};

class Database {
  public:
    Database() = default;
    explicit Database(std::shared_ptr<Connection> connection);
    // A table name gives a table-type recordset, an SQL SELECT a dynaset.
    std::shared_ptr<Recordset> OpenRecordset(const QString& source);
    // The kind asked for: a table name opened as a dynaset is what a data control holds; an SQL query
    // cannot give a table-type recordset (error 3219).
    std::shared_ptr<Recordset> OpenRecordset(const QString& source, Recordset::Type type);
    // Closes the file; recordsets still held fail with error 3420 from then on.
    void Close();
    bool isOpen() const { return static_cast<bool>(conn_); }
    QString Name() const; // the path of the open file

  private:
    friend class DataControl;
    std::shared_ptr<Connection> conn_;
};

class DBEngine {
  public:
    // Opens a file shared and read-write. A missing file or one that is not a database is an error.
    static Database OpenDatabase(const QString& path);
    // Writes a compacted copy of a closed database under a new name. An existing target is refused
    // (3204), unless it is an empty file (a work file made for it); a link in its place is refused too.
    static void CompactDatabase(const QString& source, const QString& destination);
    // Settles what a database file keeps beside it, so that the file alone holds every change and can be
    // checked, moved, copied or replaced: before any of that, this is called.
    //  - A crash inside a write leaves a journal ("kobu.mdb-journal") holding the pages as they stood
    //    before that write: the file is opened once, so the engine rolls it back into it and removes it.
    //  - A file in write-ahead mode (as the stock sqlite3 tool can leave it) keeps its latest changes in
    //    "kobu.mdb-wal", with "kobu.mdb-shm" beside it, until they are written into the file: the file is
    //    opened read-write, as the screens open it, and returned to the program's rollback journal, which
    //    writes them into it and removes both.
    // Either left beside the file would be played into whatever file later takes its name. What is not
    // the file's own is never played into it: a link at one of those names is removed as a link (the
    // engine makes none); a -wal that cannot belong to the file (the file's header says rollback mode, or
    // the -wal is for pages of another size: it was left by another file that had the name) is set aside
    // with its -shm as "<name>.stale", the new names added to `setAside`; an empty -wal beside a file in
    // rollback mode is removed. A link at the file's own name is no file of the program's: what it leads
    // to is never opened, and true is returned. True when nothing of the kind is left beside the file (or
    // there was none): no -wal, no -shm, no journal but one the engine never plays back (its header blank); false
    // when that could not be done (the file missing or unreadable, the file or the folder read-only).
    // Never throws.
    static bool SettleJournal(const QString& path, QStringList* setAside = nullptr);
    // SettleJournal for a name that a file is about to take, by a move or a copy. Where no file stands at
    // the name, a journal or -wal still beside it belongs to a file that is no longer there (a journal
    // whose header is blank stays behind when its file is moved on, and one of a deleted file stays):
    // it can never be settled into that file, and the engine would play it into the file that takes the
    // name. It is removed, with a -shm, as the engine itself drops one beside a database of no pages.
    // True when nothing of the kind is left beside the name. Never throws.
    static bool SettleName(const QString& path, QStringList* setAside = nullptr);
};

// The file layer every open of a database goes through (the engine's name for it). It is the system's
// own, except that a file whose full path is longer than the engine takes (512 bytes) is reached
// through its folder held open, so that a program folder of any length works. Made the default on the
// first call; code that opens a file with the SQLite API directly passes it.
const char* fileLayer();

// The workspace's transactions. BeginTrans starts a transaction on every database open at that moment;
// their changes then reach the files together at the outermost CommitTrans, or not at all after
// Rollback, or when the program dies first. Transactions nest. CommitTrans or Rollback without one is
// error 3034. Closing a database inside a transaction rolls its changes back; a database opened after
// BeginTrans joins at the next BeginTrans. A recordset that lived through a Rollback is opened again
// before it is used.
class Workspace {
  public:
    static void BeginTrans();
    static void CommitTrans();
    static void Rollback();
};

class DataControl {
  public:
    QString DatabaseName; // path of the file (Windows separators allowed)
    QString RecordSource; // bare table name
    QString Connect = QStringLiteral("Access 2000;");

    DataControl() = default;
    DataControl(DataControl&&) = default;
    DataControl& operator=(DataControl&&) = default;
    DataControl(const DataControl&) = delete; // two controls never share one recordset
    DataControl& operator=(const DataControl&) = delete;

    // Reopens the dynaset on its first row, showing every change saved so far.
    void Refresh();
    // Error 91 when not refreshed yet (or the last Refresh failed). The recordset is one object for the
    // control's life: a reference held across Refresh stays valid and reads the new dynaset.
    Recordset& recordset();
    // The open database (the data control's Database property), for a query on the same file.
    Database database(); // error 91 when not refreshed yet

  private:
    Database db_;
    std::shared_ptr<Recordset> rs_;
    bool refreshed_ = false;
};

} // namespace platform::dao
