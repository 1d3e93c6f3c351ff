// engine::parseXmlFile: parses a file by name through the engine, keeping count of the parses
// nested on the calling thread so that an error is reported once, with its whole chain of places.
#pragma once

#include <string>
#include <vector>

namespace engine {

class DocHandler;

// Parses the resource named path into handler through the engine's parseXmlResource and returns
// its result: false, without an error, when the file cannot be opened.
//
// While it runs, the thread's XML parse depth is one higher, so every error report inside throws
// (engine/ErrorReport.h). An engine::Exception that leaves a nested parse gains the line
// "------ from ------" and travels on; at the outermost parse on the main thread it becomes the
// fatal error report (log, listeners, the "FATAL ERROR!" box) and is thrown again; on another
// thread it is thrown unchanged. Anything else that leaves becomes the engine::Exception
// "UNSPECIFIED ERROR\n------------".
bool parseXmlFile(const std::string& path, DocHandler* handler);

// The files that parseXmlFile is parsing into handler on the calling thread, outermost first:
// the chain of includes that led to the innermost one.
std::vector<std::string> xmlFilesInProgress(const DocHandler* handler);

// The innermost file that parseXmlFile is parsing on the calling thread; empty when none.
std::string currentXmlFile();

} // namespace engine
