# Checks the module object the way a 2.4 kernel's loader will take it: a plain
# relocatable object that imports only what the kernel and the host driver export,
# with no section groups, weak or unique symbols or constructors, and its information
# strings in .modinfo.
cmake_minimum_required(VERSION 3.25)

set(host_and_kernel printk __this_module tavi_decompressor_version
    tavi_register_decompressor tavi_unregister_decompressor)
# Memory and arithmetic helpers the handheld's kernel exports to modules.
set(kernel_helpers memcpy memset memmove
    __aeabi_memcpy __aeabi_memcpy4 __aeabi_memcpy8 __aeabi_memset __aeabi_memset4 __aeabi_memset8
    __aeabi_memclr __aeabi_memclr4 __aeabi_memclr8 __aeabi_memmove __aeabi_memmove4 __aeabi_memmove8
    __aeabi_uidiv __aeabi_uidivmod __aeabi_idiv __aeabi_idivmod
    __aeabi_llsl __aeabi_llsr __aeabi_lasr __aeabi_lmul)
set(required_modinfo kernel_version=2.4.25 "description=Tavi webcam decompressor routines" author= license=)

function(fail what)
  message(FATAL_ERROR "${OBJECT}: ${what}")
endfunction()

execute_process(COMMAND ${READELF} -h -S -s -W ${OBJECT} OUTPUT_VARIABLE elf COMMAND_ERROR_IS_FATAL ANY)
if(NOT elf MATCHES "Type:[ ]+REL ")
  fail("not a relocatable object")
endif()

string(REPLACE "\n" ";" lines "${elf}")
foreach(line IN LISTS lines)
  # Section headers: "[Nr] Name Type ..."
  if(line MATCHES "^ *\\[ *[0-9]+\\] ([^ ]+) +([A-Z_]+) ")
    set(name ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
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
