#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the client needs, and the npm
# packages of the LiveKit conformance tests from their lock.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config libgtest-dev
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qt6-httpserver-dev
  qtkeychain-qt6-dev qcoro-qt6-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtmultimedia
  # Qt Quick's file dialog needs the folder model at run time (without it opening the dialog crashes).
  qml6-module-qt-labs-folderlistmodel
  # Qt's own French texts (file dialog, standard buttons, sizes and dates).
  qt6-translations-l10n
  libsqlite3-dev libgumbo-dev qt6-image-formats-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  gstreamer1.0-pulseaudio libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  # gst-inspect-1.0, which builds the plugin registry once before the suite (scripts/test.sh).
  gstreamer1.0-tools
  libprotobuf-dev protobuf-compiler
  # The official LiveKit SDK that checks the stand-in LiveKit server (tests/livekit/conformance/).
  nodejs
  ccache clang-format xvfb xauth openbox imagemagick fonts-dejavu-core fonts-material-design-icons-iconfont fonts-noto-color-emoji
  xdotool x11-utils
  libsecret-1-0 gnome-keyring dbus-daemon dbus-bin pulseaudio pulseaudio-utils
  openssl
  # The real WordPress of the WordPress-facing tests (tests/wordpress/wordpress.sh).
  wordpress wordpress-theme-twentytwentythree mariadb-server apache2 libapache2-mod-php
  php-cli php-mysql php-gd php-mbstring php-xml php-curl
)

conformance="$(cd "$(dirname "$0")/.." && pwd)/tests/livekit/conformance"
install_conformance() {
  # Exactly what the lock names (versions and integrity hashes), installed again only when the lock
  # changed since the last complete install; the download cache in ~/.npm serves later checkouts.
  # A download that fails is tried again; an install whose SDK cannot load (npm skips an optional
  # package it could not fetch, such as the SDK's native library) fails here rather than in the tests.
  local stamp="$conformance/node_modules/.zvr-lock-sha256" lock_sum
  lock_sum="$(sha256sum "$conformance/package-lock.json" | cut -d' ' -f1)"
  [ "$(cat "$stamp" 2>/dev/null)" = "$lock_sum" ] && return 0
  local attempt
  for attempt in 1 2 3; do
    if (cd "$conformance" && npm ci --no-audit --no-fund --loglevel=error --fetch-retries=4) &&
       (cd "$conformance" && node --input-type=module -e "await import('@livekit/rtc-node')"); then
      echo "$lock_sum" >"$stamp"
      return 0
    fi
    echo "npm ci of $conformance failed (attempt $attempt of 3)." >&2
    sleep $((attempt * 10))
  done
  return 1
}

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
# Debian's nodejs comes without npm (its own package); NodeSource's nodejs carries it and replaces
# that package, so the command is what counts.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then
  install_conformance
  exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
install_conformance
