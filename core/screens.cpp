#include "core/screens.h"

#include <QHash>

namespace kobu::screens {

namespace {
QHash<QString, ShowFunction>& registry() {
    static QHash<QString, ShowFunction> screens;
    return screens;
}
} // namespace

void registerScreen(const QString& name, ShowFunction showModeless) { registry().insert(name, std::move(showModeless)); }

bool isRegistered(const QString& name) { return registry().contains(name); }

void show(const QString& name) {
    const auto it = registry().constFind(name);
    if (it != registry().constEnd() && *it) (*it)();
}

void clear() { registry().clear(); }

} // namespace kobu::screens
