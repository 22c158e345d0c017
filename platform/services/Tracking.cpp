/*
 * Sends each tracking event to two independent outputs, the run's trace and an optional file of
 * JSON lines. An event method counts the call, records it if the trace is enabled, and returns
 * early when no file is open. Otherwise it builds the event's members as text and passes them to
 * writeLine, which adds both clocks and the closing brace. enableFile and disableFile own the file
 * handle that these methods test.
 */
#include "platform/services/Tracking.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/scene/Value.h"
#include "platform/scene/RuntimeService.h"

namespace sf {

namespace {
// UTC, millisecond precision: "2024-05-01T12:34:56.789Z".
std::string utcTimestamp() {
    using namespace std::chrono;
    // Read once, so the seconds and the milliseconds describe the same instant.
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t secs = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];  // room for any int the compiler thinks a field might hold
    // tm_year counts from 1900 and tm_mon from 0, so May 2024 arrives as 124 and 4.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}

// Starts with a comma, so the text must already hold a member; callers begin with "event". Name
// and value are both escaped, as in: , "status": "Start".
void appendField(std::string& out, const char* name, const std::string& value) {
    out += ", ";
    appendJsonString(out, name);
    out += ": ";
    appendJsonString(out, value);
}
}  // namespace

Tracking::~Tracking() { disableFile(); }

Tracking& Tracking::of(Runtime& rt) { return serviceOf<Tracking>(rt); }

void Tracking::progression(std::string status, std::string name) {
    ++calls_;
    Trace& trace = runtime_->trace();
    if (trace.enabled())
        trace.record("track", {{"event", std::string("progression")}, {"status", status}, {"name", name}});
    if (!file_) return;
    std::string body = "\"event\": \"progression\"";
    appendField(body, "status", status);
    appendField(body, "name", name);
    writeLine(body);
}

void Tracking::progression(std::string status, std::string label1, std::string label2, std::string label3,
                           int score) {
    // Counted even when both the trace and the file are off.
    ++calls_;
    Trace& trace = runtime_->trace();
    if (trace.enabled())
        trace.record("track", {{"event", std::string("progression")},
                               {"status", status},
                               {"label1", label1},
                               {"label2", label2},
                               {"label3", label3},
                               {"score", int64_t(score)}});
    if (!file_) return;
    std::string body = "\"event\": \"progression\"";
    appendField(body, "status", status);
    appendField(body, "label1", label1);
    appendField(body, "label2", label2);
    appendField(body, "label3", label3);
    body += ", \"score\": ";
    // Written as a bare number, without quotes; an int is whole and far below 1e15, so 1200 prints
    // as 1200.
    appendJsonNumber(body, double(score));
    writeLine(body);
}

void Tracking::resourceFlow(std::string flow, std::string currency, float amount, std::string itemType,
                            std::string itemId) {
    ++calls_;
    Trace& trace = runtime_->trace();
    if (trace.enabled())
        trace.record("track", {{"event", std::string("resourceFlow")},
                               {"flow", flow},
                               {"currency", currency},
                               {"amount", double(amount)},
                               {"itemType", itemType},
                               {"itemId", itemId}});
    if (!file_) return;
    std::string body = "\"event\": \"resourceFlow\"";
    appendField(body, "flow", flow);
    appendField(body, "currency", currency);
    body += ", \"amount\": ";
    appendJsonNumber(body, double(amount));
    appendField(body, "itemType", itemType);
    appendField(body, "itemId", itemId);
    writeLine(body);
}

// Needs an open file, which callers check first. The body is the inside of a JSON object, without
// braces or a leading comma. line_ is a member so its buffer can be reused between events.
void Tracking::writeLine(const std::string& body) {
    line_.clear();
    line_ += "{\"timestamp\": ";
    appendJsonString(line_, utcTimestamp());
    line_ += ", \"gameTime\": ";
    // Narrowed to float first, so the printed digits are those of the float: 0.3 appears as
    // 0.300000012.
    appendJsonNumber(line_, double(float(runtime_->time())));
    line_ += ", ";
    line_ += body;
    line_ += "}\n";
    std::fwrite(line_.data(), 1, line_.size(), file_);
    // Each event reaches the disk on its own: the game may be killed at any moment.
    std::fflush(file_);
}

bool Tracking::enableFile(const std::string& path) {
    // Closes the earlier file first, so switching paths leaks no handle, and a failed open leaves
    // tracking to file off with an empty path.
    disableFile();
    std::error_code ec;
    std::filesystem::path p(path);
    // A folder error is not reported here; if the folder is really unavailable, the fopen below
    // fails and reports it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Append mode keeps the lines of earlier sessions.
    file_ = std::fopen(path.c_str(), "ab");
    if (!file_) {
        std::fprintf(stderr, "tracking: cannot append to %s\n", path.c_str());
        return false;
    }
    path_ = path;
    return true;
}

// May be called with no file open, as the destructor and enableFile do.
void Tracking::disableFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_.clear();
}

std::string Tracking::defaultFilePath() {
    // Relative XDG values are invalid by that convention and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/shopfloor/tracking.jsonl";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/shopfloor/tracking.jsonl";
    // With neither variable usable, the path is relative to the working directory.
    return "shopfloor/tracking.jsonl";
}

std::unique_ptr<RuntimeSystem> makeTracking(Runtime& rt) { return std::make_unique<Tracking>(rt); }

}  // namespace sf
