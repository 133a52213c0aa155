// The control library as a component server: registration, creation by ProgID, late-bound calls, the
// class factory, the unload answer and unregistration.
#include "platform/com.h"
#include "platform/com_registry.h"
#include "platform/runtime.h"
#include "server_fixture.h"

#include <QRect>
#include <QSettings>
#include <QWidget>
#include <QtTest>
#include <dlfcn.h>

using namespace platform::com;
using resizertest::ProgId;
using resizertest::resizerLibrary;

namespace {

// The class, type library and interface IDs that registersTheClass expects to find in the registry
// written by RegisterServer.
const QUuid CLSID_Resizer{"{C0F961DD-9363-49E7-9475-31D37CE90E25}"};
const QUuid LIBID_rukResizer{"{7DC855B7-9EE2-4356-BB91-CAD70BFECE16}"};
const QUuid IID_Resizer{"{1265F2E2-2430-4465-89A5-6BD5AF9F23E0}"};
const QUuid IID_ResizerSource{"{FBD48B34-82FD-48B4-985E-A1707066F157}"};

// Dispatch IDs of the two properties and the two methods called through Invoke; refusesBadCalls
// uses 0x60030007, one past DispRefresh, as a member the control does not answer to.
constexpr int DispResizeFont = 0x40030000;
constexpr int DispKeepRatio = 0x40030001;
constexpr int DispRebuild = 0x60030005;
constexpr int DispRefresh = 0x60030006;

using Saved = QList<QPair<QString, QVariant>>;

// The library's entry points, resolved as the program resolves them.
struct Entries {
    // Members are initialised in declaration order, so the handle exists before both dlsym calls
    // use it; RTLD_NOW resolves every symbol at load and RTLD_LOCAL keeps them out of later
    // lookups.
    void* handle = dlopen(QFile::encodeName(resizerLibrary()).constData(), RTLD_NOW | RTLD_LOCAL);
    DllGetClassObjectFn getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    DllCanUnloadNowFn canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // Each test that takes a factory releases it before this destructor runs, so nothing from the
    // library is called after dlclose.
    ~Entries() { dlclose(handle); }
};

// Runs the call and returns the number of the RuntimeError it threw, or 0 when it returned
// normally; any other exception passes through, and the description is written only when a pointer
// is given and an error was thrown.
int errorOf(const std::function<void()>& call, QString* description = nullptr) {
    try {
        call();
    } catch (const platform::RuntimeError& e) {
        if (description) *description = e.description();
        return e.number();
    }
    return 0;
}

} // namespace

// QtTest runs init before and cleanup after each test, so every test starts from a fresh temporary
// registry with the library registered; the window and its container are made once and serve all
// tests.
class ServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<resizertest::TempRegistry> registry;
    QWidget window;
    // Parented to window, so it is deleted with it; created in initTestCase, before any test calls
    // create.
    QWidget* container = nullptr;

    // The bag holds stored property values by name; the tests show the names are matched whatever
    // their case.
    std::unique_ptr<Control> create(const QVariantMap& bag = {}) {
        return CreateControl(ProgId, container, bag, QStringLiteral("Resizer1"));
    }

  private slots:
    void initTestCase() {
        container = new QWidget(&window);
        window.resize(400, 300);
        // Shown so that isVisibleTo can tell the control's own visibility from that of a hidden
        // window.
        window.show();
    }
    void init() {
        // The registry is replaced before RegisterServer, so the registration lands in this test's
        // file and not in the previous one.
        registry = std::make_unique<resizertest::TempRegistry>();
        RegisterServer(resizerLibrary());
    }
    // Dropping the registry discards whatever the test registered or unregistered.
    void cleanup() { registry.reset(); }

    void registersTheClass() {
        QSettings reg(registry->file(), QSettings::IniFormat);
        const auto entry = registry::findClass(reg, ProgId);
        QVERIFY(entry);
        QCOMPARE(entry->clsid, CLSID_Resizer);
        QCOMPARE(entry->server, QFileInfo(resizerLibrary()).absoluteFilePath());
        QCOMPARE(entry->miscStatus, 0x00020591u);
        QVERIFY(entry->control);
        QCOMPARE(entry->typeLib, LIBID_rukResizer);
        QCOMPARE(entry->version, QStringLiteral("1.0"));
        QCOMPARE(entry->defaultInterface, IID_Resizer);
        QCOMPARE(entry->defaultSourceInterface, IID_ResizerSource);
        // The bitmap entry is the server's absolute path followed by ", 30000".
        QCOMPARE(entry->toolboxBitmap, entry->server + QStringLiteral(", 30000"));
        QCOMPARE(reg.value(registry::interfaceKey(IID_Resizer) + "/Name").toString(),
                 QStringLiteral("_Resizer"));
        QCOMPARE(reg.value(registry::interfaceKey(IID_ResizerSource) + "/Name").toString(),
                 QStringLiteral("__Resizer"));
        QCOMPARE(reg.value(registry::typeLibKey(LIBID_rukResizer) + "/1.0/Name").toString(),
                 QStringLiteral("rukResizer"));
        QCOMPARE(reg.value(registry::typeLibKey(LIBID_rukResizer) + "/1.0/Locale").toInt(), 1033);
    }

    void createsByProgIdAndCallsByDispatchId() {
        // The key "resizefont" is lower case, yet the get on DispResizeFont returns true.
        auto control = create({{"resizefont", true}});
        QWidget* w = control->widget();
        QVERIFY(w);
        QCOMPARE(w->objectName(), QStringLiteral("Resizer1"));
        QCOMPARE(w->parentWidget(), container);
        QVERIFY(!w->isVisibleTo(&window)); // invisible while the program runs

        QCOMPARE(control->Invoke(DispResizeFont, PropertyGet), QVariant(true));
        QCOMPARE(control->Invoke(DispKeepRatio, PropertyGet), QVariant(false));
        // A put answers with an invalid QVariant, and the get that follows sees the stored value.
        QVERIFY(!control->Invoke(DispKeepRatio, PropertyPut, {true}).isValid());
        QCOMPARE(control->Invoke(DispKeepRatio, PropertyGet), QVariant(true));
        QVERIFY(!control->Invoke(DispRebuild).isValid());
        QVERIFY(!control->Invoke(DispRefresh).isValid());
    }

    void refusesBadCalls_data() {
        QTest::addColumn<int>("dispId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("error");
        // Expected numbers by row: 438 for a missing member or a method used as a property, 450
        // for a wrong count of arguments, 13 for a value of a type the property cannot take.
        QTest::newRow("unknown member") << 0x60030007 << int(Method) << QVariantList{} << 438;
        QTest::newRow("method put") << DispRebuild << int(PropertyPut) << QVariantList{true} << 438;
        QTest::newRow("method with argument") << DispRefresh << int(Method) << QVariantList{1} << 450;
        QTest::newRow("put without value") << DispResizeFont << int(PropertyPut) << QVariantList{} << 450;
        QTest::newRow("put of a rectangle")
            << DispKeepRatio << int(PropertyPut) << QVariantList{QRect(1, 2, 3, 4)} << 13;
    }
    void refusesBadCalls() {
        QFETCH(int, dispId);
        QFETCH(int, kind);
        QFETCH(QVariantList, args);
        QFETCH(int, error);
        auto control = create();
        QCOMPARE(errorOf([&] { control->Invoke(dispId, InvokeKind(kind), args); }), error);
        QCOMPARE(control->Invoke(DispKeepRatio, PropertyGet), QVariant(false)); // nothing was stored
    }

    void savesPropertiesInOrder_data() {
        QTest::addColumn<QVariantMap>("bag");
        QTest::addColumn<Saved>("saved");
        // Only true values are saved, under their canonical spelling, and ResizeFont comes before
        // KeepRatio.
        QTest::newRow("defaults") << QVariantMap{} << Saved{};
        QTest::newRow("stored design of the screens")
            << QVariantMap{{"resizefont", true}} << Saved{{"ResizeFont", true}};
        QTest::newRow("False is not stored")
            << QVariantMap{{"ResizeFont", false}, {"KEEPRATIO", true}} << Saved{{"KeepRatio", true}};
        QTest::newRow("both, ResizeFont first") << QVariantMap{{"keepratio", true}, {"ReSiZeFoNt", true}}
                                                << Saved{{"ResizeFont", true}, {"KeepRatio", true}};
    }
    void savesPropertiesInOrder() {
        QFETCH(QVariantMap, bag);
        QFETCH(Saved, saved);
        QCOMPARE(create(bag)->SaveProperties(), saved);
    }

    void classFactoryRefusesOtherClasses() {
        Entries dll;
        QVERIFY(dll.getClassObject);
        // Preset to a non-null value so the check below proves the failing call wrote nullptr.
        void* object = &dll;
        // A freshly made UUID, which the library has no class for.
        const QUuid foreign = QUuid::createUuid();
        QCOMPARE(dll.getClassObject(&foreign, &IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
        QCOMPARE(object, nullptr);

        IClassFactory* factory = nullptr;
        QCOMPARE(dll.getClassObject(&CLSID_Resizer, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                 S_OK);
        QVERIFY(factory);
        IUnknown* instance = nullptr;
        // Passing the factory as the outer object asks for aggregation, which is refused.
        QCOMPARE(factory->CreateInstance(factory, IID_IUnknown, reinterpret_cast<void**>(&instance)),
                 CLASS_E_NOAGGREGATION);
        // An IID the class does not implement gives E_NOINTERFACE and leaves instance null.
        QCOMPARE(factory->CreateInstance(nullptr, QUuid::createUuid(), reinterpret_cast<void**>(&instance)),
                 E_NOINTERFACE);
        QCOMPARE(instance, nullptr);
        factory->Release();
    }

    void unloadsOnlyWhenNothingIsOutstanding() {
        Entries dll;
        // With no objects and no locks the library may be unloaded.
        QCOMPARE(dll.canUnloadNow(), S_OK);

        auto control = create();
        // A live control keeps the library loaded until it is destroyed.
        QCOMPARE(dll.canUnloadNow(), S_FALSE);
        control.reset();
        QCOMPARE(dll.canUnloadNow(), S_OK);

        IClassFactory* factory = nullptr;
        QCOMPARE(dll.getClassObject(&CLSID_Resizer, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                 S_OK);
        QCOMPARE(dll.canUnloadNow(), S_OK); // holding the factory is no lock
        // LockServer(true) counts as a hold even though no instance exists yet.
        factory->LockServer(true);
        QCOMPARE(dll.canUnloadNow(), S_FALSE);
        IDispatch* instance = nullptr;
        QCOMPARE(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&instance)), S_OK);
        factory->LockServer(false);
        // The lock is gone, but the instance made while it was held still keeps the library loaded
        // until its Release.
        QCOMPARE(dll.canUnloadNow(), S_FALSE);
        instance->Release();
        QCOMPARE(dll.canUnloadNow(), S_OK);
        factory->Release();
    }

    void unregisterRemovesEverything() {
        // init registered only this library, so after unregistering it the registry file must hold
        // no keys at all.
        UnregisterServer(resizerLibrary());
        QSettings reg(registry->file(), QSettings::IniFormat);
        QCOMPARE(reg.allKeys(), QStringList());
    }

    void cannotCreateWithoutRegistration_data() {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("missingLibrary");
        QTest::addColumn<bool>("unregister");
        // Three ways creation fails: the class unregistered, a ProgID never registered, and a
        // class entry whose server file does not exist.
        QTest::newRow("unregistered") << ProgId << QString() << true;
        QTest::newRow("unknown ProgID") << QStringLiteral("rukResizer.Nothing") << QString() << false;
        QTest::newRow("library gone")
            << QStringLiteral("rukResizer.Gone") << QStringLiteral("/nonexistent/librukGone.so") << false;
    }
    void cannotCreateWithoutRegistration() {
        QFETCH(QString, progId);
        QFETCH(QString, missingLibrary);
        QFETCH(bool, unregister);
        if (unregister) UnregisterServer(resizerLibrary());
        // Only the "library gone" row writes its own entry, with a fresh CLSID and the missing
        // path as its server.
        if (!missingLibrary.isEmpty()) {
            QSettings reg(registry->file(), QSettings::IniFormat);
            registry::ClassEntry gone;
            gone.clsid = QUuid::createUuid();
            gone.progId = progId;
            gone.server = missingLibrary;
            registry::writeClass(reg, gone);
        }
        QString description;
        // Each row must fail with 429; the description names the ProgID and, in the last row, the
        // missing path (for the other rows missingLibrary is empty, which any text contains).
        QCOMPARE(errorOf([&] { CreateControl(progId, container, {}, "Resizer1"); }, &description), 429);
        QVERIFY2(description.contains(progId), qPrintable(description));
        QVERIFY2(description.contains(missingLibrary), qPrintable(description));
        // Controls from earlier tests were destroyed with their unique_ptr, so any child left here
        // would come from the failed creation.
        QCOMPARE(container->findChildren<QWidget*>().size(), 0);
    }
};

// QTEST_MAIN makes a QApplication, which the QWidget members need, and runs every private slot in
// order.
QTEST_MAIN(ServerTest)
#include "test_server.moc"
