#pragma once
// The OpenGL API of this build: desktop GL 3.3 core through libepoxy, or WebGL2 (GL ES 3.0)
// in the browser, where emscripten's own headers declare it and no loader is needed.
// Include only from the renderer's and the window's sources.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// True for desktop GL, false for GL ES (and so WebGL2).
inline bool IsDesktopGl() {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The context's version as major * 10 + minor (33 for 3.3, 30 for ES 3.0).
inline int Version() {
#if defined(__EMSCRIPTEN__)
    return 30;
#else
    return epoxy_gl_version();
#endif
}

inline bool HasExtension(const char* name) {
#if defined(__EMSCRIPTEN__)
    // emscripten lists the WebGL extensions it turned on with the context, each with GL_ in
    // front as desktop GL names them.
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return all && std::strstr(all, name) != nullptr;
#else
    return epoxy_has_gl_extension(name);
#endif
}

}  // namespace engine::gl
