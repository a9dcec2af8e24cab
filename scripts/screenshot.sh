#!/usr/bin/env bash
# Renders screens of the client to PNG under Xvfb (complete Material rendering), in light and dark,
# at each width of the list (900 and 1280 px by default), against an in-process stand-in site.
#   scripts/screenshot.sh [SCREEN...] [--signed-in] [--rest-closed] [--widths "900 968 1280"] [--scroll TARGET]
#                         [--out DIR]
# Screens: app menu notification update home games community community-posts-<index> community-waiting
# community-empty community-failed community-notifications community-composer-<image|gif|background>
# community-sheet-<gif|mood|textbg|lifeevent|share> account edit-profile public-profile
# public-profile-lucas public-profile-posts public-profile-collection public-profile-hype
# content-blocks content-blocks-scrolled content-views article article-plain review discussion
# discussion-more game game-bare game-reviews hub-server
# hub-directory hub-create hub-add-server hub-narrow hub-narrow-dms hub-voice hub-voice-pane
# hub-voice-connecting hub-voice-failed hub-voice-joined hub-voice-livekit hub-voice-livekit-lost
# hub-editor hub-invite hub-join hub-status hub-members-sheet hub-member-actions hub-mini-profile
# hub-mini-profile-self hub-settings hub-settings-end hub-settings-members (the hub screens sign in as
# camille, and so do edit-profile, public-profile and its collection and hype tabs,
# community-notifications and community-composer-image), view-<name> for a gallery of views (tests/ui_support/qml/<Name>Gallery.qml) (default: app).
# --scroll scrolls the article pages: "end", the index of a body block, or a view's objectName
# (readerReviewsSlot, commentsPanel) brought to the top; the game pages "end" or a distance in pixels.
# --rest-closed closes the stand-in's REST routes to guests (the usual setting of security plugins).
# Files: DIR/<screen>[-signed-in][-rest-closed][-scroll-TARGET]-<light|dark>-<width>.png, DIR defaults to
# screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."

screens=()
signed=""
closed=""
out_dir="screenshots"
widths="900 1280"
scroll=""
while [ $# -gt 0 ]; do
  case "$1" in
    --signed-in) signed="signed-in" ;;
    --rest-closed) closed="rest-closed" ;;
    --out) out_dir="$2"; shift ;;
    --widths) widths="$2"; shift ;;
    --scroll) scroll="$2"; shift ;;
    *) screens+=("$1") ;;
  esac
  shift
done
[ ${#screens[@]} -eq 0 ] && screens=(app)

build_dir="${ZVR_BUILD_DIR:-build}"
if [ ! -x "$build_dir/tests/zvr-screenshot" ]; then
  scripts/setup.sh
  cmake -S . -B "$build_dir" -G Ninja >/dev/null
fi
cmake --build "$build_dir" --target zvr-screenshot >/dev/null

mkdir -p "$out_dir"
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export QSG_RENDER_LOOP=basic
unset QT_QPA_PLATFORM
for screen in "${screens[@]}"; do
  for theme in light dark; do
    for width in $widths; do
      suffix="${signed:+-$signed}${closed:+-$closed}${scroll:+-scroll-$scroll}"
      xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$build_dir/tests/zvr-screenshot" "$screen" "$theme" "$width" \
        "$out_dir/$screen$suffix-$theme-$width.png" $signed $closed ${scroll:+scroll=$scroll} 2>/dev/null
    done
  done
done
