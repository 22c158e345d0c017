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
            if (!comp.is_object()) continue;
            const std::string type = comp.value("type", "");
            const char* field = type == "SoundEffect" ? "sound" : type == "MusicPlayer" ? "music" : nullptr;
            if (!field) continue;
            if (auto f = comp.find(field); f != comp.end() && f->is_string() && !f->get<std::string>().empty())
                out.push_back({f->get<std::string>(), pointer + "/components/" + std::to_string(i) + "/" + field});
        }
    if (auto ch = object.find("children"); ch != object.end() && ch->is_array())
        for (size_t i = 0; i < ch->size(); ++i) collect((*ch)[i], pointer + "/children/" + std::to_string(i), out);
}

}  // namespace

std::vector<std::string> soundFaults(const std::string& contentDir, const std::vector<std::string>& scenes) {
    std::vector<std::string> faults;
    std::vector<std::string> required(game::Sounds::All.begin(), game::Sounds::All.end());
    validateSounds(contentDir, required, faults);

    std::set<std::string> present;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(std::filesystem::path(contentDir) / "sounds", ec), end;
         !ec && it != end; it.increment(ec))
        present.insert(it->path().stem().string());
    for (const std::string& scene : scenes) {
        std::ifstream in(std::filesystem::path(contentDir) / scene);
        json j = json::parse(in, nullptr, false);  // the scene itself was checked before
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) continue;
        std::vector<Named> named;
        for (size_t i = 0; i < j["objects"].size(); ++i) collect(j["objects"][i], "/objects/" + std::to_string(i), named);
        for (const Named& n : named)
            if (!present.count(n.name)) faults.push_back(scene + ": " + n.where + ": no sound \"" + n.name + "\" under sounds/");
    }
    return faults;
}

}  // namespace sf::app
