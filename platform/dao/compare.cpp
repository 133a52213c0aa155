// Comparison of texts without regard to case, and the reading of a stored yes/no, as SQL sees them.
#include "platform/dao/internal.h"
#include "platform/text.h"

namespace platform::dao {

// Texts ordered without regard to case: platform::compareCaseBlind on their UTF-8 bytes, so the engine's
// searches and sorts agree with the lists and combo boxes in every locale.
// 0 exactly when the texts are equal but for case.
int compareText(const char* a, int na, const char* b, int nb) {
    return compareCaseBlindUtf8(a, na, b, nb);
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

void yesNoFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::optional<bool> yes;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: yes = sqlite3_value_int64(argv[0]) != 0; break;
    case SQLITE_FLOAT: yes = sqlite3_value_double(argv[0]) != 0; break;
    case SQLITE_TEXT:
        yes = yesNoFromText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                              sqlite3_value_bytes(argv[0])));
        break;
    default: break;
    }
    if (yes)
        sqlite3_result_int(ctx, *yes ? -1 : 0);
    else
        sqlite3_result_null(ctx);
}

} // namespace platform::dao
