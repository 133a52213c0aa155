// The engine's file layer: the system's own, except for a path it cannot take.
//
// SQLite's layer for this system holds a file's full path in 512 bytes, and refuses a longer one. A
// database in a folder whose path is longer is reached through that folder held open: the engine is
// given "/proc/self/fd/N/kobu.mdb", which the system resolves to the same file, and its journal goes
// beside it under that name too. Everything else is the system's layer unchanged.
#include "platform/dao/internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform::dao {

namespace {

sqlite3_vfs g_layer;
sqlite3_vfs* g_system = nullptr;

// The folders held open, by device and inode, so that a folder replaced under the same name is opened
// afresh, while a database still open in the old one keeps its own.
struct HeldFolder {
    dev_t device;
    ino_t inode;
    int fd;
};
std::mutex g_foldersMutex;
std::vector<HeldFolder> g_folders;

int heldFolder(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    const std::lock_guard<std::mutex> lock(g_foldersMutex);
    for (const HeldFolder& held : g_folders)
        if (held.device == st.st_dev && held.inode == st.st_ino) return held.fd;
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) g_folders.push_back({st.st_dev, st.st_ino, fd});
    return fd;
}

int fullPathname(sqlite3_vfs*, const char* path, int nOut, char* out) {
    const int rc = g_system->xFullPathname(g_system, path, nOut, out);
    if ((rc & 0xff) == SQLITE_OK) return rc;
    std::string full = path;
    if (full.empty()) return rc;
    if (full.front() != '/') {
        std::vector<char> cwd(size_t(PATH_MAX) + 1);
        if (!::getcwd(cwd.data(), cwd.size())) return rc;
        full = std::string(cwd.data()) + '/' + full;
    }
    const size_t slash = full.rfind('/');
    const std::string name = full.substr(slash + 1);
    const int fd = heldFolder(slash == 0 ? std::string("/") : full.substr(0, slash));
    if (name.empty() || fd < 0) return rc;
    const std::string alias = "/proc/self/fd/" + std::to_string(fd) + '/' + name;
    if (alias.size() >= size_t(nOut)) return rc;
    std::memcpy(out, alias.c_str(), alias.size() + 1);
    return SQLITE_OK;
}

} // namespace

const char* fileLayer() {
    static const char* const name = [] {
        g_system = sqlite3_vfs_find(nullptr);
        g_layer = *g_system;
        g_layer.zName = "kobu";
        g_layer.pNext = nullptr;
        g_layer.xFullPathname = fullPathname;
        sqlite3_vfs_register(&g_layer, 1);
        return g_layer.zName;
    }();
    return name;
}

} // namespace platform::dao
