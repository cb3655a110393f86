/*
 * Draws a scene frame by frame with OpenGL and runs the loop that paces those frames. BeginRender
 * gathers enabled renderers, effects and the sun into a FrameView reused between frames, hands
 * that view to the passes in a fixed order (shadow map, opaque, blob shadows, sky, transparent,
 * effects) and then opens the UI painter. The passes share GL state through the view and through
 * Impl, which caches buffers, textures and programs, so a pass that binds something of its own
 * must clear what the view remembers. EndFrame flushes the UI, takes captures and swaps last.
 */
#include "engine/render/RenderSystem.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <unordered_map>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneScale.h"
#include "engine/render/Shaders.h"
#include "engine/render/StockImages.h"
#include "engine/render/UiModel.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {


// The GL buffers made from one mesh, current while source still leads to that mesh and version
// equals its Version(). The pointer is weak so that the cache does not keep a dropped mesh alive.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::weak_ptr<Mesh> source;
    std::uint32_t version = 0;
    // Counts of vertices and indices, not bytes, that the buffers were last filled with.
    std::size_t vertexCapacity = 0, indexCapacity = 0;
};

// Nine packed floats, 36 bytes: position, texture coordinate, colour. The attribute offsets set
// for dynVao in the constructor (0, 12 and 20 bytes) depend on this order.
struct ColouredVertex {
    float x, y, z, u, v, r, g, b, a;
};

// Uniform locations of the lit program.
struct LitProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, lightViewProj, texST, texture, shadowMap, color, lit, shadows, shadowStrength,
        cutoff, gloss, lightDir, lightColor, ambient, cameraPos, fogColor, fogDensity, shadowTexel, shadowTaps;
    // Runs after id is set. GL answers -1 for a name the linked program does not use and ignores
    // uploads to -1, so a uniform that drops out of the shader needs no test where it is set.
    void Locate() {
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel");
        viewProj = u("uViewProj");
        normalMatrix = u("uNormalMatrix");
        lightViewProj = u("uLightViewProj");
        texST = u("uTexST");
        texture = u("uTexture");
        shadowMap = u("uShadowMap");
        color = u("uColor");
        lit = u("uLit");
        shadows = u("uShadows");
        shadowStrength = u("uShadowStrength");
        cutoff = u("uCutoff");
        gloss = u("uGloss");
        lightDir = u("uLightDir");
        lightColor = u("uLightColor");
        ambient = u("uAmbient");
        cameraPos = u("uCameraPos");
        fogColor = u("uFogColor");
        fogDensity = u("uFogDensity");
        shadowTexel = u("uShadowTexel");
        shadowTaps = u("uShadowTaps");
    }
};


// Normals need the inverse transpose of the model matrix: under a scale of (2, 1, 1) a normal's x
// has to halve where positions double, or it would no longer stand upright on a slanted face. The
// result is not brought to unit length.
void Normal3x3(const Matrix4x4& model, float out[9]) {
    const Matrix4x4 n = model.Inverse().Transposed();
    // Written column by column, as glUniformMatrix3fv reads it with transpose off: out[3] is row 0
    // of column 1. Taking the upper 3x3 leaves the translation out.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.At(r, c);
}

}  // namespace

// Holds the GL objects the passes share. It is created and destroyed with the renderer, and the GL
// context has to be current both times.
struct RenderSystem::Impl {
    gl::TextureCache textures;
    std::unique_ptr<GlUiPainter> painter;
    LitProgram lit;
    GLuint shadowProgram = 0, skyProgram = 0, colouredProgram = 0;
    GLint shadowMvp = -1, skyInvVp = -1, skyCam = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1, skyUseTex = -1, skyTex = -1;
    GLint colouredMatrix = -1, colouredTex = -1;
    GLuint skyVao = 0, skyVbo = 0;
    // One vertex array and buffer, refilled by each DrawColoured call.
    GLuint dynVao = 0, dynVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // Side of the shadow map in texels, zero until EnsureShadowMap has run; OpaquePass divides by
    // it.
    int shadowSize = 0;
    // Keyed by address. Upload hands out pointers to the values, which unordered_map keeps in
    // place as other meshes are added; only erasing an entry ends them.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    ImageRef softCircle, shadowPatch;
    // Working lists kept between draws to save allocations. Their users clear or resize them
    // before filling.
    std::vector<ColouredVertex> scratch;
    std::vector<std::uint32_t> particleOrder;
    std::vector<float> particleDepth;

    bool programsBuilt = false;

    // The world's programs, built before the first frame that draws the world: a start whose
    // first frames are a loading screen compiles only the UI's.
    void BuildScenePrograms() {
        if (programsBuilt) return;
        // Set before building, so a shader that fails is reported once and not compiled again on
        // each frame.
        programsBuilt = true;
        lit.id = gl::Program("lit", gl::kLitVertex, gl::kLitFragment);
        lit.Locate();
        shadowProgram = gl::Program("shadow", gl::kShadowVertex, gl::kShadowFragment);
        // The uniform is an array of matrices. The location of its name is that of element 0, from
        // which ShadowPass uploads a whole batch.
        shadowMvp = glGetUniformLocation(shadowProgram, "uLightMVP");
        skyProgram = gl::Program("sky", gl::kSkyVertex, gl::kSkyFragment);
        skyInvVp = glGetUniformLocation(skyProgram, "uInvViewProj");
        skyCam = glGetUniformLocation(skyProgram, "uCameraPos");
        skyTop = glGetUniformLocation(skyProgram, "uTop");
        skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
        skyBottom = glGetUniformLocation(skyProgram, "uBottom");
        skyUseTex = glGetUniformLocation(skyProgram, "uUseTexture");
        skyTex = glGetUniformLocation(skyProgram, "uTexture");
        colouredProgram = gl::Program("coloured", gl::kColouredVertex, gl::kColouredFragment);
        colouredMatrix = glGetUniformLocation(colouredProgram, "uMatrix");
        colouredTex = glGetUniformLocation(colouredProgram, "uTexture");
        if (!lit.id || !shadowProgram || !skyProgram || !colouredProgram)
            Log::Error("RenderSystem: a shader failed to build; parts of the scene will be missing");
    }

    ~Impl() {
        for (auto& [k, m] : meshes) Release(m);
        // No test for zero here: glDeleteBuffers and glDeleteVertexArrays ignore the name 0.
        GLuint buffers[2] = {skyVbo, dynVbo};
        glDeleteBuffers(2, buffers);
        GLuint arrays[2] = {skyVao, dynVao};
        glDeleteVertexArrays(2, arrays);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        for (GLuint p : {lit.id, shadowProgram, skyProgram, colouredProgram})
            if (p) glDeleteProgram(p);
        // The painter was constructed with the texture cache, so it goes before the cache is
        // emptied.
        painter.reset();
        textures.Clear();
    }

    // Resets the entry to its empty state after deleting, so that Upload sees a zero vao and
    // builds it anew. The map entry itself stays.
    static void Release(GpuMesh& m) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        m = GpuMesh{};
    }

    // Returns the mesh's GPU buffers, sending the data again only when the mesh is new or its
    // version has changed. Null tells the caller to skip the mesh. After an upload the vertex
    // array binding is 0.
    GpuMesh* Upload(const MeshRef& mesh) {
        if (!mesh || mesh->vertices.empty() || mesh->indices.empty()) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        // The key is only an address, and the memory of a freed mesh may have gone to a new one.
        // If the weak pointer does not lead to this very mesh, the buffers belong to the old one
        // and are dropped, even if the version numbers happen to agree.
        if (g.vao && g.source.lock() != mesh) Release(g);
        if (g.vao && g.version == mesh->Version()) return &g;
        if (!mesh->IsValid()) {
            // Normals or uvs missing or short: draw what is there rather than reading past it.
            if (g.version != mesh->Version()) Log::Warning("Renderer: mesh '" + mesh->name + "' has inconsistent arrays; not drawn");
            g.source = mesh;
            g.version = mesh->Version();
            return nullptr;
        }
        // The vertex array records the attribute layout and the index buffer, so this is done once
        // per entry; later uploads bind the array and refill.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            // Interleaved layout of 8 floats, 32 bytes a vertex: position at byte 0, normal at 12,
            // uv at 24.
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(6 * sizeof(float)));
        } else {
            glBindVertexArray(g.vao);
            // Binding the vertex array brings its index buffer back but not GL_ARRAY_BUFFER, which
            // is not part of that state.
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        std::vector<float> data;
        data.reserve(mesh->vertices.size() * 8);
        // Normals and uvs are read by vertex index; the IsValid test above is what makes that
        // allowed.
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
            const Vector3& p = mesh->vertices[i];
            const Vector3& n = mesh->normals[i];
            const Vector2& t = mesh->uv[i];
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
        }
        const GLenum usage = mesh->dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        // A dynamic mesh with an unchanged vertex count is overwritten in its existing store,
        // while a new count or a static mesh gets a new store. A fresh entry has capacity 0 and so
        // takes the allocating branch.
        if (mesh->dynamic && g.vertexCapacity == mesh->vertices.size())
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
        else
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
        g.vertexCapacity = mesh->vertices.size();
        // The same rule for indices, by their own count: a dynamic mesh going from 100 to 120
        // vertices with the same 300 indices reallocates only its vertex buffer.
        if (!mesh->dynamic || g.indexCapacity != mesh->indices.size()) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                         mesh->indices.data(), usage);
            g.indexCapacity = mesh->indices.size();
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                            mesh->indices.data());
        }
        // Unbound so that a later index buffer binding is not recorded in this mesh's vertex
        // array.
        glBindVertexArray(0);
        g.source = mesh;
        g.version = mesh->Version();
        return &g;
    }

    // Erases map entries, so it must not run while a pass holds pointers from Upload; EndFrame
    // calls it after the swap. A mesh in the last frame's pending list is still held by that list
    // and survives until the view restarts.
    void PurgeMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                Release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        textures.Purge();
    }

    // Makes or resizes the depth texture and its framebuffer; asking for the present size returns
    // at once. It leaves framebuffer 0 bound, so a caller binds shadowFbo itself before drawing
    // into it.
    void EnsureShadowMap(int size) {
        if (shadowTex && shadowSize == size) return;
        if (!shadowTex) glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Compare mode turns a lookup into a depth test against the reference the shader passes: 1
        // where the reference is at most the stored depth, 0 behind it. With linear filtering GL
        // can blend the results of neighbouring texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // There is no colour attachment, so the draw and read buffers are set to none; some GL
        // versions otherwise call the framebuffer incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Warning("Renderer: shadow map framebuffer incomplete");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowSize = size;
    }

    // Streams coloured triangles (particles, trails) through one buffer.
    void DrawColoured(const std::vector<ColouredVertex>& v, GLuint texture, const Matrix4x4& viewProj) {
        // Blending, depth and culling are the caller's to set. The program, unit 0's texture and
        // the vertex array are replaced here, so lit drawing afterwards has to restore its program
        // and forget v.bound and v.boundVao.
        if (v.empty()) return;
        glUseProgram(colouredProgram);
        glUniformMatrix4fv(colouredMatrix, 1, GL_FALSE, viewProj.m);
        glUniform1i(colouredTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
        // Giving the buffer a new store on each call lets the driver keep the old contents for
        // draws still in flight instead of waiting for them.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(ColouredVertex)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
        glBindVertexArray(0);
    }
};

// Registers with the current engine, if there is one, and creates the GL objects that do not need
// the world's shaders. The window's GL context has to be current already.
RenderSystem::RenderSystem(Window& window)
    : impl_(std::make_unique<Impl>()), window_(window), engine_(Engine::CurrentOrNull()) {
    if (engine_) {
        if (engine_->Get<RenderSystem>()) Log::Warning("RenderSystem: a second renderer replaces the first");
        engine_->Provide<RenderSystem>(this);
    }
    // On a CPU rasteriser the shadow pass costs as much as the scene: patches under the figures
    // and the ball instead (and a smaller map, should a caller ask for one), and no texel reads
    // beyond trilinear filtering's eight.
    if (window.SoftwareGl()) {
        shadowMapSize = 1024;
        shadowMethod = ShadowMethod::Blobs;
        impl_->textures.maxAnisotropy = 1.0f;
    }
    impl_->textures.cpuMipmaps = window.SoftwareGl();
    Impl& r = *impl_;

    // In clip space the long edge from (3,-1) to (-1,3) passes through (1,1), so this one triangle
    // covers the whole visible square from -1 to 1, with no diagonal seam.
    const float tri[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};  // one triangle over the screen
    glGenVertexArrays(1, &r.skyVao);
    glGenBuffers(1, &r.skyVbo);
    glBindVertexArray(r.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), reinterpret_cast<void*>(0));

    glGenVertexArrays(1, &r.dynVao);
    glGenBuffers(1, &r.dynVbo);
    glBindVertexArray(r.dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.dynVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColouredVertex), reinterpret_cast<void*>(0));
    // Location 1 carries normals in the mesh layout. These vertices have none, so it stays
    // disabled and the texture coordinate keeps location 2.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ColouredVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(ColouredVertex), reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    r.painter = std::make_unique<GlUiPainter>(r.textures);
    // The callback captures this, so the renderer has to stay at its address for as long as the
    // painter can call it.
    r.painter->modelDrawer = [this](const UiModelDraw& draw) { DrawUiModel(draw); };
    r.softCircle = StockImages::SoftCircle(64);
    r.shadowPatch = StockImages::ShadowPatch(64);
}

// Builds on a reference first and takes ownership afterwards. The window lives on the heap, so
// moving the pointer leaves window_ valid.
RenderSystem::RenderSystem(std::unique_ptr<Window> window) : RenderSystem(*window) {
    ownedWindow_ = std::move(window);
}

// Null when there is no engine or no renderer is registered with it.
RenderSystem* RenderSystem::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Get<RenderSystem>() : nullptr;
}

GlUiPainter& RenderSystem::Painter() { return *impl_->painter; }

void RenderSystem::PrepareTexture(const ImageRef& image) {
    if (image) impl_->textures.Get(image, true);
}

void RenderSystem::PollInput() {
    Engine* engine = Engine::CurrentOrNull();
    // The game's wish about the display sleeping, applied when it changes.
    if (engine) {
        const bool keepOn = engine->screenSleepTimeout == SleepTimeout::NeverSleep;
        if (keepOn != window_.KeepScreenOn()) window_.SetKeepScreenOn(keepOn);
    }
    window_.PollEvents(engine);
}

// Sky, fog and ambient light belong to a scene, so they are reset here instead of carrying over
// into the next one.
void RenderSystem::SceneUnloading(Scene&) { RenderSettings::Reset(); }

// One sub-mesh with its material, where it stands and how far from the camera.
struct RenderSystem::DrawItem {
    // Points into FrameView::models, or into a UiModelDraw part; that owner must not move its
    // matrices while the item is in use.
    const Matrix4x4* model = nullptr;
    Matrix4x4 modelValue;
    GpuMesh* mesh = nullptr;
    const Mesh* source = nullptr;
    const Material* material = nullptr;
    Mesh::SubMesh sub;
    bool receiveShadows = true;
    // Measured to the object's origin, not to its nearest surface. The transparent sort reads it.
    float distance = 0;
};

// What one frame draws and from where, shared by its passes.
struct RenderSystem::FrameView {
    int width = 0, height = 0;
    const RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
    Vector3 camPos;
    Matrix4x4 viewProj;
    // From the lists of what is enabled: each renderer with its mesh, the draw items by kind.
    struct Pending {
        MeshRenderer* renderer;
        MeshRef mesh;
        // Set by the gather once the mesh is on the GPU: its world matrix and buffers, and
        // the shape the shadow pass draws for it with its index count.
        const Matrix4x4* model = nullptr;
        GpuMesh* gpu = nullptr;
        // Null when the mesh or its separate caster shape could not be uploaded; ShadowPass then
        // skips the entry. Without a separate caster these are the same buffers as gpu.
        GpuMesh* shadowGpu = nullptr;
        std::uint32_t shadowIndices = 0;
    };
    std::vector<Pending> pending;
    // Pointers into pending, which must not grow once ShadowPass has filled this.
    std::vector<const Pending*> casters;  // the shadow pass's, by shape
    std::vector<Matrix4x4> models;
    std::vector<DrawItem> opaque, transparent;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<TrailRenderer*> trails;
    std::vector<const BlobShadow*> blobs;
    // Null when no light is active; lightColor then stays black and ambient light is all there is.
    const Light* sun = nullptr;
    // The sun, as the shadow pass leaves it for the others.
    Matrix4x4 lightViewProj;
    // True only once ShadowPass draws a map in this frame. With the blob method it stays false,
    // and DrawMeshes then sets uShadows to 0.
    bool shadows = false;
    Vector3 lightDir{0, -1, 0};
    Color lightColor = Color::Black();
    // DrawMeshes skips the material setup while this matches. Code that changes blending, culling,
    // unit 0's texture or the program on its own has to set it to null, and boundVao to 0 if it
    // binds another vertex array.
    const Material* bound = nullptr;  // the material the lit program has now
    GLuint boundVao = 0;              // the vertex array the lit passes have bound now

    // A fresh view that keeps the room of this one's lists, so a frame does not allocate them.
    void Restart() {
        // The scalars get their defaults from fresh, and the lists keep their capacity through the
        // swaps. A list added to FrameView needs a swap here to keep its storage and then a clear,
        // or last frame's entries would be drawn again.
        FrameView fresh;
        fresh.pending.swap(pending);
        fresh.casters.swap(casters);
        fresh.models.swap(models);
        fresh.opaque.swap(opaque);
        fresh.transparent.swap(transparent);
        fresh.particleSystems.swap(particleSystems);
        fresh.trails.swap(trails);
        fresh.blobs.swap(blobs);
        *this = std::move(fresh);
        pending.clear();
        casters.clear();
        models.clear();
        opaque.clear();
        transparent.clear();
        particleSystems.clear();
        trails.clear();
        blobs.clear();
    }
};

// Withdraws only its own registration, since a second renderer may have taken the slot. The engine
// can be gone before the renderer, hence IsAlive before engine_ is used.
RenderSystem::~RenderSystem() {
    if (Engine::IsAlive(engine_) && engine_->Get<RenderSystem>() == this) engine_->Provide<RenderSystem>(nullptr);
}

void RenderSystem::BeginRender() {
    Impl& r = *impl_;
    stats_ = Stats{};
    // The painter's counts are those of the frame before, as this frame's UI has yet to be drawn.
    stats_.uiQuads = r.painter->QuadsLastFrame();
    stats_.uiDrawCalls = r.painter->DrawCallsLastFrame();
    stats_.uiUploads = r.painter->UploadsLastFrame();
    stats_.uiAtlasCopies = r.painter->AtlasCopiesLastFrame();
    stats_.uiAtlasPages = r.painter->AtlasPages();
    if (!frame_) frame_ = std::make_unique<FrameView>();
    FrameView& v = *frame_;
    v.Restart();
    v.width = window_.Width();
    v.height = window_.Height();
    v.settings = &RenderSettings::Current();
    v.camera = Camera::Main();
    v.camPos = v.camera ? v.camera->GetTransform().Position() : Vector3{};
    // A full-screen panel of this window's UI (a loading screen) hides the world: on the
    // panel's first frame it is not drawn, so a start or a scene change shows the panel at once.
    UiSystem* ui = UiSystem::CurrentOrNull();
    // An opaque picture over the whole screen (a menu's backdrop) hides it on every frame.
    const bool ours = v.camera && ui && ui->drawInEndRender && Canvas::Painter() == r.painter.get();
    // Both kinds of cover include the camera test through ours, which is why the covered branch
    // below reads v.camera without testing it.
    const bool firstUnderCover = ours && ui->SkipUnderCover();
    const bool underBackdrop = ours && !firstUnderCover && ui->WorldHidden();
    const bool covered = firstUnderCover || underBackdrop;
    // Under a cover the lists stay empty and no mesh is uploaded.
    if (!covered) Gather(v);
    // Behind a backdrop the world's shaders are still built, so the next scene's first frame
    // does not wait for them.
    if (underBackdrop) r.BuildScenePrograms();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, v.width, v.height);
    // glClear obeys the scissor and the write masks, and DrawUiModel ends with depth writes off,
    // so all of these are opened before the first clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!v.camera) {
        // No camera renders: a dark screen under the UI, as a player would see a missing view.
        glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // Ray casts through the screen keep the window's size; only the drawing is scaled.
        Camera::SetScreenSize(v.width, v.height);
        v.viewProj = v.camera->ProjectionMatrix() * v.camera->ViewMatrix();
    }
    if (covered) {
        glClearColor(v.camera->backgroundColor.r, v.camera->backgroundColor.g, v.camera->backgroundColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (v.camera) {
        r.BuildScenePrograms();
        ShadowPass(v);
        // After the shadow map, which binds the window's framebuffer again when it is done.
        const int fullWidth = v.width, fullHeight = v.height;
        // Created the first time a scale below 1 is asked for and kept from then on, so Begin is
        // asked on each later frame whether it applies. It is handed v.width and v.height, which
        // is why the full size is saved and put back before the UI opens.
        if (renderScale < 0.999f && !sceneScale_) sceneScale_ = std::make_unique<SceneScale>();
        const bool scaled = sceneScale_ && sceneScale_->Begin(fullWidth, fullHeight, renderScale, v.width, v.height);
        const Color bg = v.camera->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Comes before TransparentPass not only for depth: it also sorts the transparent list and
        // sets the per-frame uniforms that pass draws with.
        OpaquePass(v);
        BlobShadowPass(v);
        // The sky after the opaque surfaces and behind them: only the pixels they leave open
        // run its shader (a stadium leaves few), which a CPU rasteriser feels.
        SkyPass(v);
        TransparentPass(v);
        EffectsPass(v);
        // The effects end with depth writes off and blending on, and the lit passes made clockwise
        // faces the front; all three are put back for what follows.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glFrontFace(GL_CCW);
        if (scaled) sceneScale_->End(fullWidth, fullHeight);
        v.width = fullWidth;
        v.height = fullHeight;
    }

    // --- the UI pass opens ---
    r.painter->borderScale = std::min(static_cast<float>(v.width) / 640.0f, static_cast<float>(v.height) / 960.0f);
    r.painter->Begin(v.width, v.height);
}

// What is visible, from the engine's lists of enabled renderers, effects and lights: no walk
// of the object tree.
void RenderSystem::Gather(FrameView& v) {
    Impl& r = *impl_;
    Engine& engine = Engine::Current();
    for (MeshRenderer* mr : engine.Enabled<MeshRenderer>()) {
        if (mr->IsDestroyPending() || !mr->GetGameObject().ActiveInHierarchy()) continue;
        // The reference copied into pending keeps the mesh alive until the next Restart, even if
        // the filter drops it meanwhile.
        if (auto* mf = mr->GetGameObject().GetComponent<MeshFilter>(); mf && mf->mesh) v.pending.push_back({mr, mf->mesh});
    }
    for (ParticleSystem* ps : engine.Enabled<ParticleSystem>())
        if (!ps->IsDestroyPending() && ps->GetGameObject().ActiveInHierarchy() && ps->ParticleCount() > 0)
            v.particleSystems.push_back(ps);
    // A ribbon needs two points to have a segment, and EffectsPass divides by the number of points
    // less one.
    for (TrailRenderer* tr : engine.Enabled<TrailRenderer>())
        if (!tr->IsDestroyPending() && tr->GetGameObject().ActiveInHierarchy() && tr->Points().size() >= 2)
            v.trails.push_back(tr);
    for (const Light* l : engine.Enabled<Light>())
        if (!l->IsDestroyPending() && l->GetGameObject().ActiveInHierarchy()) {
            // The first active light becomes the sun; further lights are not used.
            v.sun = l;
            break;
        }
    // Blobs are gathered only with a sun, and BlobShadowPass relies on that when it reads v.sun.
    if (shadowMethod == ShadowMethod::Blobs && shadowsEnabled && v.sun && v.sun->shadows)
        for (const BlobShadow* b : engine.Enabled<BlobShadow>()) {
            if (b->IsDestroyPending() || !b->GetGameObject().ActiveInHierarchy()) continue;
            // Under what is drawn only: a hidden ball (a replay's ghost flies instead) throws none.
            const MeshRenderer* drawn = b->GetGameObject().GetComponent<MeshRenderer>();
            // An object without a MeshRenderer of its own still throws a patch; only a disabled
            // one takes it away.
            if (drawn && !drawn->IsEnabled()) continue;
            v.blobs.push_back(b);
        }
    // Pending and DrawItem keep pointers to the elements, so the vector must not reallocate while
    // it fills. At most one matrix is added per pending entry, which makes this size enough.
    v.models.reserve(v.pending.size());
    for (FrameView::Pending& p : v.pending) {
        const Matrix4x4 world = p.renderer->GetTransform().LocalToWorldMatrix();
        // The translation column of the matrix: detail and sorting go by the object's origin, not
        // by its bounds.
        const Vector3 centre{world.At(0, 3), world.At(1, 3), world.At(2, 3)};
        const float distance = Vector3::Distance(centre, v.camPos);
        const MeshRef& caster = p.mesh->shadowCaster;  // held by the mesh the filter holds
        const Mesh* full = p.mesh.get();
        // Materials are matched to sub-meshes by index, so the low detail mesh is taken only if it
        // has as many sub-meshes. With lowDetailDistance 40, an object exactly 40 away already
        // swaps. A separate shadow caster was read from the full mesh above and does not change
        // with the swap.
        if (full->lowDetail && distance >= full->lowDetailDistance && full->lowDetail->SubMeshCount() == full->SubMeshCount())
            p.mesh = full->lowDetail;
        GpuMesh* gm = r.Upload(p.mesh);
        if (!gm) continue;
        p.shadowGpu = caster ? r.Upload(caster) : gm;
        p.shadowIndices = p.shadowGpu ? static_cast<std::uint32_t>((caster ? caster : p.mesh)->indices.size()) : 0;
        v.models.push_back(world);
        const Matrix4x4* model = &v.models.back();
        p.model = model;
        p.gpu = gm;
        // At least slot 0 is asked for, and slots without a material are skipped. A mesh whose
        // slots are all empty is uploaded but adds no draw item.
        const int count = std::max(p.renderer->MaterialCount(), 1);
        for (int i = 0; i < count; ++i) {
            const Material* mat = p.renderer->SharedMaterial(i);
            if (!mat) continue;
            DrawItem item;
            item.model = model;
            item.mesh = gm;
            item.source = p.mesh.get();
            item.material = mat;
            item.sub = p.mesh->GetSubMesh(i);
            item.receiveShadows = p.renderer->receiveShadows && mat->receiveShadows;
            item.distance = distance;
            (mat->IsTransparent() ? v.transparent : v.opaque).push_back(item);
        }
        ++stats_.meshes;
    }
}

// The sun's shadow map.
void RenderSystem::ShadowPass(FrameView& v) {
    // Leaves the sun's direction and colour in the view for either shadow method, as the lit and
    // blob passes need them; only the map method goes on to draw depth.
    Impl& r = *impl_;
    const Vector3 camPos = v.camPos;
    const Light* sun = v.sun;
    const Transform& camT = v.camera->GetTransform();
    const int width = v.width, height = v.height;
    Matrix4x4& lightViewProj = v.lightViewProj;
    bool& shadows = v.shadows;
    Vector3& lightDir = v.lightDir;
    Color& lightColor = v.lightColor;
    const std::vector<FrameView::Pending>& pending = v.pending;
    if (sun) {
        lightDir = sun->Direction().Normalized();
        // A light without a usable direction comes out near zero length. Straight down is used
        // instead, so that the rotation and projections built from it stay defined.
        if (lightDir.SqrMagnitude() < 0.5f) lightDir = {0, -1, 0};
        lightColor = sun->color * sun->intensity;
    }
    // Done even when no map will be drawn, because OpaquePass divides by shadowSize and binds
    // shadowTex in any case.
    r.EnsureShadowMap(std::clamp(shadowMapSize, 256, 8192));
    if (shadowMethod == ShadowMethod::Blobs) {
        stats_.shadows = sun && sun->shadows && shadowsEnabled;
        return;
    }
    if (sun && sun->shadows && shadowsEnabled && r.shadowProgram) {
        shadows = true;
        // The map covers a box 2 * radius wide, centred radius ahead of the camera. With
        // shadowDistance 60 the radius is 30, so along the view it spans from the camera to 60
        // ahead.
        const float radius = std::max(1.0f, sun->shadowDistance * 0.5f);
        Vector3 centre = camPos + camT.Forward() * radius;
        // The up vector must not be parallel to the light, so a sun within about 8 degrees of the
        // vertical uses Forward instead.
        const Quaternion rot = Quaternion::LookRotation(lightDir, std::fabs(lightDir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
        // Snap the centre to whole shadow texels in the light's plane: no crawling edges
        // as the camera drifts.
        const Matrix4x4 lightRot = Matrix4x4::TRS(Vector3::Zero(), rot, Vector3::One());
        const Matrix4x4 lightRotInv = lightRot.Inverse();
        Vector3 local = lightRotInv.MultiplyPoint3x4(centre);
        // World size of one texel: radius 30 on a 1024 map gives 60 / 1024, about 0.0586. A local
        // x of 1.0 then snaps to 17 texels, about 0.996. z runs along the light and does not shift
        // the texel grid, so it is left alone.
        const float texel = radius * 2.0f / static_cast<float>(r.shadowSize);
        local.x = std::floor(local.x / texel) * texel;
        local.y = std::floor(local.y / texel) * texel;
        centre = lightRot.MultiplyPoint3x4(local);
        const float depth = radius * 4.0f;
        // The light's eye stands half the depth behind the centre. With radius 30 the depth is 120
        // and the eye is 60 back, so casters up to 60 towards the sun from the centre are still
        // inside the volume.
        const Matrix4x4 lightView = Matrix4x4::TRS(centre - lightDir * depth * 0.5f, rot, Vector3::One()).Inverse();
        lightViewProj = Matrix4x4::Orthographic(-radius, radius, -radius, radius, 0.0f, depth) * lightView;

        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
        glViewport(0, 0, r.shadowSize, r.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths away from the light, more so on slanted faces, so that a
        // surface does not shadow itself through rounding.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(r.shadowProgram);
        // Casters of one shape go in one draw, up to the program's array of matrices.
        std::vector<const FrameView::Pending*>& casters = v.casters;
        for (const FrameView::Pending& p : pending) {
            if (!p.renderer->castShadows) continue;
            // The first material decides for the whole mesh, because the shape is drawn in one
            // piece without regard to sub-meshes.
            const Material* mat = p.renderer->SharedMaterial(0);
            if (!mat || !mat->castShadows || mat->IsTransparent()) continue;
            if (!p.shadowGpu || !p.shadowGpu->vao || p.shadowIndices == 0) continue;
            casters.push_back(&p);
        }
        // The order of the addresses has no meaning; sorting just brings equal shapes next to each
        // other for the loop below.
        std::stable_sort(casters.begin(), casters.end(),
                         [](const FrameView::Pending* a, const FrameView::Pending* b) { return a->shadowGpu < b->shadowGpu; });
        float mvps[gl::kMaxInstances * 16];
        for (std::size_t i = 0; i < casters.size();) {
            const FrameView::Pending& first = *casters[i];
            int n = 0;
            // Takes neighbours of the same shape until the matrix array is full. If kMaxInstances
            // were 16, 40 copies would go in draws of 16, 16 and 8. The first entry matches
            // itself, so n is at least 1 and the outer loop moves on.
            while (i + n < casters.size() && n < gl::kMaxInstances && casters[i + n]->shadowGpu == first.shadowGpu) {
                const Matrix4x4 mvp = lightViewProj * *casters[i + n]->model;
                std::copy_n(mvp.m, 16, mvps + n * 16);
                ++n;
            }
            glUniformMatrix4fv(r.shadowMvp, n, GL_FALSE, mvps);
            glBindVertexArray(first.shadowGpu->vao);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(first.shadowIndices), GL_UNSIGNED_INT, nullptr, n);
            ++stats_.drawCalls;
            ++stats_.shadowDrawCalls;
            ++stats_.stateChanges;
            const int tris = static_cast<int>(first.shadowIndices / 3) * n;
            stats_.triangles += tris;
            stats_.shadowTriangles += tris;
            i += static_cast<std::size_t>(n);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    stats_.shadows = shadows;

}

void RenderSystem::SkyPass(FrameView& v) {
    Impl& r = *impl_;
    const RenderSettings& settings = *v.settings;
    const Vector3 camPos = v.camPos;
    const Matrix4x4& viewProj = v.viewProj;
    if (settings.drawSky && r.skyProgram) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // With writes off the sky leaves the depth buffer as the opaque meshes made it, for the
        // transparent meshes and particles that still test against it.
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(r.skyProgram);
        // The inverse takes a clip-space point back to the world.
        const Matrix4x4 inv = viewProj.Inverse();
        glUniformMatrix4fv(r.skyInvVp, 1, GL_FALSE, inv.m);
        glUniform3f(r.skyCam, camPos.x, camPos.y, camPos.z);
        glUniform3f(r.skyTop, settings.skyTop.r, settings.skyTop.g, settings.skyTop.b);
        glUniform3f(r.skyHorizon, settings.skyHorizon.r, settings.skyHorizon.g, settings.skyHorizon.b);
        glUniform3f(r.skyBottom, settings.skyBottom.r, settings.skyBottom.g, settings.skyBottom.b);
        glUniform1i(r.skyUseTex, settings.skyImage ? 1 : 0);
        glUniform1i(r.skyTex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, r.textures.Get(settings.skyImage));
        glBindVertexArray(r.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        ++stats_.triangles;
        glDepthMask(GL_TRUE);
        // The transparent pass draws with the lit program the opaque pass set up.
        if (r.lit.id) glUseProgram(r.lit.id);
    }

}

// Opaque meshes, front to back by material; sets the lit program up for the transparent ones.
void RenderSystem::OpaquePass(FrameView& v) {
    Impl& r = *impl_;
    const RenderSettings& settings = *v.settings;
    const Vector3 camPos = v.camPos;
    const Light* sun = v.sun;
    const Matrix4x4& viewProj = v.viewProj;
    const Matrix4x4& lightViewProj = v.lightViewProj;
    const Vector3 lightDir = v.lightDir;
    const Color lightColor = v.lightColor;
    std::vector<DrawItem>& opaque = v.opaque;
    std::vector<DrawItem>& transparent = v.transparent;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Culling goes by this winding: a mesh wound the other way would show its inside.
    glFrontFace(GL_CW);
    // By material, then by mesh and submesh, so copies of one mesh in one material lie side
    // by side and go in one draw.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // Distance plays no part in this order; the depth test settles what is in front. The
        // addresses serve for grouping alone.
        if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.sub.start < b.sub.start;
    });
    // Sorted here, drawn in TransparentPass. Within a queue the farthest goes first, because each
    // surface is blended over what is already there; equal distances keep the order of gathering.
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
        return a.distance > b.distance;
    });
    const LitProgram& L = r.lit;
    // These uniforms stay with the program while others are in use, so the transparent meshes
    // later in the frame find them still set.
    if (L.id) {
        glUseProgram(L.id);
        glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(L.lightViewProj, 1, GL_FALSE, lightViewProj.m);
        glUniform3f(L.lightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(L.lightColor, lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(L.ambient, settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b);
        glUniform3f(L.cameraPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(L.fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
        glUniform1f(L.fogDensity, settings.fogDensity);
        glUniform1f(L.shadowStrength, sun ? Mathf::Clamp01(sun->shadowStrength) : 0.0f);
        // One shadow texel in texture coordinates, 1 / 1024 for a 1024 map.
        glUniform2f(L.shadowTexel, 1.0f / static_cast<float>(r.shadowSize), 1.0f / static_cast<float>(r.shadowSize));
        // A CPU rasteriser pays for every tap of every lit pixel: one filtered tap there.
        glUniform1i(L.shadowTaps, window_.SoftwareGl() ? 1 : 9);
        glUniform1i(L.texture, 0);
        glUniform1i(L.shadowMap, 1);
        // The shadow map stays on unit 1. Unit 0 is made active again because DrawMeshes binds its
        // texture to whichever unit is active.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, r.shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }
    // The uploads and the shadow pass have bound other vertex arrays since; v.bound is still null
    // from Restart.
    v.boundVao = 0;
    for (std::size_t i = 0; i < opaque.size();) {
        const DrawItem& first = opaque[i];
        std::size_t n = 1;
        // A run grows while everything DrawMeshes takes from the first item is the same, so only
        // the matrices differ within it. The run is passed as a pointer and a count and has to lie
        // side by side in the sorted list.
        while (i + n < opaque.size() && n < static_cast<std::size_t>(gl::kMaxInstances)) {
            const DrawItem& next = opaque[i + n];
            if (next.material != first.material || next.mesh != first.mesh || next.sub.start != first.sub.start ||
                next.sub.count != first.sub.count || next.receiveShadows != first.receiveShadows)
                break;
            ++n;
        }
        DrawMeshes(v, &first, static_cast<int>(n));
        i += n;
    }
}

// Each BlobShadow's patch on the ground, in one draw: an oval from under the object's foot to
// under its top as the sun projects them, darkening what the opaque pass left there.
void RenderSystem::BlobShadowPass(FrameView& v) {
    if (v.blobs.empty()) return;
    Impl& r = *impl_;
    std::vector<ColouredVertex>& out = r.scratch;
    out.clear();
    // ShadowPass leaves the direction in the view, so it has to run first even with this method,
    // where it draws no map.
    Vector3 light = v.lightDir;
    // A sun near the horizon would throw endless shadows: no lower than about 11 degrees.
    light.y = std::min(light.y, -0.2f);
    const float strength = Mathf::Clamp01(v.sun->shadowStrength);
    for (const BlobShadow* b : v.blobs) {
        const Matrix4x4 world = b->GetTransform().LocalToWorldMatrix();
        // Length of the matrix's first column, the scale along x. The radius follows that one axis
        // even if the others are scaled differently.
        const float scale = Vector3{world.At(0, 0), world.At(1, 0), world.At(2, 0)}.Magnitude();
        const Vector3 foot = world.MultiplyPoint3x4({0, b->base, 0});
        const Vector3 top = world.MultiplyPoint3x4({0, b->base + b->height, 0});
        const float ground = b->groundHeight;
        const auto onGround = [&](const Vector3& p) {
            // Slides the point along the light to the ground plane. With light (0.6, -0.8, 0), a
            // point 2 above the ground travels 2 / 0.8 = 2.5 light lengths and lands 1.5 to the
            // side. A point below the ground is not moved sideways. The limit on light.y keeps the
            // divisor at 0.2 or more.
            const Vector3 q = p + light * (std::max(0.0f, p.y - ground) / -light.y);
            return Vector3{q.x, ground, q.z};
        };
        const float radius = b->radius * scale;
        // Lifted off the ground, the patch spreads and fades as a real shadow's edge softens.
        const float gap = std::max(0.0f, std::min(foot.y, top.y) - ground - radius);
        // With radius 0.5 and the lower end 2.5 above the ground, gap is 2, spread is 0.5 * 1.5 =
        // 0.75 and the opacity is halved.
        const float spread = radius * (1.0f + 0.25f * gap);
        const float alpha = Mathf::Clamp01(b->opacity) * strength / (1.0f + 0.5f * gap);
        if (spread <= 0.0f || alpha <= 0.0f) continue;
        // Raised slightly so that the patch does not share a plane with the ground and flicker.
        const Vector3 lift{0, 0.01f, 0};
        Vector3 q[4];
        float u0 = 0.0f;  // the disc's half of the picture
        if (b->width > 0.0f) {
            // A wall: its foot's edge and its top's edge as the sun lays it down, a little wider
            // all round for the patch's soft rim.
            const Vector3 side = world.MultiplyVector({b->width * 0.5f + b->radius, 0, 0});
            const Vector3 up = world.MultiplyVector({0, b->radius, 0});
            const Vector3 low = world.MultiplyPoint3x4({0, b->base, 0}) - up;
            const Vector3 high = world.MultiplyPoint3x4({0, b->base + b->height, 0}) + up;
            // The corners run round the quad, foot edge and then top edge, in the same order as
            // the texture coordinates below.
            q[0] = onGround(low - side);
            q[1] = onGround(low + side);
            q[2] = onGround(high + side);
            q[3] = onGround(high - side);
            u0 = 0.5f;
        } else {
            const Vector3 a = onGround(foot), c = onGround(top);
            Vector3 along = c - a;
            const float length = along.Magnitude();
            // With the sun straight overhead, foot and top land on one spot and give no direction.
            // Any will do then, as the patch is a circle of radius spread.
            along = length > 1e-4f ? along * (1.0f / length) : Vector3{1, 0, 0};
            const Vector3 across{-along.z, 0, along.x};
            const Vector3 mid = (a + c) * 0.5f;
            // Half extents of the oval. A foot-to-top length of 1.5 with spread 0.3 gives 0.75 +
            // 0.3 = 1.05 along the shadow and 0.3 across.
            const Vector3 du = along * (length * 0.5f + spread), dv = across * spread;
            q[0] = mid - du - dv;
            q[1] = mid + du - dv;
            q[2] = mid + du + dv;
            q[3] = mid - du + dv;
        }
        const float uv[4][2] = {{u0, 0}, {u0 + 0.5f, 0}, {u0 + 0.5f, 1}, {u0, 1}};
        // Two triangles, 0-1-2 and 0-2-3. The colour is black and just the alpha varies, so
        // blending can only darken.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            const Vector3 p = q[k] + lift;
            out.push_back({p.x, p.y, p.z, uv[k][0], uv[k][1], 0, 0, 0, alpha});
        }
        ++stats_.blobShadows;
    }
    if (out.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The last two factors leave the target's alpha as it was; the transparent meshes and the
    // effects do the same.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Over the ground it lies on, wherever the depth buffer's steps are coarse.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    r.DrawColoured(out, r.textures.Get(r.shadowPatch), v.viewProj);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
    ++stats_.stateChanges;
    stats_.triangles += static_cast<int>(out.size() / 3);
    // The lit program again for the passes after (the sky sets its own).
    if (r.lit.id) glUseProgram(r.lit.id);
    v.bound = nullptr;
    v.boundVao = 0;
}

void RenderSystem::TransparentPass(FrameView& v) {
    // The sky changed blending, culling and unit 0's texture without telling the view, so the
    // first item has to set up its material in full.
    v.bound = nullptr;
    v.boundVao = 0;  // the sky bound its own
    for (const DrawItem& item : v.transparent) DrawMeshes(v, &item, 1);
}

// Draws count copies of items[0]: material, buffers, sub-mesh and shadow flag come from the first
// item, and the others give only their matrices. The lit program has to be in use with its
// per-frame uniforms set, and unit 0 active.
void RenderSystem::DrawMeshes(FrameView& v, const DrawItem* items, int count) {
    const DrawItem& item = items[0];
    Impl& r = *impl_;
    const LitProgram& L = r.lit;
    if (!L.id) return;
    const bool shadows = v.shadows;
    const Material& m = *item.material;
    if (&m != v.bound) {
        v.bound = &m;
        ++stats_.stateChanges;
        switch (m.blend) {
            case BlendMode::Opaque:
            case BlendMode::Cutout:
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
                break;
            case BlendMode::Transparent:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                // Blended surfaces test depth but do not write it, so they do not hide what is
                // drawn after them.
                glDepthMask(GL_FALSE);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                glDepthMask(GL_FALSE);
                break;
        }
        if (m.doubleSided) glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        const TextureSlot* slot = m.Slot(Material::MainTex);
        const Vector2 sc = slot ? slot->scale : Vector2{1, 1};
        const Vector2 of = slot ? slot->offset : Vector2{0, 0};
        glUniform4f(L.texST, sc.x, sc.y, of.x, of.y);
        glBindTexture(GL_TEXTURE_2D, r.textures.Get(slot ? slot->image : nullptr));
        glUniform4f(L.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform1i(L.lit, m.shading == Shading::Lit ? 1 : 0);
        // -1 lies below any alpha from 0 to 1, so no alpha falls under it in the modes without a
        // cutoff.
        glUniform1f(L.cutoff, m.blend == BlendMode::Cutout ? m.GetFloat("_Cutoff", 0.5f) : -1.0f);
        glUniform1f(L.gloss, m.GetFloat("_Glossiness", 0.15f));
    }
    // Set outside the material block, because two objects with one material can differ in
    // receiveShadows.
    glUniform1i(L.shadows, shadows && item.receiveShadows ? 1 : 0);
    float models[gl::kMaxInstances * 16];
    float normals[gl::kMaxInstances * 9];
    // Keeps the count within the two arrays above, which are sized like the program's own.
    count = std::clamp(count, 1, gl::kMaxInstances);
    for (int i = 0; i < count; ++i) {
        std::copy_n(items[i].model->m, 16, models + i * 16);
        Normal3x3(*items[i].model, normals + i * 9);
    }
    glUniformMatrix4fv(L.model, count, GL_FALSE, models);
    glUniformMatrix3fv(L.normalMatrix, count, GL_FALSE, normals);
    if (item.mesh->vao != v.boundVao) {
        v.boundVao = item.mesh->vao;
        glBindVertexArray(item.mesh->vao);
        ++stats_.stateChanges;
    }
    const Mesh::SubMesh sub = item.sub;
    if (sub.count == 0) return;
    // sub.start counts indices while GL wants a byte offset: a start of 300 becomes 1200.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(sub.start) * sizeof(std::uint32_t)), count);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(sub.count / 3) * count;
}

// Reached from the painter through modelDrawer. It works with a FrameView of its own, so the
// frame's remembered material and vertex array are not mixed up with the model's, and it ends with
// depth test, culling and scissor off and the viewport back at the window's size.
void RenderSystem::DrawUiModel(const UiModelDraw& draw) {
    Impl& r = *impl_;
    r.BuildScenePrograms();
    const LitProgram& L = r.lit;
    if (!L.id) return;
    FrameView v;
    v.width = window_.Width();
    v.height = window_.Height();
    std::vector<DrawItem> opaque, transparent;
    for (const UiModelDraw::Part& part : draw.parts) {
        GpuMesh* gm = r.Upload(part.mesh);
        if (!gm) continue;
        for (std::size_t i = 0; i < part.materials.size(); ++i) {
            const Material* mat = part.materials[i];
            if (!mat) continue;
            DrawItem item;
            item.model = &part.model;
            item.mesh = gm;
            item.source = part.mesh.get();
            item.material = mat;
            item.sub = part.mesh->GetSubMesh(static_cast<int>(i));
            item.receiveShadows = false;
            (mat->IsTransparent() ? transparent : opaque).push_back(item);
        }
    }
    // Its own little view: the rectangle, cleared of depth only, clipped to what shows.
    const auto px = [](float f) { return static_cast<int>(std::lround(f)); };
    glViewport(px(draw.rect.x), px(draw.rect.y), std::max(1, px(draw.rect.width)), std::max(1, px(draw.rect.height)));
    glEnable(GL_SCISSOR_TEST);
    // The clip is rounded outwards, so partly covered pixels are kept: 10.4 to 20.2 becomes
    // columns 10 to 20, 11 wide. GL rejects a negative size, hence the max with 0 for an empty
    // clip.
    const int x0 = static_cast<int>(std::floor(draw.clip.x)), y0 = static_cast<int>(std::floor(draw.clip.y));
    const int x1 = static_cast<int>(std::ceil(draw.clip.x + draw.clip.width));
    const int y1 = static_cast<int>(std::ceil(draw.clip.y + draw.clip.height));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    glDepthMask(GL_TRUE);
    // The scissor limits this clear to the clip, and depth writes have to be on for it to take
    // effect. The colours already drawn underneath stay.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glUseProgram(L.id);
    // A UI model has neither shadows nor fog, so those uniforms get neutral values. The next
    // OpaquePass sets the world's again.
    const Matrix4x4 none = Matrix4x4::Identity();
    glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, draw.viewProj.m);
    glUniformMatrix4fv(L.lightViewProj, 1, GL_FALSE, none.m);
    glUniform3f(L.lightDir, draw.lightDirection.x, draw.lightDirection.y, draw.lightDirection.z);
    glUniform3f(L.lightColor, draw.lightColor.r, draw.lightColor.g, draw.lightColor.b);
    glUniform3f(L.ambient, draw.ambient.r, draw.ambient.g, draw.ambient.b);
    glUniform3f(L.cameraPos, draw.cameraPosition.x, draw.cameraPosition.y, draw.cameraPosition.z);
    glUniform3f(L.fogColor, 0, 0, 0);
    glUniform1f(L.fogDensity, 0.0f);
    glUniform1f(L.shadowStrength, 0.0f);
    glUniform1i(L.texture, 0);
    glUniform1i(L.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, r.shadowTex);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawItem& item : opaque) DrawMeshes(v, &item, 1);
    v.bound = nullptr;
    for (const DrawItem& item : transparent) DrawMeshes(v, &item, 1);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    glViewport(0, 0, v.width, v.height);
}

// Particles and trails, back to front by kind.
void RenderSystem::EffectsPass(FrameView& v) {
    Impl& r = *impl_;
    const Vector3 camPos = v.camPos;
    const Transform& camT = v.camera->GetTransform();
    const Matrix4x4& viewProj = v.viewProj;
    std::vector<ParticleSystem*>& particleSystems = v.particleSystems;
    const std::vector<TrailRenderer*>& trails = v.trails;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Depth testing is still on from the passes before, so meshes hide the effects behind them
    // while the effects leave no depth of their own.
    glDepthMask(GL_FALSE);
    const Vector3 right = camT.Right(), up = camT.Up();
    // Whole systems are ordered by the position of their object, farthest first; the particles of
    // two systems are not interleaved. Trails are drawn after all of them.
    std::sort(particleSystems.begin(), particleSystems.end(), [&](ParticleSystem* a, ParticleSystem* b) {
        return Vector3::Distance(a->GetTransform().Position(), camPos) > Vector3::Distance(b->GetTransform().Position(), camPos);
    });
    for (ParticleSystem* ps : particleSystems) {
        // This v is the vertex list and hides the frame view of the same name; the view's data
        // comes from the references taken above.
        std::vector<ColouredVertex>& v = r.scratch;
        v.clear();
        const Material* mat = ps->material.get();
        // A missing material counts as additive here, while a trail without one is alpha blended.
        const bool additive = !mat || mat->blend == BlendMode::Additive;
        glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        const Color tint = mat ? mat->color : Color::White();
        const Matrix4x4 local = ps->worldSpace ? Matrix4x4::Identity() : ps->GetTransform().LocalToWorldMatrix();
        // Blended particles overlap correctly only far to near; added light needs no order.
        const std::vector<Particle>& all = ps->Particles();
        std::vector<std::uint32_t>& order = r.particleOrder;
        order.resize(all.size());
        // Drawing goes through indices, so the system's own particle list keeps its order.
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        if (!additive) {
            std::vector<float>& depth = r.particleDepth;
            depth.resize(all.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                const Vector3 centre = ps->worldSpace ? all[i].position : local.MultiplyPoint3x4(all[i].position);
                // Squared distances sort the same way as distances and save a square root.
                depth[i] = (centre - camPos).SqrMagnitude();
            }
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return depth[a] > depth[b]; });
        }
        for (std::uint32_t index : order) {
            const Particle& p = all[index];
            // Runs from 0 at birth to 1 at the end of life. A lifetime of 0 counts as ended, which
            // also avoids a division by zero.
            const float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
            // With startSize 0.4 and endSize 0.5, halfway through life the factor is 0.75 and half
            // is 0.4 * 0.75 * 0.5 = 0.15.
            const float half = p.startSize * Mathf::LerpUnclamped(1.0f, ps->endSize, t) * 0.5f;
            Color c = p.CurrentColor(ps->endTint);
            c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
            const Vector3 centre = ps->worldSpace ? p.position : local.MultiplyPoint3x4(p.position);
            const float rad = p.rotation * Mathf::Deg2Rad;
            // The camera's right and up, turned within the view plane: at 90 degrees ax points
            // along up and ay against right.
            const Vector3 ax = (right * std::cos(rad) + up * std::sin(rad)) * half;
            const Vector3 ay = (up * std::cos(rad) - right * std::sin(rad)) * half;
            const Vector3 q[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3}) v.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
        }
        ImageRef tex = mat && mat->MainTexture() ? mat->MainTexture() : r.softCircle;
        r.DrawColoured(v, r.textures.Get(tex), viewProj);
        stats_.particles += ps->ParticleCount();
        stats_.triangles += static_cast<int>(v.size() / 3);
        ++stats_.drawCalls;
    }
    const double now = Time::GameTimeExact();
    for (TrailRenderer* tr : trails) {
        std::vector<ColouredVertex>& v = r.scratch;
        v.clear();
        const auto& pts = tr->Points();
        const Material* mat = tr->material.get();
        const bool additive = mat && mat->blend == BlendMode::Additive;
        glBlendFuncSeparate(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        const Color tint = mat ? mat->color : Color::White();
        // The newest point follows the object as it is drawn (a ball between two physics
        // steps), not where the last update found it, so the trail ends at the ball.
        const Vector3 head = tr->GetTransform().Position();
        // A trail that has stopped emitting keeps its last recorded point, so it stays behind when
        // the object moves on.
        const auto at = [&](std::size_t i) { return tr->emitting && i + 1 == pts.size() ? head : pts[i].position; };
        // Finds the ribbon's two sides at point i. It needs the two points Gather asked for, since
        // the newest point takes its direction from the one before it. u runs from 0 at the oldest
        // point to 1 at the newest.
        auto edge = [&](std::size_t i, Vector3& a, Vector3& b, Color& c, float& u) {
            const Vector3 p = at(i);
            const Vector3 along = (i + 1 < pts.size() ? at(i + 1) - p : p - at(i - 1)).Normalized();
            // At right angles to both the trail and the line to the camera, which turns the flat
            // of the ribbon towards the viewer.
            Vector3 side = Vector3::Cross(along, (camPos - p).Normalized()).Normalized();
            // Subtracted in double and narrowed afterwards, so short ages stay precise late in a
            // long game. With time 0.5, a point born 0.2 s ago has age 0.4; widths from 0.2 to 0
            // then give 0.12, and w is 0.06.
            const float age = tr->time > 0 ? Mathf::Clamp01(static_cast<float>(now - pts[i].birth) / tr->time) : 1.0f;
            const float w = Mathf::LerpUnclamped(tr->startWidth, tr->endWidth, age) * 0.5f;
            a = p - side * w;
            b = p + side * w;
            const Color k = Color::Lerp(tr->startColor, tr->endColor, age);
            c = {k.r * tint.r, k.g * tint.g, k.b * tint.b, k.a * tint.a};
            u = static_cast<float>(i) / static_cast<float>(pts.size() - 1);
        };
        // Neighbouring segments work out their shared point with the same call, so their corners
        // coincide and the ribbon has no gaps.
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Vector3 a0, b0, a1, b1;
            Color c0, c1;
            float u0, u1;
            edge(i, a0, b0, c0, u0);
            edge(i + 1, a1, b1, c1, u1);
            const ColouredVertex q[4] = {{a0.x, a0.y, a0.z, u0, 0, c0.r, c0.g, c0.b, c0.a}, {b0.x, b0.y, b0.z, u0, 1, c0.r, c0.g, c0.b, c0.a},
                                         {b1.x, b1.y, b1.z, u1, 1, c1.r, c1.g, c1.b, c1.a}, {a1.x, a1.y, a1.z, u1, 0, c1.r, c1.g, c1.b, c1.a}};
            for (int k : {0, 1, 2, 0, 2, 3}) v.push_back(q[k]);
        }
        r.DrawColoured(v, r.textures.Get(mat ? mat->MainTexture() : nullptr), viewProj);
        ++stats_.trails;
        stats_.triangles += static_cast<int>(v.size() / 3);
        ++stats_.drawCalls;
    }
}

// Flushes the UI but does not present it; the swap is left to EndFrame.
void RenderSystem::EndRender() { impl_->painter->Flush(); }

// A complete frame in one call, from clear to swap, without camera or scene. It opens the painter
// itself, so it does not belong between BeginRender and EndFrame.
void RenderSystem::ShowPlainScreen(const Color& background, std::string_view line, float referenceSize) {
    Impl& r = *impl_;
    const int w = window_.Width(), h = window_.Height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The smaller ratio to a 640 by 960 layout, so the text fits the tighter side: a 1280 by 960
    // window gives min(2, 1) = 1.
    const float scale = std::min(static_cast<float>(w) / 640.0f, static_cast<float>(h) / 960.0f);
    r.painter->borderScale = scale;
    r.painter->Begin(w, h);
    r.painter->DrawText(Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, line, referenceSize * scale,
                        Color::White(), TextAnchor::MiddleCenter, true);
    r.painter->Flush();
    window_.Swap();
}

// Reads the back buffer, so it has to run before the swap, after which that buffer's contents are
// undefined. The flush comes first, or queued UI would be missing from the picture.
RgbImage RenderSystem::ReadFrame() {
    impl_->painter->Flush();
    RgbImage img;
    img.width = window_.Width();
    img.height = window_.Height();
    // RGBA is the one form every GL reads back, WebGL2 included; the alpha is dropped below.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(img.width) * img.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows come without padding, as the copy below steps by exactly width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL reads from the bottom row up; PNG rows go top first.
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 3);
    for (int y = 0; y < img.height; ++y) {
        // In a picture of height 3, output row 0 is taken from GL row 2 and output row 2 from GL
        // row 0.
        const std::uint8_t* from = &raw[static_cast<std::size_t>(img.height - 1 - y) * img.width * 4];
        std::uint8_t* to = &img.pixels[static_cast<std::size_t>(y) * img.width * 3];
        for (int x = 0; x < img.width; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
    }
    return img;
}

// Only stores the path; the next EndFrame writes the file. A second request before then replaces
// the first.
void RenderSystem::RequestScreenshot(std::string path) { pendingScreenshot_ = std::move(path); }

std::optional<RgbImage> RenderSystem::TakeCapture() {
    std::optional<RgbImage> out = std::move(capture_);
    // Moving from an optional leaves it engaged with a moved-from image, so without the reset a
    // second call would return that instead of nothing.
    capture_.reset();
    return out;
}

void RenderSystem::EndFrame() {
    impl_->painter->Flush();
    if (captureRequested_) {
        capture_ = ReadFrame();
        captureRequested_ = false;
    }
    if (!pendingScreenshot_.empty()) {
        screenshotOk_ = ScreenCapture::WritePng(ReadFrame(), pendingScreenshot_);
        if (screenshotOk_) Log::Info("Screenshot written to '" + pendingScreenshot_ + "'");
        // Cleared whether or not the write succeeded, so a failing path is tried once;
        // screenshotOk_ keeps the outcome.
        pendingScreenshot_.clear();
    }
    window_.Swap();
    // About every 5 seconds at 60 frames per second.
    if (++frames_ % 300 == 0) impl_->PurgeMeshes();
}

namespace {

// A window's frames last as long as they take, held to the engine's target frame rate where
// the display's vertical sync does not already hold them.
class WindowPacer : public FramePacer {
public:
    // Keeps references to everything but maxFrames, the screenshot path included, so all of them
    // have to outlive the pacer.
    WindowPacer(RenderSystem& renderer, Window& window, Engine& engine, int maxFrames, const std::string& screenshot)
        : renderer_(renderer), window_(window), engine_(engine), maxFrames_(maxFrames), screenshot_(screenshot) {
        SDL_DisplayMode mode;
        // SDL reports a rate of 0 when it is unknown. The default of 60 then stays, as it does
        // when the query fails.
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_.Handle()), &mode) == 0 && mode.refresh_rate > 0)
            refresh_ = mode.refresh_rate;
        last_ = SDL_GetPerformanceCounter();
    }
    float BeginFrame(long long index) override {
        // A hidden window waits for events instead of drawing; the frame after it is an
        // ordinary one, as if no time had passed while nobody looked.
        if (window_.WaitWhileHidden(&engine_)) last_ = SDL_GetPerformanceCounter() - static_cast<Uint64>(freq_ / 60.0);
        start_ = SDL_GetPerformanceCounter();
        // The step is the time between the starts of two frames. The first frame has none before
        // it and counts as 1/60 s, so time spent between construction and the first frame is not
        // simulated.
        double dt = index == 0 ? 1.0 / 60.0 : static_cast<double>(start_ - last_) / freq_;
        last_ = start_;
        // Requested at the start of the last frame so that this frame's EndFrame can write it:
        // with maxFrames 10 that is index 9. A negative maxFrames means no limit, and then no
        // picture is requested.
        if (!screenshot_.empty() && maxFrames_ >= 0 && index == maxFrames_ - 1) renderer_.RequestScreenshot(screenshot_);
        // A stall (a dragged window, a debugger) must not become one giant step.
        return static_cast<float>(std::clamp(dt, 0.0, 1.0 / 3.0));
    }
    void EndFrame(long long index) override {
        // After the last frame (of --frames, or once the game quits) no frame follows to pace:
        // the run ends at once.
        if ((maxFrames_ >= 0 && index + 1 >= maxFrames_) || engine_.QuitRequested()) return;
        const int target = engine_.targetFrameRate;
        // A target of 0 or less means no cap. The margin of 1 allows for rounded refresh rates: a
        // target of 60 on a display reported as 61 is still left to vertical sync, while a target
        // of 30 is held by the delay below.
        if (target <= 0 || (window_.VsyncActive() && target >= refresh_ - 1)) return;
        const double budget = 1.0 / target;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start_) / freq_;
        // Cut to whole milliseconds: at a target of 30 the budget is 33.3 ms, so after 10 ms of
        // work the delay asked for is 23 ms.
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }

private:
    RenderSystem& renderer_;
    Window& window_;
    Engine& engine_;
    int maxFrames_;
    const std::string& screenshot_;
    const double freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
    int refresh_ = 60;
    Uint64 last_ = 0;
    Uint64 start_ = 0;
};

}  // namespace

#if defined(__EMSCRIPTEN__)
namespace {

// A page must give the browser its thread back after each frame: the browser calls this once
// per display refresh, which paces the frames as vertical sync does on the desktop.
struct BrowserLoop {
    Engine* engine;
    std::unique_ptr<WindowPacer> pacer;
    // The pacer refers to this string, so it is kept in the same heap object.
    std::string screenshot;
    int maxFrames;
    long long index = 0;
};

// Uses only the pacer's BeginFrame, for the step; a delay as in its EndFrame would hold up the
// page's thread.
void BrowserFrame(void* arg) {
    auto& loop = *static_cast<BrowserLoop*>(arg);
    // Tested before the frame runs: with maxFrames 3, indices 0 to 2 are drawn and the fourth call
    // ends the loop.
    if (loop.engine->QuitRequested() || (loop.maxFrames >= 0 && loop.index >= loop.maxFrames)) {
        emscripten_cancel_main_loop();
        return;
    }
    loop.engine->Frame(loop.pacer->BeginFrame(loop.index));
    ++loop.index;
}

}  // namespace

int RenderSystem::Run(Engine& engine, int maxFrames, const std::string& screenshotPath) {
    // Lives as long as the page: the loop outlasts this call, which never returns.
    auto* loop = new BrowserLoop{&engine, nullptr, screenshotPath, maxFrames};
    // Made after the loop object so that it refers to loop->screenshot and not to the parameter,
    // which need not last as long as the page.
    loop->pacer = std::make_unique<WindowPacer>(*this, window_, engine, maxFrames, loop->screenshot);
    // A rate of 0 ties the calls to the browser's animation frames. The final 1 makes Emscripten
    // leave this function by unwinding, so the return below is not reached.
    emscripten_set_main_loop_arg(&BrowserFrame, loop, 0, 1);
    return 0;
}
#else
int RenderSystem::Run(Engine& engine, int maxFrames, const std::string& screenshotPath) {
    // The pacer's reference to screenshotPath holds because the engine's loop ends before this
    // call returns.
    WindowPacer pacer(*this, window_, engine, maxFrames, screenshotPath);
    return static_cast<int>(engine.Run(pacer, maxFrames));
}
#endif

}  // namespace engine
