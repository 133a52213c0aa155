// Windows and controls: event orders, text box Change and KeyPress, list box order and select-string,
// outer geometry, menus.
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/runtime.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace platform;

namespace {

// A window that writes its events into a shared log.
class Probe : public Form {
  public:
    // Every instance writes into the one list it is handed, so several windows in one test leave a
    // single interleaved record of their events. The lowercase "load" entry comes from the load
    // signal and the capitalised "Load" entry from the Form_Load override, which lets the tests
    // check which of the two runs first.
    Probe(const QString& name, QStringList& log) : Form(name), log_(log) {
        connect(this, &Form::load, this, [this] { log_ << objectName() + ".load"; });
    }
    // Handed back through Form_Unload's cancel argument: a nonzero value keeps the window loaded,
    // and zero lets the unload go on.
    int cancelUnload = 0;
    // Runs after the Activate entry is logged; modalShowReturnsAfterUnloadAndReactivatesOwner uses
    // it to unload a modal window from inside its own activation.
    std::function<void()> onActivate;

  protected:
    void Form_Load() override { log_ << objectName() + ".Load"; }
    void Form_Activate() override {
        log_ << objectName() + ".Activate";
        if (onActivate) onActivate();
    }
    // The entry is logged before cancel is set, so a cancelled close is logged as well, and
    // closeBoxUnloadsAndCancelKeepsForm counts two entries for two closes.
    void Form_Unload(int& cancel) override {
        log_ << objectName() + ".Unload";
        cancel = cancelUnload;
    }

  private:
    QStringList& log_;
};

// Builds a sorted list box named List1 at fixed twip bounds and adds the entries one at a time, so
// the sort is applied on each single add and not to a batch.
ListBox* sortedList(QWidget* parent, const QStringList& entries) {
    auto* list = add<ListBox>(parent, QStringLiteral("List1"), {.at = {204, 276, 6936, 2200}});
    list->setSorted(true);
    for (const auto& e : entries) list->AddItem(e);
    return list;
}

// Reads the entries back through ListCount and List in display order, which after sorting is not
// the order they were added in.
QStringList entriesOf(const ListBox* list) {
    QStringList out;
    for (int i = 0; i < list->ListCount(); ++i) out << list->List(i);
    return out;
}

} // namespace

class TestForms : public QObject {
    Q_OBJECT

    QStringList log_;
    // Counts the program-end calls made by the window layer once no loaded window is left; it is
    // reset in init and read by the window tests.
    int programEnds_ = 0;
    // Collects the menus that PopupMenu hands to the hook, so a test can check them without a
    // pop-up opening and blocking.
    QList<QMenu*> popups_;

  private slots:
    // Runs before every test function, so each one starts with an empty log and a zero program-end
    // count, and with hooks that point at this test object's fields.
    void init() {
        log_.clear();
        programEnds_ = 0;
        popups_.clear();
        Form::setProgramEndHook([this] { ++programEnds_; });
        Form::setPopupMenuHook([this](QMenu* m) { popups_ << m; });
    }
    // Unloads every window a test left loaded and schedules deletion of those that were built but
    // never shown. Posted deletions are then flushed, so the loaded-forms count is zero and no
    // window carries into the next test. The hooks are reset to empty last, after the unloads that
    // may still call them.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<Form*>(w); f && f->isLoaded())
                f->Unload();
            else if (f)
                f->deleteLater(); // built but never shown
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Form::loadedForms(), 0);
        Form::setProgramEndHook({});
        Form::setPopupMenuHook({});
        setMsgBoxResponder({});
        setEndHook({});
    }

    // ---- text box ----

    void changeIsRaisedBeforeSetTextReturns_data() {
        // before is the text the box is built with, after is the text given to setText, and
        // changes is how many Change signals are expected.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("another text") << "Alien" << "Aliens" << 1;
        // Setting identical text raises nothing; only a real difference counts, and a change of
        // case alone already counts, as the last row shows.
        QTest::newRow("the same text") << "Alien" << "Alien" << 0;
        QTest::newRow("emptied") << "Alien" << "" << 1;
        QTest::newRow("empty again") << "" << "" << 0;
        QTest::newRow("case only") << "alien" << "Alien" << 1;
    }
    void changeIsRaisedBeforeSetTextReturns() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, changes);
        QWidget parent;
        // The caption in the design options gives the box its starting text, and that is expected
        // to raise no Change the test can see, since the handler is connected only afterwards.
        auto* box = add<TextBox>(&parent, "txtAutoFind", {.caption = before, .at = {120, 240, 7000, 285}});
        QStringList seen;
        connect(box, &TextBox::Change, [&] { seen << box->Text(); });
        box->setText(after);
        QCOMPARE(seen.size(), changes);
        // The handler records Text() while the signal is being raised, so the last recorded entry
        // equals the new text only if Change fires after the text is stored and before setText
        // returns.
        if (changes) QCOMPARE(seen.last(), after); // the handler already sees the new text
    }

    void typingRaisesChangePerCharacter() {
        QWidget parent;
        auto* box = add<TextBox>(&parent, "txtAutoFind", {});
        QSignalSpy changes(box, &TextBox::Change);
        QTest::keyClicks(box, "ab");
        QTest::keyClick(box, Qt::Key_Backspace);
        // Two typed characters and one backspace each edit the text once, so three Change signals
        // are expected, and one character is left.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(box->Text(), QStringLiteral("a"));
    }

    // KeyPress hands the code by reference: 0 drops the key, another code types that character instead.
    void keyPressReplacesOrDrops_data() {
        // typed is fed key by key; each key whose code equals from is rewritten to to inside the
        // KeyPress handler, and text is the result expected in the box.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("passes") << "cat" << int('x') << int('y') << "cat";
        QTest::newRow("replaced") << "cat" << int('a') << int('u') << "cut";
        QTest::newRow("dropped") << "a1b2" << int('1') << 0 << "ab2";
        QTest::newRow("to upper case") << "ab" << int('b') << int('B') << "aB";
        // Code 8 acts as a backspace: typing a, b and then x rewritten to 8 deletes the b and
        // leaves "a".
        QTest::newRow("to backspace") << "abx" << int('x') << 8 << "a";
        // A code above the ASCII range is typed as that character, so the e becomes the single
        // character 0xE9.
        QTest::newRow("non-ASCII") << "e" << int('e') << 0xE9 << QString(QChar(0xE9));
    }
    void keyPressReplacesOrDrops() {
        QFETCH(QString, typed);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QWidget parent;
        auto* box = add<TextBox>(&parent, "txtCost", {});
        QList<int> codes;
        connect(box, &TextBox::KeyPress, [&](int& key) {
            codes << key;
            // key is a reference, so writing to it changes what the box does with the key; every
            // key is recorded first, even one that is later dropped.
            if (key == from) key = to;
        });
        QTest::keyClicks(box, typed);
        QCOMPARE(box->Text(), text);
        // One KeyPress per typed character, dropped ones included, and the first recorded code is
        // the unmodified code of the first character typed.
        QCOMPARE(codes.size(), typed.size());
        QCOMPARE(codes.first(), int(typed.at(0).unicode()));
    }

    // A one-line box holds one line however the text comes in: pasted, set in code or committed by an
    // input method (whose characters are typed keys, each through KeyPress).
    void oneLineWhateverWayTheTextComesIn() {
        QWidget parent;
        auto* box = add<TextBox>(&parent, "txtFilmName", {});
        QStringList seen;
        connect(box, &TextBox::Change, [&] { seen << box->Text(); });
        // The explicit length of 25 UTF-16 units is needed because the text contains a NUL that
        // would otherwise end the string early. It also holds a CR LF pair, a tab and a combining
        // accent after the e.
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"Line one\r\nLine two\t\0cafe\u0301", 25));
        box->paste();
        // The paste gives one Change, and the expected text has one space for the CR LF, one space
        // where the tab and the NUL stood, and no separate combining mark.
        QCOMPARE(seen, QStringList{"Line one Line two café"});
        box->setText(QStringLiteral("a\nb"));
        // Both line-end forms reduce to the same single line "a b", so the second setText finds
        // the text unchanged and raises no Change, and two entries are left in seen.
        box->setText(QStringLiteral("a\r\nb")); // the same line: no Change
        QCOMPARE(seen.last(), QStringLiteral("a b"));
        QCOMPARE(seen.size(), 2);

        // Empty the box first so the committed input method text below is all that ends up in it.
        box->setText(QString());
        connect(box, &TextBox::KeyPress, [](int& key) {
            if (key == 'a') key = 0;
        });
        // A committed input method string is fed through KeyPress character by character: the
        // handler drops the a, and the tab becomes a space, which gives "ct dog".
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("cat\tdog"));
        QApplication::sendEvent(box, &committed);
        QCOMPARE(box->Text(), QStringLiteral("ct dog"));
    }

    void keyPressCodesOfSpecialKeys() {
        QWidget parent;
        // Starts with "12" so a backspace has a character to delete.
        auto* box = add<TextBox>(&parent, "txtCost", {.caption = "12"});
        QList<int> codes;
        connect(box, &TextBox::KeyPress, [&](int& key) { codes << key; });
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        // Backspace reports code 8 and Return code 13; the backspace still deletes the 2, and
        // Return adds nothing to a one-line box.
        QCOMPARE(codes, (QList<int>{8, 13}));
        QCOMPARE(box->Text(), QStringLiteral("1"));
    }

    void lockedBoxKeepsTextButTakesFocusAndKeys() {
        QWidget parent;
        auto* box = add<TextBox>(&parent, "txtFormat", {.caption = "DVD"});
        // A locked box refuses edits from the user but is not disabled, which is the difference
        // this test pins down.
        box->setLocked(true);
        int keys = 0;
        connect(box, &TextBox::KeyPress, [&](int&) { ++keys; });
        QSignalSpy changes(box, &TextBox::Change);
        QTest::keyClicks(box, "xy");
        QCOMPARE(box->Text(), QStringLiteral("DVD"));
        // Each key still reaches KeyPress while the text stays as it was, so Change stays at zero.
        QCOMPARE(keys, 2);
        QCOMPARE(changes.count(), 0);
        // It can still take the focus and its text can still be selected, unlike a disabled
        // control.
        QVERIFY(box->focusPolicy() != Qt::NoFocus);
        box->selectAll();
        QCOMPARE(box->selectedText(), QStringLiteral("DVD"));
        box->setText(QStringLiteral("VHS")); // code may still set it
        // A locked box is not locked against code: setText changes the text and raises Change
        // once.
        QCOMPARE(changes.count(), 1);
    }

    void mouseDownHandsButtonShiftAndTwips() {
        QWidget parent;
        auto* box = add<TextBox>(&parent, "txtFormat", {.at = {0, 0, 3000, 285}});
        box->setLocked(true);
        QList<QList<float>> downs;
        // The handler arguments arrive as button code, shift state and position; all four are
        // stored as floats so one list comparison checks them together.
        connect(box, &TextBox::MouseDown, [&](int button, int shift, float x, float y) {
            downs << QList<float>{float(button), float(shift), x, y};
        });
        QTest::mousePress(box, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 4));
        // Right button is code 2 and Shift is 1; the pixel point (10, 4) becomes twips at 15 per
        // pixel, that is (150, 60).
        QCOMPARE(downs, (QList<QList<float>>{{2, 1, 150, 60}}));
    }

    // The multi-line box keeps the design's line ends.
    void multiLineTextKeepsLineEnds() {
        QWidget parent;
        // The design caption holds CR LF pairs, including a leading one before the first line.
        auto* box = add<MultiLineTextBox>(&parent, "Text1", {.caption = "\r\nWhat Is A Tool Tip?\r\nA line."});
        QCOMPARE(box->toPlainText(), QStringLiteral("\nWhat Is A Tool Tip?\nA line."));
        // The widget itself holds plain LF line ends, while Text() hands back the CR LF form the
        // caption was given in.
        QCOMPARE(box->Text(), QStringLiteral("\r\nWhat Is A Tool Tip?\r\nA line."));
    }

    // ---- list box ----

    void sortedListIgnoresCaseAndKeepsAddingOrder() {
        QWidget parent;
        auto* list = sortedList(&parent, {"delta", "Alpha", "charlie", "Bravo", "alpha", "ALPHA"});
        // Entries that differ only in case compare equal, so the three spellings of alpha stay in
        // the order they were added, and all of them sort before Bravo.
        QCOMPARE(entriesOf(list), (QStringList{"Alpha", "alpha", "ALPHA", "Bravo", "charlie", "delta"}));
    }

    // Adding entries keeps the selection on the entry it was on, one entry or many at once.
    void addingKeepsSelectedEntry_data() {
        QTest::addColumn<QStringList>("added");
        // One entry added on its own and a batch of ten that lands on both sides of the selected
        // entry.
        QTest::newRow("one") << QStringList{"Aa"};
        QTest::newRow("many") << QStringList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "Zz"};
    }
    void addingKeepsSelectedEntry() {
        QFETCH(QStringList, added);
        QWidget parent;
        auto* list = sortedList(&parent, {"Bravo", "Charlie"});
        // Selecting by prefix before the add: Charlie is at index 1 in the two-entry list.
        QCOMPARE(list->selectString(-1, "ch"), 1);
        list->AddItems(added);
        QCOMPARE(list->Text(), QStringLiteral("Charlie"));
        QCOMPARE(list->ListCount(), 2 + added.size());
        // After the add Charlie has moved, but ListIndex moves with it, so reading List at that
        // index still gives Charlie.
        QCOMPARE(list->List(list->ListIndex()), QStringLiteral("Charlie"));
    }

    void selectString_data() {
        // entries are added in order into a list that is sorted or not; preselect, when it is not
        // empty, is selected first from the top. The call under test is selectString(start, text);
        // result is the index it returns, and selected is the list's Text afterwards.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("preselect");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("selected");
        const QStringList films{"Alien", "Aliens", "Amadeus", "Brazil", "Casablanca"};
        // The search starts at the entry after start, so from 0 it tries Aliens at index 1 first,
        // and that matches the prefix "ali".
        QTest::newRow("later of two from start 0") << films << true << "" << 0 << "ali" << 1 << "Aliens";
        QTest::newRow("first entry tried last") << films << true << "" << 0 << "alien" << 1 << "Aliens";
        QTest::newRow("only the first matches") << films << true << "" << 0 << "Alien" << 1 << "Aliens";
        // Brazil is tried first and fails, then the search wraps round and index 0 matches last.
        QTest::newRow("index 0 when nothing later")
            << QStringList{"Alien", "Brazil"} << true << "" << 0 << "al" << 0 << "Alien";
        // A start of -1 makes the search begin at index 0.
        QTest::newRow("from the top with -1") << films << true << "" << -1 << "ali" << 0 << "Alien";
        // From index 3 it tries Casablanca, which does not start with "a", then wraps to Alien at
        // 0.
        QTest::newRow("wraps to the top") << films << true << "" << 3 << "a" << 0 << "Alien";
        QTest::newRow("after a later start") << films << true << "" << 1 << "a" << 2 << "Amadeus";
        QTest::newRow("whole entry") << films << true << "" << 0 << "CASABLANCA" << 4 << "Casablanca";
        // Each failing row returns -1 and leaves the preselected Brazil in place, even for an
        // empty text.
        QTest::newRow("no match keeps selection") << films << true << "bra" << 0 << "x" << -1 << "Brazil";
        QTest::newRow("longer than entry") << films << true << "bra" << 0 << "Brazil2" << -1 << "Brazil";
        QTest::newRow("empty text matches none") << films << true << "bra" << 0 << "" << -1 << "Brazil";
        // Prefix matching ignores case beyond ASCII as well: "ÉL" matches élan but not Émile.
        QTest::newRow("non-ASCII without case")
            << QStringList{"Émile", "Zorro", "élan", "Öl"} << true << "" << 0 << "ÉL" << 1 << "élan";
        // A composed É matches an entry that spells the letter as e plus a combining accent.
        QTest::newRow("decomposed entry, composed text")
            << QStringList{"e\u0301mile", "Zorro"} << true << "" << -1 << "É" << 1 << "e\u0301mile";
        QTest::newRow("non-ASCII upper in list")
            << QStringList{"öde", "Zorro", "Öl"} << true << "" << -1 << "öl" << 2 << "Öl";
        // Without sorting the added order stays, so from 0 the search tries index 1 (Alien) first.
        QTest::newRow("unsorted list") << QStringList{"Brazil", "Alien", "Aliens"} << false << "" << 0 << "al"
                                       << 1 << "Alien";
        QTest::newRow("unsorted wraps") << QStringList{"Brazil", "Alien"} << false << "" << 1 << "br" << 0
                                        << "Brazil";
    }
    void selectString() {
        QFETCH(QStringList, entries);
        QFETCH(bool, sorted);
        QFETCH(QString, preselect);
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, selected);
        QWidget parent;
        auto* list = add<ListBox>(&parent, "List1", {.at = {0, 0, 3000, 2000}});
        list->setSorted(sorted);
        for (const auto& e : entries) list->AddItem(e);
        QSignalSpy clicks(list, &ListBox::Click);
        // The preselect must succeed, or the no-match rows would prove nothing about keeping a
        // selection.
        if (!preselect.isEmpty()) QVERIFY(list->selectString(-1, preselect) >= 0);
        QCOMPARE(list->selectString(start, text), result);
        QCOMPARE(list->Text(), selected);
        if (result >= 0) QCOMPARE(list->ListIndex(), result);
        // Selections made by code never raise Click, whatever they return.
        QCOMPARE(clicks.count(), 0);
    }

    // The user's click and arrow keys raise Click; code's select-string does not.
    void userSelectionRaisesClick() {
        auto* form = new Probe("frmFilmRef", log_);
        form->setDesignSize(9375, 6285);
        // The list goes on the window's client area so the window can be shown and really clicked.
        auto* list = sortedList(form->client(), {"Brazil", "Alien", "Casablanca"});
        QStringList clicked;
        connect(list, &ListBox::Click, [&] { clicked << list->Text(); });
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Brazil sorts to index 1 and is selected by code, which raises no Click.
        list->selectString(-1, "bra");
        const QRect second = list->visualRect(list->model()->index(1, 0));
        // Clicking the entry that is already selected still raises Click, which gives the first
        // Brazil in the expected list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center()); // the selected one again
        const QRect third = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        // From Casablanca at index 2 the Up arrow moves to Brazil and raises Click a third time.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(clicked, (QStringList{"Brazil", "Casablanca", "Brazil"}));
    }

    // Each entry keeps its item data through the sort, whether added one by one or many at once.
    void itemDataFollowsItsEntry() {
        QWidget parent;
        auto* list = add<ListBox>(&parent, "List1", {.at = {0, 0, 3000, 2000}});
        list->setSorted(true);
        // AddItem with a second argument gives the entry item data.
        list->AddItem(QStringLiteral("delta"), 4);
        // The batch passes its item data as a parallel list, one value per entry in the same
        // order, including an empty string with data 0.
        list->AddItems({QStringLiteral("Bravo"), QStringLiteral("alpha"), QStringLiteral("Bravo"), QString()},
                       {2, 1, 22, 0});
        // Added without data, so its ItemData is an invalid QVariant.
        list->AddItem(QStringLiteral("charlie"));
        QCOMPARE(entriesOf(list), (QStringList{"", "alpha", "Bravo", "Bravo", "charlie", "delta"}));
        QVariantList data;
        for (int i = 0; i < list->ListCount(); ++i) data << list->ItemData(i);
        // The data followed each entry through the sort: the empty string sorts first with 0, and
        // the two Bravos keep their added order with 2 before 22.
        QCOMPARE(data, (QVariantList{0, 1, 2, 22, QVariant(), 4}));
        // An index past the last entry gives an invalid QVariant and does not fail.
        QVERIFY(!list->ItemData(6).isValid());
        // Clear drops the item data too, so the next entry at index 0 carries only its own value.
        list->Clear();
        list->AddItem(QStringLiteral("echo"), 5);
        QCOMPARE(list->ItemData(0), QVariant(5));
    }

    // A list emptied and refilled shows its first entry, with nothing selected.
    void refilledListStartsAtTheTop() {
        auto* form = new Probe("frmFilmRef", log_);
        form->setDesignSize(9375, 6285);
        auto* list = sortedList(form->client(), {});
        QStringList names;
        // Names run from "Film 000" to "Film 199", with the number padded to three digits so text
        // order equals number order.
        for (int i = 0; i < 200; ++i) names << QStringLiteral("Film %1").arg(i, 3, 10, QLatin1Char('0'));
        list->AddItems(names);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        list->selectString(-1, QStringLiteral("Film 150"));
        // Selecting an entry far down scrolls the view, so the later check for a reset means
        // something.
        QVERIFY(list->verticalScrollBar()->value() > 0);
        list->Clear();
        list->AddItems(names);
        // After Clear and refilling, the view is back at the top, the first row is under the
        // view's top-left corner, and nothing is selected.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->indexAt(QPoint(2, 2)).row(), 0);
        QCOMPARE(list->ListIndex(), -1);
    }

    // Only the left button selects and clicks; the right and middle buttons do nothing.
    void onlyTheLeftButtonClicks() {
        auto* form = new Probe("frmFilmRef", log_);
        form->setDesignSize(9375, 6285);
        auto* list = sortedList(form->client(), {"Alien", "Brazil", "Casablanca"});
        QSignalSpy clicks(list, &ListBox::Click);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
        // Single and double clicks of both buttons land on the same entry as the left click below.
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mouseClick(list->viewport(), button, {}, second);
            QTest::mouseDClick(list->viewport(), button, {}, second);
        }
        // Neither button selected anything nor raised Click; only the left click that follows does
        // both.
        QCOMPARE(list->ListIndex(), -1);
        QCOMPARE(clicks.count(), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(list->Text(), QStringLiteral("Brazil"));
        QCOMPARE(clicks.count(), 1);
    }

    // Select-string does not walk the list: 100,000 entries take about as long to search as 1,000 (timed
    // against each other, so a slow or loaded machine, or a sanitizer build, does not change the outcome).
    void selectStringIsFastOnALargeList() {
        // Builds a sorted list of the given size, times 2000 prefix searches on it and can hand
        // back the last selection. It returns the elapsed time in nanoseconds.
        auto searchTime = [](int entries, QString* lastPick) {
            QWidget parent;
            auto* list = add<ListBox>(&parent, "List1", {.at = {0, 0, 3000, 2000}});
            list->setSorted(true);
            QStringList names;
            names.reserve(entries);
            for (int i = 0; i < entries; ++i)
                names << QStringLiteral("Film %1 %2").arg((i * 7919) % entries).arg(i);
            list->AddItems(names);
            // The check sits in its own void lambda because a failing QCOMPARE returns from the
            // function it is in, and that return could not compile in the outer lambda, which
            // returns a number.
            [&] { QCOMPARE(list->ListCount(), entries); }();
            QElapsedTimer timer;
            timer.start();
            // The searched prefixes are "film 0" to "film 999", in lower case, so case-blind
            // matching is part of what is timed. The last one, for i = 1999, is 1999 × 13 mod 1000
            // = 987.
            for (int i = 0; i < 2000; ++i) list->selectString(0, QStringLiteral("film %1").arg((i * 13) % 1000));
            const qint64 ns = timer.nsecsElapsed();
            if (lastPick) *lastPick = list->Text();
            return ns;
        };
        const qint64 small = searchTime(1000, nullptr);
        QString pick;
        const qint64 large = searchTime(100000, &pick);
        // The limit lets the large list take up to twenty times the small one's time plus 20 ms,
        // so a search whose time grew with the size, a hundredfold here, fails.
        QVERIFY2(large < 20 * small + 20'000'000,
                 qPrintable(QStringLiteral("%1 ms for 100,000 entries, %2 ms for 1,000")
                                .arg(large / 1e6).arg(small / 1e6)));
        // The last search was for "film 987", so the selection left on the large list must begin
        // with that prefix.
        QVERIFY(pick.startsWith(QStringLiteral("Film 987")));
    }

    // A sorted combo box: adding entries leaves the edit field alone; the user's pick raises Click.
    void comboBoxSortsAndRaisesClickOnPick() {
        QWidget parent;
        auto* combo = add<ComboBox>(&parent, "Combo1", {.at = {120, 360, 6132, 315}});
        int number = 0;
        // Item data counts up as the names are added: smith 1, Adams 2, brown 3, adams 4.
        for (const auto* name : {"smith", "Adams", "brown", "adams"}) combo->AddItem(name, ++number);
        QCOMPARE(combo->ListCount(), 4);
        QCOMPARE(combo->List(0), QStringLiteral("Adams"));
        QCOMPARE(combo->List(3), QStringLiteral("smith"));
        // Adding entries leaves the edit field empty; nothing is picked on its own.
        QCOMPARE(combo->Text(), QString());
        QStringList picked;
        connect(combo, &ComboBox::Click, [&] { picked << combo->Text() + u'=' + combo->ItemData(combo->ListIndex()).toString(); });
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        // The Down key from nothing picks Adams and then adams, which are equal without case and
        // kept in added order. Each brings its own item data, 2 and 4.
        QCOMPARE(picked, (QStringList{"Adams=2", "adams=4"})); // each entry keeps its own item data
        // Enter in the edit field picks nothing, even when the text names an entry.
        combo->setText(QStringLiteral("brown"));
        // Enter in the edit field raises no Click, although "brown" is the text of an entry.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(picked.size(), 2);
        combo->Clear();
        QCOMPARE(combo->ListCount(), 0);
        // Clear empties both the list and the edit field.
        QCOMPARE(combo->Text(), QString());
    }

    // A wheel notch over a closed drop-down picks nothing and takes no focus unless the box has the focus
    // already; with the focus it steps to the next entry, a pick like any other.
    void comboBoxTakesTheWheelOnlyWithTheFocus() {
        Form window(QStringLiteral("frmWheel"));
        window.setDesignSize(6500, 2000);
        auto* combo = add<ComboBox>(window.client(), "Combo1", {.at = {120, 360, 6132, 315}});
        // The button holds the focus at first, so the first wheel notch goes to a combo box
        // without the focus.
        auto* button = add<CommandButton>(window.client(), "cmdOUT", {.caption = "Lend It", .at = {120, 1000, 1500, 372}});
        for (const auto* name : {"Adams", "Brown"}) combo->AddItem(name);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        QStringList picked;
        connect(combo, &ComboBox::Click, [&] { picked << combo->Text(); });
        const auto notch = [&] {
            const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
            // An angle delta of -120 on the y axis is one notch toward the user, sent straight to
            // the combo box at its centre.
            QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(combo, &wheel);
        };

        notch();
        QCOMPARE(picked, QStringList());
        QCOMPARE(combo->Text(), QString());
        QCOMPARE(QApplication::focusWidget(), button);
        // WheelFocus is a set of bits, so the check is that they are not all set in the focus
        // policy; a policy without all of them means the wheel cannot hand the focus over.
        QVERIFY((combo->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus); // the wheel gives it no focus

        combo->setFocus();
        notch();
        // With the focus, one notch steps from nothing to the first entry and raises Click like
        // any other pick.
        QCOMPARE(picked, QStringList{"Adams"});
    }

    // Every separator of a menu is drawn where the table puts it, first and last ones included: it has
    // room of its own and a line that stands out from the menu.
    void menuSeparatorsAreDrawn() {
        auto* form = new Form(QStringLiteral("frmMenus"));
        // Each row is level, name and caption; a caption of "-" makes a separator, and this menu
        // puts one at the top and one at the bottom.
        form->buildMenus({{0, "mnuFileItem", "File"}, {1, "mnuFileBar0", "-"}, {1, "mnuExiteItem", "Exit"},
                          {1, "mnuFileBar", "-"}});
        QMenu* menu = form->menu(QStringLiteral("mnuFileItem"));
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage image = menu->grab().toImage();
        const QRect item = menu->actionGeometry(form->menuItem(QStringLiteral("mnuExiteItem")));
        // The menu's background is sampled just inside the left edge of the Exit item, on its
        // middle row, which is taken to be clear of the text.
        const QColor background = image.pixelColor(item.left() + 2, item.center().y());
        for (const char* name : {"mnuFileBar0", "mnuFileBar"}) {
            const QRect r = menu->actionGeometry(form->menuItem(QString::fromLatin1(name)));
            // Each separator needs at least 5 pixels of height of its own.
            QVERIFY2(r.height() >= 5, name);
            int darkest = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                darkest = std::min(darkest, qGray(image.pixel(r.center().x(), y)));
            // Its darkest pixel down the centre column has to be at least 40 grey levels darker
            // than the background.
            QVERIFY2(qGray(background.rgb()) - darkest >= 40, name);
        }
        menu->hide();
        delete form;
    }

    // ---- windows ----

    void showRunsLoadThenActivate() {
        auto* form = new Probe("frmFilmRef", log_);
        // The string-based connect matters: it only works if load is declared as a signal with
        // that exact signature.
        QSignalSpy loads(form, SIGNAL(load())); // connect by name, as the resizing control does
        QVERIFY(!form->isLoaded());
        form->Show();
        QCOMPARE(loads.count(), 1);
        // The load signal comes first, then the Load handler, then Activate, all before Show
        // returns.
        QCOMPARE(log_, (QStringList{"frmFilmRef.load", "frmFilmRef.Load", "frmFilmRef.Activate"}));
        QVERIFY(form->isLoaded());
        QVERIFY(form->isVisible());
        QCOMPARE(Form::loadedForms(), 1);
        form->Show(); // already loaded and active: nothing runs again
        // A second Show on a loaded, active window adds nothing to the log.
        QCOMPARE(log_.size(), 3);
    }

    void modalShowReturnsAfterUnloadAndReactivatesOwner() {
        auto* owner = new Probe("frmFilmRef", log_);
        owner->Show();
        auto* about = new Probe("frmAbout", log_);
        // Unload is queued and not called at once, so it runs from the modal event loop once
        // ShowModal is under way. That is what ShowModal must return from.
        about->onActivate = [about] {
            QMetaObject::invokeMethod(about, [about] { about->Unload(); }, Qt::QueuedConnection);
        };
        about->ShowModal();
        log_ << "returned";
        // Unloading the modal window activates its owner again before ShowModal returns, so the
        // owner's Activate comes before "returned".
        QCOMPARE(log_, (QStringList{"frmFilmRef.load", "frmFilmRef.Load", "frmFilmRef.Activate", "frmAbout.load",
                                    "frmAbout.Load", "frmAbout.Activate", "frmAbout.Unload", "frmFilmRef.Activate",
                                    "returned"}));
        QCOMPARE(Form::loadedForms(), 1);
        QCOMPARE(Form::activeForm(), owner);
        // One window is still loaded, so the program must not end.
        QCOMPARE(programEnds_, 0);
    }

    // Moving on: the target loads inside Show, then this window unloads; the program goes on.
    void navigationKeepsProgramRunning() {
        auto* a = new Probe("frmFilmRef", log_);
        a->Show();
        auto* b = new Probe("frmFormat", log_);
        b->Show();
        a->Unload();
        // mid(3) skips a's three entries: b loads and activates in full inside Show, and a unloads
        // after that.
        QCOMPARE(log_.mid(3), (QStringList{"frmFormat.load", "frmFormat.Load", "frmFormat.Activate",
                                           "frmFilmRef.Unload"}));
        QCOMPARE(programEnds_, 0);
        QVERIFY(!a->isVisible());
        b->Unload();
        // Unloading the last loaded window calls the program-end hook, once.
        QCOMPARE(programEnds_, 1);
        QCOMPARE(Form::loadedForms(), 0);
    }

    // A window built where the last active one stood in memory is a new window: showing it runs its
    // Activate, whether the old one was unloaded or deleted while it was still the active one.
    void newWindowAtTheAddressOfTheLastActiveIsActivated_data() {
        QTest::addColumn<bool>("unloadFirst");
        QTest::newRow("unloaded, then deleted") << true;
        QTest::newRow("deleted while active") << false;
    }
    void newWindowAtTheAddressOfTheLastActiveIsActivated() {
        QFETCH(bool, unloadFirst);
        auto* keep = new Probe("frmFilmRef", log_); // keeps the program running meanwhile
        keep->Show();
        Probe* reused = nullptr;
        // Up to 20 tries to get the allocator to hand a new window the address of the old active
        // one, since reuse is likely but not certain.
        for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
            auto* old = new Probe("frmFormat", log_);
            old->Show();
            QCOMPARE(Form::activeForm(), old);
            const void* address = old;
            if (unloadFirst) {
                old->Unload();
                // Unload only schedules the deletion, so posted deletions are flushed here to free
                // the address before the next allocation.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                delete old;
            }
            auto* fresh = new Probe("frmType", log_);
            // Only an object at the very same address tests this case; one at any other address is
            // deleted and the loop tries again.
            if (static_cast<const void*>(fresh) == address)
                reused = fresh;
            else
                delete fresh;
        }
        if (!reused) QSKIP("the allocator gave the new window another address");
        log_.clear();
        reused->Show();
        // A window at the address of the last active one still gets its full load and Activate
        // sequence.
        QCOMPARE(log_, (QStringList{"frmType.load", "frmType.Load", "frmType.Activate"}));
        QCOMPARE(Form::activeForm(), reused);
    }

    void closeBoxUnloadsAndCancelKeepsForm() {
        auto* form = new Probe("frmBor", log_);
        form->cancelUnload = 1;
        form->Show();
        // A cancelled unload makes close() return false, and the window stays loaded and on
        // screen.
        QVERIFY(!form->close());
        QVERIFY(form->isLoaded());
        QVERIFY(form->isVisible());
        QCOMPARE(programEnds_, 0);
        form->cancelUnload = 0;
        // The QPointer clears itself once the window is deleted, which shows that the accepted
        // close leads to its deletion.
        QPointer<Probe> alive(form);
        form->close();
        QVERIFY(!form->isLoaded());
        // Both the cancelled close and the accepted one ran the Unload handler.
        QCOMPARE(log_.count("frmBor.Unload"), 2);
        QCOMPARE(programEnds_, 1);
        // The deletion is deferred, so posted deletions must be flushed before the pointer can
        // read as null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    void outerGeometryInTwips() {
        auto* form = new Probe("frmScreenDefault", log_);
        form->buildMenus({{0, "mnuFileItem", "&File"}, {1, "mnuExiteItem", "E&xit"}});
        // The design size sets the inside, ScaleWidth by ScaleHeight, in twips.
        form->setDesignSize(9375, 6585);
        QCOMPARE(form->ScaleWidth(), 9375.0f);
        QCOMPARE(form->ScaleHeight(), 6585.0f);
        // Each setter changes its own dimension at once, also before the window is shown.
        form->setHeight(6975);
        form->setLeft(1500);
        form->setTop(900);
        form->setWidth(9495);
        QCOMPARE(form->Height(), 6975.0f);
        QCOMPARE(form->Left(), 1500.0f);
        QCOMPARE(form->Top(), 900.0f);
        QCOMPARE(form->Width(), 9495.0f);
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Showing the window keeps the outer size and place set before, in twips.
        QCOMPARE(form->Left(), 1500.0f);
        QCOMPARE(form->Width(), 9495.0f);
        QCOMPARE(form->Height(), 6975.0f);
        // The four-argument Move sets the place and the outer size in one call.
        form->Move(0, 300, 6000, 4500);
        QCOMPARE(form->Top(), 300.0f);
        QCOMPARE(form->Height(), 4500.0f);
        // The outer height includes the menu bar, so the inside height is smaller.
        QVERIFY(form->ScaleHeight() < 4500.0f); // the menu bar takes its part
    }

    // A window shown where it would not lie whole on the screen is moved onto it, and made no larger than
    // the screen unless its border is fixed; once shown it goes where it is put.
    void windowsAreShownWhole_data() {
        QTest::addColumn<QRect>("placed"); // pixels, relative to the screen's area
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QRect>("shown");
        // Rows are in pixels relative to the first screen area's origin, so they hold on any
        // screen size.
        const QSize area = screenAreas().first().size();
        QTest::newRow("whole") << QRect(10, 20, 300, 200) << false << QRect(10, 20, 300, 200);
        // Pushed right to x 0 and up so that the bottom of its 200-pixel height is at the area's
        // bottom.
        QTest::newRow("partly off") << QRect(-50, area.height() - 100, 300, 200) << false
                                    << QRect(0, area.height() - 200, 300, 200);
        // Too wide: narrowed to the area's width and moved to x 0, while the height stays as it
        // is.
        QTest::newRow("larger") << QRect(40, 40, area.width() + 100, 200) << false << QRect(0, 40, area.width(), 200);
        // With a fixed border the too-wide window keeps its width and is only moved to x 0.
        QTest::newRow("larger, fixed border") << QRect(40, 40, area.width() + 100, 200) << true
                                              << QRect(0, 40, area.width() + 100, 200);
    }
    void windowsAreShownWhole() {
        QFETCH(QRect, placed);
        QFETCH(bool, fixed);
        QFETCH(QRect, shown);
        const QPoint origin = screenAreas().first().topLeft();
        auto* form = new Probe("frmAbout", log_);
        if (fixed) form->setBorderStyle(Form::Border::FixedDialog);
        // Twips are built from pixels with the conversion helpers so the pixel rectangle comes out
        // exactly.
        form->Move(pixelsToTwipsX(origin.x() + placed.x()), pixelsToTwipsY(origin.y() + placed.y()),
                   pixelsToTwipsX(placed.width()), pixelsToTwipsY(placed.height()));
        form->Show();
        // frameGeometry includes the border, so the check covers the whole outer window.
        QCOMPARE(form->frameGeometry(), shown.translated(origin));
        // Once shown it goes where it is put, even half off the screen; only the place is given,
        // and the size is kept.
        form->Move(pixelsToTwipsX(origin.x() - 50), pixelsToTwipsY(origin.y()));
        QCOMPARE(form->frameGeometry().topLeft(), origin - QPoint(50, 0));
    }

    // With two screens side by side, a window stays on the screen it lies on: kept whole on the one it
    // overlaps most, and on the first (primary) one where it overlaps none.
    void windowsStayOnTheirScreen_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("shown");
        // Screens: the first is 1280 by 1024 at the origin, and the second is 1920 by 1080 to its
        // right.
        QTest::newRow("on the second") << QRect(1400, 100, 633, 465) << QRect(1400, 100, 633, 465);
        // 80 pixels lie on the first screen and 553 on the second, so it is kept on the second and
        // pushed right to its left edge at 1280.
        QTest::newRow("mostly on the second") << QRect(1200, 100, 633, 465) << QRect(1280, 100, 633, 465);
        // 380 pixels lie on the first screen and 253 on the second, so it is pulled left until its
        // right edge is at 1280: 1280 − 633 = 647.
        QTest::newRow("mostly on the first") << QRect(900, 100, 633, 465) << QRect(647, 100, 633, 465);
        // Larger than the screen it mostly lies on, so it is cut to that screen's 1920 by 1080, at
        // the screen's origin.
        QTest::newRow("larger than the second") << QRect(1300, 0, 2000, 1200) << QRect(1280, 0, 1920, 1080);
        // Below both screens, so it goes to the first one and is lifted until its bottom is at
        // 1024: 1024 − 465 = 559.
        QTest::newRow("on neither") << QRect(100, 1100, 633, 465) << QRect(100, 559, 633, 465);
    }
    void windowsStayOnTheirScreen() {
        QFETCH(QRect, window);
        QFETCH(QRect, shown);
        QCOMPARE(keptWhole(window, {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)}), shown);
    }

    void controlsSitAtTheirTwipPlaces() {
        auto* form = new Probe("frmFilmRef", log_);
        auto* frame = add<Frame>(form->client(), "framePNScroll",
                                 {.caption = "Film Names", .at = {180, 2916, 7312, 2640}, .fore = 0xFF});
        auto* list = add<ListBox>(frame, "List1", {.at = {204, 276, 6936, 2200}});
        auto* button = add<CommandButton>(form->client(), "cmdOUT",
                                          {.caption = "Lend It", .at = {7560, 3405, 1700, 400},
                                           .font = {"MS Sans Serif", 9.75, Bold}, .enabled = false});
        QCOMPARE(list->parentWidget(), frame);
        // Pixels are the truth (twips / 15, rounded); twips are read back from them.
        QCOMPARE(list->geometry(), QRect(14, 18, 462, 147));
        // Read back as pixels times 15, so 14 gives 210 and 462 gives 6930, not the design's 204
        // and 6936.
        QCOMPARE(list->Left(), 210.0f);
        QCOMPARE(list->Width(), 6930.0f);
        // The frame's top of 2916 twips is 194 pixels, which reads back as 2910.
        QCOMPARE(frame->Top(), 2910.0f);
        // 7560 → 504, 3405 → 227, 1700 → 113 and 400 → 27.
        QCOMPARE(button->geometry(), QRect(504, 227, 113, 27));
        button->setWidth(1500);
        // 1500 twips is exactly 100 pixels.
        QCOMPARE(button->width(), 100);
        QVERIFY(!button->Enabled());
        QVERIFY(button->FontBold());
        QCOMPARE(button->Caption(), QStringLiteral("Lend It"));
        QCOMPARE(frame->ForeColor(), ColorValue(0xFF));
        // The frame's caption colour stays on the caption; a disabled button's text is greyed.
        QVERIFY(list->palette().color(QPalette::WindowText) != QColor(Qt::red));
        QVERIFY(button->palette().color(QPalette::Disabled, QPalette::ButtonText) !=
                button->palette().color(QPalette::Active, QPalette::ButtonText));
        QCOMPARE(form->findChild<CommandButton*>("cmdOUT"), button);
    }

    // A frame's border starts at the middle of its caption: the top line runs through the caption, broken
    // behind its text, so a box placed at the top of the frame's inside (the Auto Find box) is clear of it.
    void frameBorderRunsThroughItsCaption() {
        QWidget window;
        auto* frame = add<Frame>(&window, "frameAutoFind", {.caption = "Auto Find Record", .at = {180, 5600, 7312, 600}});
        auto* box = add<TextBox>(frame, "txtAutoFind", {.at = {204, 200, 6940, 288}});
        const QImage image = frame->grab().toImage();
        const QColor face = frame->palette().color(QPalette::Window);
        // The top line: the first row that is not the frame's face, in a column past the caption.
        int line = 0;
        while (line < image.height() && image.pixelColor(image.width() - 20, line) == face) ++line;
        // The top line has to lie above the text box, or the box would cover it.
        QVERIFY2(line < box->y(), qPrintable(QStringLiteral("top line at %1, box at %2").arg(line).arg(box->y())));
        // The caption's ink above that line, and the columns it takes.
        int inkLeft = image.width(), inkRight = -1;
        // Every pixel above the line that is not the face is taken as caption ink, and its left
        // and right columns are recorded.
        for (int y = 0; y < line; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != face) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        QVERIFY(inkRight > inkLeft);
        bool inkBelow = false;
        // Caption ink below the line, within one font height, shows that the line runs through the
        // caption and not above it.
        for (int y = line + 1; y < QFontMetrics(frame->font()).height(); ++y)
            for (int x = inkLeft; x <= inkRight; ++x) inkBelow |= image.pixelColor(x, y) != face;
        QVERIFY(inkBelow);
        // The line runs to the left of the caption and stops short of it.
        QVERIFY(image.pixelColor(inkLeft - 6, line) != face);
        QCOMPARE(image.pixelColor(inkLeft - 1, line), face);
        // The caption is still the frame's name for assistive tools.
        QCOMPARE(QAccessible::queryAccessibleInterface(frame)->text(QAccessible::Name), QStringLiteral("Auto Find Record"));
    }

    // A label is drawn on its container's back colour unless its design gives one of its own.
    void labelsAreDrawnOnTheirContainer_data() {
        QTest::addColumn<uint>("frameBack");
        QTest::addColumn<uint>("labelBack");
        QTest::addColumn<uint>("shown"); // the label's BackColor and the colour it is drawn on
        // With neither colour given, the label reports the button face colour and is drawn on it.
        QTest::newRow("both default") << uint(DefaultColor) << uint(DefaultColor) << uint(vbButtonFace);
        QTest::newRow("coloured frame") << 0xC0FFFFu << uint(DefaultColor) << 0xC0FFFFu;
        QTest::newRow("coloured label") << 0xC0FFFFu << 0xFFC0C0u << 0xFFC0C0u;
    }
    void labelsAreDrawnOnTheirContainer() {
        QFETCH(uint, frameBack);
        QFETCH(uint, labelBack);
        QFETCH(uint, shown);
        QWidget window;
        auto* frame = add<Frame>(&window, "FrameRecordResults",
                                 {.caption = "Current Record Results", .at = {180, 800, 9012, 2064}, .back = frameBack});
        auto* label = add<Label>(frame, "lblFilmName", {.caption = "Film Name", .at = {60, 1000, 1360, 240}, .back = labelBack});
        QCOMPARE(label->BackColor(), ColorValue(shown));
        const QImage image = frame->grab().toImage();
        // Two pixels inside the label's bottom-right corner, right of its text, is only its
        // background.
        const QPoint blank = label->geometry().bottomRight() - QPoint(2, 2); // right of the caption's text
        QCOMPARE(image.pixelColor(blank), toQColor(shown));
        // Four pixels past the label's right edge lies the frame, which must show the frame's own
        // back colour.
        QCOMPARE(image.pixelColor(label->geometry().bottomRight() + QPoint(4, 0)), toQColor(frame->BackColor()));
    }

    // A label shows its whole caption: one its font draws wider than the box (or, on several lines, taller)
    // is drawn in that font narrowed, and where narrowing is not enough, made smaller; one that fits keeps
    // the font. Line ends in a caption start a new line, one for CR LF, as a lone CR or LF does.
    void labelsShowTheirWholeCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("width");  // twips
        QTest::addColumn<double>("height"); // twips
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("drawn"); // "own", "narrowed" or "smaller"
        QTest::addColumn<int>("lines");
        const QString sentence = QStringLiteral("Zantiv Video Library window position and size have been set to the default.");
        QTest::newRow("fits") << "Film Name" << 1360.0 << 240.0 << false << "own" << 1;
        QTest::newRow("a little too wide") << sentence << 6000.0 << 252.0 << false << "narrowed" << 1;
        QTest::newRow("far too wide") << sentence << 2000.0 << 252.0 << false << "smaller" << 1;
        QTest::newRow("too many lines") << sentence + u' ' + sentence << 3000.0 << 615.0 << true << "smaller" << 3;
        // CR LF, and the lone CR that follows, each start just one new line, which gives three
        // lines, and the box is large enough to keep its own font.
        QTest::newRow("line ends") << "The file C:\\kobu.mdb already exists.\r\nDo you want to overwrite it?\rYes or No"
                                   << 6495.0 << 800.0 << true << "own" << 3;
    }
    void labelsShowTheirWholeCaption() {
        QFETCH(QString, caption);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, wrap);
        QFETCH(QString, drawn);
        QFETCH(int, lines);
        QWidget window;
        auto* label = add<Label>(&window, "Label1", {.caption = caption, .at = {0, 0, width, height},
                                                     .font = {"MS Sans Serif", 9.75, Regular}});
        label->setWordWrap(wrap);
        // drawnFont is the font the label actually draws in, which may differ from the font it was
        // given.
        const QFont own = label->font(), font = label->drawnFont();
        QCOMPARE(drawn == QLatin1String("own"), font == own);
        QCOMPARE(drawn == QLatin1String("smaller"), font.pointSizeF() < own.pointSizeF());
        // A narrowed font has a stretch from 75 up to but not including 100; a smaller one also
        // has a lower point size.
        if (drawn != QLatin1String("own")) QVERIFY(font.stretch() < 100 && font.stretch() >= 75);

        QString text = caption;
        // The line ends are brought down to LF the way the label reads them, so the measurement
        // below sees the same lines.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        const QRectF needed = QFontMetricsF(font).boundingRect(QRectF(label->contentsRect()),
                                                               wrap ? Qt::TextWordWrap : 0, text);
        // Measured in the drawn font, the text must fit the label's width, and with several lines
        // also its height.
        QVERIFY2(needed.width() <= label->width(), qPrintable(QString::number(needed.width())));
        if (lines > 1) QVERIFY2(needed.height() <= label->height(), qPrintable(QString::number(needed.height())));

        // The lines drawn: runs of pixel rows with ink.
        const QImage image = label->grab().toImage();
        // The bottom-right pixel is taken as the background, which assumes no ink reaches that
        // corner.
        const QColor back = image.pixelColor(image.width() - 1, image.height() - 1);
        int runs = 0;
        bool inked = false;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixelColor(x, y) != back;
            // A line is counted each time a row with ink follows a row without, so gaps between
            // lines separate the runs.
            if (ink && !inked) ++runs;
            inked = ink;
        }
        QCOMPARE(runs, lines);
    }

    void colourValues_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QColor>("colour");
        // Plain values hold the bytes as blue, green and red from the high byte down, so 0xFF0000
        // is blue and 0xFF is red.
        QTest::newRow("blue") << 0xFF0000u << QColor(0, 0, 255);
        QTest::newRow("red") << 0xFFu << QColor(255, 0, 0);
        QTest::newRow("light red") << 0xC0C0FFu << QColor(255, 192, 192);
        QTest::newRow("purple") << 0x800080u << QColor(128, 0, 128);
        // The values with the high bit set, as in the rows below, are mapped to roles of the
        // application palette, not to fixed colours.
        QTest::newRow("window background")
            << 0x80000005u << QApplication::palette().color(QPalette::Base);
        QTest::newRow("window text") << 0x80000008u << QApplication::palette().color(QPalette::Text);
        QTest::newRow("button face") << 0x8000000Fu << QApplication::palette().color(QPalette::Button);
    }
    void colourValues() {
        QFETCH(uint, value);
        QFETCH(QColor, colour);
        QCOMPARE(toQColor(value), colour);
        QWidget parent;
        auto* box = add<TextBox>(&parent, "txtInOut", {.back = value});
        // BackColor returns the value it was given, with the high bit kept, and the palette's Base
        // role shows what it maps to.
        QCOMPARE(box->BackColor(), ColorValue(value));
        QCOMPARE(box->palette().color(QPalette::Base), colour);
    }

    void windowsFontsMapToInstalledOnes() {
        // The requested families resolve to the installed ones named in each comparison; the last
        // row checks only that the bold weight survives.
        QCOMPARE(QFontInfo(toQFont({"MS Sans Serif", 9.75, Bold})).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(toQFont({"Arial", 9})).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(toQFont({"Times New Roman", 13.5})).family(), QStringLiteral("Liberation Serif"));
        QVERIFY(QFontInfo(toQFont({"Arial Black", 16.5, Bold})).weight() >= QFont::Bold);
    }

    void escapeClicksTheCancelButton() {
        auto* form = new Probe("frmAbout", log_);
        auto* ok = add<CommandButton>(form->client(), "cmdOK", {.caption = "OK", .at = {4200, 3000, 1260, 345}});
        // A cancel button is clicked by Escape anywhere in its window.
        ok->setCancel(true);
        connect(ok, &CommandButton::Click, form, &Form::Unload);
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // The key is sent to the window, not to the button, and its Click, wired to Unload,
        // unloads the window.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!form->isLoaded());
    }

    // ---- menus ----

    void menusFromTheirTable() {
        auto* form = new Probe("frmFilmRef", log_);
        // Level 0 rows are top-level menus, and each row of a deeper level goes under the last row
        // one level up.
        form->buildMenus({
            {0, "mnuFileItem", "&File"},
            {1, "mnuFileBar0", "-"},
            {1, "mnuExiteItem", "E&xit"},
            {1, "mnuFileBar", "-"},
            {0, "mnuMenuItem", "&Menu"},
            {1, "mnuMaintenanceItem", "&Maintenance"},
            {2, "mnuBorrMaintItem", "&Borrower Maintenance"},
            {2, "mnuVideoFormatItem", "&Format Maintenance"},
            {0, "mnuHelpItem", "&Help"},
            {1, "mnuAboutItem", "&About"},
        });
        QMenu* file = form->menu("mnuFileItem");
        QVERIFY(file);
        // Two separators and Exit: separators are actions of the menu too.
        QCOMPARE(file->actions().size(), 3);
        QVERIFY(form->menuItem("mnuFileBar0")->isSeparator());
        QCOMPARE(file->actions().at(1), form->menuItem("mnuExiteItem"));
        // The submenu is the parent of its own menu action, not the menu that holds it.
        QCOMPARE(form->menu("mnuMaintenanceItem")->menuAction()->parent(), form->menu("mnuMaintenanceItem"));
        QVERIFY(form->menu("mnuMenuItem")->actions().contains(form->menu("mnuMaintenanceItem")->menuAction()));
        QCOMPARE(form->menu("mnuMaintenanceItem")->actions().size(), 2);
        QCOMPARE(form->menuItem("mnuBorrMaintItem")->text(), QStringLiteral("&Borrower Maintenance"));

        int clicks = 0;
        form->onMenuClick("mnuBorrMaintItem", [&] { ++clicks; });
        // Triggering the action runs the handler registered for that name.
        form->menuItem("mnuBorrMaintItem")->trigger();
        QCOMPARE(clicks, 1);

        // PopupMenu hands the menu to the hook set in init, and does not open it.
        form->PopupMenu(form->menu("mnuMenuItem"));
        QCOMPARE(popups_, (QList<QMenu*>{form->menu("mnuMenuItem")}));
    }

    // ---- errors in handlers ----

    // An untrapped error in a Click handler: the error box, then the end, which unwinds to the outermost
    // handler - for a click made in code without unwinding through the toolkit's own frames.
    void untrappedErrorInClickIsReportedAndEnds_data() {
        QTest::addColumn<bool>("fromCode");
        QTest::newRow("user's click") << false;
        QTest::newRow("click made by a handler") << true;
    }
    void untrappedErrorInClickIsReportedAndEnds() {
        QFETCH(bool, fromCode);
        QList<MsgBoxCall> boxes;
        // Stands in for the message box, records every call and answers OK.
        setMsgBoxResponder([&](const MsgBoxCall& call) {
            boxes << call;
            return int(vbOK);
        });
        bool ended = false;
        setEndHook([&] { ended = true; });
        auto* form = new Probe("frmFilmRef", log_);
        auto* button = add<CommandButton>(form->client(), "cmdIN", {.caption = "Return It", .at = {0, 0, 1700, 400}});
        bool afterError = false, afterHandler = false;
        // The first handler throws a runtime error; the second is connected to the same signal and
        // must not run after it.
        connect(button, &CommandButton::Click, [&] { throw RuntimeError(3021, QStringLiteral("No current record.")); });
        connect(button, &CommandButton::Click, [&] { afterError = true; });
        form->Show();
        if (fromCode)
            runHandler([&] {
                // The nested runHandler stands for a handler that clicks a button in code. The
                // error must pass through it and go on to the outer one, so the line after it does
                // not run either.
                runHandler([&] { button->click(); });
                afterHandler = true; // the end goes on from the handler that clicked
            });
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(ended);
        QVERIFY(!afterError);
        QVERIFY(!afterHandler);
        QCOMPARE(boxes.size(), 1);
        // One error box, with the error number and message laid out with CR LF pairs and shown
        // with the critical icon.
        QCOMPARE(boxes[0].text, QStringLiteral("Run-time error '3021':\r\n\r\nNo current record."));
        QCOMPARE(boxes[0].flags, int(vbCritical));
    }
};

QTEST_MAIN(TestForms)
#include "test_forms.moc"
