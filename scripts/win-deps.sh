#!/usr/bin/env bash
# Provides what the Windows client links (static Qt 6.4.2 and libzip 1.7.3 for
# x86_64-w64-mingw32, with a CMake toolchain file) and prints the folder that
# holds it. The folder is a cache outside the clone, keyed by those versions:
#   ${XDG_CACHE_HOME:-~/.cache}/vorn/win-deps-6.4.2-1.7.3/vorn-win-deps
# Filled once, from the first of:
#   1. ../shared/toolchains/vorn-win-deps-6.4.2-1.7.3.tar.xz beside the clone,
#      unpacked only when it matches the SHA256SUMS there (seconds);
#   2. Debian's source packages, built by scripts/build-win-deps.sh (about 20
#      minutes on 2 idle cores, 35 with other builds running; a few GB of
#      build tree under the cache's work/, kept so that a rerun resumes).
# Usage: prefix=$(scripts/win-deps.sh)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

qt_version=6.4.2
libzip_version=1.7.3
name=vorn-win-deps-$qt_version-$libzip_version
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vorn/win-deps-$qt_version-$libzip_version
prefix=$cache/vorn-win-deps
done_stamp=$cache/complete

say() { printf 'win-deps: %s\n' "$*" >&2; }

if [ -f "$done_stamp" ] && [ -f "$prefix/toolchain-mingw-w64-x86_64-posix.cmake" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"

shared=$top/../shared/toolchains
tarball=$shared/$name.tar.xz
checked=false
if [ -f "$tarball" ] && [ -f "$shared/SHA256SUMS" ]; then
  # Only the line for this tarball counts: sha256sum -c on the whole file would
  # also accept a SHA256SUMS that does not name it; no line at all fails here.
  if (cd "$shared" && grep -E "^[0-9a-f]{64}  $name\.tar\.xz\$" SHA256SUMS | sha256sum -c --status 2>/dev/null); then
    checked=true
  else
    say "$tarball does not match $shared/SHA256SUMS: building from source instead"
  fi
fi

if $checked; then
  say "unpacking $tarball"
  unpacked=$(mktemp -d "$cache/unpack.XXXXXX")
  trap 'rm -rf "$unpacked"' EXIT
  tar -C "$unpacked" -xJf "$tarball"
  rm -rf "$prefix"
  mv "$unpacked/vorn-win-deps" "$prefix"
  echo "unpacked $name.tar.xz $(grep -E "  $name\.tar\.xz\$" "$shared/SHA256SUMS" | cut -c1-64)" >"$done_stamp"
else
  say "building Qt $qt_version and libzip $libzip_version from Debian's source packages into $prefix (about 20-35 min)"
  WORK=$cache/work bash "$top/scripts/build-win-deps.sh" "$prefix" >&2
  echo "built from source" >"$done_stamp"
fi
echo "$prefix"
