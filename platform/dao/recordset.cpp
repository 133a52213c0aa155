// The recordset: moves, finds and writes, whatever kind of set is behind it.
#include "platform/dao/internal.h"

#include <cstring>

namespace platform::dao {

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::~Recordset() = default;

Recordset::Type Recordset::type() const {
    return d->type;
}

// Any pending AddNew or Edit is dropped before moving. An empty set goes to noCurrentRecord rather
// than setting Eof.
void Recordset::MoveFirst() {
    d->db();
    d->cancelEdit();
    if (!d->first()) noCurrentRecord();
    d->landed();
}

void Recordset::MoveLast() {
    d->db();
    d->cancelEdit();
    if (!d->last()) noCurrentRecord();
    d->landed();
}

void Recordset::MoveNext() {
    d->db();
    // The check comes before cancelEdit, so a refused move (past the end, or after a FindFirst
    // that found nothing) leaves an edit in progress untouched.
    if (d->eof || d->where == Impl::Where::Nowhere) noCurrentRecord();
    d->cancelEdit();
    if (d->next()) {
        d->landed();
    } else {
        // Running off the end skips landed: the position becomes AfterLast and Eof is set, but no
        // new current row is recorded.
        d->where = Impl::Where::AfterLast;
        d->eof = true;
    }
}

bool Recordset::Eof() const {
    return d->eof;
}
bool Recordset::Bof() const {
    return d->bof;
}

long Recordset::RecordCount() const {
    d->db();
    return d->count();
}

void Recordset::FindFirst(const QString& criteria) {
    d->db();
    // Field names in the criteria are resolved through fieldIndex against this set's own fields.
    const Criterion c = parseCriteria(
        criteria, [this](const QString& name) { return d->fieldIndex(name); }, d->fields);
    d->cancelEdit();
    if (d->find(c)) {
        d->noMatch = false;
        d->landed();
    } else {
        d->noMatch = true;
        // After a failed search the position is Nowhere, so a following MoveNext is refused until
        // a move or a successful find lands on a row.
        d->where = Impl::Where::Nowhere;
    }
}

bool Recordset::NoMatch() const {
    return d->noMatch;
}

void Recordset::AddNew() {
    d->db();
    // An empty table name marks a set with no single backing table, so AddNew, Edit and Delete all
    // go to readOnlySet.
    if (d->table.isEmpty()) readOnlySet();
    d->cancelEdit();
    d->mode = Impl::Mode::Add;
}

void Recordset::Edit() {
    d->db();
    if (d->table.isEmpty()) readOnlySet();
    d->requireCurrent();
    d->cancelEdit();
    d->mode = Impl::Mode::Edit;
}

void Recordset::Update() {
    d->db();
    if (d->mode == Impl::Mode::None) notEditing();
    if (d->mode == Impl::Mode::Add) {
        QByteArray cols;
        QByteArray marks;
        // The column list is built in the buffer's iteration order, and the binding loop below
        // walks the same order, so each ? lines up with its value. With fields a and b assigned
        // this gives "INSERT INTO t (a, b) VALUES (?, ?)"; with none assigned it gives DEFAULT
        // VALUES.
        for (const auto& [i, v] : d->buffer) {
            if (!cols.isEmpty()) {
                cols += ", ";
                marks += ", ";
            }
            cols += d->fields[size_t(i)].column;
            marks += '?';
        }
        const QByteArray sql = cols.isEmpty()
                                   ? "INSERT INTO " + d->table + " DEFAULT VALUES"
                                   : "INSERT INTO " + d->table + " (" + cols + ") VALUES (" + marks + ")";
        qint64 rowid;
        {
            Statement s = d->conn->prepare(sql);
            int n = 0;
            for (const auto& [i, v] : d->buffer)
                s.bind(++n, v);
            s.step();
            // The new rowid is read right after the step, before any other statement on this
            // connection can change it.
            rowid = sqlite3_last_insert_rowid(d->db());
        }
        d->cancelEdit();
        d->inserted(rowid);
        return;
    }
    // Editing a row this set has already deleted is refused.
    if (d->where == Impl::Where::Deleted) recordDeleted();
    // An Edit with no assigned field writes nothing, but it still ends the edit and calls updated.
    if (!d->buffer.empty()) {
        QByteArray sets;
        for (const auto& [i, v] : d->buffer) {
            if (!sets.isEmpty()) sets += ", ";
            sets += d->fields[size_t(i)].column + " = ?";
        }
        Statement s = d->conn->prepare("UPDATE " + d->table + " SET " + sets + " WHERE rowid = ?");
        int n = 0;
        for (const auto& [i, v] : d->buffer)
            s.bind(++n, v);
        // The rowid is the last placeholder, so it takes the number after the buffer's values.
        s.bind(++n, d->rowid());
        s.step();
        // Zero changed rows means the row disappeared after Edit was called.
        if (sqlite3_changes(d->db()) == 0) recordDeleted();
    }
    d->cancelEdit();
    d->updated();
}

void Recordset::CancelUpdate() {
    // Unlike the other members, this does not call d->db() first.
    if (d->mode == Impl::Mode::None) notEditing();
    d->cancelEdit();
}

void Recordset::Delete() {
    d->db();
    if (d->table.isEmpty()) readOnlySet();
    d->requireCurrent();
    d->cancelEdit();
    {
        Statement s = d->conn->prepare("DELETE FROM " + d->table + " WHERE rowid = ?1");
        s.bind(1, d->rowid());
        s.step();
        if (sqlite3_changes(d->db()) == 0) recordDeleted();
    }
    d->deleted();
    // Where is set to Deleted after deleted() runs, so a later Update or Edit on this position is
    // refused.
    d->where = Impl::Where::Deleted;
}

QVariant Recordset::field(const QString& name) const {
    d->db();
    const int i = d->requireField(name);
    // While editing, an assigned value comes from the buffer. In Add mode an unassigned field
    // gives its default and needs no current row. In Edit mode an unassigned field falls through
    // to the stored row.
    if (d->mode != Impl::Mode::None) {
        if (const auto it = d->buffer.find(i); it != d->buffer.end())
            return presentStored(d->fields[size_t(i)].kind, it->second);
        if (d->mode == Impl::Mode::Add) return d->defaultValue(i);
    }
    d->requireCurrent();
    return d->value(i);
}

int Recordset::FieldSize(const QString& name) const {
    d->db();
    return d->fields[size_t(d->requireField(name))].maxLength;
}

QByteArray Recordset::Bookmark() const {
    d->db();
    if (d->table.isEmpty()) notValidBookmark();
    d->requireCurrent();
    const qint64 r = d->rowid();
    // The bookmark is the rowid's 8 raw bytes in host byte order, and it is only offered for
    // table-backed sets.
    return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

void Recordset::setBookmark(const QByteArray& bookmark) {
    d->db();
    // The length check comes before memcpy, which always reads 8 bytes.
    if (d->table.isEmpty() || bookmark.size() != int(sizeof(qint64))) notValidBookmark();
    qint64 r = 0;
    std::memcpy(&r, bookmark.constData(), sizeof r);
    d->cancelEdit();
    if (!d->seek(r)) notValidBookmark();
    d->landed();
}

void Recordset::setField(const QString& name, const QVariant& value) {
    d->db();
    const int i = d->requireField(name);
    if (d->mode == Impl::Mode::None) notEditing();
    const Field& f = d->fields[size_t(i)];
    // A field with no column behind it cannot be assigned.
    if (f.column.isEmpty()) fieldNotUpdatable();
    // The value is converted to its stored form when it is assigned. Assigning the same field
    // again replaces the earlier value.
    d->buffer[i] = toStored(f, value);
}

} // namespace platform::dao
