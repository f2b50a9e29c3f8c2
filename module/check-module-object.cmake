# Checks the module object the way a 2.4 kernel's loader will take it: a plain
# relocatable object in the old ARM ABI (APCS, EABI version 0 in the ELF header)
# that imports only what the kernel and the host driver export, with no section
# groups, weak or unique symbols or constructors, no instruction newer than ARMv4T,
# its information strings in .modinfo, and its sizes within the module's budget.
#   cmake -DOBJECT= -DREADELF= -DOBJCOPY= -DOBJDUMP= -P check-module-object.cmake
cmake_minimum_required(VERSION 3.25)

set(host_and_kernel printk __this_module tavi_decompressor_version
    tavi_register_decompressor tavi_unregister_decompressor)
# Memory and arithmetic helpers a 2.4 ARM kernel exports to modules, in the old
# ABI's names (the EABI's __aeabi_* helpers came with the 2.6 series).
set(kernel_helpers memcpy memset memmove __memzero
    __udivsi3 __divsi3 __umodsi3 __modsi3 __ashldi3 __lshrdi3 __ashrdi3)
# Instructions an ARMv4T processor does not have (ARMv5 and later, VFP and NEON),
# matched against the mnemonics of the disassembly. umull, smull, umlal and smlal
# are ARMv4.
set(newer_than_armv4t "^(blx|clz|ldrd|strd|pld|pli|bkpt|smul[bt][bt]|smulw[bt]|smla[bt][bt]|smlaw[bt]"
    "|smlal[bt][bt]|q(d)?(add|sub)|ldrex|strex|clrex|ldc2|stc2|mcr2|mrc2|mcrr|mrrc|cdp2|rev|sxt|uxt"
    "|pkh|sel|[su]sat|[su]h?add8|[su]h?sub8|usad|smmul|smmla|smuad|smusd|smlad|smlsd|umaal|movw|movt"
    "|bfi|bfc|[su]bfx|rbit|[su]div|mls|setend|cps|srs|rfe|dmb|dsb|isb|wf[ie]|sev|yield|v[a-z]+)")
string(JOIN "" newer_than_armv4t ${newer_than_armv4t})
# The module's budget of the handheld kernel's memory, in bytes: text (code and
# read-only data), data and bss. The object held 82373, 324 and 20484 when the
# budget was set; growing past it is a decision, not an accident.
set(budget_text 86016)
set(budget_data 1024)
set(budget_bss 21504)
set(required_modinfo kernel_version=2.4.25 "description=Tavi webcam decompressor routines" author= license=)

function(fail what)
  message(FATAL_ERROR "${OBJECT}: ${what}")
endfunction()

execute_process(COMMAND ${READELF} -h -S -s -W ${OBJECT} OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
if(NOT elf MATCHES "Type:[ ]+REL ")
  fail("not a relocatable object")
endif()
if(NOT elf MATCHES "Machine:[ ]+ARM\n")
  fail("not an ARM object")
endif()

set(text 0)
set(data 0)
set(bss 0)
string(REPLACE "\n" ";" lines "${elf}")
foreach(line IN LISTS lines)
  # Section headers: "[Nr] Name Type Address Off Size ES Flg ..."
  if(line MATCHES "^ *\\[ *[0-9]+\\] ([^ ]+) +([A-Z_]+) +[0-9a-f]+ [0-9a-f]+ ([0-9a-f]+) [0-9a-f]+ +([A-Z]*) ")
    set(name ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    set(size 0x${CMAKE_MATCH_3})
    set(flags "${CMAKE_MATCH_4}")
    # Counted as the size tool counts: what is allocated and written is data (or bss
    # when the file holds none of it), what is allocated and not written is text.
    if(flags MATCHES "A")
      if(flags MATCHES "W" AND type STREQUAL "NOBITS")
        math(EXPR bss "${bss} + ${size}")
      elseif(flags MATCHES "W")
        math(EXPR data "${data} + ${size}")
      else()
        math(EXPR text "${text} + ${size}")
      endif()
    endif()
    if(type STREQUAL "GROUP" OR name MATCHES "^\\.group")
      fail("has the section group ${name}: the kernel's loader does not merge COMDAT groups")
    endif()
    if(name MATCHES "^\\.(init_array|ctors|preinit_array)")
      fail("has static constructors (${name})")
    endif()
    if(name STREQUAL ".modinfo")
      set(has_modinfo TRUE)
    endif()
  # Symbols: "Num: Value Size Type Bind Vis Ndx Name"
  elseif(line MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ ([A-Z_]+) +([A-Z_]+) +[A-Z_]+ +([A-Z0-9_]+) *(.*)$")
    set(bind ${CMAKE_MATCH_2})
    set(ndx ${CMAKE_MATCH_3})
    set(symbol "${CMAKE_MATCH_4}")
    if(bind STREQUAL "WEAK" OR bind STREQUAL "UNIQUE")
      fail("has the ${bind} symbol ${symbol}")
    endif()
    if(ndx STREQUAL "UND" AND NOT "${symbol}" STREQUAL "" AND NOT symbol IN_LIST host_and_kernel
       AND NOT symbol IN_LIST kernel_helpers)
      fail("imports ${symbol}, which neither the kernel nor the host driver provides")
    endif()
  endif()
endforeach()

# The EABI version is the top byte of the header's flags; 0 is the old ABI.
if(NOT elf MATCHES "Flags:[ ]+0x([0-9a-f]+)")
  fail("has no ELF header flags")
endif()
math(EXPR eabi_version "(0x${CMAKE_MATCH_1} >> 24) & 0xff")
if(NOT eabi_version EQUAL 0)
  fail("is an EABI (version ${eabi_version}) object: a 2.4 ARM kernel takes only the old ABI (-mabi=apcs-gnu)")
endif()
if(NOT has_modinfo)
  fail("has no .modinfo section")
endif()
execute_process(COMMAND ${OBJCOPY} -O binary --only-section=.modinfo ${OBJECT} ${OBJECT}.modinfo
                COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${OBJECT}.modinfo modinfo)
file(REMOVE ${OBJECT}.modinfo)
foreach(required IN LISTS required_modinfo)
  set(found FALSE)
  foreach(entry IN LISTS modinfo)
    string(FIND "${entry}" "${required}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    fail("has no module information string ${required}...")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${OBJECT} OUTPUT_VARIABLE disassembly
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${disassembly}")
foreach(line IN LISTS lines)
  # "   address:\tmnemonic\toperands"
  if(line MATCHES "^ +[0-9a-f]+:\t([a-z0-9.]+)")
    set(mnemonic ${CMAKE_MATCH_1})
    if(mnemonic MATCHES "${newer_than_armv4t}")
      string(STRIP "${line}" line)
      fail("has an instruction the handheld's ARMv4T processor lacks: ${line}")
    endif()
  endif()
endforeach()

foreach(part text data bss)
  if(${part} GREATER ${budget_${part}})
    fail("has ${${part}} bytes of ${part}, over the module's budget of ${budget_${part}}")
  endif()
endforeach()
message(STATUS "${OBJECT}: text ${text}, data ${data}, bss ${bss} bytes")
