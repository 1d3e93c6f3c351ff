// The data system's log lines, through the engine's va_list log operation.
#include "data/PrintLog.h"

#include "engine/Engine.h"

#include <cstdarg>

void printLog(const char* format, ...) {
    if (!engine::gEngine) {
        return;
    }
    va_list args;
    va_start(args, format);
    engine::gEngine->vlogPrintf(format, args);
    va_end(args);
}
