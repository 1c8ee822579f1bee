#!/usr/bin/env bash
# Installs what building and testing need on Debian 12; does nothing when all is present.
set -euo pipefail

packages=(cmake g++ clang libclang-rt-14-dev zlib1g-dev libdeflate-dev liblzma-dev googletest
          g++-mingw-w64-i686 g++-mingw-w64-x86-64
          wine wine64 wine32:i386 qemu-user-static xvfb xdotool imagemagick liblnk-utils x11-utils python3
          osslsigncode softhsm2 libengine-pkcs11-openssl opensc help2man dpkg-dev locales
          fonts-wqy-microhei)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The Japanese locale: the tests run setup programs under its ANSI code page (932), which Wine
# takes from the locale; Debian generates only the locales chosen when it was installed.
generate_locales() {
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "bootstrap: generating the locale ja_JP.UTF-8"
    "${sudo_cmd[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
generate_locales
