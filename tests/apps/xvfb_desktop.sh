#!/usr/bin/env bash
# Runs a test program on a private X display with a real window manager (Xvfb and openbox), so that
# which window is active and has the keyboard is decided as on a desktop, and keys can be typed with
# xdotool. The program gets DISPLAY and QT_QPA_PLATFORM=xcb.
#   xvfb_desktop.sh TEST_PROGRAM ARGS...
# Exits 77 (skipped) with "SKIPPED:" and the reason when the display or the window manager cannot run.
set -u
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

dir=$(mktemp -d /tmp/mv-desktop.XXXXXX)
xpid="" wmpid=""
cleanup() {
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$dir/display" ] || skip "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")"
export DISPLAY=":$(head -n 1 "$dir/display")"

# openbox takes its settings from a folder of its own, so the user's desktop settings play no part.
mkdir -p "$dir/config"
XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/wm.log" 2>&1 &
wmpid=$!
for _ in $(seq 100); do
    # The desktop count is the window manager's to set: it answers once the manager is up.
    xdotool get_num_desktops >/dev/null 2>&1 && break
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$wmpid" 2>/dev/null || skip "openbox did not start: $(tail -n 3 "$dir/wm.log")"

export QT_QPA_PLATFORM=xcb
"$@"
