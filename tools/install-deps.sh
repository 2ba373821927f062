#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: apt-get runs
# only when something is missing, and then `apt-get update` runs once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6opengl6-dev
  qt6-translations-l10n  # Qt's own Japanese texts: file dialogs, standard buttons
  libjpeg62-turbo-dev libjpeg-turbo-progs libgsf-1-dev libgsf-bin
  fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11
  shared-mime-info desktop-file-utils  # the desktop's MIME and launcher databases
  xdg-utils libglib2.0-bin  # tests ask the desktop (xdg-mime, gio) what it made of them
  python3 python3-olefile
  libgif-dev proj-bin
  poppler-utils  # tests turn printed PDF pages into images (pdftoppm)
  locales  # locale sources: tests build a comma-decimal locale with localedef
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
