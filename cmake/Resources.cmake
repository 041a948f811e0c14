# Resource scripts (Win32 tree). windres writes no dependency file of its own, so a script's
# .res would not be rebuilt when a header it includes changes. Its preprocessor is asked to
# write one instead (every header the script includes, however deep), and Ninja reads it
# like a compiler's. The files a script names in its resource statements (bitmaps, icons)
# never pass the preprocessor; gondrel_resource_script lists them from the script itself.
set(CMAKE_DEPFILE_FLAGS_RC
  "--preprocessor-arg=-MMD --preprocessor-arg=-MF --preprocessor-arg=<DEP_FILE> --preprocessor-arg=-MT --preprocessor-arg=<OBJECT>")

# gondrel_resource_script(<target> <script>): compiles <script> into <target>, with the
# script's folder and resources/ (the shared version resource) on its include path; the
# .res is rebuilt when the script, a header it includes or a file it names changes.
# Configuring again whenever the script changes keeps the list of named files current.
function(gondrel_resource_script target script)
  get_filename_component(script ${script} ABSOLUTE)
  get_filename_component(folder ${script} DIRECTORY)
  target_sources(${target} PRIVATE ${script})
  target_include_directories(${target} PRIVATE ${folder} ${CMAKE_SOURCE_DIR}/resources)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})

  # NAME TYPE "file" statements; a dialog's FONT 8, "face" line does not match.
  file(STRINGS ${script} statements
    REGEX "^[ \t]*[A-Za-z0-9_]+[ \t]+(BITMAP|ICON|CURSOR|RCDATA|FONT|HTML|MANIFEST)[ \t]+\"")
  set(named)
  foreach(statement IN LISTS statements)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" name "${statement}")
    if(NOT EXISTS ${folder}/${name})
      message(FATAL_ERROR "${script} names ${name}, which is not beside it")
    endif()
    list(APPEND named ${folder}/${name})
  endforeach()
  set_source_files_properties(${script} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${named}")
endfunction()
