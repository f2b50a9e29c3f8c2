# The programs import nothing of the C library that the handheld's lacks: a call newer
# than its C library is reached another way (renameat2 through syscall()), so that the
# programs link against an old one. Run with -DREADELF=<readelf> -DPROGRAMS=<path;...>.
cmake_minimum_required(VERSION 3.25)
# The C library's functions the programs use that came after the handheld's, and the
# version that brought them.
set(lacking "renameat2|GLIBC_2.28")
set(failures "")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${READELF} --dyn-syms --wide ${program}
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(APPEND failures "cannot read the symbols of ${program}\n")
  endif()
  foreach(entry IN LISTS lacking)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 function)
    list(GET parts 1 since)
    # An import: an undefined symbol, " UND name@VERSION".
    if(symbols MATCHES " UND ${function}(@|\n)")
      string(APPEND failures "${program} imports ${function} (${since}), which the handheld's C library lacks\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
