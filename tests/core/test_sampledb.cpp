// The delivered sample database, and the build step that puts it in a fresh program folder only.
#include "core/sampledb.h"
#include "support/fixtures.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace testing;

class SampleDbTest : public QObject {
    Q_OBJECT

    static QString tool() {
        return QDir(qEnvironmentVariable("KOBU_PROGRAM_DIR")).filePath(QStringLiteral("../tools/make-sample-db"));
    }
    static int runTool(const QStringList& args) { return QProcess::execute(tool(), args); }

  private slots:
    void contents() {
        ProgramFolder folder;
        folder.writeSample();
        auto q = [&](const char* sql) { return folder.sqlite(QStringLiteral("kobu120.mdb"), QString::fromLatin1(sql)); };
        QCOMPARE(q("SELECT COUNT(*), COUNT(DISTINCT lower(F_NAME)), MIN(REF_NUMBER), MAX(REF_NUMBER) FROM FILMREF"),
                 QStringLiteral("250|250|1|250"));
        // Every format and genre a film uses is in its table.
        QCOMPARE(q("SELECT COUNT(*) FROM FILMREF WHERE V_FORMAT NOT IN (SELECT V_FORMAT FROM VFORMAT)"), QStringLiteral("0"));
        QCOMPARE(q("SELECT COUNT(*) FROM FILMREF WHERE F_TYPE NOT IN (SELECT F_TYPE FROM FTYPE)"), QStringLiteral("0"));
        QCOMPARE(q("SELECT COUNT(*) FROM BORR"), QStringLiteral("12"));
        // Some films are out, some were lent and have come back, the rest were never lent.
        QVERIFY(q("SELECT COUNT(*) FROM FILMREF WHERE F_IO = 0 AND BOR_NUMBER > 0").toInt() > 0);
        QVERIFY(q("SELECT COUNT(*) FROM FILMREF WHERE F_IO = -1 AND BOR_NUMBER > 0").toInt() > 0);
        QCOMPARE(q("SELECT COUNT(*) FROM FILMREF WHERE BOR_NUMBER = 0 AND (BOR_NAME IS NOT NULL OR F_OUT_DATE IS NOT NULL)"),
                 QStringLiteral("0"));
        QCOMPARE(q("SELECT COUNT(*) FROM FILMREF f WHERE BOR_NUMBER > 0 AND BOR_NAME <> (SELECT BOR_NAME FROM BORR b WHERE b.BOR_NUMBER = f.BOR_NUMBER)"),
                 QStringLiteral("0"));
        // One Settings row: portrait, a 9495 x 6975 window centred on a 1024 x 768 screen.
        QCOMPARE(q("SELECT * FROM Settings"), QStringLiteral("6975.0|2932.0|2272.0|9495.0|0"));
        // The one column default.
        QCOMPARE(q("SELECT dflt_value FROM pragma_table_info('FILMREF') WHERE name = 'BOR_NUMBER'"), QStringLiteral("0"));
    }

    void existingFileIsRefused() {
        ProgramFolder folder;
        folder.writeSample();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, folder.writeSample());
        QCOMPARE(folder.sqlite(QStringLiteral("kobu120.mdb"), QStringLiteral("SELECT COUNT(*) FROM FILMREF")), QStringLiteral("250"));
    }

    void buildStepWritesOnlyIntoAFreshProgramFolder() {
        ProgramFolder folder;
        QCOMPARE(runTool({QStringLiteral("--program-dir"), folder.path()}), 0);
        QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu120.mdb")});

        // A rebuild after the first run (kobu.mdb only) leaves the folder alone: no upgrade by accident.
        QVERIFY(QFile::rename(folder.file(QStringLiteral("kobu120.mdb")), folder.file(QStringLiteral("kobu.mdb"))));
        QCOMPARE(runTool({QStringLiteral("--program-dir"), folder.path()}), 0);
        QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu.mdb")});

        // An existing sample is not overwritten either.
        ProgramFolder other;
        other.writeSample(QStringLiteral("kobu120.mdb"), 3);
        QCOMPARE(runTool({QStringLiteral("--program-dir"), other.path()}), 0);
        QCOMPARE(other.sqlite(QStringLiteral("kobu120.mdb"), QStringLiteral("SELECT COUNT(*) FROM FILMREF")), QStringLiteral("3"));
    }
};

QTEST_GUILESS_MAIN(SampleDbTest)
#include "test_sampledb.moc"
