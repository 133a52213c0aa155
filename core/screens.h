// The registry of windows by name: a window library registers how to create each of its windows, and
// whoever moves on names its target. A name nobody registered yet shows nothing.
#pragma once

#include <QString>
#include <functional>

namespace platform {
class Form;
}

namespace kobu::screens {

using Factory = std::function<platform::Form*()>;

void registerScreen(const QString& name, Factory create);
bool isRegistered(const QString& name);
// The loaded window of that name, if there is one.
platform::Form* loaded(const QString& name);
// Shows the named window modeless, creating it unless it is loaded; its load runs before this returns.
// Returns false when no window of that name is registered.
bool show(const QString& name);
// Shows the named window modal; returns when it unloads.
bool showModal(const QString& name);
// Forgets every registration (tests).
void clear();

} // namespace kobu::screens
