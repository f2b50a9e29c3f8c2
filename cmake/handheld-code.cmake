# The handheld's code generation, the one place that sets it: an ARMv4T processor
# (an ARM9-class core with 16 KiB caches: no ARMv5 instructions, no hardware
# division, no floating point), code in ARM state, soft float. Every target of the
# handheld build is compiled and linked this way, and every compile includes a
# check that stops when the compiler generates code for anything else. The
# instruction counts state these flags beside their table.
set(ORVEL_HANDHELD_CODE_FLAGS -march=armv4t -marm -mfloat-abi=soft -mtune=arm920t)

add_compile_options(${ORVEL_HANDHELD_CODE_FLAGS} -include ${CMAKE_CURRENT_LIST_DIR}/handheld-code-check.h)
add_link_options(${ORVEL_HANDHELD_CODE_FLAGS})
