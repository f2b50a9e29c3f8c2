#!/usr/bin/env bash
# Instructions per pixel of the handheld's per-pixel routines and frame decoders,
# counted on the handheld build's own code: drivers built there, run under
# qemu-user, which logs one line per executed instruction with -singlestep -d
# exec,nochain. The log goes through a pipe into a line count, never onto the disk.
# A routine's count is its run minus a run of the same driver that sets up alike
# and runs nothing.
#
#   count_instructions.sh [--short] [--jpeg MATCHER JPEG_SYSROOT] [--compiler CXX]
#                         [--flags FLAGS] DRIVERS SYSROOT WORK_DIR
#
# DRIVERS is the handheld build's folder of count drivers: pixels-driver (the
# per-pixel routines as the programs link them), opal-driver and jade-driver
# (which encode the decoder rows' frames) and tavix-armv4t (the module's
# freestanding program, which decodes them with the shipped tavix.o through its
# records, on qemu's ARMv4T model). SYSROOT holds the libraries the drivers load.
#
# Prints the table as Markdown, ready for the README: instructions per pixel of
# each routine (and of its plain version), its target, and the bytes of lookup
# tables it reads per frame (the handheld's data cache is 16 KiB), then a line
# with FLAGS, the handheld build's code generation. Each decoder row has beside it
# Debian's armel libturbojpeg decoding a 4:2:0 JPEG of the same picture into YUV
# planes, at the lowest quality whose luma PSNR reaches the decoder's frame (of the
# whole mosaic for Bayer output), and the ratio of the two. MATCHER is the desktop
# build's matched_jpeg, which writes that JPEG; JPEG_SYSROOT is where the armel
# library is unpacked (cmake/arm-sysroot.sh --jpeg, when it is not there yet), and
# CXX (with FLAGS) builds the driver that decodes with it. Without --jpeg, or when
# the matcher or the library is missing, the JPEG columns say n/a. The frame that
# MATCHER decodes on the desktop must hash as the one decoded on ARM.
#
# --short (for CI) counts only the optimised routines, after checking that each
# gives its plain version's output on ARM, and the decoder rows marked "short";
# each frame driver also prepares its first row once, uncounted, so that a driver
# without a counted row keeps working too.
#
# Fails when an output differs, a driver fails, a JPEG was matched to another
# frame than the counted one or a routine's tables outgrow the cache; a figure
# over its target is marked. Exits with 77 when qemu-arm is missing.
set -euo pipefail

short=0
matcher=""
jpeg_sysroot=""
cxx=""
flags=""
while [ $# -gt 3 ]; do
    case "$1" in
    --short) short=1; shift ;;
    --jpeg) matcher=$2; jpeg_sysroot=$3; shift 3 ;;
    --compiler) cxx=$2; shift 2 ;;
    --flags) flags=$2; shift 2 ;;
    *) break ;;
    esac
done
if [ $# -ne 3 ]; then
    echo "usage: $0 [--short] [--jpeg MATCHER JPEG_SYSROOT] [--compiler CXX] [--flags FLAGS] DRIVERS SYSROOT WORK_DIR" >&2
    exit 2
fi
drivers=$(cd "$1" && pwd)
sysroot=$2
work_dir=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
qemu=${ORVEL_QEMU_ARM:-qemu-arm}
cache_bytes=16384
read -r -a code_flags <<<"$flags"

if ! command -v "$qemu" >/dev/null; then
    echo "$qemu is not installed: nothing counted"
    exit 77
fi
# The drivers built against the sysroot's C library, and the module's program,
# which has none, on the ARMv4T model that stops at any newer instruction.
linked=("$qemu" -L "$sysroot")
module=("$qemu" -cpu ti925t)

# The per-pixel routines' driver prints its routines with "list" (NAME PIXELS
# TABLE_BYTES TARGET, target 0 for a plain baseline, named NAME_plain after its
# routine), writes the files they read with "prepare", runs one with "run NAME"
# and none with "run none", and compares them with their plain versions with "check".
pixels_driver=$drivers/pixels-driver
# The frame drivers: "prepare ARGUMENTS FILE" encodes the test picture into FILE;
# the module's program decodes it once with "run FILE" and sets up the same and
# decodes nothing with "none FILE". matched_jpeg takes the driver's name and the
# same ARGUMENTS.
module_program=$drivers/tavix-armv4t
# Decoder rows: in the short form or not, driver, pixels, prepare arguments | row name,
# and for a worst-case frame (a frame of escapes, which has no picture and no JPEG)
# | the row of the typical frame it is weighed against.
decoder_rows=(
    "full  opal 101376 1 | Opal 352×288 level 1 planar"
    "full  opal 101376 4 | Opal 352×288 level 4 planar"
    "short opal 101376 7 | Opal 352×288 level 7 planar"
    "full  jade 76800 680 4 0 planar | Jade 680/4 320×240 level 0 planar"
    "full  jade 76800 680 4 8 planar | Jade 680/4 320×240 level 8 planar"
    "full  jade 76800 680 4 14 planar | Jade 680/4 320×240 level 14 planar"
    "full  jade 76800 680 4 0 bayer | Jade 680/4 320×240 level 0 Bayer"
    "full  jade 76800 680 4 8 bayer | Jade 680/4 320×240 level 8 Bayer"
    "short jade 76800 680 4 14 bayer | Jade 680/4 320×240 level 14 Bayer"
    "full  jade 76800 730 16 8 planar | Onyx 730/16 320×240 level 8 planar"
    "full  jade 76800 730 16 8 bayer | Onyx 730/16 320×240 level 8 Bayer"
    "full  opal 101376 escapes | Opal 352×288 escape frame planar | Opal 352×288 level 1 planar"
    "full  jade 76800 680 4 0 escapes | Jade 680/4 320×240 escape frame planar | Jade 680/4 320×240 level 0 planar"
)
decoder_target=0.4
worst_target=3

mkdir -p "$work_dir"
work_dir=$(cd "$work_dir" && pwd)

# Counts the lines of qemu's log that start with "Trace". qemu writes the log a
# line at a time; rather than wake for every line, the counter widens the pipe
# (F_SETPIPE_SZ) and drains it in large reads a few milliseconds apart, which
# makes a count about three times faster on a busy machine.
# shellcheck disable=SC2016  # Perl's variables, not the shell's
trace_counter='
    fcntl(STDIN, 1031, 1 << 20);
    my ($lines, $tail) = (0, "");
    while (1) {
        select(undef, undef, undef, 0.004);
        my $read = sysread(STDIN, my $chunk, 1 << 20);
        die "reading the log: $!\n" unless defined $read;
        $chunk = $tail . $chunk;
        my $end = rindex($chunk, "\n") + 1;
        $tail = substr($chunk, $end);
        $lines += () = substr($chunk, 0, $end) =~ /^Trace/mg;
        last unless $read;
    }
    $lines += () = $tail =~ /^Trace/mg;
    print "$lines\n";'

# Executed instructions of one run: count QEMU [QEMU_OPTIONS] DRIVER ARGUMENTS...
count() {
    "$1" -singlestep -d exec,nochain -D /dev/fd/3 "${@:2}" 3>&1 >/dev/null | perl -e "$trace_counter"
}

per_pixel() {  # per_pixel EXECUTED EMPTY PIXELS
    awk -v n="$1" -v e="$2" -v p="$3" 'BEGIN { printf "%.2f", (n - e) / p }'
}

over() {  # over FIGURE LIMIT: whether FIGURE exceeds LIMIT
    awk -v f="$1" -v t="$2" 'BEGIN { exit !(f > t) }'
}

row() {  # row ROUTINE PLAIN NOW TARGET TABLE_BYTES DB JPEG RATIO NOTE
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$@"
}

# Debian's armel libturbojpeg and the driver that decodes with it, or a reason
# for n/a in the JPEG columns.
jpeg_missing=""
jpeg_driver="$work_dir/jpeg-driver"
if [ -z "$matcher" ]; then
    jpeg_missing="no JPEG matcher given"
elif [ ! -x "$matcher" ]; then
    jpeg_missing="no JPEG matcher at $matcher (build the desktop build's matched_jpeg)"
elif [ -z "$cxx" ]; then
    jpeg_missing="no compiler given for the JPEG driver"
elif [ ! -e "$jpeg_sysroot/usr/include/turbojpeg.h" ] &&
     ! bash "$source_dir/cmake/arm-sysroot.sh" --jpeg "$jpeg_sysroot" >&2; then
    jpeg_missing="Debian's armel libturbojpeg could not be fetched"
else
    # Linked dynamically as Debian ships it and bound at load, so that the
    # empty run loads the library as the decoding run does.
    (cd "$source_dir" && "$cxx" -std=c++20 "${code_flags[@]}" -Wall -Wextra -Wno-psabi -isystem "$jpeg_sysroot/usr/include" bench/jpeg_count_driver.cpp \
        -L"$jpeg_sysroot/usr/lib/arm-linux-gnueabi" -lturbojpeg -static-libstdc++ -static-libgcc -Wl,-z,now \
        -o "$jpeg_driver")
fi
[ -z "$jpeg_missing" ] || echo "JPEG columns n/a: $jpeg_missing" >&2

# A JPEG's figure depends only on its picture size and quality, so each is
# counted once.
declare -A jpeg_counted
jpeg_per_pixel() {  # jpeg_per_pixel FILE PIXELS QUALITY
    local key="$2-$3"
    if [ -z "${jpeg_counted[$key]:-}" ]; then
        local executed empty
        executed=$(count "$qemu" -L "$jpeg_sysroot" "$jpeg_driver" run "$1")
        empty=$(count "$qemu" -L "$jpeg_sysroot" "$jpeg_driver" none "$1")
        jpeg_counted[$key]=$(per_pixel "$executed" "$empty" "$2")
    fi
    echo "${jpeg_counted[$key]}"
}

status=0
row routine plain now target "table bytes" dB JPEG "now / JPEG" note
row --- --- --- --- --- --- --- --- ---

# The album's photos are written once, uncounted.
"${linked[@]}" "$pixels_driver" prepare
if [ $short = 1 ] && ! "${linked[@]}" "$pixels_driver" check >&2; then
    status=1
fi
mapfile -t routines < <("${linked[@]}" "$pixels_driver" list)
declare -A listed
for entry in "${routines[@]}"; do
    listed[${entry%% *}]=1
done
empty=$(count "${linked[@]}" "$pixels_driver" run none)
for entry in "${routines[@]}"; do
    read -r routine pixels table_bytes target <<<"$entry"
    [ "$target" != 0 ] || continue
    executed=$(count "${linked[@]}" "$pixels_driver" run "$routine")
    now=$(per_pixel "$executed" "$empty" "$pixels")
    plain=-
    if [ $short = 0 ] && [ -n "${listed[${routine}_plain]:-}" ]; then
        executed=$(count "${linked[@]}" "$pixels_driver" run "${routine}_plain")
        plain=$(per_pixel "$executed" "$empty" "$pixels")
    fi
    note=""
    if over "$now" "$target"; then
        note="over target"
    fi
    if [ "$table_bytes" -gt $cache_bytes ]; then
        note="tables exceed the cache"
        status=1
    fi
    row "${routine//_/ }" "$plain" "$now" "≤ $target" "$table_bytes" - - - "$note"
done

declare -A tried counted
for entry in "${decoder_rows[@]}"; do
    read -r form driver pixels arguments <<<"${entry%% | *}"
    name=${entry#* | }
    typical=""
    if [[ $name == *" | "* ]]; then
        typical=${name#* | }
        name=${name%% | *}
    fi
    read -r -a prepare <<<"$arguments"
    stem="$work_dir/${driver}-${arguments// /-}"
    if [ -z "${tried[$driver]:-}" ]; then
        tried[$driver]=1
        if [ $short = 1 ] && [ "$form" != short ]; then
            "${linked[@]}" "$drivers/$driver-driver" prepare "${prepare[@]}" "$stem.bin" >/dev/null
            "${module[@]}" "$module_program" run "$stem.bin" >/dev/null
        fi
    fi
    [ $short = 0 ] || [ "$form" = short ] || continue
    "${linked[@]}" "$drivers/$driver-driver" prepare "${prepare[@]}" "$stem.bin" >/dev/null
    executed=$(count "${module[@]}" "$module_program" run "$stem.bin")
    empty=$(count "${module[@]}" "$module_program" none "$stem.bin")
    now=$(per_pixel "$executed" "$empty" "$pixels")
    counted[$name]=$now
    if [ -n "$typical" ]; then
        note=""
        if [ -n "${counted[$typical]:-}" ]; then
            times=$(awk -v w="$now" -v t="${counted[$typical]}" 'BEGIN { printf "%.2f", w / t }')
            note="$times× $typical"
            if over "$times" "$worst_target"; then
                note="$note, over target"
            fi
        fi
        row "$name" - "$now" "≤ $worst_target× typical" - - - - "$note"
        continue
    fi
    db=n/a jpeg=n/a ratio=n/a note=""
    if [ -z "$jpeg_missing" ]; then
        matched=$("$matcher" "$driver" "${prepare[@]}" "$stem.jpg")
        read -r db quality _ matched_hash <<<"$matched"
        # The JPEG is matched to the frame counted on ARM, or the row is wrong.
        counted_hash=$("${module[@]}" "$module_program" run "$stem.bin")
        if [ "$counted_hash" != "$matched_hash" ]; then
            echo "$name: the ARM frame ($counted_hash) is not the one the JPEG was matched to ($matched_hash)" >&2
            status=1
        fi
        jpeg=$(jpeg_per_pixel "$stem.jpg" "$pixels" "$quality")
        ratio=$(awk -v d="$now" -v j="$jpeg" 'BEGIN { printf "%.2f", d / j }')
        jpeg="$jpeg (q$quality)"
        if over "$ratio" "$decoder_target"; then
            note="over target"
        fi
        ratio="$ratio×"
    fi
    row "$name" - "$now" "≤ $decoder_target× JPEG" - "$db" "$jpeg" "$ratio" "$note"
done
echo
echo "Counted on the handheld build's own code, compiled with \`$flags\`; tavix.o also in the old ABI" \
     "(\`-mabi=apcs-gnu\`), decoding through its records on qemu's ARMv4T model (\`-cpu ti925t\`)."
exit $status
