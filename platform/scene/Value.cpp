/*
 * Converts a Value to a plain C++ type or to JSON text. The readers test the alternatives they can
 * convert and otherwise return a default, so a mismatched kind gives a result instead of an
 * exception. On the JSON side text is appended to a caller's string; valueToJson picks the form by
 * alternative, and valueToString falls back on it for values that are neither text nor none.
 */
#include "platform/scene/Value.h"

#include <cstdint>

#include <cmath>
#include <cstdio>

namespace sf {

int64_t valueToInt(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // Saturating: a number beyond the integer range reads as its nearest end, NaN as 0.
        if (!(*d == *d)) return 0;
        // Tested before the cast, because converting an out-of-range double to an integer is
        // undefined. The bound is 2^63, one above INT64_MAX, which a double cannot hold exactly.
        if (*d >= 9.2233720368547758e18) return INT64_MAX;
        if (*d <= -9.2233720368547758e18) return INT64_MIN;
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return int64_t(*d);
    }
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}
double valueToFloat(const Value& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    return 0.0;
}
bool valueToBool(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int64_t>(&v)) return *i != 0;
    if (auto* d = std::get_if<double>(&v)) return *d != 0;
    return false;
}
std::string valueToString(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (isNone(v)) return {};
    return valueToJson(v);
}

void appendJsonString(std::string& out, std::string_view s) {
    out.push_back('"');
    // Unsigned, so UTF-8 bytes from 0x80 up do not compare as below 0x20 and pass through
    // unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(char(c));
                }
        }
    }
    out.push_back('"');
}

void appendJsonNumber(std::string& out, double d) {
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    // Shortest text that reads back as the same float for values that started as floats.
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
    } else {
        // Nine significant digits are enough to identify a float: 0.3f gives 0.300000012.
        std::snprintf(buf, sizeof buf, "%.9g", d);
    }
    out += buf;
}

std::string valueToJson(const Value& v) {
    std::string out;
    std::visit(
        [&](auto&& x) {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) out += "null";
            else if constexpr (std::is_same_v<X, bool>) out += x ? "true" : "false";
            else if constexpr (std::is_same_v<X, int64_t>) out += std::to_string(x);
            else if constexpr (std::is_same_v<X, double>) appendJsonNumber(out, x);
            else if constexpr (std::is_same_v<X, std::string>) appendJsonString(out, x);
            else {
                // Only Vec3 reaches this branch; a new alternative in Value would land here too.
                out.push_back('[');
                appendJsonNumber(out, x.x);
                out += ", ";
                appendJsonNumber(out, x.y);
                out += ", ";
                appendJsonNumber(out, x.z);
                out.push_back(']');
            }
        },
        v);
    return out;
}

}  // namespace sf
