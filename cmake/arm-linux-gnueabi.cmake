# Cross build for the handheld: 32-bit ARM Linux with Debian's arm-linux-gnueabi
# compilers, against a sysroot of Debian's armel libraries (see arm-sysroot.sh),
# with programs run under user-mode emulation (qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

# The processor and code generation are the build's own (handheld-code.cmake), not
# this file's: another toolchain file gets the same.

# Without a sysroot given, the build makes its own from Debian's armel packages; a
# given one (-DCMAKE_SYSROOT=...) is used as it is.
if(NOT CMAKE_SYSROOT)
  set(CMAKE_SYSROOT ${CMAKE_BINARY_DIR}/sysroot CACHE PATH "The handheld's libraries and headers")
endif()
# The first configure makes the sysroot, and so does one that finds it without a
# library added since (the album's libjpeg); try_compile projects find it made.
if(CMAKE_SYSROOT STREQUAL "${CMAKE_BINARY_DIR}/sysroot" AND
   (NOT EXISTS ${CMAKE_SYSROOT}/usr/include/SDL/SDL.h OR NOT EXISTS ${CMAKE_SYSROOT}/usr/include/jpeglib.h))
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/arm-sysroot.sh ${CMAKE_SYSROOT}
                  RESULT_VARIABLE sysroot_result)
  if(NOT sysroot_result EQUAL 0)
    message(FATAL_ERROR "Could not make the handheld's sysroot in ${CMAKE_SYSROOT}")
  endif()
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${CMAKE_SYSROOT}/usr/lib/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${CMAKE_SYSROOT})

# Tests and test discovery run through the emulator, with the sysroot as its library
# prefix. The prefix is put in the program's environment too (QEMU_LD_PREFIX, what -L
# sets) so that the programs a test starts, which the kernel hands to the emulator
# registered for ARM programs, find the sysroot as well.
find_program(ORVEL_QEMU_ARM NAMES qemu-arm-static qemu-arm)
if(ORVEL_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVEL_QEMU_ARM} -L ${CMAKE_SYSROOT} -E QEMU_LD_PREFIX=${CMAKE_SYSROOT})
endif()
