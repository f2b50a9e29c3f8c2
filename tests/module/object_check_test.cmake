# The module object check accepts a plain module object and refuses each fault a
# kernel's loader cannot take. Run with -DCXX=<ARM compiler> -DREADELF= -DOBJCOPY=
# -DCHECK=<check script> -DFIXTURE=<fixture source> -DINCLUDE=<module folder> -DWORK=<folder>.
cmake_minimum_required(VERSION 3.25)
set(cases "plain|" "foreign import|-DFOREIGN_IMPORT" "weak symbol|-DWEAK_SYMBOL"
    "COMDAT group|-DCOMDAT_GROUP" "unique symbol|-DUNIQUE_SYMBOL" "constructor|-DCONSTRUCTOR"
    "no information strings|-DNO_MODINFO")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(LENGTH parts count)
  set(define "")
  if(count GREATER 1)
    list(GET parts 1 define)
  endif()
  string(MAKE_C_IDENTIFIER "${name}" stem)
  set(object ${WORK}/${stem}.o)
  execute_process(COMMAND ${CXX} -std=c++20 -O0 -fno-exceptions -fno-rtti -ffreestanding -nostdinc
                          -DTAVIX_FREESTANDING -I${INCLUDE} ${define} -c ${FIXTURE} -o ${object}
                  RESULT_VARIABLE compiled ERROR_VARIABLE compile_errors)
  if(NOT compiled EQUAL 0)
    message(FATAL_ERROR "cannot build the ${name} fixture: ${compile_errors}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DOBJECT=${object} -DREADELF=${READELF} -DOBJCOPY=${OBJCOPY}
                          -P ${CHECK}
                  RESULT_VARIABLE checked OUTPUT_QUIET ERROR_VARIABLE reason)
  if(name STREQUAL "plain")
    if(NOT checked EQUAL 0)
      list(APPEND failures "a plain module object was refused: ${reason}")
    endif()
  elseif(checked EQUAL 0)
    list(APPEND failures "an object with a ${name} passed the check")
  else()
    message(STATUS "${name}: refused")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
