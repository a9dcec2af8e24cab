#!/usr/bin/env bash
# Fails when a C++ file is not clang-formatted, a QML file does not pass qmllint, or a lower layer
# includes a higher one.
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

# Layers: utilities include only utilities; records only records and utilities; the platform layers
# only themselves and utilities. Nothing below the services includes the site client.
layering_ok=1
check_layer() {
  local folder=$1 allowed=$2
  if grep -rnE '^#include "' "src/$folder" | grep -vE "#include \"($allowed)/|#include \"build_config.h\"|#include \"[^/]*\"$"; then
    echo "check-format: src/$folder includes outside ${allowed//|/, } (above)" >&2
    layering_ok=0
  fi
}
check_layer utils 'utils'
check_layer models 'models|utils'
check_layer platform 'platform|utils'
[ "$layering_ok" = 1 ]

qmllint=/usr/lib/qt6/bin/qmllint
mapfile -t qml < <(git ls-files -co --exclude-standard -- 'src/*.qml' 'tests/*.qml')
# Site and member text is drawn as plain text: every Text and Label states its textFormat.
if [ ${#qml[@]} -gt 0 ]; then
  perl scripts/lint-qml-text.pl "${qml[@]}"
fi
# The modules' type information comes from a build (scripts/test.sh makes build/; another one can be
# named with ZVR_BUILD_DIR). A lint that cannot run is a failure, not a pass.
build_dir="${ZVR_BUILD_DIR:-build}"
if [ ${#qml[@]} -gt 0 ]; then
  if [ ! -x "$qmllint" ]; then
    echo "check-format: $qmllint is missing (scripts/setup.sh installs it)" >&2
    exit 1
  fi
  if [ ! -d "$build_dir/qml" ]; then
    echo "check-format: no $build_dir/qml with the modules' types: build first (scripts/test.sh)" >&2
    exit 1
  fi
  "$qmllint" -I "$build_dir/qml" "${qml[@]}"
fi
