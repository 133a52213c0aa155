// crashstep <program folder> erase|upgrade|backup <step> <occurrence>
// Runs the erase (the delete screen, both questions answered Yes), the upgrade (start-up, then every step of
// the wizard) or a backup (the backup screen's Backup, onto drive A: as the environment names it, a medium of
// $KOBU_TEST_FLOPPY bytes when that is set; its steps "backup-writing" each time the write onto a disk moves
// on, "backup-disk-written" when all of a disk's part is written, before it takes the archive's name,
// "backup-asks" when the next disk is asked for, "backup-renaming" when a work file is about to take the
// archive's name, "backup-renamed" when it has taken it; with $KOBU_TEST_DRIVE naming the folder of a test's
// floppy drive, the disk in the drive is taken out at each request, and disk $KOBU_TEST_NEXT_DISK of its
// store put in) in the program folder and kills itself with SIGKILL when the named step is done for the given
// time. Exits with 3 when the step never came. The backup's step "open" only opens the screen (and so puts
// back what it puts back), for trying the backup screen by hand on real disks.
//
// crashstep <program folder> write <file> <sql>
// Runs the SQL on the folder's file inside a transaction, with a cache so small that the changed pages
// reach the file before the commit, and kills itself before committing: the file is left with a hot
// journal beside it.
//
// crashstep <program folder> wal <file> <sql>
// Puts the folder's file in write-ahead mode, as the stock sqlite3 tool can, runs the SQL (each statement
// committed) and kills itself: the changes are left in the -wal beside the file, not yet in the file.
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/zip.h"
#include "services/dbfiles.h"
#include "services_fixture.h"
#include "support/floppy.h"

#include <QApplication>
#include <QDir>

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <unistd.h>

// Each rename, as the C library makes it; a file that takes the archive's name is a step, before and after.
extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    const bool archive = QByteArray(from).endsWith("/kobudb.qdz.new") && QByteArray(to).endsWith("/kobudb.qdz");
    if (archive) kobu::services::stepDone("backup-renaming");
    const int result = next(from, to);
    if (result == 0 && archive)
        kobu::services::stepDone("backup-renamed");
    return result;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) return 2;
    const QString action = QString::fromLocal8Bit(argv[2]);
    if (action == QLatin1String("write") || action == QLatin1String("wal")) {
        sqlite3* db = nullptr;
        const char* start = action == QLatin1String("wal") ? "PRAGMA journal_mode = WAL" : "PRAGMA cache_size = 1; BEGIN";
        if (sqlite3_open(QFile::encodeName(QDir(QString::fromLocal8Bit(argv[1])).filePath(QString::fromLocal8Bit(argv[3]))).constData(),
                         &db) != SQLITE_OK ||
            sqlite3_exec(db, start, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, argv[4], nullptr, nullptr, nullptr) != SQLITE_OK)
            return 4;
        ::kill(::getpid(), SIGKILL);
    }
    const QByteArray step(argv[3]);
    const int occurrence = std::atoi(argv[4]);

    testing::ResizerRegistration registration;
    platform::App::setPath(QString::fromLocal8Bit(argv[1]));
    std::unique_ptr<testing::FloppyDrive> drive;
    if (qEnvironmentVariableIsSet("KOBU_TEST_DRIVE"))
        drive = std::make_unique<testing::FloppyDrive>(qEnvironmentVariable("KOBU_TEST_DRIVE"));
    platform::setMsgBoxResponder([&drive](const platform::MsgBoxCall& call) {
        if (call.flags == 49) kobu::services::stepDone("backup-asks"); // a medium request
        if (call.flags == 49 && drive) {
            drive->takeOutLast();
            drive->insert(qEnvironmentVariableIntValue("KOBU_TEST_NEXT_DISK"));
        }
        return (call.flags & 0x7) == platform::vbYesNo ? int(platform::vbYes) : int(platform::vbOK);
    });
    testing::registerProgramWindows();
    int seen = 0;
    kobu::services::setStepListener([&](const char* done) {
        if (step == done && ++seen == occurrence) ::kill(::getpid(), SIGKILL);
    });

    auto click = [](const char* window, const char* button) {
        if (auto* form = kobu::screens::loaded(QString::fromLatin1(window)))
            form->findChild<platform::CommandButton*>(QString::fromLatin1(button))->click();
    };
    if (action == QLatin1String("backup")) {
        kobu::screens::show(QStringLiteral("frmBackup"));
        auto* zip = kobu::screens::loaded(QStringLiteral("frmBackup"))->findChild<platform::zip::ZipControl*>();
        zip->setMediumCapacity(qEnvironmentVariableIntValue("KOBU_TEST_FLOPPY"));
        QObject::connect(zip, &platform::zip::Component::Event9, [](QString& text, std::int32_t& percent, std::int32_t&) {
            if (!text.startsWith(QLatin1String("Writing disk"))) return;
            kobu::services::stepDone("backup-writing");
            if (percent == 100) kobu::services::stepDone("backup-disk-written");
        });
        if (step != "open") click("frmBackup", "Command1"); // the step "open": the screen opened only
    } else if (action == QLatin1String("erase")) {
        kobu::screens::show(QStringLiteral("frmDelete"));
        click("frmDelete", "cmdDelete");
    } else {
        ZantivGlobals::Main();
        for (int i = 0; i < 5; ++i) click("frmUpgrade1", "cmdContinue");
    }
    return 3;
}
