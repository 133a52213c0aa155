// Comparison of texts without regard to case.
#include "platform/dao/internal.h"

#include <cctype>

namespace platform::dao {

// Texts ordered without regard to case, Unicode-aware: ASCII byte by byte, the rest as Qt folds it.
// 0 exactly when the texts are equal but for case.
int compareText(const char* a, int na, const char* b, int nb) {
    int i = 0;
    for (; i < na && i < nb; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) & 0x80) break;
        if (x != y) {
            const int d = std::tolower(x) - std::tolower(y);
            if (d != 0) return d;
        }
    }
    if (i == na || i == nb) return na - nb; // case folding never makes a character vanish
    return QString::fromUtf8(a + i, na - i).compare(QString::fromUtf8(b + i, nb - i), Qt::CaseInsensitive);
}

int textOrderCollation(void*, int na, const void* a, int nb, const void* b) {
    return compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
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
    sqlite3_result_int(ctx, compareText(a, na, b, nb) == 0 ? 1 : 0);
}

} // namespace platform::dao
