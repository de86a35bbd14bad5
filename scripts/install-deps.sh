#!/usr/bin/env bash
# Installs the Debian packages Velto needs when any is missing. With --test it adds
# the peer tools the tests compare against. Run as root (or with sudo available).
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev
          zlib1g-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libtiff-dev libopenjp2-7-dev libgif-dev
          libglib2.0-dev fonts-dejavu-core)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev clang-format
             icoutils icnsutils imagemagick python3-pil python3-cairo python3-scipy libopenjp2-tools
             libtiff-tools giflib-tools apngdis pngcheck xpmutils
             mingw-w64 binutils-mingw-w64 nsis nsis-common dbus-daemon
             xvfb openbox xdotool x11-utils wmctrl hyperfine xclip
             xdg-utils desktop-file-utils shared-mime-info libglib2.0-bin python3-gi libxml2-utils e2fsprogs
             bubblewrap gir1.2-gnomedesktop-3.0 gir1.2-gtk-3.0 libgdk-pixbuf2.0-bin
             gvfs gvfs-daemons mtools dosfstools pcmanfm ntfs-3g fuse3)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if (( ${#missing[@]} )); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
