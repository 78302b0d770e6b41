#!/usr/bin/env bash
# Source this to get a throw-away 64-bit Wine prefix for the Windows tests:
# UTF-8 locale, one wine server kept alive, and the null graphics driver
# (headless), or with the argument "x11" Wine's X11 driver on $DISPLAY (for
# the tests that capture the screen, under Xvfb).
# Usage: source scripts/wine-prefix.sh [x11]; ...; wine_prefix_cleanup
export WINEARCH=win64 WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEPREFIX="$(mktemp -d /tmp/vorn-wine.XXXXXX)"
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono/Gecko installer prompts
wineboot --init >/dev/null 2>&1
if [ "${1:-null}" != x11 ]; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
fi
wineserver -w
wineserver -p 600
wine cmd /c exit 0 >/dev/null 2>&1   # warm up, so the first test does not pay for it

wine_prefix_cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
