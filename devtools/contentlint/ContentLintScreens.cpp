// ContentLint: every screen file under config/screens is named by something that opens it: a content file (a data
// attribute, a list entry, a screen's include), a record's field (the code's defaults among them, such as a level's
// "successpostlevellayout"), or the code's own tables of the screens it opens (tools/RequiredLayouts.h and
// RequiredNames.cpp). A screen that nothing names is never shown, so a page that drops out of the data is a finding
// rather than a silence; a file kept unnamed on purpose says so in a comment (kUnnamedMarker).
#include "data/DataSet.h"
#include "data/RecordDump.h"
#include "devtools/contentlint/ContentLint.h"
#include "devtools/contentlint/RequiredNames.h"
#include "tools/RequiredLayouts.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace contentlint {

namespace {

// The folder whose screens must be named.
constexpr const char* kScreenFolder = "config/screens/";

// Every quoted text of a record listing (FieldWriter::quote's escapes undone): the texts the records hold.
std::vector<std::string> quotedTexts(const std::string& listing) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while ((at = listing.find('"', at)) != std::string::npos) {
        std::string text;
        for (++at; at < listing.size() && listing[at] != '"'; ++at) {
            if (listing[at] == '\\' && at + 1 < listing.size()) {
                ++at;
                // "\xNN" stands for a control byte, which no file name holds.
                if (listing[at] == 'x') {
                    at += 2;
                    continue;
                }
            }
            text += listing[at];
        }
        texts.push_back(text);
        ++at;
    }
    return texts;
}

} // namespace

std::string comparableName(const std::string& name) {
    std::string comparable = !name.empty() && (name[0] == '/' || name[0] == '\\') ? "/" : "";
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!comparable.empty() && comparable.back() != '/') {
                comparable += '/';
            }
            comparable += lower(part);
        }
        start = end + 1;
    }
    return comparable;
}

bool marksUnnamedOnPurpose(const std::string& text) {
    std::size_t open = 0;
    while ((open = text.find("<!--", open)) != std::string::npos) {
        const std::size_t close = text.find("-->", open + 4);
        const std::string comment =
            text.substr(open + 4, close == std::string::npos ? std::string::npos : close - open - 4);
        if (comment.find(kUnnamedMarker) != std::string::npos) {
            return true;
        }
        if (close == std::string::npos) {
            break;
        }
        open = close + 3;
    }
    return false;
}

void ContentLint::collectScreenNames(const std::string& file, const XmlOutline& outline) {
    for (const XmlElement& element : outline.elements) {
        for (const auto& [attribute, value] : element.attributes) {
            for (const std::string& part : listNames(value)) {
                m_screenNamers[comparableName(part)].insert(file);
            }
        }
    }
}

void ContentLint::checkUnnamedScreens() {
    // The records' texts: what the content gives them, and the code's defaults where it gives nothing.
    std::set<std::string> named;
    for (const engine::Ref<DataSet>& set : m_sets) {
        for (const std::string& text : quotedTexts(dumpRecords(*set))) {
            for (const std::string& part : listNames(text)) {
                named.insert(comparableName(part));
            }
        }
    }
    // The screens the code opens by their own file names.
    const auto byCode = [&](const char* name) {
        if (name && std::string(name).find('/') != std::string::npos) {
            named.insert(comparableName(name));
        }
    };
    for (const RequiredLayout* row : layouts::all()) {
        byCode(row->file);
    }
    for (const LayoutUse& use : layoutUses()) {
        byCode(use.owner);
    }
    for (const WaitingLayout& waiting : waitingLayouts()) {
        byCode(waiting.owner);
    }
    for (const Requirement& row : requiredNames()) {
        byCode(row.owner);
        if (row.need == Need::Screen) {
            byCode(row.name);
        }
    }
    for (const std::string& file : m_screenFiles) {
        const std::string name = comparableName(file);
        if (name.rfind(kScreenFolder, 0) != 0 || m_unnamedOnPurpose.count(file)) {
            continue;
        }
        const auto namers = m_screenNamers.find(name);
        // A file naming itself alone names nothing that opens it.
        const bool byFile =
            namers != m_screenNamers.end() && (namers->second.size() > 1 || namers->second.count(file) == 0);
        if (!byFile && !named.count(name)) {
            add(file, 0,
                std::string("is a screen that nothing names (no content file, record or code table), so the game "
                            "never shows it: name it where it belongs, or say why in a comment \"") +
                    kUnnamedMarker + ": ...\"");
        }
    }
}

} // namespace contentlint
