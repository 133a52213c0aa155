// The Resizer control on a real host window: what it records at Rebuild and how Refresh rescales the
// host's controls when the window is resized.
#include "platform/com.h"
#include "platform/runtime.h"
#include "server_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace platform::com;

namespace {

constexpr int DispRebuild = 0x60030005;
constexpr int DispRefresh = 0x60030006;

// A form: a main window with a menu bar that raises load().
class TestForm : public QMainWindow {
    Q_OBJECT
  public:
    TestForm() { menuBar()->addMenu(QStringLiteral("&File")); }
  signals:
    void load();
};

// A form that is its own client area (a main window never lets its client area shrink to nothing).
class PlainForm : public QWidget {
    Q_OBJECT
  signals:
    void load();
};

// How a control looks: where it is, its size and its font size.
struct Look {
    QRect geometry;
    double points = 0;
    bool operator==(const Look&) const = default;
};
using Looks = QMap<QString, Look>;

QWidget* add(QWidget* control, QWidget* parent, const char* name, QRect geometry, double points) {
    control->setParent(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    QFont font = control->font();
    font.setPointSizeF(points);
    control->setFont(font);
    control->show();
    return control;
}

// Records one control's geometry at every Resize of the window, after the Resizer has seen it.
class ResizeProbe : public QObject {
  public:
    ResizeProbe(QWidget* window, QWidget* watched) : watched_(watched) { window->installEventFilter(this); }
    QList<QRect> seen;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) seen.append(watched_->geometry());
        return false;
    }

  private:
    QWidget* watched_;
};

// A shown host window with a client area of 600 by 400 pixels: a frame holding a box, a label, a button,
// and the Resizer. Made the way a screen makes itself: the control is created from its stored design,
// the window raises load(), and the screen's load calls Rebuild.
struct Host {
    enum Kind { Form, Plain, NotAForm };
    std::unique_ptr<QWidget> window;
    QWidget* client;
    std::unique_ptr<Control> resizer;
    std::unique_ptr<ResizeProbe> probe;

    explicit Host(const QVariantMap& bag = {{"resizefont", true}}, Kind kind = Form, bool userMode = true,
                  bool rebuild = true) {
        if (kind == Plain) {
            window = std::make_unique<PlainForm>();
            client = window.get();
        } else {
            auto* main = kind == Form ? new TestForm : new QMainWindow;
            window.reset(main);
            client = new QWidget;
            main->setCentralWidget(client);
        }
        if (!userMode) window->setProperty("UserMode", false);
        auto* frame = add(new QGroupBox(QStringLiteral("Film")), client, "Frame1", {16, 16, 300, 152}, 8.25);
        add(new QLineEdit(QStringLiteral("Casablanca")), frame, "txtName", {12, 32, 200, 24}, 9.75);
        add(new QLabel(QStringLiteral("Film Reference")), client, "lblTitle", {332, 20, 180, 32}, 12);
        add(new QPushButton(QStringLiteral("&OK")), client, "cmdOK", {332, 120, 120, 40}, 10);
        window->show();
        resizeClient(600, 400);
        probe = std::make_unique<ResizeProbe>(window.get(), control("cmdOK"));
        resizer = CreateControl(resizertest::ProgId, client, bag, QStringLiteral("Resizer1"));
        resizer->widget()->move(512, 332);
        if (rebuild) {
            raiseLoad();
            resizer->Invoke(DispRebuild);
        }
    }

    void raiseLoad() const {
        if (window->metaObject()->indexOfSignal("load()") >= 0)
            QMetaObject::invokeMethod(window.get(), "load");
    }

    QWidget* control(const char* name) const {
        return client->findChild<QWidget*>(QString::fromLatin1(name));
    }

    // Resizes the window so that its client area gets this size.
    void resizeClient(int width, int height) {
        window->resize(width + window->width() - client->width(),
                       height + window->height() - client->height());
        QCOMPARE(client->size(), QSize(width, height));
    }
    // Resizes the window so that its outer size (frame included) becomes this.
    void resizeOuter(int width, int height) {
        const QRect outer = window->frameGeometry();
        window->resize(width - outer.width() + window->width(), height - outer.height() + window->height());
    }

    Looks looks() const {
        Looks all;
        for (QWidget* w : client->findChildren<QWidget*>())
            if (!w->objectName().isEmpty())
                all.insert(w->objectName(), {w->geometry(), w->font().pointSizeF()});
        return all;
    }
};

QRect scaled(const QRect& r, double fx, double fy) {
    return {qRound(r.x() * fx), qRound(r.y() * fy), qRound(r.width() * fx), qRound(r.height() * fy)};
}

QSize faceSize() {
    return {platform::twipsToPixelsX(480), platform::twipsToPixelsY(480)};
}

} // namespace

class ResizerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<resizertest::TempRegistry> registry;

  private slots:
    void initTestCase() {
        registry = std::make_unique<resizertest::TempRegistry>();
        platform::com::RegisterServer(resizertest::resizerLibrary());
    }
    void cleanupTestCase() { registry.reset(); }

    // The Tag is read afresh at each resize; the client area doubles in both directions.
    void tagChoosesDimensions_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("width");
        QTest::addColumn<bool>("height");
        QTest::newRow("prefix, YY and two other letters")
            << "RUKRESIZEYYNX" << true << true << false << false;
        QTest::newRow("lower-case prefix, YYYY") << "rukresizeYYYY" << true << true << true << true;
        QTest::newRow("prefix, yyyy") << "RUKRESIZEyyyy" << false << false << false << false;
        QTest::newRow("prefix alone") << "RUKRESIZE" << false << false << false << false;
        QTest::newRow("prefix, Y") << "RUKRESIZEY" << true << false << false << false;
        QTest::newRow("top only") << "RuKrEsIzE-Y" << false << true << false << false;
        QTest::newRow("width only") << "RUKRESIZENNY" << false << false << true << false;
        QTest::newRow("height only, rest ignored") << "RUKRESIZENNNYYYY" << false << false << false << true;
        QTest::newRow("another Tag") << "Borrower" << true << true << true << true;
        QTest::newRow("shorter than the prefix") << "RUKRES" << true << true << true << true;
        QTest::newRow("empty Tag") << "" << true << true << true << true;
    }
    void tagChoosesDimensions() {
        QFETCH(QString, tag);
        QFETCH(bool, left);
        QFETCH(bool, top);
        QFETCH(bool, width);
        QFETCH(bool, height);
        Host host;
        QWidget* button = host.control("cmdOK");
        const QRect before = button->geometry();
        button->setProperty("Tag", tag);
        host.resizeClient(1200, 800);
        const QRect after = button->geometry();
        QCOMPARE(after.x(), before.x() * (left ? 2 : 1));
        QCOMPARE(after.y(), before.y() * (top ? 2 : 1));
        QCOMPARE(after.width(), before.width() * (width ? 2 : 1));
        QCOMPARE(after.height(), before.height() * (height ? 2 : 1));
        QCOMPARE(button->font().pointSizeF(), 20.0); // the font whatever the Tag
    }

    // Every control (the frame's box too) follows the client area; fonts follow the smaller factor.
    void scalesToTheClientArea_data() {
        QTest::addColumn<bool>("resizeFont");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<double>("fontFactor");
        QTest::newRow("wider, same height: fonts stay") << true << QSize(900, 400) << 1.0;
        QTest::newRow("narrower: fonts shrink") << true << QSize(300, 400) << 0.5;
        QTest::newRow("taller, same width: fonts stay") << true << QSize(600, 800) << 1.0;
        QTest::newRow("both larger: the smaller factor") << true << QSize(1200, 600) << 1.5;
        QTest::newRow("without ResizeFont") << false << QSize(300, 200) << 1.0;
    }
    void scalesToTheClientArea() {
        QFETCH(bool, resizeFont);
        QFETCH(QSize, client);
        QFETCH(double, fontFactor);
        Host host(resizeFont ? QVariantMap{{"resizefont", true}} : QVariantMap{});
        const Looks base = host.looks();
        host.resizeClient(client.width(), client.height());
        const double fx = client.width() / 600.0, fy = client.height() / 400.0;
        const Looks now = host.looks();
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            const Look& look = now[it.key()];
            if (it.key() == "Resizer1") {
                QCOMPARE(look.geometry, QRect(scaled(it->geometry, fx, fy).topLeft(), faceSize()));
                continue;
            }
            QCOMPARE(look.geometry, scaled(it->geometry, fx, fy));
            QCOMPARE(look.points, it->points * fontFactor);
        }
    }

    // Each resize starts from the recorded layout: back at the recorded size every control is as it was.
    void restoresTheRecordedLayout_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::newRow("0 by 0 and back") << int(Host::Plain) << QList<QSize>{{0, 0}};
        QTest::newRow("many sizes") << int(Host::Form)
                                    << QList<QSize>{
                                           {601, 399}, {1000, 250}, {17, 900}, {333, 333}, {1280, 960}};
        QTest::newRow("narrow, tall, through 0 by 0")
            << int(Host::Plain) << QList<QSize>{{200, 400}, {200, 1200}, {0, 0}, {7, 3}};
    }
    void restoresTheRecordedLayout() {
        QFETCH(int, kind);
        QFETCH(QList<QSize>, sizes);
        Host host({{"resizefont", true}}, Host::Kind(kind));
        const Looks base = host.looks();
        for (const QSize& size : sizes) {
            const Looks before = host.looks();
            host.resizeClient(size.width(), size.height());
            if (!size.isNull()) continue;
            // Every position and size is 0; a font size of 0 is refused, so the fonts stay.
            const Looks now = host.looks();
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (it.key() == "Resizer1") continue;
                QCOMPARE(it->geometry, QRect());
                QCOMPARE(it->points, before[it.key()].points);
            }
        }
        host.resizeClient(600, 400);
        QCOMPARE(host.looks(), base);
    }

    // The ratio is taken at the window's Load; the height change it makes does not rescale on its own.
    void keepRatioHoldsTheOuterShape() {
        Host host({{"resizefont", true}, {"KeepRatio", true}}, Host::Form, true, false);
        QWidget& w = *host.window;
        host.resizeOuter(800, 600);
        host.raiseLoad();           // ratio 0.75
        host.resizeOuter(800, 500); // nothing recorded since Load: this records the layout
        QCOMPARE(w.frameGeometry().size(), QSize(800, 500));
        const Looks base = host.looks();
        const QSize baseClient = host.client->size();
        QWidget* button = host.control("cmdOK");
        host.probe->seen.clear();

        host.resizeOuter(400, 500);
        QCOMPARE(w.frameGeometry().size(), QSize(400, 300));
        // The Resize raised by the height change came first and left the button where it was.
        QCOMPARE(host.probe->seen.size(), 2);
        QCOMPARE(host.probe->seen.first(), base["cmdOK"].geometry);
        // Then the controls were fitted to the client area that resulted.
        const double fx = host.client->width() / double(baseClient.width());
        const double fy = host.client->height() / double(baseClient.height());
        const QRect expected = scaled(base["cmdOK"].geometry, fx, fy);
        QVERIFY2(qAbs(button->x() - expected.x()) <= 1 && qAbs(button->y() - expected.y()) <= 1 &&
                     qAbs(button->width() - expected.width()) <= 1 &&
                     qAbs(button->height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("cmdOK at %1,%2 %3x%4")
                                .arg(button->x())
                                .arg(button->y())
                                .arg(button->width())
                                .arg(button->height())));
        QCOMPARE(float(button->font().pointSizeF()), float(base["cmdOK"].points * std::min(fx, fy)));
    }

    // The layout is the collection as it was at Rebuild: a later control waits for the next Rebuild,
    // a removed one is passed over.
    void rebuildTakesTheCollectionAsItIs() {
        Host host;
        delete host.control("txtName");
        QWidget* late =
            add(new QLabel(QStringLiteral("late")), host.client, "lblLate", {100, 300, 80, 20}, 10);
        host.resizeClient(1200, 800);
        QCOMPARE(late->geometry(), QRect(100, 300, 80, 20));
        QCOMPARE(late->font().pointSizeF(), 10.0);
        QCOMPARE(host.control("cmdOK")->geometry(), QRect(664, 240, 240, 80));

        host.resizer->Invoke(DispRebuild);
        host.resizeClient(600, 400);
        QCOMPARE(late->geometry(), QRect(50, 150, 40, 10));
        QCOMPARE(late->font().pointSizeF(), 5.0);
    }

    void changesNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("userMode");
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("Rebuild in design mode") << int(Host::Form) << false << true;
        QTest::newRow("Refresh before any Rebuild") << int(Host::Form) << true << false;
        QTest::newRow("parent not a form") << int(Host::NotAForm) << true << true;
    }
    void changesNothing() {
        QFETCH(int, kind);
        QFETCH(bool, userMode);
        QFETCH(bool, rebuild);
        Host host({{"resizefont", true}, {"keepratio", true}}, Host::Kind(kind), userMode, rebuild);
        const Looks base = host.looks();
        if (rebuild) host.resizeClient(300, 200); // a Refresh before any Rebuild: no resize, it would record
        host.resizer->Invoke(DispRefresh);
        QCOMPARE(host.looks(), base);
    }

    // Whatever size it is given, the control takes its face's 480 by 480 twips again; it shows only in
    // design mode.
    void controlKeepsItsSize_data() {
        QTest::addColumn<bool>("userMode");
        QTest::newRow("program running") << true;
        QTest::newRow("design mode") << false;
    }
    void controlKeepsItsSize() {
        QFETCH(bool, userMode);
        Host host({}, Host::Form, userMode);
        QWidget* face = host.resizer->widget();
        QCOMPARE(face->isVisibleTo(host.window.get()), !userMode);
        QCOMPARE(face->size(), faceSize());
        // Rescaled by the resizes of its host while the program runs, left alone in design mode.
        host.resizeClient(1200, 800);
        QCOMPARE(face->geometry(), QRect(userMode ? QPoint(1024, 664) : QPoint(512, 332), faceSize()));
        if (!userMode) { // a designer's resize is undone at once
            face->resize(100, 50);
            QCOMPARE(face->size(), faceSize());
        }
    }
};

QTEST_MAIN(ResizerTest)
#include "test_resizer.moc"
