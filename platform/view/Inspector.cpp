/*
 * Draws a Dear ImGui window over the finished frame and writes edits straight back into the
 * running scene and its preferences. The first setVisible(true) starts ImGui on the current SDL
 * window and GL context; from then on an event watch feeds it input. frameTime() fills a ring of
 * recent frame times whether or not the window shows, and draw() builds and renders the whole
 * interface anew on each call. A click in the scene tree sets the selection that the section below
 * it edits.
 */
#include "platform/view/Inspector.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/scene/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sf {

namespace {

const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "vec2";
        case FieldKind::Vec3: return "vec3";
        case FieldKind::Quat: return "rotation";
        case FieldKind::Color: return "colour";
        case FieldKind::Enum: return "enum";
        case FieldKind::ObjectRef: return "object link";
        case FieldKind::ComponentRef: return "component link";
        case FieldKind::TemplateRef: return "template";
        case FieldKind::AssetRef: return "asset";
        case FieldKind::List: return "list";
        case FieldKind::Record: return "record";
        case FieldKind::EventList: return "event list";
    }
    // Reached only by a value outside the listed kinds. Without a default case, a compiler can
    // warn when a new kind has no name here.
    return "?";
}

// One described field as an editor widget; kinds that are links or containers show read-only.
void fieldWidget(const FieldInfo& f, void* owner) {
    // Points into the owner itself, so the widgets below change the field in place and no setter
    // hears of it. The casts rely on the kind matching the field's real type.
    void* p = f.access(owner);
    const char* n = f.name.c_str();
    switch (f.type->kind) {
        case FieldKind::Bool: ImGui::Checkbox(n, static_cast<bool*>(p)); break;
        case FieldKind::Int: ImGui::InputInt(n, static_cast<int*>(p)); break;
        case FieldKind::Float: ImGui::DragFloat(n, static_cast<float*>(p), 0.01f); break;
        case FieldKind::String: ImGui::InputText(n, static_cast<std::string*>(p)); break;
        case FieldKind::Vec2: ImGui::DragFloat2(n, &static_cast<Vec2*>(p)->x, 0.01f); break;
        // ImGui reads and writes three floats starting at x, so the members must lie next to each
        // other in order; the Vec2 and Color cases rely on the same.
        case FieldKind::Vec3: ImGui::DragFloat3(n, &static_cast<Vec3*>(p)->x, 0.01f); break;
        case FieldKind::Color: ImGui::ColorEdit4(n, &static_cast<Color*>(p)->r); break;
        case FieldKind::Quat: {
            Quat* q = static_cast<Quat*>(p);
            // Rotations are edited as Euler angles and written back only on a change, so merely
            // showing one never alters the stored quaternion by a round trip.
            Vec3 e = q->eulerAngles();
            if (ImGui::DragFloat3(n, &e.x, 0.5f)) *q = Quat::euler(e);
            break;
        }
        case FieldKind::Enum: {
            int* v = static_cast<int*>(p);
            const EnumInfo* info = f.type->enumInfo;
            // A value without a name shows as "?", and without enum info the list opens empty; the
            // value is kept until an entry is picked.
            const char* current = info ? info->nameOf(*v) : nullptr;
            if (ImGui::BeginCombo(n, current ? current : "?")) {
                if (info)
                    for (const auto& [name, value] : info->values)
                        if (ImGui::Selectable(name.c_str(), value == *v)) *v = value;
                ImGui::EndCombo();
            }
            break;
        }
        case FieldKind::Record: {
            // The record's own address becomes the owner for its fields, so nested records unfold
            // by recursion.
            const TypeInfo* rt = f.type->refType ? f.type->refType() : nullptr;
            if (rt && ImGui::TreeNode(n)) {
                for (const FieldInfo& sub : rt->fields) fieldWidget(sub, p);
                ImGui::TreePop();
            }
            break;
        }
        case FieldKind::List:
            ImGui::TextDisabled("%s: list of %zu", n, f.type->listSize(p));
            break;
        default: ImGui::TextDisabled("%s: %s", n, kindName(f.type->kind)); break;
    }
}

}  // namespace

// ImGui's lifetime and the state kept between draws. At most one of started and failed becomes
// true, and neither goes back, so start() does its work once.
struct Inspector::Impl {
    bool visible = false;
    bool started = false;
    bool failed = false;
    Ref<SceneObject> selected;
    float frameMs[120] = {};
    int frameAt = 0;

    // SDL calls this as events are queued, so ImGui sees them without the window's event loop
    // passing them on. SDL ignores the return value of a watch, so nothing is filtered out.
    static int watch(void* self, SDL_Event* e) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->started) ImGui_ImplSDL2_ProcessEvent(e);
        return 0;
    }

    bool start() {
        // A failed start is final: later attempts to show the inspector return false at once.
        if (started || failed) return started;
        SDL_Window* w = SDL_GL_GetCurrentWindow();
        SDL_GLContext ctx = SDL_GL_GetCurrentContext();
        if (!w || !ctx) {
            failed = true;
            return false;
        }
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the player's files
        ImGui::StyleColorsDark();
        if (!ImGui_ImplSDL2_InitForOpenGL(w, ctx) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
            ImGui::DestroyContext();
            failed = true;
            return false;
        }
        // Registered last, when both backends can take events. SDL keeps this pointer, so the Impl
        // must stay at its address until the destructor removes the watch.
        SDL_AddEventWatch(&Impl::watch, this);
        started = true;
        return true;
    }

    ~Impl() {
        if (!started) return;
        // The watch goes first so that no event reaches a backend already shut down, and the
        // context last because both backends use it. The GL context should still be current here,
        // as the OpenGL backend deletes its objects.
        SDL_DelEventWatch(&Impl::watch, this);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }

    void tree(SceneObject& o) {
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
        if (selected.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
        if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.6f, 0.6f, 1));
        // The object's address is the node's ID, so siblings with equal names open and close
        // separately.
        const bool open = ImGui::TreeNodeEx(&o, flags, "%s", o.name().c_str());
        if (!o.activeInHierarchy()) ImGui::PopStyleColor();
        // A click on the arrow only folds or unfolds the node; a click elsewhere on the row
        // selects it.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected = Ref<SceneObject>(&o);
        if (open) {
            for (SceneObject* c : o.children()) tree(*c);
            ImGui::TreePop();
        }
    }

    void components(SceneObject& o) {
        // The object's own properties are edited as copies and handed to their setters only on a
        // change, unlike the component fields below, which are written in place.
        bool active = o.activeSelf();
        if (ImGui::Checkbox("active", &active)) o.setActive(active);
        Vec3 p = o.localPosition();
        if (ImGui::DragFloat3("position", &p.x, 0.01f)) o.setLocalPosition(p);
        Vec3 e = o.localEulerAngles();
        if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) o.setLocalEulerAngles(e);
        Vec3 s = o.localScale();
        if (ImGui::DragFloat3("scale", &s.x, 0.01f)) o.setLocalScale(s);
        for (Component* c : o.components()) {
            // Address-based IDs keep widgets apart when two components share a type, and so repeat
            // the same labels.
            ImGui::PushID(c);
            if (ImGui::CollapsingHeader(c->type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
                bool enabled = c->enabled();
                if (ImGui::Checkbox("enabled", &enabled)) c->setEnabled(enabled);
                for (const FieldInfo& f : c->type().fields) {
                    ImGui::PushID(&f);
                    fieldWidget(f, static_cast<void*>(c));
                    ImGui::PopID();
                }
            }
            ImGui::PopID();
        }
    }
};

Inspector::Inspector() : impl_(std::make_unique<Impl>()) {}
Inspector::~Inspector() = default;

// Hiding never starts ImGui, since the right side is evaluated only for true. If starting fails,
// the inspector stays hidden.
void Inspector::setVisible(bool v) { impl_->visible = v && impl_->start(); }
bool Inspector::visible() const { return impl_->visible; }
// The visibility test must come first: GetIO() needs an ImGui context, which exists only after a
// successful start.
bool Inspector::wantsPointer() const { return impl_->visible && ImGui::GetIO().WantCaptureMouse; }

void Inspector::frameTime(double seconds) {
    impl_->frameMs[impl_->frameAt] = float(seconds * 1000);
    // Moves to the slot to overwrite next, which is the oldest once the ring has filled; after 119
    // comes 0.
    impl_->frameAt = (impl_->frameAt + 1) % 120;
}

void Inspector::draw(Runtime& rt, render::Window& window, render::Renderer& renderer) {
    if (!impl_->visible) return;
    // Both backends must prepare their part, such as display size and input, before
    // ImGui::NewFrame() reads it.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    // Fits the window it is drawn in (the portrait window is 540 pixels wide): at most the
    // window less a margin, its long lines wrapped and its fields half the width.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A 540 x 960 display gives a limit of 524 x 944, so the first size is 420 x 560. The floor of
    // 200 keeps the maximum from falling below the minimum set in the size constraints.
    const ImVec2 most(std::max(200.0f, display.x - 16), std::max(200.0f, display.y - 16));
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(most.x, 420.0f), std::min(most.y, 560.0f)), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(200, 120), most);
    if (ImGui::Begin("Inspector")) {
        ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
        if (ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) {
            float sum = 0, worst = 0;
            for (float ms : impl_->frameMs) {
                sum += ms;
                worst = std::max(worst, ms);
            }
            const float avg = sum / 120;
            // An average of 16 ms reads as about 62 fps; the test avoids dividing by zero before
            // any time is recorded.
            ImGui::TextWrapped("%.2f ms average (%.0f fps), worst %.2f ms", avg, avg > 0 ? 1000 / avg : 0.f, worst);
            // Starting at the next slot to overwrite draws the ring from oldest to newest, on a
            // fixed scale of 0 to 50 ms.
            ImGui::PlotLines("##frames", impl_->frameMs, 120, impl_->frameAt, nullptr, 0, 50, ImVec2(0, 40));
            const render::FrameStats& st = renderer.stats();
            ImGui::TextWrapped("game %.2f s, frame %llu, dt %.4f, time scale %.2f", rt.time(),
                        static_cast<unsigned long long>(rt.frameCount()), rt.deltaTime(), rt.timeScale());
            ImGui::TextWrapped("%d draw calls, %d instances, %d triangles, %d 2D quads, %d shadow texels", st.drawCalls,
                        st.meshInstances, st.triangles, st.quads2D, st.shadowTexels);
            ImGui::TextWrapped("%zu objects", rt.objectCount());
        }
        if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::BeginChild("tree", ImVec2(0, 160), true);
            for (SceneObject* r : rt.roots()) impl_->tree(*r);
            ImGui::EndChild();
        }
        // The selection is looked up anew on each draw, and the section is left out when it yields
        // null.
        if (SceneObject* sel = impl_->selected.get();
            sel && ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::TextWrapped("%s", sel->path().c_str());
            impl_->components(*sel);
        }
        if (PreferenceStore* prefs = rt.prefs(); prefs && ImGui::CollapsingHeader("Preferences")) {
            // entries() copies; the inspector is a developer tool, so that cost is accepted.
            for (const PreferenceEntry& e : prefs->entries()) {
                ImGui::PushID(e.key.c_str());
                if (e.type == PreferenceType::Float) {
                    float v = e.floatValue;
                    // Writing during the loop does not disturb it, because the list being walked
                    // is a copy.
                    if (ImGui::DragFloat(e.key.c_str(), &v, 0.1f)) prefs->setFloat(e.key, v);
                } else {
                    int v = e.intValue;
                    if (ImGui::InputInt(e.key.c_str(), &v)) prefs->setInt(e.key, v);
                }
                ImGui::PopID();
            }
        }
        ImGui::PopItemWidth();
    }
    // End() is due even when Begin() returned false, as it does for a collapsed window.
    ImGui::End();
    ImGui::Render();
    // Targets the window itself at its full drawable size, whatever framebuffer and viewport were
    // set before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.drawableWidth(), window.drawableHeight());
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace sf
