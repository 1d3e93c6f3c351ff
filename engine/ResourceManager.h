// engine::ResourceManager: the engine's access to game data by resource name, from the mounted
// archives or, with loose files on, from the file system under the content root.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"

#include <string>
#include <vector>

namespace engine {

class ArchiveLoader;
class InputStream;
class InputStreamReader;

class ResourceManager : public Object {
public:
    ResourceManager();
    ~ResourceManager() override;

    // Mounts an archive after those already mounted; false, with nothing mounted, when it
    // cannot be opened.
    bool addArchive(const std::string& path);

    bool exists(const std::string& name);
    // The resource's stream: the loose file when loose files are on, else as openStream.
    InputStream* open(const std::string& name);
    // An entry stream of the first mounted archive that has the name; never a loose file.
    InputStream* openStream(const std::string& name);
    // A reader over a file of the file system, whatever the loose-files switch says.
    InputStreamReader* openFileReader(const std::string& path);

    void setLooseFiles(bool looseFiles) { m_looseFiles = looseFiles; }
    bool isLooseFiles() const { return m_looseFiles; }
    void setCheckArchive(bool check) { m_checkArchive = check; }
    bool isCheckArchive() const { return m_checkArchive; }

    // A resource name as a relative path with "/" separators, or the empty text when the name
    // is absolute or climbs out of the content root with "..".
    static std::string toRelativePath(const std::string& name);

private:
    // The loose file's path, or the empty text (logged) when the name is refused.
    std::string loosePath(const std::string& name) const;

    std::vector<Ref<ArchiveLoader>> m_archives;
    bool m_looseFiles = false;
    bool m_checkArchive = true;
};

} // namespace engine
