// In-process components: controls that live in server libraries, registered in the component registry
// (com_registry.h), created by ProgID and called late-bound by dispatch id.
//
//     auto resizer = platform::com::CreateControl("rukResizer.Resizer", form->client(),
//                                                 {{"resizefont", true}}, "Resizer1");
//     resizer->Invoke(0x60030005); // Rebuild
//
// The registry is $KOBU_REGISTRY when set, otherwise "registry.ini" beside the running executable.
// Failures are platform::RuntimeError: 429 when the class cannot be created (not registered, its library
// missing or refusing), 438 for a member the control does not have, 450 for a wrong number of arguments,
// 13 for an argument of the wrong type, 440 for any other failure the control reports.
#pragma once

#include "platform/com_abi.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QWidget;

namespace platform::com {

class Control;

// Creates a registered control on `container` (the host window's client area). As the class's
// MiscStatus asks, the control is sited before its properties load (ambient "UserMode" from the dynamic
// property of the container's window; absent means the program runs), then `propertyBag` is loaded: its
// keys are found without regard to case. The widget gets `name` as its objectName and is hidden while
// the program runs when the class is invisible at run time, shown otherwise.
std::unique_ptr<Control> CreateControl(const QString& progId, QWidget* container,
                                       const QVariantMap& propertyBag, const QString& name);

// One control instance carried by a host. Releases the instance (and with it the control's widget) on
// destruction.
class Control {
  public:
    ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Calls a member by dispatch id: a method, a property get, or a property put with the value as the
    // only argument. Returns the member's result (invalid for none).
    QVariant Invoke(int dispId, InvokeKind kind = Method, const QVariantList& args = {});
    QWidget* widget() const;
    QString progId() const { return progId_; }
    // The control's properties as it saves them into its host's design, in the order written.
    QList<QPair<QString, QVariant>> SaveProperties();

  private:
    friend std::unique_ptr<Control> CreateControl(const QString&, QWidget*, const QVariantMap&,
                                                  const QString&);
    class Site;
    Control(const QString& progId, QWidget* container);

    QString progId_;
    std::unique_ptr<Site> site_;
    IControl* control_ = nullptr;
    IDispatch* dispatch_ = nullptr;
};

// What a setup program does: loads a server library and lets it write (or remove) its registry entries.
// A failure is a RuntimeError naming the library.
void RegisterServer(const QString& libraryPath);
void UnregisterServer(const QString& libraryPath);

// The registry file the program reads.
QString RegistryFile();

} // namespace platform::com
