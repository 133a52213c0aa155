// The registry of screens by name: a screen library registers how to show each of its windows, and
// whoever moves on names its target. A name nobody registered shows nothing.
#pragma once

#include <QString>
#include <functional>

namespace kobu::screens {

using ShowFunction = std::function<void()>;

void registerScreen(const QString& name, ShowFunction showModeless);
bool isRegistered(const QString& name);
// Shows the named screen modeless; its load runs before this returns. Unknown names do nothing.
void show(const QString& name);
// Forgets every registration (tests).
void clear();

} // namespace kobu::screens
