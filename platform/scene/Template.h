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

private:
    friend class ContentLibrary;
    const TypeInfo* type_ = nullptr;
    std::string path_;
};

}  // namespace sf
