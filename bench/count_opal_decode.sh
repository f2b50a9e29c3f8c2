#!/usr/bin/env bash
# Instructions per pixel of the Opal frame decoder on the handheld: the driver is
# cross-built as the handheld build is (-O2 -march=armv4t) and run under qemu-user,
# which logs one line per executed instruction with -singlestep -d exec,nochain.
# The decoder's count is a decoding run minus a run that sets up alike and decodes
# nothing.
#
#   count_opal_decode.sh SOURCE_DIR WORK_DIR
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

driver="$work_dir/opal-count-driver"
(cd "$source_dir" && "$cxx" -std=c++20 -O2 -march=armv4t -static -Wall -Wextra -Imodule -Itools \
    bench/opal_count_driver.cpp module/tavi-opal.cpp tools/opal-encoder.cpp tools/test-picture.cpp \
    tools/yuv-picture.cpp -o "$driver")

count() {
    local log="$work_dir/trace.log"
    "$qemu" -singlestep -d exec,nochain -D "$log" "$@" >/dev/null
    grep -c '^Trace' "$log"
    rm -f "$log"
}

printf '%-24s %12s\n' routine "instr/pixel"
for level in 1 4 7; do
    bands="$work_dir/opal-level-$level.bin"
    "$qemu" "$driver" prepare "$level" "$bands"
    empty=$(count "$driver" none "$bands")
    executed=$(count "$driver" run "$bands")
    per_pixel=$(awk -v n="$executed" -v e="$empty" 'BEGIN { printf "%.2f", (n - e) / (352 * 288) }')
    printf '%-24s %12s\n' "opal-decode-level-$level" "$per_pixel"
done
