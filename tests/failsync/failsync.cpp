/*
 * Replaces fsync and fdatasync so that, while switched on, they set errno to EIO and return -1
 * instead of passing the call to the next definition found by dlsym(RTLD_NEXT). One State, built
 * from the environment on first use and changed later by kobuFailSync, holds the switch, the
 * optional path filter and the failure count. Before counting a failure, failing resolves the
 * descriptor's path through /proc/self/fd and checks it against that filter.
 */
#include "failsync.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

struct State {
    bool fail = false;
    std::string under; // empty: every path
    int failed = 0;
    State() {
        if (const char* value = std::getenv("KOBU_FAIL_SYNC"); value && *value) {
            fail = true;
            // Any other non-empty value, such as "1", leaves under empty, so every sync fails.
            if (*value == '/' || *value == '=') under = value;
        }
    }
};

State& state() {
    static State s;
    return s;
}

// Whether the sync of `fd` is to fail now.
bool failing(int fd) {
    State& s = state();
    if (!s.fail) return false;
    if (!s.under.empty()) {
        char path[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
        // A link that cannot be read lets the sync through to the real call.
        if (n <= 0) return false;
        path[n] = '\0';
        if (s.under[0] == '=' ? s.under.compare(1, std::string::npos, path) != 0
                              : std::strncmp(path, s.under.c_str(), s.under.size()) != 0)
            return false;
    }
    ++s.failed;
    errno = EIO;
    return true;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void kobuFailSync(int fail, const char* under) {
    state().fail = fail != 0;
    state().under = under ? under : "";
}

int kobuFailedSyncs() { return state().failed; }

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    return failing(fd) ? -1 : next(fd);
}

int fdatasync(int fd) {
    static const auto next = real<int (*)(int)>("fdatasync");
    return failing(fd) ? -1 : next(fd);
}

} // extern "C"
