// The aggregate LOWEST_FREE(x): the smallest whole number >= 1 not among the values, in one pass over
// the rows. The answer is at most one more than the number of rows, so only the values up to that bound
// are marked.
#include "platform/dao/internal.h"

#include <cmath>
#include <vector>

namespace platform::dao {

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
