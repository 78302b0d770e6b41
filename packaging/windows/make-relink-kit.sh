#!/usr/bin/env bash
# Makes VornAntiCheat-<version>-religar.zip beside the installer: what the LGPL
# asks of a client linked statically with Qt, so that a player can link it
# against a Qt of their own. It holds the client's object files and libraries as
# the windows-release build links them, and religar.sh, the build's own link
# command with the Qt prefix turned into a variable (a prefix that
# scripts/build-win-deps.sh makes from Qt's sources, changed as one likes).
# Usage: make-relink-kit.sh BUILD     prints the .zip's path
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
prefix=$(dirname "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")")
kit=$build/VornAntiCheat-$version-religar.zip

# The build's last command for the client, without ninja's ": &&" and the import library.
link=$(ninja -C "$build" -t commands src/vorn-anticheat.exe | tail -1 | sed 's/^: && //; s/ && :$//')
read -r -a words <<<"$link"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/religar"
args=()
for w in "${words[@]}"; do
  case $w in
    -Wl,--out-implib,*) continue ;;
    "$prefix"/*) args+=("\"\$QT_PREFIX${w#"$prefix"}\"") ;;
    /*) args+=("$w") ;; # the compiler
    -* | src/vorn-anticheat.exe) args+=("$w") ;;
    *)
      mkdir -p "$stage/religar/$(dirname "$w")"
      cp "$build/$w" "$stage/religar/$w"
      args+=("$w")
      ;;
  esac
done
{
  cat <<'HEADER'
#!/bin/sh
# Liga o vorn-anticheat.exe de novo, contra o Qt estático em QT_PREFIX (por exemplo, o
# prefixo que scripts/build-win-deps.sh faz do código-fonte do Qt, modificado ou não).
# Uso, num Debian 12 com g++-mingw-w64-x86-64-posix: QT_PREFIX=/caminho/do/prefixo sh religar.sh
set -e
: "${QT_PREFIX:?diga em QT_PREFIX onde está o Qt}"
cd "$(dirname "$0")"
mkdir -p src
HEADER
  printf '%s \\\n' "${args[@]}" | sed '$ s/ \\$//'
} >"$stage/religar/religar.sh"
chmod +x "$stage/religar/religar.sh"
rm -f "$kit"
(cd "$stage" && zip -qrX "$kit" religar)
echo "$kit"
