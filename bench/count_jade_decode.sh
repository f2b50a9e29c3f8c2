#!/usr/bin/env bash
# Instructions per pixel of the Jade and Onyx frame decoder on the handheld: the
# driver is cross-built as the handheld build is (-O2 -march=armv4t) and run under
# qemu-user, which logs one line per executed instruction with -singlestep -d
# exec,nochain. The log goes through a pipe into a line count, never onto the disk.
# The decoder's count is a decoding run minus a run that sets up alike and decodes
# nothing; the picture is 320x240.
#
#   count_jade_decode.sh SOURCE_DIR WORK_DIR
#
# Exits with 77 when the cross compiler or qemu-arm is missing.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
work_dir=$(cd "$2" && pwd)
cxx=${ORVEL_ARM_CXX:-arm-linux-gnueabi-g++}
qemu=${ORVEL_QEMU_ARM:-qemu-arm}
for tool in "$cxx" "$qemu"; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: nothing counted"
        exit 77
    fi
done

driver="$work_dir/jade-count-driver"
(cd "$source_dir" && "$cxx" -std=c++20 -O2 -march=armv4t -static -Wall -Wextra -Imodule -Itools \
    bench/jade_count_driver.cpp module/tavi-jade.cpp module/tavi-jade-rom.cpp module/tavi-opal.cpp \
    tools/jade-encoder.cpp tools/test-picture.cpp tools/yuv-picture.cpp -o "$driver")

# Executed instructions of one driver run, counted as qemu logs them.
count() {
    local fifo="$work_dir/trace.fifo"
    rm -f "$fifo"
    mkfifo "$fifo"
    grep -c '^Trace' <"$fifo" >"$work_dir/trace.count" &
    local counter=$!
    "$qemu" -singlestep -d exec,nochain -D "$fifo" "$@" >/dev/null
    wait "$counter"
    rm -f "$fifo"
    cat "$work_dir/trace.count"
}

printf '%-40s %12s\n' routine "instr/pixel"
# type mode-byte level form
while read -r type mode level form; do
    bands="$work_dir/jade-$type-$mode-$level-$form.bin"
    "$qemu" "$driver" prepare "$type" "$mode" "$level" "$form" "$bands"
    empty=$(count "$driver" none "$bands")
    executed=$(count "$driver" run "$bands")
    per_pixel=$(awk -v n="$executed" -v e="$empty" 'BEGIN { printf "%.2f", (n - e) / (320 * 240) }')
    printf '%-40s %12s\n' "jade-$type-mode-$mode-level-$level-$form" "$per_pixel"
done <<'CASES'
680 4 0 planar
680 4 8 planar
680 4 14 planar
680 4 0 interleaved
680 4 8 interleaved
680 4 14 interleaved
680 4 0 bayer
680 4 8 bayer
680 4 14 bayer
730 16 0 planar
730 16 8 planar
730 16 14 planar
730 16 8 bayer
CASES
