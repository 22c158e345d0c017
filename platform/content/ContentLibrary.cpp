/*
 * Turns JSON content files into scene objects, templates and assets, and reports the first fault
 * as a ContentError. Files with objects are read in two passes: ContentReader builds the objects
 * and fills plain fields while it collects links as text, then resolveLinks turns the text into
 * references once all objects of the file exist. Scene objects stay staged until links and scene
 * checks have passed, so a faulty file puts none of them into the scene. Templates and assets are
 * cached by path in Impl and load one another on demand during the first pass.
 */
#include "platform/content/ContentLibrary.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sf {

namespace {

// Appends a key to a JSON pointer with the standard escapes, ~ as ~0 and / as ~1. Under /a the key
// x/y~z gives /a/x~1y~0z, which cannot be mistaken for two levels.
std::string child(const std::string& pointer, const std::string& key) {
    std::string k;
    for (char c : key) {
        if (c == '~') k += "~0";
        else if (c == '/') k += "~1";
        else k += c;
    }
    return pointer + "/" + k;
}
std::string child(const std::string& pointer, size_t i) { return pointer + "/" + std::to_string(i); }

// Each phrase completes "expected ..." in a fault message, hence the articles.
const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool: return "a boolean";
        case FieldKind::Int: return "an integer";
        case FieldKind::Float: return "a number";
        case FieldKind::String: return "a string";
        case FieldKind::Vec2: return "an array of 2 numbers";
        case FieldKind::Vec3: return "an array of 3 numbers";
        case FieldKind::Quat: return "an array of 3 Euler angles";
        case FieldKind::Color: return "a colour ([r, g, b, a] or \"#rrggbb\")";
        case FieldKind::Enum: return "an enumeration member name";
        case FieldKind::ObjectRef: return "an object path";
        case FieldKind::ComponentRef: return "a component link (\"path:Type\")";
        case FieldKind::TemplateRef: return "a template file path";
        case FieldKind::AssetRef: return "an asset file path";
        case FieldKind::List: return "an array";
        case FieldKind::Record: return "an object";
        case FieldKind::EventList: return "an array of calls";
    }
    return "a value";
}

// A link read as text, whose target may not have been built yet. field and call point straight
// into the component or list that will receive the result, so that storage must not move between
// reading and resolveLinks.
struct PendingLink {
    const FieldType* type;
    void* field;
    std::string text;
    std::string pointer;
    // EventList entries resolve their target and operation together.
    EventCall* call = nullptr;
    std::string operation;
};

}  // namespace

// How deep `children` may nest in one file. Object trees are walked recursively (loading,
// cloning, paths, activation), so the depth is bounded where the stack is still far away.
constexpr int kMaxObjectDepth = 64;

// Owns what has been loaded. The objects sit behind unique_ptrs, so references handed out by
// loadTemplate and loadAsset stay valid when entries move to the retired lists.
struct ContentLibrary::Impl {
    std::map<std::string, std::unique_ptr<Template>> templates;
    std::map<std::string, std::unique_ptr<Asset>> assets;
    // Forgotten by forgetLoaded, kept for the links that still reach them.
    std::vector<std::unique_ptr<Template>> retiredTemplates;
    std::vector<std::unique_ptr<Asset>> retiredAssets;
    // Files being loaded, to catch a template or asset that contains itself.
    std::set<std::string> loading;
    std::set<std::string> loadingAssets;
};

// Everything needed while one file is read.
struct FileContext {
    FileContext(ContentLibrary& l, Runtime& r, std::string f, bool t) : lib(l), rt(r), file(std::move(f)), asTemplate(t) {}
    ContentLibrary& lib;
    Runtime& rt;
    std::string file;
    // While building, selects template objects over staged ones; while resolving, selects paths
    // relative to the template root over scene paths. validateAll changes it between the two
    // phases.
    bool asTemplate;
    SceneObject* templateRoot = nullptr;         // for relative paths in a template
    std::vector<SceneObject*> roots;             // objects of a scene file
    std::vector<PendingLink> links;
    // JSON pointers of the objects and components written in this file, for scene checks.
    std::map<const Object*, std::string> pointers;
};

// The list is a function-local static, created on first use, so a check registered during static
// initialisation of another source file finds it ready.
static std::vector<SceneCheck>& sceneChecks() {
    static std::vector<SceneCheck> checks;
    return checks;
}

// Runs the registered scene checks over a scene file's objects; throws the first fault,
// pointing at the faulty field where the file names it, else at the nearest written object.
static void runSceneChecks(const FileContext& ctx) {
    for (const SceneCheck& check : sceneChecks()) {
        std::optional<SceneFault> fault = check(ctx.roots);
        if (!fault) continue;
        std::string pointer;
        if (fault->component) {
            auto it = ctx.pointers.find(fault->component);
            if (it != ctx.pointers.end()) {
                pointer = fault->field.empty() ? it->second : child(it->second, fault->field);
            } else {
                // The component was not written in this file, for example because a template
                // brought it. Climb from its object to the nearest one that has a pointer; if none
                // has, the pointer stays empty and the fault is shown at "/".
                for (const SceneObject* o = &fault->component->object(); o; o = o->parent()) {
                    auto at = ctx.pointers.find(o);
                    if (at != ctx.pointers.end()) { pointer = at->second; break; }
                }
            }
        }
        throw ContentError(ctx.file, pointer, fault->message);
    }
}

// Reads JSON into objects, components and fields. The reader itself holds only the library, and
// the state of one file travels in FileContext, because a field can make the library load another
// file through a second reader while this one is halfway.
class ContentReader {
public:
    explicit ContentReader(ContentLibrary& lib) : lib_(lib) {}

    json readJson(const std::string& file) {
        std::string full = lib_.filePath(file);
        // Only a regular file: a pipe or a device would block the read or never end.
        std::error_code ec;
        // The fault names the path relative to the content folder, while full may lie in the
        // overlay.
        if (!fs::is_regular_file(full, ec)) throw ContentError(file, "", "not a regular file");
        std::ifstream in(full, std::ios::binary);
        if (!in) throw ContentError(file, "", "cannot open the file");
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            return json::parse(ss.str());
        } catch (const json::out_of_range&) {
            // The parser reports a number too large for a double, such as 1e999, with this
            // exception and not with a parse_error.
            throw ContentError(file, "", "a number beyond the range of numbers");
        } catch (const json::parse_error& e) {
            std::string text = ss.str();
            size_t pos = std::min<size_t>(e.byte ? e.byte - 1 : 0, text.size());
            int line = 1, col = 1;
            for (size_t i = 0; i < pos; ++i) {
                if (text[i] == '\n') { ++line; col = 1; } else ++col;
            }
            throw ContentError(file, "", "syntax error at line " + std::to_string(line) + ", column " +
                                             std::to_string(col));
        } catch (const json::exception&) {
            throw ContentError(file, "", "not readable as JSON");
        }
    }

    // Creates one object, blank or cloned from a template, lays the file's values over it and
    // recurses into its children. The caller gets either a finished object or an exception.
    SceneObject* buildObject(FileContext& ctx, const json& j, const std::string& ptr, SceneObject* parent, int depth = 1) {
        if (!j.is_object()) throw ContentError(ctx.file, ptr, "expected an object");
        // Checked before anything is created. Top-level objects have depth 1, so 64 levels pass
        // and the 65th fails; a template file counts its own levels from 1 again.
        if (depth > kMaxObjectDepth)
            throw ContentError(ctx.file, ptr, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        static const std::set<std::string> known = {"name", "tag", "active", "position", "rotation", "scale",
                                                    "components", "children", "template"};
        // A misspelt key is reported here, where skipping it would silently leave a default in
        // place.
        for (auto& [k, v] : j.items())
            if (!known.count(k)) throw ContentError(ctx.file, child(ptr, k), "unknown key \"" + k + "\"");

        SceneObject* o = nullptr;
        if (j.contains("template")) {
            const json& t = j["template"];
            if (!t.is_string()) throw ContentError(ctx.file, child(ptr, "template"), "expected a template file path");
            std::string path = existing(ctx, t.get<std::string>(), child(ptr, "template"));
            // May read further files before it returns; a template that reaches itself this way is
            // refused by loadTemplate.
            Template& tp = lib_.loadTemplate(path, ctx.rt);
            // The cached tree is copied, so the overrides below change this instance and not the
            // template.
            o = ctx.rt.cloneTree(*tp.root(), parent, false, ctx.asTemplate);
        } else {
            std::string name = "Object";
            o = ctx.asTemplate ? ctx.rt.createTemplateObject(name, parent) : ctx.rt.createStagedObject(name, parent);
        }
        // A fault leaves nothing behind: the object (with whatever was built below it) goes;
        // an object under a parent goes with the parent.
        try {
            // A key that is absent leaves the value that the template or the new object already
            // has. This is why each one is tested and no default is written.
            if (j.contains("name")) o->setName(str(ctx, j["name"], child(ptr, "name")));
            if (j.contains("tag")) o->setTag(str(ctx, j["tag"], child(ptr, "tag")));
            if (j.contains("active")) {
                if (!j["active"].is_boolean()) throw ContentError(ctx.file, child(ptr, "active"), "expected a boolean");
                // Staged and template objects are outside the scene, so this runs no hook.
                o->setActive(j["active"].get<bool>());
            }
            // Transform values are not described fields and bring no limits of their own, so a
            // default-constructed set is used.
            static const FieldLimits transformLimits;
            if (j.contains("position")) o->setLocalPosition(vec3(ctx, j["position"], child(ptr, "position"), transformLimits));
            if (j.contains("rotation")) o->setLocalEulerAngles(vec3(ctx, j["rotation"], child(ptr, "rotation"), transformLimits));
            if (j.contains("scale")) o->setLocalScale(vec3(ctx, j["scale"], child(ptr, "scale"), transformLimits));
            if (!parent && ctx.asTemplate && !ctx.templateRoot) ctx.templateRoot = o;
            // Only objects written in the file get an entry, not those a template brought below
            // them; runSceneChecks climbs to the nearest entry for the rest.
            ctx.pointers[o] = ptr;

            if (j.contains("components")) {
                const json& cs = j["components"];
                std::string cp = child(ptr, "components");
                if (!cs.is_array()) throw ContentError(ctx.file, cp, "expected an array of components");
                // A template instance's n-th listed component of a type sets fields on the n-th
                // component of that type the template brought; any further one is added. Each
                // component is read once, so the links it leaves pending stay valid.
                std::vector<Component*> brought(o->components().begin(), o->components().end());
                // brought was copied before the loop, so a component added by one entry cannot be
                // taken for an override by a later one.
                for (size_t i = 0; i < cs.size(); ++i) buildComponent(ctx, cs[i], child(cp, i), *o, brought);
            }
            if (j.contains("children")) {
                const json& ch = j["children"];
                std::string cp = child(ptr, "children");
                if (!ch.is_array()) throw ContentError(ctx.file, cp, "expected an array of objects");
                for (size_t i = 0; i < ch.size(); ++i) buildObject(ctx, ch[i], child(cp, i), o, depth + 1);
            }
        } catch (...) {
            if (!parent) {
                // The context must not keep a pointer to the object destroyed on the next line.
                if (ctx.templateRoot == o) ctx.templateRoot = nullptr;
                ctx.rt.destroyImmediate(o);
            }
            throw;
        }
        return o;
    }

    // Picks or adds the component an entry describes, then fills its fields. If a template brought
    // two SoundEffects and the file lists three, the first two entries change the brought ones in
    // order and the third adds a new one.
    void buildComponent(FileContext& ctx, const json& j, const std::string& ptr, SceneObject& o,
                        std::vector<Component*>& brought) {
        if (!j.is_object()) throw ContentError(ctx.file, ptr, "expected an object with a \"type\"");
        if (!j.contains("type") || !j["type"].is_string())
            throw ContentError(ctx.file, child(ptr, "type"), "missing component type");
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::get().findComponent(typeName);
        if (!type) throw ContentError(ctx.file, child(ptr, "type"), "unknown component type \"" + typeName + "\"");
        if (!type->create) throw ContentError(ctx.file, child(ptr, "type"), "component type \"" + typeName + "\" is abstract");
        Component* c = nullptr;
        // Types are compared by identity, so an entry does not override a component of a derived
        // type.
        for (Component*& existing : brought)
            if (existing && &existing->type() == type) {  // an override of a template's component
                c = existing;
                // Emptying the slot marks the component as used, which sends the next entry of
                // this type on to the next match.
                existing = nullptr;
                break;
            }
        if (!c) c = o.addComponent(*type);
        ctx.pointers[c] = ptr;
        for (auto& [k, v] : j.items()) {
            if (k == "type") continue;
            std::string fp = child(ptr, k);
            // Not looked up as a described field: the flag has to go through setEnabled.
            if (k == "enabled") {
                if (!v.is_boolean()) throw ContentError(ctx.file, fp, "expected a boolean");
                c->setEnabled(v.get<bool>());
                continue;
            }
            const FieldInfo* f = type->field(k);
            if (!f) throw ContentError(ctx.file, fp, "unknown field \"" + k + "\" of " + typeName);
            // access turns the component's address into the field's address. The pointer is
            // untyped from here on, so the field's description must match its real C++ type.
            readField(ctx, *f->type, f->access(static_cast<void*>(c)), v, fp, f->limits);
        }
    }

    // Fills the described fields of a record or an asset. skip lists keys that the caller has
    // dealt with itself, such as an asset's "type".
    void readFields(FileContext& ctx, const TypeInfo& type, void* owner, const json& j, const std::string& ptr,
                    std::initializer_list<const char*> skip = {}) {
        if (!j.is_object()) throw ContentError(ctx.file, ptr, "expected an object");
        for (auto& [k, v] : j.items()) {
            bool skipped = false;
            for (const char* s : skip) skipped |= k == s;
            if (skipped) continue;
            const FieldInfo* f = type.field(k);
            if (!f) throw ContentError(ctx.file, child(ptr, k), "unknown field \"" + k + "\" of " + type.name);
            readField(ctx, *f->type, f->access(owner), v, child(ptr, k), f->limits);
        }
    }

    // Writes one JSON value to dst, which is cast according to ft.kind without a check. Links to
    // scene objects are queued for resolveLinks, templates and assets are loaded on the spot, and
    // lists and records recurse with a longer pointer.
    void readField(FileContext& ctx, const FieldType& ft, void* dst, const json& v, const std::string& ptr,
                   const FieldLimits& lim) {
        // Throws, so the code after each fail() may rely on the JSON type just tested.
        auto fail = [&] { throw ContentError(ctx.file, ptr, std::string("expected ") + kindName(ft.kind)); };
        switch (ft.kind) {
            case FieldKind::Bool:
                if (!v.is_boolean()) fail();
                *static_cast<bool*>(dst) = v.get<bool>();
                break;
            case FieldKind::Int: {
                // A number written as 1.0 is parsed as floating point and refused, although its
                // value is whole.
                if (!v.is_number_integer()) fail();
                // Unsigned first: 18446744073709551615 must not read as -1.
                if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) outOfRange(ctx, ptr, lim);
                auto x = v.get<int64_t>();
                // Both the field's limits and the 32-bit range apply: 3000000000 fits x but must
                // not reach the cast below.
                if (double(x) < lim.min || double(x) > lim.max || x < INT32_MIN || x > INT32_MAX) outOfRange(ctx, ptr, lim);
                *static_cast<int32_t*>(dst) = int32_t(x);
                break;
            }
            case FieldKind::Float:
                if (!v.is_number()) fail();
                *static_cast<float*>(dst) = number(ctx, v, ptr, lim);
                break;
            case FieldKind::String:
                if (!v.is_string()) fail();
                *static_cast<std::string*>(dst) = lim.contentFile ? contentFilePath(ctx, v.get<std::string>(), ptr)
                                                                  : v.get<std::string>();
                break;
            case FieldKind::Vec2: {
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) fail();
                *static_cast<Vec2*>(dst) = {number(ctx, v[0], child(ptr, 0), lim), number(ctx, v[1], child(ptr, 1), lim)};
                break;
            }
            case FieldKind::Vec3: *static_cast<Vec3*>(dst) = vec3(ctx, v, ptr, lim); break;
            // The limits apply to the three angles, before they become a quaternion.
            case FieldKind::Quat: *static_cast<Quat*>(dst) = Quat::euler(vec3(ctx, v, ptr, lim)); break;
            case FieldKind::Color: *static_cast<Color*>(dst) = color(ctx, v, ptr, lim); break;
            // Accepts a member's name or its number. The result is written as an int32_t, so a
            // described enum needs that underlying type, as BlendStyle has.
            case FieldKind::Enum: {
                int x = 0;
                if (v.is_string()) {
                    if (!ft.enumInfo->valueOf(v.get<std::string>(), x))
                        throw ContentError(ctx.file, ptr, "unknown enumeration member \"" + v.get<std::string>() + "\"");
                } else if (v.is_number_integer()) {
                    bool member = false;
                    // Unsigned values above INT32_MAX skip the search and stay refused. The others
                    // are compared in 64 bits, so a large negative number is not cut down to a
                    // member's value before the test.
                    if (!v.is_number_unsigned() || v.get<uint64_t>() <= uint64_t(INT32_MAX)) {
                        auto n = v.get<int64_t>();
                        for (auto& [name, value] : ft.enumInfo->values) member |= value == n;
                        x = int(n);
                    }
                    if (!member) throw ContentError(ctx.file, ptr, "no enumeration member numbered " + v.dump());
                } else {
                    fail();
                }
                *static_cast<int32_t*>(dst) = x;
                break;
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef: {
                // null and an empty string both clear the link at once and queue nothing, which
                // lets an instance drop a link that its template had set.
                if (v.is_null()) { static_cast<Ref<Object>*>(dst)->reset(); break; }
                if (!v.is_string()) fail();
                if (v.get<std::string>().empty()) { static_cast<Ref<Object>*>(dst)->reset(); break; }
                ctx.links.push_back({&ft, dst, v.get<std::string>(), ptr, nullptr, {}});
                break;
            }
            case FieldKind::TemplateRef: {
                auto* ref = static_cast<Ref<Template>*>(dst);
                if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) { ref->reset(); break; }
                if (!v.is_string()) fail();
                // Checked before loading, so that a missing file is reported at this value, in the
                // file that refers to it.
                std::string path = existing(ctx, v.get<std::string>(), ptr);
                *ref = Ref<Template>(&lib_.loadTemplate(path, ctx.rt));
                break;
            }
            case FieldKind::AssetRef: {
                auto* ref = static_cast<Ref<Asset>*>(dst);
                if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) { ref->reset(); break; }
                if (!v.is_string()) fail();
                std::string path = existing(ctx, v.get<std::string>(), ptr);
                Asset& a = lib_.loadAsset(path);
                const TypeInfo* want = ft.refType();
                if (!a.type().isA(want))
                    throw ContentError(ctx.file, ptr, "asset " + path + " is a " + a.type().name + ", not a " + want->name);
                *ref = Ref<Asset>(&a);
                break;
            }
            case FieldKind::List: {
                if (!v.is_array()) fail();
                // Sized in one go before the elements are read. Links queued by an element point
                // into the list's storage, and growing it later would leave them dangling.
                ft.listResize(dst, v.size());
                // The limits of the list field apply to each of its elements.
                for (size_t i = 0; i < v.size(); ++i) readField(ctx, *ft.element, ft.listAt(dst, i), v[i], child(ptr, i), lim);
                break;
            }
            // The record's fields bring their own limits, so lim is not passed on.
            case FieldKind::Record: readFields(ctx, *ft.refType(), dst, v, ptr); break;
            case FieldKind::EventList: {
                if (!v.is_array()) fail();
                auto* list = static_cast<EventList*>(dst);
                // Clearing first makes an override replace the template's calls as a whole, each
                // starting blank. The final size is set now because pending links keep the address
                // of each EventCall.
                list->calls.clear();
                list->calls.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i) {
                    const json& c = v[i];
                    std::string cp = child(ptr, i);
                    if (!c.is_object() || !c.contains("target") || !c["target"].is_string() || !c.contains("operation") ||
                        !c["operation"].is_string())
                        throw ContentError(ctx.file, cp, "expected {\"target\": path, \"operation\": name}");
                    for (auto& [k, x] : c.items())
                        if (k != "target" && k != "operation" && k != "argument")
                            throw ContentError(ctx.file, child(cp, k), "unknown key \"" + k + "\"");
                    EventCall& call = list->calls[i];
                    // The target stays in the call as text too; resolveCall fills in the reference
                    // and the operation later.
                    call.targetPath = c["target"].get<std::string>();
                    if (c.contains("argument")) call.argument = toValue(ctx, c["argument"], child(cp, "argument"));
                    PendingLink l{&ft, dst, call.targetPath, cp, &call, c["operation"].get<std::string>()};
                    ctx.links.push_back(l);
                }
                break;
            }
        }
    }

    // Reads the argument of an event call. Its type comes from the JSON alone, since the operation
    // is not known before links are resolved: 2 becomes an integer, 2.0 a double, [0, 1, 0] a
    // Vec3, and null an empty Value.
    Value toValue(FileContext& ctx, const json& v, const std::string& ptr) {
        static const FieldLimits argumentLimits;
        if (v.is_null()) return {};
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number_integer()) {
            if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) outOfRange(ctx, ptr, argumentLimits);
            auto x = v.get<int64_t>();
            if (double(x) < argumentLimits.min || double(x) > argumentLimits.max) outOfRange(ctx, ptr, argumentLimits);
            return x;
        }
        // The number passes through float, so 0.1 arrives as about 0.1000000015.
        if (v.is_number()) return double(number(ctx, v, ptr, argumentLimits));
        if (v.is_string()) return v.get<std::string>();
        if (v.is_array() && v.size() == 3) return vec3(ctx, v, ptr, argumentLimits);
        throw ContentError(ctx.file, ptr, "expected a number, boolean, string or 3-vector");
    }

    // The normalised path of a file that must exist, or a fault at the referring value.
    std::string existing(FileContext& ctx, const std::string& raw, const std::string& ptr) {
        // Paths are taken from the content folder and not from the folder of the referring file;
        // ctx.file and ptr serve the fault message.
        std::string path = lib_.normalisePath(raw, ctx.file, ptr);
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(lib_.filePath(path)), ec))
            throw ContentError(ctx.file, ptr, "no file \"" + path + "\" in the content folder");
        return path;
    }

    // A string naming a file in the content folder: normalised, and it must exist.
    std::string contentFilePath(FileContext& ctx, const std::string& raw, const std::string& ptr) {
        // An empty string is passed on without a lookup, so a file field may be left blank.
        if (raw.empty()) return raw;
        return existing(ctx, raw, ptr);
    }

    // Callers use this as a plain statement and carry on as if the value were in range, so it must
    // not return.
    [[noreturn]] void outOfRange(FileContext& ctx, const std::string& ptr, const FieldLimits& lim) {
        throw ContentError(ctx.file, ptr, "out of range (" + describeNumber(lim.min) + " to " + describeNumber(lim.max) + ")");
    }
    static std::string describeNumber(double x) {
        json j = x;
        // Whole limits are printed without a fraction: 4 and not 4.0. The size test also keeps the
        // conversion inside the range of int64_t.
        if (x == std::floor(x) && std::fabs(x) < 1e15) j = int64_t(x);
        return j.dump();
    }

    // A JSON number as a float inside the field's limits.
    float number(FileContext& ctx, const json& v, const std::string& ptr, const FieldLimits& lim) {
        if (!v.is_number()) throw ContentError(ctx.file, ptr, "expected a number");
        // The comparison is made in double, before narrowing. With a limit of 4, the value
        // 4.00000001 is refused, although as a float it would round to exactly 4.
        double x = v.is_number_unsigned() ? double(v.get<uint64_t>())
                   : v.is_number_integer() ? double(v.get<int64_t>())
                                           : v.get<double>();
        if (!std::isfinite(x) || x < lim.min || x > lim.max) outOfRange(ctx, ptr, lim);
        return float(x);
    }

    std::string str(FileContext& ctx, const json& v, const std::string& ptr) {
        if (!v.is_string()) throw ContentError(ctx.file, ptr, "expected a string");
        return v.get<std::string>();
    }

    Vec3 vec3(FileContext& ctx, const json& v, const std::string& ptr, const FieldLimits& lim) {
        // The shape is tested before indexing. Limits are then checked per element, so a fault can
        // name one of them, as in /position/1.
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            throw ContentError(ctx.file, ptr, "expected an array of 3 numbers");
        return {number(ctx, v[0], child(ptr, 0), lim), number(ctx, v[1], child(ptr, 1), lim),
                number(ctx, v[2], child(ptr, 2), lim)};
    }

    // Reads #rrggbb, #rrggbbaa or an array of 3 or 4 numbers, with alpha 1 where none is given.
    // Input of another shape falls through to the common fault at the end.
    Color color(FileContext& ctx, const json& v, const std::string& ptr, const FieldLimits& lim) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                // stoul stops at the first bad digit and would accept what came before it, so the
                // digits after the # are checked beforehand.
                if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                    throw ContentError(ctx.file, ptr, "bad colour \"" + s + "\"");
                unsigned long x = std::stoul(s.substr(1), nullptr, 16);
                // Six digits get an opaque alpha, so both forms share one layout: #ff8000 becomes
                // ff8000ff, which gives 1, 128/255 (about 0.502), 0 and 1.
                if (s.size() == 7) x = (x << 8) | 0xff;
                return {float((x >> 24) & 0xff) / 255.f, float((x >> 16) & 0xff) / 255.f, float((x >> 8) & 0xff) / 255.f,
                        float(x & 0xff) / 255.f};
            }
        } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            bool ok = true;
            for (auto& e : v) ok &= e.is_number();
            if (ok)
                return {number(ctx, v[0], child(ptr, 0), lim), number(ctx, v[1], child(ptr, 1), lim),
                        number(ctx, v[2], child(ptr, 2), lim), v.size() == 4 ? number(ctx, v[3], child(ptr, 3), lim) : 1.f};
        }
        throw ContentError(ctx.file, ptr, std::string("expected ") + kindName(FieldKind::Color));
    }

    // Finds the object a path names, or returns nullptr. Inside a template the path starts below
    // the root, with "." or an empty path meaning the root itself. In a scene the first segment
    // picks one of this file's roots and the rest is looked up below it.
    SceneObject* resolvePath(FileContext& ctx, const std::string& path) {
        if (ctx.asTemplate) {
            if (!ctx.templateRoot) return nullptr;
            if (path == "." || path.empty()) return ctx.templateRoot;
            return ctx.templateRoot->find(path);
        }
        auto slash = path.find('/');
        const PathSegment head = PathSegment::parse(std::string_view(path).substr(0, slash));
        if (head.index >= 0) {
            // If the indexed root exists, the search ends with it, even when the rest of the path
            // is not found below it.
            if (SceneObject* r = head.pick(ctx.roots))
                return slash == std::string::npos ? r : r->find(std::string_view(path).substr(slash + 1));
        } else {
            // Roots may share a name, so each one that matches is tried: with two roots called
            // Panel, Panel/Title finds the Title under the second if the first has none.
            for (SceneObject* r : ctx.roots) {
                if (r->name() != head.name) continue;
                if (slash == std::string::npos) return r;
                if (SceneObject* f = r->find(path.substr(slash + 1))) return f;
            }
        }
        // Objects already in the scene (those that survive loads).
        return ctx.rt.findByPath(path);
    }

    // Must run after all objects of the file are built, which lets a link name an object written
    // further down.
    void resolveLinks(FileContext& ctx) {
        for (PendingLink& l : ctx.links) {
            std::string path = l.text, typeName;
            // The text is split at the last colon: Canvas/Menu:SoundEffect gives the path
            // Canvas/Menu and the type SoundEffect.
            auto colon = path.rfind(':');
            if (colon != std::string::npos) {
                typeName = path.substr(colon + 1);
                path = path.substr(0, colon);
            }
            SceneObject* target = resolvePath(ctx, path);
            if (!target) throw ContentError(ctx.file, l.pointer, "no object at \"" + path + "\"");
            if (l.call) {
                resolveCall(ctx, l, *target, typeName);
                continue;
            }
            if (l.type->kind == FieldKind::ObjectRef) {
                if (!typeName.empty()) throw ContentError(ctx.file, l.pointer, "an object link names no component");
                *static_cast<Ref<SceneObject>*>(l.field) = Ref<SceneObject>(target);
                continue;
            }
            const TypeInfo* want = l.type->refType();
            // Without a type in the text, the field's declared component type is looked for. A
            // type in the text narrows the search to that one and has to satisfy isA for the
            // declared type.
            const TypeInfo* named = want;
            if (!typeName.empty()) {
                named = TypeRegistry::get().findComponent(typeName);
                if (!named) throw ContentError(ctx.file, l.pointer, "unknown component type \"" + typeName + "\"");
                if (!named->isA(want))
                    throw ContentError(ctx.file, l.pointer, typeName + " is not a " + want->name);
            }
            Component* c = target->getComponent(*named);
            if (!c) throw ContentError(ctx.file, l.pointer, "no " + named->name + " on \"" + path + "\"");
            *static_cast<Ref<Component>*>(l.field) = Ref<Component>(c);
        }
    }

    // Binds an event call to a target and an operation. A type in the text limits the search to
    // that component. Without one, the object's own operations come before those of its
    // components, and components are tried in order, so of two that offer Play the first is taken.
    void resolveCall(FileContext& ctx, PendingLink& l, SceneObject& target, const std::string& typeName) {
        EventCall& call = *l.call;
        if (!typeName.empty()) {
            const TypeInfo* t = TypeRegistry::get().findComponent(typeName);
            if (!t) throw ContentError(ctx.file, l.pointer, "unknown component type \"" + typeName + "\"");
            Component* c = target.getComponent(*t);
            if (!c) throw ContentError(ctx.file, l.pointer, "no " + typeName + " on \"" + target.path() + "\"");
            const OperationInfo* op = c->type().operation(l.operation);
            if (!op) throw ContentError(ctx.file, l.pointer, typeName + " has no operation \"" + l.operation + "\"");
            call.target = Ref<Object>(static_cast<Object*>(c));
            call.operation = op;
            return;
        }
        for (const OperationInfo& op : sceneObjectOperations())
            if (op.name == l.operation) {
                call.target = Ref<Object>(static_cast<Object*>(&target));
                // The entry's address is stored, so the operation list must stay in place for as
                // long as the call can be used.
                call.operation = &op;
                return;
            }
        for (Component* c : target.components())
            if (const OperationInfo* op = c->type().operation(l.operation)) {
                call.target = Ref<Object>(static_cast<Object*>(c));
                call.operation = op;
                return;
            }
        throw ContentError(ctx.file, l.pointer, "nothing on \"" + target.path() + "\" offers \"" + l.operation + "\"");
    }

private:
    ContentLibrary& lib_;
};

// Checks run in the order they were registered. One added later does not look again at scenes that
// are already loaded.
void registerSceneCheck(SceneCheck check) { sceneChecks().push_back(std::move(check)); }

// Trailing slashes are dropped so that joining with "/" gives a single separator; the size test
// keeps a plain "/" intact.
ContentLibrary::ContentLibrary(std::string dir) : impl_(std::make_unique<Impl>()), dir_(std::move(dir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
}

ContentLibrary::~ContentLibrary() = default;

// An empty string turns the overlay off. Templates and assets already cached keep their content
// until forgetLoaded is called.
void ContentLibrary::setOverlayDir(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    overlay_ = std::move(dir);
}

// The overlay wins file by file, so it needs to hold just the files that differ. The path under
// dir_ is returned without a test that it exists.
std::string ContentLibrary::filePath(const std::string& path) const {
    if (!overlay_.empty()) {
        std::error_code ec;
        std::string over = overlay_ + "/" + path;
        if (fs::is_regular_file(fs::path(over), ec)) return over;
    }
    return dir_ + "/" + path;
}

// Gives different spellings of a path one form, which the caches and the checks for
// self-containing files depend on: ui/./Button.json and ui/../ui/Button.json both become
// ui/Button.json. fromFile and pointer are used only in fault messages.
std::string ContentLibrary::normalisePath(const std::string& path, const std::string& fromFile,
                                          const std::string& pointer) const {
    if (path.empty()) throw ContentError(fromFile, pointer, "empty file path");
    fs::path p(path);
    if (p.is_absolute()) throw ContentError(fromFile, pointer, "path \"" + path + "\" leaves the content folder");
    fs::path n = p.lexically_normal();
    std::string s = n.generic_string();
    // After normalisation the remaining parent steps stand at the front, so looking at the start
    // is enough: a/../../b has become ../b.
    if (s == ".." || s.rfind("../", 0) == 0 || s == ".")
        throw ContentError(fromFile, pointer, "path \"" + path + "\" leaves the content folder");
    // A link inside the folder that points outside it is refused too.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(dir_), ec);
    fs::path full = fs::weakly_canonical(fs::path(dir_) / n, ec);
    if (!ec) {
        // Both sides have been resolved. If the content folder is itself reached through a link,
        // resolving one side alone would make its files appear to lie outside it.
        auto rel = full.lexically_relative(root).generic_string();
        if (rel.empty() || rel == ".." || rel.rfind("../", 0) == 0)
            throw ContentError(fromFile, pointer, "path \"" + path + "\" leaves the content folder");
    }
    return s;
}

// Replaces the scene list with the one in build.json. The position in that list is the index that
// sceneName and instantiateScene take, so reordering the file renumbers the scenes.
void ContentLibrary::loadBuildList() {
    ContentReader r(*this);
    json j = r.readJson("build.json");
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw ContentError("build.json", "/scenes", "expected an array of scene files");
    for (auto& [k, v] : j.items())
        if (k != "scenes") throw ContentError("build.json", "/" + k, "unknown key \"" + k + "\"");
    scenes_.clear();
    const json& s = j["scenes"];
    for (size_t i = 0; i < s.size(); ++i) {
        std::string p = "/scenes/" + std::to_string(i);
        if (!s[i].is_string()) throw ContentError("build.json", p, "expected a scene file path");
        scenes_.push_back(normalisePath(s[i].get<std::string>(), "build.json", p));
    }
    if (scenes_.empty()) throw ContentError("build.json", "/scenes", "the build list names no scene");
}

// The file name without folder and extension: scenes/Main.json gives Main. An index out of range
// gives an empty string.
std::string ContentLibrary::sceneName(int index) const {
    if (index < 0 || index >= int(scenes_.size())) return {};
    return fs::path(scenes_[size_t(index)]).stem().string();
}

// Turns a content fault into a return of false, a line on stderr, a higher fault count and a new
// lastFault_. A bad index also returns false but is not counted, and exceptions of other types
// pass through.
bool ContentLibrary::instantiateScene(int index, Runtime& rt) {
    if (index < 0 || index >= int(scenes_.size())) return false;
    try {
        instantiateSceneFile(scenes_[size_t(index)], rt);
        return true;
    } catch (const ContentError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ++faults_;
        lastFault_ = e.what();
        return false;
    }
}

void ContentLibrary::forgetLoaded() {
    for (auto& [path, t] : impl_->templates) impl_->retiredTemplates.push_back(std::move(t));
    for (auto& [path, a] : impl_->assets) impl_->retiredAssets.push_back(std::move(a));
    // Moving the pointers out has left null entries behind; they must go, or the next lookup would
    // find and dereference them. With the maps empty, the next load of a path reads its file
    // again.
    impl_->templates.clear();
    impl_->assets.clear();
}

void ContentLibrary::instantiateSceneFile(const std::string& path, Runtime& rt) {
    ContentReader r(*this);
    json j = r.readJson(path);
    FileContext ctx{*this, rt, path, false};
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        throw ContentError(path, "/objects", "expected an array of objects");
    for (auto& [k, v] : j.items())
        if (k != "objects") throw ContentError(path, "/" + k, "unknown key \"" + k + "\"");
    try {
        const json& objs = j["objects"];
        for (size_t i = 0; i < objs.size(); ++i) ctx.roots.push_back(r.buildObject(ctx, objs[i], "/objects/" + std::to_string(i), nullptr));
        r.resolveLinks(ctx);
        runSceneChecks(ctx);
    } catch (...) {
        // Holds the finished roots only. The one that failed was already destroyed by buildObject
        // and never got into the list, so nothing is destroyed twice.
        for (SceneObject* o : ctx.roots) rt.destroyImmediate(o);
        throw;
    }
    // Only now do the objects enter the scene and their hooks run, in file order.
    for (SceneObject* o : ctx.roots) rt.commitStaged(o);
}

// Returns the cached template or builds it. The cache entry is made at the very end, so a file
// that reaches itself while loading misses the cache and is caught by the loading set.
Template& ContentLibrary::loadTemplate(const std::string& path, Runtime& rt) {
    auto it = impl_->templates.find(path);
    if (it != impl_->templates.end()) return *it->second;
    if (impl_->loading.count(path)) throw ContentError(path, "", "template contains itself");
    impl_->loading.insert(path);
    ContentReader r(*this);
    FileContext ctx{*this, rt, path, true};
    SceneObject* root = nullptr;
    try {
        json j = r.readJson(path);
        root = r.buildObject(ctx, j, "", nullptr);
        ctx.templateRoot = root;
        r.resolveLinks(ctx);
    } catch (...) {
        impl_->loading.erase(path);
        // root is still null if buildObject threw, since that cleans up after itself. It is set
        // when resolving the links failed, and then the tree has to be destroyed here.
        if (root) rt.destroyImmediate(root);
        throw;
    }
    impl_->loading.erase(path);
    std::unique_ptr<Template> t;
    {
        // The block limits the scope to the construction of the Template itself; the object tree
        // was built before it under the caller's handle space.
        HandleSpace::Scope space(handles_);
        t = std::make_unique<Template>(path, root);
    }
    Template& ref = *t;
    impl_->templates[path] = std::move(t);
    return ref;
}

// Returns the cached asset, or creates one by its "type" and fills it from the remaining keys. As
// with templates, it enters the cache only when complete.
Asset& ContentLibrary::loadAsset(const std::string& path) {
    auto it = impl_->assets.find(path);
    if (it != impl_->assets.end()) return *it->second;
    if (impl_->loadingAssets.count(path)) throw ContentError(path, "", "asset contains itself");
    impl_->loadingAssets.insert(path);
    // Removes the mark on return and on an exception alike, so that a later attempt after a fault
    // is not taken for a cycle. It holds references, so it must not outlive path or the set.
    struct Unmark {
        std::set<std::string>& set;
        const std::string& path;
        ~Unmark() { set.erase(path); }
    } unmark{impl_->loadingAssets, path};
    ContentReader r(*this);
    json j = r.readJson(path);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        throw ContentError(path, "/type", "missing asset type");
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::get().findAsset(typeName);
    if (!type || !type->create) throw ContentError(path, "/type", "unknown asset type \"" + typeName + "\"");
    std::unique_ptr<Asset> a;
    {
        HandleSpace::Scope space(handles_);
        a.reset(static_cast<Asset*>(type->create()));
    }
    a->type_ = type;
    a->path_ = path;
    // An asset field may refer to a template, and building one needs a runtime. This function is
    // not given one, so it takes the current runtime.
    Runtime* rt = Runtime::current();
    if (!rt) throw ContentError(path, "", "no runtime to load into");
    FileContext ctx{*this, *rt, path, true};
    r.readFields(ctx, *type, static_cast<void*>(a.get()), j, "", {"type"});
    // readFields queues links in an asset like any others, but there is no object tree to look
    // them up in.
    if (!ctx.links.empty()) throw ContentError(path, ctx.links.front().pointer, "a data asset cannot link scene objects");
    // Runs once all fields are filled and before caching, so an asset that fails is freed with a
    // and no caller receives it.
    Asset::Fault fault = a->check();
    if (!fault.message.empty()) throw ContentError(path, fault.pointer, fault.message);
    Asset& ref = *a;
    impl_->assets[path] = std::move(a);
    return ref;
}

// Loads each scene of the build list into the scratch runtime and destroys it again. The first
// fault ends the run as an exception. Templates and assets loaded on the way stay in the caches.
void ContentLibrary::validateAll(Runtime& scratch, const SceneInspector& inspect) {
    loadBuildList();
    ContentReader r(*this);
    for (const std::string& scene : scenes_) {
        json j = r.readJson(scene);
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
            throw ContentError(scene, "/objects", "expected an array of objects");
        for (auto& [k, v] : j.items())
            if (k != "objects") throw ContentError(scene, "/" + k, "unknown key \"" + k + "\"");
        // Built as template objects: nothing becomes active, so no game code runs.
        FileContext ctx{*this, scratch, scene, true};
        std::vector<SceneObject*> roots;
        try {
            const json& objs = j["objects"];
            for (size_t i = 0; i < objs.size(); ++i) {
                // Lets buildObject record the new root; otherwise the context would still name the
                // object before it.
                ctx.templateRoot = nullptr;
                roots.push_back(r.buildObject(ctx, objs[i], "/objects/" + std::to_string(i), nullptr));
            }
            // Resolve scene paths against this file's roots.
            ctx.asTemplate = false;
            ctx.roots = roots;
            r.resolveLinks(ctx);
            runSceneChecks(ctx);
            // The inspector sees objects that are linked and checked but not activated. It must
            // not keep the pointers, as they are destroyed right after the call.
            if (inspect) inspect(scene, roots);
        } catch (...) {
            for (SceneObject* o : roots) scratch.destroyImmediate(o);
            throw;
        }
        for (SceneObject* o : roots) scratch.destroyImmediate(o);
    }
}

// Turns a resolved link back into the text that content files use: an object path, path:Type, or a
// file path. An empty link gives an empty string. The field is read as a Ref<Object> whatever its
// declared type, and the kind decides which cast is valid.
std::string ContentLibrary::describeLink(const FieldType& ft, const void* field) {
    const auto* ref = static_cast<const Ref<Object>*>(field);
    Object* o = ref->get();
    if (!o) return {};
    switch (ft.kind) {
        case FieldKind::ObjectRef: return static_cast<SceneObject*>(o)->path();
        case FieldKind::ComponentRef: {
            auto* c = static_cast<Component*>(o);
            return c->object().path() + ":" + c->type().name;
        }
        case FieldKind::TemplateRef: return static_cast<Template*>(o)->path();
        case FieldKind::AssetRef: return static_cast<Asset*>(o)->path();
        default: return {};
    }
}

}  // namespace sf
