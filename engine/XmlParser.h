// engine::parseXml: the system's one XML parser, a small state machine that reads a document one
// character at a time and reports it to a document handler (see engine/DocHandler.h).
#pragma once

#include <string>

namespace engine {

// The deepest an element may be nested, counted across a file and the files it includes.
constexpr int kMaxXmlElementDepth = 256;

class DocHandler;
class Reader;

// Parses the whole document from reader into handler: startDocument before the first character,
// then element starts, character data and element ends in document order, and endDocument when
// the document ends normally. Returns true then.
//
// It checks only what its states need: end tags are not matched against start tags, nothing is
// validated, comments, processing instructions and DOCTYPE declarations are skipped, and only
// the five named entities and decimal character references are known. Reading stops right after
// the root element; the rest of the input is never read. An element nested deeper than
// kMaxXmlElementDepth, with the elements still open in the files that include this one, is an error.
//
// Every error, the handler's own included, leaves as engine::Exception whose message ends with a
// line "XML Location: near line L, column C" (a non-engine exception becomes one with its text
// and that line). Errors the parser finds itself are also written to the engine's log with the
// same place.
bool parseXml(DocHandler* handler, Reader* reader);

// Where the calling thread's innermost parse stands, as "XML Location: near line L, column C";
// empty outside a parse.
std::string currentXmlLocation();

} // namespace engine
