/*
 * Keeps a table from names to factories and opens windows by name. show and showModal reuse a
 * loaded top-level Form whose object name matches; otherwise they call the registered factory.
 * Both report only whether the name is registered.
 */
#include "core/screens.h"

#include "platform/forms.h"

#include <QApplication>
#include <QHash>

namespace kobu::screens {

namespace {
QHash<QString, Factory>& registry() {
    static QHash<QString, Factory> screens;
    return screens;
}

platform::Form* instance(const QString& name) {
    if (platform::Form* form = loaded(name)) return form;
    const auto it = registry().constFind(name);
    // An empty factory still counts as registered but yields no window, so show returns true while
    // showing nothing.
    return it != registry().constEnd() && *it ? (*it)() : nullptr;
}
} // namespace

void registerScreen(const QString& name, Factory create) { registry().insert(name, std::move(create)); }

bool isRegistered(const QString& name) { return registry().contains(name); }

platform::Form* loaded(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<platform::Form*>(w);
        if (form && form->isLoaded() && form->objectName() == name) return form;
    }
    return nullptr;
}

bool show(const QString& name) {
    platform::Form* form = instance(name);
    if (form) form->Show();
    // The result follows the registry, not the window: a loaded window whose name was never
    // registered is still shown, yet false is returned.
    return isRegistered(name);
}

bool showModal(const QString& name) {
    platform::Form* form = instance(name);
    if (form) form->ShowModal();
    return isRegistered(name);
}

void clear() { registry().clear(); }

} // namespace kobu::screens
