# Shared by ./run and ./test: install what is missing, then configure and build a tree.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^\s*#' "$ROOT/scripts/packages.txt" | grep -v '^\s*$')
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        # Without an init system (CI containers) service packages such as cups must not try to start
        # their daemon while installing; the tests start their own.
        local policy=/usr/sbin/policy-rc.d own_policy=0
        if [ ! -d /run/systemd/system ] && [ ! -e "$policy" ]; then
            printf '#!/bin/sh\nexit 101\n' > "$policy" && chmod +x "$policy" && own_policy=1
        fi
        apt-get update -qq
        local status=0
        apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
        if [ $own_policy = 1 ]; then rm -f "$policy"; fi
        [ $status -eq 0 ] || exit $status
    else
        echo "These Debian packages are missing. Install them with:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

jobs() { nproc 2>/dev/null || echo 2; }

# The normal build of ./run and ./test: optimised, with line tables only (backtraces and profiles keep
# their file and line; full debug info would double the compile time).
RELEASE_ARGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
              "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

configure_and_build() { # dir, extra cmake args...
    local dir="$1"; shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$ROOT/$dir" -j "$(jobs)"
}
