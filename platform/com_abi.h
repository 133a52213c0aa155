// The binary contract between the program and its in-process component servers: result codes, the
// abstract interfaces both sides see, and the entry points a server library exports with C linkage.
// Header-only on purpose: a server library includes it without linking anything of the program.
//
// A server library exports
//     HRESULT DllRegisterServer();      writes its classes into the component registry (com_registry.h)
//     HRESULT DllUnregisterServer();    removes what DllRegisterServer wrote
//     HRESULT DllGetClassObject(const QUuid* clsid, const QUuid* iid, void** object);
//                                       the class factory of one of its classes; any other class is refused
//     HRESULT DllCanUnloadNow();        S_OK only while no instance and no factory lock is outstanding
#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <cstdint>

class QWidget;

namespace platform::com {

using HRESULT = std::int32_t;

constexpr HRESULT hresult(std::uint32_t code) {
    return static_cast<HRESULT>(code);
}
constexpr bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
    return hr < 0;
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
inline constexpr HRESULT E_POINTER = hresult(0x80004003);
inline constexpr HRESULT E_FAIL = hresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
inline constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000E);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
inline constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201);

// How a member is invoked late-bound; the values are flags, so a caller may offer several.
enum InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// Flags of a class's MiscStatus registry value that the host acts on.
enum MiscStatus : std::uint32_t {
    MiscRecomposeOnResize = 0x1,
    MiscCantLinkInside = 0x10,
    MiscInsideOut = 0x80,
    MiscActivateWhenVisible = 0x100,
    MiscInvisibleAtRuntime = 0x400,
    MiscSetClientSiteFirst = 0x20000,
};

// Reference-counted object identity; every interface below derives from it.
struct IUnknown {
    virtual HRESULT QueryInterface(const QUuid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

  protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    // `outer` must be null: no class here supports aggregation.
    virtual HRESULT CreateInstance(IUnknown* outer, const QUuid& iid, void** object) = 0;
    // A lock keeps the server loaded without an instance.
    virtual HRESULT LockServer(bool lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// Late-bound access by dispatch id. A property put takes its value as the only argument.
struct IDispatch : IUnknown {
    virtual HRESULT Invoke(std::int32_t dispId, InvokeKind kind, const QVariantList& args,
                           QVariant* result) = 0;

  protected:
    ~IDispatch() = default;
};

// The host's persisted design of one control. Read answers E_INVALIDARG for a name the bag does not hold.
struct IPropertyBag {
    virtual HRESULT Read(const QString& name, QVariant* value) = 0;
    virtual HRESULT Write(const QString& name, const QVariant& value) = 0;

  protected:
    ~IPropertyBag() = default;
};

// What the host offers a control it carries: the widget it sits on and the ambient properties
// ("UserMode": true while the program runs, false in design mode). Valid until SetSite(nullptr).
struct IControlSite {
    virtual QWidget* Container() = 0;
    virtual HRESULT GetAmbient(const QString& name, QVariant* value) = 0;

  protected:
    ~IControlSite() = default;
};

// The control side of hosting: siting (the control's widget is created on the site's container),
// loading and saving its properties, and its widget.
struct IControl : IUnknown {
    virtual HRESULT SetSite(IControlSite* site) = 0;
    virtual HRESULT Load(IPropertyBag* bag) = 0;
    virtual HRESULT Save(IPropertyBag* bag) = 0;
    virtual QWidget* Widget() = 0;

  protected:
    ~IControl() = default;
};

// Interface identifiers of the contract itself.
inline const QUuid IID_IUnknown{"{1EC0DC80-FBA3-4D07-8F32-D4777E70EF5C}"};
inline const QUuid IID_IClassFactory{"{B4845A81-E0F0-4C1F-8777-D9C54E47FE15}"};
inline const QUuid IID_IDispatch{"{5BE05D8C-5DB9-410D-B923-1F69F996FD4C}"};
inline const QUuid IID_IControl{"{FAA1C93C-1B62-4F1E-8556-BD8541E0B94A}"};

// The entry points, as the host resolves them.
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const QUuid* clsid, const QUuid* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();

} // namespace platform::com
