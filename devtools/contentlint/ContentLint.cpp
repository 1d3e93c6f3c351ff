// ContentLint: the checks. Data sets are loaded by the data system itself and layouts by the
// screen-layout reader, so a finding means the game would fail the same way; names are checked
// against what the files say, so that one missing picture is one finding and not a stop.
#include "devtools/contentlint/ContentLint.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/BuildingClasses.h"
#include "data/classes/HighScoreClasses.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "data/classes/SceneClasses.h"
#include "devtools/contentlint/ContentRules.h"
#include "devtools/contentlint/RequiredNames.h"
#include "devtools/contentlint/ScoreAmounts.h"
#include "engine/DataWarning.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/InputStream.h"
#include "engine/Ref.h"
#include "simplesound/ModuleFileReader.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "tools/RequiredLayouts.h"
#include "tools/ScreenLayout.h"
#include "tools/VelmarisTheme.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace contentlint {

// Folds multi-line text into one line for a finding, joining lines with " | ". A run of breaks
// (such as "\r\n") becomes one separator, and breaks at either end vanish. For example,
// "\na\r\nb\n" gives "a | b".
std::string oneLine(const std::string& text) {
    std::string out;
    bool pendingBreak = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            // The separator is only owed once something has been written, so leading breaks add
            // nothing. A pending separator is emitted only before the next character, so trailing
            // breaks add nothing either.
            pendingBreak = !out.empty();
            continue;
        }
        if (pendingBreak) {
            out += " | ";
            pendingBreak = false;
        }
        out += c;
    }
    return out;
}

// Lowers ASCII letters only and leaves every other byte as it is, so the result does not depend on
// the locale.
std::string lower(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

namespace {

// Case-insensitive suffix test: "Title.PNG" matches. The text must be longer than the extension,
// so ".png" on its own does not.
bool hasPathExtension(const std::string& value) {
    static const char* const kExtensions[] = {".xml", ".png", ".jpg", ".jpeg", ".ogg", ".mod", ".wav", ".mp3", ".saf"};
    const std::string text = lower(value);
    for (const char* extension : kExtensions) {
        const std::string ending = extension;
        if (text.size() > ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0) {
            return true;
        }
    }
    return false;
}

// A value counts as a path if it holds either slash or ends in a known extension. "gfx/a" and
// "a.ogg" count; "button" does not.
bool looksLikePath(const std::string& value) {
    return value.find('/') != std::string::npos || value.find('\\') != std::string::npos || hasPathExtension(value);
}

// Absolute means a leading slash or backslash, or a drive letter and colon such as "C:".
bool isAbsolute(const std::string& value) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return (!value.empty() && (value[0] == '/' || value[0] == '\\')) ||
           (value.size() >= 2 && letter(value[0]) && value[1] == ':');
}

// Splits on both slash kinds and reports any segment that is exactly "..". "a/../b" and "a\\.."
// climb; "..a" and "a..b" do not. The loop runs while start <= size, so the empty segment after a
// trailing separator is still visited and then ends the loop.
bool climbs(const std::string& value) {
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = value.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? value.size() : end;
        if (value.compare(start, stop - start, "..") == 0 && stop - start == 2) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

// The kind of theme entry a theme element defines; empty for elements that define none.
std::string themeKind(const std::string& element) {
    if (element == "image" || element == "composite" || element == "animation" || element == "animdata") {
        return "image";
    }
    if (element == "font" || element == "color" || element == "sound") {
        return element;
    }
    if (element == "music" || element == "mod" || element == "randmusic") {
        return "music";
    }
    if (element == "particleeffect") {
        return "effect";
    }
    return "";
}

} // namespace

// Maps a layout attribute to the theme kind its value names, or to empty when the value is not a
// theme name. For example, "textcolor"="white" gives "color", while "textcolor"="255,0,0" gives
// empty. Element names arrive lowered; attribute names are compared as given.
std::string layoutKind(const std::string& element, const std::string& attribute, const std::string& value) {
    static const char* const kImages[] = {"upimg",          "overimg",    "activeimg",
                                          "uncheckedimg",   "checkedimg", "uncheckedoverimg",
                                          "checkedoverimg", "bgimg",      "cursorimg"};
    // "file" names an image only on an image element; on any other element it is not looked up.
    if (attribute == "file" && element == "image") {
        return "image";
    }
    if (std::find(std::begin(kImages), std::end(kImages), attribute) != std::end(kImages)) {
        return "image";
    }
    if (attribute == "font" || attribute == "overfont" || attribute == "activefont") {
        return "font";
    }
    if (attribute == "oversound" || attribute == "activesound") {
        return "sound";
    }
    // A colour written with commas is a value; a word names a theme colour.
    const bool colour = attribute.size() >= 5 && attribute.compare(attribute.size() - 5, 5, "color") == 0;
    if (colour && value.find(',') == std::string::npos) {
        return "color";
    }
    return "";
}

namespace {

// A layout that remembers every action its buttons fire.
class RecordingLayout : public ScreenLayout {
public:
    // Records the action and then hands the call to the base class, so the loaded layout still
    // wires its buttons as it would in the game.
    void registerButtonAction(ButtonBase* button, const std::string& name, const std::string& action) override {
        actions.insert(action);
        ScreenLayout::registerButtonAction(button, name, action);
    }
    // checkLayout merges these with the key, default and cancel actions to decide which exits a
    // layout offers.
    std::set<std::string> actions;
};

// Maps the tags the checks use to the class names that prefix data-set keys ("CLASS / name").
// std::map::at throws std::out_of_range for an unknown tag; guarded turns that into a finding.
const std::map<std::string, std::string>& itemClasses() {
    static const std::map<std::string, std::string> classes = {
        {"appoptions", classNameOf<VelmarisAppClass>()},
        {"bonuslevel", classNameOf<BonusLevelClass>()},
        {"buildingscript", classNameOf<VelmarisBuildingClass>()},
        {"chapter", classNameOf<VelmarisChapterClass>()},
        {"debugmanager", classNameOf<VelmarisDebugManagerClass>()},
        {"gamelevel", classNameOf<GameLevelClass>()},
        {"mousecursormgr", classNameOf<MouseCursorMgrClass>()},
        {"highscorescreen", classNameOf<HighScoreScreenClass>()},
        {"journalclass", classNameOf<VelmarisJournalClass>()},
        {"scene", classNameOf<VelmarisSceneClass>()},
        {"sound", classNameOf<VelmarisSoundClass>()},
        {"scoringevent", classNameOf<VelmarisScoringEventClass>()},
        {"tooltip", classNameOf<VelmarisTooltipClass>()},
        {"tooltipbackgroundset", classNameOf<VelmarisTooltipBackgroundSetClass>()},
    };
    return classes;
}

// The ASCII code of Escape, the key under which getKeyActions files that key's actions.
constexpr int kEscapeKeyCode = 27;

// "a|b" as {"a", "b"}; empty for an empty text.
std::vector<std::string> splitAlternatives(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        // std::min turns npos into the text's length, so the last part runs to the end. Empty
        // parts are kept in between: "a||b" gives {"a", "", "b"}. A trailing bar adds no part:
        // "a|" gives {"a"}.
        const std::size_t bar = std::min(text.find('|', start), text.size());
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return parts;
}

// The application class's keys by their attribute names, so requirement rows and layout uses can
// name a key as text. Callers use at() for AppKey rows, so each such row must name one of these
// keys.
std::map<std::string, std::string> appKeys(const VelmarisAppClass& app) {
    return {
        {"vendorname", app.vendorName},
        {"gamekey", app.gameKey},
        {"gametitle", app.gameTitle},
        {"sceneclass", app.sceneClass},
        {"initialdataset", app.initialDataSet},
        {"titlemusic", app.titleMusic},
        {"mainmenulayout", app.mainMenuLayout},
        {"optionsmenulayout", app.optionsMenuLayout},
        {"userselectlayout", app.userSelectLayout},
        {"userentrylayout", app.userEntryLayout},
        {"userdeletelayout", app.userDeleteLayout},
        {"loadingscreenlayout", app.loadingScreenLayout},
        {"quitconfirmdialog", app.quitConfirmDialog},
        {"windowoverlayout", app.windowOverlayLayout},
        {"highscoremenulayout", app.highScoreMenuLayout},
        {"asknewgamelayout", app.askNewGameLayout},
    };
}

// Collects the data warnings of every thread while it is installed: what the game would read past
// or drop (a misspelt attribute, a value that is not a number) is a finding too.
class WarningCollector final : public engine::IDataWarningSink {
public:
    // Installs itself as the sink and keeps the previous one, which the destructor puts back.
    // Copies are deleted so that the restore happens exactly once.
    WarningCollector() : m_previous(engine::setDataWarningSink(this)) {}
    ~WarningCollector() { engine::setDataWarningSink(m_previous); }
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;

    // Locked because loaders may report from their own threads while the main thread waits on
    // them.
    void dataWarning(const std::string& text) override {
        const std::lock_guard guard(m_lock);
        m_warnings.push_back(text);
    }
    // Hands over what was collected under the same lock as the writers.
    std::vector<std::string> take() {
        const std::lock_guard guard(m_lock);
        return std::move(m_warnings);
    }

private:
    engine::IDataWarningSink* m_previous;
    std::mutex m_lock;
    std::vector<std::string> m_warnings;
};

// A warning's text ends with " (XML File: FILE, XML Location: near line N, column M)" when it was
// raised while a file was read; without one it belongs to the data-set list.
Finding warningFinding(const std::string& text) {
    Finding finding{kDataSetList, 0, "warning: " + text};
    const std::string marker = " (XML File: ";
    const size_t at = text.rfind(marker);
    if (at == std::string::npos || text.empty() || text.back() != ')') {
        return finding;
    }
    const std::string place = text.substr(at + marker.size(), text.size() - at - marker.size() - 1);
    const std::string lineMarker = ", XML Location: near line ";
    const size_t lineAt = place.find(lineMarker);
    // When there is no location, substr(0, npos) takes the whole place as the file name.
    finding.file = place.substr(0, lineAt);
    if (lineAt != std::string::npos) {
        // atoi stops at the comma after the number, so only "12" is read.
        finding.line = std::atoi(place.c_str() + lineAt + lineMarker.size());
    }
    finding.message = "warning: " + text.substr(0, at);
    return finding;
}

} // namespace

// Prints "file:line: message", or "file: message" when the line is 0 (unknown).
std::string Finding::text() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

ContentLint::ContentLint(bool walkFiles) : m_walkFiles(walkFiles) {}

ContentLint::~ContentLint() {
    // The sets go while the engine that logs their reports is still there.
    m_theme = nullptr;
    m_sets.clear();
    DataAccess::resetInstance();
}

// Summarises what was checked, e.g. "1 data set, 3 screen layouts, 12 levels". Text files lead the
// list only when the tree was walked. Layouts are counted by the distinct paths checkLayoutNames
// has seen.
std::string ContentLint::checked() const {
    const auto count = [](size_t n, const std::string& what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::string text = m_walkFiles ? count(m_textFiles, "text file") + ", " : std::string();
    return text + count(m_sets.size(), "data set") + ", " + count(m_checkedPaths.size(), "screen layout") + ", " +
           count(m_levels, "level");
}

void ContentLint::add(const std::string& file, int line, const std::string& message) {
    m_findings.push_back(Finding{file, line, message});
}

// Runs read and returns true if it finishes. An engine::Exception or std::exception becomes one
// finding and false, so the caller can go on with other checks. Any other exception type is not
// caught here.
bool ContentLint::guarded(const std::string& file, const std::string& what, const std::function<void()>& read) {
    std::string error;
    try {
        read();
        return true;
    } catch (const engine::Exception& e) {
        error = e.getMessage();
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The error's own place, the innermost file it passed through, comes first in its text.
    Finding finding{file, 0, what + ": " + oneLine(error)};
    const std::string fileMarker = "\nXML File: ";
    const size_t fileAt = error.find(fileMarker);
    if (fileAt != std::string::npos) {
        const size_t start = fileAt + fileMarker.size();
        // The name runs up to the next line break, or to the end of the text when there is none.
        finding.file = error.substr(start, error.find('\n', start) - start);
    }
    const std::string lineMarker = "XML Location: near line ";
    const size_t lineAt = error.find(lineMarker);
    // A line is taken only if it appears before the file marker, so the number belongs to the
    // innermost file named. With no file marker, any line found is used against the given file.
    if (lineAt != std::string::npos && (fileAt == std::string::npos || lineAt < fileAt)) {
        finding.line = std::atoi(error.c_str() + lineAt + lineMarker.size());
    }
    m_findings.push_back(finding);
    return false;
}

// The order carries state from step to step. The list yields the loaders and their theme files,
// the themes yield the names the data checks test, and the loaded sets yield the items. Each step
// is guarded, so a failure is recorded and the later steps run on whatever the earlier ones left.
// Warnings from all steps are appended at the end.
void ContentLint::run() {
    WarningCollector warnings;
    if (m_walkFiles) {
        guarded(kDataSetList, "the files cannot be checked", [&] { checkTextFiles(); });
    }
    guarded(kDataSetList, "the data-set list cannot be read", [&] { readDataSetList(); });
    guarded(kDataSetList, "the themes cannot be read", [&] { readThemeNames(); });
    guarded(kDataSetList, "the data sets cannot be loaded", [&] { loadDataSets(); });
    guarded(kDataSetList, "the data cannot be checked", [&] { checkItems(); });
    for (const std::string& warning : warnings.take()) {
        m_findings.push_back(warningFinding(warning));
    }
}

// Walks the current directory recursively for .xml and .txt files, sorted so that findings come
// out in a stable order. Any directory error ends the walk quietly through the error code.
// Per-file collections gathered here are checked later against the loaded data.
void ContentLint::checkTextFiles() {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        const std::string extension = lower(it->path().extension().string());
        if (it->is_regular_file() && (extension == ".xml" || extension == ".txt")) {
            files.push_back(it->path().lexically_relative(".").generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    m_textFiles = files.size();
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int line = 1;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // Only the first byte that is not plain ASCII text (high bit set, or a control
            // character other than newline, carriage return or tab) is reported for each file,
            // with the line it is on.
            if (byte >= 0x80 || (byte < 0x20 && c != '\n' && c != '\r' && c != '\t')) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", byte);
                add(file, line, std::string("holds the byte ") + code + ": text must be plain ASCII");
                break;
            }
            // Lines are counted at '\n' alone, so "\r\n" advances the count once.
            line += c == '\n' ? 1 : 0;
        }
        if (lower(fs::path(file).extension().string()) == ".xml") {
            // A file that does not parse still goes through the checks below with whatever outline
            // readOutline returns.
            const XmlOutline outline = readOutline(file);
            if (!outline.error.empty()) {
                add(file, 0, "cannot be read as XML: " + oneLine(outline.error));
            }
            checkPaths(file, outline);
            checkThingyLifetimes(file, outline);
            const RuleReport report = [&](int line, const std::string& message) { add(file, line, message); };
            checkContentRules(outline, report);
            checkScoreAmounts(outline, report);
            collectTooltipUses(file, outline);
            collectEffectUses(file, outline);
            for (const XmlElement& element : outline.elements) {
                const std::string message = element.get("animevent");
                if (!message.empty()) {
                    m_animationEventUses.push_back({file, element.line, message});
                }
            }
            // Gem arms are only collected here; they are checked once every file is in, at the end
            // of this method.
            m_gemArms.collect(file, outline);
            collectScreenNames(file, outline);
            // A file whose first element is "screen" is a screen layout. checkItems loads any such
            // file that no named use has already checked.
            if (!outline.elements.empty() && outline.elements.front().name == "screen") {
                m_screenFiles.push_back(file);
                if (marksUnnamedOnPurpose(bytes)) {
                    m_unnamedOnPurpose.insert(file);
                }
            }
        }
    }
    m_gemArms.check([&](const std::string& file, int line, const std::string& message) { add(file, line, message); });
}

// Only values that look like paths are tested. An absolute path is reported in place of a climb:
// "C:/x.png" and "/x.png" are absolute, "gfx/../x.png" climbs.
void ContentLint::checkPaths(const std::string& file, const XmlOutline& outline) {
    for (const XmlElement& element : outline.elements) {
        for (const auto& [key, value] : element.attributes) {
            if (!looksLikePath(value)) {
                continue;
            }
            if (isAbsolute(value)) {
                add(file, element.line, "\"" + key + "\" holds the absolute path \"" + value + "\"");
            } else if (climbs(value)) {
                add(file, element.line, "\"" + key + "\" climbs out with \"..\": \"" + value + "\"");
            }
        }
    }
}

// Reports every thingydef element that has no lifetime attribute at all; an empty value still
// counts as given.
void ContentLint::checkThingyLifetimes(const std::string& file, const XmlOutline& outline) {
    for (const XmlElement& element : outline.elements) {
        if (element.name == "thingydef" && !element.attributes.count("lifetime")) {
            add(file, element.line, "the bonus thingy \"" + element.get("name") + "\" gives no \"lifetime\"");
        }
    }
}

// Each datasetloader opens an entry in list order. A load element with theme="true" adds its file
// to the most recent loader, and one before any loader is dropped. If the list does not parse, one
// finding is recorded and nothing is listed.
void ContentLint::readDataSetList() {
    const XmlOutline outline = readOutline(kDataSetList);
    if (!outline.error.empty()) {
        add(kDataSetList, 0, "the data-set list " + oneLine(outline.error));
        return;
    }
    for (const XmlElement& element : outline.elements) {
        if (element.name == "datasetloader") {
            m_loaders.push_back(LoaderEntry{element.get("name"), element.line, {}});
        } else if (element.name == "load" && !m_loaders.empty() && element.get("theme") == "true") {
            m_loaders.back().themes.push_back(element.get("file"));
        }
    }
}

namespace {

// Why the tracker module at path cannot play (libopenmpt refuses it, or it is cut short), or empty: the game opens it
// the same way and would stay silent.
std::string moduleProblem(const std::string& path) {
    // Returns a reason the module cannot be played, or empty when the reader opens it. The adapter
    // holds its own reference while the reader opens it, and that reference is released once the
    // open is done.
    engine::InputStream* const opened = engine::gEngine->openResource(path);
    if (!opened) {
        return "it cannot be opened";
    }
    auto* const stream = new simplesound::SoundInputStreamAdapter(opened);
    stream->addRef();
    simplesounddx::ModuleFileReader reader;
    const bool parsed = reader.open(stream);
    stream->release();
    return parsed ? std::string() : reader.getError();
}

} // namespace

// Reads each listed theme file on its own. Entry names are stored lowered under their kind, to be
// matched against names elsewhere. Files are checked for existence, and mod files are also opened.
// Music that names a module is checked only after the whole file is read, because its mod may come
// later in the file.
void ContentLint::readThemeNames() {
    for (const LoaderEntry& loader : m_loaders) {
        for (const std::string& file : loader.themes) {
            const XmlOutline outline = readOutline(file);
            if (!outline.error.empty()) {
                add(file, 0, "the theme " + oneLine(outline.error));
                continue;
            }
            std::string basePath;
            std::set<std::string> modules;
            std::vector<const XmlElement*> moduleMusic;
            for (const XmlElement& element : outline.elements) {
                // The root element gives the base path for the file attributes of the entries
                // below it.
                if (element.depth == 0) {
                    basePath = element.get("basepath");
                    continue;
                }
                const std::string kind = themeKind(lower(element.name));
                const std::string name = element.get("name");
                if (kind.empty() || name.empty()) {
                    continue;
                }
                m_themeNames[kind].insert(lower(name));
                if (lower(element.name) == "mod") {
                    modules.insert(name);
                }
                const std::string relative = element.get("file");
                // A file attribute is relative to the base path: "snd" and "click.wav" give
                // "snd/click.wav". Without one, fullpath is used as written, with no base.
                const std::string path = !relative.empty() ? (basePath.empty() ? relative : basePath + "/" + relative)
                                                           : element.get("fullpath");
                // A music entry whose path has no extension plays the module of that name.
                if (lower(element.name) == "music" && path.find('.') == std::string::npos) {
                    moduleMusic.push_back(&element);
                } else if (!path.empty() && !engine::gEngine->resourceExists(path)) {
                    add(file, element.line, element.name + " \"" + name + "\": its file " + path + " is missing");
                } else if (lower(element.name) == "mod") {
                    if (const std::string problem = moduleProblem(path); !problem.empty()) {
                        add(file, element.line,
                            element.name + " \"" + name + "\": its file " + path + " cannot play: " + problem);
                    }
                }
            }
            for (const XmlElement* music : moduleMusic) {
                // The module name is compared with the mod names as written, not lowered, so a
                // difference in case is reported.
                const std::string module = music->get("file").empty() ? music->get("fullpath") : music->get("file");
                if (modules.count(module) == 0) {
                    add(file, music->line,
                        "music \"" + music->get("name") + "\": no module " + module + " in the theme");
                }
            }
        }
    }
}

// Obtaining the data access may throw when the list itself does not load, and then nothing else is
// loaded. Each loader is made by name, run until it finishes or reports an error, and its set is
// pushed and kept. A failing set is reported and skipped, so the sets after it still load.
void ContentLint::loadDataSets() {
    DataAccess* access = nullptr;
    try {
        access = DataAccess::instance();
    } catch (const engine::Exception& e) {
        add(kDataSetList, 0, "the data-set list does not load: " + oneLine(e.what()));
        return;
    }
    // The base set first, as the game loads it; every other set on top of it.
    std::vector<const LoaderEntry*> order;
    for (const LoaderEntry& loader : m_loaders) {
        if (loader.name == "baseset") {
            // The base set moves to the front, and the others keep their list order behind it.
            order.insert(order.begin(), &loader);
        } else {
            order.push_back(&loader);
        }
    }
    for (const LoaderEntry* loader : order) {
        try {
            const engine::Ref<AbstractClassInstance> made(
                access->createInstance(nullptr, "datasetloaderclass / " + loader->name, nullptr));
            auto* const setLoader = dynamic_cast<DataSetLoader*>(made.get());
            if (!setLoader) {
                add(kDataSetList, loader->line, "data set \"" + loader->name + "\" has no loader");
                continue;
            }
            setLoader->start(1);
            // A set that fails to load never finishes: its error ends the wait.
            while (!setLoader->waitUntilFinished(100) && setLoader->getError().empty()) {
            }
            const std::string error = setLoader->getError();
            if (!error.empty()) {
                add(kDataSetList, loader->line, "data set \"" + loader->name + "\" does not load: " + oneLine(error));
                continue;
            }
            IVelmarisDataSet* const taken = setLoader->takeDataSet();
            // A loader that hands over no set adds nothing, and no finding either.
            engine::Ref<DataSet> set(taken ? taken->getDataSet() : nullptr);
            if (set) {
                set->push();
                m_sets.push_back(set);
            }
        } catch (const engine::Exception& e) {
            add(kDataSetList, loader->line, "data set \"" + loader->name + "\" does not load: " + oneLine(e.what()));
        }
    }
    // Searched from the last set back, so the theme of the latest set that has one wins.
    for (auto it = m_sets.rbegin(); it != m_sets.rend() && !m_theme; ++it) {
        m_theme = VelmarisTheme::fromDataSetTheme((*it)->getTheme());
    }
}

template <typename T>
T* ContentLint::findItem(const std::string& tag, const std::string& name, bool report) {
    const std::string key = itemClasses().at(tag) + " / " + name;
    for (auto it = m_sets.rbegin(); it != m_sets.rend(); ++it) {
        if (T* const item = dynamic_cast<T*>((*it)->findItem(key))) {
            return item;
        }
    }
    if (report) {
        add(kDataSetList, 0, "no data set defines the " + tag + " \"" + name + "\" the program needs");
    }
    return nullptr;
}

// The tooltip check looks its items up from its own file.
template VelmarisTooltipClass* ContentLint::findItem<VelmarisTooltipClass>(const std::string&, const std::string&,
                                                                           bool);
template VelmarisTooltipBackgroundSetClass*
ContentLint::findItem<VelmarisTooltipBackgroundSetClass>(const std::string&, const std::string&, bool);
// So does the check of the scoring events' names.
template VelmarisScoringEventClass* ContentLint::findItem<VelmarisScoringEventClass>(const std::string&,
                                                                                     const std::string&, bool);
// And the check of the world points.
template VelmarisChapterClass* ContentLint::findItem<VelmarisChapterClass>(const std::string&, const std::string&,
                                                                           bool);
template VelmarisBuildingClass* ContentLint::findItem<VelmarisBuildingClass>(const std::string&, const std::string&,
                                                                             bool);
template GameLevelClass* ContentLint::findItem<GameLevelClass>(const std::string&, const std::string&, bool);

// The requirement rows come first. Data-set rows need only the list, item rows need loaded sets,
// and font and sound rows need the theme names. With no set loaded, everything after that is
// skipped, since each later check reads items.
void ContentLint::checkItems() {
    std::set<std::string> loaders;
    for (const LoaderEntry& loader : m_loaders) {
        loaders.insert(loader.name);
    }
    for (const Requirement& row : requiredNames()) {
        if (row.need == Need::DataSet && !loaders.count(row.name)) {
            add(kDataSetList, 0, std::string("no data set \"") + row.name + "\": the program loads it");
        } else if (row.need == Need::Item && !m_sets.empty()) {
            // IBaseDataItem accepts an item of any class, so only the item's presence is tested.
            findItem<IBaseDataItem>(row.owner, row.name, true);
        } else if (row.need == Need::ThemeFont && !m_themeNames["font"].count(lower(row.name))) {
            add(kDataSetList, 0, std::string("the theme has no font \"") + row.name + "\": the program uses it");
        } else if (row.need == Need::ThemeSound && !m_themeNames["sound"].count(lower(row.name))) {
            add(kDataSetList, 0, std::string("the theme has no sound \"") + row.name + "\": the program plays it");
        }
    }
    if (m_sets.empty()) {
        return;
    }
    VelmarisAppClass* const app = findItem<VelmarisAppClass>("appoptions", "std", false);
    if (app) {
        const std::map<std::string, std::string> keys = appKeys(*app);
        for (const Requirement& row : requiredNames()) {
            if (row.need == Need::AppKey && keys.at(row.name).empty()) {
                add(kDataSetList, 0, std::string("the application class \"std\" leaves \"") + row.name + "\" empty");
            }
        }
        // An empty initial data set is not compared with the list; only a named one must be
        // listed.
        if (!app->initialDataSet.empty() && !loaders.count(app->initialDataSet)) {
            add(kDataSetList, 0, "the initial data set \"" + app->initialDataSet + "\" is not in the list");
        }
        guarded(kDataSetList, "the scene cannot be checked", [&] { checkScene(*app); });
        guarded(kDataSetList, "the class names cannot be checked", [&] { checkClassNames(*app); });
    }
    // Each check on its own, so that an error one of them meets leaves the others to run.
    const std::pair<const char*, std::function<void()>> checks[] = {
        {"the layouts", [&] { checkLayouts(app); }},
        {"the waiting layouts", [&] { checkWaitingLayouts(); }},
        {"the chapters' backdrops",
         [&] { checkChapterBackdrops(app ? app->screenDimensions.x : 800, app ? app->screenDimensions.y : 600); }},
        {"the required layouts", [&] { checkRequiredLayouts(); }},
        {"the tooltips", [&] { checkTooltips(); }},
        {"the scoring events", [&] { checkEffectNames(); }},
        {"the music", [&] { checkMusicNames(); }},
        {"the random coins", [&] { checkRandomCoins(); }},
        {"the bonus tiers", [&] { checkBonusTiers(); }},
        {"the world points", [&] { checkWorldPoints(); }},
        {"the chapters' building tiers", [&] { checkChapterTiers(); }},
        {"the animation events", [&] { checkAnimationEvents(); }},
    };
    for (const auto& [what, check] : checks) {
        guarded(kDataSetList, std::string(what) + " cannot be checked", check);
    }
    // The files under the root are read only when they are loose.
    if (m_walkFiles) {
        guarded(kDataSetList, "the screens' names cannot be checked", [&] { checkUnnamedScreens(); });
    }
    // Screens nothing names yet still have to load, with the theme, as the game's own will.
    for (const std::string& file : m_screenFiles) {
        if (!m_checkedPaths.count(file)) {
            checkLayout("", file, true, {}, {});
        }
    }
}

// Each SceneLayer row reports at most one problem: a missing layer first, and only otherwise a
// layer that layerorder leaves out. The debug manager's layer, when it names one, must exist among
// the layers too.
void ContentLint::checkScene(const VelmarisAppClass& app) {
    if (app.sceneClass.empty()) {
        return;
    }
    VelmarisSceneClass* const scene = findItem<VelmarisSceneClass>("scene", app.sceneClass, true);
    if (!scene) {
        return;
    }
    const std::string place = "scene \"" + app.sceneClass + "\"";
    const auto listed = [&](const std::string& layer) {
        return std::find(scene->layerOrder.begin(), scene->layerOrder.end(), layer) != scene->layerOrder.end();
    };
    for (const Requirement& row : requiredNames()) {
        if (row.need == Need::SceneRegion && !scene->regions.count(row.name)) {
            add(kDataSetList, 0, place + " has no region \"" + row.name + "\"");
        } else if (row.need == Need::SceneLayer && !scene->layers.count(row.name)) {
            add(kDataSetList, 0, place + " has no layer \"" + row.name + "\"");
        } else if (row.need == Need::SceneLayer && !listed(row.name)) {
            add(kDataSetList, 0,
                place + " does not list the layer \"" + std::string(row.name) + "\" in its layerorder");
        }
    }
    if (auto* const debug = findItem<VelmarisDebugManagerClass>("debugmanager", "std", false)) {
        if (!debug->sceneLayer.empty() && !scene->layers.count(debug->sceneLayer)) {
            add(kDataSetList, 0, place + " has no layer \"" + debug->sceneLayer + "\" for the debug manager");
        }
    }
}

// A cursor with resourceId 0 is taken from the theme image it names. Each sound class in any set
// must have a theme sound of the same name, compared against the lowered names the themes stored.
void ContentLint::checkClassNames(const VelmarisAppClass& app) {
    if (!app.titleMusic.empty() && !m_themeNames["music"].count(lower(app.titleMusic))) {
        add(kDataSetList, 0, "the theme has no music \"" + app.titleMusic + "\" for \"titlemusic\"");
    }
    if (auto* const cursors = findItem<MouseCursorMgrClass>("mousecursormgr", "std", false)) {
        for (const MouseCursorDef& cursor : cursors->cursors) {
            if (cursor.resourceId == 0 && !resolves("image", cursor.hardwareCursorImage, true)) {
                add(kDataSetList, 0, "the theme has no image \"" + cursor.hardwareCursorImage + "\" for a cursor");
            }
        }
    }
    const std::string soundClass = itemClasses().at("sound") + " / ";
    for (const engine::Ref<DataSet>& set : m_sets) {
        for (const DataSet::Entry& entry : set->getEntries()) {
            if (entry.first.rfind(soundClass, 0) == 0 &&
                !m_themeNames["sound"].count(entry.first.substr(soundClass.size()))) {
                add(kDataSetList, 0,
                    "the theme has no sound \"" + entry.first.substr(soundClass.size()) +
                        "\" for the sound class of that name");
            }
        }
    }
}

// An owner holding a '/' is itself the layout file. Any other owner is an application key, whose
// value is the file, and owners that yield no file are skipped. The components and exits required
// of a layout are the rows filed under the same owner.
void ContentLint::checkLayouts(const VelmarisAppClass* app) {
    const std::map<std::string, std::string> keys = app ? appKeys(*app) : std::map<std::string, std::string>();
    for (const LayoutUse& use : layoutUses()) {
        const std::string owner = use.owner;
        const bool fixed = owner.find('/') != std::string::npos;
        const auto key = keys.find(owner);
        const std::string file = fixed ? owner : key == keys.end() ? std::string() : key->second;
        if (file.empty()) {
            continue;
        }
        std::vector<std::string> components;
        std::vector<std::string> exits;
        for (const Requirement& row : requiredNames()) {
            if (owner == row.owner && row.need == Need::Component) {
                components.push_back(row.name);
            } else if (owner == row.owner && row.need == Need::ExitAction) {
                exits.push_back(row.name);
            }
        }
        checkLayout(owner, file, use.themed, components, exits);
    }
    // Each high-score table: its rows. The tables are pages of the high-score journal, which closes them.
    const std::string scoreClass = itemClasses().at("highscorescreen") + " / ";
    for (const engine::Ref<DataSet>& set : m_sets) {
        for (const DataSet::Entry& entry : set->getEntries()) {
            auto* const table = dynamic_cast<HighScoreScreenClass*>(entry.second.get());
            if (!table || entry.first.rfind(scoreClass, 0) != 0) {
                continue;
            }
            std::vector<std::string> rows;
            // Each row needs three components: a table with 10 entries requires name1..name10,
            // score1..score10 and rowhilight1..rowhilight10. The loop stops at 1000 rows.
            for (int row = 1; row <= table->maxEntries && row <= 1000; ++row) {
                for (const char* part : {"name", "score", "rowhilight"}) {
                    rows.push_back(part + std::to_string(row));
                }
            }
            checkLayout("high-score table \"" + table->name + "\"", table->layout, true, rows, {});
        }
    }
    checkLevelLayouts();
    // The paper the title's journals tile behind their pages.
    if (auto* const journal = findItem<VelmarisJournalClass>("journalclass", "naked", false)) {
        if (!resolves("image", journal->backingImage, true)) {
            add(kDataSetList, 0, "the theme has no image \"" + journal->backingImage + "\" for the journal \"naked\"");
        }
    }
}

// Every record is offered to every required-layout row. A row that reads a file name from it has
// that file tested. m_missingLayouts makes a file shared by many records, or also missing in
// checkLayout, one finding.
void ContentLint::checkRequiredLayouts() {
    bool hasGame = false;
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string& key, IBaseDataItem* item) {
            hasGame = hasGame || dynamic_cast<VelmarisGameMgrClass*>(item) != nullptr;
            for (const RequiredLayout* row : layouts::all()) {
                const std::string* const file = row->fileOf ? row->fileOf(*item) : nullptr;
                if (file && !file->empty() && !engine::gEngine->resourceExists(*file) &&
                    m_missingLayouts.insert(*file).second) {
                    add(*file, 0, "is missing: the game stops on it (" + row->source(itemName(key)).describe() + ")");
                }
            }
        });
    }
    VelmarisAppClass* const app = findItem<VelmarisAppClass>("appoptions", "std", false);
    for (const RequiredLayout* row : layouts::all()) {
        // The game's own screens matter once there is a game to open them; the title's once there is a title.
        const bool needed = std::string(row->kind) == "APPLICATION" ? app != nullptr : hasGame;
        if (row->file && needed && !engine::gEngine->resourceExists(row->file) &&
            m_missingLayouts.insert(row->file).second) {
            add(row->file, 0,
                std::string("is missing: the game stops on it (") + row->kind + " SCREEN \"" + row->key + "\")");
        }
    }
}

// Each level or bonus level is checked once, keyed by kind and name, which a newline joins. The
// number of distinct playable levels found is kept for checked().
void ContentLint::checkLevelLayouts() {
    std::set<std::string> checked;
    const auto check = [&](const std::string& kind, const std::string& name, const std::string& file) {
        if (!checked.insert(kind + "\n" + name).second) {
            return;
        }
        const std::string level = "the " + kind + " \"" + name + "\"";
        if (file.empty()) {
            add(kDataSetList, 0, level + " names no \"levellayoutfile\": it has no screen to be played on");
        } else if (!engine::gEngine->resourceExists(file)) {
            add(file, 0, "is missing: " + level + " is played on it (its \"levellayoutfile\")");
        }
    };
    // The levels the game plays: those the chapters' progressions and the games' bonus progressions name. A level
    // that serves only as a base keeps the default layout, which it never shows. Each layout that is there is
    // loaded with the other screen layouts.
    std::vector<std::string> bonusNames;
    std::set<std::string> levels;
    for (const engine::Ref<DataSet>& set : m_sets) {
        forEachRecord(*set, [&](const std::string&, IBaseDataItem* item) {
            if (auto* const game = dynamic_cast<VelmarisGameMgrClass*>(item)) {
                bonusNames.insert(bonusNames.end(), game->bonusLevelProgression.begin(),
                                  game->bonusLevelProgression.end());
            }
            auto* const chapter = dynamic_cast<VelmarisChapterClass*>(item);
            if (!chapter) {
                return;
            }
            if (!chapter->explicitBonusLevel.empty()) {
                bonusNames.push_back(chapter->explicitBonusLevel);
            }
            for (const std::string& entry : chapter->levelProgression) {
                // The chapter finds its levels in its own set first, as the game does.
                const std::string key = itemClasses().at("gamelevel") + " / " + lower(entry);
                // A level in the chapter's private set is taken from there; only otherwise is it
                // looked for across all loaded sets, without a finding on a miss.
                DataSet* const own = chapter->privateDataSet.get();
                const GameLevelClass* const level = own && own->holds(key)
                                                        ? dynamic_cast<GameLevelClass*>(own->findItem(key))
                                                        : findItem<GameLevelClass>("gamelevel", lower(entry), false);
                if (level) {
                    check("level", entry, level->levelLayoutFile);
                    levels.insert(lower(entry));
                }
            }
        });
    }
    for (const std::string& name : bonusNames) {
        if (const auto* const bonus = findItem<BonusLevelClass>("bonuslevel", lower(name), false)) {
            check("bonus level", name, bonus->levelLayout);
        }
    }
    m_levels = levels.size();
}

// A missing file is reported once, together with the other missing-layout reports. Otherwise the
// layout's names are checked and it is loaded, with the theme only when themed. A throw and a
// false return are separate findings. Components are then looked up. Exits and Escape are tested
// only when asked for.
void ContentLint::checkLayout(const std::string& owner, const std::string& file, bool themed,
                              const std::vector<std::string>& components, const std::vector<std::string>& exits,
                              const std::string& escapeClosers) {
    if (!engine::gEngine->resourceExists(file)) {
        if (!m_missingLayouts.insert(file).second) {
            return;
        }
        add(file, 0,
            owner.find('/') == std::string::npos ? "is missing: the program builds it for \"" + owner + "\""
                                                 : "is missing: the program builds it");
        return;
    }
    checkLayoutNames(file, themed);
    const engine::Ref<RecordingLayout> layout(new RecordingLayout());
    bool loaded = false;
    if (!guarded(file, "does not load", [&] { loaded = layout->loadLayout(file, themed ? m_theme : nullptr); })) {
        return;
    }
    // loadLayout can fail without throwing; the layout then keeps the error itself.
    if (!loaded) {
        // The error names what failed inside the layout, such as a damaged picture.
        const std::string& error = layout->getLoadError();
        add(file, 0, error.empty() ? std::string("does not load") : "does not load: " + oneLine(error));
        return;
    }
    if (themed) {
        checkButtonLabels(file, *layout);
    }
    for (const std::string& component : components) {
        if (!layout->getComponent(component, true)) {
            add(file, 0, "has no component \"" + component + "\": the program looks it up");
        }
    }
    if (exits.empty() && escapeClosers.empty()) {
        return;
    }
    // A way out may come from a button, a key binding, or the default or cancel action.
    std::set<std::string> offered = layout->actions;
    for (const auto& [key, actions] : layout->getKeyActions()) {
        offered.insert(actions.begin(), actions.end());
    }
    offered.insert(layout->getDefaultAction());
    offered.insert(layout->getCancelAction());
    // What Escape fires: the cancel action, and the actions bound to the key itself.
    std::set<std::string> escapes;
    if (!layout->getCancelAction().empty()) {
        escapes.insert(layout->getCancelAction());
    }
    const auto escapeKey = layout->getKeyActions().find(kEscapeKeyCode);
    if (escapeKey != layout->getKeyActions().end()) {
        escapes.insert(escapeKey->second.begin(), escapeKey->second.end());
    }
    // An empty cancel action fires nothing, so a layout whose only Escape action is empty counts
    // as having none.
    escapes.erase("");
    const std::vector<std::string> closers = splitAlternatives(escapeClosers);
    if (escapes.empty()) {
        add(file, 0, "has no cancel action: Escape does not leave it");
    } else if (!closers.empty() && std::none_of(closers.begin(), closers.end(),
                                                [&](const std::string& closer) { return escapes.count(closer) > 0; })) {
        add(file, 0,
            "gives Escape as \"" + *escapes.begin() + "\", which does not close it (\"" + escapeClosers + "\" do)");
    }
    for (const std::string& exit : exits) {
        if (!offered.count(exit)) {
            add(file, 0, "offers no way out through \"" + exit + "\"");
        }
    }
}

// Runs once per path; m_checkedPaths also counts the layouts for checked() and tells checkItems
// which screens were loaded. Every attribute that layoutKind maps to a kind must resolve, and a
// non-empty value is reported at its element's line.
void ContentLint::checkLayoutNames(const std::string& file, bool themed) {
    if (!m_checkedPaths.insert(file).second) {
        return;
    }
    const XmlOutline outline = readOutline(file);
    for (const XmlElement& element : outline.elements) {
        for (const auto& [attribute, value] : element.attributes) {
            const std::string kind = layoutKind(lower(element.name), attribute, value);
            if (!kind.empty() && !value.empty() && !resolves(kind, value, themed)) {
                add(file, element.line,
                    kind + " \"" + value + "\" is " + (themed ? "neither in the theme nor a file" : "not a file") +
                        (themed ? "" : " (this layout is built without the theme)"));
            }
        }
    }
}

// Images and fonts may be plain resource files. Every kind may also be a theme name, but only when
// the layout is themed, and the comparison is lowered.
bool ContentLint::resolves(const std::string& kind, const std::string& name, bool themed) {
    if ((kind == "image" || kind == "font") && engine::gEngine->resourceExists(name)) {
        return true;
    }
    return themed && m_themeNames[kind].count(lower(name)) > 0;
}

} // namespace contentlint
