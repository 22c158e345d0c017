#include "platform/render/Renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/render/ClipRect.h"
#include "platform/render/Font.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/HighlightBound.h"
#include "platform/render/Image.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/ShadeCurve.h"
#include "platform/render/ShadowRegion.h"
#include "platform/render/TextLayout.h"
#include "platform/render/ViewCover.h"
#include "platform/render/Window.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/Shaders.h"

namespace sf::render {

namespace {

using namespace detail;

constexpr Color kWhite{1, 1, 1, 1};

// `defines` goes between the version line and the body (a program variant's #define lines).
GLuint compileStage(GLenum type, const char* body, std::string& error, const std::string& defines = {}) {
    std::string src = glslPrelude(type == GL_FRAGMENT_SHADER) + defines + body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint buildProgram(const char* vs, const char* fs, std::string& error, const std::string& defines = {}) {
    GLuint v = compileStage(GL_VERTEX_SHADER, vs, error, defines);
    if (!v) return 0;
    GLuint f = compileStage(GL_FRAGMENT_SHADER, fs, error, defines);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

Vec3 linear(Color c) {
    auto ch = [](float v) { return v > 0.f ? std::pow(v, 2.2f) : 0.f; };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// Towards the light, unit.
Vec3 toLightOf(const DirectionalLight& light) {
    const Vec3 toLight = -light.direction.normalized();
    return toLight.lengthSquared() < 0.5f ? Vec3{0, 1, 0} : toLight;
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); }

// Turns corners about a rect's centre; paint space runs y down, so counter-clockwise as seen
// is a negative angle there.
struct Turn {
    float cx = 0, cy = 0, c = 1, s = 0;
    bool on = false;
    Turn(const Rect& r, float degrees) {
        if (degrees == 0) return;
        on = true;
        cx = r.x + r.w * 0.5f;
        cy = r.y + r.h * 0.5f;
        const float a = degrees * 3.14159265358979f / 180.f;
        c = std::cos(a);
        s = std::sin(a);
    }
    void apply(float& x, float& y) const {
        if (!on) return;
        const float dx = x - cx, dy = y - cy;
        x = cx + dx * c + dy * s;
        y = cy - dx * s + dy * c;
    }
};

struct UiVertex {
    float x, y, u, v;
    std::uint8_t rgba[4];
};

struct UiBatch {
    GLuint texture;
    std::uint32_t firstQuad, quadCount;
    bool clipped;
    Rect clip;  // view pixels, when clipped
};

struct WorldUiVertex {
    float x, y, z, u, v;
    std::uint8_t rgba[4];
};

// Text on a world plane is rasterised at this many atlas pixels per em at most and at least,
// then scaled to its plane size: plane units can be anything from centimetres to pixels.
constexpr float kWorldTextMinRaster = 16.f, kWorldTextMaxRaster = 128.f;

struct ParticleInstance {
    float x, y, z, size;
    float r, g, b, a;
};

struct ParticleBatch {
    GLuint texture;
    Rect uv;
    std::uint32_t first, count;
};

struct MeshGpu {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// Grows a GL buffer to at least `bytes` (power-of-two steps) and uploads `data`.
void streamBuffer(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        size_t c = std::max<size_t>(capacity, 4096);
        while (c < bytes) c *= 2;
        capacity = c;
    }
    // Orphaning lets the driver hand out fresh storage instead of waiting on last frame.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

struct Renderer::Impl {
    Window* window = nullptr;
    RendererConfig config;
    std::string error;
    bool ready = false;

    // Programs and their uniforms. The mesh program has a variant per (textured, shadowed,
    // faceted, matte, curve): index kMeshTextured | kMeshShadowed | kMeshFaceted | kMeshMatte |
    // kMeshCurve, where only faceted variants come matte, and only untextured matte ones
    // with the curve (CURVE in detail/Shaders.cpp) where the frame's light lets it hold.
    static constexpr int kMeshTextured = 1, kMeshShadowed = 2, kMeshFaceted = 4, kMeshMatte = 8, kMeshCurve = 16,
                         kMeshVariants = 32;
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProj = -1, lightViewProj = -1, normalOffset = -1, texture = -1, shadowMap = -1,
              shadowStrength = -1, toLight = -1, lightColor = -1, ambientBase = -1, ambientSlope = -1, eye = -1;
    };
    // Variants are built when first drawn with (a software rasteriser spends about ten
    // milliseconds on each, and a shop draws with fewer than half of them); one that cannot
    // be built is marked here and its batches are left out.
    MeshProgram meshPrograms[kMeshVariants];
    unsigned meshBroken = 0;
    // Whether what draws into the 3D view writes its luma as alpha and blends by a second
    // output ("Luma in alpha" in detail/Shaders.h): desktop GL has the second output in core.
#ifdef SF_RENDER_GLES
    static constexpr bool kLumaAlpha = false;
#else
    static constexpr bool kLumaAlpha = true;
#endif
    static std::string lumaDefine() { return kLumaAlpha ? "#define LUMA_ALPHA 1\n" : ""; }
    bool buildMeshProgram(int variant);
    const MeshProgram* meshProgram(int variant);
    GLuint depthProgram = 0, particleProgram = 0, uiProgram = 0, worldUiProgram = 0, edgeProgram = 0;
    GLint edgeScene = -1, edgePixel = -1, edgeOrigin = -1;
    GLuint edgeVao = 0;  // no attributes: the filter's triangle comes from gl_VertexID
    GLint depthLightViewProj = -1;
    struct {
        GLint viewProj, right, up, uvRect, texture;
    } pu{};
    GLint uiProjection = -1, uiTexture = -1, worldUiViewProj = -1, worldUiTexture = -1;

    // Per primitive and level of detail; flat primitives fill level 0 only.
    MeshGpu meshes[kPrimitiveCount][kRoundDetailLevels];
    const MeshGpu& mesh(const BatchKey& k) const { return meshes[static_cast<int>(k.primitive)][k.detail]; }
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    GLuint viewInstanceVbo = 0;  // the colour pass's instances (MeshBatcher::viewInstances)
    size_t viewInstanceCapacity = 0;
    GLuint whiteTexture = 0;
    GLuint shadowFbo = 0, shadowDepth = 0;
    // Multisampled frame target and its single-sample resolve copy (ES 3.0 only blits
    // multisampled buffers into identical formats, so the window is reached in two steps).
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0, resolveFbo = 0, resolveColor = 0;
    int msaaW = 0, msaaH = 0, samples = 0;
    bool msaaBroken = false;
    int shadowSize = 0;
    AntiAliasing aa = AntiAliasing::Off;  // resolved from the config at start-up
    // A software rasteriser pays every instruction of the fragment stage per pixel, so there
    // instances on which the highlight cannot show are drawn without it (HighlightBound).
    bool software = false;
    // The edge filter's off-screen 3D views, each a colour texture it reads and a depth
    // buffer: two, since one frame's view is filtered while the next one is drawn.
    struct EdgeTarget {
        GLuint fbo = 0, color = 0, depth = 0;
    };
    EdgeTarget edgeTargets[2];
    int edgeW = 0, edgeH = 0;
    int edgeNext = 0;  // the target the next frame's view goes into
    bool edgeBroken = false;
    // With the edge filter a frame is finished one frame late: end() queues its 3D view in a
    // target and keeps its interface here, and the next end() (or a screenshot, or anything
    // that would change what it draws with) filters the view into the window and draws the
    // interface on top. The rasteriser threads then fill one frame's view while the main
    // thread records the next one, instead of each waiting for the other.
    struct Finish {
        bool on = false;
        int target = 0;
        Viewport view;
        int drawableW = 0, drawableH = 0;
        Color clear;
        TexelRect cover;  // view pixels the 3D content can reach (ViewCover)
        std::vector<UiVertex> uiVertices;
        std::vector<UiBatch> uiBatches;
    };
    Finish pending;
    // The window's back buffer holds a finished frame drawn since the last end() (a
    // screenshot finished the frame early), which the next swap may show again.
    bool windowHoldsFrame = false;

    GLuint particleVao = 0, particleCornerVbo = 0, particleVbo = 0;
    size_t particleCapacity = 0;

    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t uiCapacity = 0;
    std::uint32_t uiIndexQuads = 0;
    GLuint worldUiVao = 0, worldUiVbo = 0;  // shares uiIbo
    size_t worldUiCapacity = 0;

    GLuint atlasTexture = 0;
    GlyphAtlas atlas{1024};
    bool atlasNeedsReset = false;
    Font regular, bold;

    std::unordered_set<GLuint> textures;  // user textures alive

    // Frame state.
    bool inFrame = false;
    Camera camera;
    Color clear;
    DirectionalLight light;
    Viewport view;
    int drawableW = 0, drawableH = 0;
    MeshBatcher batcher;
    // The frame's view-projection and its pixels per world unit at clip w = 1 (vertically),
    // which choose the level of detail of round meshes.
    Mat4 frameViewProj;
    float pixelsPerUnit = 0;
    HighlightBound highlight;  // the frame's eye and light
    // The depth buffer's step at one unit from the eye, in world units (perspective views
    // only; 0 otherwise), and scratch for the planes that carry a large face's highlight.
    float depthStep = 0;
    std::vector<std::array<float, 16>> patches;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> particleBatches;
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> uiBatches;
    std::vector<WorldUiVertex> worldVertices;
    std::vector<UiBatch> worldBatches;  // clip unused
    bool clipOn = false;
    Rect clipRect;
    bool worldOn = false;
    Mat4 worldMatrix;
    std::vector<GlyphQuad> glyphScratch;
    FrameStats stats, frameStats;
    bool frameDrawn = false;

    bool build();
    void destroy();
    void buildMeshes();
    bool buildShadowMap(int size);
    bool ensureTarget(int w, int h);
    void releaseTarget();
    bool ensureEdgeTarget(int w, int h);
    void releaseEdgeTarget();
    void edgeFilterPass(const Finish& f, bool bars);
    void finishPending();
    // Binds the whole window for drawing; true when the view `v` leaves bars around it.
    bool bindWindow(const Viewport& v, int windowW, int windowH);
    void ensureQuadIndices(std::uint32_t quads);
    void addUiQuad(GLuint texture, const Rect& r, const Rect& uv, Color c, float rotationDegrees = 0);
    void addWorldQuad(GLuint texture, const Rect& r, const Rect& uv, Color c, float rotationDegrees = 0);
    void uploadAtlas();
    void shadowPass(const Mat4& lightViewProj, const TexelRect& region);
    void meshPass(const Mat4& viewProj, const Mat4& lightViewProj, float normalOffset, bool shadows);
    void particlePass(const Mat4& view, const Mat4& viewProj);
    // The interface, in view pixels of `area`, into the bound target (the window, whose
    // height is windowH, or the multisampled target when offscreen).
    void uiPass(bool offscreen, const Viewport& area, int windowH, const std::vector<UiVertex>& vertices,
                const std::vector<UiBatch>& batches);
    void worldUiPass(const Mat4& viewProj);
    void bindInstances(GLuint buffer, std::uint32_t first);
    Mat4 lightMatrix(float& texelWorld) const;
    Font& font(FontStyle s) { return s == FontStyle::Bold && bold.loaded() ? bold : regular; }
};

bool Renderer::Impl::build() {
#ifdef SF_RENDER_GLES
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        error = "OpenGL ES 3.0 is required";
        return false;
    }
#else
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 core is required (got version " + std::to_string(epoxy_gl_version()) + ")";
        return false;
    }
#endif
    std::string fontPath = config.fontPath.empty() ? kDefaultFontPath : config.fontPath;
    if (!regular.load(fontPath)) {
        error = "cannot load font " + fontPath;
        return false;
    }
    std::string boldPath = config.boldFontPath.empty() ? kDefaultBoldFontPath : config.boldFontPath;
    if (!bold.load(boldPath)) std::fprintf(stderr, "render: cannot load %s, using the regular face\n", boldPath.c_str());

    // The one variant every lit frame draws with is built now, so a driver that cannot build
    // the mesh program fails here; the others are built when first drawn with.
    if (!buildMeshProgram(kMeshShadowed | kMeshFaceted | kMeshMatte | kMeshCurve)) return false;
    if (!(depthProgram = buildProgram(kDepthVertex, kDepthFragment, error))) return false;
    if (!(particleProgram = buildProgram(kParticleVertex, kParticleFragment, error, lumaDefine()))) return false;
    if (!(uiProgram = buildProgram(kUiVertex, kUiFragment, error))) return false;
    if (!(worldUiProgram = buildProgram(kWorldUiVertex, kParticleFragment, error, lumaDefine()))) return false;
    {
#ifdef SF_RENDER_GLES
        const std::string edgeDefines;
#else
        const std::string edgeDefines =
            lumaDefine() + (epoxy_has_gl_extension("GL_ARB_gpu_shader5") ? "#define GATHER 1\n" : "");
#endif
        if (!(edgeProgram = buildProgram(kEdgeFilterVertex, kEdgeFilterFragment, error, edgeDefines))) return false;
    }
    edgeScene = glGetUniformLocation(edgeProgram, "uScene");
    edgePixel = glGetUniformLocation(edgeProgram, "uPixel");
    edgeOrigin = glGetUniformLocation(edgeProgram, "uViewOrigin");
    glGenVertexArrays(1, &edgeVao);

    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    depthLightViewProj = loc(depthProgram, "uLightViewProj");
    pu = {loc(particleProgram, "uViewProj"), loc(particleProgram, "uCameraRight"), loc(particleProgram, "uCameraUp"),
          loc(particleProgram, "uUvRect"), loc(particleProgram, "uTexture")};
    uiProjection = loc(uiProgram, "uProjection");
    uiTexture = loc(uiProgram, "uTexture");
    worldUiViewProj = loc(worldUiProgram, "uViewProj");
    worldUiTexture = loc(worldUiProgram, "uTexture");

    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &viewInstanceVbo);
    buildMeshes();

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!buildShadowMap(std::clamp(config.shadowMapSize, 256, 8192))) return false;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(config.msaaSamples, static_cast<int>(maxSamples));
    msaaBroken = false;
    edgeBroken = false;
    aa = config.antiAliasing;
    {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string renderer = name ? name : "";
        software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                   renderer.find("SwiftShader") != std::string::npos;
    }
    if (aa == AntiAliasing::Auto) {
        // A software rasteriser pays for every sample of every pixel; a GPU resolves them
        // for next to nothing.
        aa = software ? AntiAliasing::EdgeFilter : AntiAliasing::Multisample;
    }
    if (aa == AntiAliasing::Multisample && samples <= 1) aa = AntiAliasing::Off;

    // Particles: a unit quad as a 4-vertex strip, instanced.
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleCornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, particleCornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleVbo);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(1, 1);
    glVertexAttribDivisor(2, 1);

    // 2D: positions, uvs and byte colours; indices for up to uiIndexQuads quads.
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(16));
    ensureQuadIndices(1024);

    // World planes: world positions, uvs and byte colours, the same quad indices.
    glGenVertexArrays(1, &worldUiVao);
    glBindVertexArray(worldUiVao);
    glGenBuffers(1, &worldUiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, worldUiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldUiVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldUiVertex), reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldUiVertex), reinterpret_cast<void*>(20));
    glBindVertexArray(0);

    atlas = GlyphAtlas(std::clamp(config.atlasSize, 256, 4096));
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels());
    atlas.markClean();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage becomes alpha of white, so the atlas multiplies like any RGBA texture.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);

    glUseProgram(particleProgram);
    glUniform1i(pu.texture, 0);
    glUseProgram(uiProgram);
    glUniform1i(uiTexture, 0);
    glUseProgram(worldUiProgram);
    glUniform1i(worldUiTexture, 0);
    glUseProgram(edgeProgram);
    glUniform1i(edgeScene, 0);
    glUseProgram(0);

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "GL error 0x%04x during set-up", err);
        error = buf;
        return false;
    }
    return true;
}

bool Renderer::Impl::buildMeshProgram(int v) {
    std::string defines = lumaDefine();
    if (v & kMeshTextured) defines += "#define TEXTURED 1\n";
    if (v & kMeshShadowed) defines += "#define SHADOWS 1\n";
    if (v & kMeshFaceted) defines += "#define FACETED 1\n";
    if (v & kMeshMatte) defines += "#define MATTE 1\n";
    if (v & kMeshCurve) defines += "#define CURVE 1\n";
    MeshProgram& mp = meshPrograms[v];
    const std::string vertex = std::string(kToneCurve) + kMeshVertex, fragment = std::string(kToneCurve) + kMeshFragment;
    if (!(mp.id = buildProgram(vertex.c_str(), fragment.c_str(), error, defines))) return false;
    // Uniforms a variant leaves out read as -1, which glUniform* ignores.
    auto at = [&mp](const char* n) { return glGetUniformLocation(mp.id, n); };
    mp.viewProj = at("uViewProj");
    mp.lightViewProj = at("uLightViewProj");
    mp.normalOffset = at("uNormalOffset");
    mp.texture = at("uTexture");
    mp.shadowMap = at("uShadowMap");
    mp.shadowStrength = at("uShadowStrength");
    mp.toLight = at("uToLight");
    mp.lightColor = at("uLightColor");
    mp.ambientBase = at("uAmbientBase");
    mp.ambientSlope = at("uAmbientSlope");
    mp.eye = at("uEye");
    glUseProgram(mp.id);
    glUniform1i(mp.texture, 0);
    glUniform1i(mp.shadowMap, 1);
    return true;
}

const Renderer::Impl::MeshProgram* Renderer::Impl::meshProgram(int v) {
    MeshProgram& mp = meshPrograms[v];
    if (mp.id || meshBroken & (1u << v)) return mp.id ? &mp : nullptr;
    // Built in the middle of a frame: the pass binds its own program next.
    if (buildMeshProgram(v)) return &mp;
    std::fprintf(stderr, "render: mesh shader variant %d unavailable, its meshes are not drawn: %s\n", v, error.c_str());
    meshBroken |= 1u << v;
    return nullptr;
}

void Renderer::Impl::buildMeshes() {
    for (int p = 0; p < kPrimitiveCount; ++p)
        for (int detail = 0; detail < primitiveDetailLevels(static_cast<Primitive>(p)); ++detail) {
            MeshData data = buildPrimitiveMesh(static_cast<Primitive>(p), detail);
            MeshGpu& g = meshes[p][detail];
            glGenVertexArrays(1, &g.vao);
            glBindVertexArray(g.vao);
            glGenBuffers(1, &g.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glGenBuffers(1, &g.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                         data.indices.data(), GL_STATIC_DRAW);
            g.indexCount = static_cast<GLsizei>(data.indices.size());
            glEnableVertexAttribArray(kAttrPosition);
            glEnableVertexAttribArray(kAttrNormal);
            glEnableVertexAttribArray(kAttrUv);
            glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            for (GLuint a = kAttrModel0; a <= kAttrUvTransform; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
        }
    glBindVertexArray(0);
}

bool Renderer::Impl::buildShadowMap(int size) {
    shadowSize = size;
    glGenTextures(1, &shadowDepth);
    glBindTexture(GL_TEXTURE_2D, shadowDepth);
    // Float depth: a software rasteriser writes and compares it as it is, where 24-bit depth
    // is packed and unpacked at every texel of the pass and of each lookup.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) error = "shadow map framebuffer incomplete";
    return complete;
}

bool Renderer::Impl::ensureTarget(int w, int h) {
    if (aa != AntiAliasing::Multisample || samples <= 1 || msaaBroken) return false;
    if (msaaFbo && w == msaaW && h == msaaH) return true;
    releaseTarget();
    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!ok) {
        // Draw straight into the window from now on rather than failing every frame.
        std::fprintf(stderr, "render: multisampled target unavailable, drawing without anti-aliasing\n");
        releaseTarget();
        msaaBroken = true;
        return false;
    }
    msaaW = w;
    msaaH = h;
    return true;
}

bool Renderer::Impl::ensureEdgeTarget(int w, int h) {
    if (aa != AntiAliasing::EdgeFilter || edgeBroken) return false;
    if (edgeTargets[0].fbo && w == edgeW && h == edgeH) return true;
    releaseEdgeTarget();
    bool ok = true;
    for (EdgeTarget& t : edgeTargets) {
        glGenTextures(1, &t.color);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!ok) {
        std::fprintf(stderr, "render: off-screen target unavailable, drawing without edge smoothing\n");
        releaseEdgeTarget();
        edgeBroken = true;
        return false;
    }
    edgeW = w;
    edgeH = h;
    return true;
}

void Renderer::Impl::releaseEdgeTarget() {
    pending.on = false;
    for (EdgeTarget& t : edgeTargets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
        t = {};
    }
    edgeW = edgeH = 0;
}

// Reads a frame's off-screen 3D view and writes it, smoothed, into the window's view box
// (the window is bound, with the box as viewport and scissor). Only the frame's cover can
// hold anything but the clear colour; the filter leaves flat colour as it is, so the rest of
// the box is cleared instead, which costs a software rasteriser next to nothing.
void Renderer::Impl::edgeFilterPass(const Finish& f, bool bars) {
    const Viewport& v = f.view;
    const TexelRect& cover = f.cover;
    const int glY = f.drawableH - (v.y + v.height);
    const bool whole = cover.x0 == 0 && cover.y0 == 0 && cover.x1 == v.width && cover.y1 == v.height;
    if (!whole) {
        // Without bars the view is the whole window, and an unscissored clear is a fast one.
        if (!bars) glDisable(GL_SCISSOR_TEST);
        glClearColor(f.clear.r, f.clear.g, f.clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        if (cover.empty()) {
            glScissor(v.x, glY, v.width, v.height);
            return;
        }
        glScissor(v.x + cover.x0, glY + cover.y0, cover.x1 - cover.x0, cover.y1 - cover.y0);
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(edgeProgram);
    glUniform2f(edgePixel, 1.f / static_cast<float>(edgeW), 1.f / static_cast<float>(edgeH));
    glUniform2f(edgeOrigin, static_cast<float>(v.x), static_cast<float>(glY));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, edgeTargets[f.target].color);
    glBindVertexArray(edgeVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++frameStats.drawCalls;
    glDepthMask(GL_TRUE);
    if (!whole) glScissor(v.x, glY, v.width, v.height);
}

bool Renderer::Impl::bindWindow(const Viewport& v, int windowW, int windowH) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, windowW, windowH);
    glDepthMask(GL_TRUE);
    return v.x > 0 || v.y > 0 || v.width < windowW || v.height < windowH;
}

// The pending frame into the window: bars, the filtered view, the interface.
void Renderer::Impl::finishPending() {
    if (!pending.on) return;
    pending.on = false;
    const Finish& f = pending;
    const Viewport& v = f.view;
    const int glY = f.drawableH - (v.y + v.height);
    const bool bars = bindWindow(v, f.drawableW, f.drawableH);
    if (bars) {
        const Color& bar = config.letterboxColor;
        glClearColor(bar.r, bar.g, bar.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, glY, v.width, v.height);
    glViewport(v.x, glY, v.width, v.height);
    edgeFilterPass(f, bars);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiPass(false, v, f.drawableH, f.uiVertices, f.uiBatches);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
    windowHoldsFrame = true;
}

void Renderer::Impl::releaseTarget() {
    const GLuint fbos[] = {msaaFbo, resolveFbo};
    glDeleteFramebuffers(2, fbos);
    const GLuint rbs[] = {msaaColor, msaaDepth, resolveColor};
    glDeleteRenderbuffers(3, rbs);
    msaaFbo = resolveFbo = msaaColor = msaaDepth = resolveColor = 0;
    msaaW = msaaH = 0;
}

void Renderer::Impl::ensureQuadIndices(std::uint32_t quads) {
    if (quads <= uiIndexQuads) return;
    std::uint32_t n = std::max<std::uint32_t>(uiIndexQuads, 1024);
    while (n < quads) n *= 2;
    std::vector<std::uint32_t> idx(static_cast<size_t>(n) * 6);
    for (std::uint32_t q = 0; q < n; ++q) {
        std::uint32_t b = q * 4;
        const std::uint32_t t[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::memcpy(&idx[q * 6], t, sizeof t);
    }
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    uiIndexQuads = n;
}

void Renderer::Impl::destroy() {
    for (auto& levels : meshes)
        for (MeshGpu& g : levels) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
            g = {};
        }
    for (GLuint id : textures) glDeleteTextures(1, &id);
    textures.clear();
    const GLuint bufs[] = {instanceVbo, particleCornerVbo, particleVbo, uiVbo, uiIbo, worldUiVbo, viewInstanceVbo};
    glDeleteBuffers(7, bufs);
    const GLuint vaos[] = {particleVao, uiVao, worldUiVao};
    glDeleteVertexArrays(3, vaos);
    const GLuint texs[] = {whiteTexture, shadowDepth, atlasTexture};
    glDeleteTextures(3, texs);
    glDeleteFramebuffers(1, &shadowFbo);
    releaseTarget();
    releaseEdgeTarget();
    windowHoldsFrame = false;
    glDeleteVertexArrays(1, &edgeVao);
    edgeVao = 0;
    for (MeshProgram& mp : meshPrograms) {
        if (mp.id) glDeleteProgram(mp.id);
        mp = {};
    }
    meshBroken = 0;
    for (GLuint p : {depthProgram, particleProgram, uiProgram, worldUiProgram, edgeProgram})
        if (p) glDeleteProgram(p);
    depthProgram = particleProgram = uiProgram = worldUiProgram = edgeProgram = 0;
    instanceVbo = particleCornerVbo = particleVbo = uiVbo = uiIbo = particleVao = uiVao = 0;
    worldUiVbo = worldUiVao = 0;
    worldUiCapacity = 0;
    whiteTexture = shadowDepth = atlasTexture = shadowFbo = 0;
    instanceCapacity = particleCapacity = uiCapacity = 0;
    viewInstanceVbo = 0;
    viewInstanceCapacity = 0;
    uiIndexQuads = 0;
}

Mat4 Renderer::Impl::lightMatrix(float& texelWorld) const {
    Vec3 dir = light.direction.normalized();
    if (dir.lengthSquared() < 0.5f) dir = {0, -1, 0};
    float extent = std::max(light.shadowHalfExtent, 0.5f);
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Vec3 right = cross(up, dir).normalized();
    Vec3 trueUp = cross(dir, right);
    texelWorld = 2.f * extent / static_cast<float>(shadowSize);
    // Snap the centre to whole texels across the light's view so moving it does not make
    // shadow edges crawl.
    Vec3 c = light.shadowCenter;
    float a = dot(c, right), b = dot(c, trueUp);
    c += right * (std::floor(a / texelWorld) * texelWorld - a) + trueUp * (std::floor(b / texelWorld) * texelWorld - b);
    float depth = extent * 4.f;
    Mat4 lightView = Mat4::lookAt(c - dir * depth * 0.5f, c, up);
    Mat4 proj = Mat4::orthographic(-extent, extent, -extent, extent, 0.f, depth);
    return proj * lightView;
}

void Renderer::Impl::bindInstances(GLuint buffer, std::uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t base = static_cast<size_t>(first) * sizeof(MeshInstance);
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kAttrModel0 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + c * 16));
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(kAttrUvTransform, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, uvOffset)));
}

void Renderer::Impl::shadowPass(const Mat4& lightViewProj, const TexelRect& region) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // Texels outside the region keep an older frame's depths: nothing visible reads them.
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(depthProgram);
    glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, lightViewProj.m);
    for (const Batch& b : batcher.shadowBatches()) {
        // A shadow texel spans about two of the view's pixels, so a round outline there
        // needs about half the segments it has on screen.
        BatchKey coarser = b.key;
        if (primitiveDetailLevels(coarser.primitive) > 1)
            coarser.detail = static_cast<std::uint8_t>(shadowDetailFor(coarser.detail));
        const MeshGpu& g = mesh(coarser);
        glBindVertexArray(g.vao);
        bindInstances(instanceVbo, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++frameStats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::meshPass(const Mat4& viewProj, const Mat4& lightViewProj, float normalOffset, bool shadows) {
    const Vec3 toLight = toLightOf(light);
    const Vec3 lc = linear(light.color) * light.intensity;
    // mix(ground, sky, n.y * 0.5 + 0.5) = base + slope * n.y
    const Vec3 sky = linear(light.skyAmbient), ground = linear(light.groundAmbient);
    const Vec3 ambientBase = (sky + ground) * 0.5f, ambientSlope = (sky - ground) * 0.5f;
    const Vec3 eye = camera.eyePosition();
    // Matte untextured faces take the sunlight's parabola where the light lets it hold.
    const bool curve =
        shadeCurveHolds(toLight, lc, ambientBase, ambientSlope, shadows ? clamp01(light.shadowStrength) : 0.f);
    // Each variant a frame uses gets the frame's uniforms once, when it is first bound.
    unsigned prepared = 0;
    int bound = -1;
    auto use = [&](int variant) {
        if (variant == bound) return true;
        const MeshProgram* program = meshProgram(variant);
        if (!program) return false;
        bound = variant;
        const MeshProgram& mp = *program;
        glUseProgram(mp.id);
        if (prepared & (1u << variant)) return true;
        prepared |= 1u << variant;
        glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(mp.eye, eye.x, eye.y, eye.z);
        glUniform3f(mp.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(mp.lightColor, lc.x, lc.y, lc.z);
        glUniform3f(mp.ambientBase, ambientBase.x, ambientBase.y, ambientBase.z);
        glUniform3f(mp.ambientSlope, ambientSlope.x, ambientSlope.y, ambientSlope.z);
        if (variant & kMeshShadowed) {
            glUniformMatrix4fv(mp.lightViewProj, 1, GL_FALSE, lightViewProj.m);
            glUniform1f(mp.normalOffset, normalOffset);
            glUniform1f(mp.shadowStrength, clamp01(light.shadowStrength));
        }
        return true;
    };
    if (shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        glActiveTexture(GL_TEXTURE0);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    GLuint boundTexture = 0;
    GLuint boundVao = 0;
    for (const Batch& b : batcher.viewBatches()) {
        if (b.key.transparent && !blending) {
            blending = true;
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        }
        const bool textured = b.key.texture && textures.count(b.key.texture);
        const bool faceted = primitiveIsFaceted(b.key.primitive);
        const bool matte = faceted && !b.key.highlight;
        if (!use((textured ? kMeshTextured : 0) | (shadows ? kMeshShadowed : 0) | (faceted ? kMeshFaceted : 0) |
                 (matte ? kMeshMatte : 0) | (matte && !textured && curve ? kMeshCurve : 0)))
            continue;
        if (textured && b.key.texture != boundTexture) {
            boundTexture = b.key.texture;
            glBindTexture(GL_TEXTURE_2D, boundTexture);
        }
        const MeshGpu& g = mesh(b.key);
        if (g.vao != boundVao) {
            boundVao = g.vao;
            glBindVertexArray(g.vao);
        }
        bindInstances(viewInstanceVbo, b.first);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(b.count));
        ++frameStats.drawCalls;
        ++frameStats.meshBatches;
        frameStats.triangles += g.indexCount / 3 * static_cast<int>(b.count);
    }
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::particlePass(const Mat4& viewMatrix, const Mat4& viewProj) {
    if (particles.empty()) return;
    streamBuffer(GL_ARRAY_BUFFER, particleVbo, particleCapacity, particles.data(),
                 particles.size() * sizeof(ParticleInstance));
    glUseProgram(particleProgram);
    glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, viewProj.m);
    // Camera axes in world space are the first two rows of the view matrix.
    glUniform3f(pu.right, viewMatrix.at(0, 0), viewMatrix.at(0, 1), viewMatrix.at(0, 2));
    glUniform3f(pu.up, viewMatrix.at(1, 0), viewMatrix.at(1, 1), viewMatrix.at(1, 2));
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    for (const ParticleBatch& b : particleBatches) {
        const size_t base = static_cast<size_t>(b.first) * sizeof(ParticleInstance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(base));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(base + 16));
        glUniform4f(pu.uvRect, b.uv.x, b.uv.y, b.uv.w, b.uv.h);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        ++frameStats.drawCalls;
    }
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::worldUiPass(const Mat4& viewProj) {
    if (worldBatches.empty()) return;
    const std::uint32_t quads = static_cast<std::uint32_t>(worldVertices.size() / 4);
    ensureQuadIndices(quads);
    glBindVertexArray(worldUiVao);
    streamBuffer(GL_ARRAY_BUFFER, worldUiVbo, worldUiCapacity, worldVertices.data(),
                 worldVertices.size() * sizeof(WorldUiVertex));
    glUseProgram(worldUiProgram);
    glUniformMatrix4fv(worldUiViewProj, 1, GL_FALSE, viewProj.m);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // a label seen from behind still shows (mirrored)
    glEnable(GL_BLEND);
    // Pulled towards the camera so a label lying on a floor or a box face does not flicker.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.f, -2.f);
    for (const UiBatch& b : worldBatches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++frameStats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    frameStats.worldQuads = static_cast<int>(quads);
}

void Renderer::Impl::uiPass(bool offscreen, const Viewport& area, int windowH, const std::vector<UiVertex>& vertices,
                            const std::vector<UiBatch>& batches) {
    if (batches.empty()) return;
    const std::uint32_t quads = static_cast<std::uint32_t>(vertices.size() / 4);
    ensureQuadIndices(quads);
    glBindVertexArray(uiVao);
    streamBuffer(GL_ARRAY_BUFFER, uiVbo, uiCapacity, vertices.data(), vertices.size() * sizeof(UiVertex));
    glUseProgram(uiProgram);
    Mat4 proj = Mat4::orthographic(0, static_cast<float>(area.width), static_cast<float>(area.height), 0, -1, 1);
    glUniformMatrix4fv(uiProjection, 1, GL_FALSE, proj.m);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Unclipped items keep the frame's scissor: the view's box when drawing straight into the
    // window, none in the off-screen target.
    const int glY = windowH - (area.y + area.height);
    bool scissorChanged = false;
    for (const UiBatch& b : batches) {
        if (b.clipped) {
            const ScissorBox box = scissorBox(b.clip, area, windowH, offscreen);
            if (box.empty()) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(box.x, box.y, box.width, box.height);
            scissorChanged = true;
        } else if (scissorChanged) {
            scissorChanged = false;
            if (offscreen) {
                glDisable(GL_SCISSOR_TEST);
            } else {
                glScissor(area.x, glY, area.width, area.height);
            }
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++frameStats.drawCalls;
    }
    frameStats.quads2D = static_cast<int>(quads);
    frameStats.batches2D = static_cast<int>(batches.size());
}

void Renderer::Impl::uploadAtlas() {
    int y0 = 0, y1 = 0;
    if (!atlas.dirtyRows(y0, y1)) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, atlas.size(), y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels() + static_cast<size_t>(y0) * atlas.size());
    atlas.markClean();
}

void Renderer::Impl::addWorldQuad(GLuint texture, const Rect& r, const Rect& uv, Color c, float rotationDegrees) {
    if (worldBatches.empty() || worldBatches.back().texture != texture)
        worldBatches.push_back({texture, static_cast<std::uint32_t>(worldVertices.size() / 4), 0, false, {}});
    ++worldBatches.back().quadCount;
    const std::uint8_t col[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    const Turn turn(r, rotationDegrees);
    auto corner = [&](float x, float y, float u, float v) {
        turn.apply(x, y);
        const Vec3 p = worldMatrix.transformPoint({x, y, 0});
        worldVertices.push_back({p.x, p.y, p.z, u, v, {col[0], col[1], col[2], col[3]}});
    };
    corner(r.x, r.y, u0, v0);
    corner(r.x + r.w, r.y, u1, v0);
    corner(r.x + r.w, r.y + r.h, u1, v1);
    corner(r.x, r.y + r.h, u0, v1);
}

void Renderer::Impl::addUiQuad(GLuint texture, const Rect& r, const Rect& uv, Color c, float rotationDegrees) {
    if (worldOn) {
        addWorldQuad(texture, r, uv, c, rotationDegrees);
        return;
    }
    if (uiBatches.empty() || uiBatches.back().texture != texture || uiBatches.back().clipped != clipOn ||
        (clipOn && !(uiBatches.back().clip == clipRect))) {
        uiBatches.push_back({texture, static_cast<std::uint32_t>(uiVertices.size() / 4), 0, clipOn, clipRect});
    }
    ++uiBatches.back().quadCount;
    const std::uint8_t col[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    const Turn turn(r, rotationDegrees);
    auto corner = [&](float x, float y, float u, float v) {
        turn.apply(x, y);
        uiVertices.push_back({x, y, u, v, {col[0], col[1], col[2], col[3]}});
    };
    corner(x0, y0, u0, v0);
    corner(x1, y0, u1, v0);
    corner(x1, y1, u1, v1);
    corner(x0, y1, u0, v1);
}

// ---------------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() { shutdown(); }

bool Renderer::init(Window& window, const RendererConfig& config) {
    shutdown();
    Impl& d = *impl_;
    d.window = &window;
    d.config = config;
    d.error.clear();
    if (!window.isOpen()) {
        d.error = "window is not open";
        return false;
    }
    d.ready = d.build();
    if (!d.ready) d.destroy();
    return d.ready;
}

void Renderer::shutdown() {
    Impl& d = *impl_;
    if (d.ready && d.window && d.window->isOpen()) d.destroy();
    d.ready = false;
}

const std::string& Renderer::lastError() const { return impl_->error; }

void Renderer::begin(const Camera& camera, Color clearColor, const DirectionalLight& light) {
    Impl& d = *impl_;
    d.inFrame = true;
    d.camera = camera;
    d.clear = clearColor;
    d.light = light;
    d.drawableW = d.window ? d.window->drawableWidth() : 0;
    d.drawableH = d.window ? d.window->drawableHeight() : 0;
    d.view = d.window ? d.window->viewport() : Viewport{};
    if (d.view.width > 0 && d.view.height > 0) {
        const Mat4 proj = camera.projectionMatrix(static_cast<float>(d.view.width) / static_cast<float>(d.view.height));
        d.frameViewProj = proj * camera.viewMatrix();
        d.pixelsPerUnit = std::fabs(proj.at(1, 1)) * 0.5f * static_cast<float>(d.view.height);
        // Window depth is 0.5 + 0.5 (p22 z + p23) / -z in a perspective view: its slope over
        // the distance z is 0.5 p23 / z^2, and a 24-bit buffer's step is 1 / (2^24 - 1).
        const bool perspective = proj.at(3, 3) == 0 && proj.at(3, 2) != 0 && proj.at(2, 3) != 0;
        d.depthStep = perspective ? 2.f / (std::fabs(proj.at(2, 3)) * 16777215.f) : 0.f;
    } else {
        d.pixelsPerUnit = 0;
        d.depthStep = 0;
    }
    {
        // The light as the mesh pass hands it to the shader.
        const Vec3 sky = linear(light.skyAmbient), ground = linear(light.groundAmbient);
        d.highlight = HighlightBound(camera.eyePosition(), toLightOf(light), linear(light.color) * light.intensity,
                                     (sky + ground) * 0.5f, (sky - ground) * 0.5f,
                                     light.shadows ? light.shadowStrength : 0.f);
        if (d.pixelsPerUnit > 0) d.highlight.setView(d.frameViewProj);
    }
    d.batcher.clear();
    d.particles.clear();
    d.particleBatches.clear();
    d.uiVertices.clear();
    d.uiBatches.clear();
    d.worldVertices.clear();
    d.worldBatches.clear();
    d.clipOn = false;
    d.worldOn = false;
    d.frameStats = {};
    // Only between frames, so no quad recorded this frame points at a stale glyph.
    if (d.atlasNeedsReset) {
        // The pending frame's text points into the atlas as it is.
        if (d.ready) d.finishPending();
        d.atlas.reset();
        d.atlasNeedsReset = false;
    }
}

void Renderer::drawMesh(Primitive primitive, const Mat4& model, Color color, TextureId texture, Vec2 uvOffset,
                        Vec2 uvScale, bool castShadows) {
    Impl& d = *impl_;
    if (!d.inFrame || color.a <= 0.f || static_cast<int>(primitive) >= kPrimitiveCount) return;
    MeshInstance inst;
    std::memcpy(inst.model, model.m, sizeof inst.model);
    const Vec3 lin = linear(color);
    inst.color[0] = lin.x;
    inst.color[1] = lin.y;
    inst.color[2] = lin.z;
    inst.color[3] = color.a;
    inst.uvOffset[0] = uvOffset.x;
    inst.uvOffset[1] = uvOffset.y;
    inst.uvScale[0] = uvScale.x;
    inst.uvScale[1] = uvScale.y;
    std::uint8_t detail = 0;
    const bool faceted = primitiveIsFaceted(primitive);
    if (primitiveDetailLevels(primitive) > 1 && d.pixelsPerUnit > 0) {
        // The round outline's radius on screen: the largest axis that shapes it (a cylinder's
        // length runs straight) at the centre's depth. A centre at or behind the eye keeps the
        // finest level.
        auto axis = [&model](int c) { return Vec3{model.at(0, c), model.at(1, c), model.at(2, c)}.length(); };
        float scale = std::max(axis(0), axis(2));
        if (primitive != Primitive::Cylinder) scale = std::max(scale, axis(1));
        const Mat4& vp = d.frameViewProj;
        const float w = vp.at(3, 0) * model.at(0, 3) + vp.at(3, 1) * model.at(1, 3) + vp.at(3, 2) * model.at(2, 3) +
                        vp.at(3, 3);
        if (w > 1e-4f) detail = static_cast<std::uint8_t>(roundDetailFor(0.5f * scale * d.pixelsPerUnit / w));
    }
    // A texture can darken any channel to black.
    bool highlight = !d.software || d.highlight.mayShow(primitive, inst.model, texture ? Vec3{} : lin);
    if (d.software && highlight && faceted && !texture && color.a >= 0.999f && d.depthStep > 0) {
        // An instance a quarter of the view's height across or more, on which the highlight can
        // show only in part (the floor near the bottom of the view): that part is drawn again,
        // just in front of it, with the highlight, and the instance matte. Being smaller, the
        // part comes first in the draw order, and the depth test turns the instance's pixels
        // behind it away unshaded.
        const Mat4& vp = d.frameViewProj;
        const float w = vp.at(3, 0) * model.at(0, 3) + vp.at(3, 1) * model.at(1, 3) + vp.at(3, 2) * model.at(2, 3) +
                        vp.at(3, 3);
        const float across = w > 1e-4f ? instanceExtent(inst) * d.pixelsPerUnit / w : 0.f;
        if (across >= 0.25f * static_cast<float>(d.view.height) &&
            d.highlight.highlightPatches(primitive, inst.model, lin, d.depthStep, d.patches)) {
            highlight = false;
            MeshInstance patch = inst;
            for (const auto& m : d.patches) {
                std::memcpy(patch.model, m.data(), sizeof patch.model);
                d.batcher.add(meshBatchKey(Primitive::Plane, color.a, 0, false), patch);
            }
        }
    }
    d.batcher.add(meshBatchKey(primitive, color.a, texture, castShadows, detail, highlight), inst);
}

void Renderer::drawParticles(std::span<const Particle> particles, TextureId texture) {
    Impl& d = *impl_;
    if (!d.inFrame || particles.empty()) return;
    GLuint tex = texture && d.textures.count(texture) ? texture : d.atlasTexture;
    Rect uv = tex == d.atlasTexture ? d.atlas.discUv() : Rect{0, 0, 1, 1};
    if (d.particleBatches.empty() || d.particleBatches.back().texture != tex) {
        d.particleBatches.push_back({tex, uv, static_cast<std::uint32_t>(d.particles.size()), 0});
    }
    for (const Particle& p : particles)
        d.particles.push_back({p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g, p.color.b,
                               p.color.a});
    d.particleBatches.back().count += static_cast<std::uint32_t>(particles.size());
}

void Renderer::drawQuad(const Rect& rect, Color color, TextureId texture, const Rect& uv, float rotationDegrees) {
    Impl& d = *impl_;
    if (!d.inFrame) return;
    if (texture && d.textures.count(texture))
        d.addUiQuad(texture, rect, uv, color, rotationDegrees);
    else
        d.addUiQuad(d.atlasTexture, rect, d.atlas.whiteUv(), color, rotationDegrees);
}

void Renderer::drawRoundedRect(const Rect& r, float radius, Color color) {
    Impl& d = *impl_;
    if (!d.inFrame || r.w <= 0 || r.h <= 0) return;
    radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
    if (radius < 0.5f) {
        drawQuad(r, color);
        return;
    }
    // Nine slices: quarter discs in the corners, the disc's middle column/row stretched
    // along the edges, and its opaque centre filling the middle.
    const Rect disc = d.atlas.discUv();
    const float hu = disc.w * 0.5f, hv = disc.h * 0.5f, cu = disc.x + hu, cv = disc.y + hv;
    const float x0 = r.x, x1 = r.x + radius, x2 = r.x + r.w - radius;
    const float y0 = r.y, y1 = r.y + radius, y2 = r.y + r.h - radius;
    const float iw = r.w - 2 * radius, ih = r.h - 2 * radius;
    const GLuint t = d.atlasTexture;
    d.addUiQuad(t, {x0, y0, radius, radius}, {disc.x, disc.y, hu, hv}, color);
    d.addUiQuad(t, {x2, y0, radius, radius}, {cu, disc.y, hu, hv}, color);
    d.addUiQuad(t, {x0, y2, radius, radius}, {disc.x, cv, hu, hv}, color);
    d.addUiQuad(t, {x2, y2, radius, radius}, {cu, cv, hu, hv}, color);
    if (iw > 0) {
        d.addUiQuad(t, {x1, y0, iw, radius}, {cu, disc.y, 0, hv}, color);
        d.addUiQuad(t, {x1, y2, iw, radius}, {cu, cv, 0, hv}, color);
    }
    if (ih > 0) {
        d.addUiQuad(t, {x0, y1, radius, ih}, {disc.x, cv, hu, 0}, color);
        d.addUiQuad(t, {x2, y1, radius, ih}, {cu, cv, hu, 0}, color);
    }
    if (iw > 0 && ih > 0) d.addUiQuad(t, {x1, y1, iw, ih}, {cu, cv, 0, 0}, color);
}

void Renderer::drawText(std::string_view utf8, Vec2 position, float pixelSize, Color color, TextAlign align,
                        FontStyle style) {
    Impl& d = *impl_;
    if (!d.inFrame || utf8.empty() || color.a <= 0.f) return;
    d.glyphScratch.clear();
    // On a world plane the glyphs are rasterised at a legible size and scaled to the plane.
    const float raster = d.worldOn ? std::clamp(pixelSize, kWorldTextMinRaster, kWorldTextMaxRaster) : pixelSize;
    const float k = pixelSize / raster;
    if (!layoutText(d.font(style), d.atlas, utf8, d.worldOn ? Vec2{} : position, raster, align, d.glyphScratch))
        d.atlasNeedsReset = true;
    for (const GlyphQuad& g : d.glyphScratch) {
        Rect r = g.screen;
        if (d.worldOn) r = {position.x + r.x * k, position.y + r.y * k, r.w * k, r.h * k};
        d.addUiQuad(d.atlasTexture, r, g.uv, color);
    }
}

void Renderer::setClipRect(const Rect& rect) {
    impl_->clipOn = true;
    impl_->clipRect = rect;
}

void Renderer::clearClipRect() { impl_->clipOn = false; }

void Renderer::beginWorldPlane(const Mat4& toWorld) {
    impl_->worldOn = true;
    impl_->worldMatrix = toWorld;
}

void Renderer::endWorldPlane() { impl_->worldOn = false; }

Vec2 Renderer::measureText(std::string_view utf8, float pixelSize, FontStyle style) {
    return sf::render::measureText(impl_->font(style), utf8, pixelSize);
}

void Renderer::drawParticles2D(std::span<const Particle2D> particles, TextureId texture) {
    Impl& d = *impl_;
    if (!d.inFrame) return;
    bool user = texture && d.textures.count(texture);
    GLuint tex = user ? texture : d.atlasTexture;
    Rect uv = user ? Rect{0, 0, 1, 1} : d.atlas.discUv();
    for (const Particle2D& p : particles) {
        float h = p.size * 0.5f;
        d.addUiQuad(tex, {p.position.x - h, p.position.y - h, p.size, p.size}, uv, p.color);
    }
}

void Renderer::end() {
    Impl& d = *impl_;
    if (!d.inFrame) return;
    d.inFrame = false;
    if (!d.ready || d.view.width <= 0 || d.view.height <= 0) return;

    d.uploadAtlas();
    d.batcher.finalize();
    auto instances = d.batcher.instances();
    d.frameStats.meshInstances = static_cast<int>(instances.size());

    float texelWorld = 0;
    Mat4 lightViewProj = d.lightMatrix(texelWorld);
    bool shadows = d.light.shadows && !instances.empty();
    if (shadows) {
        // The filter reads a texel around a lookup, which sits 1.5 texels off the surface.
        const TexelRect region = shadowReadRegion(d.frameViewProj, WorldBounds::of(instances), lightViewProj,
                                                  d.shadowSize, 5.f);
        d.frameStats.shadowTexels = static_cast<int>(static_cast<long>(region.x1 - region.x0) * (region.y1 - region.y0));
        if (!region.empty()) {
            // Casters that cannot reach the region are left out.
            const float toClip = 2.f / static_cast<float>(d.shadowSize);
            d.batcher.cullToShadow(lightViewProj, static_cast<float>(region.x0) * toClip - 1.f,
                                   static_cast<float>(region.y0) * toClip - 1.f,
                                   static_cast<float>(region.x1) * toClip - 1.f,
                                   static_cast<float>(region.y1) * toClip - 1.f);
            const auto casters = d.batcher.shadowInstances();
            streamBuffer(GL_ARRAY_BUFFER, d.instanceVbo, d.instanceCapacity, casters.data(),
                         casters.size() * sizeof(MeshInstance));
            d.shadowPass(lightViewProj, region);
        }
    }

    // Whole window in the bar colour, then the view (in the off-screen target when
    // anti-aliasing, else a scissored part of the window). When the view fills the window
    // there are no bars, and every one of its pixels is written again below (cleared, or
    // covered by the filter's or the resolve's copy), so the window is not cleared twice.
    const Viewport& v = d.view;
    const int glY = d.drawableH - (v.y + v.height);
    const bool bars = d.bindWindow(v, d.drawableW, d.drawableH);
    // A frame pending from before a resize would land in the wrong place: it is left out.
    const Impl::Finish& last = d.pending;
    if (last.on && (last.drawableW != d.drawableW || last.drawableH != d.drawableH || last.view.x != v.x ||
                    last.view.y != v.y || last.view.width != v.width || last.view.height != v.height))
        d.pending.on = false;
    const bool offscreen = d.ensureTarget(v.width, v.height);
    const bool filtered = !offscreen && d.ensureEdgeTarget(v.width, v.height);
    if (filtered) {
        // The frame before goes into the window now, while this one's view is recorded.
        if (d.pending.on) {
            d.finishPending();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, d.drawableW, d.drawableH);
        } else if (!d.windowHoldsFrame) {
            // Nothing to show yet (the first frame, or the first after a resize): a blank one.
            const Color& bar = d.config.letterboxColor;
            glClearColor(bar.r, bar.g, bar.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            glScissor(v.x, glY, v.width, v.height);
            glClearColor(d.clear.r, d.clear.g, d.clear.b, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        d.windowHoldsFrame = false;
    } else {
        d.pending.on = false;
        if (bars) {
            const Color& bar = d.config.letterboxColor;
            glClearColor(bar.r, bar.g, bar.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
    if (offscreen || filtered) {
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? d.msaaFbo : d.edgeTargets[d.edgeNext].fbo);
        glViewport(0, 0, v.width, v.height);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.x, glY, v.width, v.height);
        glViewport(v.x, glY, v.width, v.height);
    }
    // The clear colour's luma goes with it where the view keeps luma in alpha, and the 3D
    // passes blend by their second output there.
    glClearColor(d.clear.r, d.clear.g, d.clear.b,
                 Impl::kLumaAlpha ? 0.299f * d.clear.r + 0.587f * d.clear.g + 0.114f * d.clear.b : 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (Impl::kLumaAlpha)
        glBlendFunc(GL_SRC1_ALPHA, GL_ONE_MINUS_SRC1_ALPHA);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    const Mat4 viewMatrix = d.camera.viewMatrix();
    const Mat4 viewProj = d.camera.projectionMatrix(aspect) * viewMatrix;
    ViewCover cover(viewProj);
    if (!instances.empty()) {
        d.batcher.cullToView(viewProj);
        const auto seen = d.batcher.viewInstances();
        streamBuffer(GL_ARRAY_BUFFER, d.viewInstanceVbo, d.viewInstanceCapacity, seen.data(),
                     seen.size() * sizeof(MeshInstance));
        d.meshPass(viewProj, lightViewProj, texelWorld * 1.5f, shadows);
        if (filtered) cover.addInstances(seen);
    }
    if (filtered) {
        for (const WorldUiVertex& w : d.worldVertices) cover.addPoint({w.x, w.y, w.z});
        // A particle is a camera-facing square of side `size` about its centre.
        for (const ParticleInstance& p : d.particles) {
            const float r = p.size * 0.7072f;
            cover.addBox({p.x, p.y, p.z}, {r, r, r});
        }
    }
    d.worldUiPass(viewProj);
    d.particlePass(viewMatrix, viewProj);
    if (filtered) {
        // Finished by the next end(): the view, its cover and the interface are kept.
        Impl::Finish& f = d.pending;
        f.on = true;
        f.target = d.edgeNext;
        d.edgeNext ^= 1;
        f.view = v;
        f.drawableW = d.drawableW;
        f.drawableH = d.drawableH;
        f.clear = d.clear;
        // The filter reads a pixel's diagonal neighbours, so a pixel two away from
        // everything drawn keeps the clear colour; the rest is rounding room.
        f.cover = cover.pixels(v.width, v.height, 4);
        std::swap(f.uiVertices, d.uiVertices);
        std::swap(f.uiBatches, d.uiBatches);
        // Leaving the target hands its view to the rasteriser threads now.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFlush();
    } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        d.uiPass(offscreen, v, d.drawableH, d.uiVertices, d.uiBatches);
    }

    glDisable(GL_SCISSOR_TEST);
    if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
        glBlitFramebuffer(0, 0, v.width, v.height, 0, 0, v.width, v.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, v.width, v.height, v.x, glY, v.x + v.width, glY + v.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
    d.frameDrawn = true;
    d.stats = d.frameStats;
}

bool Renderer::screenshot(const std::string& path) {
    Impl& d = *impl_;
    if (!d.ready || !d.frameDrawn || d.drawableW <= 0 || d.drawableH <= 0) return false;
    d.finishPending();
    Image img;
    img.width = d.drawableW;
    img.height = d.drawableH;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // The window is opaque; blending leaves partial alpha in the buffer.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    flipRows(img);
    return writePng(path, img);
}

TextureId Renderer::createTexture(int width, int height, const std::uint8_t* rgba, TextureFilter filter) {
    Impl& d = *impl_;
    if (!d.ready || width <= 0 || height <= 0 || !rgba) return 0;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const bool linear = filter == TextureFilter::Linear;
    if (linear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    // Repeat so uv offsets and scales tile (belts, floors).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t);
        return 0;
    }
    d.textures.insert(t);
    return t;
}

TextureId Renderer::loadTexture(const std::string& path, TextureFilter filter) {
    Image img;
    if (!loadImage(path, img)) return 0;
    return createTexture(img.width, img.height, img.rgba.data(), filter);
}

void Renderer::destroyTexture(TextureId texture) {
    Impl& d = *impl_;
    auto it = d.textures.find(texture);
    if (it == d.textures.end()) return;
    // The pending frame's interface may still draw with it.
    d.finishPending();
    GLuint t = texture;
    glDeleteTextures(1, &t);
    d.textures.erase(it);
}

Vec2 Renderer::viewSize() const {
    const Impl& d = *impl_;
    Viewport v = d.inFrame || !d.window ? d.view : d.window->viewport();
    return {static_cast<float>(v.width), static_cast<float>(v.height)};
}

const FrameStats& Renderer::stats() const { return impl_->stats; }

int Renderer::msaaSamples() const {
    const Impl& d = *impl_;
    return d.aa == AntiAliasing::Multisample && d.samples > 1 && !d.msaaBroken ? d.samples : 0;
}

AntiAliasing Renderer::antiAliasing() const {
    const Impl& d = *impl_;
    if (d.aa == AntiAliasing::Multisample && d.msaaBroken) return AntiAliasing::Off;
    if (d.aa == AntiAliasing::EdgeFilter && d.edgeBroken) return AntiAliasing::Off;
    return d.aa;
}

std::string Renderer::deviceInfo() const {
    if (!impl_->ready) return {};
    auto str = [](GLenum e) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "?");
    };
    return str(GL_VENDOR) + " / " + str(GL_RENDERER) + " / " + str(GL_VERSION);
}

}  // namespace sf::render
