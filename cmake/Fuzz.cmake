# gondrel_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] [SEEDS <dirs...>])
# A libFuzzer target <name>_fuzz over the fuzz-instrumented core. ctest runs it for a few
# seconds over its seeds (fuzz_<name>); `make fuzz` runs every target for longer.
gondrel_core_variant("_fuzz" -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
function(gondrel_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name}_fuzz ${F_SOURCES})
  target_link_libraries(${name}_fuzz PRIVATE settings_core_fuzz gondrel_core_fuzz ${F_LIBS})
  target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  add_test(NAME fuzz_${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzzer.sh $<TARGET_FILE:${name}_fuzz> 4 ${F_SEEDS})
endfunction()
