#!/usr/bin/env bash
# Makes the handheld build's sysroot: Debian's armel libraries and headers for SDL 1.2,
# SDL_image, the C and C++ libraries and GoogleTest, unpacked into one folder.
#   arm-sysroot.sh [--jpeg] SYSROOT
# With --jpeg it makes instead the small sysroot of the instruction counts' reference
# decoder: Debian's armel libturbojpeg, its header, and what it needs at run time.
# The armel packages cannot be installed beside the host's (no Multi-Arch for SDL 1.2),
# so they are downloaded and unpacked instead. Needs the armel architecture in apt's
# lists (`dpkg --add-architecture armel && apt-get update`, which ./orvel does).
set -euo pipefail
jpeg=0
if [ "${1:-}" = --jpeg ]; then
    jpeg=1
    shift
fi
sysroot=$1
debs=$sysroot.debs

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

# The run-time closure: Depends and Pre-Depends, the first choice of each alternative,
# the first provider of a virtual package. apt-cache is slow to start, so it is asked
# once for everything reachable and the choices are made here. Packages for every
# architecture (data files, scripts) are not needed: apt names them without ":armel".
closure() {
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances "${@/%/:armel}" 2>/dev/null | awk -v roots="${*/%/:armel}" '
        /^[^ ]/ { package = $1; taken = 0; virtual = 0; next }
        /^ *\|?(PreDepends|Depends): / {
            virtual = 0
            if (!taken) {
                if ($2 ~ /^</) virtual = 1; else needs[package] = needs[package] " " $2
                taken = 1
            }
            if ($1 !~ /^\|/) taken = 0  # the last choice of an alternative has no bar
            next
        }
        virtual && /^    [^ ]/ { needs[package] = needs[package] " " $1; virtual = 0; next }
        END {
            n = split(roots, queue, " ")
            for (i = 1; i <= n; i++) {
                if (queue[i] in seen) continue
                seen[queue[i]] = 1
                if (queue[i] ~ /:armel$/) print queue[i]
                n += split(needs[queue[i]], more, " ")
                for (j in more) queue[n - length(more) + j] = more[j]
            }
        }'
}

mapfile -t wanted < <( (closure "${runtime[@]}"; printf '%s:armel\n' "${development[@]}") | sort -u)
[ ${#wanted[@]} -gt ${#development[@]} ] ||
    { echo "apt knows no armel packages: run ./orvel test once as root" >&2; exit 1; }

rm -rf "$debs" "$sysroot.new"
mkdir -p "$debs" "$sysroot.new"
# As root apt warns that it downloads without its sandbox user: that is expected here.
(cd "$debs" && apt-get download -qq "${wanted[@]}" 2> >(grep -v unsandboxed >&2))
for deb in "$debs"/*.deb; do
    dpkg -x "$deb" "$sysroot.new"
done
rm -rf "$sysroot" "$debs"
mv "$sysroot.new" "$sysroot"
echo "Sysroot: ${#wanted[@]} armel packages in $sysroot"
