// The delete window: its layout and warning, the empty state, the two questions, the per-row countdown,
// the compaction, the ways out, and clicks made while the erase runs.
#include "platform/controls.h"
#include "platform/forms.h"
#include "services/dbfiles.h"
#include "failsync/failsync.h"
#include "services_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace testing;
using namespace platform;

// Each test writes kobu.mdb into the fixture folder, opens frmDelete and then checks the screen's
// controls, the message boxes it raised and the database file afterwards.
class DeleteTest : public WindowTestBase {
    Q_OBJECT

    Label* label(const char* name) { return get<Label>(name); }
    // Returns the whole Settings table as text so a test can compare it before and after an erase
    // and show that the erase leaves that table alone.
    QString settingsRow() {
        return folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT * FROM Settings"));
    }
    // Sums the rows of the four data tables, so zero means every one of them was emptied; Settings
    // is left out on purpose because its row is expected to survive.
    int records() {
        int n = 0;
        for (const char* t : {"FILMREF", "BORR", "FTYPE", "VFORMAT"})
            n += rowCount(*folder, QStringLiteral("kobu.mdb"), QString::fromLatin1(t));
        return n;
    }
    // Tests write kobu.mdb before calling this, because the screen's first captions and enabled
    // states depend on what the file holds when it opens.
    void open() { openScreen(QStringLiteral("frmDelete")); }

  private slots:
    // Qt Test calls init before every test function and before every data row, so each row gets a
    // fresh fixture.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void layoutAndWarning() {
        folder->writeSample(QStringLiteral("kobu.mdb"));
        open();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Zantiv Video Library - Deleting Database Records"));
        // The global message title must match the window title; the message boxes later in this
        // file carry that same title.
        QCOMPARE(ZantivGlobals::MessageTitle, screen->windowTitle());
        QCOMPARE(label("lblDelGroup")->Caption(), QStringLiteral("Deleting Database"));
        QCOMPARE(label("Label1")->Caption(), QStringLiteral("Are You Ready To Destroy All Database Records?"));
        QVERIFY(!label("Label1")->FontBold());
        QCOMPARE(label("Label2")->Caption(), QStringLiteral("Warning!  Please read the following."));
        // The warning label is the list's buddy, which ties its caption to the list it describes.
        QCOMPARE(label("Label2")->buddy(), get<ListBox>("List1"));
        QCOMPARE(button("cmdCancel")->Caption(), QStringLiteral("Cancel"));
        QCOMPARE(button("cmdCancel")->ToolTipText(),
                 QStringLiteral("Click To Cancel and go back to the Zantiv Video Library Screen"));
        QCOMPARE(button("cmdDelete")->Caption(), QStringLiteral("Start Deleting"));
        QCOMPARE(button("cmdDelete")->ToolTipText(), QStringLiteral("Click to delete the entire Database."));
        QVERIFY(button("cmdDelete")->isEnabled());
        // Focus starts on Cancel, not on Start Deleting.
        QCOMPARE(screen->focusWidget(), button("cmdCancel"));

        auto* list = get<ListBox>("List1");
        // A row of 77 asterisks frames the warning text at both its top and its bottom.
        const QString stars(77, QLatin1Char('*'));
        const QStringList warning{stars, "", "WARNING!", "Please read the following.", "It is very important!", "",
                                  "After clicking the Delete Button, all your records will be erased forever.",
                                  "It is NOT possible to recover any of these records after they have been erased.",
                                  "Backup your Zantiv Video Library database before erasing them.",
                                  "After deleting the database, you can recover by restoring it.", "",
                                  "Are you 100% positive that you want to erase the database?", "", "", stars};
        QCOMPARE(entries(), warning);
        QVERIFY(list->isEnabled());
        QCOMPARE(list->ToolTipText(), QStringLiteral("Warning!  Please read the following."));

        // File > Exit; Help > Contents, About; nothing else.
        QStringList items;
        // Records each top-level menu's name and each item as name=text, so any added, removed or
        // renamed item breaks the comparison; "mnuExiteItem" is the name as the screen uses it.
        for (QAction* bar : screen->menuBar()->actions()) {
            items << bar->objectName();
            for (QAction* item : bar->menu()->actions()) items << item->objectName() + "=" + item->text();
        }
        QCOMPARE(items, (QStringList{"mnuFileItem", "mnuExiteItem=Exit", "mnuHelpItem", "mnuContentsItem=Contents",
                                     "mnuAboutItem=About"}));
    }

    // With no records to erase, the screen opens in its finished state: a bold notice, the list
    // and Start Deleting disabled, and Cancel relabelled Return.
    void emptyDatabaseOpensEmpty() {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        open();
        QCOMPARE(label("Label1")->Caption(), QStringLiteral("Database already empty."));
        QVERIFY(label("Label1")->FontBold());
        QVERIFY(!get<ListBox>("List1")->isEnabled());
        QCOMPARE(label("Label2")->Caption(), QString());
        QVERIFY(!button("cmdDelete")->isEnabled());
        QCOMPARE(button("cmdCancel")->Caption(), QStringLiteral("Return"));
    }

    void answeringNoChangesNothing_data() {
        QTest::addColumn<int>("noAt"); // which question is answered No
        QTest::newRow("first question") << 1;
        QTest::newRow("second question") << 2;
    }
    // Queued answers are consumed in order: for the second row a Yes is queued first, so the first
    // question passes and the No lands on the second question; the box count then equals noAt.
    void answeringNoChangesNothing() {
        QFETCH(int, noAt);
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        const QString before = dumpRecords(*folder, QStringLiteral("kobu.mdb"));
        open();
        if (noAt == 2) boxes->answer(vbYes);
        boxes->answer(vbNo);
        button("cmdDelete")->click();
        QCOMPARE(boxes->count(), noAt);
        const MsgBoxCall first = boxes->calls().at(0);
        QCOMPARE(first.text, QStringLiteral("?????? Did you read the Warning ??????\r\nClick No to Return and read "
                                            "the Warning!."));
        QCOMPARE(first.flags, 292);
        QCOMPARE(first.title, QStringLiteral("Zantiv Video Library - Deleting Database Records"));
        if (noAt == 2) {
            QCOMPARE(boxes->last().text, QStringLiteral("Are you 100% positive that you want to erase the "
                                                        "database?\r\nClick No to Return and read the Warning!."));
            QCOMPARE(boxes->last().flags, 292);
        }
        // A No at either question must leave every record as it was, keep Start Deleting usable
        // and leave no extra file beside kobu.mdb.
        QCOMPARE(dumpRecords(*folder, QStringLiteral("kobu.mdb")), before);
        QVERIFY(button("cmdDelete")->isEnabled());
        QCOMPARE(label("Label1")->Caption(), QStringLiteral("Are You Ready To Destroy All Database Records?"));
        QCOMPARE(folder->files(), QStringList{QStringLiteral("kobu.mdb")});
    }

    // 250 films counted down one per row, an empty genre table skipped, the Settings row kept, the file
    // compacted in place.
    void eraseCountsDownAndCompacts() {
        // FTYPE is emptied so it should produce no countdown lines, while BORR and VFORMAT must
        // hold rows so that their countdowns appear.
        folder->writeSample(QStringLiteral("kobu.mdb"));
        folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("DELETE FROM FTYPE"));
        const int borrowers = rowCount(*folder, QStringLiteral("kobu.mdb"), QStringLiteral("BORR"));
        const int formats = rowCount(*folder, QStringLiteral("kobu.mdb"), QStringLiteral("VFORMAT"));
        QVERIFY(borrowers > 0 && formats > 0);
        const QString settings = settingsRow();
        open();
        Label* status = label("Label1");
        QStringList shown;
        bool buttonsEnabled = true;
        // The listener fires at named steps; on each "erase-row" it saves the status caption and
        // ANDs in the enabled state of both buttons, so a single disabled sample makes the check
        // fail.
        kobu::services::setStepListener([&](const char* step) {
            if (qstrcmp(step, "erase-row") == 0) {
                shown << status->Caption();
                buttonsEnabled = buttonsEnabled && button("cmdCancel")->isEnabled() && button("cmdDelete")->isEnabled();
            }
        });
        button("cmdDelete")->click();
        QCOMPARE(boxes->count(), 2);

        QStringList expected;
        // Builds the captions from n down to 1, each with two spaces before the arrow; FILMREF
        // with 250 rows gives "Deleting All Records On FILMREF Table  ->250" through "->1".
        auto countDown = [&](const char* table, int n) {
            for (int i = n; i > 0; --i)
                expected << QStringLiteral("Deleting All Records On %1 Table  ->%2").arg(QLatin1String(table)).arg(i);
        };
        // This relies on writeSample with no count writing 250 FILMREF rows; FTYPE gets no lines,
        // which checks that an empty table is skipped.
        countDown("FILMREF", 250);
        countDown("BORR", borrowers);
        countDown("VFORMAT", formats);
        QCOMPARE(shown, expected);
        QVERIFY(buttonsEnabled); // the buttons stay enabled while the erase runs

        QCOMPARE(status->Caption(), QStringLiteral("Database has been Erased, Compacted and Repaired."));
        QVERIFY(!button("cmdDelete")->isEnabled());
        QCOMPARE(button("cmdCancel")->Caption(), QStringLiteral("Return"));
        QCOMPARE(screen->focusWidget(), button("cmdCancel"));
        QVERIFY(get<ListBox>("List1")->isEnabled());
        QCOMPARE(label("Label2")->Caption(), QStringLiteral("Warning!  Please read the following."));
        // The mouse pointer must be back to its default once the erase ends.
        QCOMPARE(Screen::MousePointer(), int(Screen::vbDefault));

        QCOMPARE(records(), 0);
        // Settings is byte-for-byte the same text as before the erase.
        QCOMPARE(settingsRow(), settings);
        QCOMPARE(folder->files(), QStringList{QStringLiteral("kobu.mdb")});
        // integrity_check must report "ok" on the rewritten file.
        QCOMPARE(folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("PRAGMA integrity_check")),
                 QStringLiteral("ok"));
        // Compacted: the freed pages are gone.
        QCOMPARE(folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("PRAGMA freelist_count")),
                 QStringLiteral("0"));
    }

    // The compacted copy holds the records of the file it replaces: when only the folder's sync fails
    // after it took the name kobu.mdb, the erase is still done, and said so, with no copy left behind.
    void eraseDoneWhenTheDiskDoesNotConfirmTheCompaction() {
        folder->writeSample(QStringLiteral("kobu.mdb"));
        open();
        // Sync failures are armed for the folder's canonical path in its local 8-bit encoding,
        // with a leading "="; the count is read before disarming so that later steps are not
        // affected.
        kobuFailSync(1, QFile::encodeName("=" + QDir(folder->path()).canonicalPath()).constData());
        button("cmdDelete")->click();
        const int failedSyncs = kobuFailedSyncs();
        kobuFailSync(0, nullptr);
        // A positive count proves the failing sync was actually reached and not silently bypassed.
        QVERIFY(failedSyncs > 0);
        QCOMPARE(boxes->count(), 2); // the two questions, and no run-time error
        QCOMPARE(label("Label1")->Caption(), QStringLiteral("Database has been Erased, Compacted and Repaired."));
        QCOMPARE(records(), 0);
        QCOMPARE(folder->files(), QStringList{QStringLiteral("kobu.mdb")});
        QCOMPARE(folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("PRAGMA freelist_count")),
                 QStringLiteral("0"));
    }

    // Every way out after an erase writes the screen geometry into the compacted file.
    void leavingAfterEraseWritesGeometry_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("close box") << "close";
    }
    void leavingAfterEraseWritesGeometry() {
        QFETCH(QString, way);
        folder->writeSample(QStringLiteral("kobu.mdb"), 10);
        open();
        button("cmdDelete")->click();
        // The window is moved and resized after the erase, so the saved geometry cannot just be
        // the values that were already in the file.
        screen->Move(1500, 1200, 9000, 7000);
        // The four '|'-separated fields map in order onto USER_H, USER_L, USER_T and USER_W, and
        // each is stored as a real: "a|b|c|d" is expected to come back as "a.0|b.0|c.0|d.0".
        const QString geometry = geometryOf(*screen);
        if (way == QLatin1String("Return")) {
            button("cmdCancel")->click();
            QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        } else if (way == QLatin1String("Exit")) {
            // Exit passes if the trigger reaches the program's end inside runs, or if an end was
            // already recorded.
            QVERIFY(end->runs([&] { screen->menuItem(QStringLiteral("mnuExiteItem"))->trigger(); }) ||
                    end->ended());
        } else {
            screen->close();
        }
        // After Exit the window may still be loaded; Return and the close box must unload it.
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmDelete")) || way == QLatin1String("Exit"));
        QCOMPARE(folder->sqlite(QStringLiteral("kobu.mdb"),
                                QStringLiteral("SELECT USER_H || '|' || USER_L || '|' || USER_T || '|' || USER_W "
                                               "FROM Settings")),
                 QStringLiteral("%1.0|%2.0|%3.0|%4.0")
                     .arg(geometry.section('|', 0, 0), geometry.section('|', 1, 1), geometry.section('|', 2, 2),
                          geometry.section('|', 3, 3)));
        QCOMPARE(records(), 0);
        // The screen pointer is cleared once the window has been left.
        screen = nullptr;
    }

    // A click on "Cancel", "Start Deleting", Exit or the close box while the erase runs: the erase goes on
    // to its end, and the way out chosen meanwhile is taken then.
    void clicksDuringTheErase_data() {
        QTest::addColumn<QString>("click");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Start Deleting") << "Start Deleting";
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("close box") << "close";
    }
    void clicksDuringTheErase() {
        QFETCH(QString, click);
        folder->writeSample(QStringLiteral("kobu.mdb"), 30);
        open();
        int rows = 0;
        kobu::services::setStepListener([&](const char* step) {
            // Only the fifth "erase-row" step triggers the click, because rows keeps growing past
            // 5; the 30 films give the erase more than five rows to work through.
            if (qstrcmp(step, "erase-row") != 0 || ++rows != 5) return;
            if (click == QLatin1String("Cancel"))
                button("cmdCancel")->click();
            else if (click == QLatin1String("Start Deleting"))
                button("cmdDelete")->click();
            else if (click == QLatin1String("Exit"))
                screen->menuItem(QStringLiteral("mnuExiteItem"))->trigger();
            else
                screen->close();
        });
        // The whole delete is wrapped in runs, and ended must be true only when Exit was chosen in
        // the middle of the erase.
        const bool ended = end->runs([&] { button("cmdDelete")->click(); });
        // A second Start Deleting click during the erase raises no new questions, and none of the
        // ways out stops the erase before every record is gone.
        QCOMPARE(boxes->count(), 2); // no further questions
        QCOMPARE(records(), 0);
        QCOMPARE(folder->files(), QStringList{QStringLiteral("kobu.mdb")});
        QCOMPARE(ended, click == QLatin1String("Exit"));
        // Only Cancel leads back to frmFilmRef once the erase has finished.
        const bool back = kobu::screens::loaded(QStringLiteral("frmFilmRef")) != nullptr;
        QCOMPARE(back, click == QLatin1String("Cancel"));
        if (click == QLatin1String("Start Deleting"))
            QCOMPARE(label("Label1")->Caption(), QStringLiteral("Database has been Erased, Compacted and Repaired."));
        // The close box unloads frmDelete, so the pointer is cleared.
        if (click == QLatin1String("close")) {
            QVERIFY(!kobu::screens::loaded(QStringLiteral("frmDelete")));
            screen = nullptr;
        }
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because Q_OBJECT
// sits in this .cpp file.
QTEST_MAIN(DeleteTest)
#include "test_delete.moc"
