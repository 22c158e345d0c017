/*
 * Reads a JSON input script into a time-ordered list of steps and plays them into a runtime.
 * Parsing checks the whole text before returning, so a malformed script throws and no step of it
 * runs. Each call of apply() then takes the steps that have come due and moves next_ past them:
 * stick and pointer steps change the runtime's input state, while clicks, placements and calls act
 * on scene objects at once. stepJson() goes the other way, writing a step in the form parse()
 * accepts, which is what the recorder relies on.
 */
#include "platform/sim/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/ContentError.h"
#include "platform/scene/Runtime.h"

using nlohmann::json;

namespace sf {

InputScript InputScript::load(const std::string& path) {
    std::error_code ec;
    // The error_code overload answers false for a missing path instead of throwing a filesystem
    // error, so callers have only ContentError to catch here.
    if (!std::filesystem::is_regular_file(path, ec)) throw ContentError(path, "", "not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path, "", "cannot open the input script");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path);
}

InputScript InputScript::parse(const std::string& text, const std::string& file) {
    InputScript s;
    s.file_ = file;
    json j;
    try {
        // The library reports a number such as 1e999 as out_of_range. This handler must precede
        // the next one, whose type is the base class and would catch it first.
        j = json::parse(text);
    } catch (const json::out_of_range&) {
        throw ContentError(file, "", "a number beyond the range of numbers");
    } catch (const json::exception& e) {
        throw ContentError(file, "", std::string("syntax error: ") + e.what());
    }
    // A recorded script is {"seed": N, "fps": F, "steps": [...]}; a written one is the list.
    std::string base;
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            if (k == "seed") {
                // Only a non-negative integer literal passes: -1 and 1.0 are both refused.
                if (!v.is_number_unsigned()) throw ContentError(file, "/seed", "expected a whole number from 0");
                s.seed_ = v.get<uint64_t>();
            } else if (k == "fps") {
                if (!v.is_number_unsigned() || v.get<uint64_t>() < 1 || v.get<uint64_t>() > 1000)
                    throw ContentError(file, "/fps", "expected a whole number from 1 to 1000");
                s.fps_ = int(v.get<uint64_t>());
            } else if (k != "steps") {
                throw ContentError(file, "/" + k, "unknown key \"" + k + "\"");
            }
        }
        if (!j.contains("steps")) throw ContentError(file, "/steps", "missing the list of steps");
        // The list lives inside the object being replaced, so it is copied into a temporary first.
        // With base set, messages still point into the file as written: the third step is /steps/2
        // here and /2 in a bare list.
        j = json(j["steps"]);
        base = "/steps";
    }
    if (!j.is_array()) throw ContentError(file, base, "expected an array of steps");
    // Times, stick values, positions and arguments: finite and within a million.
    constexpr double kLimit = 1e6;
    auto num = [&](const json& v, const std::string& p) {
        if (!v.is_number()) throw ContentError(file, p, "expected a number");
        double x = v.is_number_unsigned() ? double(v.get<uint64_t>()) : v.get<double>();
        if (!std::isfinite(x) || std::fabs(x) > kLimit) throw ContentError(file, p, "out of range (-1000000 to 1000000)");
        return x;
    };
    auto vec3 = [&](const json& v, const std::string& p) {
        if (!v.is_array() || v.size() != 3) throw ContentError(file, p, "expected an array of 3 numbers");
        return Vec3{float(num(v[0], p + "/0")), float(num(v[1], p + "/1")), float(num(v[2], p + "/2"))};
    };
    for (size_t i = 0; i < j.size(); ++i) {
        const json& st = j[i];
        std::string p = base + "/" + std::to_string(i);
        if (!st.is_object()) throw ContentError(file, p, "expected a step object");
        InputStep step;
        step.pointer = p;
        if (!st.contains("t")) throw ContentError(file, p + "/t", "missing step time");
        step.t = num(st["t"], p + "/t");
        // Counts the keys other than "t". A step with only a time ends at 0 and one with both
        // click and stick at 2; both are refused after the loop.
        int kinds = 0;
        for (auto& [k, v] : st.items()) {
            std::string kp = p + "/" + k;
            if (k == "t") continue;
            ++kinds;
            if (k == "stick") {
                step.kind = InputStep::Kind::Stick;
                // Null leaves step.stick empty, which means released and differs from a stick held
                // at [0, 0]. Values are clamped per axis, so [3, -0.5] becomes [1, -0.5].
                if (!v.is_null()) {
                    if (!v.is_array() || v.size() != 2) throw ContentError(file, kp, "expected [x, y] or null");
                    float x = float(num(v[0], kp + "/0")), y = float(num(v[1], kp + "/1"));
                    step.stick = Vec2{std::clamp(x, -1.f, 1.f), std::clamp(y, -1.f, 1.f)};
                }
            } else if (k == "click") {
                step.kind = InputStep::Kind::Click;
                if (!v.is_string()) throw ContentError(file, kp, "expected a button path");
                step.object = v.get<std::string>();
            } else if (k == "place") {
                step.kind = InputStep::Kind::Place;
                if (!v.is_object() || !v.contains("object") || !v["object"].is_string() || !v.contains("position"))
                    throw ContentError(file, kp, "expected {\"object\": path, \"position\": [x, y, z]}");
                step.object = v["object"].get<std::string>();
                step.position = vec3(v["position"], kp + "/position");
            } else if (k == "call") {
                step.kind = InputStep::Kind::Call;
                if (!v.is_object() || !v.contains("object") || !v["object"].is_string() || !v.contains("operation") ||
                    !v["operation"].is_string())
                    throw ContentError(file, kp, "expected {\"object\": path, \"operation\": name}");
                step.object = v["object"].get<std::string>();
                step.operation = v["operation"].get<std::string>();
                if (v.contains("argument")) {
                    const json& a = v["argument"];
                    // The integer test has to come before the general number test, which integers
                    // also pass: 2 is kept as int64_t and 2.0 as double. A null argument leaves
                    // the Value as it was default-made.
                    if (a.is_boolean()) step.argument = a.get<bool>();
                    else if (a.is_number_integer()) step.argument = int64_t(num(a, kp + "/argument"));
                    else if (a.is_number()) step.argument = num(a, kp + "/argument");
                    else if (a.is_string()) step.argument = a.get<std::string>();
                    else if (!a.is_null()) throw ContentError(file, kp + "/argument", "expected a number, boolean or string");
                }
            } else if (k == "press" || k == "drag" || k == "release") {
                step.kind = InputStep::Kind::Pointer;
                step.pointerPhase = k == "press" ? PointerPhase::Down : k == "drag" ? PointerPhase::Drag : PointerPhase::Up;
                if (!v.is_array() || v.size() != 2) throw ContentError(file, kp, "expected a canvas point [x, y]");
                step.point = Vec2{float(num(v[0], kp + "/0")), float(num(v[1], kp + "/1"))};
            } else {
                throw ContentError(file, kp, "unknown step kind \"" + k + "\"");
            }
        }
        if (kinds != 1)
            throw ContentError(file, p, "a step has exactly one of stick, click, place, call, press, drag, release");
        s.steps_.push_back(std::move(step));
    }
    // The sort is stable so that steps with equal times keep their file order, such as a press and
    // a release both at t = 2. Each step's pointer was set before sorting and still names its
    // place in the file.
    std::stable_sort(s.steps_.begin(), s.steps_.end(), [](auto& a, auto& b) { return a.t < b.t; });
    return s;
}

bool callOperation(Runtime& rt, const std::string& target, const std::string& operation, const Value& argument,
                   std::string* error) {
    std::string path = target, typeName;
    // Splits at the last colon: "Boot/UIManager:Foo" gives the path "Boot/UIManager" and the type
    // "Foo". Without a colon typeName stays empty and every component is considered.
    auto colon = path.rfind(':');
    if (colon != std::string::npos) {
        typeName = path.substr(colon + 1);
        path = path.substr(0, colon);
    }
    SceneObject* o = rt.findByPath(path);
    if (!o) {
        if (error) *error = "no object at \"" + path + "\"";
        return false;
    }
    for (Component* c : o->components()) {
        // A named type matches the component's own type or its direct base, not a base further up.
        if (!typeName.empty() && c->type().name != typeName && !(c->type().base && c->type().base->name == typeName))
            continue;
        if (const OperationInfo* op = c->type().operation(operation)) {
            // The first component in list order that offers the operation takes the call, and the
            // search stops there.
            op->invoke(static_cast<void*>(c), argument);
            return true;
        }
    }
    // The object's own operations are a fallback: they are tried only when no type was named and
    // no component offered the name, so a component's operation hides the object's.
    if (typeName.empty())
        for (const OperationInfo& op : sceneObjectOperations())
            if (op.name == operation) {
                op.invoke(static_cast<void*>(static_cast<Object*>(o)), argument);
                return true;
            }
    if (error) *error = "nothing on \"" + target + "\" offers \"" + operation + "\"";
    return false;
}

// The scale comes from the width alone, and y is flipped and measured from the top edge. On a 540
// by 960 screen the scale is 0.5, so canvas point (100, 200) becomes (50, 860).
Vec2 canvasToScreen(Vec2 canvasPoint, Vec2 screenPixels) {
    const float scale = screenPixels.x / kScriptCanvas.x;
    return {canvasPoint.x * scale, screenPixels.y - canvasPoint.y * scale};
}

// Inverse of canvasToScreen: on the same 540 by 960 screen, (50, 860) gives back (100, 200). The
// width must not be zero, because the scale is a divisor here.
Vec2 screenToCanvas(Vec2 screenPoint, Vec2 screenPixels) {
    const float scale = screenPixels.x / kScriptCanvas.x;
    return {screenPoint.x / scale, (screenPixels.y - screenPoint.y) / scale};
}

namespace {
// These words are the step keys that parse() accepts, so a change here has to be made there as
// well.
const char* phaseName(PointerPhase p) { return p == PointerPhase::Down ? "press" : p == PointerPhase::Drag ? "drag" : "release"; }
}  // namespace

std::string InputScript::stepJson(const InputStep& s) {
    json j;
    j["t"] = s.t;
    switch (s.kind) {
        case InputStep::Kind::Stick:
            j["stick"] = s.stick ? json::array({s.stick->x, s.stick->y}) : json(nullptr);
            break;
        case InputStep::Kind::Click: j["click"] = s.object; break;
        case InputStep::Kind::Place:
            j["place"] = {{"object", s.object}, {"position", json::array({s.position.x, s.position.y, s.position.z})}};
            break;
        case InputStep::Kind::Call: {
            json c = {{"object", s.object}, {"operation", s.operation}};
            // The value's JSON text is parsed again so that it nests as a real JSON value;
            // assigning the text directly would store it as a quoted string.
            if (!isNone(s.argument)) c["argument"] = json::parse(valueToJson(s.argument));
            j["call"] = c;
            break;
        }
        case InputStep::Kind::Pointer:
            j[phaseName(s.pointerPhase)] = json::array({s.point.x, s.point.y});
            break;
    }
    return j.dump();
}

void InputScript::apply(Runtime& rt) {
    // The small tolerance lets a step at t = 2 run when summed frame times have reached only
    // 1.9999995. One call may run several due steps.
    while (next_ < steps_.size() && steps_[next_].t <= rt.time() + 1e-6) {
        // next_ moves on before the step runs, so a step that fails is reported once and not tried
        // again on the next frame.
        const InputStep& s = steps_[next_++];
        auto complain = [&](const std::string& why) {
            std::fprintf(stderr, "%s: %s: %s\n", file_.c_str(), s.pointer.c_str(), why.c_str());
        };
        switch (s.kind) {
            case InputStep::Kind::Stick:
                rt.input().stickOverride = s.stick.has_value();
                // A release also zeroes the stick, so no old direction stays behind in the input
                // state.
                rt.input().stick = s.stick.value_or(Vec2{});
                if (rt.trace().enabled())
                    rt.trace().record("input", {{"stick", s.stick ? Value(Vec3{s.stick->x, s.stick->y, 0}) : Value{}}});
                break;
            case InputStep::Kind::Click: {
                SceneObject* o = rt.findByPath(s.object);
                if (!o) { complain("no object at \"" + s.object + "\""); break; }
                // With no click handler installed the step is reported just like a click the
                // handler turned down.
                if (!rt.input().clickHandler || !rt.input().clickHandler(*o)) complain("\"" + s.object + "\" is not a clickable button");
                break;
            }
            case InputStep::Kind::Place: {
                SceneObject* o = rt.findByPath(s.object);
                if (!o) { complain("no object at \"" + s.object + "\""); break; }
                o->setPosition(s.position);
                break;
            }
            case InputStep::Kind::Pointer: {
                const Vec2 screen = canvasToScreen(s.point, rt.input().screenSize);
                // The event is only queued here; Simulation::step dispatches pointers after
                // apply(), before the frame runs. The trace below records the canvas point rather
                // than pixels, so it does not depend on the screen size.
                rt.input().pointerEvents.push_back({s.pointerPhase, screen, 0});
                if (rt.trace().enabled())
                    rt.trace().record("input", {{"pointer", std::string(phaseName(s.pointerPhase))},
                                                {"position", Value(Vec3{s.point.x, s.point.y, 0})}});
                break;
            }
            case InputStep::Kind::Call: {
                std::string err;
                // callOperation fills err whenever it returns false, so the message always has a
                // reason.
                if (!callOperation(rt, s.object, s.operation, s.argument, &err)) complain(err);
                break;
            }
        }
    }
}

}  // namespace sf
