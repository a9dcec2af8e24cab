#!/usr/bin/env bash
# Fails when a C++ file is not clang-formatted, a QML file does not pass qmllint, a lower layer
# includes a higher one, or an area includes another outside its dependencies.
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

# The shared views call no site route: the site client is reached through an area or a service.
if grep -rnE '^#include "(services/wp_api_[a-z_]*|news/site_api)\.h"' src/widgets; then
  echo "check-format: src/widgets includes the site client (above)" >&2
  layering_ok=0
fi
# Each area includes its own headers, the shared views, the theme and everything below the QML
# modules; another area's headers only along the dependencies below, which are those of the area's
# CMakeLists.txt (its QML imports and its links).
declare -A area_uses=(
  [shell]='messenger'
  [messenger]='voice'
  [voice]=''
  [news]='community'
  [community]=''
  [account]=''
)
for area in "${!area_uses[@]}"; do
  allowed="$area${area_uses[$area]:+|${area_uses[$area]}}"
  if grep -rnE '^#include "(shell|messenger|voice|news|community|account)/' "src/$area" |
    grep -vE "#include \"($allowed)/"; then
    echo "check-format: src/$area includes an area outside ${allowed//|/, } (above)" >&2
    layering_ok=0
  fi
done
if grep -rnE '^#include "(shell|messenger|voice|news|community|account)/' src/widgets src/theme; then
  echo "check-format: the shared views and the theme include an area (above)" >&2
  layering_ok=0
fi
# The same table for the QML imports (an area's module is its folder's name, capitalised; its
# sub-areas belong to it).
for area in "${!area_uses[@]}"; do
  allowed="$area${area_uses[$area]:+|${area_uses[$area]}}"
  if grep -rnE --include='*.qml' '^import Zentrovia\.(Shell|Messenger|Voice|News|Community|Account)\b' "src/$area" |
    grep -viE "import Zentrovia\.($allowed)\b"; then
    echo "check-format: src/$area imports an area outside ${allowed//|/, } (above)" >&2
    layering_ok=0
  fi
done
if grep -nE '^import Zentrovia\.(Shell|Messenger|Voice|News|Community|Account)\b' src/widgets/*.qml src/theme/*.qml 2>/dev/null; then
  echo "check-format: the shared views and the theme import an area (above)" >&2
  layering_ok=0
fi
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
