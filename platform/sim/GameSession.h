#pragma once
// One run of the game: the runtime, the content folder, the preference store and the trace,
// wired together. The headless runner and the window both start from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf {

struct SessionOptions {
    std::string contentDir;     // empty: the project's content folder
    std::string overlayDir;     // files here replace the content folder's (test fixtures)
    std::string prefsFile;      // empty: a fresh in-memory store
    bool usePlayerSave = false; // the player's save in the user's data folder
    std::string traceFile;
    uint64_t seed = 1;
};

// What a system factory is given: the session it makes the system for. Every file the
// session reads (scenes, templates, sprites, sounds, textures) comes through `content`, so that
// a session on another folder or with an overlay reads only its own folders.
struct SessionContext {
    Runtime& runtime;
    ContentLibrary& content;
    const SessionOptions& options;
    PreferenceStore& prefs;
};

// The install list: facilities (physics, navigation, animation, tweens, drawing, ...) and game
// code hook in here once at start-up, so the session needs no link-time knowledge of them.
// Each session runs every factory in order with its own context. One list per process: it is
// code, the same for every session (app/shopfloor/Install.cpp fills it for the executable and
// the tests alike).
using SystemFactory = std::function<std::unique_ptr<RuntimeSystem>(const SessionContext&)>;
void registerSystemFactory(SystemFactory factory);
// A factory that needs only the runtime.
using RuntimeSystemFactory = std::unique_ptr<RuntimeSystem> (*)(Runtime&);
void registerSystemFactory(RuntimeSystemFactory factory);
using TypeRegistration = void (*)();
void registerTypeRegistration(TypeRegistration fn);
// Runs every registered type registration once.
void registerAllTypes();

std::string defaultContentDir();

class GameSession {
public:
    explicit GameSession(SessionOptions options);
    ~GameSession();

    // Loads the build list; false after one line on stderr (bad content).
    bool open();
    // Opens a scene now (the boot scene is 0).
    bool openScene(int buildIndex);

    Runtime& runtime() { return *runtime_; }
    ContentLibrary& content() { return *content_; }
    // The trace file named in the options could not be opened.
    bool traceFailed() const { return traceFailed_; }
    PreferenceStore& prefs() { return *prefs_; }
    // indent < 0: one line.
    std::string stateDump(int indent = 2) const;

private:
    SessionOptions options_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<ContentLibrary> content_;
    bool traceFailed_ = false;
    std::unique_ptr<PreferenceStore> prefs_;
    std::vector<std::unique_ptr<RuntimeSystem>> systems_;
};

}  // namespace sf
