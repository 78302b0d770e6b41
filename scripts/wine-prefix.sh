#!/usr/bin/env bash
# Source this to get a throw-away, headless 64-bit Wine prefix for the Windows
# tests: null graphics driver, UTF-8 locale, one wine server kept alive.
# With VORN_WINE_GRAPHICS=x11 Wine draws on the X display in DISPLAY instead
# (Xvfb), which windows of Qt's "windows" platform need.
# Usage: source scripts/wine-prefix.sh; ...; wine_prefix_cleanup
export WINEARCH=win64 WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX="$(mktemp -d /tmp/vorn-wine.XXXXXX)"
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono/Gecko installer prompts
wineboot --init >/dev/null 2>&1
if [ "${VORN_WINE_GRAPHICS:-null}" = null ]; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
fi
wineserver -w
wineserver -p 600
wine cmd /c exit 0 >/dev/null 2>&1   # warm up, so the first test does not pay for it

wine_prefix_cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
