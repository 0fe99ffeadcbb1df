# Shared by scripts/run, scripts/test and scripts/render: installs what is
# missing (as root, on Debian), configures and builds into build/.
set -euo pipefail

TAVIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAVIX_BUILD=${TAVIX_BUILD:-$TAVIX_ROOT/build}

tavix_packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libhidapi-dev
                libgl-dev fonts-dejavu-core
                # checks run by the tests: catalogues, desktop entry, AppStream data
                gettext desktop-file-utils appstream
                # the package check traces which catalogues the installed program reads
                strace)

tavix_install_missing() {
    command -v dpkg-query >/dev/null 2>&1 || return 0
    local missing=() package
    for package in "${tavix_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tavix_build() {
    tavix_install_missing
    if [ -f "$TAVIX_BUILD/CMakeCache.txt" ]; then
        cmake -S "$TAVIX_ROOT" -B "$TAVIX_BUILD" >/dev/null
    else
        cmake -S "$TAVIX_ROOT" -B "$TAVIX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$TAVIX_BUILD" -j "$(nproc)" "$@"
}
