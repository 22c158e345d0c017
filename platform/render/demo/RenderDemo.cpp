// A small shop scene that exercises the renderer: shadowed primitives, a scrolling belt,
// stacks of notes (instancing), particles, rounded panels and text.
//
//   render_demo out.png [--frames N]   draw N frames (default 8), save the last, exit
//   render_demo                        interactive: arrows / A D orbit, Escape quits
//   --window WxH                       window size; the portrait view is letterboxed in it
//   --aa auto|msaa|edge|off            edge smoothing (RendererConfig::antiAliasing)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/demo/DemoLayout.h"

using namespace sf;
using namespace sf::render;

namespace {

// Handles made once before the frame loop and reused by every drawScene call. They stay 0 until
// main fills them in, which has to wait for renderer.init because both textures are created
// through the renderer.
struct Scene {
    TextureId floorTiles = 0;
    TextureId belt = 0;
};

Color rgb(int r, int g, int b) { return {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, 1.f}; }

// One texel per cell, so cells = 2 gives a 2 x 2 image of 16 bytes. Nearest filtering keeps the
// borders hard when so few texels are stretched over a whole floor.
TextureId makeChecker(Renderer& r, Color a, Color b, int cells) {
    std::vector<std::uint8_t> px(static_cast<size_t>(cells) * cells * 4);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // Odd x + y takes a, even takes b: with two cells, (0,0) and (1,1) are b while (1,0)
            // and (0,1) are a.
            const Color& c = ((x + y) & 1) ? a : b;
            std::uint8_t* p = &px[(static_cast<size_t>(y) * cells + x) * 4];
            // The cast drops the fraction (0.5 becomes 127), and a component above 1 would not fit
            // in the byte.
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            p[3] = 255;
        }
    return r.createTexture(cells, cells, px.data(), TextureFilter::Nearest);
}

TextureId makeStripes(Renderer& r) {
    const int w = 32, h = 4;
    std::vector<std::uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Six dark columns, then 26 lighter ones; the pattern depends on x alone, so the four
            // rows are identical.
            bool dark = x < 6;
            std::uint8_t* p = &px[(y * w + x) * 4];
            p[0] = dark ? 70 : 110;
            p[1] = dark ? 76 : 118;
            p[2] = dark ? 92 : 136;
            p[3] = 255;
        }
    return r.createTexture(w, h, px.data());
}

// The layout treats pos as the box's centre: a wall 1.2 high sits at y 0.6 to stand on the floor
// at y 0.
void box(Renderer& r, Vec3 pos, Vec3 size, Color c, float yaw = 0) {
    r.drawMesh(Primitive::Box, Mat4::trs(pos, Quat::euler({0, yaw, 0}), size), c);
}

// Has to run between renderer.begin and renderer.end. Motion depends on time alone and nothing is
// kept between calls, so the same time submits the same scene.
void drawScene(Renderer& r, const Scene& s, float time) {
    // Floor and low walls.
    r.drawMesh(Primitive::Plane, Mat4::trs({0, 0, 1}, {}, {14, 1, 22}), rgb(250, 240, 226), s.floorTiles, {},
               {7, 11});
    const Color wall = rgb(255, 222, 200);
    box(r, {0, 0.6f, 12}, {14, 1.2f, 0.4f}, wall);
    box(r, {-7, 0.6f, 1}, {0.4f, 1.2f, 22}, wall);
    box(r, {7, 0.6f, 1}, {0.4f, 1.2f, 22}, wall);

    // Shelves with goods.
    const Color shelf = rgb(120, 186, 242);
    const Color goods[3] = {rgb(255, 214, 92), rgb(140, 224, 184), rgb(190, 160, 245)};
    for (int i = 0; i < 3; ++i) {
        // Shelf centres fall at z 9, 5.8 and 2.6; a shelf is 2.6 deep, so the step of 3.2 leaves
        // gaps of 0.6.
        float z = 9.f - float(i) * 3.2f;
        box(r, {-3.9f, 0.75f, z}, {1.4f, 1.5f, 2.6f}, shelf);
        for (int k = 0; k < 3; ++k) {
            // The shelf top is at 0.75 + 0.75 = 1.5, and a ball 0.7 across rests on it with its
            // centre at 1.85. Adding i to the colour index starts each shelf on a different
            // colour.
            r.drawMesh(Primitive::Sphere, Mat4::trs({-3.9f, 1.85f, z - 0.8f + float(k) * 0.8f}, {}, {0.7f, 0.7f, 0.7f}),
                       goods[(i + k) % 3]);
        }
    }

    // Counter with a till, and the belt feeding it.
    box(r, {2.6f, 0.55f, 4.8f}, {3.2f, 1.1f, 1.4f}, rgb(252, 134, 118));
    box(r, {3.5f, 1.35f, 4.8f}, {0.8f, 0.5f, 0.7f}, rgb(90, 96, 120));
    r.drawMesh(Primitive::Box, Mat4::trs({2.6f, 0.45f, 1.2f}, {}, {1.2f, 0.9f, 5.0f}), rgb(255, 255, 255), s.belt,
               {0, time * 0.6f}, {1, 5});
    for (int i = 0; i < 3; ++i) {
        // The wrap length 4.8 is three times the spacing of 1.6, so the crates stay evenly spread
        // as each one jumps back. At time 1 they are at z -0.6, 1.0 and 2.6. The range -1.2 to 3.6
        // keeps their centres on the belt, which spans -1.3 to 3.7; a negative time would break
        // that range.
        float z = std::fmod(time * 0.6f + float(i) * 1.6f, 4.8f) - 1.2f;
        box(r, {2.6f, 1.1f, z}, {0.6f, 0.4f, 0.6f}, rgb(255, 190, 110), 20.f * float(i));
    }

    // Stacks of notes: hundreds of instances, one draw call.
    const Color note = rgb(120, 205, 125);
    // 4 x 3 stacks of 24 make 288 boxes. Layers rise by 0.05 but are 0.04 thick, which leaves a
    // thin gap between notes, and the yaw cycles through -2, 0 and 2 so the stacks look
    // hand-piled.
    for (int sx = 0; sx < 4; ++sx)
        for (int sz = 0; sz < 3; ++sz)
            for (int h = 0; h < 24; ++h)
                box(r, {0.2f + float(sx) * 0.75f, 0.03f + float(h) * 0.05f, -3.6f + float(sz) * 0.5f}, {0.62f, 0.04f, 0.34f}, note,
                    float(h % 3) * 2.f - 2.f);

    // A worker and a customer.
    r.drawMesh(Primitive::Capsule, Mat4::trs({-1.4f, 1.0f, 2.0f}, {}, {0.8f, 0.5f, 0.8f}), rgb(255, 150, 190));
    r.drawMesh(Primitive::Sphere, Mat4::trs({-1.4f, 1.75f, 2.0f}, {}, {0.6f, 0.6f, 0.6f}), rgb(255, 224, 196));
    r.drawMesh(Primitive::Capsule, Mat4::trs({-0.6f, 1.0f, -1.0f}, {}, {0.8f, 0.5f, 0.8f}), rgb(110, 170, 250));
    r.drawMesh(Primitive::Sphere, Mat4::trs({-0.6f, 1.75f, -1.0f}, {}, {0.6f, 0.6f, 0.6f}), rgb(240, 200, 170));

    // Plant pots.
    for (float x : {-5.6f, 5.6f}) {
        r.drawMesh(Primitive::Cylinder, Mat4::trs({x, 0.35f, -5.5f}, {}, {0.8f, 0.35f, 0.8f}), rgb(236, 150, 110));
        r.drawMesh(Primitive::Sphere, Mat4::trs({x, 1.1f, -5.5f}, {}, {1.1f, 1.1f, 1.1f}), rgb(120, 200, 120));
    }

    // A glass display case (transparent pass).
    box(r, {4.8f, 0.9f, 9.0f}, {1.6f, 1.8f, 1.6f}, Color{0.75f, 0.9f, 1.f, 0.45f});

    // Sparkles over the money.
    std::vector<Particle> sparks;
    for (int i = 0; i < 14; ++i) {
        // Each spark is 2.39996 radians (about 137.5 degrees) past the last, so consecutive ones
        // land far apart on the ring instead of bunching. Adding time turns the whole ring one
        // radian per second.
        float a = float(i) * 2.39996f + time;
        // Radii run from 0.4 to 0.7. The x offset below is doubled, which stretches the ring into
        // an ellipse along the rows of stacks.
        float rr = 0.4f + 0.05f * float(i % 7);
        sparks.push_back({{1.3f + std::cos(a) * rr * 2.f, 1.6f + 0.08f * float(i % 5), -3.1f + std::sin(a) * rr},
                          0.14f,
                          Color{1.f, 0.93f, 0.45f, 0.9f}});
    }
    r.drawParticles(sparks);
}

// Lays everything out from the DemoLayout rectangles, so moving one of those moves its contents
// too. Shapes are submitted back to front: a shadow or backing has to come before what covers it.
void drawHud(Renderer& r, int money) {
    using namespace demo;
    // Soft shadow under the panel, then the panel.
    Rect shadow = kTopPanel;
    shadow.y += 4;
    r.drawRoundedRect(shadow, 22, Color{0.25f, 0.2f, 0.3f, 0.18f});
    r.drawRoundedRect(kTopPanel, 22, kTopPanelColor);
    r.drawText("Shopfloor", {kTitleArea.x, kTitleArea.y + 4}, 34, kTitleColor, {}, FontStyle::Bold);
    // The escapes are the UTF-8 bytes of a middle dot. A hex escape swallows every hex digit that
    // follows it, so the space after it also ends the escape.
    r.drawText("Day 3 \xC2\xB7 open", {kTitleArea.x + 2, kTitleArea.y + 48}, 17, Color{0.45f, 0.48f, 0.58f});

    // Money pill.
    Rect pill{kTopPanel.x + kTopPanel.w - 200, kTopPanel.y + 22, 180, 52};
    // The radius is half the height of 52, which makes the ends full semicircles. The pill spans x
    // 324 to 504, 20 short of the panel's right edge, and is centred on the panel's height.
    r.drawRoundedRect(pill, 26, rgb(226, 248, 228));
    // A 36 x 36 square with radius 18 is a disc. Its centre is 8 + 18 = 26 from the pill's corner,
    // the point the dollar sign is centred on.
    r.drawRoundedRect({pill.x + 8, pill.y + 8, 36, 36}, 18, rgb(110, 200, 120));
    r.drawText("$", {pill.x + 26, pill.y + 26}, 24, Color{1, 1, 1}, {HAlign::Center, VAlign::Middle},
               FontStyle::Bold);
    char buf[32];
    // 12480 splits into 12 and 480 and reads 12,480; zero padding keeps 12005 from becoming 12,5.
    // One comma is written, which suits amounts from 1,000 to 999,999.
    std::snprintf(buf, sizeof buf, "%d,%03d", money / 1000, money % 1000);
    r.drawText(buf, {pill.x + pill.w - 18, pill.y + 26}, 26, rgb(40, 120, 60), {HAlign::Right, VAlign::Middle},
               FontStyle::Bold);

    // Bottom button.
    Rect bs = kButton;
    // The darker copy sits 6 pixels lower, so a strip of it shows below the button as its raised
    // edge.
    bs.y += 6;
    r.drawRoundedRect(bs, 30, rgb(214, 96, 86));
    r.drawRoundedRect(kButton, 30, kButtonColor);
    // Raised 8 above the button's centre, to y 870, to leave room for the smaller line at y 904.
    r.drawText("UPGRADE", {kButton.x + kButton.w * 0.5f, kButton.y + kButton.h * 0.5f - 8}, 30, Color{1, 1, 1},
               {HAlign::Center, VAlign::Middle}, FontStyle::Bold);
    r.drawText("Faster belt  \xE2\x80\xA2  $ 2,500", {kButton.x + kButton.w * 0.5f, kButton.y + kButton.h - 16}, 15,
               Color{1, 1, 1, 0.9f}, {HAlign::Center, VAlign::Middle});

    // Coins popping over the button.
    std::vector<Particle2D> coins;
    for (int i = 0; i < 9; ++i) {
        // Nine coins need a divisor of 8 for the last to reach the end of the arc, 0.15 pi to 0.85
        // pi. Sine is subtracted because y grows downwards: coin 0 lands near (101, 834) and coin
        // 4 at the top, (270, 796).
        float a = kPi * (0.15f + 0.7f * static_cast<float>(i) / 8.f);
        coins.push_back({{kButton.x + kButton.w * 0.5f - std::cos(a) * 190.f, kButton.y + 30.f - std::sin(a) * 70.f},
                         7.f + static_cast<float>(i % 3) * 3.f,
                         Color{1.f, 0.80f, 0.22f, 0.95f}});
    }
    r.drawParticles2D(coins);
}

}  // namespace

// Exit codes: 0 for success, 2 if the window fails to open, 3 if the renderer fails to start, 4 if
// the image can't be written.
int main(int argc, char** argv) {
    // Null means interactive. A path switches vsync, frame pacing, animation time and the end of
    // the loop to the image-saving run.
    const char* out = nullptr;
    int frames = 8;
    // sscanf overwrites these only as far as it matches: "--window 800" changes the width and
    // keeps the height of 960.
    int windowW = demo::kWidth, windowH = demo::kHeight;
    RendererConfig config;
    for (int i = 1; i < argc; ++i) {
        // atoi gives 0 for text that isn't a number, and the max turns that into 1, so at least
        // one frame is drawn before saving.
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &windowW, &windowH);
        else if (std::strcmp(argv[i], "--aa") == 0 && i + 1 < argc) {
            const std::string mode = argv[++i];
            // An unrecognised mode falls through to Auto, the same as asking for auto.
            config.antiAliasing = mode == "msaa"   ? AntiAliasing::Multisample
                                  : mode == "edge" ? AntiAliasing::EdgeFilter
                                  : mode == "off"  ? AntiAliasing::Off
                                                   : AntiAliasing::Auto;
        }
        else
            out = argv[i];
    }

    Window window;
    WindowConfig wc;
    wc.title = "Render demo";
    wc.width = windowW;
    wc.height = windowH;
    // The cast matters: 540 / 960 in integers would be 0 instead of 0.5625.
    wc.viewAspect = static_cast<float>(demo::kWidth) / demo::kHeight;
    wc.vsync = out == nullptr;
    wc.targetFps = out ? 0 : 60;
    if (!window.open(wc)) {
        std::fprintf(stderr, "render_demo: %s\n", window.lastError().c_str());
        return 2;
    }
    Renderer renderer;
    if (!renderer.init(window, config)) {
        std::fprintf(stderr, "render_demo: %s\n", renderer.lastError().c_str());
        return 3;
    }
    // Asked of the renderer instead of read from config, since Auto there is a request and doesn't
    // say which mode was chosen.
    const AntiAliasing aa = renderer.antiAliasing();
    std::printf("render_demo: video driver %s, %s, msaa %d, smoothing %s\n", window.videoDriver().c_str(),
                renderer.deviceInfo().c_str(), renderer.msaaSamples(),
                aa == AntiAliasing::Multisample ? "msaa" : aa == AntiAliasing::EdgeFilter ? "edge" : "off");

    Scene scene;
    // The floor is 14 x 22 and repeats this texture 7 x 11 times, so a repeat covers 2 units and
    // each of its two cells 1 unit.
    scene.floorTiles = makeChecker(renderer, rgb(250, 240, 226), rgb(244, 230, 212), 2);
    scene.belt = makeStripes(renderer);

    DirectionalLight light;
    light.shadowCenter = {0, 0, 2};
    light.shadowHalfExtent = 13;
    const Color sky = rgb(168, 214, 240);

    float yaw = 0;
    int frame = 0;
    bool running = true;
    while (running) {
        for (const Event& e : window.pollEvents()) {
            if (e.type == EventType::Quit) running = false;
            // Quit is tested above this line because everything that isn't a key press is skipped
            // here.
            if (e.type != EventType::KeyDown) continue;
            if (e.key == Key::Escape) running = false;
            // Each press turns the camera a step around the shop.
            if (e.key == Key::Left || e.key == Key::A) yaw -= 5;
            if (e.key == Key::Right || e.key == Key::D) yaw += 5;
        }
        if (!running) break;
        // Waiting keeps a hidden window from spinning the loop. The continue also skips ++frame,
        // so the animation resumes where it stopped.
        if (window.isHidden()) {
            window.waitEvent(250);
            continue;
        }
        // A saved image is fixed at time 1, so --frames doesn't move the scene, although the money
        // shown still counts up. Interactive time counts frames, not the clock: slow drawing slows
        // the motion.
        const float time = out ? 1.0f : static_cast<float>(frame) / 60.f;
        Quat orbit = Quat::euler({0, yaw, 0});
        Vec3 target{0, 0, 2.4f};
        // Only the offset from the target is rotated, so the eye circles the target at a constant
        // height and distance. At yaw 0 it is at (0, 17.5, -11.1).
        Camera cam = Camera::lookingAt(target + orbit * Vec3{0, 17.5f, -13.5f}, target, 42.f);
        renderer.begin(cam, sky, light);
        drawScene(renderer, scene, time);
        drawHud(renderer, 12480 + frame);
        renderer.end();
        ++frame;
        // frame was already incremented, so it equals the number of frames drawn: with 8, the
        // image is saved after frames 0 to 7.
        if (out && frame >= frames) {
            const FrameStats& st = renderer.stats();
            std::printf("render_demo: %d instances in %d mesh batches, %d 2D quads in %d batches, %d draw calls\n",
                        st.meshInstances, st.meshBatches, st.quads2D, st.batches2D, st.drawCalls);
            // Taken after end and before swap, because a back buffer's contents aren't guaranteed
            // once it has been swapped.
            if (!renderer.screenshot(out)) {
                std::fprintf(stderr, "render_demo: cannot write %s\n", out);
                return 4;
            }
            running = false;
        }
        window.swap();
    }
    // Torn down in reverse order of setup, since the renderer was initialised on this window.
    renderer.shutdown();
    window.close();
    return 0;
}
