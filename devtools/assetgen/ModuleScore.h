// Tracker modules composed from a text description: samples synthesised by the content build's synthesiser,
// patterns written channel by channel in note names, and the order they play in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

std::vector<std::uint8_t> renderModule(const std::string& path, const std::string& shownName);

} // namespace assetgen
