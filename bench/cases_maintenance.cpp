// The maintenance screens' cases: the lowest free number that Add offers, on a table whose numbers 1 to
// n are all in use (the worst case: every number is taken, n + 1 is the answer).
#include "bench/bench.h"

#include "core/maintscreen.h"

#include <QCoreApplication>
#include <QPointer>

#include <sqlite3.h>

#include <vector>

namespace bench {

namespace {

kobu::MaintenanceDescription numbered() {
    kobu::MaintenanceDescription description;
    description.numberField = QStringLiteral("REF_NUMBER");
    return description;
}

// A maintenance screen on the films table with its number field; nothing but the number is asked of it.
class NumberedScreen : public kobu::MaintenanceScreen {
  public:
    NumberedScreen()
        : MaintenanceScreen({QStringLiteral("frmBenchNumbered"), QStringLiteral("Bench"), 9375, 6285, std::nullopt,
                             {{QStringLiteral("Data1"), QStringLiteral("FILMREF")}}},
                            {QStringLiteral("Bench"), QString(), QString(), QStringLiteral("F_NAME"),
                             QStringLiteral("Data1")},
                            numbered()) {}
    using MaintenanceScreen::LowestFreeNumber;

  protected:
    void ShowRecordFields() override {}
};

QPointer<NumberedScreen> g_screen;
QString g_screenPath;

NumberedScreen& screenFor(Fixture& f) {
    if (!g_screen || g_screenPath != f.path) {
        delete g_screen;
        g_screen = new NumberedScreen;
        g_screen->data(QStringLiteral("Data1")).DatabaseName = f.path;
        g_screenPath = f.path;
    }
    return *g_screen;
}

const bool released = [] {
    releasers().push_back([](Fixture&) { delete g_screen; });
    return true;
}();

const Register lowestFree{
    {QStringLiteral("Lowest free number (Add)"),
     [](Fixture& f) -> quint64 { return quint64(screenFor(f).LowestFreeNumber()); },
     [](Fixture& f) -> quint64 {
         // The floor: one pass over the numbers, marking those up to the row count.
         std::vector<qint64> numbers;
         sqlite3_stmt* s = nullptr;
         sqlite3_prepare_v2(f.raw, "SELECT REF_NUMBER FROM FILMREF", -1, &s, nullptr);
         while (sqlite3_step(s) == SQLITE_ROW) numbers.push_back(sqlite3_column_int64(s, 0));
         sqlite3_finalize(s);
         std::vector<char> used(numbers.size() + 2, 0);
         for (qint64 v : numbers)
             if (v >= 1 && v < qint64(used.size())) used[size_t(v)] = 1;
         quint64 n = 1;
         while (used[n]) ++n;
         return n;
     }}};

} // namespace

} // namespace bench
