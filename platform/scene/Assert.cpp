/*
 * Routes failed assertions through one process-wide handler that can be swapped, and writes log
 * lines to stderr behind one process-wide switch.
 */
#include "platform/scene/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace sf {
namespace {
void defaultHandler(const char* expr, const char* file, int line, const char* message) {
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", message, expr, file, line);
    std::abort();
}
AssertHandler gHandler = &defaultHandler;
bool gLogEnabled = true;
}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) {
    AssertHandler old = gHandler;
    // Null puts the default back, so gHandler is never null and assertFailed can call it
    // unchecked.
    gHandler = handler ? handler : &defaultHandler;
    return old;
}

void assertFailed(const char* expr, const char* file, int line, const char* message) {
    gHandler(expr, file, line, message);
    // A handler that returns would let a broken contract run on.
    std::abort();
}

void logInfo(std::string_view m) {
    // A string_view need not end in a zero byte, so the precision bounds the read.
    if (gLogEnabled) std::fprintf(stderr, "%.*s\n", int(m.size()), m.data());
}
void logWarning(std::string_view m) {
    if (gLogEnabled) std::fprintf(stderr, "warning: %.*s\n", int(m.size()), m.data());
}
void setLogEnabled(bool e) { gLogEnabled = e; }
bool logEnabled() { return gLogEnabled; }

}  // namespace sf
