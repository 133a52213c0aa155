// The Video Maintenance screen: its record boxes, the format and genre pick lists, the cost box, the
// checks of a save and the field-by-field write, on small fixtures.
#include "core/formats.h"
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "maintenance/frmVideoMaint.h"
#include "maintenance/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "support/fixtures.h"

#include <QDate>
#include <QtTest>

using namespace testing;
using namespace platform;

namespace {
const QString kVideo = QStringLiteral("frmVideoMaint");
const char* const kNineBoxes[] = {"txtRefNumber", "txtPurDate", "txtCost",     "txtFormat",  "txtFilmType",
                                  "txtInOut",     "txtFilmName", "txtLeadActor", "txtSupActor"};
} // namespace

class VideoMaintTest : public QObject {
    Q_OBJECT

    ResizerRegistration registration;
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<MsgBoxScript> boxes;
    std::unique_ptr<EndRecorder> end;
    Form* screen = nullptr;

    template <class T> T* get(const char* name) {
        T* w = screen->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    ListBox* list() { return get<ListBox>("List1"); }
    TextBox* box(const char* name) { return get<TextBox>(name); }
    CommandButton* button(const char* name) { return get<CommandButton>(name); }
    QString db(const QString& sql) { return folder->sqlite(QStringLiteral("kobu.mdb"), sql); }
    QString mode() { return get<Label>("lblSelectRecord")->Caption(); }
    QStringList texts() const {
        QStringList all;
        for (const MsgBoxCall& call : boxes->calls()) all << call.text;
        return all;
    }

    // An empty database with the formats and genres the pick lists offer, and the films given.
    void database(const QString& films = QString()) {
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        db(QStringLiteral("INSERT INTO VFORMAT VALUES ('VHS'),('DVD'),('Blu-ray'),(NULL);"
                          "INSERT INTO FTYPE VALUES ('Drama'),('Action'),('Comedy');"));
        if (!films.isEmpty()) db(films);
    }
    void open() {
        kobu::screens::show(kVideo);
        screen = kobu::screens::loaded(kVideo);
        QVERIFY(screen);
    }
    void clickEntry(const QString& name) {
        ListBox* l = list();
        int row = -1;
        for (int i = 0; i < l->ListCount(); ++i)
            if (l->List(i) == name) row = i;
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex index = l->model()->index(row, 0);
        l->scrollTo(index);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(index).center());
        QCOMPARE(l->Text(), name);
    }
    void press(const char* name) { QTest::mouseClick(box(name), Qt::LeftButton); }
    void pick(const char* comboName, const QString& entry) {
        auto* combo = get<ComboBox>(comboName);
        const int i = combo->findText(entry);
        QVERIFY2(i >= 0, qPrintable(entry));
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    QStringList comboEntries(const char* comboName) {
        QStringList all;
        auto* combo = get<ComboBox>(comboName);
        for (int i = 0; i < combo->ListCount(); ++i) all << combo->List(i);
        return all;
    }

  private slots:
    void init() {
        folder = std::make_unique<ProgramFolder>();
        boxes = std::make_unique<MsgBoxScript>();
        end = std::make_unique<EndRecorder>();
        Form::setProgramEndHook([] {});
        kobu::screens::clear();
        kobu::lending::registerScreens();
        kobu::maintenance::registerScreens();
        ZantivGlobals::ResetForTests();
        screen = nullptr;
    }
    void cleanup() {
        if (auto* f = kobu::screens::loaded(kVideo)) f->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        end.reset();
        boxes.reset();
        folder.reset();
    }

    void layout() {
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, F_NAME, F_IO) VALUES (1, 'Alpha', -1)"));
        open();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Zantiv Video Library - Video Maintenance"));
        QCOMPARE(get<Label>("lblVideoMant")->Caption(), QStringLiteral("Video Maintenance"));
        QCOMPARE(mode(), QStringLiteral("Selecting Record"));
        QCOMPARE(ZantivGlobals::MessageTitle, QStringLiteral("Video Maintenance"));
        for (const char* name : kNineBoxes) {
            TextBox* b = box(name);
            QVERIFY2(b->Locked(), name);
            QVERIFY2(b->ToolTipText().isEmpty(), name);
            QCOMPARE(b->parentWidget(), get<Frame>("FrameRecordResults"));
            const QString label = QStringLiteral("lbl") + QString::fromLatin1(name).mid(3);
            QCOMPARE(get<Label>(label.toLatin1().constData())->buddy(), b);
        }
        QCOMPARE(get<Label>("lblCost")->Caption(), QStringLiteral("Cost Price "));
        QCOMPARE(get<Label>("lblInOut")->Caption(), QStringLiteral("Film In/Out "));
        QCOMPARE(list()->ToolTipText(), QStringLiteral("Click on an item to select it."));
        QVERIFY(box("txtAutoFind")->ToolTipText().startsWith(QStringLiteral("Type in a letter to start a search")));
        QCOMPARE(box("txtFormat")->MousePointer(), int(PointerDefault));
        for (const char* frame : {"Frame1", "Frame2"}) QVERIFY(!get<Frame>(frame)->isVisibleTo(screen));
        QCOMPARE(get<Frame>("Frame2")->Caption(), QStringLiteral("Select Video Format from the list"));
        QCOMPARE(get<Frame>("Frame1")->Caption(), QStringLiteral("Select Film Type from the list"));
        QCOMPARE(list()->ListCount(), 1);
    }

    // A viewed film: the boxes as stored, the in/out box light red for a film that is out; a row copied
    // from an earlier database with Nulls is shown too.
    void viewing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("shown"); // the nine boxes in the order kNineBoxes lists them
        QTest::addColumn<uint>("inOutColour");
        QTest::newRow("in") << "Alpha" << QStringList{"1", kobu::shortDate(QDate(2001, 2, 3)), "1,234.50", "DVD", "Drama", "IN", "Alpha", "A Lead", ""}
                            << uint(vbTitleBarText);
        QTest::newRow("out") << "Bravo" << QStringList{"2", kobu::shortDate(QDate(2002, 3, 4)), "9.00", "VHS", "Action", "OUT", "Bravo", "", "B Sup"}
                             << uint(0xC0C0FF);
        QTest::newRow("nulls") << "Charlie" << QStringList{"3", "", "0.00", "", "", "OUT", "Charlie", "", ""} << uint(0xC0C0FF);
    }
    void viewing() {
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        QFETCH(uint, inOutColour);
        database(QStringLiteral(
            "INSERT INTO FILMREF (REF_NUMBER, PURCH_DATE, V_FORMAT, F_TYPE, F_NAME, LEAD_ACTOR, SUP_ACTOR, COST, F_IO) VALUES "
            "(1, '2001-02-03', 'DVD', 'Drama', 'Alpha', 'A Lead', NULL, 1234.5, -1),"
            "(2, '2002-03-04', 'VHS', 'Action', 'Bravo', '', 'B Sup', 9, 0),"
            "(3, NULL, NULL, NULL, 'Charlie', NULL, NULL, NULL, NULL)"));
        open();
        clickEntry(name);
        QCOMPARE(mode(), QStringLiteral("Viewing Current Record"));
        for (int i = 0; i < 9; ++i) QCOMPARE(box(kNineBoxes[i])->Text(), shown[i]);
        QCOMPARE(box("txtInOut")->BackColor(), ColorValue(inOutColour));
        QVERIFY(!ZantivGlobals::RecordActive);
        // While viewing, a press on the format or genre box opens nothing.
        press("txtFormat");
        press("txtFilmType");
        QVERIFY(!get<Frame>("Frame2")->isVisibleTo(screen));
        QVERIFY(!get<Frame>("Frame1")->isVisibleTo(screen));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!end->ended());
    }

    void keyInFormatOrGenreBox() {
        database(QStringLiteral("INSERT INTO FILMREF (REF_NUMBER, V_FORMAT, F_TYPE, F_NAME, F_IO) VALUES (1, 'DVD', 'Drama', 'Alpha', -1)"));
        open();
        clickEntry(QStringLiteral("Alpha"));
        for (const char* name : {"txtFormat", "txtFilmType"}) {
            boxes->clear();
            QTest::keyClick(box(name), Qt::Key_X);
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, QStringLiteral("Click The Box To Select From The List!\r\nClick OK Button To Return."));
            QCOMPARE(boxes->last().flags, int(vbCritical));
        }
        QCOMPARE(box("txtFormat")->Text(), QStringLiteral("DVD"));
        QCOMPARE(box("txtFilmType")->Text(), QStringLiteral("Drama"));
    }

    void costNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("grouped") << "1,234.50" << true << 1234.5;
        QTest::newRow("fraction") << ".5" << true << 0.5;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("separator alone") << "," << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("many separators") << "1,2,3.4.5" << false << 0.0;
        QTest::newRow("beyond the currency field") << "99999999999999999999" << false << 0.0;
    }
    void costNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        const std::optional<double> cost = kobu::costFromText(text);
        QCOMPARE(cost.has_value(), number);
        if (number) QCOMPARE(*cost, value);
    }
};

QTEST_MAIN(VideoMaintTest)
#include "test_videomaint.moc"
