// The data folder, the migrations into it, the version texts and the unique ids.
#include "dxdriver/DataMigration.h"
#include "dxdriver/EngineImpl.h"
#include "plat/DataFolder.h"
#include "plat/FileSystem.h"
#include "plat/VersionInfo.h"

#include <cstdio>

namespace dxdriver {

std::string EngineImpl::getDataFolder() {
    // Decided once: the log, the users' folders and the captures must not move while the program runs.
    if (!m_dataFolderDecided) {
        m_dataFolderDecided = true;
        const plat::PathResult folder = plat::dataFolder(m_descriptor.companyFolder, m_descriptor.productFolder);
        if (folder.ok()) {
            m_dataFolder = folder.path;
        } else {
            logPrintf("No data folder, using the current folder: %s\n", folder.error.c_str());
            // Without the folder there is no log to read that line in.
            std::fprintf(stderr, "No data folder, so no log file: %s\n", folder.error.c_str());
            std::fflush(stderr);
        }
    }
    return m_dataFolder;
}

void EngineImpl::addDataMigration(const char* folderName) {
    const std::string name = folderName != nullptr ? folderName : "";
    if (!plat::fs::isSingleName(name)) {
        logPrintf("Not migrating \"%s\": not a single folder name\n", name.c_str());
        return;
    }
    const std::string folder = getDataFolder();
    if (folder.empty()) {
        return;
    }
    const plat::PathResult source = plat::fs::resolveDataPath(m_contentRoot, name);
    const std::string target = folder + name;
    if (source.ok() && plat::fs::entryKind(source.path) != plat::fs::EntryKind::Missing &&
        plat::fs::entryKind(target) == plat::fs::EntryKind::Missing) {
        m_migrations.emplace_back(source.path, target);
    }
}

void EngineImpl::migrateDataFiles() {
    DataMigration migration([this](const std::string& line) { logPrintf("%s\n", line.c_str()); });
    for (const auto& [source, target] : m_migrations) {
        migration.migrate(source, target);
    }
    m_migrations.clear();
}

std::string EngineImpl::getProductName() {
    return plat::VersionInfo::productName();
}

std::string EngineImpl::getProductVersion() {
    return plat::VersionInfo::productVersion();
}

std::string EngineImpl::getSpecialBuild() {
    return plat::VersionInfo::specialBuild();
}

std::string EngineImpl::getVersionString() {
    return getProductVersion() + " " + getSpecialBuild();
}

uint64_t EngineImpl::newUniqueId() {
    return m_uniqueIds.next(m_utc());
}

} // namespace dxdriver
