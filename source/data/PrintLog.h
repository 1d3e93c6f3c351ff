// printLog: a printf-style line of the engine log (written only while logging is on).
#pragma once

// Nothing happens without an engine. Text from data is an argument, never the format.
void printLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
