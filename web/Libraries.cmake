# The page's libraries, built by web/deps.sh from Debian's source packages into
# CURLSHOT_WEB_DEPS, as the imported targets the engine's modules link on the desktop.
# find_package() looks in CMake's redirect folder before anywhere else, so the modules' own
# find_package() calls find these; pkg-config is not asked (the engine's modules skip it here).
if(NOT CURLSHOT_WEB_DEPS OR NOT EXISTS "${CURLSHOT_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "CURLSHOT_WEB_DEPS must name the folder web/deps.sh built (scripts/web does both)")
endif()
set(_deps "${CURLSHOT_WEB_DEPS}")

# Headers of Debian's header-only libraries, copied so the system's include folder (with its
# native C library) never reaches emscripten's compiler.
set(_headers "${CMAKE_BINARY_DIR}/web-include")
foreach(dir nlohmann stb)
  if(EXISTS "/usr/include/${dir}")
    file(COPY "/usr/include/${dir}" DESTINATION "${_headers}")
  endif()
endforeach()

# Exceptions are how nlohmann-json reports a bad document, so the whole page is built with them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The engine's routines hand control from one coroutine to the next (symmetric transfer), which
# clang compiles to guaranteed tail calls: WebAssembly's tail-call feature (in every current
# browser engine).
add_compile_options(-mtail-call)
# Its C++ library has coroutines under std::experimental only (see web/compat/coroutine), which
# clang 14 uses with a warning of its future removal: not a fault of this build.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)

function(_curlshot_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDE;LINK;LINK_OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${T_LINK}" INTERFACE_LINK_OPTIONS "${T_LINK_OPTIONS}")
endfunction()

# SDL2 as Debian builds it, not emscripten's port (which would be downloaded).
_curlshot_web_target(SDL2::SDL2 INCLUDE "${_deps}/include/SDL2;${_deps}/include"
  LINK "${_deps}/lib/libSDL2.a" LINK_OPTIONS "-sUSE_SDL=0")
_curlshot_web_target(PkgConfig::BULLET INCLUDE "${_deps}/include/bullet"
  LINK "${_deps}/lib/libBulletDynamics.a;${_deps}/lib/libBulletCollision.a;${_deps}/lib/libLinearMath.a")
_curlshot_web_target(SQLite::SQLite3 INCLUDE "${_deps}/include" LINK "${_deps}/lib/libsqlite3.a")
_curlshot_web_target(PkgConfig::SODIUM INCLUDE "${_deps}/include" LINK "${_deps}/lib/libsodium.a")
# OpenAL is part of emscripten, over Web Audio.
_curlshot_web_target(OpenAL::OpenAL INCLUDE "${EMSCRIPTEN_SYSROOT}/include/AL" LINK_OPTIONS "-lopenal")
_curlshot_web_target(nlohmann_json::nlohmann_json INCLUDE "${_headers}")
include_directories(SYSTEM "${_headers}")
# C++20 headers the C++ library of Debian's emscripten lacks.
include_directories(SYSTEM "${PROJECT_SOURCE_DIR}/web/compat")

foreach(pkg sdl2 openal sqlite3 nlohmann_json)
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${pkg}-config.cmake"
       "# The page's own build of this library: web/Libraries.cmake made its target.\n")
endforeach()
