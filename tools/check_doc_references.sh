#!/usr/bin/env bash
# shellcheck disable=SC2016 # the backticks in single quotes are the documents', matched literally
# Checks that what README.md and docs/*.md name in backticks is in the tree:
#  - paths under the repository's top folders (`src/...`, `tests/...`, `scripts/...`, ...) and paths the tour
#    gives relative to src/ (`match/session_record.cpp`) exist;
#  - CMake targets and functions (`vorn_core`, `vorn-relatorio`, `vorn_add_test`) are targets of the given
#    build or functions of the CMake files;
#  - presets (`--preset X`, "the `X` preset", the presets table) are in CMakePresets.json.
# A placeholder (`<preset>`, `*`, `...`) and what a build or a run makes (`build/`, `logs/`, `dist/`) are not
# checked. Lists every stale name with its document and exits 1 when there is one.
#
#   tools/check_doc_references.sh <native-build-dir> [document...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
documents=("$@")
if ((${#documents[@]} == 0)); then
  documents=(README.md docs/*.md)
fi

roots=" src tests scripts packaging bench docs devserver tools cmake .ci "
src_folders=" $(find src -mindepth 1 -maxdepth 1 -type d -printf '%f ') "
targets=" $(cmake --build "$build_dir" --target help 2>/dev/null | sed -n 's/^\([^: ]*\): .*/\1/p' | tr '\n' ' ') "
# CMake's functions, and the interface libraries, which have no build rule of their own to list.
functions=" $(grep -rhoE '^ *(function|macro|add_library)\((vorn[a-z0-9_]*)( INTERFACE)?' --include=CMakeLists.txt \
  --include='*.cmake' src tests bench devserver cmake CMakeLists.txt | grep -v 'add_library([^ ]*$' | sed 's/.*(//; s/ .*//' |
  tr '\n' ' ') "
presets=" $(grep -oE '"name": *"[^"]+"' CMakePresets.json | sed 's/.*"\([^"]*\)"$/\1/' | tr '\n' ' ') "
if [ "$targets" = "  " ]; then
  echo "no targets in $build_dir: configure it first" >&2
  exit 2
fi

stale=0
report() {
  echo "$1: $2" >&2
  stale=$((stale + 1))
}

for document in "${documents[@]}"; do
  while IFS= read -r token; do
    case $token in
    /* | *'<'* | *'*'* | *'...'* | *' '* | *'$'* | *'{'*) continue ;;
    esac
    if [[ $token == */* ]]; then
      first=${token%%/*}
      path=${token%%:*} # file:line
      if [[ $roots == *" $first "* ]]; then
        [ -e "$path" ] || report "$document" "no path $token"
      elif [[ $src_folders == *" $first "* ]]; then
        [ -e "src/$path" ] || report "$document" "no path src/$token"
      fi
    elif [[ $token =~ ^vorn[-_][a-z0-9_-]+$ ]]; then
      [[ $targets == *" $token "* || $functions == *" $token "* ]] || report "$document" "no target $token"
    fi
  done < <(grep -oE '`[^`]+`' "$document" | tr -d '`')
  while IFS= read -r preset; do
    [[ $presets == *" $preset "* ]] || report "$document" "no preset $preset"
  done < <({
    grep -oE -- '--preset[ =][a-z0-9-]+' "$document" | sed -E 's/--preset[ =]//'
    grep -oE '`[a-z0-9-]+` presets?' "$document" | sed -E 's/`([a-z0-9-]+)`.*/\1/'
    grep -oE 'presets? `[a-z0-9-]+`( and `[a-z0-9-]+`)?' "$document" | grep -oE '`[a-z0-9-]+`' | tr -d '`'
    # The first column of a table whose heading is "Preset".
    awk '/^\| *Preset *\|/ {table = 1; next} table && !/^\|/ {table = 0} table' "$document" |
      sed -n 's/^| *\(`[^|]*\)|.*/\1/p' | grep -oE '`[a-z0-9-]+`' | tr -d '`'
  } || true)
done

if ((stale > 0)); then
  echo "documents: $stale stale names" >&2
  exit 1
fi
echo "documents: ${#documents[@]} checked, every path, target and preset they name is there"
