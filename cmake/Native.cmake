# Flags of the native tree: unit tests and fuzzers run under AddressSanitizer and UBSan;
# benchmarks link an unsanitised copy of the core.
set(GONDREL_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# gondrel_core_variant(<suffix> <compile options...>): the portable core built once more
# with other flags (gondrel_common<suffix>, gondrel_core<suffix>, settings_core<suffix>).
function(gondrel_core_variant suffix)
  add_library(gondrel_common${suffix} STATIC ${GONDREL_COMMON_SOURCES})
  target_include_directories(gondrel_common${suffix} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(gondrel_common${suffix} PUBLIC ${ARGN})
  target_link_options(gondrel_common${suffix} PUBLIC ${ARGN})
  add_library(gondrel_core${suffix} STATIC ${GONDREL_CORE_SOURCES})
  target_compile_definitions(gondrel_core${suffix} PUBLIC ${GONDREL_CORE_DEFINITIONS})
  find_package(Threads REQUIRED)
  target_link_libraries(gondrel_core${suffix} PUBLIC gondrel_common${suffix} Threads::Threads)
  add_library(settings_core${suffix} STATIC ${SETTINGS_CORE_SOURCES})
  target_link_libraries(settings_core${suffix} PUBLIC gondrel_common${suffix})
endfunction()
