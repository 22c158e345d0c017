#pragma once
// Two tiers of failure. SF_ASSERT is for programmer errors: it calls a replaceable handler
// (tests install one that throws, so a broken contract fails the test instead of the process).
// Content and runtime faults are logged and the call returns; the game keeps running.
// The handler and the log switch are one per process: how the process reports faults.
#include <string_view>

namespace sf {

using AssertHandler = void (*)(const char* expr, const char* file, int line, const char* message);
// Returns the previous handler. The default prints one line and aborts.
AssertHandler setAssertHandler(AssertHandler handler);
[[noreturn]] void assertFailed(const char* expr, const char* file, int line, const char* message);

// Runtime log. The game can switch it off; errors about content still reach stderr.
void logInfo(std::string_view message);
void logWarning(std::string_view message);
void setLogEnabled(bool enabled);
bool logEnabled();

}  // namespace sf

#define SF_ASSERT(cond, msg) \
    do { if (!(cond)) ::sf::assertFailed(#cond, __FILE__, __LINE__, msg); } while (0)
