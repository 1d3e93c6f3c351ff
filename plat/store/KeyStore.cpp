// The key store on SQLite: two tables (keys and values), one connection under a mutex, WAL journal.
// Every name reaches SQL as a bound parameter; names are stored as bytes beside their case-folded form.
#include "plat/store/KeyStore.h"

#include "plat/Cp1252.h"
#include "plat/DataFolder.h"
#include "plat/store/KeyStoreRepairFiles.h"
#include "plat/store/KeyStoreSalvage.h"
#include "plat/store/SchemaFormat.h"
#include "plat/store/StoreLayout.h"
#include "plat/store/WriteAheadLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace plat {

namespace {

// How long a statement waits for another process (a dump tool, say) before it fails.
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kHiveNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

thread_local std::string tLastFailure;

std::string foldName(std::string_view name) {
    return foldCp1252(name);
}

// The names of a "\\"-joined path; nothing when one is empty or over-long. As in the registry, one trailing
// separator is allowed.
std::optional<std::vector<std::string_view>> splitKeyPath(std::string_view path) {
    std::vector<std::string_view> names;
    if (path.empty()) {
        return names;
    }
    if (path.back() == '\\') {
        path.remove_suffix(1);
    }
    for (;;) {
        const size_t separator = path.find('\\');
        const std::string_view name = path.substr(0, separator);
        if (name.empty() || name.size() > KeyStore::kMaxKeyNameLength) {
            return std::nullopt;
        }
        names.push_back(name);
        if (separator == std::string_view::npos) {
            return names;
        }
        path.remove_prefix(separator + 1);
    }
}

// Why the file at path (its folder already resolved) cannot hold the store, "missing" when it does not exist
// and may not be created, or nothing. A store that is to be created is made here rather than by SQLite, so
// that it is private from the start (SQLite gives its journal files the same mode), and only once the path
// is known to be usable. O_NONBLOCK keeps a FIFO from blocking the look.
std::string checkStoreFile(const std::string& path, KeyStore::OpenMode mode) {
    const bool create = mode == KeyStore::OpenMode::Create;
    const int flags = (create ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ENOENT && create) {
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            repairfiles::changed();
        }
        if (fd < 0 && errno == EEXIST) {
            // Another process made it meanwhile.
            fd = ::open(path.c_str(), flags);
        }
    }
    if (fd < 0) {
        const int code = errno;
        switch (code) {
        case ENOENT:
            return "missing";
        case ELOOP:
            return "the store is a symbolic link, which is not followed";
        case EISDIR:
            return "the store is a folder";
        default:
            return "cannot open: " + fs::errorText(code);
        }
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const int code = errno;
    ::close(fd);
    if (!statted) {
        return "cannot open: " + fs::errorText(code);
    }
    if (S_ISDIR(info.st_mode)) {
        return "the store is a folder";
    }
    if (!S_ISREG(info.st_mode)) {
        return "the store is not a regular file";
    }
    return {};
}

// SQLite's word for a file that is no database, or one whose pages do not hold together (a truncated
// store among them).
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite words every failed read or write of a file alike ("disk I/O error"); the system's own word for the failure
// of one of its calls (code) says why, a file grown past the process's size limit, say. Only causes that a failed
// file access can have are named: a call that merely found no journal file leaves its code behind too.
std::string ioCause(int rc, int code) {
    const int primary = rc & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN && primary != SQLITE_FULL) {
        return {};
    }
    switch (code) {
    case EFBIG:
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case EACCES:
    case EPERM:
        return fs::errorText(code);
    default:
        return {};
    }
}

// Why the store file and the write-ahead log beside it cannot be used as they are, or nothing. SQLite passes over a log
// whose header does not hold together, and one beside an empty file, as if there were none, and ends a log at its first
// frame that does not hold together: the saves in it would be lost without a word, and the log overwritten by the next
// one. A log that ends in a torn or unfinished save is read as usual.
struct LogDamage {
    std::string reason;
    // SQLite still reads the log up to its damaged frame, so what can be kept is read through it.
    bool readThrough = false;
};

LogDamage damagedLog(const std::string& file) {
    const std::string log = file + std::string(repairfiles::kLogSuffix);
    // A log shorter than its header holds nothing: a full disk stopped its first write.
    const std::optional<std::uint64_t> size = fs::fileSize(log);
    if (!size || *size < kWalHeaderSize) {
        return {};
    }
    const int fd = ::open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {"its log " + log + " cannot be read"};
    }
    const WriteAheadLogCheck check = checkWriteAheadLog(fd, *size);
    ::close(fd);
    switch (check.state) {
    case WriteAheadLogCheck::State::DamagedHeader:
        return {"its log " + log + " is damaged"};
    case WriteAheadLogCheck::State::DamagedFrame:
        return {"its log " + log + " is damaged at frame " + std::to_string(check.damagedFrame) +
                    ", and saves after it would be lost",
                true};
    case WriteAheadLogCheck::State::Whole:
        // An empty file beside a log of unfinished saves only is a store whose first save never ended.
        if (check.holdsSave && fs::fileSize(file) == std::optional<std::uint64_t>(0)) {
            return {"the file is empty but its log " + log + " holds saves"};
        }
        return {};
    case WriteAheadLogCheck::State::Empty:
        break;
    }
    return {};
}

// An SQLite URI that reads the file as one that nothing changes: no locks, no journal files.
std::string immutableUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri + "?immutable=1";
}

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

// A connection that reads the file alone, as one that nothing changes; null when it cannot be opened.
SqliteConnection openAlone(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(immutableUri(file).c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return SqliteConnection(db);
}

} // namespace

// One prepared statement for the life of one call. The statement is borrowed from the store's
// cache, where it goes back reset, so a save's many small writes are not each parsed again.
class KeyStore::Statement {
public:
    Statement(KeyStore& store, const char* sql) : m_store(store), m_sql(sql) {
        m_stmt = store.takeStatement(sql);
        if (!m_stmt) {
            errno = 0;
            m_rc = sqlite3_prepare_v2(store.m_db, sql, -1, &m_stmt, nullptr);
        }
    }
    ~Statement() { m_store.returnStatement(m_sql, m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return m_rc == SQLITE_OK; }

    void bindInt(int index, std::int64_t value) { keep(sqlite3_bind_int64(m_stmt, index, value)); }
    // Empty bytes are bound as an empty blob: a null pointer would bind SQL NULL.
    void bindBytes(int index, const void* data, size_t size) {
        if (size == 0) {
            keep(sqlite3_bind_zeroblob(m_stmt, index, 0));
        } else {
            keep(sqlite3_bind_blob64(m_stmt, index, data, size, SQLITE_TRANSIENT));
        }
    }
    void bindBytes(int index, std::string_view bytes) { bindBytes(index, bytes.data(), bytes.size()); }

    // SQLITE_ROW, SQLITE_DONE or the error of a bind or of the step.
    int step() {
        if (m_rc != SQLITE_OK) {
            return m_rc;
        }
        errno = 0;
        return sqlite3_step(m_stmt);
    }

    std::int64_t intColumn(int column) { return sqlite3_column_int64(m_stmt, column); }
    std::string bytesColumn(int column) { return std::string(bytesView(column)); }
    // The column's bytes where SQLite holds them, until the next step.
    std::string_view bytesView(int column) {
        const void* data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        return data != nullptr && size > 0 ? std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))
                                           : std::string_view();
    }

private:
    void keep(int rc) {
        if (m_rc == SQLITE_OK) {
            m_rc = rc;
        }
    }

    KeyStore& m_store;
    const char* m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

sqlite3_stmt* KeyStore::takeStatement(const char* sql) {
    for (auto& [text, statement] : m_statements) {
        if (text == sql && statement) {
            return std::exchange(statement, nullptr);
        }
    }
    return nullptr;
}

void KeyStore::returnStatement(const char* sql, sqlite3_stmt* statement) {
    if (!statement) {
        return;
    }
    // Reset, so no statement holds a read open between calls or stands in a commit's way.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (auto& [text, cached] : m_statements) {
        if (text == sql && !cached) {
            cached = statement;
            return;
        }
    }
    // A statement in use further up the call (a second borrower) is not kept twice.
    for (const auto& entry : m_statements) {
        if (entry.first == sql) {
            sqlite3_finalize(statement);
            return;
        }
    }
    m_statements.emplace_back(sql, statement);
}

PathResult KeyStore::defaultPath() {
    const PathResult base = dataHome();
    if (!base.ok()) {
        return base;
    }
    return {base.path + "/quillamoor/registry.sqlite3", {}};
}

KeyStore::OpenResult KeyStore::open(const std::string& path, OpenMode mode) {
    return openFile(path, mode, nullptr);
}

KeyStore::OpenResult KeyStore::openFile(const std::string& path, OpenMode mode, std::shared_ptr<KeyStore>* damaged) {
    if (path.empty()) {
        return {nullptr, "no key store path"};
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return {nullptr, "no key store file named in " + path};
    }
    if (mode == OpenMode::Create) {
        std::string error;
        if (!fs::createFolders(folder, &error)) {
            return {nullptr, error};
        }
    }
    // A home or data folder behind a symbolic link is the user's own arrangement, so the folder is resolved
    // first: SQLite's refusal of links then meets none but a link in place of the store itself.
    std::string file;
    {
        char* resolved = ::realpath(folder.c_str(), nullptr);
        if (resolved == nullptr) {
            const int code = errno;
            if (mode != OpenMode::Create && code == ENOENT) {
                return {nullptr, "no key store at " + path};
            }
            return {nullptr, "cannot open folder " + folder + ": " + fs::errorText(code)};
        }
        file = resolved;
        std::free(resolved);
    }
    file += (file == "/" ? "" : "/") + name;
    if (const std::string refusal = checkStoreFile(file, mode); !refusal.empty()) {
        return {nullptr, refusal == "missing" ? "no key store at " + path : path + ": " + refusal};
    }

    // A tool's store is opened read-only, so that whatever file it is pointed at stays as it was. With no
    // write-ahead log beside it no program has the store open, so it is read as an unchanging file: a
    // read-only connection would otherwise create the log and its index and, unable to check them in, leave
    // them behind, and could not read a store in a folder it may not write. A log that is there is the
    // writer's, and is read through as usual.
    int access = SQLITE_OPEN_READWRITE;
    std::string target = file;
    if (mode != OpenMode::Create) {
        access = SQLITE_OPEN_READONLY;
        // An empty log holds nothing to read through, whatever its index beside it holds (a full disk leaves
        // both as stubs).
        const std::string log = file + std::string(repairfiles::kLogSuffix);
        if (mode == OpenMode::MainFile || fs::entryKind(log) == fs::EntryKind::Missing ||
            fs::fileSize(log) == std::optional<std::uint64_t>(0)) {
            access |= SQLITE_OPEN_URI;
            target = immutableUri(file);
        }
    }
    LogDamage logDamage;
    if (mode == OpenMode::Create) {
        logDamage = damagedLog(file);
        if (!logDamage.reason.empty() && !logDamage.readThrough) {
            return {nullptr, "cannot use " + path + ": " + logDamage.reason, true};
        }
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(target.c_str(), &db, access | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        std::string error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return {nullptr, error, isDamage(rc)};
    }
    auto store = std::make_shared<KeyStore>(db, Private{});
    // The program's store is checked whole before anything is written to it, so a damaged one is moved aside
    // as it was found. A log damaged in its middle is read up to there, as SQLite reads it.
    Status status = Status::Ok;
    if (!logDamage.reason.empty()) {
        // The salvage reads the log as SQLite does, up to its damaged frame.
        store->openLog();
        tLastFailure = logDamage.reason;
        store->m_damaged = true;
        status = Status::Failed;
    } else if (mode == OpenMode::Create) {
        status = store->checkWhole();
    }
    if (status == Status::Ok) {
        status = mode == OpenMode::Create ? store->prepareSchema(false) : store->checkSchema();
    }
    // Once the layout is known to be this one's; nothing has been written to the file yet.
    if (status == Status::Ok && mode == OpenMode::Create) {
        status = store->checkNames();
    }
    if (status != Status::Ok) {
        OpenResult refused{nullptr, "cannot use " + path + ": " + lastFailure(), store->m_damaged};
        if (refused.damaged && damaged != nullptr) {
            *damaged = std::move(store);
        }
        return refused;
    }
    if (mode == OpenMode::Create) {
        store->checkpoint();
    }
    return {std::move(store), {}};
}

KeyStore::OpenResult KeyStore::openInMemory(KeyStore* from) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string error = std::string("cannot open a key store in memory: ") +
                            (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return {nullptr, error};
    }
    auto store = std::make_shared<KeyStore>(db, Private{});
    if (from != nullptr) {
        const std::lock_guard lock(from->m_mutex);
        sqlite3_backup* copy = sqlite3_backup_init(db, "main", from->m_db, "main");
        const int stepped = copy != nullptr ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(db);
        const int finished = sqlite3_backup_finish(copy);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            return {nullptr, std::string("cannot copy the key store into memory: ") + sqlite3_errmsg(db)};
        }
    }
    if (store->prepareSchema(true) != Status::Ok) {
        return {nullptr, "cannot make a key store in memory: " + lastFailure()};
    }
    return {std::move(store), {}};
}

// What a repair did, or what the repairs an earlier run left beside the store did, as the program is told it; with the
// marks of those the player has not been told of yet.
struct KeyStore::Repair {
    // The repaired store at the path, or null; where the damaged store went (empty while it is still in its place);
    // whether anything was kept; why the repair is not in place, or the untold repair of an earlier run as this start
    // tells it.
    ProgramStore outcome;
    std::vector<std::string> untold;
    // A whole repair of the store that could not be put in its place.
    std::string waiting;
};

void KeyStore::setChangeObserver(ChangeObserver observer) {
    repairfiles::setChangeObserver(observer);
}

KeyStore::Repair KeyStore::repair(const std::string& path, sqlite3* from) {
    using namespace repairfiles;
    Repair result;
    ProgramStore& outcome = result.outcome;
    const std::string aside = freeAsideName(path);
    if (aside.empty()) {
        outcome.problem = "it cannot be moved aside: every name beside it is taken";
        return result;
    }
    // Built beside the damaged store, which stays in its place until the repair is whole on the disk.
    const std::string building = buildingName(aside);
    std::string error;
    {
        const OpenResult built = open(building);
        if (built.store) {
            outcome.kept = built.store->keepReadable(from);
        }
        error = built.error;
        // Closed, the store carries its log over into its file and removes it.
    }
    if (error.empty() && fs::entryKind(building + std::string(kLogSuffix)) != fs::EntryKind::Missing) {
        error = "the log of " + building + " cannot be carried over into it";
    }
    // The mark goes first: the rename after it makes the repair stand, and a kill then leaves it for the next start to
    // put in place and tell.
    if (!error.empty() || !writeThrough(building, false, {}, error) || !writeMark(path, aside, outcome.kept, error) ||
        !moveTo(building, wholeName(aside), error)) {
        removeUnfinished(building);
        removeIfThere(untoldName(aside));
        outcome.problem = "no new store can be made beside it: " + error;
        return result;
    }
    const bool installed = syncFolderOf(path, error) && installRepair(path, aside, error);
    if (fs::entryKind(aside) != fs::EntryKind::Missing) {
        outcome.movedTo = aside;
    }
    if (!installed) {
        outcome.problem = "it cannot be moved aside: " + error;
        return result;
    }
    result.untold.push_back(untoldName(aside));
    const OpenResult opened = open(path);
    outcome.store = opened.store;
    if (!opened.store) {
        outcome.problem = "no new store can be made in its place: " + opened.error;
    }
    return result;
}

KeyStore::Repair KeyStore::finishRepairs(const std::string& path) {
    using namespace repairfiles;
    Repair result;
    ProgramStore& outcome = result.outcome;
    const LeftBehind left = leftBehind(path);
    for (const std::string& aside : left.building) {
        removeUnfinished(buildingName(aside));
    }
    std::vector<std::string> leftAlone;
    for (const std::string& aside : left.whole) {
        if (!belongsAt(path, aside)) {
            leftAlone.push_back(aside);
            outcome.logNote += (outcome.logNote.empty() ? "" : "; ") + wholeName(aside) +
                               " is the repair of no damaged store in the place of " + path + ", and is left alone";
            continue;
        }
        std::string error;
        if (!installRepair(path, aside, error)) {
            result.waiting = wholeName(aside);
            outcome.problem = "cannot use " + path + ": its repair cannot be put in place: " + error;
            return result;
        }
    }
    for (const std::string& aside : left.untold) {
        if (std::find(leftAlone.begin(), leftAlone.end(), aside) != leftAlone.end()) {
            continue;
        }
        // A mark beside no damaged store is that of a repair that never stood: the store is repaired again.
        if (fs::entryKind(aside) == fs::EntryKind::Missing) {
            removeIfThere(untoldName(aside));
            continue;
        }
        outcome.movedTo = aside;
        outcome.kept = markSaysKept(untoldName(aside));
        result.untold.push_back(untoldName(aside));
    }
    if (!outcome.movedTo.empty()) {
        outcome.problem =
            "cannot use " + path + ": an earlier run of the game found it damaged, and ended before telling the player";
    }
    return result;
}

KeyStore::ProgramStore KeyStore::openForProgram(const std::string& path) {
    ProgramStore result;
    Repair unfinished = finishRepairs(path);
    result.logNote = unfinished.outcome.logNote;
    if (!unfinished.waiting.empty()) {
        // A whole repair that cannot take its place is all there is to go on with, until it can.
        result.problem = unfinished.outcome.problem;
        if (const OpenResult waiting = open(unfinished.waiting, OpenMode::Existing); waiting.store) {
            result.store = openInMemory(waiting.store.get()).store;
            result.kept = result.store != nullptr;
        }
        if (!result.store) {
            result.store = openInMemory().store;
        }
        result.inMemory = true;
        return result;
    }
    // Where there is no store yet, nothing is lost by writing one later.
    const fs::EntryKind before = fs::entryKind(path);
    const bool noStoreYet = before == fs::EntryKind::Missing ||
                            (before == fs::EntryKind::File && fs::fileSize(path) == std::optional<std::uint64_t>(0));
    // A store found damaged is kept open as it was found, to read what it still holds.
    std::shared_ptr<KeyStore> damaged;
    OpenResult opened = openFile(path, OpenMode::Create, &damaged);
    if (opened.store) {
        result = std::move(unfinished.outcome);
        result.store = std::move(opened.store);
        result.store->m_programPath = path;
        result.store->m_untold = std::move(unfinished.untold);
        return result;
    }
    result.problem = opened.error;
    const bool foundDamaged = opened.damaged;
    // Where no connection could be opened on it (its log cannot be read through), its file alone is read.
    const SqliteConnection alone = foundDamaged && !damaged ? openAlone(path) : nullptr;
    sqlite3* const from = damaged ? damaged->m_db : alone.get();
    if (foundDamaged) {
        Repair repaired = repair(path, from);
        result.movedTo = repaired.outcome.movedTo;
        if (repaired.outcome.store) {
            result.store = repaired.outcome.store;
            result.store->m_programPath = path;
            result.store->m_untold = std::move(unfinished.untold);
            result.store->m_untold.insert(result.store->m_untold.end(), repaired.untold.begin(), repaired.untold.end());
            result.kept = repaired.outcome.kept;
            return result;
        }
        result.problem += "; " + repaired.outcome.problem;
    }
    // A store that can still be read (in a folder that cannot be written, say) starts the one in memory. Where
    // its journal files cannot be read through (on a full disk, an index that could not be made), the file
    // alone still holds every change up to the last one carried over into it.
    if (!foundDamaged) {
        for (const OpenMode mode : {OpenMode::Existing, OpenMode::MainFile}) {
            if (const OpenResult readable = open(path, mode); readable.store) {
                result.store = openInMemory(readable.store.get()).store;
                result.copied = result.store != nullptr;
                break;
            }
        }
    }
    if (!result.store) {
        result.store = openInMemory().store;
        if (result.store && foundDamaged) {
            result.kept = result.store->keepReadable(from);
        }
    }
    result.inMemory = true;
    // The file could be read but not written (a full disk), or there was none to read: the saves of the session
    // try it again, and the first that can write it stores the whole session there.
    result.retrying = result.store && (result.copied || (noStoreYet && result.movedTo.empty()));
    if (result.retrying) {
        result.store->m_programPath = path;
        result.store->m_retryFile = true;
        tLastFailure = result.problem;
        result.store->noteWriteOutcome(false);
    }
    return result;
}

bool KeyStore::keepReadable(sqlite3* from) {
    if (from == nullptr) {
        return false;
    }
    const std::lock_guard lock(m_mutex);
    return copyReadable(from, m_db) > 0;
}

KeyStore::KeyStore(sqlite3* db, Private) : m_db(db) {}

KeyStore::~KeyStore() {
    // A damaged file is left as it was found, its log and all, for whoever looks at it later.
    if (m_damaged) {
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    for (const auto& entry : m_statements) {
        sqlite3_finalize(entry.second);
    }
    sqlite3_close_v2(m_db);
}

KeyStore::Status KeyStore::failure(const char* what) {
    // The call that failed cleared errno first, so what it holds now comes from that call's own system calls.
    const int code = errno;
    // Named with the file: the message reaches a log far from where the store was opened.
    const char* file = sqlite3_db_filename(m_db, "main");
    if (file == nullptr) {
        file = "the key store";
    } else if (*file == '\0') {
        file = "the key store in memory";
    }
    tLastFailure = std::string(what) + " in " + file + ": " + sqlite3_errmsg(m_db);
    if (const std::string cause = ioCause(sqlite3_extended_errcode(m_db), code); !cause.empty()) {
        tLastFailure += " (" + cause + ")";
    }
    m_damaged = m_damaged || isDamage(sqlite3_extended_errcode(m_db));
    return Status::Failed;
}

KeyStore::Status KeyStore::exec(const char* sql) {
    errno = 0;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? Status::Ok : failure(sql);
}

KeyStore::Status KeyStore::prepareSchema(bool inMemory) {
    std::lock_guard lock(m_mutex);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A store there already is checked before anything is written to it, so that a damaged one goes aside as found.
    if (!inMemory && checkSchema(true) != Status::Ok) {
        return Status::Failed;
    }
    // WAL lets a dump tool read while the game writes; with it, NORMAL loses no commit when the process
    // dies, only (at worst) the last ones when the machine does. A store in memory has no file to share.
    if (!inMemory) {
        Statement journal(*this, "PRAGMA journal_mode=WAL");
        const int rc = journal.step();
        if (rc != SQLITE_ROW) {
            return failure("journal mode");
        }
        if (journal.bytesColumn(0) != "wal") {
            tLastFailure = "the file cannot use a write-ahead log";
            return Status::Failed;
        }
    }
    // Freed content is zeroed whatever the library's build default, so that no deleted row waits in the file for a
    // repair to find.
    if (exec("PRAGMA synchronous=NORMAL") != Status::Ok || exec("PRAGMA foreign_keys=ON") != Status::Ok ||
        exec("PRAGMA secure_delete=ON") != Status::Ok || exec("BEGIN IMMEDIATE") != Status::Ok) {
        return Status::Failed;
    }
    std::int64_t found = 0;
    Status status = layoutVersion(found);
    if (status == Status::Ok && found == 0) {
        status = exec(layout::kCreateSql);
        for (const char* hiveName : kHiveNames) {
            if (status == Status::Ok) {
                Statement insert(*this, "INSERT INTO keys(parent, name, fold)"
                                        " SELECT id, ?1, ?2 FROM keys WHERE parent IS NULL");
                insert.bindBytes(1, hiveName);
                insert.bindBytes(2, foldName(hiveName));
                if (insert.step() != SQLITE_DONE) {
                    status = failure("creating the root keys");
                }
            }
        }
    }
    if (status == Status::Ok) {
        status = findHives();
    }
    if (status == Status::Ok) {
        status = exec("COMMIT");
    }
    if (status != Status::Ok && sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return status;
}

KeyStore::Status KeyStore::layoutVersion(std::int64_t& found) {
    Statement version(*this, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW) {
        return failure("reading the layout version");
    }
    found = version.intColumn(0);
    if (found > layout::kVersion) {
        tLastFailure = "written by a newer version (layout " + std::to_string(found) + ")";
        return Status::Failed;
    }
    return Status::Ok;
}

bool KeyStore::versionDamaged(std::int64_t found) {
    if (found == layout::kVersion || layout::holdsThisLayout(m_db) != std::optional(true)) {
        return false;
    }
    tLastFailure = "the file is damaged (its header gives layout " + std::to_string(found) +
                   ", but its tables are those of layout " + std::to_string(layout::kVersion) + ")";
    m_damaged = true;
    return true;
}

KeyStore::Status KeyStore::findHives() {
    for (int i = 0; i < 2; ++i) {
        Statement find(*this, "SELECT id FROM keys WHERE fold = ?1 AND parent = (SELECT id FROM keys WHERE "
                              "parent IS NULL)");
        find.bindBytes(1, foldName(kHiveNames[i]));
        if (find.step() != SQLITE_ROW) {
            tLastFailure = "the root keys are missing";
            m_damaged = true;
            return Status::Failed;
        }
        (i == 0 ? m_localMachine : m_currentUser) = find.intColumn(0);
    }
    return Status::Ok;
}

KeyStore::Status KeyStore::checkSchema(bool newAllowed) {
    std::lock_guard lock(m_mutex);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // One snapshot for all the checks, in case the game is writing meanwhile.
    if (exec("BEGIN") != Status::Ok) {
        return Status::Failed;
    }
    std::int64_t found = 0;
    Status status = layoutVersion(found);
    const bool versionRead = status == Status::Ok || found > layout::kVersion;
    if (newAllowed && versionRead && versionDamaged(found)) {
        status = Status::Failed;
    }
    if (status == Status::Ok && newAllowed && found != layout::kVersion) {
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        return status;
    }
    if (status == Status::Ok) {
        Statement tables(*this, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'vals')");
        if (tables.step() != SQLITE_ROW) {
            status = failure("listing the tables");
        } else if (found != layout::kVersion) {
            tLastFailure = "not a key store (layout version " + std::to_string(found) + ")";
            status = Status::Failed;
        } else if (tables.intColumn(0) != 2) {
            tLastFailure = "not a key store (its tables are missing)";
            m_damaged = true;
            status = Status::Failed;
        }
    }
    if (status == Status::Ok) {
        status = checkColumns();
    }
    if (status == Status::Ok) {
        status = findHives();
    }
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    return status;
}

KeyStore::Status KeyStore::checkColumns() {
    errno = 0;
    const std::optional<std::string> differing = layout::tableOfOtherColumns(m_db);
    if (!differing) {
        return failure("listing the columns");
    }
    if (!differing->empty()) {
        // Changed by another hand: every write to the table would fail from now on.
        tLastFailure = "not a key store (the columns of its table " + *differing + " are not those of this layout)";
        m_damaged = true;
        return Status::Failed;
    }
    return Status::Ok;
}

KeyStore::Status KeyStore::checkWhole() {
    std::lock_guard lock(m_mutex);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    Statement check(*this, "PRAGMA integrity_check(1)");
    const int rc = check.step();
    if (rc != SQLITE_ROW) {
        const Status failed = failure("checking the file");
        judgeSchemaFormat();
        return failed;
    }
    if (const std::string found = check.bytesColumn(0); found != "ok") {
        tLastFailure = "the file is damaged (" + found + ")";
        m_damaged = true;
        return Status::Failed;
    }
    return Status::Ok;
}

void KeyStore::judgeSchemaFormat() {
    const char* file = sqlite3_db_filename(m_db, "main");
    if (m_damaged || file == nullptr || *file == '\0') {
        return;
    }
    const std::optional<std::uint32_t> format = unknownSchemaFormat(file);
    if (format && holdsThisLayoutInKnownFormat(file)) {
        tLastFailure = "the file is damaged (its header gives schema format " + std::to_string(*format) +
                       ", which SQLite does not know, but its tables are those of layout " +
                       std::to_string(layout::kVersion) + ")";
        m_damaged = true;
    }
}

KeyStore::Status KeyStore::checkNames() {
    std::lock_guard lock(m_mutex);
    const auto namesDamaged = [&](const std::string& damage) {
        tLastFailure = "the file is damaged (" + damage + ")";
        m_damaged = true;
        return Status::Failed;
    };
    struct Table {
        const char* sql;
        const char* row;
        const char* children;
    };
    // The root key's parent reads as 0, which names no key.
    for (const Table& table : {Table{"SELECT id, parent, name, fold FROM keys", "key", "sub-keys"},
                               Table{"SELECT seq, key, name, fold FROM vals", "value", "values"}}) {
        Statement rows(*this, table.sql);
        // Each row's owner and folded name.
        std::vector<std::pair<KeyId, std::string>> names;
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            names.emplace_back(rows.intColumn(1), foldName(rows.bytesView(2)));
            if (names.back().second != rows.bytesView(3)) {
                return namesDamaged("the name of " + std::string(table.row) + " " + std::to_string(rows.intColumn(0)) +
                                    " does not fold to the folded name stored with it");
            }
        }
        if (rc != SQLITE_DONE) {
            return failure("checking the names");
        }
        std::sort(names.begin(), names.end());
        if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end()) {
            return namesDamaged("key " + std::to_string(twice->first) + " holds two " + table.children +
                                " named alike");
        }
    }
    return Status::Ok;
}

void KeyStore::openLog() {
    sqlite3_exec(m_db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
}

void KeyStore::checkpoint() {
    // Passive: a reader elsewhere (a dump tool) is not waited for, and whatever it holds back is carried over at
    // the next save. A failure leaves the saves in the log, where they are read as before.
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

template <typename Body>
KeyStore::Status KeyStore::guarded(Body body) {
    std::lock_guard lock(m_mutex);
    const Status status = body();
    if (status == Status::Failed && recoverFromDamage()) {
        return body();
    }
    return status;
}

bool KeyStore::recoverFromDamage() {
    if (!m_damaged || m_saveDepth > 0 || m_programPath.empty() || m_retryFile) {
        return false;
    }
    const std::string failed = lastFailure();
    const Repair repaired = repair(m_programPath, m_db);
    std::shared_ptr<KeyStore> fresh = repaired.outcome.store;
    const bool inFile = fresh != nullptr;
    if (!inFile) {
        fresh = openInMemory().store;
        if (!fresh) {
            return false;
        }
        fresh->keepReadable(m_db);
    }
    adopt(*fresh);
    // The damaged file stays as it was found, its log and all: no checkpoint as it closes, which would also
    // delete the log by its old name, now the fresh store's.
    fresh->m_damaged = true;
    m_damaged = false;
    // Keys that could not be read are gone: handles got before may name them.
    ++m_rollbacks;
    std::string notice = "The settings file " + m_programPath + " was damaged";
    if (repaired.outcome.movedTo.empty()) {
        notice += " and cannot be moved aside (" + repaired.outcome.problem + ")";
    } else {
        notice += ", so it has been moved to " + repaired.outcome.movedTo;
    }
    notice += inFile ? "; the game goes on with what could still be read from it."
                     : "; the game goes on with what could still be read from it, and keeps changes only until it "
                       "ends.";
    notice += "\n\n(" + failed + ")";
    {
        const std::lock_guard lock(m_writeFailureMutex);
        m_damageNotice = std::move(notice);
        m_untoldInUse = repaired.untold;
    }
    if (!inFile) {
        m_programPath.clear();
    }
    return true;
}

bool KeyStore::moveIntoFile() {
    OpenResult file = open(m_programPath);
    if (!file.store) {
        tLastFailure = file.error;
        return false;
    }
    sqlite3_backup* copy = sqlite3_backup_init(file.store->m_db, "main", m_db, "main");
    const int stepped = copy != nullptr ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(file.store->m_db);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        tLastFailure = "cannot write " + m_programPath + ": " + sqlite3_errmsg(file.store->m_db);
        return false;
    }
    adopt(*file.store);
    m_retryFile = false;
    checkpoint();
    return true;
}

void KeyStore::adopt(KeyStore& other) {
    std::swap(m_db, other.m_db);
    std::swap(m_statements, other.m_statements);
}

std::string KeyStore::takeDamageNotice() {
    const std::lock_guard lock(m_writeFailureMutex);
    m_untold.insert(m_untold.end(), m_untoldInUse.begin(), m_untoldInUse.end());
    m_untoldInUse.clear();
    return std::exchange(m_damageNotice, std::string());
}

void KeyStore::noticeTold() {
    std::vector<std::string> untold;
    {
        const std::lock_guard lock(m_writeFailureMutex);
        untold.swap(m_untold);
    }
    for (const std::string& mark : untold) {
        repairfiles::removeIfThere(mark);
    }
}

template <typename Body>
KeyStore::Status KeyStore::write(Body body) {
    std::lock_guard lock(m_mutex);
    if (m_saveDepth > 0) {
        if (m_saveFailed) {
            tLastFailure = "an earlier write of the same save failed";
            return Status::Failed;
        }
        m_saveWrote = true;
        if (exec("SAVEPOINT keystore_write") != Status::Ok) {
            m_saveFailed = true;
            return Status::Failed;
        }
        const Status status = body();
        if (status == Status::Failed) {
            sqlite3_exec(m_db, "ROLLBACK TO keystore_write", nullptr, nullptr, nullptr);
        }
        sqlite3_exec(m_db, "RELEASE keystore_write", nullptr, nullptr, nullptr);
        // SQLite ends the transaction by itself after some failures (a full disk); the save is lost either way.
        if (status == Status::Failed || sqlite3_get_autocommit(m_db) != 0) {
            m_saveFailed = true;
            m_saveWriteFailed = true;
        }
        return status;
    }
    // Outside a save each write is its own transaction, so a write of several rows is never half done.
    return guarded([&] {
        if (exec("BEGIN IMMEDIATE") != Status::Ok) {
            noteWriteOutcome(false);
            return Status::Failed;
        }
        Status status = body();
        if (status != Status::Failed && exec("COMMIT") != Status::Ok) {
            status = Status::Failed;
        }
        if (status == Status::Failed && sqlite3_get_autocommit(m_db) == 0) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (status == Status::Failed) {
            ++m_rollbacks;
        }
        noteWriteOutcome(status != Status::Failed);
        return status;
    });
}

void KeyStore::noteWriteOutcome(bool stored) {
    const std::lock_guard lock(m_writeFailureMutex);
    m_writeFailure = stored ? std::string() : lastFailure();
    if (!stored && m_writeFailure.empty()) {
        m_writeFailure = "the key store could not be written";
    }
}

std::string KeyStore::lastWriteFailure() const {
    const std::lock_guard lock(m_writeFailureMutex);
    return m_writeFailure;
}

KeyStore::Status KeyStore::keyExists(KeyId key) {
    Statement find(*this, "SELECT 1 FROM keys WHERE id = ?1");
    find.bindInt(1, key);
    const int rc = find.step();
    return rc == SQLITE_ROW ? Status::Ok : rc == SQLITE_DONE ? Status::NotFound : failure("finding a key");
}

KeyStore::Status KeyStore::findChild(KeyId parent, std::string_view name, KeyId& key) {
    Statement find(*this, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
    find.bindInt(1, parent);
    find.bindBytes(2, foldName(name));
    const int rc = find.step();
    if (rc == SQLITE_ROW) {
        key = find.intColumn(0);
        return Status::Ok;
    }
    return rc == SQLITE_DONE ? Status::NotFound : failure("finding a key");
}

KeyStore::Status KeyStore::walk(KeyId parent, std::string_view path, bool create, KeyId& key, bool* created) {
    if (created != nullptr) {
        *created = false;
    }
    if (parent == kNoKey) {
        return Status::NotFound;
    }
    if (const Status status = keyExists(parent); status != Status::Ok) {
        return status;
    }
    // The whole path is checked first, so that a bad name further on creates nothing.
    const std::optional<std::vector<std::string_view>> names = splitKeyPath(path);
    if (!names) {
        return Status::BadName;
    }
    KeyId current = parent;
    for (size_t i = 0; i < names->size(); ++i) {
        const std::string_view name = (*names)[i];
        KeyId child = kNoKey;
        const Status status = findChild(current, name, child);
        if (status == Status::NotFound && create) {
            // A save that was rolled back takes its keys' ids back from the file's sequence too; the handles
            // handed out for them must never name another key, so the id is never below one handed out before.
            Statement sequence(*this, "SELECT seq FROM sqlite_sequence WHERE name = 'keys'");
            const int found = sequence.step();
            if (found != SQLITE_ROW && found != SQLITE_DONE) {
                return failure("creating a key");
            }
            const KeyId stored = found == SQLITE_ROW ? sequence.intColumn(0) : 0;
            Statement insert(*this, "INSERT INTO keys(id, parent, name, fold) VALUES(?1, ?2, ?3, ?4)");
            insert.bindInt(1, std::max(stored, m_highestKey) + 1);
            insert.bindInt(2, current);
            insert.bindBytes(3, name);
            insert.bindBytes(4, foldName(name));
            if (insert.step() != SQLITE_DONE) {
                return failure("creating a key");
            }
            child = sqlite3_last_insert_rowid(m_db);
            m_highestKey = std::max(m_highestKey, child);
            if (created != nullptr) {
                *created = i + 1 == names->size();
            }
        } else if (status != Status::Ok) {
            return status;
        }
        current = child;
    }
    key = current;
    return Status::Ok;
}

KeyStore::Status KeyStore::openKey(KeyId parent, std::string_view path, KeyId& key) {
    return guarded([&] { return walk(parent, path, false, key, nullptr); });
}

KeyStore::Status KeyStore::createKey(KeyId parent, std::string_view path, KeyId& key, bool* created) {
    return write([&] { return walk(parent, path, true, key, created); });
}

KeyStore::Status KeyStore::deleteKey(KeyId parent, std::string_view path) {
    // The empty path would name parent itself, a root key among them.
    if (path.empty()) {
        return Status::BadName;
    }
    return write([&] {
        KeyId key = kNoKey;
        if (const Status status = walk(parent, path, false, key, nullptr); status != Status::Ok) {
            return status;
        }
        Statement children(*this, "SELECT EXISTS(SELECT 1 FROM keys WHERE parent = ?1)");
        children.bindInt(1, key);
        if (children.step() != SQLITE_ROW) {
            return failure("listing sub-keys");
        }
        if (children.intColumn(0) != 0) {
            return Status::HasSubKeys;
        }
        // The key's values go with it (ON DELETE CASCADE).
        Statement remove(*this, "DELETE FROM keys WHERE id = ?1");
        remove.bindInt(1, key);
        return remove.step() == SQLITE_DONE ? Status::Ok : failure("deleting a key");
    });
}

KeyStore::Status KeyStore::listSubKeys(KeyId key, std::vector<std::string>& names) {
    return listNames(key, "SELECT name FROM keys WHERE parent = ?1 ORDER BY id", "listing sub-keys", names);
}

KeyStore::Status KeyStore::listValues(KeyId key, std::vector<std::string>& names) {
    return listNames(key, "SELECT name FROM vals WHERE key = ?1 ORDER BY seq", "listing values", names);
}

KeyStore::Status KeyStore::listNames(KeyId key, const char* sql, const char* what, std::vector<std::string>& names) {
    const size_t listed = names.size();
    return guarded([&] {
        // A run again after damage was recovered starts from the names the caller had.
        names.resize(listed);
        if (const Status status = keyExists(key); status != Status::Ok) {
            return status;
        }
        Statement list(*this, sql);
        list.bindInt(1, key);
        int rc;
        while ((rc = list.step()) == SQLITE_ROW) {
            names.push_back(list.bytesColumn(0));
        }
        return rc == SQLITE_DONE ? Status::Ok : failure(what);
    });
}

KeyStore::Status KeyStore::queryValue(KeyId key, std::string_view name, Value& value) {
    return guarded([&] {
        Statement query(*this, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
        query.bindInt(1, key);
        query.bindBytes(2, foldName(name));
        const int rc = query.step();
        if (rc == SQLITE_DONE) {
            return Status::NotFound;
        }
        if (rc != SQLITE_ROW) {
            return failure("reading a value");
        }
        value.type = static_cast<ValueType>(query.intColumn(0));
        const std::string data = query.bytesColumn(1);
        value.data.assign(data.begin(), data.end());
        return Status::Ok;
    });
}

KeyStore::Status KeyStore::setValue(KeyId key, std::string_view name, ValueType type, const void* data, size_t size) {
    if (data == nullptr && size != 0) {
        tLastFailure = "no data for a value";
        return Status::Failed;
    }
    return write([&] {
        // An existing value keeps its row, and so its place in the listing and its stored name.
        Statement upsert(*this, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                                " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
        upsert.bindInt(1, key);
        upsert.bindBytes(2, name);
        upsert.bindBytes(3, foldName(name));
        upsert.bindInt(4, static_cast<std::int64_t>(type));
        upsert.bindBytes(5, data, size);
        const int rc = upsert.step();
        if (rc == SQLITE_DONE) {
            return Status::Ok;
        }
        // The key is gone (deleted through another handle).
        if (sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_FOREIGNKEY) {
            return Status::NotFound;
        }
        return failure("writing a value");
    });
}

KeyStore::Status KeyStore::deleteValue(KeyId key, std::string_view name) {
    return write([&] {
        Statement remove(*this, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        remove.bindInt(1, key);
        remove.bindBytes(2, foldName(name));
        if (remove.step() != SQLITE_DONE) {
            return failure("deleting a value");
        }
        return sqlite3_changes(m_db) > 0 ? Status::Ok : Status::NotFound;
    });
}

std::string KeyStore::lastFailure() {
    return tLastFailure;
}

std::string KeyStore::statusText(Status status) {
    switch (status) {
    case Status::Ok:
        return "The operation completed successfully.";
    case Status::NotFound:
        return "No such key or value.";
    case Status::HasSubKeys:
        return "The key has sub-keys.";
    case Status::BadName:
        return "Not a valid key name.";
    case Status::Failed:
        break;
    }
    return "The key store failed: " + lastFailure();
}

void KeyStore::beginSave() {
    if (m_saveDepth++ == 0) {
        m_saveFailed = exec("BEGIN IMMEDIATE") != Status::Ok;
        m_saveWriteFailed = m_saveFailed;
        m_saveWrote = false;
    }
}

bool KeyStore::endSave(bool commit) {
    if (!commit) {
        m_saveFailed = true;
    }
    if (--m_saveDepth > 0) {
        return !m_saveFailed;
    }
    const bool abandoned = m_saveFailed && !m_saveWriteFailed;
    bool stored = !m_saveFailed && exec("COMMIT") == Status::Ok;
    if (!stored && sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!stored) {
        ++m_rollbacks;
    } else if (m_saveWrote && !(m_retryFile && moveIntoFile())) {
        checkpoint();
    }
    if (!abandoned && (m_saveWrote || m_saveWriteFailed)) {
        // A store in memory that could not move into its file has kept the save only until the program ends.
        noteWriteOutcome(stored && !m_retryFile);
    }
    m_saveFailed = false;
    m_saveWriteFailed = false;
    m_saveWrote = false;
    recoverFromDamage();
    return stored;
}

KeyStore::Transaction::Transaction(KeyStore& store) : m_store(store), m_lock(store.m_mutex) {
    m_store.beginSave();
}

KeyStore::Transaction::~Transaction() {
    if (!m_done) {
        m_store.endSave(false);
    }
}

bool KeyStore::Transaction::commit() {
    if (m_done) {
        return false;
    }
    m_done = true;
    return m_store.endSave(true);
}

} // namespace plat
