#!/usr/bin/env bash
# Instructions per pixel of the handheld's per-pixel routines: small drivers
# cross-built for 32-bit ARM as the handheld build is (-O2 -march=armv4t), run
# under qemu-user, which logs one line per executed instruction with
# -singlestep -d exec,nochain. A routine's count is its run minus a run of the
# same driver that sets up alike and converts nothing.
#
#   count_instructions.sh [--short] SOURCE_DIR WORK_DIR
#
# Prints one row per routine: instructions per pixel, its target, and the bytes
# of lookup tables it reads per frame (the handheld's data cache is 16 KiB).
# --short (for CI) counts only the optimised routines, after checking that
# each gives its plain version's output on ARM. Fails when an output differs or
# a routine's tables outgrow the cache; a figure over its target is marked.
# Exits with 77 when the cross compiler or qemu-arm is missing.
#
# A driver prints its routines with "list" (NAME PIXELS TABLE_BYTES TARGET,
# target 0 for a plain baseline), runs one with "run NAME" and none with
# "run none", and compares them with their plain versions with "check". To add
# routines, add rows to a driver or a driver to `drivers` below.
set -euo pipefail

short=0
if [ "${1:-}" = --short ]; then
    short=1
    shift
fi
if [ $# -ne 2 ]; then
    echo "usage: $0 [--short] SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
source_dir=$(cd "$1" && pwd)
work_dir=$2
cxx=${ORVEL_ARM_CXX:-arm-linux-gnueabi-g++}
qemu=${ORVEL_QEMU_ARM:-qemu-arm}
cache_bytes=16384

for tool in "$cxx" "$qemu"; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: nothing counted"
        exit 77
    fi
done

# Driver name, then its compiler arguments relative to SOURCE_DIR.
drivers=(
    "pixels bench/instruction_count_driver.cpp photo/effects.cpp puzzle/draw_board.cpp -Iphoto -Ipuzzle -Ipixels -Ibench"
)

mkdir -p "$work_dir"
work_dir=$(cd "$work_dir" && pwd)

# Executed instructions of one run of a driver.
count() {
    local log="$work_dir/trace.log"
    "$qemu" -singlestep -d exec,nochain -D "$log" "$@" >/dev/null
    grep -c '^Trace' "$log"
    rm -f "$log"
}

status=0
printf '%-32s %12s %8s %12s\n' routine "instr/pixel" target "table bytes"
for entry in "${drivers[@]}"; do
    read -r name args <<<"$entry"
    driver="$work_dir/$name-driver"
    (cd "$source_dir" && "$cxx" -std=c++20 -O2 -march=armv4t -static -Wall -Wextra $args -o "$driver")
    if [ $short = 1 ] && ! "$qemu" "$driver" check; then
        status=1
    fi
    empty=$(count "$driver" run none)
    while read -r routine pixels table_bytes target; do
        if [ $short = 1 ] && [ "$target" = 0 ]; then
            continue
        fi
        executed=$(count "$driver" run "$routine")
        per_pixel=$(awk -v n="$executed" -v e="$empty" -v p="$pixels" 'BEGIN { printf "%.2f", (n - e) / p }')
        note=""
        if [ "$target" != 0 ]; then
            if awk -v f="$per_pixel" -v t="$target" 'BEGIN { exit !(f > t) }'; then
                note="over target"
            fi
            if [ "$table_bytes" -gt $cache_bytes ]; then
                note="tables exceed the cache"
                status=1
            fi
        fi
        [ "$target" = 0 ] && target=-
        printf '%-32s %12s %8s %12s  %s\n' "$routine" "$per_pixel" "$target" "$table_bytes" "$note"
    done < <("$qemu" "$driver" list)
done
exit $status
