#!/usr/bin/env bash
# Installs the Debian packages the build needs (only the missing ones) and builds into build/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-translations-l10n libjpeg62-turbo-dev zlib1g-dev libxlsxwriter-dev libcurl4-openssl-dev libsodium-dev
    nlohmann-json3-dev fonts-ipafont-gothic fonts-ipafont-mincho
    libsqlite3-dev # the company database (company.db)
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev # the fuzz targets: clang++ -fsanitize=fuzzer and libFuzzer itself
    # printing: libcups to hand jobs to CUPS; the print test's private CUPS daemon with a PDF
    # queue (cupsd, lpadmin and pdftopdf), the cups-pdf printer, and poppler to read PDF files
    # back (fonts, text positions)
    libcups2-dev cups cups-client cups-filters printer-driver-cups-pdf poppler-utils
    # workbooks: LibreOffice Calc headless reads them back in the tests; unzip opens their parts
    libreoffice-calc-nogui unzip
    # mail: xdg-email hands the slips to the mail program; the tests read the images with file
    # and the messages with Python's email package
    xdg-utils file python3
    # the package and the update test: cpack's dependency scan, the desktop-entry check and
    # lintian; openssl makes the test CA of the loopback HTTPS server
    dpkg-dev desktop-file-utils lintian openssl
    # the kill-point test: strace injects a kill or an I/O error at a writer's system calls
    strace
    # the first-start test: the desktop program on a virtual X display, its windows listed
    xvfb x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

build() { # build <dir> [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
