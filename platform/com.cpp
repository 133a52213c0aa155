/*
 * Hosts in-process component controls. CreateControl looks a ProgID up in the INI registry, loads
 * its server library once through loadServer, and gets an IControl from the class factory. It then
 * takes the control's IDispatch, sites the control and loads its properties in the order the
 * class's MiscStatus asks. The returned Control holds both interface references and releases them
 * on destruction, after detaching the site. Invoke maps dispatch failures to numbered
 * RuntimeErrors, and RegisterServer and UnregisterServer share the same library cache.
 */
#include "platform/com.h"

#include "platform/com_registry.h"
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <dlfcn.h>
#include <map>

namespace platform::com {

namespace {

// The unsigned cast keeps a negative code from printing with a minus sign, so E_FAIL reads
// 0x80004005.
QString hex(HRESULT hr) {
    return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(hr), 8, 16, QChar(u'0'));
}

// A server library with its four entry points. Loaded libraries stay loaded for the life of the process.
struct Server {
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

// Loads the library at `path`; on failure returns the reason.
const Server* loadServer(const QString& path, QString* why) {
    // Keyed by the path exactly as given. A failed load is never stored, so the next call tries
    // again.
    static std::map<QString, Server> loaded;
    if (auto it = loaded.find(path); it != loaded.end()) return &it->second;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *why = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    Server s;
    s.registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
    s.unregisterServer = reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, "DllUnregisterServer"));
    s.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    s.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
    // All four entry points must be present. A library missing any of them is closed again and not
    // cached.
    if (!s.registerServer || !s.unregisterServer || !s.getClassObject || !s.canUnloadNow) {
        dlclose(handle);
        *why = QStringLiteral("it is not a component server");
        return nullptr;
    }
    return &loaded.emplace(path, s).first->second;
}

// The host's copy of a control's persisted design. Names are found without regard to case; what the
// control saves is kept in the order written.
class PropertyBag final : public IPropertyBag {
  public:
    explicit PropertyBag(const QVariantMap& values = {}) : values_(values) {}
    HRESULT Read(const QString& name, QVariant* value) override {
        if (!value) return E_POINTER;
        // Linear search: the first key that matches without regard to case wins.
        for (auto it = values_.cbegin(); it != values_.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                *value = it.value();
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }
    HRESULT Write(const QString& name, const QVariant& value) override {
        // Nothing is replaced: writing the same name twice leaves two entries.
        written_.append({name, value});
        return S_OK;
    }
    const QList<QPair<QString, QVariant>>& written() const { return written_; }

  private:
    QVariantMap values_;
    QList<QPair<QString, QVariant>> written_;
};

// 429 is the number com.h promises for every failure to create a class.
RuntimeError cantCreate(const QString& progId, const QString& why) {
    return RuntimeError(429, QStringLiteral("Can't create object \"%1\": %2").arg(progId, why));
}

// Loading failure is 48. A failing entry point is 440, naming that entry point and its code.
void runServerEntry(const QString& libraryPath, bool unregister) {
    QString why;
    const Server* server = loadServer(libraryPath, &why);
    if (!server) throw RuntimeError(48, QStringLiteral("Error in loading DLL %1: %2").arg(libraryPath, why));
    const HRESULT hr = unregister ? server->unregisterServer() : server->registerServer();
    if (Failed(hr)) {
        throw RuntimeError(440, QStringLiteral("Automation error: %1 of %2 failed (%3)")
                                    .arg(unregister ? QStringLiteral("DllUnregisterServer")
                                                    : QStringLiteral("DllRegisterServer"),
                                         libraryPath, hex(hr)));
    }
}

} // namespace

// ---- the host's site for one control --------------------------------------------------------------

class Control::Site final : public IControlSite {
  public:
    explicit Site(QWidget* container) : container_(container) {}
    QWidget* Container() override { return container_; }
    HRESULT GetAmbient(const QString& name, QVariant* value) override {
        if (!value) return E_POINTER;
        // Only "UserMode" is answered; any other name gets DISP_E_MEMBERNOTFOUND.
        if (name.compare(QStringLiteral("UserMode"), Qt::CaseInsensitive) != 0) return DISP_E_MEMBERNOTFOUND;
        *value = userMode();
        return S_OK;
    }
    // The window's "UserMode" property; a window without one runs the program.
    bool userMode() const {
        // Once the container is destroyed, the QPointer reads null and the site answers true.
        const QVariant mode = container_ ? container_->window()->property("UserMode") : QVariant();
        return mode.isValid() ? mode.toBool() : true;
    }

  private:
    QPointer<QWidget> container_;
};

// ---- Control ----------------------------------------------------------------------------------------

Control::Control(const QString& progId, QWidget* container)
    : progId_(progId), site_(std::make_unique<Site>(container)) {}

// The site is detached before the Site object dies with this Control. Both pointers may be null,
// or only control_ set, when CreateControl threw partway.
Control::~Control() {
    if (control_) control_->SetSite(nullptr);
    if (dispatch_) dispatch_->Release();
    if (control_) control_->Release();
}

QWidget* Control::widget() const {
    return control_ ? control_->Widget() : nullptr;
}

// Each known dispatch failure maps to the error number com.h lists. Any other failing code becomes
// 440 with the code in hex.
QVariant Control::Invoke(int dispId, InvokeKind kind, const QVariantList& args) {
    QVariant result;
    const HRESULT hr = dispatch_->Invoke(dispId, kind, args, &result);
    if (Succeeded(hr)) return result;
    if (hr == DISP_E_MEMBERNOTFOUND)
        throw RuntimeError(438, QStringLiteral("Object doesn't support this property or method"));
    if (hr == DISP_E_BADPARAMCOUNT)
        throw RuntimeError(450, QStringLiteral("Wrong number of arguments or invalid property assignment"));
    if (hr == DISP_E_TYPEMISMATCH) throw RuntimeError(13, QStringLiteral("Type mismatch"));
    throw RuntimeError(440, QStringLiteral("Automation error %1").arg(hex(hr)));
}

QList<QPair<QString, QVariant>> Control::SaveProperties() {
    // A fresh bag on each call, so the result holds only what this Save wrote.
    PropertyBag bag;
    const HRESULT hr = control_->Save(&bag);
    if (Failed(hr)) throw RuntimeError(440, QStringLiteral("Automation error %1").arg(hex(hr)));
    return bag.written();
}

std::unique_ptr<Control> CreateControl(const QString& progId, QWidget* container,
                                       const QVariantMap& propertyBag, const QString& name) {
    // The file is reopened on each call, so registrations written since the last creation are
    // seen.
    QSettings reg(RegistryFile(), QSettings::IniFormat);
    const auto entry = registry::findClass(reg, progId);
    if (!entry) throw cantCreate(progId, QStringLiteral("the class is not registered"));

    QString why;
    const Server* server = loadServer(entry->server, &why);
    if (!server)
        throw cantCreate(progId,
                         QStringLiteral("its library %1 cannot be loaded: %2").arg(entry->server, why));

    IClassFactory* factory = nullptr;
    HRESULT hr =
        server->getClassObject(&entry->clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    // A success code that leaves the factory null is also treated as failure.
    if (Failed(hr) || !factory)
        throw cantCreate(progId, QStringLiteral("its library refuses the class (%1)").arg(hex(hr)));
    IControl* control = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IControl, reinterpret_cast<void**>(&control));
    // The factory is released whether or not creation succeeded; only the instance reference is
    // kept.
    factory->Release();
    if (Failed(hr) || !control)
        throw cantCreate(progId, QStringLiteral("no instance was created (%1)").arg(hex(hr)));

    // From here the Control holds control_, so any later throw releases the instance through the
    // destructor.
    std::unique_ptr<Control> result(new Control(progId, container));
    result->control_ = control;
    hr = control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&result->dispatch_));
    if (Failed(hr))
        throw cantCreate(progId, QStringLiteral("it offers no late-bound access (%1)").arg(hex(hr)));

    // Copies the caller's map; Read finds its keys without regard to case.
    PropertyBag bag(propertyBag);
    const auto site = [&] {
        if (Failed(control->SetSite(result->site_.get())) || !control->Widget())
            throw cantCreate(progId, QStringLiteral("it cannot be sited"));
        control->Widget()->setObjectName(name);
    };
    const auto load = [&] {
        if (Failed(control->Load(&bag)))
            throw cantCreate(progId, QStringLiteral("its properties cannot be loaded"));
    };
    // For example, MiscStatus 0x20400 sites and then loads, and also hides the widget at run time.
    // 0x400 alone loads before siting.
    if (entry->miscStatus & MiscSetClientSiteFirst) {
        site();
        load();
    } else {
        load();
        site();
    }
    // The widget is hidden only when the class is invisible at run time and the window is in user
    // mode. In design mode it stays visible.
    const bool invisible = (entry->miscStatus & MiscInvisibleAtRuntime) && result->site_->userMode();
    control->Widget()->setVisible(!invisible);
    return result;
}

void RegisterServer(const QString& libraryPath) {
    runServerEntry(libraryPath, false);
}
void UnregisterServer(const QString& libraryPath) {
    runServerEntry(libraryPath, true);
}

QString RegistryFile() {
    // $KOBU_REGISTRY, when set, replaces the file beside the executable.
    return registry::file(QCoreApplication::applicationDirPath());
}

} // namespace platform::com
