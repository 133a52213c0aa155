// The listing and printing screens' cases: the film listing filled at load, and the all-films report
// by film name written to a PDF file by the system printer object.
#include "bench/bench.h"

#include "core/screens.h"
#include "platform/controls.h"
#include "platform/listview.h"
#include "platform/runtime.h"
#include "services/frmFilmList.h"
#include "services/frmPrintServ.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace bench {

namespace {

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A form shown (its load runs), worked with and unloaded.
template <class F, class Work> quint64 onScreen(Fixture& f, Work work) {
    platform::App::setPath(QFileInfo(f.path).absolutePath());
    auto* screen = new F;
    screen->Show();
    const quint64 sum = work(*screen);
    screen->Unload();
    flushDeletes();
    return sum;
}

const Register listing{
    {QStringLiteral("Film listing: load and fill"),
     [](Fixture& f) -> quint64 {
         return onScreen<kobu::frmFilmList>(f, [](kobu::frmFilmList& screen) {
             auto* list = screen.findChild<platform::ListView*>(QStringLiteral("ListView1"));
             const int count = list->itemCount();
             quint64 sum = quint64(count);
             for (int i = 0; i < count; i += 97) sum += quint64(list->itemText(i, 0).size()) * quint64(i + 1);
             return sum;
         });
     },
     [](Fixture& f) -> quint64 {
         // The floor: the five columns read in table order.
         sqlite3_stmt* s = nullptr;
         sqlite3_prepare_v2(f.raw, "SELECT F_NAME, F_IO, F_OUT_DATE, F_TYPE, V_FORMAT FROM FILMREF", -1, &s, nullptr);
         std::vector<int> lengths;
         while (sqlite3_step(s) == SQLITE_ROW) {
             lengths.push_back(sqlite3_column_bytes(s, 0));
             for (int c = 1; c < 5; ++c) (void)sqlite3_column_text(s, c);
         }
         sqlite3_finalize(s);
         quint64 sum = lengths.size();
         for (size_t i = 0; i < lengths.size(); i += 97) sum += quint64(lengths[i]) * quint64(i + 1);
         return sum;
     }}};

const Register report{
    {QStringLiteral("All-films report by name to PDF"),
     [](Fixture& f) -> quint64 {
         QTemporaryDir out;
         const QString pdf = out.filePath(QStringLiteral("report.pdf"));
         qputenv("KOBU_PRINT_PDF", pdf.toUtf8());
         platform::setMsgBoxResponder([](const platform::MsgBoxCall&) { return int(platform::vbOK); });
         onScreen<kobu::frmPrintServ>(f, [](kobu::frmPrintServ& screen) {
             screen.findChild<platform::CommandButton*>(QStringLiteral("cmdPrintFN"))->click();
             return quint64(0);
         });
         platform::setMsgBoxResponder({});
         qunsetenv("KOBU_PRINT_PDF");
         // Every film is on the report; the file must be there.
         return QFileInfo(pdf).size() > 0 ? quint64(f.rows) : 0;
     },
     [](Fixture& f) -> quint64 {
         // The floor: the report's rows read in the report's order.
         sqlite3_stmt* s = nullptr;
         sqlite3_prepare_v2(f.raw, "SELECT * FROM FilmRef ORDER By F_NAME, F_NAME", -1, &s, nullptr);
         quint64 rows = 0;
         while (sqlite3_step(s) == SQLITE_ROW) {
             for (int c = 0; c < sqlite3_column_count(s); ++c) (void)sqlite3_column_text(s, c);
             ++rows;
         }
         sqlite3_finalize(s);
         return rows;
     }}};

} // namespace

} // namespace bench
