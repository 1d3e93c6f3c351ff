// PathJointCheck: what a board draws where its tracks meet, walked arm by arm: every arm of an active track shows a
// layer, two joined arms that share a class with a connection picture show that picture once between them, and
// joined arms that share none each show their own top picture. A rule of the board that its tests and the content
// tools (levelview --joints) check a board against.
#pragma once

#include <string>
#include <vector>

class Gameboard;

// One line per fault, "c,r side d: what is wrong", in the board's order; empty when every joint is drawn right.
std::vector<std::string> findPathJointFaults(const Gameboard& board);
