#pragma once
// The game's two tracking calls, made when the player buys an unlock zone: a progression
// event for the analytics side and a resource-flow event for the publisher side.
//
// Every call is written to the run's trace as {"kind": "track", "event": ..., fields}. When a
// file is enabled (the desktop window does it; tests and the headless runner only with an
// explicit path) each call is also appended to it as one JSON line with a wall-clock
// timestamp, so the events of many sessions collect in one place.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/scene/Runtime.h"

namespace sf {

class Tracking final : public RuntimeSystem {
public:
    explicit Tracking(Runtime& rt) : runtime_(&rt) {}
    ~Tracking() override;
    Tracking(const Tracking&) = delete;
    Tracking& operator=(const Tracking&) = delete;

    // The runtime's tracking: the session's, or one made on first use.
    static Tracking& of(Runtime& rt);

    // status: "Start", "Complete", "Fail"; name: what progressed (an unlock zone's id).
    void progression(std::string status, std::string name);
    // The same with three progression labels (the most general first) and a whole-number score.
    void progression(std::string status, std::string label1, std::string label2, std::string label3, int score);
    // flow: "Sink" (spent) or "Source" (earned); currency: "Money"; amount in that currency;
    // itemType and itemId: what it was spent on.
    void resourceFlow(std::string flow, std::string currency, float amount, std::string itemType,
                      std::string itemId);

    // Appends the calls from now on to `path` (its folder is created). False, with one line
    // on stderr, if it cannot be opened; the file stays off then.
    bool enableFile(const std::string& path);
    void disableFile();
    bool fileEnabled() const { return file_ != nullptr; }
    const std::string& filePath() const { return path_; }
    // $XDG_DATA_HOME/shopfloor/tracking.jsonl, else ~/.local/share/shopfloor/tracking.jsonl.
    static std::string defaultFilePath();

    int callCount() const { return calls_; }

private:
    void writeLine(const std::string& body);

    Runtime* runtime_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string line_;
    int calls_ = 0;
};

// For GameSession's registerSystemFactory.
std::unique_ptr<RuntimeSystem> makeTracking(Runtime& rt);

}  // namespace sf
