// A table's rows in storage order: the table-type recordset and the table-backed dynaset.
#include "platform/dao/internal.h"
#include "platform/text.h"

#include <algorithm>
#include <unordered_set>

namespace platform::dao {

// A table's rows in storage order. As a dynaset: the rows up to the last one at Refresh, then the rows
// this set added; as a table-type recordset: the live table.
namespace {

class TableSet final : public Impl {
  public:
    TableSet(std::shared_ptr<Connection> c, Recordset::Type t, const Connection::Table& def)
        : Impl(std::move(c), t) {
        fields = def.fields;
        table = def.quoted;
        hot_.assign(fields.size(), 0);
        block_.reset(fields.size());
        if (t == Recordset::Type::Table) {
            bound_ = kMaxRowid;
        } else {
            Statement s = conn->prepare("SELECT rowid FROM " + table + " ORDER BY rowid DESC LIMIT 1");
            bound_ = s.step() ? s.int64(0) : kMinRowid;
        }
    }

    bool first() override {
        grow_ = 1;
        return land(fetch(kMinRowid, true, 1, hotFields()));
    }

    bool last() override {
        const auto r = lastRow();
        if (r) jumpTo(*r);
        return r.has_value();
    }

    bool next() override {
        size_t k;
        if (at_ >= 0)
            k = size_t(at_) + 1;
        else
            k = size_t(std::upper_bound(block_.rows.begin(), block_.rows.end(), cur_) - block_.rows.begin());
        if (k < block_.rows.size()) {
            at_ = qsizetype(k);
            cur_ = block_.rows[k];
            see(cur_);
            return true;
        }
        grow_ = std::min(grow_ * 4, kMaxBlock);
        return land(fetch(cur_, false, grow_, hotFields()));
    }

    QVariant value(int i) override {
        if (at_ < 0) {
            // Come to by a jump: this one row, every field at once.
            std::vector<int> all(fields.size());
            for (size_t k = 0; k < all.size(); ++k)
                all[k] = int(k);
            fetch(cur_, true, 1, all);
            if (spare_.rows.empty() || spare_.rows.front() != cur_) recordDeleted();
            std::swap(block_, spare_);
            at_ = 0;
        }
        if (!block_.loaded[size_t(i)]) loadField(i);
        if (block_.gone[size_t(at_)]) recordDeleted();
        hot_[size_t(i)] = 1;
        return block_.value(size_t(i), size_t(at_), fields[size_t(i)].kind);
    }

    long count() override {
        const auto lastRowid = lastRow();
        if (!lastRowid) return 0;
        if (type == Recordset::Type::Table || !seenAny_ || seen_ >= *lastRowid) return total();
        // The rows visited so far (right after Refresh, the first alone), and the rows this set added.
        const auto firstRowid = firstRow();
        long n = firstRowid && seen_ <= *firstRowid ? 1 : countUpTo(seen_);
        for (qint64 a : added_)
            if (a > seen_ && exists(a)) ++n;
        return std::max<long>(1, n);
    }

    bool find(const Criterion& c) override {
        const auto r = lookup(c);
        if (r) jumpTo(*r);
        return r.has_value();
    }

    qint64 rowid() const override { return cur_; }

    bool seek(qint64 r) override {
        if (!member(r) || !exists(r)) return false;
        jumpTo(r);
        return true;
    }

    void inserted(qint64 r) override {
        if (r > bound_) added_.insert(std::upper_bound(added_.begin(), added_.end(), r), r);
    }

    void updated() override {
        block_.reset(fields.size());
        at_ = -1;
    }

    void deleted() override {
        if (at_ >= 0) {
            const auto k = size_t(at_);
            block_.rows.erase(block_.rows.begin() + qsizetype(k));
            block_.gone.erase(block_.gone.begin() + qsizetype(k));
            for (auto& c : block_.cells)
                if (!c.empty()) c.erase(c.begin() + qsizetype(k));
        }
        at_ = -1;
        if (auto it = std::lower_bound(added_.begin(), added_.end(), cur_); it != added_.end() && *it == cur_)
            added_.erase(it);
    }

  private:
    bool member(qint64 r) const { return r <= bound_ || std::binary_search(added_.begin(), added_.end(), r); }

    std::vector<int> hotFields() const {
        std::vector<int> sel;
        for (size_t i = 0; i < hot_.size(); ++i)
            if (hot_[i]) sel.push_back(int(i));
        return sel;
    }

    QByteArray columnList(const std::vector<int>& sel) const {
        QByteArray cols = "rowid";
        for (int i : sel)
            cols += ", " + fields[size_t(i)].column;
        return cols;
    }

    // Up to `limit` rows of the set from `from` on, with the values of the fields `sel`.
    // The rows go into the spare block.
    Block& fetch(qint64 from, bool inclusive, int limit, const std::vector<int>& sel) {
        Block& b = spare_;
        b.reset(fields.size());
        b.rows.reserve(size_t(limit));
        b.gone.reserve(size_t(limit));
        for (int i : sel) {
            b.cells[size_t(i)].reserve(size_t(limit));
            b.loaded[size_t(i)] = 1;
        }
        const QByteArray cols = columnList(sel);
        auto readRow = [&](const Statement& s) {
            b.addRow(s.int64(0));
            for (size_t j = 0; j < sel.size(); ++j)
                b.cells[size_t(sel[j])].push_back(b.read(s.get(), int(j) + 1));
        };
        if (from <= bound_) {
            Statement s =
                conn->prepare("SELECT " + cols + " FROM " + table + " WHERE rowid " +
                              (inclusive ? ">=" : ">") + " ?1 AND rowid <= ?2 ORDER BY rowid LIMIT ?3");
            s.bind(1, from);
            s.bind(2, bound_);
            s.bind(3, qint64(limit));
            while (s.step())
                readRow(s);
        }
        for (qint64 a : added_) {
            if (int(b.rows.size()) >= limit) break;
            if (a < from || (a == from && !inclusive)) continue;
            Statement s = conn->prepare("SELECT " + cols + " FROM " + table + " WHERE rowid = ?1");
            s.bind(1, a);
            if (s.step()) readRow(s);
        }
        return b;
    }

    // A row come to out of the walk's order; its values are fetched when read.
    void jumpTo(qint64 r) {
        grow_ = 1;
        block_.reset(fields.size());
        block_.addRow(r);
        at_ = 0;
        cur_ = r;
        see(cur_);
    }

    bool land(Block& b) {
        if (b.rows.empty()) return false;
        std::swap(block_, b);
        at_ = 0;
        cur_ = block_.rows.front();
        see(cur_);
        return true;
    }

    // One field's values for the whole block.
    void loadField(int i) {
        const Field& f = fields[size_t(i)];
        auto& cells = block_.cells[size_t(i)];
        cells.assign(block_.rows.size(), Cell());
        std::vector<char> found(block_.rows.size(), 0);
        Statement s = conn->prepare("SELECT rowid, " + f.column + " FROM " + table +
                                    " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
        s.bind(1, block_.rows.front());
        s.bind(2, block_.rows.back());
        size_t k = 0;
        while (s.step() && k < block_.rows.size()) {
            const qint64 r = s.int64(0);
            while (k < block_.rows.size() && block_.rows[k] < r)
                ++k;
            if (k < block_.rows.size() && block_.rows[k] == r) {
                cells[k] = block_.read(s.get(), 1);
                found[k++] = 1;
            }
        }
        for (size_t j = 0; j < found.size(); ++j)
            if (!found[j]) block_.gone[j] = 1;
        block_.loaded[size_t(i)] = 1;
    }

    bool exists(qint64 r) {
        Statement s = conn->prepare("SELECT 1 FROM " + table + " WHERE rowid = ?1");
        s.bind(1, r);
        return s.step();
    }

    std::optional<qint64> firstRow() {
        if (bound_ > kMinRowid) {
            Statement s =
                conn->prepare("SELECT rowid FROM " + table + " WHERE rowid <= ?1 ORDER BY rowid LIMIT 1");
            s.bind(1, bound_);
            if (s.step()) return s.int64(0);
        }
        for (qint64 a : added_)
            if (exists(a)) return a;
        return std::nullopt;
    }

    std::optional<qint64> lastRow() {
        for (auto it = added_.rbegin(); it != added_.rend(); ++it)
            if (exists(*it)) return *it;
        if (bound_ == kMinRowid) return std::nullopt;
        Statement s =
            conn->prepare("SELECT rowid FROM " + table + " WHERE rowid <= ?1 ORDER BY rowid DESC LIMIT 1");
        s.bind(1, bound_);
        if (s.step()) return s.int64(0);
        return std::nullopt;
    }

    qint64 scalar(const QByteArray& sql, std::optional<qint64> arg = std::nullopt) {
        Statement s = conn->prepare(sql);
        if (arg) s.bind(1, *arg);
        return s.step() ? s.int64(0) : 0;
    }

    // Every row of the set.
    long total() {
        qint64 n = scalar("SELECT count(*) FROM " + table);
        if (bound_ != kMaxRowid) n -= scalar("SELECT count(*) FROM " + table + " WHERE rowid > ?1", bound_);
        for (qint64 a : added_)
            if (exists(a)) ++n;
        return long(n);
    }

    // The rows of the set up to row r.
    long countUpTo(qint64 r) {
        qint64 n = scalar("SELECT count(*) FROM " + table + " WHERE rowid <= ?1", std::min(r, bound_));
        for (qint64 a : added_)
            if (a <= r && exists(a)) ++n;
        return long(n);
    }

    void see(qint64 r) {
        if (!seenAny_ || r > seen_) seen_ = r;
        seenAny_ = true;
    }

    // FindFirst: the first row of the set holding the value. A search repeated on the same field of an
    // unchanged file (the screens' lowest-free-number loop) is answered from a sorted list of keys.
    std::optional<qint64> lookup(const Criterion& c) {
        const auto stamp = conn->changeStamp();
        if (stamp != stamp_ || added_.size() != stampAdded_) {
            stamp_ = stamp;
            stampAdded_ = added_.size();
            index_.keys.clear();
            index_.field = -1;
            searches_.assign(fields.size(), 0);
        }
        if (index_.field != c.field && ++searches_[size_t(c.field)] >= 2) buildIndex(c);
        if (index_.field == c.field && index_.text == c.text) return indexLookup(c);
        const Field& f = fields[size_t(c.field)];
        Statement s =
            conn->prepare("SELECT rowid FROM " + table + " WHERE " + criterionSql(f, c) + " ORDER BY rowid");
        s.bind(1, c.value);
        while (s.step()) {
            const qint64 r = s.int64(0);
            if (member(r)) return r;
        }
        return std::nullopt;
    }

    static quint64 numberKey(double d) {
        if (d == 0) d = 0; // -0 and +0 are one key
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    // A key of a text's case-blind key (platform::caseBlindKey), as UTF-8 bytes: an ASCII text's is the
    // text with A to Z lowered, folded here byte by byte.
    static quint64 foldedBytesKey(const char* p, qsizetype n) {
        quint64 h = 14695981039346656037ull; // FNV-1a
        for (qsizetype i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(p[i]);
            h *= 1099511628211ull;
        }
        return h;
    }
    static quint64 textKey(const char* p, qsizetype n) {
        quint64 h = 14695981039346656037ull;
        for (qsizetype i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(p[i]);
            if (c & 0x80) return textKey(QString::fromUtf8(p, n));
            if (c >= 'A' && c <= 'Z') c += 32;
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    }
    static quint64 textKey(const QString& s) {
        const QByteArray key = caseBlindKey(s).toUtf8();
        return foldedBytesKey(key.constData(), key.size());
    }

    void buildIndex(const Criterion& c) {
        const Field& f = fields[size_t(c.field)];
        index_.keys.clear();
        Statement s = conn->prepare("SELECT rowid, " + f.column + " FROM " + table + " ORDER BY rowid");
        while (s.step()) {
            const qint64 r = s.int64(0);
            if (!member(r)) continue;
            const int type = sqlite3_column_type(s.get(), 1);
            if (c.text) {
                if (type != SQLITE_TEXT) continue;
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
                index_.keys.emplace_back(textKey(t, sqlite3_column_bytes(s.get(), 1)), r);
            } else if (f.kind == Kind::YesNo) {
                // As a read gives it (a yes/no stored as text included), -1 or 0.
                const QVariant yes = readColumn(s.get(), 1, f.kind);
                if (yes.typeId() == QMetaType::Bool) index_.keys.emplace_back(numberKey(yes.toBool() ? -1 : 0), r);
            } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                index_.keys.emplace_back(numberKey(sqlite3_column_double(s.get(), 1)), r);
            }
        }
        std::sort(index_.keys.begin(), index_.keys.end());
        index_.field = c.field;
        index_.text = c.text;
    }

    std::optional<qint64> indexLookup(const Criterion& c) {
        const quint64 key = c.text ? textKey(c.value.toString()) : numberKey(c.value.toDouble());
        auto it = std::lower_bound(index_.keys.begin(), index_.keys.end(), std::make_pair(key, kMinRowid));
        for (; it != index_.keys.end() && it->first == key; ++it) {
            if (!c.text) return it->second;
            // Texts share a key by chance now and then: the row itself decides.
            Statement s = conn->prepare("SELECT 1 FROM " + table + " WHERE rowid = ?2 AND " +
                                        criterionSql(fields[size_t(c.field)], c));
            s.bind(1, c.value);
            s.bind(2, it->second);
            if (s.step()) return it->second;
        }
        return std::nullopt;
    }

    qint64 bound_ = kMinRowid;
    std::vector<qint64> added_; // rows this set added past the bound, ascending
    Block block_;
    Block spare_;       // the next block is fetched into it, then the two are swapped
    qsizetype at_ = -1; // the current row's place in the block; -1: not in it
    qint64 cur_ = 0;
    std::vector<char> hot_; // fields read since Refresh: fetched with the next block
    int grow_ = 1;
    qint64 seen_ = 0; // the last row visited: RecordCount counts the rows up to it
    bool seenAny_ = false;

    struct {
        int field = -1;
        bool text = false;
        std::vector<std::pair<quint64, qint64>> keys; // (value key, rowid)
    } index_;
    std::pair<qint64, qint64> stamp_{-1, -1};
    size_t stampAdded_ = 0;
    std::vector<int> searches_;
};

} // namespace

std::unique_ptr<Impl> openTable(std::shared_ptr<Connection> conn, Recordset::Type type,
                                const Connection::Table& def) {
    return std::make_unique<TableSet>(std::move(conn), type, def);
}

} // namespace platform::dao
