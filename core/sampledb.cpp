/*
 * Creates a new SQLite database file, refusing one that already exists, with the shared schema and
 * one Settings row, and can fill it with generated formats, genres, borrowers and films. Db owns
 * the connection for the whole write and closes it when destroyed. Its exec runs fixed SQL, while
 * run prepares, binds and steps one parameterised statement. Every sample value comes from fixed
 * word tables indexed by arithmetic on the loop counter, so the same options always give the same
 * rows.
 */
#include "core/sampledb.h"

#include "core/schema.h"

#include <QDate>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>

namespace kobu {

namespace {

// Invented names only: words combined deterministically, so every build writes the same file.
const char* const kAdjectives[] = {
    "Silent", "Crimson", "Hidden", "Last", "Broken", "Golden", "Midnight", "Northern", "Distant", "Wild",
    "Frozen", "Burning", "Lonely", "Secret", "Electric", "Velvet", "Iron", "Shallow", "Restless", "Paper",
    "Hollow", "Bright", "Sudden", "Quiet", "Endless",
};
const char* const kNouns[] = {
    "Harbour", "Orchard", "Compass", "Lantern", "Frontier", "Meadow", "Signal", "Canyon", "Ferry",
    "Horizon", "Garden", "Station", "Island", "Mirror", "River",
};
const char* const kFirstNames[] = {
    "Aldo", "Brenna", "Caspar", "Delia", "Emeric", "Fenna", "Gideon", "Hester", "Ivo", "Juno",
    "Kasimir", "Lorna", "Magnus", "Nerys", "Osric", "Petra", "Quill", "Rosalind", "Silas", "Tamsin",
};
const char* const kSurnames[] = {
    "Ashdown", "Brightwater", "Corvell", "Dunmore", "Elsworth", "Fairlie", "Grantham", "Holloway",
    "Inchbold", "Jessop", "Kettering", "Lindqvist", "Marlowe", "Northcott", "Okonedo", "Pellham",
};
const char* const kFormats[] = {"DVD", "VHS", "Blu-ray", "VCD", "S-VHS"};
const char* const kGenres[] = {"Action", "Drama", "Comedy", "Science Fiction", "Thriller", "Western",
                               "Animation", "Documentary", "Horror", "Romance", "Musical", "Family"};

// The length of a built-in array, taken from its type at compile time; count(kFormats) is 5.
template <typename T, size_t N> constexpr size_t count(const T (&)[N]) { return N; }

class Db {
  public:
    explicit Db(const QString& path) {
        // The existence check comes first, so an existing file is never opened; SQLITE_OPEN_CREATE
        // then makes the new one.
        if (QFileInfo::exists(path)) throw std::runtime_error("refusing to overwrite " + path.toStdString());
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create " + path.toStdString());
    }
    ~Db() { sqlite3_close(db_); }
    sqlite3* get() const { return db_; }
    void exec(const char* sql) {
        char* err = nullptr;
        // The error text SQLite allocates is copied into msg and released with sqlite3_free before
        // the throw; a failure without text reports "unknown error".
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "unknown error";
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    // Runs one statement with the values bound in order (QVariant() binds Null).
    void run(const char* sql, const QVariantList& values) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        // SQLite parameter indexes start at 1, hence i + 1. Int and LongLong bind as 64-bit
        // integers, Double as a real, and every other type as its string form in UTF-8.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.isNull()) {
                sqlite3_bind_null(stmt, i + 1);
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            } else {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because text is destroyed
                // at the end of this iteration, before the step.
                sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        const int rc = sqlite3_step(stmt);
        // The statement is finalized before the result is checked, so it is freed whether the step
        // succeeds or not; anything but SQLITE_DONE is a failure, including a statement that
        // returns rows.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    }

  private:
    sqlite3* db_ = nullptr;
};

QString isoDate(const QDate& d) { return d.toString(Qt::ISODate); }

void writeSettingsRow(Db& db) {
    // A 9495 x 6975 twip window centred on a 1024 x 768 screen (15360 x 11520 twips).
    const int width = 9495, height = 6975;
    // Integer division truncates: left = (15360 - 9495) / 2 = 2932 and top = (11520 - 6975) / 2 =
    // 2272.
    const int left = (15360 - width) / 2, top = (11520 - height) / 2;
    // Bound in the listed column order: height, left, top and width as reals, and orientation 0 as
    // an integer.
    db.run("INSERT INTO Settings (USER_H, USER_L, USER_T, USER_W, P_ORIENT) VALUES (?, ?, ?, ?, ?)",
           {double(height), double(left), double(top), double(width), 0});
}

} // namespace

void writeEmptyDatabase(const QString& path) {
    Db db(path);
    createSchema(db.get());
    writeSettingsRow(db);
}

void writeSampleDatabase(const QString& path, const SampleOptions& options) {
    Db db(path);
    // Everything up to COMMIT is one transaction; if a step throws, the destructor closes the
    // connection with it still open and SQLite rolls back the uncommitted work.
    db.exec("BEGIN");
    createSchema(db.get());
    writeSettingsRow(db);

    for (const char* f : kFormats) db.run("INSERT INTO VFORMAT (V_FORMAT) VALUES (?)", {QString::fromLatin1(f)});
    for (const char* g : kGenres) db.run("INSERT INTO FTYPE (F_TYPE) VALUES (?)", {QString::fromLatin1(g)});

    struct Borrower {
        int number;
        QString name, tel;
    };
    QList<Borrower> borrowers;
    const QDate base(2003, 1, 6);
    for (int i = 0; i < options.borrowers; ++i) {
        // Borrower numbers run from 1. Borrower 0 is kFirstNames[0] with kSurnames[3], "Aldo
        // Dunmore", telephone "01600 400000", joined 2003-01-06, and each next one joins 23 days
        // later. % binds before +, so the second part is 400000 + (i * 12347 % 599999).
        Borrower b{i + 1,
                   QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[(i * 7) % count(kFirstNames)]),
                                                QLatin1String(kSurnames[(i * 5 + 3) % count(kSurnames)])),
                   QStringLiteral("0%1 %2").arg(1600 + i * 37).arg(400000 + i * 12347 % 599999)};
        borrowers.append(b);
        db.run("INSERT INTO BORR (BOR_NUMBER, BOR_NAME, BOR_TEL, BOR_DATE) VALUES (?, ?, ?, ?)",
               {b.number, b.name, b.tel, isoDate(base.addDays(i * 23))});
    }

    const size_t nAdj = count(kAdjectives), nNoun = count(kNouns);
    for (int i = 0; i < options.films; ++i) {
        // Walk the adjective x noun grid in a scattered but repeatable order; a numeral keeps larger
        // databases unique.
        const size_t cell = (size_t(i) * 37) % (nAdj * nNoun);
        QString name = QStringLiteral("%1 %2").arg(QLatin1String(kAdjectives[cell % nAdj]),
                                                   QLatin1String(kNouns[cell / nAdj]));
        if (i % 3 == 0) name.prepend(QStringLiteral("The "));
        // From film 375 on the cells repeat, so a numeral is added: film 375 is cell 0 again and
        // becomes "The Silent Harbour 2".
        if (size_t(i) >= nAdj * nNoun) name += QStringLiteral(" %1").arg(i / int(nAdj * nNoun) + 1);
        const QString lead = QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[(i * 3) % count(kFirstNames)]),
                                                         QLatin1String(kSurnames[(i * 11) % count(kSurnames)]));
        const QString support =
            i % 9 == 4 ? QString()
                       : QStringLiteral("%1 %2").arg(QLatin1String(kFirstNames[(i * 13 + 5) % count(kFirstNames)]),
                                                     QLatin1String(kSurnames[(i * 7 + 2) % count(kSurnames)]));
        // Purchase dates spread over 3000 days from 1996-03-01; cost runs from 4.99 to 4.99 +
        // 24.99 = 29.98.
        const QDate bought = QDate(1996, 3, 1).addDays((i * 53) % 3000);
        const double cost = 4.99 + double((i * 173) % 2500) / 100.0;
        QVariantList values{i + 1,
                            isoDate(bought),
                            QString::fromLatin1(kFormats[(i * 3) % count(kFormats)]),
                            QString::fromLatin1(kGenres[(i * 5) % count(kGenres)]),
                            name,
                            lead,
                            support,
                            cost};
        // Every 10th film is out now; every 7th (not out) was lent once and has come back.
        if (i % 10 == 3 || (i % 7 == 2 && options.borrowers > 0)) {
            // The borrower is picked by i / 7 wrapped by the number of borrowers, and their name,
            // telephone and number are copied into the film row together.
            const Borrower& b = borrowers[(i / 7) % borrowers.size()];
            const bool out = i % 10 == 3;
            // F_IO is 0 for a film that is out and -1 for one returned; the out date is 2004-05-01
            // plus up to 199 days. Film 3 is out (3 % 10 == 3) and film 2 was returned (2 % 7 ==
            // 2).
            values << (out ? 0 : -1) << isoDate(QDate(2004, 5, 1).addDays((i * 11) % 200)) << b.name << b.tel
                   << b.number;
            db.run("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR,"
                   " COST, F_IO, F_OUT_DATE, BOR_NAME, BOR_TEL, BOR_NUMBER)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   values);
        } else {
            // Films never lent get only F_IO = -1; the loan columns are left out of their insert.
            values << -1;
            db.run("INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR,"
                   " COST, F_IO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   values);
        }
    }
    db.exec("COMMIT");
}

} // namespace kobu
