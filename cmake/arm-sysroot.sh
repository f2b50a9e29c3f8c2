#!/usr/bin/env bash
# Makes the handheld build's sysroot: Debian's armel libraries and headers for SDL 1.2,
# SDL_image, the C and C++ libraries and GoogleTest, unpacked into one folder.
#   arm-sysroot.sh [--jpeg] SYSROOT
# With --jpeg it makes instead the small sysroot of the instruction counts' reference
# decoder: Debian's armel libturbojpeg, its header, and what it needs at run time.
# The armel packages cannot be installed beside the host's (no Multi-Arch for SDL 1.2),
# so they are downloaded and unpacked instead. mmdebstrap resolves and downloads them
# from the machine's own package sources with an apt state of its own: the machine's
# architectures and package lists are left as they are, and no root is needed.
set -euo pipefail
jpeg=0
if [ "${1:-}" = --jpeg ]; then
    jpeg=1
    shift
fi
sysroot=$1

if [ $jpeg = 1 ]; then
    runtime=(libturbojpeg0)
    development=(libturbojpeg0-dev)
else
    # What runs on the handheld, with everything it needs at run time.
    runtime=(libsdl1.2debian libsdl-image1.2 libstdc++6 libgcc-s1 libatomic1)
    # Headers, link-time files and static libraries, without their own dependencies
    # (the audio and window system headers SDL's headers name are never included).
    development=(libc6-dev linux-libc-dev libcrypt-dev libstdc++-12-dev libgcc-12-dev
                 libsdl1.2-dev libsdl-image1.2-dev libgtest-dev libgmock-dev zlib1g-dev libpng-dev
                 libjpeg62-turbo-dev)
fi

command -v mmdebstrap >/dev/null || { echo "arm-sysroot.sh needs mmdebstrap (./orvel installs it)" >&2; exit 1; }
sources=()
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$list" ] && sources+=("$list")
done
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

work=$(mktemp -d "${TMPDIR:-/tmp}/orvel-sysroot.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/debs"
chmod 755 "$work" "$work/debs"  # apt downloads as its own user when run as root

# The run-time closure (Depends and Pre-Depends, no Recommends) is what mmdebstrap's
# extract variant downloads; the hook keeps those packages but the ones for every
# architecture (data files, scripts: not needed) and adds the development ones alone. Its throw-away tree (with its device nodes and apt state) is not the
# sysroot: the sysroot holds the packages' files and nothing else, as qemu-user looks
# there first for every path a program opens.
keep="cp \"\$1\"/var/cache/apt/archives/*_armel.deb '$work/debs/' &&
      cd '$work/debs' && APT_CONFIG=\"\$MMDEBSTRAP_APT_CONFIG\" apt-get download -qq ${development[*]}"
mode=()
[ "$(id -u)" -eq 0 ] || mode=(--mode=chrootless)
if ! mmdebstrap "${mode[@]}" --variant=extract --architectures=armel --logfile="$work/log" \
        --include="$(IFS=,; echo "${runtime[*]}")" --extract-hook="$keep" \
        "$suite" "$work/tree" "${sources[@]}"; then
    cat "$work/log" >&2
    echo "Could not fetch Debian's armel packages for $sysroot" >&2
    exit 1
fi

rm -rf "$sysroot.new"
mkdir -p "$sysroot.new"
debs=("$work"/debs/*.deb)
for deb in "${debs[@]}"; do
    dpkg -x "$deb" "$sysroot.new"
done
rm -rf "$sysroot"
mv "$sysroot.new" "$sysroot"
echo "Sysroot: ${#debs[@]} armel packages in $sysroot"
