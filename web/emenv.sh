# Sourced: the environment Debian's emscripten needs to build here, kept inside BUILD_DIR ($1).
#  - Its cache under /usr/share is frozen, and the libraries a link asks for that are not in it
#    yet must be built into it: a copy of it in the build folder, with a config that unfreezes it.
#  - configure's test programs run under node, whose experimental fetch breaks them.
#  - The linker's JS passes need acorn, which Debian keeps in /usr/share/nodejs.
# (Linking to .html at -O1 or above also needs -sMINIFY_HTML=0: see web/CMakeLists.txt.)
_em_build=$1
mkdir -p "$_em_build/emscripten"
if [ ! -d "$_em_build/emscripten/cache" ]; then
  cp -a /usr/share/emscripten/cache "$_em_build/emscripten/cache.tmp"
  mv "$_em_build/emscripten/cache.tmp" "$_em_build/emscripten/cache"
fi
sed -e "s|^FROZEN_CACHE = .*|FROZEN_CACHE = False|" /usr/share/emscripten/.emscripten > "$_em_build/emscripten/config"
printf "\nCACHE = '$_em_build/emscripten/cache'\n" >> "$_em_build/emscripten/config"
export EM_CONFIG=$_em_build/emscripten/config
export EM_CACHE=$_em_build/emscripten/cache
export NODE_OPTIONS=--no-experimental-fetch
export NODE_PATH=/usr/share/nodejs
unset _em_build
