// The listing and printing screens' cases: the film listing filled at load, and the all-films report
// by film name written to a PDF file by the system printer object. The report's floor draws the same
// pages (rows, texts, fonts, lines and page breaks) straight with QPdfWriter and QPainter, each style's
// texts as one glyph run, so that its ratio is what the screen, the recordset and the printer object add
// to Qt's own PDF writing.
#include "bench/bench.h"

#include "core/screens.h"
#include "platform/controls.h"
#include "platform/listview.h"
#include "platform/runtime.h"
#include "services/frmFilmList.h"
#include "services/frmPrintServ.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTime>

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

// The pages of a PDF file: its page objects.
quint64 pdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = file.readAll();
    quint64 pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page\n"); at >= 0; at = bytes.indexOf("/Type /Page\n", at + 1)) ++pages;
    return pages;
}

// The all-films report by film name drawn straight through Qt, laid out as the report engine does: A4
// portrait at 600 dpi less 0.6 cm all round, texts placed by their top-left corner, the page broken
// when the line below a row reaches 1 cm above the printable area's lower edge.
quint64 reportThroughQt(Fixture& f) {
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("floor.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter);
        const double k = 600 / 2.54; // device pixels per centimetre
        const float bottom = float(writer.pageLayout().paintRect(QPageLayout::Millimeter).height() / 10) - 1;
        struct Style {
            QFont font;
            QFontMetricsF metrics;
            QRawFont raw;
        };
        auto style = [&](double size, int flags) {
            const QFont font(platform::toQFont(platform::Font{QStringLiteral("Arial"), size, flags}), &writer);
            return Style{font, QFontMetricsF(font, &writer), QRawFont::fromFont(font)};
        };
        const Style title = style(25, platform::Bold), plain = style(10, platform::Regular),
                    bold = style(10, platform::Bold), subtitle = style(10, platform::Bold | platform::Italic);
        QPainter painter(&writer);
        painter.setPen(Qt::black);
        // The texts of one style go to the page as one glyph run, as a PDF writer does best: drawn when
        // the style changes, before a line, at a page's end and at the end.
        const Style* pending = nullptr;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        auto flush = [&] {
            if (glyphs.isEmpty()) return;
            QGlyphRun run;
            run.setRawFont(pending->raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(), run);
            glyphs.clear();
            positions.clear();
        };
        // Draws the text with its top-left corner at (x, y) cm; gives the line below it, in cm.
        auto draw = [&](const Style& s, double x, double y, const QString& text) {
            if (pending != &s) {
                flush();
                pending = &s;
            }
            const QList<quint32> indexes = s.raw.glyphIndexesForString(text);
            const QList<QPointF> advances = s.raw.advancesForGlyphIndexes(indexes, QRawFont::KernedAdvances);
            QPointF pen(x * k, y * k + s.metrics.ascent());
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                glyphs << indexes[i];
                positions << pen;
                pen += advances[i];
            }
            return y + s.metrics.lineSpacing() / k;
        };
        auto centred = [&](const Style& s, float y, const QString& text) {
            draw(s, (21 - s.metrics.horizontalAdvance(text) / k) / 2, y, text);
        };
        const float steps[] = {1.4f, 0.9f, 2.4f, 4.8f};
        auto columns = [&](const Style& s, float x, float y, const QString (&texts)[5]) {
            double below = 0;
            float columnX = x;
            for (int i = 0; i < 5; ++i) {
                below = draw(s, columnX, y, texts[i]);
                if (i < 4) columnX += steps[i];
            }
            return below;
        };
        const QString subtitleText = QStringLiteral("Indexed by Film Name");
        const QString headings[5] = {QStringLiteral("Ref.No."), QStringLiteral("I/O"), QStringLiteral("Format"),
                                     QStringLiteral("Genre"), QStringLiteral("Film Name")};
        QPen underline(Qt::black, 3);
        underline.setCapStyle(Qt::FlatCap);
        const QLocale locale = QLocale::system();
        int page = 1;
        auto header = [&](float x, float& y) {
            draw(plain, x, y,
                 QStringLiteral("Date:  ") + locale.toString(QDate::currentDate(), QLocale::ShortFormat) +
                     QStringLiteral("  Time:  ") + locale.toString(QTime::currentTime(), QLocale::ShortFormat));
            y += 0.4f;
            draw(plain, x, y, QStringLiteral("Page:  ") + QString::number(page));
            centred(subtitle, y, subtitleText);
            y += 0.4f;
            columns(bold, x, y, headings);
            const float underlineY = y + 0.4f;
            flush();
            painter.setPen(underline);
            const float ends[5][2] = {{0, 1.2f}, {1.4f, 2.1f}, {2.3f, 4.4f}, {4.7f, 9.2f}, {9.5f, 18.2f}};
            for (const auto& e : ends)
                painter.drawLine(QPointF((x + e[0]) * k, underlineY * k), QPointF((x + e[1]) * k, underlineY * k));
            painter.setPen(Qt::black);
            y += 0.1f;
        };

        float x = -0.6f + 1.5f, y = -0.6f + 1.5f;
        centred(title, y, QStringLiteral("Zantiv Video Library"));
        y += 1;
        centred(plain, y, kobu::FreewareNotice);
        y += 0.4f;
        header(x, y);

        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(f.raw, "SELECT * FROM FilmRef ORDER By F_NAME, F_NAME", -1, &s, nullptr);
        int column[5] = {};
        const char* names[5] = {"REF_NUMBER", "F_IO", "V_FORMAT", "F_TYPE", "F_NAME"};
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            for (int n = 0; n < 5; ++n)
                if (qstricmp(sqlite3_column_name(s, c), names[n]) == 0) column[n] = c;
        auto text = [&](int n) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column[n])),
                                     sqlite3_column_bytes(s, column[n]));
        };
        const QString in = QStringLiteral("IN"), outText = QStringLiteral("OUT");
        while (sqlite3_step(s) == SQLITE_ROW) {
            y += 0.4f;
            const QString row[5] = {text(0), sqlite3_column_int(s, column[1]) ? in : outText, text(2), text(3),
                                    text(4)};
            if (columns(plain, x, y, row) >= bottom) {
                flush();
                writer.newPage();
                ++page;
                y = 1;
                header(x, y);
            }
        }
        sqlite3_finalize(s);
        flush();
    }
    return pdfPages(pdf);
}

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
         // Both sides give the pages written: the same layout on the same rows.
         return pdfPages(pdf);
     },
     reportThroughQt}};

} // namespace

} // namespace bench
