#!/usr/bin/env bash
# Builds, from Debian's own source packages of ffmpeg and x264, the ffmpeg.exe
# that the Windows client starts for its screenshots and clips: 64-bit, static,
# one file that imports only Windows' own DLLs, and able to do nothing but what
# the client asks of it (gdigrab in; .jpg through mjpeg, .mp4 through libx264;
# the pixel-format conversion between them; local files).
#
# The result is cached outside the clone, keyed by the two Debian versions:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/vorn/ffmpeg-win-<ffmpeg version>-<x264 version>/
#     ffmpeg.exe, LICENSES/ (ffmpeg's and x264's licence texts), SOURCES.txt
# and a rerun with that folder in place only prints its path.
#
# Usage: scripts/build-ffmpeg-win.sh          prints the cache folder on its last line
# Environment: WORK (sources and build trees, default ${TMPDIR:-/tmp}/vorn-ffmpeg-win-work),
#              JOBS (parallel make jobs, default 2).
# Needs apt-get (through sudo when not root) to enable Debian's source packages
# and install the cross compiler and nasm.
set -euo pipefail

WORK=$(realpath -m "${WORK:-${TMPDIR:-/tmp}/vorn-ffmpeg-win-work}")
CACHE_ROOT=${XDG_CACHE_HOME:-$HOME/.cache}/vorn
JOBS=${JOBS:-2}
TRIPLE=x86_64-w64-mingw32

start=$SECONDS
log() { printf '[%s +%ds] %s\n' "$(date +%T)" $((SECONDS - start)) "$*" >&2; }
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# What configure is told, besides paths. The recipe's digest is kept beside the
# result, so that a changed recipe rebuilds even when the versions stay.
x264_args=(
  --host="$TRIPLE" --cross-prefix="$TRIPLE-"
  --enable-static --disable-cli --disable-opencl --enable-win32thread
  --disable-avs --disable-swscale --disable-lavf --disable-ffms --disable-gpac --disable-lsmash
  --bit-depth=8 --chroma-format=420
)
# --disable-everything, then exactly the pieces of the two command lines:
#   gdigrab                   -f gdigrab -i desktop
#   image2 + mjpeg            the screenshot's .jpg, -q:v
#   mp4 + libx264             the clip's .mp4, -movflags +faststart
#   scale, format + swscale   -pix_fmt yuv420p and mjpeg's own YUV input
#   file                      reading back the .mp4 to move its index forward
# --disable-autodetect keeps every external library and hardware API out;
# it also drops threads, so Windows' own are asked for by name.
# shellcheck disable=SC2054 # ffmpeg's lists are comma-separated
ffmpeg_args=(
  --target-os=mingw32 --arch=x86_64 --enable-cross-compile --cross-prefix="$TRIPLE-"
  --cc="$TRIPLE-gcc-posix" --cxx="$TRIPLE-g++-posix"
  --pkg-config=pkg-config --pkg-config-flags=--static
  --enable-gpl --enable-static --disable-shared
  --disable-autodetect --enable-w32threads
  --disable-everything --disable-network --disable-doc --disable-debug
  --disable-ffplay --disable-ffprobe --disable-postproc --disable-swresample
  --enable-libx264
  --enable-indev=gdigrab
  --enable-muxer=image2,mp4
  --enable-encoder=mjpeg,libx264
  --enable-filter=scale,format
  --enable-protocol=file
  --extra-ldflags=-static
)
recipe_digest=$( (printf '%s\n' "${x264_args[@]}" "${ffmpeg_args[@]}") | sha256sum | cut -c1-16)

# ---------------------------------------------------------------- packages
if ! grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  log "enabling Debian's source packages"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: *deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  $sudo apt-get update -qq
fi
srcver() { { apt-cache showsrc "$1" 2>/dev/null || true; } | sed -n "s/^Version: //p" | sort -V | tail -1; }
FFMPEG_DEB_VERSION=$(srcver ffmpeg)
X264_DEB_VERSION=$(srcver x264)
if [ -z "$FFMPEG_DEB_VERSION" ] || [ -z "$X264_DEB_VERSION" ]; then
  $sudo apt-get update -qq
  FFMPEG_DEB_VERSION=$(srcver ffmpeg)
  X264_DEB_VERSION=$(srcver x264)
fi
if [ -z "$FFMPEG_DEB_VERSION" ] || [ -z "$X264_DEB_VERSION" ]; then
  log "no source package of ffmpeg or x264"
  exit 1
fi
# Without the epoch: 5.1.9-0+deb12u1, 0.164.3095+gitbaee400-3.
ffmpeg_ver=${FFMPEG_DEB_VERSION#*:}
x264_ver=${X264_DEB_VERSION#*:}
OUT=$CACHE_ROOT/ffmpeg-win-$ffmpeg_ver-$x264_ver

if [ -f "$OUT/ffmpeg.exe" ] && [ "$(cat "$OUT/recipe" 2>/dev/null)" = "$recipe_digest" ]; then
  echo "$OUT"
  exit 0
fi
log "building ffmpeg $ffmpeg_ver with x264 $x264_ver for $TRIPLE (work: $WORK)"

packages=(dpkg-dev nasm make pkg-config gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Host settings that would leak into the cross compiler.
unset LIBRARY_PATH CPATH C_INCLUDE_PATH CPLUS_INCLUDE_PATH PKG_CONFIG_PATH CFLAGS CXXFLAGS LDFLAGS
export LC_ALL=C.UTF-8

# ---------------------------------------------------------------- sources
mkdir -p "$WORK/src"
# As root, apt's download user must be able to write there.
[ "$(id -u)" -ne 0 ] || chown _apt "$WORK/src" 2>/dev/null || true
fetch() { # fetch SOURCE-PACKAGE DEBIAN-VERSION DIR
  local pkg=$1 ver=$2 dir=$3
  if [ ! -f "$WORK/src/$dir.stamp" ] || [ "$(cat "$WORK/src/$dir.stamp")" != "$ver" ]; then
    log "apt-get source $pkg=$ver"
    rm -rf "${WORK:?}/src/$dir"
    # gpgv may say it cannot check the .dsc's signature: apt has checked the index it came from.
    (cd "$WORK/src" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1 &&
      dpkg-source -q -x "${pkg}_${ver#*:}.dsc" "$dir" >/dev/null 2>&1)
    echo "$ver" >"$WORK/src/$dir.stamp"
  fi
}
fetch ffmpeg "$FFMPEG_DEB_VERSION" ffmpeg
fetch x264 "$X264_DEB_VERSION" x264

# ---------------------------------------------------------------- x264
X264_PREFIX=$WORK/x264-prefix
rm -rf "$WORK/build-x264" "$X264_PREFIX" "$WORK/build-ffmpeg"
log "building x264 (log: $WORK/x264.log)"
cp -a "$WORK/src/x264" "$WORK/build-x264" # x264 builds only in its source tree
(
  cd "$WORK/build-x264"
  CC=$TRIPLE-gcc-posix ./configure --prefix="$X264_PREFIX" "${x264_args[@]}" &&
    nice -n 10 make -j"$JOBS" && make install-lib-static
) >"$WORK/x264.log" 2>&1 || { tail -40 "$WORK/x264.log" >&2; exit 1; }

# ---------------------------------------------------------------- ffmpeg
log "configuring ffmpeg (log: $WORK/ffmpeg.log)"
mkdir -p "$WORK/build-ffmpeg"
(
  cd "$WORK/build-ffmpeg"
  PKG_CONFIG_LIBDIR=$X264_PREFIX/lib/pkgconfig "$WORK/src/ffmpeg/configure" \
    --prefix="$WORK/ffmpeg-prefix" "${ffmpeg_args[@]}"
) >"$WORK/ffmpeg.log" 2>&1 || { tail -40 "$WORK/ffmpeg.log" >&2; tail -40 "$WORK/build-ffmpeg/ffbuild/config.log" >&2; exit 1; }
log "building ffmpeg"
nice -n 10 make -C "$WORK/build-ffmpeg" -j"$JOBS" ffmpeg.exe >>"$WORK/ffmpeg.log" 2>&1 ||
  { tail -40 "$WORK/ffmpeg.log" >&2; exit 1; }

# ---------------------------------------------------------------- checks
exe=$WORK/build-ffmpeg/ffmpeg.exe
# Anything but Windows' own DLLs would have to travel with the .exe.
imports=$($TRIPLE-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
foreign=$(grep -vxE 'kernel32\.dll|user32\.dll|gdi32\.dll|advapi32\.dll|shell32\.dll|ole32\.dll|psapi\.dll|bcrypt\.dll|msvcrt\.dll|api-ms-win-crt-[a-z0-9-]+\.dll' <<<"$imports" || true)
[ -z "$foreign" ] || { log "ffmpeg.exe imports DLLs that Windows lacks: $foreign"; exit 1; }

# ---------------------------------------------------------------- result
mkdir -p "$CACHE_ROOT"
stage=$(mktemp -d "$CACHE_ROOT/.stage.XXXXXX")
mkdir -p "$stage/LICENSES"
install -m755 "$exe" "$stage/ffmpeg.exe"
install -m644 "$WORK/src/ffmpeg/COPYING.GPLv2" "$stage/LICENSES/ffmpeg-COPYING.GPLv2.txt"
install -m644 "$WORK/src/ffmpeg/LICENSE.md" "$stage/LICENSES/ffmpeg-LICENSE.md"
install -m644 "$WORK/src/x264/COPYING" "$stage/LICENSES/x264-COPYING.txt"
cat >"$stage/SOURCES.txt" <<EOF
ffmpeg.exe: FFmpeg ${ffmpeg_ver%%-*} with x264 ${x264_ver%%+*}, for 64-bit Windows, static.

Both are free software under the GNU General Public License, version 2 or
later (LICENSES/). This ffmpeg.exe was built, with no change of ours, from
Debian's source packages of these exact versions (Debian's patches applied):

  ffmpeg $FFMPEG_DEB_VERSION
  x264   $X264_DEB_VERSION

They can be had from Debian ("apt-get source ffmpeg=$FFMPEG_DEB_VERSION
x264=$X264_DEB_VERSION") or from https://snapshot.debian.org/package/ffmpeg/
and https://snapshot.debian.org/package/x264/. The build recipe is the
client's scripts/build-ffmpeg-win.sh; ffmpeg was configured with:

$(sed -n 's/^#define FFMPEG_CONFIGURATION "\(.*\)"$/\1/p' "$WORK/build-ffmpeg/config.h" | sed "s#$WORK#<work>#g" | fold -s -w 76 | sed 's/^/  /')
EOF
echo "$recipe_digest" >"$stage/recipe"
rm -rf "$OUT"
mv "$stage" "$OUT"
chmod 755 "$OUT"
# The sources stay for a look; the build trees are of no use once the result is cached.
rm -rf "$WORK/build-x264" "$WORK/build-ffmpeg" "$X264_PREFIX"
log "done in $((SECONDS - start)) s: $OUT/ffmpeg.exe, $(stat -c %s "$OUT/ffmpeg.exe") bytes; imports: $(tr '\n' ' ' <<<"$imports")"
echo "$OUT"
