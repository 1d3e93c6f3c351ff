// What datadump shows of a level without starting the game: its board as an ASCII hex map and the
// first draws of a spawning or path-id pool from a seeded generator.
#pragma once

#include <cstdint>
#include <string>

class DataSet;
class GameboardClass;
class ParamSequenceClass;

namespace datadump {

// The grid the game's board builds from the layout, one character per place, columns left to right, two text lines
// per row so that odd columns stand half a pot lower: N normal pot, P spawning pot, S side pot, D dead pot, . a place
// the board leaves without a pot. The legend and the grid bounds come first.
std::string drawBoardMap(const GameboardClass& board);

// The level's board (its private set first, then set) drawn as above, or an error text.
bool drawLevelMap(DataSet& set, const std::string& level, std::string& out);

// The first count draws of one instance of the pool, after seeding the calling thread's generator.
std::string drawPool(ParamSequenceClass& pool, uint32_t seed, int count);
bool drawNamedPool(DataSet& set, const std::string& pool, uint32_t seed, std::string& out);

} // namespace datadump
