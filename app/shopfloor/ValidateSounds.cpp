/*
 * Checks the sound files of a content folder and every name that refers to one. soundFaults lists
 * the file stems under sounds/, lets validateSounds check the files and the names the code
 * requires, then reads each scene again as plain JSON and looks up the names that collect() finds.
 * Working on the JSON rather than on built objects lets a fault give the exact pointer to the
 * field.
 */
#include "app/shopfloor/ValidateSounds.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "core/Sounds.h"
#include "platform/audio/Audio.h"

namespace sf::app {

namespace {

using nlohmann::json;

struct Named {
    std::string name, where;
};

// The names that SoundEffect ("sound") and MusicPlayer ("music") components ask for, with
// the JSON pointer of each.
void collect(const json& object, const std::string& pointer, std::vector<Named>& out) {
    if (!object.is_object()) return;
    if (auto c = object.find("components"); c != object.end() && c->is_array())
        for (size_t i = 0; i < c->size(); ++i) {
            const json& comp = (*c)[i];
            // value() and find by key need an object, so other entries are passed over first.
            if (!comp.is_object()) continue;
            const std::string type = comp.value("type", "");
            const char* field = type == "SoundEffect" ? "sound" : type == "MusicPlayer" ? "music" : nullptr;
            if (!field) continue;
            // An empty name counts as no sound asked for. The pointer reads like
            // "/objects/2/children/0/components/1/sound" for the second component of the third
            // object's first child.
            if (auto f = comp.find(field); f != comp.end() && f->is_string() && !f->get<std::string>().empty())
                out.push_back({f->get<std::string>(), pointer + "/components/" + std::to_string(i) + "/" + field});
        }
    if (auto ch = object.find("children"); ch != object.end() && ch->is_array())
        for (size_t i = 0; i < ch->size(); ++i) collect((*ch)[i], pointer + "/children/" + std::to_string(i), out);
}

}  // namespace

std::vector<std::string> soundFaults(const ContentLibrary& lib) {
    namespace fs = std::filesystem;
    std::vector<std::string> faults;
    // "click.wav" is entered as "click", whatever the extension. A folder without sounds/ sets
    // `ec` and gives an empty set instead of an exception.
    auto stems = [](const std::string& dir) {
        std::set<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(dir) / "sounds", ec), end; !ec && it != end; it.increment(ec))
            names.insert(it->path().stem().string());
        return names;
    };
    std::set<std::string> present = stems(lib.contentDir());
    std::vector<std::string> required;
    // Without an overlay the content folder must hold every sound in Sounds::All; with one, names
    // the overlay supplies are taken off that list.
    if (lib.overlayDir().empty()) {
        required.assign(game::Sounds::All.begin(), game::Sounds::All.end());
    } else {
        const std::set<std::string> over = stems(lib.overlayDir());
        validateSounds(lib.overlayDir(), {}, faults);  // damaged files of the overlay's own
        for (const char* n : game::Sounds::All)
            if (!over.count(n)) required.push_back(n);
        // A scene may name a sound from either folder, so both count as present.
        present.insert(over.begin(), over.end());
    }
    validateSounds(lib.contentDir(), required, faults);

    for (const std::string& scene : lib.scenes()) {
        std::ifstream in(lib.filePath(scene));
        // With exceptions off, unreadable text gives a discarded value, which fails is_object()
        // and skips the scene.
        json j = json::parse(in, nullptr, false);  // the scene itself was checked before
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) continue;
        std::vector<Named> named;
        for (size_t i = 0; i < j["objects"].size(); ++i) collect(j["objects"][i], "/objects/" + std::to_string(i), named);
        // Each use gets its own line, even when several name the same missing sound.
        for (const Named& n : named)
            if (!present.count(n.name)) faults.push_back(scene + ": " + n.where + ": no sound \"" + n.name + "\" under sounds/");
    }
    return faults;
}

}  // namespace sf::app
