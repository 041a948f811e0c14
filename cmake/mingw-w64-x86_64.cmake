# Cross build of the Win32 programs with mingw-w64 for x86-64 (build/win).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GONDREL_MINGW x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
