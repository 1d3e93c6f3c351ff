// Sound effects and music tracks rendered by the synthesiser from their text descriptions, as Ogg Vorbis.
#pragma once

#include <string>

namespace assetgen {

// A sound description: "tone" lines, with optional "echo", "reverb" and "peak"; a mono Ogg Vorbis file.
std::string renderSound(const std::string& path, const std::string& shownName);

// A score: "tempo", "loop" (beats), "instrument" and "part" lines, with optional effects; a stereo Ogg
// Vorbis file exactly the loop long, whose tail is folded onto its start so it repeats without a seam.
std::string renderMusic(const std::string& path, const std::string& shownName);

} // namespace assetgen
