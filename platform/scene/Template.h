#pragma once
// Templates (object trees loaded from content and cloned at run time) and data assets
// (designer values shared by many components, loaded from content).
#include <string>

#include "platform/scene/Ref.h"
#include "platform/scene/TypeInfo.h"

namespace sf {

class SceneObject;

class Template final : public Object {
public:
    Template(std::string path, SceneObject* root) : path_(std::move(path)), root_(root) {}
    const std::string& path() const { return path_; }
    // The prototype tree: template objects, never active. Cloned by Runtime::instantiate.
    SceneObject* root() const { return root_; }

private:
    std::string path_;
    SceneObject* root_;
};

class Asset : public Object {
public:
    const TypeInfo& type() const { return *type_; }
    const std::string& path() const { return path_; }

    // A fault the fields cannot show one by one (a name that names nothing), found once the
    // asset is read: the JSON pointer of the offending value and what is wrong. An empty
    // message means the asset is sound.
    struct Fault {
        std::string pointer, message;
    };
    virtual Fault check() const { return {}; }

private:
    friend class ContentLibrary;
    const TypeInfo* type_ = nullptr;
    std::string path_;
};

}  // namespace sf
