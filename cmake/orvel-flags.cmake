# What the suite's own code is built with, as interface targets that each target links
# (`orvel_flags` for both). The preloaded libraries (the virtual handheld, the screen
# recorder) go without the sanitizers, as they load ahead of the sanitizer runtimes,
# and the virtual handheld without 64-bit offsets, as it defines the 32- and the
# 64-bit file entry points side by side.

# 64-bit file offsets and sizes on every machine: with 32-bit ones, listing a large
# card's folder fails with EOVERFLOW on the handheld.
add_library(orvel_large_files INTERFACE)
target_compile_definitions(orvel_large_files INTERFACE _FILE_OFFSET_BITS=64)

# AddressSanitizer and UndefinedBehaviorSanitizer in the asan and fuzz builds; the fuzz
# build adds libFuzzer's coverage, its fuzzers link libFuzzer itself.
add_library(orvel_sanitizers INTERFACE)
if(ORVEL_SANITIZE OR ORVEL_FUZZ)
  target_compile_options(orvel_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    $<$<BOOL:${ORVEL_FUZZ}>:-fsanitize=fuzzer-no-link>)
  target_link_options(orvel_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

add_library(orvel_flags INTERFACE)
target_link_libraries(orvel_flags INTERFACE orvel_large_files orvel_sanitizers)
