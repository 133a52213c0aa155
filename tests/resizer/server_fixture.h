// Shared by the resizing control's tests: the control library of the program folder and a component
// registry of the test's own.
#pragma once

#include "platform/com.h"

#include <QDir>
#include <QTemporaryDir>

namespace resizertest {

inline const QString ProgId = QStringLiteral("rukResizer.Resizer");

// librukResizer.so in $KOBU_PROGRAM_DIR (set by CTest), else where this build put it.
inline QString resizerLibrary() {
    const QString folder = qEnvironmentVariable("KOBU_PROGRAM_DIR");
    return folder.isEmpty() ? QStringLiteral(KOBU_RESIZER_LIBRARY)
                            : QDir(folder).filePath("librukResizer.so");
}

// A registry in a temporary folder, in force while the object lives.
class TempRegistry {
  public:
    TempRegistry() { qputenv("KOBU_REGISTRY", QFile::encodeName(file())); }
    ~TempRegistry() { qunsetenv("KOBU_REGISTRY"); }
    QString file() const { return dir_.filePath("registry.ini"); }

  private:
    QTemporaryDir dir_;
};

} // namespace resizertest
