// Comparison of texts without regard to case.
#include "platform/dao/internal.h"

#include <cctype>

namespace platform::dao {

// Equality without regard to case, Unicode-aware; ASCII is compared byte by byte, the rest as Qt folds it.
bool sameText(const char* a, int na, const char* b, int nb) {
    int i = 0;
    for (; i < na && i < nb; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80) break;
        if (x != y && std::tolower(x) != std::tolower(y)) return false;
    }
    if (i == na || i == nb) return na == nb; // case folding never makes a character vanish
    return QString::fromUtf8(a + i, na - i).compare(QString::fromUtf8(b + i, nb - i), Qt::CaseInsensitive) ==
           0;
}

void sameTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const auto* a = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int na = sqlite3_value_bytes(argv[0]);
    const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int nb = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, sameText(a, na, b, nb) ? 1 : 0);
}

// LOWEST_FREE(x): the smallest whole number >= 1 not among the values. The answer is at most one more
// than the number of rows, so only the values up to that bound are marked.
void lowestFreeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto** held = static_cast<std::vector<qint64>**>(sqlite3_aggregate_context(ctx, sizeof(void*)));
    if (!held) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*held) *held = new std::vector<qint64>;
    qint64 v = 0;
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER: v = sqlite3_value_int64(argv[0]); break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(argv[0]);
        if (d != std::floor(d) || d < 1 || d > 9.0e18) return;
        v = qint64(d);
        break;
    }
    default: return;
    }
    if (v >= 1) (*held)->push_back(v);
}

void lowestFreeFinal(sqlite3_context* ctx) {
    auto** held = static_cast<std::vector<qint64>**>(sqlite3_aggregate_context(ctx, 0));
    std::vector<qint64>* values = held ? *held : nullptr;
    qint64 n = 1;
    if (values) {
        std::vector<char> used(values->size() + 2, 0);
        for (qint64 v : *values)
            if (v < qint64(used.size())) used[size_t(v)] = 1;
        while (used[size_t(n)]) ++n;
        delete values;
    }
    sqlite3_result_int64(ctx, n);
}

} // namespace platform::dao
