# lib.sh: the steps that scripts/run and scripts/test share: install what is missing, configure and build.
# Sourced by both, never run by itself.

TARNWHEEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TARNWHEEL_BUILD="$TARNWHEEL_ROOT/build"

# Every Debian package that building, playing and testing need; one list, so that a machine that
# can run the tests can also run the game.
TARNWHEEL_PACKAGES=(
    # The toolchain.
    build-essential cmake ninja-build pkg-config
    # The libraries. Qt's CMake files look for the GL headers even for a widgets-only program.
    qt6-base-dev libsdl2-dev libxcb1-dev libgl-dev
    # The narrow sans serif that the forms' 8-point layouts were drawn for.
    fonts-liberation
    # Windows resource tools, to check the executable's version block and icon resource.
    binutils-mingw-w64-x86-64
    # The end-to-end tests: an X server, a window manager, real input, window properties, screenshots.
    xvfb xauth openbox xdotool x11-utils x11-apps imagemagick python3
)

tarnwheel_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Installing packages needs root or sudo, and neither is available: $*" >&2
        return 1
    fi
}

# Asks dpkg first, so that a machine with everything installed never waits for apt.
tarnwheel_install_missing() {
    local missing=() package
    for package in "${TARNWHEEL_PACKAGES[@]}"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing the missing packages: ${missing[*]}"
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0)
    tarnwheel_as_root "${apt[@]}" update
    tarnwheel_as_root "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# tarnwheel_build DIRECTORY [CMAKE OPTION...]: configures (again, which is quick) and builds a tree.
tarnwheel_build() {
    local directory="$1"
    shift
    cmake -S "$TARNWHEEL_ROOT" -B "$directory" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$directory" --parallel
}
