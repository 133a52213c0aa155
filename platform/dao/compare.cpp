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

} // namespace platform::dao
