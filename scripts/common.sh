# Shared by scripts/run, scripts/test and scripts/render: installs what is
# missing (as root, on Debian), configures and builds into build/.
set -euo pipefail

TAVIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAVIX_BUILD=${TAVIX_BUILD:-$TAVIX_ROOT/build}

tavix_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libhidapi-dev
                libgl-dev fonts-dejavu-core
                # Qt's own catalogues (qtbase_de.qm ...), loaded with the program's
                qt6-translations-l10n
                # checks run by the tests: catalogues, desktop entry, AppStream data
                gettext desktop-file-utils appstream
                # the package check traces which catalogues the installed program reads
                strace
                # the report suites read printed PDFs back (pdftotext, pdftoppm)
                poppler-utils)

# TAVIX_INSTALL=no leaves the machine's packages alone (the tests of the
# scripts themselves).
tavix_install_missing() {
    command -v dpkg-query >/dev/null 2>&1 || return 0
    [ "${TAVIX_INSTALL:-yes}" != no ] || return 0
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
    tavix_apt_get update -qq
    DEBIAN_FRONTEND=noninteractive tavix_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get that waits for the package system's locks instead of failing on
# them, so that two scripts installing at the same time (scripts/windows
# beside scripts/test) take turns. DPkg::Lock::Timeout covers dpkg's lock,
# which every install takes; apt-get update's lock of the package lists is
# not covered by it (apt 2.6), so an update that found that lock held is
# started again until the same time has passed.
TAVIX_APT_LOCK_TIMEOUT=${TAVIX_APT_LOCK_TIMEOUT:-900}
tavix_apt_get() {
    if [ "${1:-}" != update ]; then
        apt-get -o DPkg::Lock::Timeout="$TAVIX_APT_LOCK_TIMEOUT" "$@"
        return
    fi
    local deadline=$(( $(date +%s) + TAVIX_APT_LOCK_TIMEOUT )) errors status said=
    errors=$(mktemp)
    while :; do
        status=0
        apt-get -o DPkg::Lock::Timeout="$TAVIX_APT_LOCK_TIMEOUT" "$@" 2>"$errors" || status=$?
        [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$errors" && [ "$(date +%s)" -lt "$deadline" ] || break
        [ -n "$said" ] || echo "apt-get update waits for the lock: $(grep -m1 'Could not get lock' "$errors" | sed 's/^E: //')" >&2
        said=yes
        sleep 2
    done
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
}

# Build type and further configure options of the first configure; the
# sanitizer builds of scripts/test and scripts/fuzz set their own. A new build
# folder is made for Ninja, so every run checks that generator too; a folder
# made earlier keeps the generator it has.
TAVIX_BUILD_TYPE=${TAVIX_BUILD_TYPE:-RelWithDebInfo}
TAVIX_CONFIGURE_ARGS=()

tavix_build() {
    tavix_install_missing
    if [ -f "$TAVIX_BUILD/CMakeCache.txt" ]; then
        cmake -S "$TAVIX_ROOT" -B "$TAVIX_BUILD" >/dev/null
    else
        cmake -S "$TAVIX_ROOT" -B "$TAVIX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TAVIX_BUILD_TYPE" \
            ${TAVIX_CONFIGURE_ARGS[@]+"${TAVIX_CONFIGURE_ARGS[@]}"}
    fi
    cmake --build "$TAVIX_BUILD" -j "$(nproc)" "$@"
}

# Options of the sanitizer runtimes, shared by scripts/test and scripts/fuzz:
# every report ends the run with a stack, and the suppression files name only
# code of Qt and the libraries below it (see the files for why each is there).
tavix_sanitizer_environment() {
    local supp="$TAVIX_ROOT/scripts/sanitizers"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # UndefinedBehaviorSanitizer checks only code we compile, so it needs no list.
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    # QProcess starts programs with vfork semantics: the child shares the
    # parent's memory, so ThreadSanitizer takes the parent for a forked child
    # and would end it at its next thread (the reader's, in a later test).
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
}
