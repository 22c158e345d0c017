#pragma once
// The run's trace: one JSON line per fact, each with game time `t`, `frame` and `kind`.
// Written by `shopfloor sim --trace`; off (and free) otherwise.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/scene/Value.h"

namespace sf {

class Runtime;

struct TraceField {
    std::string_view name;
    Value value;
};

class Trace {
public:
    ~Trace();
    bool enabled() const { return file_ != nullptr || capture_ != nullptr; }
    // Opens (truncates) a file; false if it cannot be written.
    bool open(const std::string& path);
    // Lines go to this string instead (tests).
    void captureTo(std::string* out) { capture_ = out; }
    void close();
    // Flushes the file: false if any line could not be written (a full disk, /dev/full).
    bool flush();
    void setClock(const Runtime* rt) { clock_ = rt; }
    void record(std::string_view kind, std::initializer_list<TraceField> fields);

private:
    std::FILE* file_ = nullptr;
    std::string* capture_ = nullptr;
    const Runtime* clock_ = nullptr;
    std::string line_;
    bool failed_ = false;
};

}  // namespace sf
