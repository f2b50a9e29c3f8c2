#!/usr/bin/env bash
# Fails when per-pixel code calls a division helper or soft floating point: the
# handheld's processor has neither a divide instruction nor a floating point unit,
# so each such call costs tens to hundreds of cycles per pixel.
#   check-per-pixel-code.sh OBJDUMP FUNCTION OBJECTS (one argument, a CMake list)
# Checks FUNCTION (its plain name, found in one of the objects) and every function of
# the same object it calls, directly or through others.
set -euo pipefail
objdump=$1
function=$2
IFS=';' read -ra objects <<< "$3"

for object in "${objects[@]}"; do
    "$objdump" -dr --no-show-raw-insn -C "$object"
done | awk -v entry="$function" '
    # Plain name of a function: "(anonymous namespace)::Draw(int, int)" is Draw.
    function plain(name) {
        sub(/\(.*$/, "", name)
        sub(/^.*::/, "", name)
        return name
    }
    function helper(name) {
        return name ~ /^__aeabi_(u?idiv|u?idivmod|u?ldivmod)$/ || name ~ /^__(u?(div|mod)[sd]i3)$/ ||
               name ~ /^__aeabi_([fd](add|sub|rsub|mul|div|neg|cmp|cmpeq|cmplt|cmple|cmpge|cmpgt|cmpun)|[fd]2|[iu]?l?2[fd]|ui2[fd]|i2[fd]|ul2[fd]|l2[fd])/ ||
               name ~ /^__(add|sub|mul|div|neg)[sdt]f3$/ || name ~ /^__(float|fix|extend|trunc)/ ||
               name ~ /^__(eq|ne|lt|le|gt|ge|un)[sd]f2$/
    }
    # In an object, a call the linker resolves shows a placeholder target and, on the
    # next line, the relocation that names the callee; a call within the object
    # shows its callee directly: "bl 1c4 <Name(int)>".
    function settle() {
        if (pending != "") calls[current] = calls[current] SUBSEP pending
        pending = ""
    }
    /^[0-9a-f]+ <.*>:$/ {
        settle()
        current = substr($0, index($0, "<") + 1)
        sub(/>:$/, "", current)
        defined[current] = 1
        if (plain(current) == entry) roots[current] = 1
        next
    }
    current != "" && /R_ARM_(CALL|JUMP24|PC24|THM_CALL)\t/ {
        pending = $0
        sub(/^.*R_ARM_[A-Z0-9_]+\t/, "", pending)
        settle()
        next
    }
    current != "" && /\tb(lx?|eq|ne|lt|le|gt|ge|hi|ls|cs|cc|mi|pl)?\t[0-9a-f]+ <[^+]*>$/ {
        settle()
        pending = substr($0, index($0, "<") + 1)
        sub(/>$/, "", pending)
        if (pending == current) pending = ""
        next
    }
    { settle() }
    END {
        settle()
        n = 0
        for (root in roots) queue[++n] = root
        if (n == 0) { print "no function " entry " in the objects" > "/dev/stderr"; exit 2 }
        failed = 0
        for (i = 1; i <= n; i++) {
            f = queue[i]
            if (f in seen) continue
            seen[f] = 1
            m = split(calls[f], targets, SUBSEP)
            for (j = 2; j <= m; j++) {
                t = targets[j]
                if (helper(t)) { printf "%s calls %s\n", f, t; failed = 1 }
                else if (t in defined) queue[++n] = t
            }
        }
        checked = 0
        for (f in seen) checked++
        printf "%s: %d function(s) checked, %s\n", entry, checked, failed ? "FAILED" : "no division helper, no soft float"
        exit failed
    }'
