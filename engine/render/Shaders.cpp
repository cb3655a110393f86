/*
 * Compiles and links GLSL programs, keeps GL textures for the pictures that are drawn, and holds
 * the shader sources themselves. Program builds its two stages through Stage; a failure in either,
 * or in linking, is logged and comes back as 0. TextureCache maps an image's address to its
 * texture: Get uploads on first use or after a change, GenerateMipmaps fills the smaller levels,
 * and Purge and Clear delete. The GL work needs the context current, and Get can leave a different
 * texture bound on the active unit.
 */
#include "engine/render/Shaders.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine::gl {

// The newline matters: the shader body is appended straight after this text, and a #version
// directive must stand alone on its line.
const char* VersionLine() { return IsDesktopGl() ? "#version 330 core\n" : "#version 300 es\n"; }

namespace {
// Compiles one stage from two strings, the version line and the body. GLSL wants #version before
// anything else, so the bodies in this file leave it out and the same source serves desktop GL and
// GL ES. Returns 0 after logging the compiler's message; otherwise the caller owns the shader.
GLuint Stage(const char* name, GLenum type, const char* body) {
    const GLuint s = glCreateShader(type);
    const char* parts[2] = {VersionLine(), body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so text.data() is a terminated string even when the driver
        // reports an empty log.
        std::vector<char> text(static_cast<std::size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        Log::Error(std::string("Shader '") + name + (type == GL_VERTEX_SHADER ? "' vertex: " : "' fragment: ") + text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint Program(const char* name, const char* vertex, const char* fragment) {
    const GLuint vs = Stage(name, GL_VERTEX_SHADER, vertex);
    const GLuint fs = Stage(name, GL_FRAGMENT_SHADER, fragment);
    // Both stages are compiled before this test, so one run logs the errors of both; the stage
    // that did compile is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // One attribute layout for every program: position, normal, uv, colour.
    glBindAttribLocation(p, 0, "aPosition");
    // Locations take effect at link time, so these calls must come before glLinkProgram. A name
    // that a shader does not declare is ignored, which lets every program share the list.
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glBindAttribLocation(p, 3, "aColor");
    glLinkProgram(p);
    // Attached shaders are merely marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, text.data());
        Log::Error(std::string("Shader '") + name + "' link: " + text.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// --- textures -------------------------------------------------------------------------------

TextureCache::~TextureCache() { Clear(); }

// Zeroing white_ and emptying the maps leaves the cache usable: later calls upload again. It also
// lets a malformed image be warned about once more.
void TextureCache::Clear() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture);
    entries_.clear();
    warned_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

// One opaque white texel, made on first request. Multiplying by it changes nothing, so a draw
// without a picture shows its plain colour through the same shader.
GLuint TextureCache::White() {
    if (!white_) {
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

// Returns the texture for an image, uploading when there is none yet or when the image's version,
// repeat or smooth differs from what the entry recorded. Code that edits pixels must therefore
// change the version, or the old picture stays on screen. A null or malformed image gives the
// white texture. The cache keeps ownership of the returned name.
GLuint TextureCache::Get(const ImageRef& image, bool mipmaps) {
    if (!image) return White();
    // Procedural art is painted when it is first drawn.
    image->Realize();
    // Checked after Realize, which may have just filled in the pixels. GL would read width *
    // height * 4 bytes whatever the vector holds, so a short one must not reach the upload.
    if (image->width <= 0 || image->height <= 0 || image->pixels.size() < static_cast<std::size_t>(image->width) * image->height * 4) {
        if (warned_.insert(image.get()).second)
            Log::Warning("Texture '" + image->name + "': " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                         " does not match its " + std::to_string(image->pixels.size()) + " bytes; drawn plain white");
        return White();
    }
    Entry& e = entries_[image.get()];
    // Another image at the address of a released one: start afresh.
    if (e.texture && e.source.lock() != image) {
        glDeleteTextures(1, &e.texture);
        e = Entry{};
    }
    // The common path: nothing has changed, so no pixels are sent.
    if (e.texture && e.version == image->version && e.repeat == image->repeat && e.smooth == image->smooth) {
        // A picture first drawn by the UI and now on a surface gets its mipmaps now.
        if (mipmaps && image->smooth && !e.mipmaps) {
            glBindTexture(GL_TEXTURE_2D, e.texture);
            GenerateMipmaps(*image);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            e.mipmaps = true;
        }
        return e.texture;
    }
    if (!e.texture) glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // At an unchanged size the existing storage is overwritten; a new size needs new storage.
    if (e.width == image->width && e.height == image->height)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels.data());
    const GLint wrap = image->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Once mipmapped, a texture stays so through later uploads.
    mipmaps = mipmaps || e.mipmaps;
    // Mipmaps are used just for smooth images. The filter has to match: a mipmapping filter on a
    // texture without its full chain of levels makes it incomplete, and it samples as black.
    if (image->smooth && mipmaps) {
        GenerateMipmaps(*image);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (maxAnisotropy > 1.0f && HasExtension("GL_EXT_texture_filter_anisotropic"))
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    } else if (image->smooth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The source is held weakly, so the cache does not keep a picture alive, and Purge can tell
    // when it has gone.
    e.source = image;
    e.version = image->version;
    e.width = image->width;
    e.height = image->height;
    e.repeat = image->repeat;
    e.smooth = image->smooth;
    e.mipmaps = image->smooth && mipmaps;
    return e.texture;
}

// Works on the texture bound to GL_TEXTURE_2D, so the caller must bind the image's own texture and
// upload level 0 first. With cpuMipmaps set, the levels come from the image instead of the driver.
void TextureCache::GenerateMipmaps(Image& image) {
    if (!cpuMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    // A picture painted ahead brings its levels; others have them made here.
    if (image.mipmaps.empty() || image.mipmapsVersion != image.version) image.MakeMipmaps();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = image.width, h = image.height;
    for (std::size_t i = 0; i < image.mipmaps.size(); ++i) {
        // Each level halves the one above, rounding down but not below 1, so 5 x 3 is followed by
        // 2 x 1 and 1 x 1. The image's levels must have been made by the same rule, as their sizes
        // are not checked here.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.mipmaps[i].data());
    }
    // On the GPU now; the picture's own pixels stay for a later change.
    image.mipmaps.clear();
    image.mipmaps.shrink_to_fit();
}

// Deletes the textures of images that no longer exist. Between calls such entries stay on the GPU,
// unless a new image at the same address makes Get replace one. Erasing returns the next iterator,
// hence the loop without an increment.
void TextureCache::Purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- shader sources -------------------------------------------------------------------------

const char* kLitVertex = R"(
precision highp float;
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
// One draw may show several copies of a mesh (the wall's figures): each its own matrices.
uniform mat4 uModel[16];
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix[16];
uniform mat4 uLightViewProj;
uniform vec4 uTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 world = uModel[gl_InstanceID] * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix[gl_InstanceID] * aNormal;
    vUv = aUv * uTexST.xy + uTexST.zw;
    vShadow = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Texture times colour, then sun, shadow, highlight and fog. Points outside the shadow map count
// as lit. The depth bias grows from 0.0015 on a surface facing the light to 0.0045 on one edge-on
// to it, so that surfaces do not shadow themselves. At strength 0.6 a fully shadowed point keeps
// 0.4 of its sunlight, and ambient light is untouched. A gloss of 0.5 gives exponent 52 and weight
// 0.3. Back faces flip their normal, so two-sided meshes are lit from both sides. At density 0.01,
// fog covers about 63% at 100 metres.
const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform int uLit;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uCutoff;
uniform float uGloss;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec2 uShadowTexel;
uniform int uShadowTaps;    // 9: a 3 x 3 spread of filtered taps; 1: one (software GL)
out vec4 fragColor;

float ShadowFactor(vec3 n) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = clamp(1.0 - abs(dot(n, -uLightDir)), 0.0, 1.0);
    p.z -= 0.0015 + 0.003 * slope;
    if (uShadowTaps == 1) return texture(uShadowMap, p);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
    return sum / 9.0;
}

void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    if (base.a < uCutoff) discard;
    vec3 colour = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -uLightDir), 0.0);
        float shadow = uShadows == 1 ? ShadowFactor(n) : 1.0;
        shadow = mix(1.0, shadow, uShadowStrength);
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 h = normalize(v - uLightDir);
        float specular = uGloss > 0.0 ? pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss * 0.6 : 0.0;
        // Sky light from above, a little bounce from the grass below.
        vec3 ambient = uAmbient * mix(0.75, 1.1, n.y * 0.5 + 0.5);
        colour = colour * (ambient + uLightColor * diffuse * shadow) + uLightColor * specular * shadow;
    }
    float dist = length(uCameraPos - vWorld);
    float fog = 1.0 - exp(-uFogDensity * dist);
    colour = mix(colour, uFogColor, clamp(fog, 0.0, 1.0));
    fragColor = vec4(colour, base.a);
}
)";

// Positions go straight to the light's clip space with one combined matrix per instance. The array
// size caps a draw at 16 copies, as in the lit shader, and the two must agree if the same batches
// feed both.
const char* kShadowVertex = R"(
precision highp float;
in vec3 aPosition;
uniform mat4 uLightMVP[16];
void main() { gl_Position = uLightMVP[gl_InstanceID] * vec4(aPosition, 1.0); }
)";

// The colour is a constant because depth needs no shader code: the rasteriser supplies it.
const char* kShadowFragment = R"(
precision highp float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kSkyVertex = R"(
precision highp float;
in vec3 aPosition;
out vec2 vNdc;
void main() {
    vNdc = aPosition.xy;
    gl_Position = vec4(aPosition.xy, 0.9999, 1.0);
}
)";

// Finds each pixel's view direction by taking its far-plane point back to world space and
// subtracting the camera. With an image, +z maps to u 0.5, +x to 0.75 and the horizon to v 0.5. u
// jumps from 1 to 0 behind the viewer of +z; automatic derivatives would pick a tiny mipmap there
// and draw a seam, so zero gradients force the full-size level. In the gradient, powers below 1
// change the colour fastest near the horizon: a height of 0.1 is already 25% of the way to the top
// colour.
const char* kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform int uUseTexture;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c;
    if (uUseTexture == 1) {
        float u = atan(dir.x, dir.z) / 6.2831853 + 0.5;
        float v = asin(clamp(dir.y, -1.0, 1.0)) / 3.1415927 + 0.5;
        c = textureGrad(uTexture, vec2(u, v), vec2(0.0), vec2(0.0)).rgb;
    } else if (dir.y >= 0.0) {
        c = mix(uHorizon, uTop, pow(dir.y, 0.6));
    } else {
        c = mix(uHorizon, uBottom, pow(-dir.y, 0.4));
    }
    fragColor = vec4(c, 1.0);
}
)";

// Unlit geometry with a colour at each vertex; uMatrix must take its positions all the way to clip
// space, as no other transform is applied.
const char* kColouredVertex = R"(
precision highp float;
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The vertex colour tints the texture and scales its alpha; with the white texture bound, the
// vertex colour comes out unchanged.
const char* kColouredFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// A slanted band of light over the image's own pixels (its alpha is kept), placed by the
// fragment's position in the image's rectangle: progress 0 to 1 carries it from just left of
// the image to just right of it.
const char* kUiShineFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uRect;
uniform float uTime;
uniform vec4 uShine;
uniform float uWidth;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec2 p = (gl_FragCoord.xy - uRect.xy) / uRect.zw;
    float along = (p.x + (p.y - 0.5) * 0.4 * uRect.w / max(uRect.z, 1.0));
    float centre = mix(-uWidth, 1.0 + uWidth, uTime);
    float k = (1.0 - smoothstep(0.0, uWidth, abs(along - centre))) * uShine.a;
    fragColor = vec4(mix(base.rgb, uShine.rgb, k), base.a);
}
)";

// Reading a white texel costs most of a plain rectangle's pixel on a software rasteriser.
const char* kUiPlainFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace engine::gl
