// contentlint: checks a content root as the game will use it and prints one line per fault:
// data sets that do not load, layouts that do not load or offer no way out, names that resolve
// nowhere, names the program needs that are missing, absolute or climbing paths, non-ASCII text,
// and data warnings such as an attribute that no record of its element knows.
#include "data/DataAccess.h"
#include "devtools/contentlint/ContentLint.h"
#include "devtools/support/PictureEngine.h"
#include "tools/VelmarisTheme.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: contentlint [--root DIR] [--archive FILE.saf]... [--log]\n"
    "\n"
    "Checks the content root DIR (default: the current folder): every data set of\n"
    "config/datasets.xml loads; every layout the program builds loads, holds the components the\n"
    "program looks up and, when the player waits in it, offers its way out and a cancel action;\n"
    "every picture, font, colour, sound and music name of a layout or class resolves in the theme\n"
    "(or is a file); the names the program requires exist; every scoring event the data or the\n"
    "program fires is defined; every chapter has intro music and every level music for play and for\n"
    "its building stage; the screens built while a level runs write colours as numbers; every bonus\n"
    "level's building tier plays in every building; every screen file under config/screens is named\n"
    "by another content file, a record or the program (or says in a comment \"contentlint: unnamed on\n"
    "purpose\" and why); no path in an XML file is absolute or climbs with \"..\"; every .xml and\n"
    ".txt file is plain ASCII; nothing is read past or dropped with a data warning (an attribute no\n"
    "record of its element knows, a value that is not a number).\n"
    "\n"
    "  --archive FILE read the content from a SAF archive (relative to the root) instead of loose\n"
    "                 files; the file checks (paths, ASCII, unnamed screens) then have no files to read\n"
    "                 and are left out\n"
    "  --log          write the engine's log to standard error\n"
    "\n"
    "Exit status: 0 when nothing was found, with one closing line on standard output that says what\n"
    "was read (\"contentlint: no faults in N text files, N data sets, N screen layouts, N levels\");\n"
    "1 with one line per finding on standard output (FILE:LINE: what, or FILE: what); 2 on a usage\n"
    "error or when the root or an archive cannot be opened.\n";

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions content;
    for (int i = 1; i < argc; ++i) {
        if (content.take(argc, argv, i)) {
            continue;
        }
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fputs(kUsage, stderr);
        return 2;
    }
    devtools::PictureEngine engine;
    if (!engine.openContent("contentlint", content)) {
        return 2;
    }
    VelmarisTheme::registerThemeFactory();
    size_t count = 0;
    {
        contentlint::ContentLint lint(content.archives.empty());
        lint.run();
        for (const contentlint::Finding& finding : lint.findings()) {
            std::printf("%s\n", finding.text().c_str());
        }
        count = lint.findings().size();
        // A clean run says what it read, so that silence is never mistaken for a check of nothing.
        if (count == 0) {
            std::printf("contentlint: no faults in %s\n", lint.checked().c_str());
        }
    }
    return count == 0 ? 0 : 1;
}
