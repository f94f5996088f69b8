#!/usr/bin/env bash
# Installs every Debian package needed to build, test and run Tarnelo.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n libqt6opengl6-dev
  libgl1-mesa-dev libxkbcommon-dev
  qtkeychain-qt6-dev
  # The client form's position capture (brings the platform's position plugins).
  qt6-positioning-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl
  libgtest-dev libgmock-dev googletest
  libcpp-httplib-dev
  fonts-dejavu-core
  # Order documents: a face with Helvetica's metrics, and the PDF tools their tests read them with.
  fonts-urw-base35 poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
