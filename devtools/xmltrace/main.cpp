// xmltrace: prints the events of an XML file, one a line, as the engine's parser and document
// handlers see them (includes expanded), or the error text exactly as the engine reports it.
#include "devtools/support/FileEngine.h"
#include "engine/AbstractDocHandler.h"
#include "engine/Exception.h"
#include "engine/MasterDocHandler.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/Ref.h"
#include "engine/SubDocHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: xmltrace [--root DIR] [--archive FILE.saf]... [--raw] [--log] NAME\n"
    "\n"
    "Parses the resource NAME as the game does and prints one event a line: startDocument,\n"
    "<name attribute=\"value\" ...>, text \"...\", </name>, endDocument. Attribute names are\n"
    "lower-cased as the engine stores them; text is quoted with \\n, \\t, \\r, \\\\, \\\" and \\xNN.\n"
    "\n"
    "By default the events go through the engine's master document handler, whose one handler\n"
    "takes the root element's name as its tag (as the game's loaders take theirs): \"xmlinclude\"\n"
    "elements are expanded in place, \"xmlincluded\" wrappers and the start of included documents\n"
    "are not shown, and an element of the root's name inside the root ends the root's handler.\n"
    "\n"
    "  --root DIR     the content root to resolve names in (default: the current folder)\n"
    "  --archive FILE mount a SAF archive (relative to the root) and read resources from it only\n"
    "  --raw          the parser's own events: no handler stack, includes not expanded\n"
    "  --log          write the engine's log to standard error\n"
    "\n"
    "The trace is written as the parse goes, indented by two blanks per open element up to 64 levels.\n"
    "\n"
    "Exit status: 0 with the trace on standard output; 1 with the engine's error text on standard\n"
    "error, after the trace up to the error; 2 when NAME or an archive cannot be opened, or on a\n"
    "usage error.\n";

std::string quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte > 0x7e) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Writes each event as one indented line to the output as it comes, so a deep or long document
// never has to fit in memory; the indentation stops growing at kMaxIndentLevels.
class TracePrinter {
public:
    static constexpr size_t kMaxIndentLevels = 64;

    explicit TracePrinter(std::FILE* out) : m_out(out) {}

    void start(const std::string& name, const engine::Params& attributes) {
        std::string line = "<" + name;
        for (const auto& [key, value] : attributes) {
            line += " " + key + "=" + quote(value);
        }
        write(line + ">");
        ++m_depth;
    }
    void end(const std::string& name) {
        m_depth = m_depth > 0 ? m_depth - 1 : 0;
        write("</" + name + ">");
    }
    void text(const std::string& text) { write("text " + quote(text)); }
    void write(const std::string& line) {
        std::fprintf(m_out, "%*s%s\n", static_cast<int>(2 * std::min(m_depth, kMaxIndentLevels)), "", line.c_str());
    }

private:
    std::FILE* m_out;
    size_t m_depth = 0;
};

// Prints every event it is handed, as a handler of kind Base.
template <typename Base>
class Tracing : public Base {
public:
    explicit Tracing(TracePrinter& printer) : m_printer(printer) {}
    void startElement(const std::string& name, const engine::Params& attributes) override {
        m_printer.start(name, attributes);
    }
    void endElement(const std::string& name) override { m_printer.end(name); }
    void startDocument() override { m_printer.write("startDocument"); }
    void endDocument() override { m_printer.write("endDocument"); }
    void characters(const std::string& text) override { m_printer.text(text); }

protected:
    TracePrinter& m_printer;
};

// --raw: the parser's events as they come.
using RawHandler = Tracing<engine::AbstractDocHandler>;

// The one sub-handler: everything the master hands it.
class TraceSubHandler final : public Tracing<engine::SubDocHandler> {
public:
    using Tracing::Tracing;
    void begin(const engine::Params& attributes) override { m_printer.start(getTag(), attributes); }
};

// A master that pushes the trace handler under the name of a top-level element, so any root
// works. Text outside every element (an included file traced on its own) is printed, not refused.
class TraceMaster final : public engine::MasterDocHandler {
public:
    explicit TraceMaster(TracePrinter& printer) : m_printer(printer) {}
    void startDocument() override {
        if (getHandlerCount() == 0) {
            m_printer.write("startDocument");
        }
        MasterDocHandler::startDocument();
    }
    void startElement(const std::string& name, const engine::Params& attributes) override {
        if (getHandlerCount() == 0 && !name.empty() && name != "xmlinclude" && name != "xmlincluded") {
            pushHandler(name, new TraceSubHandler(m_printer));
        }
        MasterDocHandler::startElement(name, attributes);
    }
    void characters(const std::string& text) override {
        if (getHandlerCount() == 0) {
            m_printer.text(text);
            return;
        }
        MasterDocHandler::characters(text);
    }

private:
    TracePrinter& m_printer;
};

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions content;
    std::string name;
    bool raw = false;
    for (int i = 1; i < argc; ++i) {
        if (content.take(argc, argv, i)) {
            continue;
        }
        const std::string arg = argv[i];
        if (arg == "--raw") {
            raw = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (name.empty() && !arg.empty() && arg[0] != '-') {
            name = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (name.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    devtools::FileEngine engine;
    if (!engine.openContent("xmltrace", content)) {
        return 2;
    }

    TracePrinter printer(stdout);
    try {
        bool parsed = false;
        if (raw) {
            engine::Ref<RawHandler> handler(new RawHandler(printer));
            parsed = engine::parseXmlFile(name, handler.get());
        } else {
            engine::Ref<TraceMaster> master(new TraceMaster(printer));
            parsed = engine::parseXmlFile(name, master.get());
        }
        if (!parsed) {
            std::fprintf(stderr, "xmltrace: cannot open %s\n", name.c_str());
            return 2;
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xmltrace: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
