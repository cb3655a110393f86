#!/usr/bin/env bash
# The libraries of the browser build, compiled with emscripten from Debian's own source packages
# into PREFIX (lib/ and include/). emscripten's ports download their sources at build time, which
# a closed machine cannot; Debian's source packages come through the same registry as the rest.
#   web/deps.sh BUILD_DIR PREFIX
# The cache of scripts/web is keyed by this file's text: any change here builds them afresh.
set -euo pipefail
build=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=web/emenv.sh
. "$here/emenv.sh" "$build"
jobs=${CURLSHOT_WEB_JOBS:-$(nproc)}

src=$build/deps-src
mkdir -p "$src" "$prefix"

# A private APT setup inside the build folder: deb-src entries of the machine's own release,
# never a change to the system's sources.
apt=$build/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/etc/sources.list.d" "$apt/etc/preferences.d"
. /etc/os-release
codename=${VERSION_CODENAME:-bookworm}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$apt/etc/sources.list" <<LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
LIST
cat > "$apt/apt.conf" <<CONF
Dir::State "$apt";
Dir::State::Lists "$apt/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt";
Dir::Cache::Archives "$apt/archives";
Dir::Etc::SourceList "$apt/etc/sources.list";
Dir::Etc::SourceParts "$apt/etc/sources.list.d";
Dir::Etc::Preferences "$apt/etc/preferences";
Dir::Etc::PreferencesParts "$apt/etc/preferences.d";
APT::Sandbox::User "";
CONF
export APT_CONFIG=$apt/apt.conf
if [ ! -e "$apt/updated" ]; then
  apt-get update -qq
  touch "$apt/updated"
fi

# Unpacks source package $1 into $src/$1 once; prints the folder.
fetch() {
  local pkg=$1
  if [ ! -d "$src/$pkg" ]; then
    rm -rf "$src/$pkg.tmp" && mkdir -p "$src/$pkg.tmp"
    (cd "$src/$pkg.tmp" && apt-get source -qq --only-source "$pkg" >/dev/null 2>&1 ||
       { echo "web/deps.sh: apt-get source $pkg failed" >&2; exit 1; })
    local dir
    dir=$(find "$src/$pkg.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$dir" "$src/$pkg" && rm -rf "$src/$pkg.tmp"
  fi
  echo "$src/$pkg"
}

step() { echo "== web deps: $*"; }

if [ ! -e "$prefix/lib/libSDL2.a" ]; then
  step "SDL2"
  d=$(fetch libsdl2)
  emcmake cmake -S "$d" -B "$build/deps-build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
  cmake --build "$build/deps-build/sdl2" -j"$jobs" >/dev/null
  cmake --install "$build/deps-build/sdl2" >/dev/null
fi

if [ ! -e "$prefix/lib/libBulletDynamics.a" ]; then
  step "Bullet"
  d=$(fetch bullet)
  emcmake cmake -S "$d" -B "$build/deps-build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF >/dev/null
  cmake --build "$build/deps-build/bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$build/deps-build/bullet" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  (cd "$d/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
fi

if [ ! -e "$prefix/lib/libsqlite3.a" ]; then
  step "SQLite"
  d=$(fetch sqlite3)
  # The amalgamation is made by the native tools of the source tree, then compiled for the page.
  mkdir -p "$build/deps-build/sqlite"
  (cd "$build/deps-build/sqlite" && "$d/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$build/deps-build/sqlite/sqlite3.c" \
    -o "$build/deps-build/sqlite/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$build/deps-build/sqlite/sqlite3.o"
  mkdir -p "$prefix/include"
  cp "$build/deps-build/sqlite/sqlite3.h" "$prefix/include/"
fi

if [ ! -e "$prefix/lib/libsodium.a" ]; then
  step "libsodium"
  d=$(fetch libsodium)
  rm -rf "$build/deps-build/sodium" && cp -a "$d" "$build/deps-build/sodium"
  # The source package carries no generated configure script: autotools make it.
  (cd "$build/deps-build/sodium" && { [ -x configure ] || autoreconf -fi >/dev/null 2>&1; } &&
     emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static --without-pthreads \
       --disable-ssp --disable-asm --disable-pie >/dev/null &&
     emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null)
fi
step "done in $prefix"
