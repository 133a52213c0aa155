// The program as a user meets it: started where there is no desktop session, it says so and how to look
// at it; and in every window each label shows its whole caption at the designed size and at the sizes the
// resizing control gives the full-size screens when their window is made smaller or larger.
#include "core/frame.h"
#include "core/globals.h"
#include "core/screens.h"
#include "lending/register.h"
#include "maintenance/register.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/runtime.h"
#include "services/register.h"
#include "support/floppy.h"
#include "support/screentest.h"

#include <QFontMetricsF>
#include <QProcess>
#include <QtTest>

using namespace testing;
using namespace platform;

class ScreensTest : public ScreenTest<> {
    Q_OBJECT

    std::unique_ptr<FloppyDrive> drive; // the backup screen's drive C: folder

  private slots:
    void init() {
        startScreens({kobu::lending::registerScreens, kobu::maintenance::registerScreens,
                      kobu::services::registerScreens});
        drive = std::make_unique<FloppyDrive>();
        folder->writeSample(QStringLiteral("kobu.mdb"));
        // The geometry a screen before the backup screen leaves it (that screen reads no row of its own).
        ZantivGlobals::ScreenPositionLoaded = false;
        ZantivGlobals::ScreenHeight = 6975;
        ZantivGlobals::ScreenWidth = 9495;
        ZantivGlobals::ScreenLeft = ZantivGlobals::ScreenTop = 0;
    }
    void cleanup() {
        unloadScreens({"frmFilmRef", "frmVideoMaint", "frmFormat", "frmType", "frmBor", "frmFilmList",
                       "frmPrintServ", "frmBackup", "frmDelete", "frmScreenDefault", "frmAbout", "frmHelpCont",
                       "frmOverwrite", "frmUpgrade1"});
        drive.reset();
        releaseFixtures();
    }

    // Without a desktop session to show its windows in, the program says so plainly and how to look at it
    // on a virtual screen, and ends as a start that failed.
    void startWithoutADesktopSaysSo_data() {
        QTest::addColumn<QString>("display"); // "" for none
        QTest::addColumn<QString>("said");
        QTest::newRow("none") << "" << "there is no desktop session to show the windows in";
        QTest::newRow("one that does not answer") << ":4711" << "the desktop session named by DISPLAY=:4711 could not be reached";
    }
    void startWithoutADesktopSaysSo() {
        QFETCH(QString, display);
        QFETCH(QString, said);
        QProcess kobu;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
        if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
        kobu.setProcessEnvironment(environment);
        kobu.setWorkingDirectory(folder->path());
        kobu.start(QStringLiteral(KOBU_PROGRAM), {});
        QVERIFY(kobu.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(kobu.readAllStandardError());
        QCOMPARE(kobu.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kobu.exitCode(), 1);
        QVERIFY2(errors.contains(said), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("xvfb-run")) && errors.contains(QStringLiteral("openbox")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("Reinstalling")), qPrintable(errors));
    }

    // Each label's caption, measured in the font it is drawn with, fits the label's box: no wider, and a
    // multi-line label's lines no taller. The full-size screens are looked at with their client area
    // scaled (the small windows have no resizing control: they are looked at as designed).
    void labelsShowTheirWholeCaption_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<double>("factor");
        for (const char* name : {"frmFilmRef", "frmVideoMaint", "frmFormat", "frmType", "frmBor", "frmFilmList",
                                 "frmPrintServ", "frmBackup", "frmDelete"})
            for (double factor : {1.0, 0.6, 1.5, 2.0})
                QTest::addRow("%s x%g", name, factor) << QString::fromLatin1(name) << factor;
        for (const char* name : {"frmScreenDefault", "frmAbout", "frmOverwrite", "frmUpgrade1"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << 1.0;
    }
    void labelsShowTheirWholeCaption() {
        QFETCH(QString, window);
        QFETCH(double, factor);
        openScreen(window);
        if (qobject_cast<kobu::ScreenForm*>(screen)) scaleClientArea(factor);
        if (window == QLatin1String("frmOverwrite"))
            get<Label>(QStringLiteral("OverwriteBody"))
                ->setCaption(QStringLiteral("The file C:\\$dirzip$\\kobu.mdb already exists.\r\n"
                                            "Do you want to overwrite it?"));
        int looked = 0;
        for (Label* label : screen->findChildren<Label*>()) {
            if (!label->isVisibleTo(screen) || label->Caption().isEmpty()) continue;
            ++looked;
            const QRectF box = label->contentsRect();
            QString caption = label->Caption();
            caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            const QRectF needed = QFontMetricsF(label->drawnFont())
                                      .boundingRect(box, label->wordWrap() ? Qt::TextWordWrap : 0, caption);
            const QString what = label->objectName() + QStringLiteral(" \"") + label->Caption() +
                                 QStringLiteral("\" needs %1 x %2, has %3 x %4")
                                     .arg(needed.width()).arg(needed.height()).arg(box.width()).arg(box.height());
            QVERIFY2(needed.width() <= box.width(), qPrintable(what));
            if (caption.contains(u'\n') || label->wordWrap()) QVERIFY2(needed.height() <= box.height(), qPrintable(what));
        }
        QVERIFY(looked > 0);
    }
};

QTEST_MAIN(ScreensTest)
#include "test_screens.moc"
