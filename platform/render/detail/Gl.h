#pragma once
// Private: the GL entry points (libepoxy resolves them for the current context).
#include <epoxy/gl.h>
