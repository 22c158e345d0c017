#pragma once
// A small dynamic value: arguments of designer-wired calls and of the input script, and the
// fields of trace lines.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/math/Math.h"

namespace sf {

using Value = std::variant<std::monostate, bool, int64_t, double, std::string, Vec3>;

inline bool isNone(const Value& v) { return std::holds_alternative<std::monostate>(v); }
// Lenient readers: an int reads as a float and the other way round; anything else reads as 0.
int64_t valueToInt(const Value& v);
double valueToFloat(const Value& v);
bool valueToBool(const Value& v);
std::string valueToString(const Value& v);
// JSON text of the value (strings quoted and escaped, Vec3 as [x, y, z], none as null).
std::string valueToJson(const Value& v);
void appendJsonString(std::string& out, std::string_view s);
void appendJsonNumber(std::string& out, double d);

}  // namespace sf
