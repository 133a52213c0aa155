// The sets of an SQL query: keyed on one table, or a read-only snapshot.
#include "platform/dao/internal.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

namespace platform::dao {

namespace {

// A set whose rows are in a fixed order, kept as a list.
class ListSet : public Impl {
  public:
    using Recordset::Impl::Impl;

    bool first() override {
        if (size() == 0) return false;
        pos_ = 0;
        jumped();
        see();
        return true;
    }
    bool last() override {
        if (size() == 0) return false;
        pos_ = size() - 1;
        jumped();
        see();
        return true;
    }
    bool next() override {
        const size_t n =
            where == Where::Deleted ? pos_ : pos_ + 1; // a deleted row left its place to the next
        if (n >= size()) {
            pos_ = size();
            return false;
        }
        pos_ = n;
        see();
        return true;
    }
    long count() override {
        if (size() == 0) return 0;
        if (type == Recordset::Type::Table) return long(size());
        return long(std::min(size(), seen_ + 1 + added_)); // the rows visited so far and those added
    }
    bool find(const Criterion& c) override {
        const auto p = findPosition(c);
        if (!p) return false;
        pos_ = *p;
        jumped();
        see();
        return true;
    }

  protected:
    virtual size_t size() const = 0;
    virtual void jumped() {}
    virtual std::optional<size_t> findPosition(const Criterion& c) = 0;
    void see() { seen_ = std::max(seen_, pos_); }
    void removed() {
        if (seen_ > 0 && seen_ >= pos_) --seen_;
    }

    size_t pos_ = 0;
    size_t seen_ = 0;
    size_t added_ = 0;
};

// An SQL dynaset on one table: the keys of its rows in the query's order; values fetched by key.
class KeySet final : public ListSet {
  public:
    KeySet(std::shared_ptr<Connection> c, const QByteArray& table, std::vector<Field> f,
           std::vector<qint64> keys)
        : ListSet(std::move(c), Recordset::Type::Dynaset), keys_(std::move(keys)) {
        this->table = table;
        fields = std::move(f);
        block_.reset(fields.size());
        hot_.assign(fields.size(), 0);
    }

    QVariant value(int i) override {
        if (pos_ < blockStart_ || pos_ >= blockStart_ + block_.rows.size()) {
            // A walk goes on into a growing block; a jump fetches the one row, every field at once.
            const bool walking = !block_.rows.empty() && pos_ == blockStart_ + block_.rows.size();
            grow_ = walking ? std::min(grow_ * 4, kMaxBlock) : 1;
            const size_t n = std::min(size_t(grow_), keys_.size() - pos_);
            const std::vector<char> hot = walking ? hot_ : std::vector<char>(fields.size(), 1);
            block_.reset(fields.size());
            block_.rows.assign(keys_.begin() + qsizetype(pos_), keys_.begin() + qsizetype(pos_ + n));
            block_.gone.assign(n, 0);
            blockStart_ = pos_;
            load(hot);
        }
        if (!block_.loaded[size_t(i)]) {
            std::vector<char> one(fields.size(), 0);
            one[size_t(i)] = 1;
            load(one);
        }
        const size_t k = pos_ - blockStart_;
        if (block_.gone[k]) recordDeleted();
        hot_[size_t(i)] = 1;
        return block_.value(size_t(i), k, fields[size_t(i)].kind);
    }

    qint64 rowid() const override { return keys_[pos_]; }
    bool seek(qint64 r) override {
        const auto it = std::find(keys_.begin(), keys_.end(), r);
        if (it == keys_.end()) return false;
        pos_ = size_t(it - keys_.begin());
        jumped();
        see();
        return true;
    }
    void inserted(qint64 r) override {
        keys_.push_back(r);
        ++added_;
    }
    void updated() override { block_.reset(fields.size()); }
    void deleted() override {
        keys_.erase(keys_.begin() + qsizetype(pos_));
        removed();
        block_.reset(fields.size());
    }

  protected:
    size_t size() const override { return keys_.size(); }
    void jumped() override { grow_ = 1; }

    std::optional<size_t> findPosition(const Criterion& c) override {
        std::unordered_set<qint64> matching;
        Statement s = conn->prepare("SELECT rowid FROM " + table + " WHERE " +
                                    criterionSql(fields[size_t(c.field)], c));
        s.bind(1, c.value);
        while (s.step())
            matching.insert(s.int64(0));
        if (matching.empty()) return std::nullopt;
        for (size_t p = 0; p < keys_.size(); ++p)
            if (matching.count(keys_[p])) return p;
        return std::nullopt;
    }

  private:
    // The values of the chosen fields for the block's rows.
    void load(const std::vector<char>& which) {
        std::vector<int> sel;
        QByteArray cols = "rowid";
        for (size_t i = 0; i < which.size(); ++i) {
            if (!which[i] || block_.loaded[i]) continue;
            sel.push_back(int(i));
            cols += ", " + fields[i].column;
            block_.cells[i].assign(block_.rows.size(), Cell());
            block_.loaded[i] = 1;
        }
        if (sel.empty()) return;
        std::vector<char> found(block_.rows.size(), 0);
        for (size_t from = 0; from < block_.rows.size(); from += kKeysPerFetch) {
            const size_t n = std::min<size_t>(kKeysPerFetch, block_.rows.size() - from);
            QByteArray sql = "SELECT " + cols + " FROM " + table + " WHERE rowid IN (?1";
            for (size_t j = 1; j < n; ++j)
                sql += ",?" + QByteArray::number(qulonglong(j + 1));
            sql += ')';
            Statement s = conn->prepare(sql);
            std::unordered_map<qint64, size_t> place;
            for (size_t j = 0; j < n; ++j) {
                s.bind(int(j) + 1, block_.rows[from + j]);
                place.emplace(block_.rows[from + j], from + j);
            }
            while (s.step()) {
                const auto it = place.find(s.int64(0));
                if (it == place.end()) continue;
                found[it->second] = 1;
                for (size_t j = 0; j < sel.size(); ++j) {
                    const auto i = size_t(sel[j]);
                    block_.cells[i][it->second] = block_.read(s.get(), int(j) + 1);
                }
            }
        }
        // A key met twice (a query joining other tables) takes the values fetched for its first place.
        std::unordered_map<qint64, size_t> firstPlace;
        for (size_t k = 0; k < found.size(); ++k) {
            const size_t first = firstPlace.emplace(block_.rows[k], k).first->second;
            if (first != k && found[first]) {
                for (int i : sel)
                    block_.cells[size_t(i)][k] = block_.cells[size_t(i)][first];
                found[k] = 1;
            }
            if (!found[k]) block_.gone[k] = 1;
        }
    }

    std::vector<qint64> keys_;
    Block block_;
    size_t blockStart_ = 0;
    int grow_ = 1;
    std::vector<char> hot_; // fields read since the query ran: fetched with the next block
};

// Any other query: its rows as read when it was opened; it cannot be written.
class SnapshotSet final : public ListSet {
  public:
    SnapshotSet(std::shared_ptr<Connection> c, std::vector<Field> f, std::vector<std::vector<QVariant>> rows)
        : ListSet(std::move(c), Recordset::Type::Dynaset), rows_(std::move(rows)) {
        fields = std::move(f);
    }
    QVariant value(int i) override { return rows_[pos_][size_t(i)]; }
    qint64 rowid() const override { return 0; }
    bool seek(qint64) override { return false; }
    void inserted(qint64) override {}
    void updated() override {}
    void deleted() override {}

  protected:
    size_t size() const override { return rows_.size(); }
    std::optional<size_t> findPosition(const Criterion& c) override {
        for (size_t p = 0; p < rows_.size(); ++p)
            if (criterionHolds(rows_[p][size_t(c.field)], c)) return p;
        return std::nullopt;
    }

  private:
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace

bool isBareName(const QString& source) {
    static const QRegularExpression name(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*|\\[[^\\]]+\\])\\s*$"));
    return name.match(source).hasMatch();
}

QString bareName(const QString& source) {
    QString s = source.trimmed();
    if (s.startsWith(u'[')) s = s.mid(1, s.size() - 2);
    return s;
}

// Prepares one read-only statement of the program's SQL; anything else runs nothing and is refused.
Statement prepareQuery(Connection& conn, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        const QString message = QString::fromUtf8(sqlite3_errmsg(conn.handle()));
        static const QLatin1String noTable("no such table: ");
        if (message.startsWith(noTable)) tableNotFound(message.mid(noTable.size()));
        conn.raise(rc);
    }
    Statement s(&conn, stmt, nullptr);
    const bool trailing = tail && QByteArray(tail).trimmed().replace(';', "").trimmed().size() > 0;
    if (!stmt || trailing || !sqlite3_stmt_readonly(stmt)) invalidOperation();
    return s;
}

namespace {

// The declared kind of a result column of a query that is only compiled, never run: the column of
// that name when a name is given, else the column of that number (from 0). Nothing when the query does
// not compile, there is no such column, or it has no declared type.
std::optional<Kind> declaredKind(Connection& conn, const QString& sql, int number, const QString& name = {}) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    std::optional<Kind> kind;
    if (sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &stmt, nullptr) == SQLITE_OK &&
        stmt) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const bool wanted = name.isEmpty() ? i == number
                                               : name.compare(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                                                              Qt::CaseInsensitive) == 0;
            if (!wanted) continue;
            if (const char* declared = sqlite3_column_decltype(stmt, i)) kind = kindOf(declared);
            break;
        }
    }
    sqlite3_finalize(stmt);
    return kind;
}

// The kind of what an ORDER BY term sorts: its expression asked of the query's own FROM clause, or else (a
// result column's name or number) of the query's result.
std::optional<Kind> sortedKind(Connection& conn, const QString& sql, const QString& expression, qsizetype fromAt,
                               qsizetype orderAt) {
    const QString from = fromAt < 0 ? QString() : sql.mid(fromAt, orderAt - fromAt);
    std::optional<Kind> kind = declaredKind(conn, QStringLiteral("SELECT ") + expression + u' ' + from, 0);
    if (!kind) {
        bool isNumber = false;
        const int number = expression.toInt(&isNumber);
        kind = isNumber ? declaredKind(conn, sql, number - 1) : declaredKind(conn, sql, -1, expression);
    }
    return kind;
}

// Whether a query joins several selects (UNION, INTERSECT, EXCEPT): its ORDER BY terms must name result
// columns, so none can be wrapped in a function.
bool isCompound(const QString& sql) {
    const std::vector<SqlWord> words = sqlWords(sql);
    return std::any_of(words.begin(), words.end(), [&sql](const SqlWord& w) {
        return w.depth == 0 && (isWord(sql, w, "UNION") || isWord(sql, w, "INTERSECT") || isWord(sql, w, "EXCEPT"));
    });
}

// Text sorts as FindFirst compares it: each ORDER BY term on a text column gets the engine's collation.
// A yes/no sorts as a read gives it: each term on a yes/no column is read through the engine's function
// (but in a compound query, whose terms name result columns: there it sorts as stored).
QString withProgramOrder(Connection& conn, const QString& sql) {
    qsizetype fromAt = -1;
    qsizetype orderAt = -1;
    const std::vector<OrderTerm> terms = orderTerms(sql, &fromAt, &orderAt);
    const bool compound = !terms.empty() && isCompound(sql);
    QString out = sql;
    for (auto t = terms.rbegin(); t != terms.rend(); ++t) {
        if (t->collated || t->end <= t->start) continue;
        const QString expression = sql.mid(t->start, t->end - t->start);
        const std::optional<Kind> kind = sortedKind(conn, sql, expression, fromAt, orderAt);
        bool columnNumber = false;
        expression.toInt(&columnNumber);
        if (kind == Kind::Text) {
            out.insert(t->end, QStringLiteral(" COLLATE ") + QLatin1String(kTextOrder));
        } else if (kind == Kind::YesNo && !columnNumber && !compound) { // a number names a result column
            out.insert(t->end, u')');
            out.insert(t->start, QLatin1String(kYesNo) + u'(');
        }
    }
    return out;
}

} // namespace

std::unique_ptr<Impl> openQuery(const std::shared_ptr<Connection>& conn, const QString& source) {
    const std::vector<SqlWord> original = sqlWords(source);
    if (original.empty() || !isWord(source, original.front(), "SELECT")) invalidOperation();
    const QString plain = withYesNoLiterals(source, original);
    const auto known = conn->textOrdered.find(plain);
    const QString sql = known != conn->textOrdered.end() ? known->second : withProgramOrder(*conn, plain);
    const std::vector<SqlWord> words = sqlWords(sql);

    Statement query = prepareQuery(*conn, sql);
    if (known == conn->textOrdered.end()) conn->textOrdered.emplace(plain, sql); // it compiles
    sqlite3_stmt* s = query.get();
    const int columns = sqlite3_column_count(s);

    // One base table behind every column, no grouping, distinct or compound: the rows have keys.
    QString base;
    bool keyed = columns > 0;
    for (int i = 0; i < columns && keyed; ++i) {
        const char* table = sqlite3_column_table_name(s, i);
        const char* db = sqlite3_column_database_name(s, i);
        if (!table || !db || qstrcmp(db, "main") != 0)
            keyed = false;
        else if (base.isEmpty())
            base = QString::fromUtf8(table);
        else if (base.compare(QString::fromUtf8(table), Qt::CaseInsensitive) != 0)
            keyed = false;
    }
    qsizetype fromAt = -1;
    for (size_t w = 0; w < words.size() && keyed; ++w) {
        if (words[w].depth != 0) continue;
        if (w == 1 && (isWord(sql, words[w], "DISTINCT") || isWord(sql, words[w], "ALL"))) keyed = false;
        for (const char* k : {"GROUP", "UNION", "INTERSECT", "EXCEPT", "HAVING", "WINDOW"})
            if (isWord(sql, words[w], k)) keyed = false;
        if (fromAt < 0 && isWord(sql, words[w], "FROM")) fromAt = words[w].start;
    }
    const Connection::Table* def = keyed && fromAt > 0 ? conn->table(base) : nullptr;

    std::vector<Field> fields;
    for (int i = 0; i < columns; ++i) {
        Field f;
        f.name = QString::fromUtf8(sqlite3_column_name(s, i));
        const char* declared = sqlite3_column_decltype(s, i);
        f.kind = kindOf(declared);
        f.maxLength = f.kind == Kind::Text ? maxLengthOf(declared) : 0;
        if (def) {
            const QString origin = QString::fromUtf8(sqlite3_column_origin_name(s, i));
            for (const Field& col : def->fields)
                if (col.name.compare(origin, Qt::CaseInsensitive) == 0) {
                    f.column = col.column;
                    f.defaultSql = col.defaultSql;
                }
        }
        fields.push_back(std::move(f));
    }

    if (def) {
        // The same query with the base table's row key added as its last column.
        const QString keyedSql = sql.left(fromAt) + QStringLiteral(", ") + QString::fromUtf8(def->quoted) +
                                 QStringLiteral(".rowid ") + sql.mid(fromAt);
        const QByteArray text = keyedSql.toUtf8();
        sqlite3_stmt* k = nullptr;
        if (sqlite3_prepare_v2(conn->handle(), text.constData(), int(text.size()), &k, nullptr) ==
                SQLITE_OK &&
            k && sqlite3_column_count(k) == columns + 1) {
            Statement keyQuery(conn.get(), k, nullptr);
            std::vector<qint64> keys;
            while (keyQuery.step())
                keys.push_back(keyQuery.int64(columns));
            return std::make_unique<KeySet>(conn, def->quoted, std::move(fields), std::move(keys));
        }
        sqlite3_finalize(k);
    }
    for (Field& f : fields)
        f.column.clear();
    std::vector<std::vector<QVariant>> rows;
    while (query.step()) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row[size_t(i)] = readColumn(s, i, fields[size_t(i)].kind);
        rows.push_back(std::move(row));
    }
    return std::make_unique<SnapshotSet>(conn, std::move(fields), std::move(rows));
}

} // namespace platform::dao
