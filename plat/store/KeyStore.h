// The registry's stand-in: a per-user tree of named keys holding typed values, kept in one SQLite file.
// Keys and values have the registry's shape; names are compared without regard to case and returned as stored.
#pragma once

#include "plat/FileSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class KeyStore {
public:
    // A key's handle. Ids are never reused, so a handle to a deleted key stays dead.
    using KeyId = std::int64_t;
    static constexpr KeyId kNoKey = 0;

    // The registry's own type numbers, so a stored type reads the same as the registry's.
    enum class ValueType : std::uint32_t {
        String = 1, // REG_SZ: the characters and one terminating zero byte
        Binary = 3, // REG_BINARY
        Int32 = 4,  // REG_DWORD: 4 bytes, little-endian
    };
    // Every type a value is stored with; a stored value of any other is damage.
    static constexpr ValueType kValueTypes[] = {ValueType::String, ValueType::Binary, ValueType::Int32};

    enum class Hive { LocalMachine, CurrentUser };

    enum class Status {
        Ok,
        NotFound,   // the key or value does not exist (or the handle's key was deleted)
        HasSubKeys, // a key with sub-keys cannot be deleted
        BadName,    // an empty or over-long key name component
        Failed,     // the database failed; lastFailure() says how
    };

    enum class OpenMode {
        Create,   // creates the file (mode 0600) and its folder (0700) where missing
        Existing, // only an existing store of this layout, read-only: for tools that must change nothing
        MainFile, // as Existing, but the file alone is read, whatever the journal files beside it hold
    };

    struct Value {
        ValueType type = ValueType::Binary;
        std::vector<std::uint8_t> data;
    };

    struct OpenResult {
        std::shared_ptr<KeyStore> store;
        std::string error;
        // Without a store: the file is there but is no store at all (not a database, damaged, or one without
        // its root keys), so nothing could ever read it as one. Other failures (a folder that cannot be
        // written, a store of a newer layout, a lock held too long) leave this false.
        bool damaged = false;
    };

    // What openForProgram found and did.
    struct ProgramStore {
        std::shared_ptr<KeyStore> store; // never null
        // Why the store at the path could not be used as it was; empty when it could. A repair that an earlier run
        // made, or finished, and ended before the player was told of it is told here as if this start had made it.
        std::string problem;
        // Where a damaged store was moved; empty when nothing was moved.
        std::string movedTo;
        // Keys or values of a damaged store could still be read, and the store starts with them.
        bool kept = false;
        // The store lives in memory only: nothing written to it outlives the process.
        bool inMemory = false;
        // The store in memory started as a copy of the one at the path, which could be read but not used.
        bool copied = false;
        // The store in memory tries to write the file at the path at each save, and lives there once it can:
        // the file could be read but not written (a full disk), or there was none yet.
        bool retrying = false;
        // For the program's log, not the player: files found beside the store and left as they were (a repair that
        // belongs to no damaged store in the store's place). Empty when there were none.
        std::string logNote;
    };

    // Key name components are at most this long, as in the registry.
    static constexpr size_t kMaxKeyNameLength = 255;

    // $XDG_DATA_HOME/quillamoor/registry.sqlite3, XDG_DATA_HOME defaulting to ~/.local/share.
    static PathResult defaultPath();

    static OpenResult open(const std::string& path, OpenMode mode = OpenMode::Create);
    // A store of this layout that lives in memory only, for a program that must run on without its file;
    // it starts as a copy of from when one is given.
    static OpenResult openInMemory(KeyStore* from = nullptr);
    // The program's own store at path, checked whole as it is first opened. A file that is no store (damaged, a name
    // in it that does not fold to the folded name stored with it, of other columns than this layout's, this layout's
    // tables under a header that gives another layout version or a schema format SQLite does not know, or beside a log
    // that cannot be read through or that goes on past a damaged frame) is repaired: a fresh store holding every key
    // and value that can still be read of it (kept) is built beside it and, once whole on the disk, takes its place,
    // while the damaged file is renamed aside with its journal files, never deleted. A kill at any moment of that
    // leaves the damaged file in place (repaired again at the next start) or the repair whole (finished at the next
    // start, only in the place of the damaged file it was made from; any other is left alone). Where no store can be
    // kept at path at all, a store in memory stands in. Either way the program gets a store. Damage met later while it
    // is in use is dealt with the same way (takeDamageNotice), and a store in memory that could not write its file at
    // the start tries it again at each save.
    static ProgramStore openForProgram(const std::string& path);

    // Called after each change the key store itself makes on the disk while it repairs a damaged store (a file
    // made, renamed, removed or written through); SQLite's own writes pass through its file layer instead. A crash
    // test ends the process there. None by default.
    using ChangeObserver = void (*)();
    static void setChangeObserver(ChangeObserver observer);

private:
    struct Private {};

public:
    // Only open() can name Private, so stores come from it alone.
    KeyStore(sqlite3* db, Private);
    ~KeyStore();
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // The two root keys, which always exist.
    KeyId hive(Hive which) const { return which == Hive::CurrentUser ? m_currentUser : m_localMachine; }

    // path is one or more names joined by "\" below parent; the empty path names parent itself.
    Status openKey(KeyId parent, std::string_view path, KeyId& key);
    // Opens the key, creating it and any missing keys on its path; created says whether the last was new.
    Status createKey(KeyId parent, std::string_view path, KeyId& key, bool* created = nullptr);
    // Deletes the key named by path below parent with its values; refused while it has sub-keys.
    Status deleteKey(KeyId parent, std::string_view path);

    // Names as stored, in creation order, appended to names.
    Status listSubKeys(KeyId key, std::vector<std::string>& names);
    Status listValues(KeyId key, std::vector<std::string>& names);

    Status queryValue(KeyId key, std::string_view name, Value& value);
    // Replaces a value of the same name in place (its position and stored name stay) or appends a new one.
    Status setValue(KeyId key, std::string_view name, ValueType type, const void* data, size_t size);
    Status deleteValue(KeyId key, std::string_view name);

    // Why the last save (or write outside a save) that ended was not stored, a full disk say; empty once one
    // is stored again. A save abandoned without commit is no failure.
    std::string lastWriteFailure() const;
    // How many saves (and writes outside a save) have ended without being stored: a handle got since the count
    // last changed is sure to name a stored key, one got before may name a key that went with its save.
    std::uint64_t rollbackCount() const { return m_rollbacks; }

    // What the program should be told, once, of damage met while its store was in use: where the file was moved,
    // the store going on with what could still be read of it. Empty otherwise, and once taken.
    std::string takeDamageNotice();
    // The program has told the player what openForProgram found or takeDamageNotice gave: a repair made, or one an
    // earlier run made and ended before telling. Until then, a later start tells it again.
    void noticeTold();

    // What the calling thread's most recent Failed was about.
    static std::string lastFailure();
    // A short text for a status, with lastFailure() for Failed.
    static std::string statusText(Status status);

    // A save's writes: everything inside commits at once or not at all. The scope holds the store for its
    // thread, so other threads' writes wait until it ends instead of joining it. Scopes opened inside it join
    // the outermost, which alone commits; a scope that ends without commit() rolls the whole save back.
    class Transaction {
    public:
        explicit Transaction(KeyStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // False when the save could not be stored; nothing of it then is. An inner scope's commit only
        // hands its writes on to the outermost.
        bool commit();

    private:
        KeyStore& m_store;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_done = false;
    };

private:
    class Statement;

    // open, but a store found damaged by its checks is handed to damaged, when given, instead of being closed.
    static OpenResult openFile(const std::string& path, OpenMode mode, std::shared_ptr<KeyStore>* damaged);
    struct Repair;
    // Builds a fresh store beside the damaged one at path from what from still reads of it, and puts it in the
    // damaged store's place.
    static Repair repair(const std::string& path, sqlite3* from);
    // Finishes what repairs of the store at path left beside it when a kill cut them short, and finds those the
    // player was not told of.
    static Repair finishRepairs(const std::string& path);
    // Copies into this fresh store what can still be read of a damaged one, through from. Nothing of it is written.
    // True when anything was kept.
    bool keepReadable(sqlite3* from);

    Status prepareSchema(bool inMemory);
    // Refuses anything but a store of this layout, writing nothing; newAllowed (the program's open) checks only a file
    // of this layout's version, and lets others pass (a new file, for the layout to be made in it) unless their tables
    // are this layout's.
    Status checkSchema(bool newAllowed = false);
    // Refuses tables whose columns are not this layout's: every later write would fail.
    Status checkColumns();
    // Reads every page, so that damage anywhere is found at the open rather than at some later read.
    Status checkWhole();
    // After a failed read: SQLite refuses a file whose header names a schema format it does not know before it reads
    // any table. Where the file's tables are exactly this layout's, that header is damage.
    void judgeSchemaFormat();
    // Reads every name, which checkWhole cannot judge: each key's and value's name folds to the folded name stored
    // beside it, and no key holds two sub-keys or two values of one name.
    Status checkNames();
    // Opens the log beside the file, which SQLite does at the first read, so that the salvage finds it open.
    void openLog();
    // Carries the log's saves over into the file, so that the file alone holds them.
    void checkpoint();
    // Runs one call, and once more after damage met on the way has been dealt with.
    template <typename Body>
    Status guarded(Body body);
    // The program's store found damaged in use: the file goes aside and what can still be read is kept in a fresh
    // one, under the same key ids. True when the store now lives in another database.
    bool recoverFromDamage();
    // Writes the whole store in memory into the file it stands in for; true when it lives there from now on.
    bool moveIntoFile();
    // Takes other's database for its own; other gets this one's, to close.
    void adopt(KeyStore& other);
    // The file's layout version in found; Failed for a layout newer than this one.
    Status layoutVersion(std::int64_t& found);
    // For the program's open: one bit of the header can give this layout's tables a version no program of it writes,
    // which would lock the player out of a store whose rows are whole. Where the tables are exactly this layout's, that
    // version is damage; true then.
    bool versionDamaged(std::int64_t found);
    // Finds the two root keys.
    Status findHives();
    Status exec(const char* sql);
    Status failure(const char* what);
    // Runs one write atomically: refused while the surrounding save has already failed, and a failure dooms
    // the save.
    template <typename Body>
    Status write(Body body);
    Status findChild(KeyId parent, std::string_view name, KeyId& key);
    Status keyExists(KeyId key);
    // The names the query lists for the key, in its order, after those names already holds.
    Status listNames(KeyId key, const char* sql, const char* what, std::vector<std::string>& names);
    Status walk(KeyId parent, std::string_view path, bool create, KeyId& key, bool* created);
    void beginSave();
    bool endSave(bool commit);
    void noteWriteOutcome(bool stored);

    // The cache of prepared statements, by their SQL text's address; an entry is null while borrowed.
    sqlite3_stmt* takeStatement(const char* sql);
    void returnStatement(const char* sql, sqlite3_stmt* statement);

    sqlite3* m_db = nullptr;
    std::vector<std::pair<const char*, sqlite3_stmt*>> m_statements;
    std::recursive_mutex m_mutex;
    KeyId m_localMachine = kNoKey;
    KeyId m_currentUser = kNoKey;
    int m_saveDepth = 0;
    bool m_saveFailed = false;
    // A write of the open save, or its begin, failed in the database (not merely abandoned).
    bool m_saveWriteFailed = false;
    // The open save has written something: only such a save tells whether writing works.
    bool m_saveWrote = false;
    // Read by the main loop while another thread may be inside a save, so they have a lock of their own.
    mutable std::mutex m_writeFailureMutex;
    std::string m_writeFailure;
    std::string m_damageNotice;
    std::atomic<std::uint64_t> m_rollbacks{0};
    // The highest key id handed out, which a rolled-back save does not take back.
    KeyId m_highestKey = kNoKey;
    // Set by a failure that shows the file is no store: not a database, damaged, or without its root keys.
    bool m_damaged = false;
    // The program's store: the file it was opened for, which damage found in use moves aside.
    std::string m_programPath;
    // The marks beside the store of repairs whose notice was given but not yet told, and of the repair of damage
    // met in use, whose notice is still to be taken.
    std::vector<std::string> m_untold;
    std::vector<std::string> m_untoldInUse;
    // The store lives in memory in place of the file at m_programPath, which each save tries again.
    bool m_retryFile = false;
};

} // namespace plat
