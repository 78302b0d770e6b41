#!/usr/bin/env bash
# Static analysis: every tracked C++ file of src/, tests/, devserver/ and bench/
# against .clang-format (any difference is a finding, and the files are listed),
# then clang-tidy (.clang-tidy) and cppcheck (tools/cppcheck-suppressions.txt)
# over every src/**/*.cpp of a build's compile_commands.json, and checks that
# the paths, CMake targets and presets README.md and docs/*.md name are there
# (tools/check_doc_references.sh, against the native build's targets). Exits
# non-zero on any finding.
#
#   scripts/analyze.sh [native-build-dir [mingw-build-dir]]
#
# native-build-dir (default build/dev): the native files, Qt-dependent and
#   Qt-free. Configured with the dev preset when it has no compile database;
#   nothing needs to be built.
# mingw-build-dir (default build/mingw): the Windows layer (src/platform/win32),
#   which only the mingw-w64 build compiles. clang-tidy reads it with the
#   mingw-w64 g++'s own C++ headers. Configured with the mingw preset when it has
#   no compile database; skipped with ANALYZE_WIN32=0.
#
# JOBS (default 2) files are analysed at a time; each clang-tidy run is stopped
# after TIDY_FILE_TIMEOUT seconds (default 300) and counts as a finding then.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native_dir=${1:-build/dev}
mingw_dir=${2:-build/mingw}
jobs=${JOBS:-2}
file_timeout=${TIDY_FILE_TIMEOUT:-300}
analyze_win32=${ANALYZE_WIN32:-1}

section() { printf '\n==== %s\n' "$*"; }
started=$SECONDS
failed=0

# configure_if_needed <dir> <preset>
configure_if_needed() {
  if [ ! -f "$1/compile_commands.json" ]; then
    cmake --preset "$2" -B "$1" >/dev/null
  fi
}

# subset <build-dir> <folder under the root> <output-dir>: the compile database
# and the list of files of that folder only.
subset() {
  mkdir -p "$3"
  cmake -DINPUT="$1/compile_commands.json" -DFOLDER="$root/$2" -DOUTPUT_JSON="$3/compile_commands.json" \
    -DOUTPUT_LIST="$3/files.txt" -P tools/compile_commands_subset.cmake
  if [ ! -s "$3/files.txt" ] || [ "$(head -c1 "$3/files.txt")" != "/" ]; then
    echo "no file of $2 in $1/compile_commands.json" >&2
    return 1
  fi
}

# tidy_one <file> [clang-tidy arguments...]: run by xargs, JOBS at a time.
tidy_one() {
  local file=$1 log
  shift
  log="$TIDY_LOGS/$(printf %s "$file" | tr / _).log"
  if ! timeout "$TIDY_FILE_TIMEOUT" clang-tidy -p "$TIDY_DB" --quiet "$@" "$file" >"$log" 2>&1; then
    echo "$file" >>"$TIDY_LOGS/failed"
  fi
}
export -f tidy_one

# tidy <compile-db-dir> <files.txt> <log-dir> [clang-tidy arguments...]: one
# clang-tidy per file; prints the findings and fails on any.
tidy() {
  local list=$2
  export TIDY_DB=$1 TIDY_LOGS=$3 TIDY_FILE_TIMEOUT=$file_timeout
  shift 3
  rm -rf "$TIDY_LOGS"
  mkdir -p "$TIDY_LOGS"
  # shellcheck disable=SC2016 # "$@" is the inner shell's
  xargs -a "$list" -P "$jobs" -I{} bash -c 'tidy_one "$@"' _ {} "$@"
  if [ -s "$TIDY_LOGS/failed" ]; then
    sort "$TIDY_LOGS/failed" | while read -r file; do
      printf '\n-- %s\n' "${file#"$root"/}"
      grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
        -e '^Use -header-filter=' -e '^[0-9]* warnings\? treated as errors$' \
        "$TIDY_LOGS/$(printf %s "$file" | tr / _).log" || true
    done
    echo "clang-tidy: findings in $(wc -l <"$TIDY_LOGS/failed") of $(wc -l <"$list") files" >&2
    return 1
  fi
  echo "clang-tidy: $(wc -l <"$list") files, no finding"
}

cppcheck_run() {
  cppcheck --enable=warning,performance,portability,style --inline-suppr --error-exitcode=1 \
    --suppressions-list=tools/cppcheck-suppressions.txt --library=tools/cppcheck-qt6.cfg \
    -j "$jobs" --quiet --template='{file}:{line}:{column}: {severity}: {message} [{id}]' "$@"
}

# format_check: clang-format over the tracked C++ files, changing nothing; lists the files that differ and
# shows how, so that a run of `clang-format -i` on them is all that is asked.
format_check() {
  local files=() differing=() file report status=0
  mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'src/*.h.in' 'tests/*.cpp' 'tests/*.h' \
    'devserver/*.cpp' 'devserver/*.h' 'bench/*.cpp' 'bench/*.h')
  if ((${#files[@]} == 0)); then
    echo "clang-format: no tracked C++ file found (not a git checkout?)" >&2
    return 1
  fi
  report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) || status=$?
  if ((status == 0)); then
    echo "clang-format: ${#files[@]} files, no difference"
    return 0
  fi
  mapfile -t differing < <(printf '%s\n' "$report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
  if ((${#differing[@]} == 0)); then
    # It failed for another reason (an unreadable file, a broken .clang-format): say what it said.
    printf '%s\n' "$report" >&2
    echo "clang-format: failed with status $status" >&2
    return 1
  fi
  for file in "${differing[@]}"; do
    printf '\n-- %s\n' "$file"
    clang-format "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" - || true
  done
  echo "clang-format: ${#differing[@]} of ${#files[@]} files differ; run clang-format -i on:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  return 1
}

section "clang-format"
t=$SECONDS
format_check || failed=1
echo "clang-format: $((SECONDS - t)) s"

section "compile databases"
configure_if_needed "$native_dir" dev
subset "$native_dir" src/ "$native_dir/analysis"
echo "$(wc -l <"$native_dir/analysis/files.txt") native files of src/ in $native_dir"
if [ "$analyze_win32" = 1 ]; then
  configure_if_needed "$mingw_dir" mingw
  subset "$mingw_dir" src/platform/win32/ "$mingw_dir/analysis"
  echo "$(wc -l <"$mingw_dir/analysis/files.txt") Windows files of src/platform/win32 in $mingw_dir"
fi

section "documents"
bash tools/check_doc_references.sh "$native_dir" || failed=1

section "cppcheck"
t=$SECONDS
cppcheck_run --project="$native_dir/analysis/compile_commands.json" --library=qt --library=posix || failed=1
if [ "$analyze_win32" = 1 ]; then
  # The compiler's own predefined macros are not in the compile database.
  cppcheck_run --project="$mingw_dir/analysis/compile_commands.json" --library=windows --platform=win64 \
    -D_WIN32 -D_WIN64 -D__MINGW32__ -D__MINGW64__ || failed=1
fi
echo "cppcheck: $((SECONDS - t)) s"

section "clang-tidy, native"
t=$SECONDS
tidy "$native_dir" "$native_dir/analysis/files.txt" "$native_dir/analysis/clang-tidy" || failed=1
echo "clang-tidy, native: $((SECONDS - t)) s"

if [ "$analyze_win32" = 1 ]; then
  section "clang-tidy, Windows layer (mingw-w64)"
  t=$SECONDS
  # clang finds the mingw-w64 C headers but not its g++'s C++ library: name the
  # C++ include folders that g++ itself searches.
  mingw_cxx=$(grep -m1 -o '"command": *"[^ ]*' "$mingw_dir/compile_commands.json" | sed 's/.*"//')
  extra=(--extra-arg=-nostdinc++)
  while read -r folder; do
    extra+=("--extra-arg=-isystem$folder")
  done < <("$mingw_cxx" -E -x c++ -v - </dev/null 2>&1 | sed -n '/#include <...> search starts here/,/End of search/p' |
    sed -n 's/^ \(.*\/include\/c++.*\)$/\1/p')
  tidy "$mingw_dir" "$mingw_dir/analysis/files.txt" "$mingw_dir/analysis/clang-tidy" "${extra[@]}" || failed=1
  echo "clang-tidy, Windows layer: $((SECONDS - t)) s"
fi

section "analysis: $((SECONDS - started)) s"
if [ "$failed" != 0 ]; then
  echo "analysis: FAILED" >&2
  exit 1
fi
echo "analysis: clean"
