#!/usr/bin/env bash
# Fails when a C++ file is not clang-formatted or a QML file does not pass qmllint.
#   scripts/check-format.sh        check
#   scripts/check-format.sh --fix  reformat the C++ files in place
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t cxx < <(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${cxx[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${cxx[@]}"

qmllint=/usr/lib/qt6/bin/qmllint
mapfile -t qml < <(git ls-files -co --exclude-standard -- 'src/*.qml' 'tests/*.qml')
# The modules' type information comes from a build (scripts/test.sh makes build/).
if [ ${#qml[@]} -gt 0 ] && [ -x "$qmllint" ] && [ -d build/qml ]; then
  "$qmllint" -I build/qml "${qml[@]}"
fi
