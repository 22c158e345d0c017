#pragma once
// Loads the content folder: the build list, scenes, templates and data assets, all JSON.
//
//   build.json      {"scenes": ["scenes/boot.json", "scenes/shop1.json", ...]}
//   a scene         {"objects": [object, ...]}
//   a template      an object (the root of the tree)
//   a data asset    {"type": "StackSO", "field": value, ...}
//   an object       {"name": "Desk", "tag": "Untagged", "active": true,
//                    "position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees),
//                    "scale": [x, y, z], "components": [{"type": "T", "enabled": true,
//                    "field": value, ...}], "children": [object, ...]}
//                   or an instance of a template: {"template": "templates/item.json",
//                    "name": ..., "position": ..., "components": [...]} where a listed
//                    component whose type the template root already has sets fields on it.
//
// Field values by kind: numbers, booleans and strings as they are; vectors as arrays;
// colours as [r, g, b, a] or "#rrggbb" / "#rrggbbaa"; enumerations by member name (or
// number); object links as paths ("Shop/Desk/BuySpot"; inside a template relative to its
// root, "." being the root itself); component links as "path:Type" or a path (the first
// component of the field's type there); templates and assets as file paths relative to the
// content folder; event lists as [{"target": "path[:Type]", "operation": "Name",
// "argument": value}]. null or "" leaves a link empty.
//
// Every fault throws ContentError naming the file and the JSON pointer. Paths never leave
// the content folder.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"

namespace sf {

class ContentLibrary : public SceneSource {
public:
    explicit ContentLibrary(std::string contentDir);
    ~ContentLibrary() override;

    const std::string& contentDir() const { return dir_; }

    // Reads build.json. Throws ContentError.
    void loadBuildList();
    const std::vector<std::string>& scenes() const { return scenes_; }

    // SceneSource: creates the scene's objects in rt. Content faults are printed as one line
    // and make it return false (the run goes on without the scene).
    int sceneCount() const override { return int(scenes_.size()); }
    std::string sceneName(int index) const override;
    bool instantiateScene(int index, Runtime& rt) override;

    // Throwing forms, for tools and tests.
    void instantiateSceneFile(const std::string& path, Runtime& rt);
    Template& loadTemplate(const std::string& path, Runtime& rt);
    Asset& loadAsset(const std::string& path);

    // Loads every file reachable from the build list without running any game code; throws
    // the first fault.
    void validateAll(Runtime& scratch);

    // The content-folder-relative form of a path, or throws if it leaves the folder.
    std::string normalisePath(const std::string& path, const std::string& fromFile, const std::string& pointer) const;

    // Text of a link for the state dump.
    static std::string describeLink(const FieldType& ft, const void* field);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string dir_;
    std::vector<std::string> scenes_;
};

}  // namespace sf
