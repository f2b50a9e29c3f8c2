# Checks the module object: it imports only kernel and host driver symbols, carries
cmake_minimum_required(VERSION 3.25)
# its information strings and has no static constructors.
set(allowed_imports printk __this_module tavi_decompressor_version
    tavi_register_decompressor tavi_unregister_decompressor)

execute_process(COMMAND ${NM} -u ${OBJECT} OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^ \n]+\n" lines "${undefined}")
foreach(line ${lines})
  string(STRIP "${line}" symbol)
  if(symbol STREQUAL "U" OR symbol STREQUAL "")
    continue()
  endif()
  if(NOT symbol IN_LIST allowed_imports)
    message(FATAL_ERROR "${OBJECT} imports ${symbol}, which the kernel does not provide")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -h ${OBJECT} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(NOT sections MATCHES "\\.modinfo")
  message(FATAL_ERROR "${OBJECT} has no .modinfo section")
endif()
if(sections MATCHES "\\.(init_array|ctors)")
  message(FATAL_ERROR "${OBJECT} has static constructors")
endif()
