// The Film Reference screen's cases: its name-list load and one Auto Find keystroke, on the real screen.
#include "bench/bench.h"

#include "lending/frmFilmRef.h"
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

namespace bench {

namespace {

// The screen with its list load reachable from here.
class BenchFilmRef : public kobu::frmFilmRef {
  public:
    using RecordScreen::LoadNameList;
    platform::ListBox* list() const { return List1; }
    platform::TextBox* autoFind() const { return txtAutoFind; }
};

QPointer<BenchFilmRef> g_screen;
QString g_screenPath;

BenchFilmRef& screenFor(Fixture& f) {
    if (!g_screen || g_screenPath != f.path) {
        platform::App::setPath(QFileInfo(f.path).absolutePath());
        g_screen = new BenchFilmRef;
        g_screenPath = f.path;
        g_screen->Show(); // load and activation: the list is filled once here
    }
    return *g_screen;
}

const bool released = [] {
    releasers().push_back([](Fixture&) {
        if (g_screen) g_screen->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    return true;
}();

quint64 listChecksum(const platform::ListBox& list) {
    quint64 sum = quint64(list.ListCount());
    for (int i = 0; i < list.ListCount(); i += 97) sum += quint64(list.List(i).size()) * quint64(i + 1);
    return sum;
}

// The raw select of every name, sorted without regard to case.
std::vector<std::string> rawSortedNames(sqlite3* db) {
    std::vector<std::string> names;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT F_NAME FROM FILMREF", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

quint64 namesChecksum(const std::vector<std::string>& names) {
    quint64 sum = quint64(names.size());
    for (size_t i = 0; i < names.size(); i += 97) sum += quint64(names[i].size()) * quint64(i + 1);
    return sum;
}

// The prefixes typed, one keystroke each.
const char* const kTyped[] = {"B", "Br", "Bri", "Brig", "S", "Si", "Sil", "T", "Th", "The "};

const Register loadNameList{{QStringLiteral("LoadNameList (refresh, read, sort, fill)"),
                             [](Fixture& f) -> quint64 {
                                 BenchFilmRef& screen = screenFor(f);
                                 screen.LoadNameList();
                                 return listChecksum(*screen.list());
                             },
                             [](Fixture& f) -> quint64 { return namesChecksum(rawSortedNames(f.raw)); }}};

const Register autoFind{
    {QStringLiteral("Auto Find keystroke (x10)"),
     [](Fixture& f) -> quint64 {
         BenchFilmRef& screen = screenFor(f);
         quint64 sum = 0;
         for (const char* typed : kTyped) {
             const QString text = QString::fromLatin1(typed);
             screen.autoFind()->setText(text);
             // A text that no entry begins with leaves the selection where it was.
             if (screen.list()->Text().startsWith(text, Qt::CaseInsensitive))
                 sum += quint64(screen.list()->ListIndex() + 1);
         }
         screen.autoFind()->setText(QString());
         return sum;
     },
     [](Fixture& f) -> quint64 {
         // The floor: a prefix search over names already sorted, from the entry after the first.
         static std::vector<std::string> names;
         static QString namesOf;
         if (namesOf != f.path) {
             names = rawSortedNames(f.raw);
             namesOf = f.path;
         }
         quint64 sum = 0;
         for (const char* typed : kTyped) {
             const size_t n = std::strlen(typed);
             const auto first = std::lower_bound(names.begin(), names.end(), typed, [n](const std::string& a, const char* t) {
                 return strncasecmp(a.c_str(), t, n) < 0;
             });
             const auto last = std::partition_point(first, names.end(), [&](const std::string& a) {
                 return strncasecmp(a.c_str(), typed, n) == 0;
             });
             if (first == last) continue;
             const long lo = first - names.begin(), hi = last - names.begin();
             sum += quint64((1 >= lo && 1 < hi ? 1 : lo) + 1);
         }
         return sum;
     }}};

} // namespace

} // namespace bench
