// Damage done to the game's key store by hand, as no program of the project would: pages found as SQLite itself
// reads the file, and noise written over them.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// The store's page size (the key store keeps SQLite's default).
constexpr std::uint64_t kStorePageSize = 4096;

// Bytes that look like nothing in particular.
std::string noise(std::size_t size);

// Writes bytes over part of a file, keeping its size; false when the file could not be written.
bool overwrite(const std::string& path, std::uint64_t at, const std::string& bytes);

// Where the database header holds two of its 4-byte big-endian numbers: the schema format, which SQLite checks before
// it reads a table, and the user version, which holds the key store's layout version.
constexpr std::uint64_t kSchemaFormatAt = 44;
constexpr std::uint64_t kUserVersionAt = 60;

// The header's number at offset at in the file at path, 0 where the file is shorter; writes one there.
std::uint32_t headerNumber(const std::string& path, std::uint64_t at);
bool setHeaderNumber(const std::string& path, std::uint64_t at, std::uint32_t number);

// The first page (counted from 1) of the named table or index of the store at path; 0 when there is none.
int rootPage(const std::string& path, const std::string& name);

// The leftmost leaf page of the named table or index of the store at path (its first page when that is all it has);
// 0 when there is none.
int firstLeafPage(const std::string& path, const std::string& name);

// Noise over the page (counted from 1) of the store at path, as dd would write it; false when it could not be written.
bool damagePage(const std::string& path, int page);

// Where in the closed store at path the row id of the named index's entry for the folded name fold lies: the entry's
// last byte, which holds all of a row id below 128. 0 when there is no such entry.
std::uint64_t entryRowIdAt(const std::string& path, const std::string& index, const std::string& fold);

// The table leaf page (counted from 1) of the closed store at path that holds the row whose folded name is fold; 0
// when there is none.
int pageOfRow(const std::string& path, const std::string& fold);

} // namespace testsupport
