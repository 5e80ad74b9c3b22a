#!/usr/bin/env bash
# The browser build: installs what is missing (as root; names the packages otherwise), fetches
# Bullet's and SQLite's sources from Debian's source packages, builds into build-web/ and then
#   (nothing) or --serve   serves build-web/site on 127.0.0.1 and prints the address
#   --build                only builds
#   --test                 builds and runs the headless-Chromium tests (tests/web/)
# --port N picks the port (8417 by default). The fetched sources are kept in
# $STACKRISE_WEB_CACHE (by default ~/.cache/stackrise-web), outside the tree.
# STACKRISE_WERROR=ON makes a compiler warning fail the build (the test command sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

mode=serve
port=8417
while (($#)); do
  case "$1" in
    --serve) mode=serve ;;
    --build) mode=build ;;
    --test) mode=test ;;
    --port)
      [[ $# -ge 2 && "$2" =~ ^[0-9]+$ && "$2" -ge 1 && "$2" -le 65535 ]] || { echo "stackrise: --port needs a number from 1 to 65535" >&2; exit 2; }
      port=$2; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "stackrise: unknown option '$1' (options: --serve, --build, --test, --port N)" >&2; exit 2 ;;
  esac
  shift
done

PACKAGES=(
  emscripten cmake make g++ dpkg-dev xz-utils tcl python3
  libglm-dev nlohmann-json3-dev libcli11-dev libtweeny-dev libstb-dev fonts-dejavu-core
  python3-fonttools brotli gzip
)
[[ $mode == test ]] && PACKAGES+=(chromium)

install_missing "${PACKAGES[@]}"

CACHE=${STACKRISE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stackrise-web}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)

# Debian's source packages, through an apt state of our own: the machine's own package entries
# turned into source entries, so no host is named here and the system's apt setup is untouched.
fetch_sources() {
  local apt=$CACHE/apt
  mkdir -p "$apt/lists/partial" "$apt/sources.d" "$apt/cache/archives/partial"
  : > "$apt/sources.d/src.sources"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >> "$apt/sources.d/src.sources"
    echo >> "$apt/sources.d/src.sources"
  done
  : > "$apt/sources.d/src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$apt/sources.d/src.list"
  done
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources.d"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
              -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1)
  apt-get "${opts[@]}" update -qq
  (cd "$CACHE" && apt-get "${opts[@]}" source --download-only -qq bullet sqlite3)
}

if [[ ! -f $CACHE/bullet/src/btLinearMathAll.cpp || ! -f $CACHE/sqlite/sqlite3.c ]]; then
  echo "stackrise: fetching Bullet's and SQLite's sources into $CACHE"
  rm -rf "$CACHE/bullet" "$CACHE/sqlite" "$CACHE/sqlite-tree" "$CACHE"/*.dsc "$CACHE"/*.tar.*
  fetch_sources
  # apt checked the files against the archive's signed index; dpkg-source would also like the
  # uploader's key, which a plain machine has not got, and says so (filtered out).
  (cd "$CACHE" && dpkg-source -q -x bullet_*.dsc bullet && dpkg-source -q -x sqlite3_*.dsc sqlite-tree) 2>&1 \
    | { grep -v -e '^gpgv:' -e 'cannot verify signature' -e '^dpkg-source: info' || true; }
  # The source package has no amalgamation; its own build makes one.
  mkdir -p "$CACHE/sqlite-tree/bld" "$CACHE/sqlite"
  (cd "$CACHE/sqlite-tree/bld" && ../configure >/dev/null && make -j6 sqlite3.c >/dev/null)
  cp "$CACHE/sqlite-tree/bld/sqlite3.c" "$CACHE/sqlite-tree/bld/sqlite3.h" "$CACHE/sqlite/"
  rm -rf "$CACHE/sqlite-tree"
fi

# The two fonts cut to the letters the games show: English and Turkish letters, digits and
# punctuation (the desktop carries the whole fonts).
FONTS=$CACHE/fonts
UNICODES="U+0020-007E,U+00A0-00FF,U+011E-011F,U+0130-0131,U+015E-015F,U+2013-2014,U+2018-201D,U+2022,U+2026,U+20BA"
if [[ ! -f $FONTS/DejaVuSans.ttf || ! -f $FONTS/DejaVuSans-Bold.ttf || "$(cat "$FONTS/unicodes" 2>/dev/null)" != "$UNICODES" ]]; then
  mkdir -p "$FONTS"
  for f in DejaVuSans DejaVuSans-Bold; do
    /usr/bin/python3 -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$f.ttf" --unicodes="$UNICODES" \
      --layout-features='*' --no-hinting --desubroutinize --output-file="$FONTS/$f.ttf" 2>&1 \
      | { grep -v 'FFTM NOT subset' || true; }
  done
  echo "$UNICODES" > "$FONTS/unicodes"
fi

# Emscripten's JavaScript optimiser finds its packages there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DSTACKRISE_WEB_SOURCES=$CACHE" "-DSTACKRISE_WEB_FONT_DIR=$FONTS" \
  "-DSTACKRISE_WERROR=${STACKRISE_WERROR:-OFF}" >/dev/null
cmake --build build-web -j6

SITE=build-web/site
for f in stackrise.wasm stackrise.js stackrise.data; do
  gzip -9 -k -f "$SITE/$f"
  brotli -q 11 -k -f "$SITE/$f"
done
echo "stackrise: built $SITE (bytes, gzip -9, brotli -q 11):"
for f in stackrise.wasm stackrise.js stackrise.data; do
  printf '  %-16s %9d %9d %9d\n' "$f" "$(stat -c %s "$SITE/$f")" "$(stat -c %s "$SITE/$f.gz")" "$(stat -c %s "$SITE/$f.br")"
done

case $mode in
  build) ;;
  test)
    # The screenshot test compares with the desktop build's headless picture of the same seed.
    desktop=build
    if [[ ! -x $desktop/stackrise ]]; then
      desktop=build-web/desktop
      scripts/setup.sh "$desktop" -DSTACKRISE_TESTS=OFF -DSTACKRISE_BENCH=OFF
    fi
    exec /usr/bin/python3 tests/web/run_web_tests.py --site "$SITE" --desktop-build "$desktop" ;;
  serve)
    echo "stackrise: serving the game at http://127.0.0.1:$port/ (Ctrl-C stops)"
    exec /usr/bin/python3 tests/web/serve.py --site "$SITE" --port "$port" ;;
esac
