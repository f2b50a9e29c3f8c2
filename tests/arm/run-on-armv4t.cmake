# Runs the module's freestanding program on qemu's ARMv4T processor model and compares
# its lines with the desktop's. Run with -DQEMU= -DPROGRAM= -DEXPECTED=<hash file>.
cmake_minimum_required(VERSION 3.25)
# First the model itself: it must refuse an ARMv5 instruction, or this test proves nothing.
execute_process(COMMAND ${QEMU} -cpu ti925t ${PROGRAM} armv5 RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "qemu's ti925t model ran an ARMv5 instruction: it is no ARMv4T processor")
endif()
execute_process(COMMAND ${QEMU} -cpu ti925t ${PROGRAM} hashes
                RESULT_VARIABLE status OUTPUT_VARIABLE lines ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program failed on the ARMv4T model (${status}; SIGILL: an instruction newer "
                      "than ARMv4T):\n${log}")
endif()
file(READ ${EXPECTED} expected)
if(NOT lines STREQUAL expected)
  message(FATAL_ERROR "the ARMv4T decodes differ from the desktop's (${EXPECTED}):\n${lines}")
endif()
message(STATUS "${log}")
