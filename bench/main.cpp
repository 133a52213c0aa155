// kobu-bench [--sizes 10000,100000,1000000] [--cases TEXT]
// Generates films databases of each size in a temporary folder and times, in one run, each registered
// case (or those whose name contains TEXT): our operation against the same work done with the raw SQLite
// C API or straight through Qt. Prints the best time of a few runs of each side and their ratio.
#include "bench/bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace bench {

// A function-local static is built on its first call. Any code that adds a case, even during
// static initialization, therefore finds the vector already constructed.
std::vector<Case>& registry() {
    static std::vector<Case> cases;
    return cases;
}

// Each releaser runs on a fixture after all its cases, before the fixture's file is closed and
// removed.
std::vector<std::function<void(Fixture&)>>& releasers() {
    static std::vector<std::function<void(Fixture&)>> all;
    return all;
}

} // namespace bench

namespace {

// ms holds the fastest run. checksum holds the sum the runs returned, or all bits set when the
// runs disagreed.
struct Timing {
    double ms = 0;
    quint64 checksum = 0;
};

// The best of a few runs, after one run that warms the caches.
Timing best(const std::function<quint64(bench::Fixture&)>& run, bench::Fixture& f, int runs) {
    // The untimed first run warms the caches, and its sum is the reference for every timed run.
    Timing t;
    t.checksum = run(f);
    // The timer starts at an enormous value, so the first timed run always replaces it.
    t.ms = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const quint64 sum = run(f);
        t.ms = std::min(t.ms, double(clock.nsecsElapsed()) / 1e6);
        // A differing sum sets every bit, so the result will not match a side whose runs agreed.
        if (sum != t.checksum) t.checksum = ~quint64(0);
    }
    return t;
}

QString ms(double v) {
    // Values under 10 get three decimals and larger values get one: 4.2 gives "4.200 ms", 42 gives
    // "42.0 ms".
    return QString::number(v, 'f', v < 10 ? 3 : 1) + QStringLiteral(" ms");
}

void line(const QString& rows, const QString& name, const QString& ours, const QString& floor,
          const QString& ratio) {
    std::printf("%-10s %-40s %13s %13s %8s\n", qPrintable(rows), qPrintable(name), qPrintable(ours),
                qPrintable(floor), qPrintable(ratio));
}

// Exit status 2 marks a bad command line, apart from the 1 used for failures and mismatches.
int usage() {
    std::fprintf(stderr, "usage: kobu-bench [--sizes 10000,100000,1000000] [--cases TEXT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The screens' cases build real windows; they need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes = {10000, 100000, 1000000};
    QString only;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // A flag with no value after it falls through to the last branch and prints the usage.
        if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            // Empty items are skipped, so "10,,20" gives two sizes. A list of only commas leaves
            // no sizes, and nothing is run.
            for (const QString& s : args[++i].split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int n = s.toInt(&ok);
                if (!ok || n <= 0) return usage();
                sizes.push_back(n);
            }
        } else if (args[i] == QLatin1String("--cases") && i + 1 < args.size()) {
            only = args[++i];
        } else {
            return usage();
        }
    }

    // The folder and everything in it are removed when dir goes out of scope at the end of main.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QLocale numbers(QLocale::English);
    std::printf(
        "SQLite %s; best of several runs after a warm-up; ratio = ours / floor (raw SQLite C API; for the "
        "report, the same pages drawn straight with Qt's PDF writer)\n\n",
        sqlite3_libversion());
    line(QStringLiteral("rows"), QStringLiteral("operation"), QStringLiteral("ours"), QStringLiteral("floor"),
         QStringLiteral("ratio"));
    bool mismatch = false;
    try {
        for (const int size : sizes) {
            bench::Fixture f;
            f.rows = size;
            const QString folder = dir.filePath(QString::number(size));
            QDir().mkpath(folder);
            f.path = folder + QStringLiteral("/kobu.mdb");
            QElapsedTimer clock;
            clock.start();
            bench::generateFilms(f.path, size);
            const double generated = double(clock.nsecsElapsed()) / 1e6;
            sqlite3_open_v2(QFile::encodeName(f.path).constData(), &f.raw, SQLITE_OPEN_READWRITE, nullptr);
            // Five reference numbers at 10, 30, 50, 70 and 90 percent of the rows: 10000 rows give
            // 1000, 3000, 5000, 7000 and 9000. With fewer than 10 rows, size / 10 * k is 0, and
            // max raises each number to 1.
            for (int k = 1; k <= 9; k += 2)
                f.refNumbers.push_back(std::max(1, size / 10 * k));
            {
                // Reads each reference's film name through the raw API into f.names. A reference
                // with no row adds no name.
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(f.raw, "SELECT F_NAME FROM FILMREF WHERE REF_NUMBER = ?1", -1, &s,
                                   nullptr);
                for (int ref : f.refNumbers) {
                    sqlite3_bind_int(s, 1, ref);
                    if (sqlite3_step(s) == SQLITE_ROW)
                        f.names.push_back(
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
                    sqlite3_reset(s);
                }
                sqlite3_finalize(s);
            }
            // Points the fixture's data control at the new file's FILMREF table and refreshes it
            // before any case runs.
            f.data.DatabaseName = f.path;
            f.data.RecordSource = QStringLiteral("FILMREF");
            f.data.Refresh();
            // The largest databases take fewer timed runs.
            const int runs = size >= 1000000 ? 3 : 5;
            const QString rows = numbers.toString(size);
            line(rows, QStringLiteral("(generating the database)"), ms(generated), QString(), QString());
            for (const bench::Case& c : bench::registry()) {
                // An empty filter is contained in every name, so without --cases every registered
                // case runs.
                if (!c.name.contains(only, Qt::CaseInsensitive)) continue;
                const Timing ours = best(c.ours, f, runs);
                const Timing floor = best(c.floor, f, runs);
                // A ratio above 1 means our side was slower than the floor. A trailing "!" means
                // the two sides returned different sums.
                QString ratio = QString::number(ours.ms / floor.ms, 'f', 2) + u'x';
                if (ours.checksum != floor.checksum) {
                    ratio += u'!';
                    mismatch = true;
                }
                line(rows, c.name, ms(ours.ms), ms(floor.ms), ratio);
                std::fflush(stdout);
            }
            for (const auto& release : bench::releasers()) release(f);
            // The data control is reset to a default one before the raw connection is closed and
            // the file removed.
            f.data = platform::dao::DataControl();
            sqlite3_close(f.raw);
            QFile::remove(f.path);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kobu-bench: %s\n", e.what());
        return 1;
    }
    if (mismatch) std::printf("\n! the two sides read different data\n");
    return mismatch ? 1 : 0;
}
