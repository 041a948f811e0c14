# The contract data, contract.json at the top of the tree: the ids, texts and names that the
# programs and the Python driving them share (launcher/gondrel_launcher/contract.py reads
# it; make install puts it beside the launcher). tools/contract/contract_dump writes it from
# the headers it is compiled with and the compiled resource files of the two programs, and
# runs again whenever one of them, or a header or bitmap they use, changes.
set(GONDREL_CONTRACT_FILE ${CMAKE_BINARY_DIR}/contract.json)

# gondrel_contract_data(): the rules that make GONDREL_CONTRACT_FILE in this tree, with the
# tree's resource compiler, or in the native tree the x86-64 one (GONDREL_CONTRACT_WINDRES).
function(gondrel_contract_data)
  set(src ${CMAKE_SOURCE_DIR})
  if(CMAKE_CROSSCOMPILING)
    set(windres ${CMAKE_RC_COMPILER})
  else()
    find_program(GONDREL_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)
    set(windres ${GONDREL_WINDRES})
  endif()
  set(GONDREL_CONTRACT_WINDRES ${windres} PARENT_SCOPE)
  set(dir ${CMAKE_BINARY_DIR}/contract)

  # The names of the id headers' #defines, for contract_dump to list with their values; a
  # changed header configures again, so the lists stay whole.
  foreach(header resources/gondrel_ids.h resources/settings_ids.h platform/ce/ce_menubar_ids.h)
    file(STRINGS ${src}/${header} defines REGEX "^#define [A-Za-z_][A-Za-z0-9_]*[ \t]")
    list(TRANSFORM defines REPLACE "^#define ([A-Za-z0-9_]+).*$" "CONTRACT_ID(\\1)")
    list(JOIN defines "\n" lines)
    get_filename_component(stem ${header} NAME_WE)
    file(CONFIGURE OUTPUT ${dir}/${stem}.inc CONTENT "${lines}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src}/${header})
  endforeach()

  # The program's resources compiled as windres compiles them into the programs, into .res
  # files; its preprocessor names every header it read for the rebuild.
  set(resource_files)
  foreach(program gondrel settings)
    set(res ${dir}/${program}.res)
    set(bitmaps)
    if(program STREQUAL gondrel)
      set(bitmaps ${src}/resources/lamp_green.bmp ${src}/resources/lamp_red.bmp
                  ${src}/resources/lamp_off.bmp)
    endif()
    add_custom_command(OUTPUT ${res}
      COMMAND ${windres} -O res -DGONDREL_VERSION_MAJOR=${GONDREL_VERSION_MAJOR}
              -DGONDREL_VERSION_MINOR=${GONDREL_VERSION_MINOR} -DUNICODE -D_UNICODE
              -I ${src}/resources -I ${src} -I ${src}/platform/ce
              --preprocessor-arg=-MMD --preprocessor-arg=-MF --preprocessor-arg=${res}.d
              --preprocessor-arg=-MT --preprocessor-arg=${res}
              ${src}/resources/${program}.rc ${res}
      DEPENDS ${src}/resources/${program}.rc ${bitmaps}
      DEPFILE ${res}.d
      COMMENT "Compiling the resources of ${program} for the contract data"
      VERBATIM)
    list(APPEND resource_files ${res})
  endforeach()

  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    find_program(GONDREL_HOST_CXX NAMES clang++ c++ REQUIRED)
    set(dump ${dir}/host/contract_dump)
    ExternalProject_Add(contract_dump_host
      SOURCE_DIR ${src}/tools/contract
      BINARY_DIR ${dir}/host
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${GONDREL_HOST_CXX} -DCMAKE_BUILD_TYPE=Release
                 -DGONDREL_SOURCE_DIR=${src} -DGONDREL_CONTRACT_NAMES=${dir}
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${dump}
      INSTALL_COMMAND "")
    set(dump_depends ${dump})
  else()
    set(GONDREL_SOURCE_DIR ${src})
    set(GONDREL_CONTRACT_NAMES ${dir})
    add_subdirectory(${src}/tools/contract ${dir}/host)
    set(dump $<TARGET_FILE:contract_dump>)
    set(dump_depends contract_dump)
  endif()

  # The files the data is written in, which the reader checks it against.
  set(sources ${src}/resources/gondrel.rc ${src}/resources/settings.rc
      ${src}/resources/gondrel_ids.h ${src}/resources/settings_ids.h ${src}/resources/version.h
      ${src}/resources/version_info.rc ${src}/platform/ce/ce_menubar_ids.h
      ${src}/platform/ce/ce_menubar_words.h ${src}/platform/bttray/tray_names.h
      ${src}/platform/bthutil/radio_store.h ${src}/common/sharing_retry.h)
  add_custom_command(OUTPUT ${GONDREL_CONTRACT_FILE}
    COMMAND ${dump} ${GONDREL_CONTRACT_FILE} ${resource_files} ${sources}
    DEPENDS ${dump_depends} ${resource_files} ${sources}
    COMMENT "Writing the contract data"
    VERBATIM)
  add_custom_target(contract_data ALL DEPENDS ${GONDREL_CONTRACT_FILE})
endfunction()
