#!/usr/bin/env bash
# Starts a private cupsd with one cups-pdf queue, prints through it with the test program, and stops it.
#   cups_queue.sh TEST_PROGRAM            runs TEST_PROGRAM QUEUE OUT_FOLDER
#   cups_queue.sh TEST_PROGRAM ARGS...    runs TEST_PROGRAM ARGS... with MORVELANT_CUPS_QUEUE and
#                                         MORVELANT_CUPS_OUT naming the queue and its output folder
#   cups_queue.sh --pcl-default TEST_PROGRAM ARGS...
#                                         the same with a second queue as the default printer: an HP
#                                         LaserJet PCL driver made with ppdc from CUPS's sample drivers,
#                                         which offers its 13 papers and no user-defined size, writing
#                                         its PCL into a file; MORVELANT_CUPS_PCL_QUEUE and
#                                         MORVELANT_CUPS_PCL_OUT name the queue and that file
# Exits 77 (skipped) with "SKIPPED:" and the reason when cupsd cannot run here.
set -u
pcl=0
if [ "${1:-}" = "--pcl-default" ]; then
    pcl=1
    shift
fi
program="$1"
shift
skip() { echo "SKIPPED: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "cups-pdf writes only when run as root"
command -v cupsd >/dev/null || skip "cupsd is not installed"
command -v lpadmin >/dev/null || skip "lpadmin is not installed"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is not installed"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || skip "$ppd is missing"

dir=$(mktemp -d /tmp/mv-cups.XXXXXX)
chmod 755 "$dir"
name="mvtest$$"
conf="/etc/cups/cups-pdf-$name.conf"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -f "$conf"
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir -p "$dir/root/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out"
chmod 755 "$dir/root" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log"
chmod 1777 "$dir/out" "$dir/spool/tmp"
sock="$dir/cups.sock"
cat > "$dir/root/cupsd.conf" <<CONF
Listen $sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$dir/root/cups-files.conf" <<CONF
ServerRoot $dir/root
ServerBin /usr/lib/cups
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
CONF
# The PCL queue prints into a file of ours.
[ $pcl = 1 ] && echo "FileDevice Yes" >> "$dir/root/cups-files.conf"

cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" &
pid=$!
for _ in $(seq 1 100); do
    [ -S "$sock" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$sock" ]; then
    reason=$(tail -n 3 "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')
    skip "cupsd did not start: ${reason:-no log}"
fi
export CUPS_SERVER="$sock"

printf 'Out %s\nLabel 0\nTitlePref 0\n' "$dir/out" > "$conf"
if ! lpadmin -p "$name" -E -v "cups-pdf:/$name" -P "$ppd" 2>"$dir/lpadmin.err"; then
    echo "FAILED: lpadmin: $(cat "$dir/lpadmin.err")"
    exit 1
fi

if [ $pcl = 1 ]; then
    pclname="mvpcl$$"
    mkdir -p "$dir/pcl"
    # The driver as CUPS ships its source; ppdc names the file after the model.
    if ! ppdc -d "$dir/pcl" /usr/share/cups/drv/sample.drv >"$dir/ppdc.err" 2>&1 || [ ! -f "$dir/pcl/laserjet.ppd" ]; then
        echo "FAILED: ppdc made no laserjet.ppd from sample.drv: $(cat "$dir/ppdc.err")"
        exit 1
    fi
    if ! lpadmin -p "$pclname" -E -v "file://$dir/pcl/out.pcl" -P "$dir/pcl/laserjet.ppd" 2>"$dir/lpadmin.err" \
        || ! lpadmin -d "$pclname" 2>>"$dir/lpadmin.err"; then
        echo "FAILED: lpadmin: $(cat "$dir/lpadmin.err")"
        exit 1
    fi
    # Nothing of the caller's may name another default.
    unset LPDEST PRINTER
    export MORVELANT_CUPS_PCL_QUEUE="$pclname" MORVELANT_CUPS_PCL_OUT="$dir/pcl/out.pcl"
fi

if [ $# -gt 0 ]; then
    MORVELANT_CUPS_QUEUE="$name" MORVELANT_CUPS_OUT="$dir/out" "$program" "$@"
else
    "$program" "$name" "$dir/out"
fi
status=$?
if [ $status -ne 0 ]; then
    echo "--- cupsd log"; tail -n 30 "$dir/log/error_log" 2>/dev/null
fi
exit $status
