// The counting layer wraps SQLite's own default file layer: each of its files carries the real one right behind it.
#include "tests/plat/store/FileChangeKill.h"

#include "plat/store/KeyStore.h"
#include "tests/support/TempFolder.h"

#include <sqlite3.h>
#include <unistd.h>

namespace plattest {

namespace {

// The default file layer found at install; it stays null until the first killAfterChange, which is
// how that call installs the layer only once.
sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gCounting{};
sqlite3_io_methods gMethods{};
// The change number to die after; with 0 no change ever ends the process, since the count meets it
// only from 1 upward.
int gKillAt = 0;
int gChanges = 0;

// With gKillAt 3, the third counted change runs to completion, then the process removes its own
// temp folders and leaves through _exit, so no destructor or atexit handler runs.
void countChange() {
    if (++gChanges == gKillAt) {
        testsupport::removeOwnTempFolders();
        ::_exit(kKilledExit);
    }
}

// base comes first so the sqlite3_file pointer SQLite passes in can be cast back; the real file's
// bytes sit right after this struct in the same block.
struct CountingFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// Only valid for files opened through countingOpen, which sets real.
sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<CountingFile*>(file)->real;
}

// Runs the real file's method, counting the call as a change.
template <typename Call>
int changing(Call call) {
    // The change is counted after the real call returns, whatever its result, so a kill always
    // follows a change the real layer has already made.
    const int rc = call();
    countChange();
    return rc;
}

// Every method forwards to the real file; only write, truncate and sync count as changes. Version
// 3 exposes the shared-memory and fetch methods.
void fillMethods() {
    gMethods.iVersion = 3;
    gMethods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    gMethods.xRead = [](sqlite3_file* f, void* into, int size, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), into, size, at);
    };
    gMethods.xWrite = [](sqlite3_file* f, const void* from, int size, sqlite3_int64 at) {
        return changing([&] { return real(f)->pMethods->xWrite(real(f), from, size, at); });
    };
    gMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return changing([&] { return real(f)->pMethods->xTruncate(real(f), size); });
    };
    gMethods.xSync = [](sqlite3_file* f, int flags) {
        return changing([&] { return real(f)->pMethods->xSync(real(f), flags); });
    };
    gMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    };
    gMethods.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
    gMethods.xUnlock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); };
    gMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    gMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    gMethods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    gMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    gMethods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** at) {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, at);
    };
    gMethods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    gMethods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    gMethods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    };
    gMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int size, void** out) {
        return real(f)->pMethods->xFetch(real(f), at, size, out);
    };
    gMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* page) {
        return real(f)->pMethods->xUnfetch(real(f), at, page);
    };
}

int countingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* const counting = reinterpret_cast<CountingFile*>(file);
    // SQLite allocates szOsFile bytes, so the real file fits right behind the CountingFile.
    counting->real = reinterpret_cast<sqlite3_file*>(counting + 1);
    const int rc = gReal->xOpen(gReal, name, counting->real, flags, outFlags);
    // The counting methods are set only when the real open set its own, so a failed open leaves
    // nothing to close.
    counting->base.pMethods = counting->real->pMethods != nullptr ? &gMethods : nullptr;
    // Each successful open with the create flag counts one change, whether or not the file already
    // existed.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_CREATE) != 0) {
        countChange();
    }
    return rc;
}

void installCountingLayer() {
    gReal = sqlite3_vfs_find(nullptr);
    gCounting = *gReal;
    // If the real layer needs 120 bytes, each file gets sizeof(CountingFile) + 120.
    gCounting.szOsFile = static_cast<int>(sizeof(CountingFile)) + gReal->szOsFile;
    gCounting.zName = "counting";
    // The copy carries the registered layer's link, which registration must not inherit.
    gCounting.pNext = nullptr;
    gCounting.xOpen = countingOpen;
    gCounting.xDelete = [](sqlite3_vfs*, const char* name, int syncFolder) {
        return changing([&] { return gReal->xDelete(gReal, name, syncFolder); });
    };
    gCounting.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
        return gReal->xAccess(gReal, name, flags, out);
    };
    gCounting.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return gReal->xFullPathname(gReal, name, size, out);
    };
    // The method table is filled before registering, so no open can see it empty.
    fillMethods();
    // The 1 makes this the default layer for every later open.
    sqlite3_vfs_register(&gCounting, 1);
}

} // namespace

void killAfterChange(int change) {
    if (gReal == nullptr) {
        installCountingLayer();
        // The key store's own reported changes feed the same count.
        plat::KeyStore::setChangeObserver(&countChange);
    }
    gKillAt = change;
    // Changes are numbered afresh from each call.
    gChanges = 0;
}

int changesMade() {
    return gChanges;
}

} // namespace plattest
