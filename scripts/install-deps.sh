#!/usr/bin/env bash
# Installs every Debian package the client, its tests and its tools need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build, and what CPack needs for the Debian package
  cmake ninja-build g++ pkg-config git dpkg-dev file ccache
  # libraries
  qt6-base-dev libgl-dev fonts-noto-core fonts-liberation2 rapidjson-dev libzip-dev libcpp-httplib-dev libssl-dev openssl libx11-dev libxext-dev libx11-xcb-dev libxcb-shape0-dev libxcb-res0-dev
  # tests
  libgtest-dev googletest xvfb xauth x11-utils xdotool ffmpeg imagemagick zip unzip curl jq
  # benchmarks: the archive's deflate weighed against libdeflate's
  libdeflate-dev
  # the organisers' report opened in a real browser
  chromium
  # Windows layer; fonts-wine gives Wine the Tahoma its dialogs ask for
  g++-mingw-w64-x86-64-posix wine wine64 fonts-wine
  # the Windows installer (makensis) and its Authenticode signatures
  nsis osslsigncode
  # analysis: fuzzers and sanitizers (clang), linters, memcheck
  clang libclang-rt-14-dev clang-tidy clang-format cppcheck valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
