#pragma once
// GL plumbing shared by the scene renderer and the UI painter (include only from their
// sources): shader programs and the texture cache. Shaders are written for GLSL 3.30 core
// and GLSL ES 3.00 alike; only the version line put in front of them differs.
#include "engine/render/Gl.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Image.h"

namespace engine::gl {

// "#version 330 core" on desktop GL, "#version 300 es" on GL ES.
const char* VersionLine();
// Compiles and links; 0, with the driver's message in the log, on failure.
GLuint Program(const char* name, const char* vertex, const char* fragment);

// Textures for images, uploaded on first use and again when the image's version changes;
// entries of images that no longer exist are released by Purge.
class TextureCache {
public:
    ~TextureCache();
    // With mipmaps for surfaces seen at a slant and from afar; the UI draws its pictures at
    // about their size and asks for none (making them is most of a texture's upload).
    GLuint Get(const ImageRef& image, bool mipmaps = true);
    GLuint White();
    void Purge();
    void Clear();
    // Mipmaps made on the CPU (Image::MakeMipmaps) rather than by glGenerateMipmap, whose first
    // use on a CPU rasteriser sets up a shader pass for tens of milliseconds.
    bool cpuMipmaps = false;
    // The most texels a mipmapped surface's pixel reads along its slant (the pitch seen low).
    // A CPU rasteriser pays for each of them on every pixel: two thirds of a stadium frame's
    // work at 8, so it reads plain trilinear (1) there.
    float maxAnisotropy = 8.0f;

private:
    void GenerateMipmaps(Image& image);
    struct Entry {
        GLuint texture = 0;
        std::weak_ptr<Image> source;
        std::uint32_t version = 0;
        int width = 0, height = 0;
        bool repeat = false, smooth = true;
        bool mipmaps = false;
    };
    std::unordered_map<const Image*, Entry> entries_;
    std::unordered_set<const Image*> warned_;  // malformed images, logged once each
    GLuint white_ = 0;
};

// How many copies of a mesh one draw of the lit or shadow program can show (the length of
// their matrix arrays).
constexpr int kMaxInstances = 16;

// The shaders' sources.
extern const char* kLitVertex;
extern const char* kLitFragment;
extern const char* kShadowVertex;
extern const char* kShadowFragment;
extern const char* kSkyVertex;
extern const char* kSkyFragment;
extern const char* kColouredVertex;   // particles, trails and the UI
extern const char* kColouredFragment;
extern const char* kUiShineFragment;  // the UI's shine band, over kColouredVertex
extern const char* kUiPlainFragment;  // the UI's big plain rectangles: the colour alone

}  // namespace engine::gl
