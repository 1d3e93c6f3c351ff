// engine::PersistKey: a persisted key, the tree of named keys with typed values in which the game keeps
// everything between runs (options, users, progress, high scores, persisted object states).
#pragma once

#include "engine/Interface.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

// A key is opened lazily and created at its first write, so reading a key that was never saved leaves no
// trace. Value names of three or more characters that begin with "__" are the program's own: listings, clear,
// the maps and the digest pass over them. A single "_" makes no name hidden, so content names such as
// "a_roof" are stored, listed and digested like any other.
class PersistKey : public virtual Interface {
public:
    virtual bool openChild(PersistKey* parent, const std::string& name) = 0;
    // root 0 is the machine's store, 1 the current user's; name is the path below "Software".
    virtual bool open(int root, const std::string& name) = 0;
    virtual bool close() = 0;
    // Removes every listed value and every sub-key.
    virtual void clear() = 0;
    virtual bool listSubKeys(std::vector<std::string>& names) = 0;
    // name is one child's name, never a path.
    virtual bool deleteSubKey(const std::string& name, bool recursive) = 0;
    virtual bool listValues(std::vector<std::string>& names) = 0;

    // A string kept in memory only, read back by getString, and stored with the key's next string write.
    virtual bool setTransientString(const std::string& name, const std::string& text) = 0;
    virtual bool setString(const std::string& name, const std::string& text) = 0;
    virtual std::string getString(const std::string& name, const std::string& defaultValue) = 0;
    virtual bool setInt(const std::string& name, int value) = 0;
    virtual int getInt(const std::string& name, int defaultValue) = 0;
    virtual bool setFloat(const std::string& name, float value) = 0;
    virtual float getFloat(const std::string& name, float defaultValue) = 0;
    virtual bool setBinary(const std::string& name, const void* data, int size) = 0;
    // The stored size (with a null buffer or a size of 0, the size alone); 0 when absent, of another type, or
    // larger than the buffer.
    virtual int getBinary(const std::string& name, void* buffer, int size) = 0;
    virtual bool deleteValue(const std::string& name) = 0;

    virtual const std::string& getName() = 0;
    // False only when an open was tried and found nothing; a key not yet tried counts as open.
    virtual bool isOpen() = 0;
    // A key is made at its first write; this makes an opened key that is missing now, for a key whose being
    // there says something while it holds no value. True when the key exists.
    virtual bool createIfMissing() = 0;

    virtual bool readStringMap(const std::string& name, std::map<std::string, std::string>& map) = 0;
    virtual bool writeStringMap(const std::string& name, const std::map<std::string, std::string>& map) = 0;
    virtual bool readIntMap(const std::string& name, std::map<std::string, int>& map) = 0;
    virtual bool writeIntMap(const std::string& name, const std::map<std::string, int>& map) = 0;

    // Comma lists: items are lower-cased when read, and empty items dropped.
    virtual bool getStringSet(const std::string& name, std::set<std::string>& items) = 0;
    virtual bool getStringVector(const std::string& name, std::vector<std::string>& items) = 0;
    virtual bool setStringSet(const std::string& name, const std::set<std::string>& items) = 0;
    virtual bool setStringVector(const std::string& name, const std::vector<std::string>& items) = 0;

    // The "__verify" digest over the key's values, renewed after each group of writes.
    virtual bool checkVerifyDigest() = 0;
    virtual void updateVerifyDigest() = 0;

    // A save: the writes between beginSave and endSave reach the store together or not at all, so a group
    // of values and its digest is never torn. Saves nest, an inner one joining the outermost; endSave (false)
    // abandons the whole save. endSave returns whether the save was stored. Use engine::PersistSave.
    virtual void beginSave() = 0;
    virtual bool endSave(bool commit) = 0;

protected:
    PersistKey() = default;
    PersistKey(const PersistKey&) = default;
    PersistKey& operator=(const PersistKey&) = default;
    // Destroyed through engine::Object's virtual destructor, never through this.
    ~PersistKey() = default;
};

} // namespace engine
