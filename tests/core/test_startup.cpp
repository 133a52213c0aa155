// The start-up routine's four ways, driven through the scripted message boxes.
#include "core/globals.h"
#include "core/screens.h"
#include "support/fixtures.h"

#include <QtTest>

using namespace testing;

class StartupTest : public QObject {
    Q_OBJECT

    QStringList shown;

    void registerScreens() {
        kobu::screens::clear();
        for (const char* name : {"frmFilmRef", "frmUpgrade1"}) {
            const QString n = QString::fromLatin1(name);
            kobu::screens::registerScreen(n, [this, n]() -> platform::Form* {
                shown << n;
                return nullptr;
            });
        }
    }

  private slots:
    void init() {
        shown.clear();
        registerScreens();
    }

    void versionText_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("program") << 1 << 22 << 173 << "1.22 Build 173";
        QTest::newRow("no padding") << 1 << 5 << 7 << "1.5 Build 7";
    }
    void versionText() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(ZantivGlobals::VersionText(major, minor, revision), text);
    }

    void noDatabaseShowsFailureAndEnds() {
        ProgramFolder folder;
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().flags, 16);
        QCOMPARE(boxes.last().title, QStringLiteral("Zantiv Video Library - Database failure!"));
        const QStringList lines = boxes.last().text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("Zantiv Video Library Program  Version 1.22 Build 173"));
        QCOMPARE(lines.value(1), QString());
        QCOMPARE(lines.value(2), QStringLiteral("The Database was not found!"));
        QCOMPARE(lines.value(6), QStringLiteral("To restore the contents of your old database is little a complicate."));
        QCOMPARE(lines.value(8), QStringLiteral("out of it and I will send you back with some instruction how to restore."));
        QCOMPARE(lines.size(), 10); // line 10: the empty line before the (omitted) contact block
        QCOMPARE(lines.value(9), QString());
        QVERIFY(shown.isEmpty());
        QVERIFY(folder.files().isEmpty());
    }

    void workingDatabaseOnlyOpensFilmReference() {
        ProgramFolder folder;
        folder.writeEmpty(QStringLiteral("kobu.mdb"));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
    }

    void newInstallation_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << 1;
        QTest::newRow("Cancel or closed") << 2;
    }
    void newInstallation() {
        QFETCH(int, answer);
        ProgramFolder folder;
        folder.writeSample();
        const QString sampleRows = folder.sqlite(QStringLiteral("kobu120.mdb"), QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER"));
        MsgBoxScript boxes;
        boxes.answer(answer);
        EndRecorder end;
        const bool ended = end.runs(ZantivGlobals::Main);

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().flags, 49);
        QCOMPARE(boxes.last().title, QStringLiteral("Zantiv Video Library Version 1.22 Build 173 - New Installation"));
        const QStringList lines = boxes.last().text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines[0], QString());
        QCOMPARE(lines[1], QStringLiteral("Congratulations!"));
        QCOMPARE(lines[4], QStringLiteral("Included with Zantiv Video Library Version 1.22 Build 173"));
        QCOMPARE(lines[14], QStringLiteral("Click the OK button when you are ready."));

        if (answer == 2) {
            QVERIFY(ended);
            QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu120.mdb")});
            QVERIFY(shown.isEmpty());
        } else {
            QVERIFY(!ended);
            QCOMPARE(folder.files(), QStringList{QStringLiteral("kobu.mdb")});
            QCOMPARE(folder.sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM FILMREF ORDER BY REF_NUMBER")), sampleRows);
            QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
        }
    }

    void bothDatabasesHandOverToUpgrade() {
        ProgramFolder folder;
        folder.writeSample();
        folder.writeEmpty(QStringLiteral("kobu.mdb"));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shown, QStringList{QStringLiteral("frmUpgrade1")});
        QCOMPARE(folder.files(), (QStringList{QStringLiteral("kobu.mdb"), QStringLiteral("kobu120.mdb")}));
    }

    void mixedCaseFileNamesAreFound() {
        ProgramFolder folder;
        folder.writeEmpty(QStringLiteral("Kobu.MDB"));
        MsgBoxScript boxes;
        EndRecorder end;
        QVERIFY(!end.runs(ZantivGlobals::Main));
        QCOMPARE(shown, QStringList{QStringLiteral("frmFilmRef")});
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
