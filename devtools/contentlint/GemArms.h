// GemArms: a gem pays only once a chain of turned cells reaches the cell its arm points at, so a gem whose arm
// points into a rock (a pot that stays empty), a glob, the board's edge or another gem is dead, and when it is the
// only other gem of its colour the pair never pays. The gem classes and the boards lie in different files, so the
// check first collects them from every file and then looks at each board.
#pragma once

#include "devtools/contentlint/XmlOutline.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace contentlint {

class GemArmCheck {
public:
    using Report = std::function<void(const std::string& file, int line, const std::string& message)>;

    // Notes one file's cell classes, the classes the path-length meters spawn and its boards.
    void collect(const std::string& file, const XmlOutline& outline);

    // For every board:
    // - a gem it starts with points neither into the board's edge, a pot that stays empty (a rock), a glob (which
    //   never leaves) nor another starting gem;
    // - a gem spawned on a pot with "spawntags", pointing as the meters' "spawnclass" says, points neither into the
    //   edge, such a pot nor a glob.
    void check(const Report& report) const;

private:
    struct CellClass {
        std::string type;
        std::string baseClass;
        std::string sides;
        bool hasSides = false;
    };
    struct Pot {
        int column = 0;
        int row = 0;
        bool staysEmpty = false;
        bool spawns = false;
        std::string cellClass;
        int line = 0;
    };
    struct Board {
        std::string file;
        std::string owner;
        std::vector<Pot> pots;
    };

    // A class's type and, for a gem, the sides it points its arms at, through its base classes.
    struct Resolved {
        std::string type;
        std::set<int> gemSides;
    };
    Resolved resolve(const std::string& className) const;
    void checkBoard(const Board& board, const std::set<int>& spawnedSides, const Report& report) const;

    std::map<std::string, CellClass> m_classes;
    std::set<std::string> m_spawnClasses;
    std::vector<Board> m_boards;
};

} // namespace contentlint
