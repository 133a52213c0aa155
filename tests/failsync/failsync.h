// The failing-sync shim (libkobu_failsync.so): while it is switched on, fsync and fdatasync fail with EIO,
// as on a disk that refuses to keep what it was given.
//
// Switched on from the start by $KOBU_FAIL_SYNC, for a program run under LD_PRELOAD: "1" fails every
// sync, a value starting with "/" only the syncs of files and folders under that path
// (LD_PRELOAD=build/tests/libkobu_failsync.so KOBU_FAIL_SYNC=/media/floppy0 build/bin/kobu), a value "="
// followed by a path only the syncs of that one file or folder (a folder's own sync after a rename in it,
// not the syncs of its files). A test linked with the library switches it with kobuFailSync.
#pragma once

extern "C" {
// Every sync fails while `fail` is set; `under`, when not null, keeps the failures to that path (to that
// path alone when it starts with "=").
void kobuFailSync(int fail, const char* under);
// The syncs that failed so far.
int kobuFailedSyncs();
}
