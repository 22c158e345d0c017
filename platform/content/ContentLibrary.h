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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"

namespace sf {

// A rule of the game's content that the file format cannot express (a link that must point
// at an object carrying some component, say). A check looks at one scene file's objects once
// they are built and linked, before any game code runs, and returns the first fault it
// finds. Loading a scene and `validate` both run every registered check; a fault becomes the
// usual one-line content error, pointing at `field` of `component`'s entry in the file when
// the file writes it, else at the nearest object the file writes.
struct SceneFault {
    const Component* component = nullptr;
    std::string field;
    std::string message;
};
using SceneCheck = std::function<std::optional<SceneFault>(const std::vector<SceneObject*>& roots)>;
// Once per process, like type registrations.
void registerSceneCheck(SceneCheck check);

class ContentLibrary : public SceneSource {
public:
    explicit ContentLibrary(std::string contentDir);
    ~ContentLibrary() override;

    const std::string& contentDir() const { return dir_; }
    // A folder whose files take the place of the content folder's files of the same relative
    // path (a test fixture that changes a few files of the shipped content); "" for none.
    void setOverlayDir(std::string dir);
    const std::string& overlayDir() const { return overlay_; }
    // Where a content-relative path is read from: the overlay's file if it has one.
    std::string filePath(const std::string& path) const;

    // Reads build.json. Throws ContentError.
    void loadBuildList();
    const std::vector<std::string>& scenes() const { return scenes_; }

    // SceneSource: creates the scene's objects in rt. Content faults are printed as one line
    // and make it return false (the run goes on without the scene); faults() counts them so
    // that a headless run can end with the bad-content status.
    int sceneCount() const override { return int(scenes_.size()); }
    std::string sceneName(int index) const override;
    bool instantiateScene(int index, Runtime& rt) override;
    int faults() const { return faults_; }
    // The line of the last such fault.
    const std::string& lastFault() const { return lastFault_; }
    // Forgets the loaded templates and assets so that the next loads read their files again
    // (content edited while the game runs). What is loaded stays alive until the library
    // goes: live objects may still link to it.
    void forgetLoaded();

    // Throwing forms, for tools and tests.
    void instantiateSceneFile(const std::string& path, Runtime& rt);
    Template& loadTemplate(const std::string& path, Runtime& rt);
    Asset& loadAsset(const std::string& path);

    // Loads every file reachable from the build list without running any game code; throws
    // the first fault. `inspect`, when given, sees each scene's objects (links resolved,
    // nothing active) before they go.
    using SceneInspector = std::function<void(const std::string& scene, const std::vector<SceneObject*>& roots)>;
    void validateAll(Runtime& scratch, const SceneInspector& inspect = {});

    // The content-folder-relative form of a path, or throws if it leaves the folder.
    std::string normalisePath(const std::string& path, const std::string& fromFile, const std::string& pointer) const;

    // Text of a link for the state dump.
    static std::string describeLink(const FieldType& ft, const void* field);

private:
    struct Impl;
    // The handle space of the library's templates and assets; before impl_, so that they
    // leave it before it closes.
    HandleSpace handles_;
    std::unique_ptr<Impl> impl_;
    std::string dir_;
    std::string overlay_;
    std::vector<std::string> scenes_;
    int faults_ = 0;
    std::string lastFault_;
};

}  // namespace sf
