# The module object check accepts a plain module object, built as the module is
# (ARMv4T code in the old ABI), and refuses each fault a kernel's loader or the
# handheld's processor cannot take. Run with -DCXX=<ARM compiler> -DREADELF= -DOBJCOPY= -DOBJDUMP=
# -DCHECK=<check script> -DFIXTURE=<fixture source> -DINCLUDE=<module folder> -DWORK=<folder>.
cmake_minimum_required(VERSION 3.25)
# Each case: name|compiler options|what the refusal says. The assembler makes no unique
# symbol for ARMv4T or the old ABI, so that fixture is an ARMv5TE EABI object, refused
# for its group or its symbol.
set(cases "plain||" "foreign import|-DFOREIGN_IMPORT|imports foreign_function"
    "weak symbol|-DWEAK_SYMBOL|WEAK symbol" "COMDAT group|-DCOMDAT_GROUP|section group"
    "unique symbol|-march=armv5te -mabi=aapcs-linux -DUNIQUE_SYMBOL|has the "
    "constructor|-DCONSTRUCTOR|static constructors" "no information strings|-DNO_MODINFO|no .modinfo"
    "EABI object|-mabi=aapcs-linux|EABI \\(version 5\\)" "EABI helper import|-DEABI_HELPER|imports __aeabi_uidiv"
    "ARMv5 instruction|-march=armv5te -DARMV5_INSTRUCTION|lacks: .*clz"
    "bss over the budget|-DOVER_BUDGET|bytes of bss, over")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 fault)
  list(GET parts 2 expected)
  # The module's processor and ABI, unless the case chooses its own.
  if(NOT fault MATCHES "-march=")
    string(PREPEND fault "-march=armv4t ")
  endif()
  if(NOT fault MATCHES "-mabi=")
    string(PREPEND fault "-mabi=apcs-gnu ")
  endif()
  separate_arguments(fault)
  string(MAKE_C_IDENTIFIER "${name}" stem)
  set(object ${WORK}/${stem}.o)
  execute_process(COMMAND ${CXX} -std=c++20 -O0 -marm -fno-exceptions -fno-rtti
                          -ffreestanding -nostdinc -DTAVIX_FREESTANDING -I${INCLUDE} ${fault}
                          -c ${FIXTURE} -o ${object}
                  RESULT_VARIABLE compiled ERROR_VARIABLE compile_errors)
  if(NOT compiled EQUAL 0)
    message(FATAL_ERROR "cannot build the ${name} fixture: ${compile_errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DOBJECT=${object} -DREADELF=${READELF} -DOBJCOPY=${OBJCOPY}
                          -DOBJDUMP=${OBJDUMP} -P ${CHECK}
                  RESULT_VARIABLE checked OUTPUT_QUIET ERROR_VARIABLE reason)
  # The reason as one line: cmake wraps its messages.
  string(REGEX REPLACE "[ \n]+" " " reason "${reason}")
  if(name STREQUAL "plain")
    if(NOT checked EQUAL 0)
      list(APPEND failures "a plain module object was refused: ${reason}")
    endif()
  elseif(checked EQUAL 0)
    list(APPEND failures "an object with a ${name} passed the check")
  elseif(NOT reason MATCHES "${expected}")
    list(APPEND failures "an object with a ${name} was refused for something else: ${reason}")
  else()
    message(STATUS "${name}: refused")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
