// The library as an in-process component server: the class factory of the Resizer class, its late-bound
// members, and the four entry points.
#include "platform/com_abi.h"
#include "platform/com_registry.h"
#include "resizer/resizer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <atomic>
#include <dlfcn.h>

using namespace platform::com;

// This gives the four entry points C linkage and default visibility, so a host can find them by
// name in the shared library whatever the build's default visibility.
#define RUKRESIZER_EXPORT extern "C" __attribute__((visibility("default")))

// The entry points are declared before the anonymous namespace, so libraryPath can take
// DllRegisterServer's address to locate this library.
RUKRESIZER_EXPORT HRESULT DllRegisterServer();
RUKRESIZER_EXPORT HRESULT DllUnregisterServer();
RUKRESIZER_EXPORT HRESULT DllGetClassObject(const QUuid* clsid, const QUuid* iid, void** object);
RUKRESIZER_EXPORT HRESULT DllCanUnloadNow();

namespace {

// Registration writes these same values that QueryInterface and DllGetClassObject compare against,
// so a change must be made to both sides together.
const QUuid LIBID_rukResizer{"{7DC855B7-9EE2-4356-BB91-CAD70BFECE16}"};
const QUuid IID_Resizer{"{1265F2E2-2430-4465-89A5-6BD5AF9F23E0}"};       // _Resizer, the default interface
const QUuid IID_ResizerSource{"{FBD48B34-82FD-48B4-985E-A1707066F157}"}; // __Resizer, no members
const QUuid CLSID_Resizer{"{C0F961DD-9363-49E7-9475-31D37CE90E25}"};
const QString ProgID_Resizer = QStringLiteral("rukResizer.Resizer");
const QString LibraryVersion = QStringLiteral("1.0");
constexpr std::uint32_t ResizerMiscStatus = MiscSetClientSiteFirst | MiscInvisibleAtRuntime |
                                            MiscActivateWhenVisible | MiscInsideOut | MiscCantLinkInside |
                                            MiscRecomposeOnResize;
// This pins the combined value, so a change to any Misc constant in the ABI header shows up at
// compile time.
static_assert(ResizerMiscStatus == 0x00020591);
constexpr int LibFlagControl = 2;
constexpr int LocaleEnglishUS = 1033;
constexpr int ToolboxBitmapResource = 30000;

// Invoke switches on these ids; any other id gets DISP_E_MEMBERNOTFOUND.
enum DispId : std::int32_t {
    DispResizeFont = 0x40030000,
    DispKeepRatio = 0x40030001,
    DispRebuild = 0x60030005,
    DispRefresh = 0x60030006,
};

// What keeps the library in use: live instances and locks on the class factory.
std::atomic<long> g_instances{0};
// DllCanUnloadNow reads this together with g_instances; both must be zero for the library to
// unload.
std::atomic<long> g_locks{0};

// A put, meaning any kind with the PropertyPut bit, needs exactly one argument convertible to
// bool; any other kind is a get with no arguments, and a null result just drops the value. For
// example, a put with args {1} stores true.
HRESULT property(bool& value, InvokeKind kind, const QVariantList& args, QVariant* result) {
    if (kind & PropertyPut) {
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        if (!args.first().canConvert<bool>()) return DISP_E_TYPEMISMATCH;
        value = args.first().toBool();
        return S_OK;
    }
    if (!args.isEmpty()) return DISP_E_BADPARAMCOUNT;
    if (result) *result = value;
    return S_OK;
}

// A property get or put on a method id yields DISP_E_MEMBERNOTFOUND and any argument yields
// DISP_E_BADPARAMCOUNT, so the call runs only for a parameterless method call.
template <typename Call> HRESULT method(Call call, InvokeKind kind, const QVariantList& args) {
    if (!(kind & Method)) return DISP_E_MEMBERNOTFOUND;
    if (!args.isEmpty()) return DISP_E_BADPARAMCOUNT;
    call();
    return S_OK;
}

// One Resizer instance: its late-bound interface _Resizer and its hosting interface. The control's widget
// is made when the instance is sited and goes with the instance.
class ResizerObject final : public IDispatch, public IControl {
  public:
    // Each live instance keeps DllCanUnloadNow returning S_FALSE until its destructor runs.
    ResizerObject() { ++g_instances; }
    ~ResizerObject() {
        // If the parent already destroyed the widget, QPointer holds null and the delete does
        // nothing.
        delete widget_.data();
        --g_instances;
    }

    // IUnknown, IDispatch and _Resizer all return the IDispatch base, so every IUnknown query
    // yields the same pointer. A pointer handed out carries a new reference.
    HRESULT QueryInterface(const QUuid& iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_Resizer)
            *object = static_cast<IDispatch*>(this);
        else if (iid == IID_IControl)
            *object = static_cast<IControl*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    // refs_ starts at 1 for the creator. The release that reaches zero deletes the object, so only
    // the local copy may be used afterwards.
    std::uint32_t Release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Invoke(std::int32_t dispId, InvokeKind kind, const QVariantList& args,
                   QVariant* result) override {
        // Until SetSite has made the widget, no member can be served.
        if (!widget_) return E_UNEXPECTED;
        rukResizer::Resizer& r = *widget_;
        switch (dispId) {
        case DispResizeFont:
            return property(r.ResizeFont, kind, args, result);
        case DispKeepRatio:
            return property(r.KeepRatio, kind, args, result);
        case DispRebuild:
            return method([&] { r.Rebuild(); }, kind, args);
        case DispRefresh:
            return method([&] { r.Refresh(); }, kind, args);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    // After the first non-null site, a later call only passes the new site, possibly null, to the
    // existing widget. A null first site is accepted and makes nothing, and a site without a
    // container is refused.
    HRESULT SetSite(IControlSite* site) override {
        if (widget_) {
            widget_->setSite(site);
            return S_OK;
        }
        if (!site) return S_OK;
        if (!site->Container()) return E_INVALIDARG;
        widget_ = new rukResizer::Resizer(site->Container(), site);
        return S_OK;
    }
    // The site comes first (the class's MiscStatus says so): the properties need the ambient run mode.
    HRESULT Load(IPropertyBag* bag) override {
        if (!widget_) return E_UNEXPECTED;
        widget_->ReadProperties(bag);
        return S_OK;
    }
    HRESULT Save(IPropertyBag* bag) override {
        if (!widget_) return E_UNEXPECTED;
        widget_->WriteProperties(bag);
        return S_OK;
    }
    // This is null until the instance is sited, and null again once the widget's parent has
    // destroyed it.
    QWidget* Widget() override { return widget_; }

  private:
    std::atomic<std::uint32_t> refs_{1};
    QPointer<rukResizer::Resizer> widget_;
};

class ResizerFactory final : public IClassFactory {
  public:
    HRESULT QueryInterface(const QUuid& iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory lives as long as the library; references to it do not keep the library in use.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }

    // Aggregation is refused. The new instance holds one reference; QueryInterface adds the
    // caller's, and Release drops the creator's. On success the caller holds the only reference;
    // on failure the instance is deleted at once.
    HRESULT CreateInstance(IUnknown* outer, const QUuid& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* instance = new ResizerObject;
        const HRESULT hr = instance->QueryInterface(iid, object);
        instance->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override {
        // Each lock must be matched by an unlock, because DllCanUnloadNow compares the count with
        // zero.
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
};

// This is the single static factory that DllGetClassObject hands out; its fixed AddRef and Release
// never delete it.
ResizerFactory g_factory;

// The path this library was loaded from.
QString libraryPath() {
    // dladdr on a symbol of this library reports the file it was loaded from. An empty result
    // makes registration fail with SELFREG_E_CLASS.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

// Opens the registry of the program folder this library lives in.
template <typename Edit> HRESULT editRegistry(Edit edit) {
    const QString library = libraryPath();
    if (library.isEmpty()) return SELFREG_E_CLASS;
    // The registry file lives in the library's own folder; the edit runs on it, and the status
    // after sync decides the result.
    QSettings reg(registry::file(QFileInfo(library).absolutePath()), QSettings::IniFormat);
    edit(reg, library);
    reg.sync();
    return reg.status() == QSettings::NoError ? S_OK : SELFREG_E_CLASS;
}

} // namespace

HRESULT DllRegisterServer() {
    // Exceptions must not cross the C entry point, so any exception is reported as
    // SELFREG_E_CLASS.
    try {
        return editRegistry([](QSettings& reg, const QString& library) {
            registry::writeTypeLib(reg, {.libid = LIBID_rukResizer,
                                         .name = QStringLiteral("rukResizer"),
                                         .version = LibraryVersion,
                                         .locale = LocaleEnglishUS,
                                         .flags = LibFlagControl,
                                         .path = library});
            // Both the default interface and the source interface are registered as dispatch
            // interfaces of the type library.
            for (const auto& [iid, name] : {std::pair{IID_Resizer, QStringLiteral("_Resizer")},
                                            std::pair{IID_ResizerSource, QStringLiteral("__Resizer")}}) {
                registry::writeInterface(reg, {.iid = iid,
                                               .name = name,
                                               .dispatch = true,
                                               .typeLib = LIBID_rukResizer,
                                               .version = LibraryVersion});
            }
            registry::writeClass(
                reg, {.clsid = CLSID_Resizer,
                      .progId = ProgID_Resizer,
                      .server = library,
                      .miscStatus = ResizerMiscStatus,
                      .control = true,
                      .toolboxBitmap = QStringLiteral("%1, %2").arg(library).arg(ToolboxBitmapResource),
                      .typeLib = LIBID_rukResizer,
                      .version = LibraryVersion,
                      .defaultInterface = IID_Resizer,
                      .defaultSourceInterface = IID_ResizerSource});
        });
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

HRESULT DllUnregisterServer() {
    try {
        return editRegistry([](QSettings& reg, const QString&) {
            // Entries are removed in the reverse order of registration: the class, the interfaces,
            // then the type library.
            registry::removeClass(reg, CLSID_Resizer, ProgID_Resizer);
            registry::removeInterface(reg, IID_Resizer);
            registry::removeInterface(reg, IID_ResizerSource);
            registry::removeTypeLib(reg, LIBID_rukResizer, LibraryVersion);
        });
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

HRESULT DllGetClassObject(const QUuid* clsid, const QUuid* iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The out pointer is cleared before the other checks, so every failure leaves it null.
    if (!clsid || !iid) return E_POINTER;
    if (*clsid != CLSID_Resizer) return CLASS_E_CLASSNOTAVAILABLE;
    // Any iid other than IUnknown or IClassFactory yields E_NOINTERFACE.
    return g_factory.QueryInterface(*iid, object);
}

HRESULT DllCanUnloadNow() {
    // The result is S_FALSE while any instance lives or any lock is held.
    return g_instances == 0 && g_locks == 0 ? S_OK : S_FALSE;
}
