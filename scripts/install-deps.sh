#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need, and generates the locales the
# tests run in. Works as root or through sudo; installs and generates only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  libsqlite3-dev sqlite3
  libzip-dev zlib1g-dev zip unzip
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth imagemagick poppler-utils openbox xdotool
  locales tzdata
)
# The C library's locales the tests switch to (its case tables differ between them), and those of the
# regions whose dates and digits the program is tried in by hand (right-to-left, other digits).
locales=(de_DE tr_TR ar_EG fa_IR pt_BR)

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  # Set after sudo, which leaves the caller's environment behind: no question asked (the locales package has one).
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${l}.utf8"; then
    echo "Generating the locale ${l}.UTF-8"
    "${as_root[@]}" localedef -i "$l" -f UTF-8 "${l}.UTF-8"
  fi
done
