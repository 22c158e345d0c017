/*
 * Turns live scene state into JSON text by reflection. dumpState wraps run-wide values,
 * preferences and the root objects, while dumpObject prints a single subtree. Both go through
 * objectJson, which recurses over children and hands each component field to fieldJson, and that
 * in turn recurses into lists and records. ordered_json keeps keys in the order they are inserted,
 * so the statement order in these functions is the key order of the output.
 */
#include "platform/content/StateDump.h"

#include <nlohmann/json.hpp>

#include "platform/content/ContentLibrary.h"

using nlohmann::ordered_json;

namespace sf {

namespace {

ordered_json vec(Vec3 v) { return ordered_json::array({v.x, v.y, v.z}); }

// Converts one value by its reflected kind. p must point at storage of exactly the type ft
// describes, because every case casts it unchecked. Floats are widened to double by the JSON
// library, so 0.1f prints as 0.10000000149011612, and a NaN or infinity prints as null.
ordered_json fieldJson(const FieldType& ft, const void* p) {
    switch (ft.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(p);
        case FieldKind::Int: return *static_cast<const int32_t*>(p);
        case FieldKind::Float: return *static_cast<const float*>(p);
        case FieldKind::String: return *static_cast<const std::string*>(p);
        case FieldKind::Vec2: {
            auto v = *static_cast<const Vec2*>(p);
            return ordered_json::array({v.x, v.y});
        }
        case FieldKind::Vec3: return vec(*static_cast<const Vec3*>(p));
        // Rotations are written as Euler angles, not as the four quaternion components.
        case FieldKind::Quat: return vec(static_cast<const Quat*>(p)->eulerAngles());
        case FieldKind::Color: {
            auto c = *static_cast<const Color*>(p);
            return ordered_json::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Enum: {
            int v = *static_cast<const int32_t*>(p);
            // Without enum info, or for a value that has no name, the raw number is written, so an
            // unexpected value stays visible.
            if (const char* n = ft.enumInfo ? ft.enumInfo->nameOf(v) : nullptr) return n;
            return v;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::TemplateRef:
        case FieldKind::AssetRef: {
            std::string s = ContentLibrary::describeLink(ft, p);
            // An empty description becomes null, which keeps a link without a description apart
            // from a string field holding "".
            if (s.empty()) return nullptr;
            return s;
        }
        case FieldKind::List: {
            ordered_json a = ordered_json::array();
            size_t n = ft.listSize(p);
            // listAt and access take a mutable pointer, hence the const_casts here and below; the
            // dump only reads through them.
            for (size_t i = 0; i < n; ++i) a.push_back(fieldJson(*ft.element, ft.listAt(const_cast<void*>(p), i)));
            return a;
        }
        case FieldKind::Record: {
            ordered_json o = ordered_json::object();
            for (const FieldInfo& f : ft.refType()->fields) o[f.name] = fieldJson(*f.type, f.access(const_cast<void*>(p)));
            return o;
        }
        case FieldKind::EventList: {
            ordered_json a = ordered_json::array();
            for (const EventCall& c : static_cast<const EventList*>(p)->calls) {
                ordered_json e;
                e["target"] = c.targetPath;
                e["operation"] = c.operation ? c.operation->name : "";
                // valueToJson returns text, so it is parsed back to nest as a real value instead
                // of a quoted string. A call without an argument has no "argument" key at all.
                if (!isNone(c.argument)) e["argument"] = ordered_json::parse(valueToJson(c.argument));
                a.push_back(e);
            }
            return a;
        }
    }
    // Reached only by a kind that has no case above.
    return nullptr;
}

// Writes one object and, depth first, its children. Inactive objects and disabled components are
// included with their flags; only those waiting to be destroyed are left out, together with
// everything below them.
ordered_json objectJson(const SceneObject& o) {
    ordered_json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["position"] = vec(o.position());
    j["localPosition"] = vec(o.localPosition());
    j["eulerAngles"] = vec(o.eulerAngles());
    j["localScale"] = vec(o.localScale());
    ordered_json comps = ordered_json::array();
    for (const Component* c : o.components()) {
        if (c->destroyPending()) continue;
        ordered_json cj;
        cj["type"] = c->type().name;
        cj["enabled"] = c->enabled();
        ordered_json fields = ordered_json::object();
        for (const FieldInfo& f : c->type().fields)
            fields[f.name] = fieldJson(*f.type, f.access(static_cast<void*>(const_cast<Component*>(c))));
        cj["fields"] = fields;
        // A component may add state that its fields do not cover. It comes as JSON text and is
        // parsed so that it nests; empty text leaves the "state" key out.
        if (std::string extra = c->dumpState(); !extra.empty()) cj["state"] = ordered_json::parse(extra, nullptr, false);
        comps.push_back(cj);
    }
    j["components"] = comps;
    ordered_json ch = ordered_json::array();
    for (const SceneObject* c : o.children())
        if (!c->destroyPending()) ch.push_back(objectJson(*c));
    j["children"] = ch;
    return j;
}

}  // namespace

// Keys and names are any bytes; the dump is UTF-8, so a byte sequence that is not UTF-8 shows
// as U+FFFD there (the save and the trace keep the bytes).
std::string dumpObject(const SceneObject& o) { return objectJson(o).dump(2, ' ', false, ordered_json::error_handler_t::replace); }

std::string dumpState(Runtime& rt, const std::vector<DumpPreference>& prefs, int indent) {
    // Has to run before anything is read, or the objects below would show values the systems had
    // not yet refreshed. dumpObject does not do this step.
    rt.bringSystemsUpToDate();
    ordered_json j;
    j["t"] = float(rt.time());
    j["frame"] = rt.frameCount();
    j["scene"] = rt.activeSceneIndex();
    ordered_json pj = ordered_json::array();
    for (const DumpPreference& p : prefs) {
        ordered_json e;
        e["key"] = p.key;
        e["type"] = p.isFloat ? "float" : "int";
        // isFloat alone decides which member is written; the other one is ignored.
        if (p.isFloat) e["value"] = p.floatValue;
        else e["value"] = p.intValue;
        pj.push_back(e);
    }
    j["prefs"] = pj;
    ordered_json objs = ordered_json::array();
    for (const SceneObject* r : rt.roots())
        if (!r->destroyPending()) objs.push_back(objectJson(*r));
    j["objects"] = objs;
    // The closing newline is added for every indent, so one-line dumps can be written one after
    // another as separate lines. dumpObject adds none.
    return j.dump(indent, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace sf
