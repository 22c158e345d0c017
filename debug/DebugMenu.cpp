#include "debug/DebugMenu.h"
// DebugMenu has no behaviour of its own; this file keeps one .h/.cpp pair per class.
