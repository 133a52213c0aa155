// make-sample-db: writes the sample database kobu120.mdb.
//
//   make-sample-db FILE                       write FILE (refused when it exists)
//   make-sample-db --program-dir DIR          write DIR/kobu120.mdb for a fresh program folder: nothing is
//                                             written when DIR already holds kobu.mdb or kobu120.mdb, so a
//                                             rebuild never starts the upgrade path by accident
#include "core/sampledb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("--program-dir")) {
            const QDir dir(args[1]);
            if (!dir.exists() && !QDir().mkpath(args[1])) throw std::runtime_error("cannot create the program folder");
            if (QFileInfo::exists(dir.filePath(QStringLiteral("kobu.mdb"))) ||
                QFileInfo::exists(dir.filePath(QStringLiteral("kobu120.mdb"))))
                return 0;
            kobu::writeSampleDatabase(dir.filePath(QStringLiteral("kobu120.mdb")));
            return 0;
        }
        if (args.size() == 1 && !args[0].startsWith(QLatin1String("--"))) {
            kobu::writeSampleDatabase(args[0]);
            return 0;
        }
        std::fprintf(stderr, "usage: make-sample-db FILE | make-sample-db --program-dir DIR\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-db: %s\n", e.what());
        return 1;
    }
}
