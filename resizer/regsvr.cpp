// Registers a component server library in the component registry, as a setup program does:
//     kobu-regsvr [-u] LIBRARY
// -u removes the registration instead. The library decides where the registry is ($KOBU_REGISTRY, or
// the program folder it lives in).
#include "platform/com.h"
#include "platform/runtime.h"

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool unregister = argc == 3 && std::strcmp(argv[1], "-u") == 0;
    if (argc != (unregister ? 3 : 2)) {
        std::fprintf(stderr, "usage: %s [-u] LIBRARY\n", argv[0]);
        return 2;
    }
    const QString library = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    try {
        unregister ? platform::com::UnregisterServer(library) : platform::com::RegisterServer(library);
    } catch (const platform::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
