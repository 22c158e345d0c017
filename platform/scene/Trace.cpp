/*
 * Builds each trace record as one JSON line in a reused buffer and sends it to the capture string,
 * the file, or both. Write failures gather in a flag that a flush reports.
 */
#include "platform/scene/Trace.h"

#include "platform/scene/Runtime.h"

namespace sf {

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool Trace::flush() {
    // The flag stays set, so a flush late in the run still reports a line lost earlier.
    if (file_ && (std::fflush(file_) != 0 || std::ferror(file_))) failed_ = true;
    return !failed_;
}

void Trace::record(std::string_view kind, std::initializer_list<TraceField> fields) {
    if (!enabled()) return;
    line_.clear();
    line_ += "{\"t\": ";
    // Without a clock, time and frame are both written as 0.
    appendJsonNumber(line_, clock_ ? double(float(clock_->time())) : 0.0);
    line_ += ", \"frame\": ";
    line_ += std::to_string(clock_ ? clock_->frameCount() : 0);
    line_ += ", \"kind\": ";
    appendJsonString(line_, kind);
    for (const TraceField& f : fields) {
        line_ += ", ";
        appendJsonString(line_, f.name);
        line_ += ": ";
        line_ += valueToJson(f.value);
    }
    line_ += "}\n";
    if (capture_) capture_->append(line_);
    if (file_ && std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size()) failed_ = true;
}

}  // namespace sf
