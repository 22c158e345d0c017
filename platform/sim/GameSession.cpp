/*
 * Builds one session from its options and takes it apart again. Free functions collect type
 * registrations and system factories in process-wide lists. The constructor runs the type
 * registrations first, then makes the runtime, content library and preference store, and only then
 * calls the factories, which receive references to all of them. Registrations made later do not
 * reach a session already built. After construction the caller loads the build list with open(),
 * then opens a scene.
 */
#include "platform/sim/GameSession.h"

#include <cstdio>

#include "platform/content/StateDump.h"

#ifndef SF_DEFAULT_CONTENT_DIR
#define SF_DEFAULT_CONTENT_DIR "content"
#endif

namespace sf {

namespace {
std::vector<SystemFactory>& factories() {
    // Built on first use, so a registration made from another file's static initialiser still
    // finds a live list.
    static std::vector<SystemFactory> f;
    return f;
}
std::vector<TypeRegistration>& registrations() {
    static std::vector<TypeRegistration> r;
    return r;
}
}  // namespace

void registerSystemFactory(SystemFactory factory) { factories().push_back(std::move(factory)); }
void registerSystemFactory(RuntimeSystemFactory factory) {
    // Adapts a runtime-only factory to the general signature; the function pointer is captured by
    // value and the rest of the context is dropped.
    factories().push_back([factory](const SessionContext& session) { return factory(session.runtime); });
}
void registerTypeRegistration(TypeRegistration fn) { registrations().push_back(fn); }
void registerAllTypes() {
    for (TypeRegistration fn : registrations()) fn();
}

std::string defaultContentDir() { return SF_DEFAULT_CONTENT_DIR; }

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
    if (options_.contentDir.empty()) options_.contentDir = defaultContentDir();
    registerAllTypes();
    runtime_ = std::make_unique<Runtime>();
    runtime_->random().setSeed(options_.seed);
    content_ = std::make_unique<ContentLibrary>(options_.contentDir);
    if (!options_.overlayDir.empty()) content_->setOverlayDir(options_.overlayDir);
    runtime_->setSceneSource(content_.get());

    std::string message;
    // The save is written behind the frame: a frame that pays or earns never waits for the disk.
    constexpr auto behind = PreferenceStore::Writes::Behind;
    // A named file wins over the player's save when both options are set.
    if (!options_.prefsFile.empty()) prefs_ = PreferenceStore::openFile(options_.prefsFile, &message, behind);
    else if (options_.usePlayerSave)
        prefs_ = PreferenceStore::openFile(PreferenceStore::defaultSavePath(), &message, behind);
    else prefs_ = PreferenceStore::inMemory();
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    runtime_->setPrefs(prefs_.get());

    // A trace that cannot be opened only sets the flag; construction carries on and the caller
    // asks traceFailed().
    if (!options_.traceFile.empty() && !runtime_->trace().open(options_.traceFile)) traceFailed_ = true;
    Runtime* rt = runtime_.get();
    prefs_->setObserver([rt](const PreferenceEntry& e) {
        if (!rt->trace().enabled()) return;
        bool isFloat = e.type == PreferenceType::Float;
        rt->trace().record("pref", {{"key", e.key},
                                    {"type", std::string(isFloat ? "float" : "int")},
                                    {"value", isFloat ? Value(double(e.floatValue)) : Value(int64_t(e.intValue))}});
        // A pref line reaches the trace file before the save's writer can take the set, so a
        // killed run's trace lists every write its save holds.
        rt->trace().flush();
    });
    const SessionContext context{*runtime_, *content_, options_, *prefs_};
    for (auto& f : factories())
        if (auto s = f(context)) {
            // The runtime gets a plain pointer and systems_ keeps ownership; moving the unique_ptr
            // leaves the system's address unchanged.
            runtime_->addSystem(s.get());
            systems_.push_back(std::move(s));
        }
}

GameSession::~GameSession() {
    // The observer holds a raw Runtime pointer, so it goes first: a preference written while
    // objects are being destroyed could otherwise call into a runtime under destruction.
    prefs_->setObserver({});
    // Objects go before the systems that track them.
    runtime_.reset();
    systems_.clear();
}

bool GameSession::open() {
    try {
        content_->loadBuildList();
    } catch (const ContentError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    return true;
}

bool GameSession::openScene(int buildIndex) { return runtime_->openSceneNow(buildIndex); }

std::string GameSession::stateDump(int indent) const {
    std::vector<DumpPreference> prefs;
    for (const PreferenceEntry& e : prefs_->entries()) {
        DumpPreference d;
        d.key = e.key;
        d.isFloat = e.type == PreferenceType::Float;
        d.intValue = e.intValue;
        d.floatValue = e.floatValue;
        prefs.push_back(d);
    }
    // The dump holds every object's pose, as drawing would show it.
    runtime_->refreshDrawnPoses();
    return dumpState(*runtime_, prefs, indent);
}

}  // namespace sf
