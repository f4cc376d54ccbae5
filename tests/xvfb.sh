#!/usr/bin/env bash
# A private X server for the tests that need real focus, popup menus and window-system events.
#   xvfb.sh start STATE [WxH]
#                         starts Xvfb on a free display with a screen of WxH pixels (1600x1200
#                         unless given), waits until it accepts clients, and keeps its display
#                         number and process id in the folder STATE
#   xvfb.sh stop STATE    stops that server
#   xvfb.sh run STATE CMD runs CMD on that server
set -euo pipefail
action=$1
state=$2
shift 2
size=1600x1200
if [ "$action" = start ] && [ $# -gt 0 ]; then
    size=$1
fi

start() {
    stop
    mkdir -p "$state"
    rm -f "$state/display"
    # Xvfb picks a free display itself and writes its number once it accepts clients; its
    # output goes to a file so that it holds none of the caller's pipes open.
    setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" \
        3>"$state/display" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
        if [ -s "$state/display" ]; then
            echo "Xvfb :$(cat "$state/display") (pid $(cat "$state/pid"))"
            return 0
        fi
        kill -0 "$(cat "$state/pid")" 2>/dev/null || break
        sleep 0.1
    done
    cat "$state/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    return 1
}

stop() {
    [ -f "$state/pid" ] || return 0
    local pid
    pid=$(cat "$state/pid")
    rm -f "$state/pid" "$state/display"
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

run() {
    if [ ! -s "$state/display" ]; then
        echo "no X server in $state: run the fixture xvfb_start first" >&2
        return 1
    fi
    # Under AddressSanitizer: libxkbcommon-x11 hands strndup() counted strings without a NUL,
    # which strict string checks take for an overflow, and libdbus keeps a buffer until exit;
    # the other checks stay.
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
        export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan-x11.supp"
    fi
    DISPLAY=":$(tr -d '[:space:]' <"$state/display")" QT_QPA_PLATFORM=xcb exec "$@"
}

case $action in
start) start ;;
stop) stop ;;
run) run "$@" ;;
*)
    echo "usage: $0 start|stop|run STATE [command...]" >&2
    exit 2
    ;;
esac
