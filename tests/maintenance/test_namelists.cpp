// The format and genre screens, and through them the maintenance screens' shared write side: the empty
// state, the six buttons, the check order and its messages, duplicates, the modes and the ends of the
// operations.
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "maintenance/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/screentest.h"

#include <QtTest>

using namespace testing;
using namespace platform;

namespace {
// Expected in the Auto Find box whenever the table is empty.
const QString kEmptyText = QStringLiteral("Table is Empty! Please Click The ADD Button To Begin Entering Data.");
// The Auto Find tooltip once the list is in use; the first empty mode and an open entry have none.
const QString kAutoFindTip =
    QStringLiteral("Type in a letter to start a search, adding more letters provide better results from the Auto Find.");

// One of the twins: its window, table, field and box.
struct Twin {
    // Window name, table, column and name box of one screen; stored() and storeNames() build their
    // SQL from table and field.
    QString window, table, field, box;
};
// The format screen writes VFORMAT.V_FORMAT through txtFormat.
const Twin kFormat{QStringLiteral("frmFormat"), QStringLiteral("VFORMAT"), QStringLiteral("V_FORMAT"),
                   QStringLiteral("txtFormat")};
// The genre screen is frmType, over FTYPE.F_TYPE and txtFilmType.
const Twin kGenre{QStringLiteral("frmType"), QStringLiteral("FTYPE"), QStringLiteral("F_TYPE"),
                  QStringLiteral("txtFilmType")};
} // namespace

// Registers Twin with Qt's meta-type system, which QTest::addColumn<Twin> and QFETCH need.
Q_DECLARE_METATYPE(Twin)

class NameListsTest : public ScreenTest<> {
    Q_OBJECT

    Twin twin = kFormat;

    TextBox* autoFind() { return box(QStringLiteral("txtAutoFind")); }
    // Follows the current twin, so twin must be set before any helper using it; open() sets it,
    // and tests that store rows before opening set it themselves.
    TextBox* nameBox() { return box(twin.box); }
    // The stored names, in storage order, '|' between them.
    QString stored() {
        // ORDER BY rowid gives insertion order, ifnull shows a NULL name as <null>, and the
        // newlines between rows become '|': "DVD", " VHS ", "Beta" read as "DVD| VHS |Beta", an
        // empty table as an empty string.
        return db(QStringLiteral("SELECT ifnull(%1,'<null>') FROM %2 ORDER BY rowid").arg(twin.field, twin.table))
            .replace(u'\n', u'|');
    }
    // All names go into one INSERT, each as a quoted tuple: {"DVD","VHS"} gives VALUES
    // ('DVD'),('VHS').
    void storeNames(const QStringList& names) {
        QStringList rows;
        for (const QString& n : names) rows << QStringLiteral("('%1')").arg(n);
        db(QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(twin.table, twin.field, rows.join(u',')));
    }

    // twin is set before the screen opens so nameBox() and stored() refer to the screen being
    // opened.
    void open(const Twin& which) {
        twin = which;
        openScreen(which.window, Active);
    }
    // Add, type the name and Save Add answered Yes (and OK to what follows).
    void addName(const QString& typed) {
        button("cmdAdd")->click();
        // keyClicks, not setText, so the screen's per-key handling runs; "laser" is stored as
        // "Laser".
        QTest::keyClicks(nameBox(), typed);
        boxes->answer(vbYes);
        button("cmdSaveAdd")->click();
    }
    // Selects the entry named from, opens it for editing, replaces the whole text and answers Yes
    // to Save Edit.
    void editName(const QString& from, const QString& to) {
        clickEntry(from);
        button("cmdEdit")->click();
        // setText skips the per-key handling, so the text is saved as given.
        nameBox()->setText(to);
        boxes->answer(vbYes);
        button("cmdSaveEdit")->click();
    }
    // The state of an empty table: only Add, a disabled empty list, and the empty notice in a
    // locked Auto Find.
    void verifyEmptyMode() {
        QCOMPARE(mode(), QStringLiteral("No Entries Found"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        QVERIFY(!list()->isEnabled());
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(autoFind()->Text(), kEmptyText);
        QVERIFY(autoFind()->Locked());
    }

  private slots:
    void init() {
        // The lending screens are registered too because the menu test opens frmFilmRef.
        startScreens({kobu::lending::registerScreens, kobu::maintenance::registerScreens});
        // Every test starts from an empty database and adds its own rows.
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
    }
    // Stops any of the three windows a test may have left open.
    void cleanup() { stopScreens({"frmFormat", "frmType", "frmFilmRef"}); }

    // One row per twin: caption, message title, list frame caption and the label of the name box.
    void loadsTheList_data() {
        QTest::addColumn<Twin>("which");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("listCaption");
        QTest::addColumn<QString>("label");
        QTest::newRow("format") << kFormat << "Zantiv Video Library - Format Maintenance" << "Format Maintenance"
                                << "Format Names" << "lblFormat";
        QTest::newRow("genre") << kGenre << "Zantiv Video Library - Genre Maintenance" << "Genre Maintenance"
                               << "Film Genre Names" << "lblFilmType";
    }
    void loadsTheList() {
        QFETCH(Twin, which);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QString, listCaption);
        QFETCH(QString, label);
        // twin is set ahead of open() because storeNames() needs its table.
        twin = which;
        // Stored in the order VHS, dvd, Blu-ray.
        storeNames({QStringLiteral("VHS"), QStringLiteral("dvd"), QStringLiteral("Blu-ray")});
        open(which);
        QCOMPARE(screen->windowTitle(), caption);
        // The message title and the heading label both take the screen's title.
        QCOMPARE(ZantivGlobals::MessageTitle, title);
        QCOMPARE(get<Label>(QStringLiteral("lblVideoMant"))->Caption(), title);
        QCOMPARE(get<Frame>(QStringLiteral("framePNScroll"))->Caption(), listCaption);
        // Listed alphabetically without regard to case, b, d, v; a case-sensitive order would have
        // put "VHS" before "dvd".
        QCOMPARE(entries(), QStringList({QStringLiteral("Blu-ray"), QStringLiteral("dvd"), QStringLiteral("VHS")}));
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        QVERIFY(nameBox()->Locked());
        QCOMPARE(get<Label>(label)->buddy(), nameBox());
        // With rows present the focus starts in Auto Find.
        QCOMPARE(QApplication::focusWidget(), autoFind());
        // Clicking an entry shows it, and Edit and Delete become enabled.
        clickEntry(QStringLiteral("dvd"));
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(nameBox()->Text(), QStringLiteral("dvd"));
        QCOMPARE(enabledButtons(), QStringLiteral("Edit,Delete,Add"));
        QCOMPARE(boxes->count(), 0);
    }

    // From an empty table: the empty mode, the first entry, and back to the empty mode by deleting it;
    // cancelling the first entry returns to the empty mode too.
    void emptyTable_data() {
        QTest::addColumn<Twin>("which");
        QTest::addColumn<QString>("designCaption");
        QTest::addColumn<QString>("listCaption");
        QTest::newRow("format") << kFormat << "Format Names" << "Format Names";
        // The genre frame caption changes from its first text to the list caption once the empty
        // mode has been left; the format captions are the same.
        QTest::newRow("genre") << kGenre << "Film Type Names" << "Film Genre Names";
    }
    void emptyTable() {
        QFETCH(Twin, which);
        QFETCH(QString, designCaption);
        QFETCH(QString, listCaption);
        open(which);
        verifyEmptyMode();
        // On opening an empty table Auto Find has no tooltip; after a cancel it has kAutoFindTip.
        QVERIFY(autoFind()->ToolTipText().isEmpty());
        QCOMPARE(get<Frame>(QStringLiteral("framePNScroll"))->Caption(), designCaption);

        // Cancelling the first entry: back to the empty mode, the Auto Find tooltip given back.
        button("cmdAdd")->click();
        // Add empties Auto Find, where the empty notice stood.
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(autoFind()->Text(), QString());
        QTest::keyClicks(nameBox(), QStringLiteral("x"));
        // Cancel drops the typed "x" without writing it.
        button("cmdCancel")->click();
        verifyEmptyMode();
        QCOMPARE(autoFind()->ToolTipText(), kAutoFindTip);
        QCOMPARE(get<Frame>(QStringLiteral("framePNScroll"))->Caption(), listCaption);
        QCOMPARE(stored(), QString());
        // Cancel clears the pending-entry flag that Add sets.
        QVERIFY(!ZantivGlobals::EntryPending);

        // Save Add answered No on the empty table: nothing written, the list stays disabled.
        button("cmdAdd")->click();
        QTest::keyClicks(nameBox(), QStringLiteral("x"));
        // Answered No this time, so nothing is written.
        boxes->answer(vbNo);
        button("cmdSaveAdd")->click();
        // The screen leaves adding for viewing even with nothing to view, and the list stays
        // disabled because the table is still empty.
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        QVERIFY(!list()->isEnabled());
        QCOMPARE(nameBox()->Text(), QString());
        QCOMPARE(stored(), QString());
        // Cleared so the next Add's boxes are counted from index 0.
        boxes->clear();

        // The first Save Add enables the list.
        addName(QStringLiteral("laser"));
        // The question and the added message.
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->calls()[0].text,
                 QStringLiteral("Do you want to Add New Record?\r\nClick YES to save it or NO to Cancel."));
        QCOMPARE(boxes->calls()[0].flags, vbYesNo + vbQuestion);
        QCOMPARE(boxes->calls()[0].title, QStringLiteral("Adding New Record"));
        QCOMPARE(boxes->calls()[1].text, QStringLiteral("The New Record Has Been Added!\r\nClick OK Button To Return."));
        QCOMPARE(boxes->calls()[1].flags, int(vbInformation));
        QCOMPARE(stored(), QStringLiteral("Laser")); // the first letter typed became a capital
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        QCOMPARE(nameBox()->Text(), QStringLiteral("Laser"));
        QVERIFY(nameBox()->Locked());
        // Back to the window background, like Auto Find and the list below.
        QCOMPARE(nameBox()->BackColor(), vbWindowBackground);
        QCOMPARE(enabledButtons(), QStringLiteral("Add"));
        // The first stored row enables the list and unlocks Auto Find.
        QVERIFY(list()->isEnabled());
        QCOMPARE(entries(), QStringList{QStringLiteral("Laser")});
        QVERIFY(!autoFind()->Locked());
        QCOMPARE(autoFind()->Text(), QString());
        QCOMPARE(autoFind()->BackColor(), vbWindowBackground);
        QCOMPARE(list()->BackColor(), vbWindowBackground);
        QCOMPARE(get<Frame>(QStringLiteral("framePNScroll"))->Caption(), listCaption);

        // Deleting the last row: the deleted message, then the empty mode.
        boxes->clear();
        // The single row is selected so it can be deleted.
        clickEntry(QStringLiteral("Laser"));
        boxes->answer(vbYes);
        button("cmdDelete")->click();
        QCOMPARE(boxes->calls()[0].text, QStringLiteral("Are You Positive you want to Delete This Record?\r\n"
                                                        "Click YES to Delete it or NO to Cancel."));
        // vbDefaultButton2 makes the second button, No, the default answer to the delete question.
        QCOMPARE(boxes->calls()[0].flags, vbYesNo + vbQuestion + vbDefaultButton2);
        QCOMPARE(boxes->calls()[1].text, QStringLiteral("The Record Has Been Deleted!\r\nClick OK Button To Return."));
        // The table is empty again and the screen returns to the empty mode with the name box
        // cleared.
        QCOMPARE(stored(), QString());
        verifyEmptyMode();
        QVERIFY(nameBox()->Text().isEmpty());
    }

    void addingAndEditingModes() {
        twin = kFormat;
        // Two rows, so there is something to select and something to hide.
        storeNames({QStringLiteral("DVD"), QStringLiteral("VHS")});
        open(kFormat);
        button("cmdAdd")->click();
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Cancel,SaveAdd"));
        // Add sets both flags; Cancel below clears RecordActive.
        QVERIFY(ZantivGlobals::RecordActive);
        QVERIFY(ZantivGlobals::EntryPending);
        QCOMPARE(nameBox()->BackColor(), ColorValue(0xC0FFFF));
        QVERIFY(!nameBox()->Locked());
        // While adding, the list is emptied and coloured vbMenuBar and Auto Find is locked, so no
        // other record can be chosen.
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(list()->BackColor(), vbMenuBar);
        QCOMPARE(autoFind()->BackColor(), vbMenuBar);
        QVERIFY(autoFind()->Locked());
        QCOMPARE(autoFind()->Text(), QString());
        // Both tooltips are removed while the entry is open.
        QVERIFY(list()->ToolTipText().isEmpty());
        QVERIFY(autoFind()->ToolTipText().isEmpty());
        QCOMPARE(QApplication::focusWidget(), nameBox());
        button("cmdCancel")->click();
        QVERIFY(!ZantivGlobals::RecordActive);

        // Text goes into Auto Find before the entry is chosen, to see what Edit does with it.
        autoFind()->setText(QStringLiteral("d"));
        clickEntry(QStringLiteral("DVD"));
        button("cmdEdit")->click();
        QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Cancel,SaveEdit"));
        // Edit records the name as loaded in NameBeforeEdit.
        QCOMPARE(ZantivGlobals::NameBeforeEdit, QStringLiteral("DVD"));
        QCOMPARE(nameBox()->BackColor(), ColorValue(0xC0FFC0));
        QCOMPARE(nameBox()->Text(), QStringLiteral("DVD"));
        QVERIFY(!nameBox()->Locked());
        QCOMPARE(autoFind()->Text(), QStringLiteral("d")); // kept, locked
        QVERIFY(autoFind()->Locked());
        // Editing empties the list as adding does.
        QCOMPARE(list()->ListCount(), 0);
        QCOMPARE(QApplication::focusWidget(), nameBox());

        // While the deletion question is shown: light red, only Cancel.
        button("cmdCancel")->click();
        // VHS is chosen for the delete question.
        clickEntry(QStringLiteral("VHS"));
        QString modeAtQuestion, buttonsAtQuestion;
        ColorValue colourAtQuestion = 0;
        // The responder runs while the question is on screen, so it records the mode, the enabled
        // buttons and the name box colour at that moment; it answers No, so nothing is deleted.
        platform::setMsgBoxResponder([&](const MsgBoxCall&) {
            modeAtQuestion = mode();
            buttonsAtQuestion = enabledButtons();
            colourAtQuestion = nameBox()->BackColor();
            return int(vbNo);
        });
        button("cmdDelete")->click();
        QCOMPARE(modeAtQuestion, QStringLiteral("Deleting Current Record"));
        QCOMPARE(buttonsAtQuestion, QStringLiteral("Cancel"));
        QCOMPARE(colourAtQuestion, ColorValue(0xC0C0FF));
        // After the No the name box is locked again.
        QVERIFY(nameBox()->Locked());
        // boxes is rebuilt as a new MsgBoxScript once the responder set here has been used.
        boxes.reset();
        boxes = std::make_unique<MsgBoxScript>();
    }

    // The too-long refusals: the limit on the trimmed text after quote replacement.
    void lengths_data() {
        QTest::addColumn<Twin>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<QString>("boxAfter");
        // Exactly 10 is stored.
        QTest::newRow("format 10") << kFormat << "ABCDEFGHIJ" << "" << "ABCDEFGHIJ";
        // Thirteen characters typed, ten after trimming: accepted, and stored with its blanks.
        QTest::newRow("format 10 with blanks around") << kFormat << "  ABCDEFGHIJ " << "" << "  ABCDEFGHIJ ";
        // Eleven letters are refused.
        QTest::newRow("format 11") << kFormat << "ABCDEFGHIJK"
                                   << "(ABCDEFGHIJK) Maximum characters for Format Name is TEN (10)!" << "ABCDEFGHIJK";
        // Nine letters and a double quote: the quote becomes two backquotes, making 11, refused;
        // the box keeps the replaced text.
        QTest::newRow("format: a double quote counts two") << kFormat << "ABCDEFGHI\""
                                   << "(ABCDEFGHI``) Maximum characters for Format Name is TEN (10)!" << "ABCDEFGHI``";
        // An apostrophe becomes a single backquote, so nine letters and an apostrophe stay at ten
        // and are stored.
        QTest::newRow("format: an apostrophe counts one") << kFormat << "ABCDEFGHI'" << "" << "ABCDEFGHI`";
        // The genre limit is 20: 20 letters pass and 21 are refused.
        QTest::newRow("genre 20") << kGenre << "ABCDEFGHIJKLMNOPQRST" << "" << "ABCDEFGHIJKLMNOPQRST";
        QTest::newRow("genre 21") << kGenre << "ABCDEFGHIJKLMNOPQRSTU"
                                  << "(ABCDEFGHIJKLMNOPQRSTU) Maximum characters for Film Genre Name is TWENTY (20)!"
                                  << "ABCDEFGHIJKLMNOPQRSTU";
    }
    void lengths() {
        QFETCH(Twin, which);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, boxAfter);
        twin = which;
        // One row already stored, so the table is not empty when Add runs.
        storeNames({QStringLiteral("Other")});
        open(which);
        button("cmdAdd")->click();
        // setText, so the text is checked exactly as given, with no capital added.
        nameBox()->setText(typed);
        boxes->answer(vbYes);
        button("cmdSaveAdd")->click();
        if (refusal.isEmpty()) {
            QCOMPARE(boxes->last().text, QStringLiteral("The New Record Has Been Added!\r\nClick OK Button To Return."));
            // Stored as the box holds it, blanks kept.
            QCOMPARE(db(QStringLiteral("SELECT '[' || %1 || ']' FROM %2 ORDER BY rowid DESC LIMIT 1").arg(twin.field, twin.table)),
                     u'[' + boxAfter + u']');
            return;
        }
        // The question, then the refusal.
        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().text,
                 refusal + QStringLiteral("\r\nPlease Try A Different One!\r\nClick OK Button To Return."));
        QCOMPARE(boxes->last().flags, int(vbCritical));
        QCOMPARE(boxes->last().title, QStringLiteral("Adding New Record"));
        // The refusal leaves LengthsValid false.
        QVERIFY(!ZantivGlobals::LengthsValid);
        // The refusal keeps the adding mode, the replaced text and the focus on the box; nothing written.
        QCOMPARE(mode(), QStringLiteral("Adding New Record"));
        QCOMPARE(enabledButtons(), QStringLiteral("Cancel,SaveAdd"));
        // The box keeps the text after quote replacement, not as typed.
        QCOMPARE(nameBox()->Text(), boxAfter);
        QCOMPARE(nameBox()->BackColor(), ColorValue(0xC0FFFF));
        QVERIFY(!nameBox()->Locked());
        QCOMPARE(QApplication::focusWidget(), nameBox());
        // Only the earlier row is stored.
        QCOMPARE(stored(), QStringLiteral("Other"));
    }

    void blankRefused_data() {
        QTest::addColumn<Twin>("which");
        QTest::addColumn<QString>("message");
        QTest::newRow("format") << kFormat << "Video Format can NOT be Blank!\r\nPlease Try Again!";
        QTest::newRow("genre") << kGenre << "Film Genre can NOT be Blank!\r\nPlease Try Again!";
    }
    void blankRefused() {
        QFETCH(Twin, which);
        QFETCH(QString, message);
        twin = which;
        storeNames({QStringLiteral("Other")});
        open(which);
        // The blank name is met through Save Edit here, not Save Add.
        editName(QStringLiteral("Other"), QStringLiteral("   "));
        QCOMPARE(boxes->last().text, message);
        // The message title follows the mode: Editing Current Record.
        QCOMPARE(boxes->last().title, QStringLiteral("Editing Current Record"));
        QCOMPARE(mode(), QStringLiteral("Editing Current Record"));
        // The blanks stay in the box.
        QCOMPARE(nameBox()->Text(), QStringLiteral("   "));
        QCOMPARE(QApplication::focusWidget(), nameBox());
        QCOMPARE(stored(), QStringLiteral("Other"));
    }

    // Duplicates: without regard to case, or to blanks around the stored name; an edit searches only
    // when the name changed (letter case counts as a change).
    void duplicates_data() {
        QTest::addColumn<Twin>("which");
        QTest::addColumn<QString>("edited"); // empty: an Add
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored
        // "dvd" matches the stored "DVD" with case ignored.
        QTest::newRow("add: case only") << kFormat << "" << "dvd"
                                        << "dvd Format Name already exists!\r\nPlease Try A Different Format Name!";
        // " VHS " is stored with blanks around it, yet "vhs" still matches, so the stored name is
        // trimmed for the comparison too.
        QTest::newRow("add: blanks around the stored name") << kFormat << "" << "vhs"
                                        << "vhs Format Name already exists!\r\nPlease Try A Different Format Name!";
        // The typed " DVD " is quoted trimmed in the message, which the genre screen words with
        // its own name.
        QTest::newRow("add: genre") << kGenre << "" << " DVD "
                                    << "DVD Film Genre Name already exists!\r\nPlease Try A Different Film Genre Name!";
        QTest::newRow("add: new name") << kFormat << "" << "Laser" << "";
        // Edit refusals end "Please Try A Different Name." instead of naming the list.
        QTest::newRow("edit: another row's name") << kFormat << "DVD" << "Beta"
                                        << "Beta Format Name already exists!\r\nPlease Try A Different Name.";
        // Only the case changed: that counts as a change, so the search runs and finds the row
        // itself.
        QTest::newRow("edit: case only, the row itself") << kFormat << "DVD" << "Dvd"
                                        << "Dvd Format Name already exists!\r\nPlease Try A Different Name.";
        // Unchanged name: no search, so the row does not meet itself.
        QTest::newRow("edit: unchanged, no search") << kFormat << "DVD" << "DVD" << "";
        QTest::newRow("edit: renamed") << kGenre << "DVD" << "Laser" << "";
    }
    void duplicates() {
        QFETCH(Twin, which);
        QFETCH(QString, edited);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        twin = which;
        // The stored rows are "DVD", " VHS " and "Beta", so before is "DVD| VHS |Beta".
        storeNames({QStringLiteral("DVD"), QStringLiteral(" VHS "), QStringLiteral("Beta")});
        const QString before = stored();
        open(which);
        // An empty edited means an Add.
        if (edited.isEmpty()) {
            button("cmdAdd")->click();
            nameBox()->setText(typed);
            boxes->answer(vbYes);
            button("cmdSaveAdd")->click();
        } else {
            editName(edited, typed);
        }
        if (refusal.isEmpty()) {
            QCOMPARE(boxes->count(), 2);
            QCOMPARE(boxes->last().text, edited.isEmpty()
                                             ? QStringLiteral("The New Record Has Been Added!\r\nClick OK Button To Return.")
                                             : QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return."));
            QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
            QCOMPARE(nameBox()->Text(), typed);
            // The Add appended a row; the edit rewrote its own row and no other.
            QStringList after = before.split(u'|');
            if (edited.isEmpty())
                after << typed;
            else
                after[after.indexOf(edited)] = typed;
            QCOMPARE(stored(), after.join(u'|'));
            return;
        }
        // Refusals carry the click-OK ending and vbCritical.
        QCOMPARE(boxes->last().text, refusal + QStringLiteral("\r\nClick OK Button To Return."));
        QCOMPARE(boxes->last().flags, int(vbCritical));
        // The refusal keeps the mode it happened in.
        QCOMPARE(mode(), edited.isEmpty() ? QStringLiteral("Adding New Record") : QStringLiteral("Editing Current Record"));
        QCOMPARE(QApplication::focusWidget(), nameBox());
        // Nothing is written.
        QCOMPARE(stored(), before);
    }

    // The ends of the operations: mode line, enabled buttons, boxes and Auto Find afterwards.
    void ends_data() {
        // operation is "verb answer": add, edit or delete with yes, no or cancel.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("autoFindText"); // typed before the entry is clicked
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("names");
        // names lists the entries afterwards in their listed order.
        QTest::newRow("Save Add stored") << "add yes" << "" << "Viewing Current Record" << "Add" << "New" << "Beta|DVD|New";
        QTest::newRow("Save Add no") << "add no" << "" << "Viewing Current Record" << "Add" << "" << "Beta|DVD";
        QTest::newRow("Save Edit stored") << "edit yes" << "" << "Viewing Current Record" << "Add" << "New" << "Beta|New";
        // With text typed in Auto Find before the click, Save Edit ends in Selecting Record.
        QTest::newRow("Save Edit stored, Auto Find text") << "edit yes" << "d" << "Selecting Record" << "Add" << "New" << "Beta|New";
        QTest::newRow("Save Edit no") << "edit no" << "" << "Viewing Current Record" << "Add" << "" << "Beta|DVD";
        // Save Edit answered No after an Auto Find search ends with no button enabled.
        QTest::newRow("Save Edit no, Auto Find text") << "edit no" << "d" << "Selecting Record" << "" << "" << "Beta|DVD";
        QTest::newRow("Delete no") << "delete no" << "" << "Selecting Record" << "Add" << "" << "Beta|DVD";
        QTest::newRow("Delete no, Auto Find text") << "delete no" << "d" << "Selecting Record" << "" << "" << "Beta|DVD";
        // After a confirmed delete the mode line still reads Deleting Current Record.
        QTest::newRow("Delete yes") << "delete yes" << "" << "Deleting Current Record" << "Add" << "" << "Beta";
        QTest::newRow("Cancel add") << "add cancel" << "" << "Viewing Current Record" << "Add" << "" << "Beta|DVD";
        QTest::newRow("Cancel edit") << "edit cancel" << "" << "Viewing Current Record" << "Add" << "" << "Beta|DVD";
        QTest::newRow("Cancel edit, Auto Find text") << "edit cancel" << "d" << "Selecting Record" << "Add" << "" << "Beta|DVD";
    }
    void ends() {
        QFETCH(QString, operation);
        QFETCH(QString, autoFindText);
        QFETCH(QString, mode);
        QFETCH(QString, buttons);
        QFETCH(QString, box);
        QFETCH(QString, names);
        twin = kFormat;
        storeNames({QStringLiteral("DVD"), QStringLiteral("Beta")});
        open(kFormat);
        // "edit yes" splits into {"edit", "yes"}.
        const QStringList step = operation.split(u' ');
        // Edit and delete need a chosen entry; any Auto Find text is typed first, so the list is
        // searched before DVD is clicked.
        if (step[0] != QLatin1String("add")) {
            if (!autoFindText.isEmpty()) QTest::keyClicks(autoFind(), autoFindText);
            clickEntry(QStringLiteral("DVD"));
        }
        // Cancel maps to vbNo here, but it takes the other branch below and answers no box.
        const int answer = step[1] == QLatin1String("yes") ? vbYes : vbNo;
        // Add and edit both put "New" in the box; delete leaves it alone.
        if (step[0] == QLatin1String("add")) {
            button("cmdAdd")->click();
            nameBox()->setText(QStringLiteral("New"));
        } else if (step[0] == QLatin1String("edit")) {
            button("cmdEdit")->click();
            nameBox()->setText(QStringLiteral("New"));
        }
        if (step[1] == QLatin1String("cancel")) {
            button("cmdCancel")->click();
        } else {
            boxes->answer(answer);
            // The button follows the verb; for delete the queued answer goes to its question.
            const char* save = step[0] == QLatin1String("add")    ? "cmdSaveAdd"
                               : step[0] == QLatin1String("edit") ? "cmdSaveEdit"
                                                                  : "cmdDelete";
            button(save)->click();
        }
        // this-> is needed because the fetched QString mode hides the mode() member.
        QCOMPARE(this->mode(), mode);
        QCOMPARE(enabledButtons(), buttons);
        QCOMPARE(nameBox()->Text(), box);
        // Whatever the operation, the screen ends with the name box locked, Auto Find and the list
        // open in vbWindowBackground, and the tooltip restored.
        QVERIFY(nameBox()->Locked());
        QCOMPARE(nameBox()->BackColor(), vbWindowBackground);
        QVERIFY(!autoFind()->Locked());
        QCOMPARE(autoFind()->BackColor(), vbWindowBackground);
        QCOMPARE(autoFind()->ToolTipText(), kAutoFindTip);
        QVERIFY(list()->isEnabled());
        QCOMPARE(list()->BackColor(), vbWindowBackground);
        QCOMPARE(entries().join(u'|'), names);
        // RecordActive is cleared and the message title is the screen's again.
        QVERIFY(!ZantivGlobals::RecordActive);
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Format Maintenance"));
        // Auto Find ends empty, even where "d" was typed into it.
        QCOMPARE(autoFind()->Text(), QString());
    }

    // Rows written elsewhere: a stored name with blanks around it and a Null name are listed, shown,
    // edited and deleted as their own rows.
    void rowsWrittenElsewhere() {
        twin = kGenre;
        storeNames({QStringLiteral(" Drama "), QStringLiteral("Action")});
        // The NULL name is inserted directly, since a blank name is refused on the screen.
        db(QStringLiteral("INSERT INTO FTYPE (F_TYPE) VALUES (NULL)"));
        open(kGenre);
        // The NULL name lists first as an empty entry, and " Drama " keeps its leading blank,
        // which sorts it before "Action".
        QCOMPARE(entries(), QStringList({QString(), QStringLiteral(" Drama "), QStringLiteral("Action")}));
        // clickEntry with an empty string picks the NULL row.
        clickEntry(QString());
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        // Shown as an empty box, and nothing ended.
        QCOMPARE(nameBox()->Text(), QString());
        QVERIFY(!end->ended());

        // Save Edit writes the row shown, even when its stored name has blanks around it.
        editName(QStringLiteral(" Drama "), QStringLiteral("Thriller"));
        // The row keeps its place in storage order: " Drama " becomes "Thriller", Action and the
        // NULL row untouched.
        QCOMPARE(boxes->last().text, QStringLiteral("The Record Has Been Updated!\r\nClick OK Button To Return."));
        QCOMPARE(stored(), QStringLiteral("Thriller|Action|<null>"));
        // and the row without a name.
        editName(QString(), QStringLiteral("Western"));
        // The NULL row, reached through its empty entry, becomes "Western".
        QCOMPARE(stored(), QStringLiteral("Thriller|Action|Western"));
        QVERIFY(!end->ended());
    }

    // Two rows of one name (written elsewhere): each entry edits and deletes its own row.
    void twoRowsOfOneName() {
        twin = kFormat;
        // Two stored rows with the same name.
        storeNames({QStringLiteral("DVD"), QStringLiteral("DVD")});
        open(kFormat);
        ListBox* l = list();
        QCOMPARE(l->ListCount(), 2);
        // The second entry is clicked through its model index, since clickEntry by name could not
        // tell the two apart.
        const QModelIndex second = l->model()->index(1, 0);
        // A click at the centre of the row's rectangle in the viewport selects it as a user would.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(second).center());
        button("cmdEdit")->click();
        nameBox()->setText(QStringLiteral("VHS"));
        boxes->answer(vbYes);
        button("cmdSaveEdit")->click();
        // Only the second stored row changed.
        QCOMPARE(stored(), QStringLiteral("DVD|VHS"));
    }

    // A row that must exist and is gone (changed behind the screen's back) ends the program.
    void rowGoneEndsTheProgram_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("Save Edit") << "edit";
        QTest::newRow("Delete") << "delete";
    }
    void rowGoneEndsTheProgram() {
        QFETCH(QString, operation);
        twin = kFormat;
        storeNames({QStringLiteral("DVD"), QStringLiteral("VHS")});
        open(kFormat);
        clickEntry(QStringLiteral("DVD"));
        // For the edit a new name is typed first; the delete needs only the selection.
        if (operation == QLatin1String("edit")) {
            button("cmdEdit")->click();
            nameBox()->setText(QStringLiteral("Laser"));
        }
        // The shown row is deleted directly, after the screen has loaded it.
        db(QStringLiteral("DELETE FROM VFORMAT WHERE V_FORMAT = 'DVD'"));
        boxes->answer(vbYes);
        // end->runs runs the click and reports whether the program ended during it.
        QVERIFY(end->runs([&] { button(operation == QLatin1String("edit") ? "cmdSaveEdit" : "cmdDelete")->click(); }));
        // The last box before the end reports the missing row.
        QCOMPARE(boxes->last().text, QStringLiteral("Oops! That was not supposed to happen!\r\nThere is a problem here, please report it."));
        // Nothing was written: "Laser" is not stored, and VHS is the one remaining row.
        QCOMPARE(stored(), QStringLiteral("VHS"));
    }

    // Menu item names on frmFilmRef and the window each opens.
    void maintenanceMenuOpensTheScreens_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("format") << "mnuVideoFormatItem" << "frmFormat";
        QTest::newRow("genre") << "mnuFilmTypeItem" << "frmType";
    }
    void maintenanceMenuOpensTheScreens() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        // The empty database from init is replaced by a sample, so the opened screen has rows to
        // list.
        QFile::remove(folder->file(QStringLiteral("kobu.mdb")));
        folder->writeSample(QStringLiteral("kobu.mdb"), 20);
        // The menus are reached from frmFilmRef, which is shown first.
        kobu::screens::show(QStringLiteral("frmFilmRef"));
        Form* filmRef = kobu::screens::loaded(QStringLiteral("frmFilmRef"));
        QVERIFY(filmRef);
        QAction* action = filmRef->menuItem(item);
        QVERIFY(action);
        // Triggering the action opens the maintenance screen in place of frmFilmRef.
        action->trigger();
        // screen is pointed at the new window so that list() reads its list.
        screen = kobu::screens::loaded(window);
        QVERIFY(screen);
        // frmFilmRef is unloaded once the maintenance screen opens.
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QVERIFY(list()->ListCount() > 0);
        // and back through the screen's own menu.
        QAction* back = screen->menuItem(QStringLiteral("mnuFilmRefItem"));
        QVERIFY(back);
        // Back through mnuFilmRefItem: frmFilmRef loads again and the maintenance screen unloads.
        back->trigger();
        QVERIFY(kobu::screens::loaded(QStringLiteral("frmFilmRef")));
        QVERIFY(!kobu::screens::loaded(window));
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test; the .moc include
// supplies the Q_OBJECT code for the class defined here.
QTEST_MAIN(NameListsTest)
#include "test_namelists.moc"
