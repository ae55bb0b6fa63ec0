#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, test and run its demo.
# Installs only what is missing, so repeated `make` runs cost a dpkg query and nothing more.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libxtst6 xvfb xauth openbox
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libpng-dev libjpeg-dev
  libssl-dev
  nlohmann-json3-dev
  libsqlcipher-dev sqlcipher liblua5.4-dev
  libmariadb-dev mariadb-server mariadb-client
  libxlsxwriter-dev libcurl4-openssl-dev unzip
  clang libclang-rt-14-dev
  locales
  python3-aiosmtpd python3-pyftpdlib openssl iproute2
  doxygen
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# The locale tests read a second, real locale besides C.
need_locale() {
  ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}

if [ ${#missing[@]} -eq 0 ]; then
  if need_locale; then $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8; fi
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
if need_locale; then $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8; fi
