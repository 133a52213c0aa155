// The screen frame, on two test screens of its own: the load sequence, the shared geometry, navigation,
// the geometry write on unload and Exit, the menu bars.
#include "core/frame.h"
#include "core/globals.h"
#include "core/screens.h"
#include "support/fixtures.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

using namespace testing;
using namespace ZantivGlobals;

namespace {

// The overridden hooks append to this log in call order; init() clears it so each test sees only
// its own events.
QStringList g_events; // what the test screens did, in order

// A ScreenForm whose hooks record their order in g_events and count geometry writes and
// activations, so tests can check what the frame calls and how often.
class TestScreen : public kobu::ScreenForm {
  public:
    // The title is a fixed prefix plus the name; firstScreenReadsTheRow checks that the frame
    // copies it into MessageTitle.
    explicit TestScreen(const QString& name, kobu::MenuBar bar = kobu::MenuBar::VideoMaintenance)
        : ScreenForm(kobu::ScreenDesign{name, QStringLiteral("Zantiv Video Library - ") + name, 9375, 6285, bar,
                                        {{QStringLiteral("Data11"), QStringLiteral("Settings")}}}) {}
    int writes = 0;
    int activations = 0;

  protected:
    // The base runs first, so the log entry follows the read of the row.
    void LoadGeometryRow() override {
        ScreenForm::LoadGeometryRow();
        g_events << objectName() + QStringLiteral(" load");
    }
    void InitialiseScreen() override { g_events << objectName() + QStringLiteral(" init"); }
    // Logged before the base unload runs, so the entry marks where the unload starts in the
    // sequence.
    void UnloadScreen() override {
        g_events << objectName() + QStringLiteral(" unload");
        ScreenForm::UnloadScreen();
    }
    // Counted so tests can show the row is written exactly once on close or Exit, and not at all
    // for About or Contents.
    void WriteGeometry() override {
        ++writes;
        ScreenForm::WriteGeometry();
    }
    // Replaces the base activation with a counter, which shows when focus comes back from a modal
    // window.
    void Form_Activate() override { ++activations; }
};

// A modal window that closes itself as soon as it is shown.
class ClosingWindow : public platform::Form {
  public:
    explicit ClosingWindow(const QString& name) : Form(name) { setDesignSize(3000, 2000); }

  protected:
    // Unload is queued with a zero-delay timer instead of being called here, so the window closes
    // from the event loop after activation has returned.
    void Form_Activate() override {
        QTimer::singleShot(0, this, [this] { Unload(); });
    }
};

} // namespace

// Each test runs against a scratch program folder holding an empty kobu.mdb. The program-end hook
// only counts its calls, so tests can check whether a screen ended the program.
class FrameTest : public QObject {
    Q_OBJECT

    ResizerRegistration registration;
    std::unique_ptr<ProgramFolder> folder;
    int programEnds = 0;

    // The fixture's sqlite output joins the fields with '|', for example
    // 6975.0|1500.0|1200.0|9495.0.
    QString row() const {
        return folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT USER_H, USER_L, USER_T, USER_W FROM Settings"));
    }
    void setRow(double h, double l, double t, double w) {
        folder->sqlite(QStringLiteral("kobu.mdb"),
                       QStringLiteral("UPDATE Settings SET USER_H=%1, USER_L=%2, USER_T=%3, USER_W=%4").arg(h).arg(l).arg(t).arg(w));
    }
    // The static_cast holds only for names registered as TestScreen, which are frmA and frmB.
    TestScreen* open(const QString& name) {
        kobu::screens::show(name);
        return static_cast<TestScreen*>(kobu::screens::loaded(name));
    }

  private slots:
    // Each test starts from a fresh folder and an emptied registry. About and Contents are
    // registered as windows that close themselves, so their menu items run without blocking.
    void init() {
        folder = std::make_unique<ProgramFolder>();
        folder->writeEmpty(QStringLiteral("kobu.mdb"));
        g_events.clear();
        programEnds = 0;
        platform::Form::setProgramEndHook([this] { ++programEnds; });
        kobu::screens::clear();
        for (const char* n : {"frmA", "frmB"}) {
            const QString name = QString::fromLatin1(n);
            kobu::screens::registerScreen(name, [name] { return new TestScreen(name); });
        }
        kobu::screens::registerScreen(QStringLiteral("frmAbout"), [] { return new ClosingWindow(QStringLiteral("frmAbout")); });
        kobu::screens::registerScreen(QStringLiteral("frmHelpCont"), [] { return new ClosingWindow(QStringLiteral("frmHelpCont")); });
    }
    // Flushing deferred deletes destroys the unloaded windows before their folder is removed.
    void cleanup() {
        for (const char* n : {"frmA", "frmB"})
            if (auto* f = kobu::screens::loaded(QString::fromLatin1(n))) f->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        folder.reset();
    }

    void firstScreenReadsTheRow() {
        // The values are in twips; the first screen to open copies them into the shared
        // ScreenHeight, ScreenLeft, ScreenTop and ScreenWidth.
        setRow(6975, 1500, 2265, 9495);
        TestScreen* a = open(QStringLiteral("frmA"));
        QVERIFY(a);
        QVERIFY(ScreenPositionLoaded);
        QCOMPARE(ScreenHeight, 6975);
        QCOMPARE(ScreenLeft, 1500);
        QCOMPARE(ScreenTop, 2265);
        QCOMPARE(ScreenWidth, 9495);
        QCOMPARE(MessageTitle, QStringLiteral("Zantiv Video Library - frmA"));
        // Whole pixels: 15 twips each at 96 dots per inch.
        QCOMPARE(a->Height(), 6975.f);
        QCOMPARE(a->Width(), 9495.f);
        QCOMPARE(a->Left(), 1500.f);
        QCOMPARE(a->Top(), 2265.f);
        // The geometry row is read before the screen's own initialisation runs.
        QCOMPARE(g_events, (QStringList{QStringLiteral("frmA load"), QStringLiteral("frmA init")}));
        // Loading leaves the mouse pointer reset to 0.
        QCOMPARE(platform::Screen::MousePointer(), 0);
    }

    // A Settings row that gives no usable window, or no row at all, opens the screen at the default geometry,
    // 9495 x 6975 twips centred on the screen, and Exit writes that back (adding the row when it was missing).
    void unusableGeometryRowGivesTheDefault_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("usable");
        QTest::newRow("Nulls") << "UPDATE Settings SET USER_H=NULL, USER_L=NULL, USER_T=NULL, USER_W=NULL" << false;
        QTest::newRow("zeros") << "UPDATE Settings SET USER_H=0, USER_L=0, USER_T=0, USER_W=0" << false;
        QTest::newRow("one Null") << "UPDATE Settings SET USER_H=6975, USER_L=0, USER_T=NULL, USER_W=9495" << false;
        QTest::newRow("negative size") << "UPDATE Settings SET USER_H=-6975, USER_L=0, USER_T=0, USER_W=9495" << false;
        // 7 twips is less than one 15-twip pixel wide.
        QTest::newRow("less than a pixel") << "UPDATE Settings SET USER_H=6975, USER_L=0, USER_T=0, USER_W=7" << false;
        QTest::newRow("one pixel") << "UPDATE Settings SET USER_H=15, USER_L=0, USER_T=0, USER_W=15" << false;
        // Half of 6975 is 3487.5, so 3487 is just under half and refused, while 3488 in the last
        // row is accepted.
        QTest::newRow("under half the default height") << "UPDATE Settings SET USER_H=3487, USER_L=0, USER_T=0, USER_W=9495" << false;
        QTest::newRow("huge") << "UPDATE Settings SET USER_H=1e12, USER_L=0, USER_T=0, USER_W=1e12" << false;
        // 2147483648 is one past the largest 32-bit signed int.
        QTest::newRow("beyond 32 bits by one") << "UPDATE Settings SET USER_H=6975, USER_L=2147483648, USER_T=0, USER_W=9495" << false;
        QTest::newRow("off the screen") << "UPDATE Settings SET USER_H=6975, USER_L=-20000, USER_T=1e6, USER_W=9495" << false;
        QTest::newRow("text") << "UPDATE Settings SET USER_H='tall', USER_L=0, USER_T=0, USER_W=9495" << false;
        QTest::newRow("no row") << "DELETE FROM Settings" << false;
        // 3488 and 4748 are half of 6975 and 9495, rounded up: the smallest size that is still
        // usable.
        QTest::newRow("half the default") << "UPDATE Settings SET USER_H=3488, USER_L=0, USER_T=0, USER_W=4748" << true;
    }
    void unusableGeometryRowGivesTheDefault() {
        QFETCH(QString, sql);
        QFETCH(bool, usable);
        folder->sqlite(QStringLiteral("kobu.mdb"), sql);
        TestScreen* a = open(QStringLiteral("frmA"));
        QVERIFY(a);
        // The default centres 9495 x 6975 twips on the screen with centredEdge.
        const QList<int> expected = usable ? QList<int>{3488, 0, 0, 4748}
                                           : QList<int>{6975, kobu::centredEdge(platform::Screen::Width(), 9495),
                                                        kobu::centredEdge(platform::Screen::Height(), 6975), 9495};
        QCOMPARE((QList<int>{ScreenHeight, ScreenLeft, ScreenTop, ScreenWidth}), expected);
        // The window's edges pass through a twip-to-pixel round trip, so each is compared after
        // the same conversion.
        QCOMPARE(a->Height(), float(platform::pixelsToTwipsY(platform::twipsToPixelsY(expected[0]))));
        QCOMPARE(a->Width(), float(platform::pixelsToTwipsX(platform::twipsToPixelsX(expected[3]))));
        QCOMPARE(a->Left(), float(platform::pixelsToTwipsX(platform::twipsToPixelsX(expected[1]))));
        QCOMPARE(a->Top(), float(platform::pixelsToTwipsY(platform::twipsToPixelsY(expected[2]))));

        // Exit ends the program; EndRecorder lets the test trigger it and then carry on to read
        // the row.
        EndRecorder end;
        QVERIFY(end.runs([&] { a->menuItem(QStringLiteral("mnuExiteItem"))->trigger(); }));
        QCOMPARE(row(), QStringLiteral("%1|%2|%3|%4").arg(a->Height(), 0, 'f', 1).arg(a->Left(), 0, 'f', 1)
                            .arg(a->Top(), 0, 'f', 1).arg(a->Width(), 0, 'f', 1));
        // After Exit the table holds exactly one row, so a missing row is added rather than
        // duplicated, and its P_ORIENT is 0.
        QCOMPARE(folder->sqlite(QStringLiteral("kobu.mdb"), QStringLiteral("SELECT COUNT(*), P_ORIENT FROM Settings")),
                 QStringLiteral("1|0"));
    }

    // Where a stored geometry shows the window, on screens of 1280 x 1024 and 640 x 480 pixels at scale 1
    // and 2 (scale 2 halves the screen in the toolkit's pixels; a twip stays a fifteenth of one): a usable
    // window is moved onto the screen and, when larger, made the screen's size; an unusable one (off the
    // screen, under half the default size) gets the default, kept whole the same way.
    void storedGeometryIsShownWhole_data() {
        QTest::addColumn<QSize>("screenSize");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QList<double>>("stored"); // USER_H, USER_L, USER_T, USER_W
        QTest::addColumn<QRect>("shown");          // pixels
        const QSize large(1280, 1024), small(640, 480);
        // 9495 x 6975 twips is 633 x 465 pixels at 15 twips each; 2940 and 2265 twips put the
        // corner at 196, 151.
        const QList<double> fits{6975, 2940, 2265, 9495}; // 633 x 465 at 196, 151
        QTest::newRow("fits, large") << large << 1 << fits << QRect(196, 151, 633, 465);
        // At scale 2 the screen is 640 x 512, so the window moves to 640 - 633 = 7 and 512 - 465 =
        // 47 to stay whole.
        QTest::newRow("fits, large at scale 2") << large << 2 << fits << QRect(7, 47, 633, 465);
        QTest::newRow("fits, small") << small << 1 << fits << QRect(7, 15, 633, 465);
        // At scale 2 the small screen is 320 x 240, smaller than the window, so the window takes
        // the screen's size at the origin.
        QTest::newRow("fits, small at scale 2") << small << 2 << fits << QRect(0, 0, 320, 240);
        const QList<double> partlyOff{6975, -4500, -3000, 9495};
        QTest::newRow("partly off, large") << large << 1 << partlyOff << QRect(0, 0, 633, 465);
        QTest::newRow("partly off, small at scale 2") << small << 2 << partlyOff << QRect(0, 0, 320, 240);
        QTest::newRow("title bar above the screen") << large << 2 << QList<double>{6975, -30, -150, 9495}
                                                    << QRect(0, 0, 633, 465);
        const QList<double> larger{20000, 0, 0, 24000};
        QTest::newRow("larger, large") << large << 1 << larger << QRect(0, 0, 1280, 1024);
        QTest::newRow("larger, small") << small << 1 << larger << QRect(0, 0, 640, 480);
        // 15360 x 19200 twips is 1024 x 1280 pixels, the whole screen at scale 1; at scale 2 it is
        // cut down to the 640 x 512 screen.
        QTest::newRow("maximised at scale 1, opened at scale 2") << large << 2 << QList<double>{15360, 0, 0, 19200}
                                                                 << QRect(0, 0, 640, 512);
        const QList<double> offScreen{6975, 30000, 30000, 9495};
        // An unusable window gets the default size centred: (1280 - 633) / 2 = 323 and (1024 -
        // 465) / 2 = 279, with halves dropped.
        QTest::newRow("off the screen, large") << large << 1 << offScreen << QRect(323, 279, 633, 465);
        QTest::newRow("off the screen, small at scale 2") << small << 2 << offScreen << QRect(0, 0, 320, 240);
        QTest::newRow("tiny, large") << large << 1 << QList<double>{15, 0, 0, 15} << QRect(323, 279, 633, 465);
        // (640 - 633) / 2 = 3 and (480 - 465) / 2 = 7, with halves dropped.
        QTest::newRow("tiny, small") << small << 1 << QList<double>{15, 0, 0, 15} << QRect(3, 7, 633, 465);
        QTest::newRow("negative size, large at scale 2") << large << 2 << QList<double>{-6975, 0, 0, 9495}
                                                         << QRect(3, 23, 633, 465);
        QTest::newRow("under half the default") << large << 1 << QList<double>{3000, 0, 0, 9495}
                                                << QRect(323, 279, 633, 465);
        // 3600 and 4800 are at least half the default height and width, so the window is usable
        // and is then cut to the 320 x 240 screen.
        QTest::newRow("half the default, small at scale 2") << small << 2 << QList<double>{3600, 0, 0, 4800}
                                                            << QRect(0, 0, 320, 240);
    }
    void storedGeometryIsShownWhole() {
        QFETCH(QSize, screenSize);
        QFETCH(int, scale);
        QFETCH(QList<double>, stored);
        QFETCH(QRect, shown);
        // A single screen area whose size is the physical size divided by the scale.
        const QList<QRect> areas{QRect(QPoint(0, 0), screenSize / scale)};
        const kobu::WindowGeometry g = kobu::GeometryFromRow(stored[0], stored[1], stored[2], stored[3], areas);
        using namespace platform;
        // GeometryFromRow gives twips; these are turned into pixels before keptWhole fits the
        // rectangle into the areas.
        const QRect window(twipsToPixelsX(g.left), twipsToPixelsY(g.top), twipsToPixelsX(g.width), twipsToPixelsY(g.height));
        QCOMPARE(keptWhole(window, areas), shown);
    }

    // A screen whose stored window lies partly off the screen opens whole on it, and what the geometry
    // write stores is what was shown.
    void windowIsShownWholeAndStoredAsShown() {
        const QRect area = platform::screenAreas().first();
        // A left edge of -3000 twips starts off the screen, and a top only 3000 twips (200 pixels)
        // above the bottom leaves 265 of the 465 pixels hanging below.
        setRow(6975, -3000, platform::pixelsToTwipsY(area.bottom()) - 3000, 9495);
        TestScreen* a = open(QStringLiteral("frmA"));
        QVERIFY(a);
        // The window is pulled in to the left edge and up so that its bottom meets the area's
        // bottom: top = bottom + 1 - 465.
        QCOMPARE(a->frameGeometry(), QRect(area.left(), area.bottom() + 1 - 465, 633, 465));
        const QString shown = QStringLiteral("%1|%2|%3|%4").arg(a->Height(), 0, 'f', 1).arg(a->Left(), 0, 'f', 1)
                                  .arg(a->Top(), 0, 'f', 1).arg(a->Width(), 0, 'f', 1);
        EndRecorder end;
        QVERIFY(end.runs([&] { a->menuItem(QStringLiteral("mnuExiteItem"))->trigger(); }));
        // The row written holds what was shown, not the values originally read.
        QCOMPARE(row(), shown);
    }

    void readRoundsHalfToEven_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("loaded");
        // Half to even: 6974.5 becomes 6974 and 6975.5 becomes 6976, where rounding half up would
        // give 6975.
        QTest::newRow("half down to even") << 6974.5 << 6974;
        QTest::newRow("half up to even") << 6975.5 << 6976;
        QTest::newRow("below half") << 6975.49 << 6975;
    }
    void readRoundsHalfToEven() {
        QFETCH(double, stored);
        QFETCH(int, loaded);
        setRow(stored, 100, 100, 9000);
        open(QStringLiteral("frmA"));
        QCOMPARE(ScreenHeight, loaded);
    }

    void navigationKeepsOneGeometryAndReadsTheRowOnce() {
        setRow(6975, 1500, 1200, 9495);
        TestScreen* a = open(QStringLiteral("frmA"));
        a->setWidth(8400);
        a->setHeight(6000);
        // frmB still opens at frmA's changed size, so the geometry passes between screens in
        // memory and the row is read once per run.
        setRow(3000, 0, 0, 3000); // not read again in this run
        QPointer<TestScreen> first(a);
        a->Navigate(QStringLiteral("frmB"));
        TestScreen* b = static_cast<TestScreen*>(kobu::screens::loaded(QStringLiteral("frmB")));
        QVERIFY(b);
        QVERIFY(!kobu::screens::loaded(QStringLiteral("frmA")));
        QCOMPARE(b->Width(), 8400.f);
        QCOMPARE(b->Height(), 6000.f);
        QCOMPARE(b->Left(), 1500.f);
        // The target loads before the screen it replaces unloads and writes the row.
        QCOMPARE(g_events, (QStringList{QStringLiteral("frmA load"), QStringLiteral("frmA init"), QStringLiteral("frmB load"),
                                        QStringLiteral("frmB init"), QStringLiteral("frmA unload")}));
        // frmA's unload writes the shared geometry, including the 8400 x 6000 set on it.
        QCOMPARE(row(), QStringLiteral("6000.0|1500.0|1200.0|8400.0"));
        // Moving to another screen does not end the program.
        QCOMPARE(programEnds, 0);
    }

    void navigationToAScreenNotBuiltDoesNothing() {
        TestScreen* a = open(QStringLiteral("frmA"));
        // frmDelete is not registered in this test, so Navigate has nothing to build and frmA
        // stays loaded.
        a->Navigate(QStringLiteral("frmDelete"));
        QCOMPARE(kobu::screens::loaded(QStringLiteral("frmA")), a);
        QVERIFY(!g_events.contains(QStringLiteral("frmA unload")));
    }

    void closeBoxWritesTheRowAndEndsTheProgram() {
        setRow(6975, 1500, 1200, 9495);
        TestScreen* a = open(QStringLiteral("frmA"));
        a->setLeft(3000);
        // The close box writes the row once, with the moved left edge, and ends the program once.
        a->close();
        QCOMPARE(a->writes, 1);
        QCOMPARE(row(), QStringLiteral("6975.0|3000.0|1200.0|9495.0"));
        QCOMPARE(programEnds, 1);
    }

    void exitWritesOnceAndRunsNoUnload() {
        TestScreen* a = open(QStringLiteral("frmA"));
        a->setTop(450);
        EndRecorder end;
        MsgBoxScript boxes;
        // Exit writes the row without running UnloadScreen and shows no message box.
        QVERIFY(end.runs([&] { a->menuItem(QStringLiteral("mnuExiteItem"))->trigger(); }));
        QCOMPARE(a->writes, 1);
        QVERIFY(!g_events.contains(QStringLiteral("frmA unload")));
        QVERIFY(row().contains(QStringLiteral("|450.0|")));
        QCOMPARE(boxes.count(), 0);
    }

    void aboutAndContentsLeaveTheScreenLoaded_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("About") << "mnuAboutItem";
        QTest::newRow("Contents") << "mnuContentsItem";
    }
    void aboutAndContentsLeaveTheScreenLoaded() {
        QFETCH(QString, item);
        TestScreen* a = open(QStringLiteral("frmA"));
        const int before = a->activations;
        // Each item opens a self-closing modal window; the screen stays loaded, is activated once
        // more afterwards, and writes no geometry.
        a->menuItem(item)->trigger();
        QCOMPARE(kobu::screens::loaded(QStringLiteral("frmA")), a);
        QCOMPARE(a->activations, before + 1);
        QCOMPARE(a->writes, 0);
    }

    void menuButtonPopsUpTheMenuMenu() {
        TestScreen* a = open(QStringLiteral("frmA"));
        QString popped;
        // The hook catches the menu passed to the popup and is cleared afterwards, so later tests
        // get the default behaviour.
        platform::Form::setPopupMenuHook([&](QMenu* m) { popped = m->objectName(); });
        a->PopupMenuButton();
        platform::Form::setPopupMenuHook({});
        QCOMPARE(popped, QStringLiteral("mnuMenuItem"));
    }

    void menuBars_data() {
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("expected");
        // Each expected string is the menu tree as text[objectName], with '-' for separators and
        // submenus in parentheses. Each bar leaves one entry out of Maintenance, only Film
        // Reference has Delete Database, and the Delete bar has just File and Help.
        QTest::newRow("Film Reference")
            << int(kobu::MenuBar::FilmReference)
            << "File[mnuFileItem](-[mnuFileBar0] Exit[mnuExiteItem] -[mnuFileBar]) "
               "Menu[mnuMenuItem](Maintenance[mnuMaintenanceItem](Borrower Maintenance[mnuBorrMaintItem] "
               "Format Maintenance[mnuVideoFormatItem] Genre Maintenance[mnuFilmTypeItem] Video Maintenance[mnuVideoMaintItem])) "
               "Tools[mnuToolsItem](Screen Position[mnuScreenPositionItem](Set Default Position[mnuScreenDefaultPositionItem]) "
               "Backup Database[mnuBackupItem](Backup and Restore[mnuBackRestItem]) Delete Database[mnuDeleteDatabaseItem]) "
               "Help[mnuHelpItem](Contents[mnuContentsItem] -[mnuFileBar2] About[mnuAboutItem])";
        QTest::newRow("Video Maintenance")
            << int(kobu::MenuBar::VideoMaintenance)
            << "File[mnuFileItem](-[mnuFileBar0] Exit[mnuExiteItem] -[mnuFileBar1]) "
               "Menu[mnuMenuItem](Film Reference[mnuFilmRefItem] -[mnuFileBar2] Maintenance[mnuMaintenanceItem](Borrower Maintenance[mnuBorrMaintItem] "
               "Format Maintenance[mnuVideoFormatItem] Genre Maintenance[mnuFilmTypeItem])) "
               "Tools[mnuToolsItem](Screen Position[mnuScreenPositionItem](Set Default Position[mnuScreenDefaultPositionItem]) "
               "Backup Database[mnuBackupItem](Backup and Restore[mnuBackRestItem])) "
               "Help[mnuHelpItem](Contents[mnuContentsItem] -[mnuFileBar3] About[mnuAboutItem])";
        QTest::newRow("Format Maintenance")
            << int(kobu::MenuBar::FormatMaintenance)
            << "File[mnuFileItem](-[mnuFileBar0] Exit[mnuExiteItem] -[mnuFileBar1]) "
               "Menu[mnuMenuItem](Film Reference[mnuFilmRefItem] -[mnuFileBar2] Maintenance[mnuMaintenanceItem](Borrower Maintenance[mnuBorrMaintItem] "
               "Genre Maintenance[mnuFilmTypeItem] Video Maintenance[mnuVideoMaintItem])) "
               "Tools[mnuToolsItem](Screen Position[mnuScreenPositionItem](Set Default Position[mnuScreenDefaultPositionItem]) "
               "Backup Database[mnuBackupItem](Backup and Restore[mnuBackRestItem])) "
               "Help[mnuHelpItem](Contents[mnuContentsItem] -[mnuFileBar3] About[mnuAboutItem])";
        QTest::newRow("Borrower Maintenance")
            << int(kobu::MenuBar::BorrowerMaintenance)
            << "File[mnuFileItem](-[mnuFileBar0] Exit[mnuExiteItem] -[mnuFileBar1]) "
               "Menu[mnuMenuItem](Film Reference[mnuFilmRefItem] -[mnuFileBar2] Maintenance[mnuMaintenanceItem](Format Maintenance[mnuVideoFormatItem] "
               "Genre Maintenance[mnuFilmTypeItem] Video Maintenance[mnuVideoMaintItem])) "
               "Tools[mnuToolsItem](Screen Position[mnuScreenPositionItem](Set Default Position[mnuScreenDefaultPositionItem]) "
               "Backup Database[mnuBackupItem](Backup and Restore[mnuBackRestItem])) "
               "Help[mnuHelpItem](Contents[mnuContentsItem] -[mnuFileBar3] About[mnuAboutItem])";
        QTest::newRow("Backup")
            << int(kobu::MenuBar::Backup)
            << "File[mnuFileItem](-[mnuFileBar0] Exit[mnuExiteItem] -[mnuFileBar1]) "
               "Menu[mnuMenuItem](Film Reference[mnuFilmRefItem] -[mnuFileBar2] Maintenance[mnuMaintenanceItem](Borrower Maintenance[mnuBorrMaintItem] "
               "Format Maintenance[mnuVideoFormatItem] Video Maintenance[mnuVideoMaintItem])) "
               "Tools[mnuToolsItem](Screen Position[mnuScreenPositionItem](Set Default Position[mnuScreenDefaultPositionItem])) "
               "Help[mnuHelpItem](Contents[mnuContentsItem] -[mnuFileBar3] About[mnuAboutItem])";
        QTest::newRow("Delete") << int(kobu::MenuBar::Delete)
                                << "File[mnuFileItem](Exit[mnuExiteItem]) Help[mnuHelpItem](Contents[mnuContentsItem] About[mnuAboutItem])";
    }
    void menuBars() {
        QFETCH(int, bar);
        QFETCH(QString, expected);
        // Built directly rather than through the registry, so it is deleted by hand once it has
        // been described.
        auto* screen = new TestScreen(QStringLiteral("frmMenus"), kobu::MenuBar(bar));
        // A std::function lets the lambda call itself for each submenu.
        std::function<QString(const QList<QAction*>&)> describe = [&](const QList<QAction*>& actions) {
            QStringList parts;
            for (QAction* a : actions) {
                const bool separator = a->isSeparator();
                // A submenu's action is named after its menu's objectName, which is why File shows
                // as mnuFileItem.
                QString part = (separator ? QStringLiteral("-") : a->text()) + u'[' +
                               (a->menu() ? a->menu()->objectName() : a->objectName()) + u']';
                if (a->menu()) part += u'(' + describe(a->menu()->actions()) + u')';
                parts << part;
            }
            return parts.join(u' ');
        };
        QCOMPARE(describe(screen->menuBar()->actions()), expected);
        delete screen;
    }
};

QTEST_MAIN(FrameTest)
#include "test_frame.moc"
