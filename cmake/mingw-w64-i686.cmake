# Cross build of the Win32 programs with mingw-w64 for 32-bit x86 (build/win32): the word
# size of the handhelds, so that a pointer kept in a 32-bit integer or a record whose size
# the platform fixes shows up under 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GONDREL_MINGW i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
# Doubles are IEEE doubles, rounded after every operation, as on the device and in the
# x86-64 tree: without SSE2 arithmetic i686 code computes in the x87 unit's 80 bits and
# rounds only when a value leaves a register, so a coordinate could differ in its last bit
# from build to build. (Every processor that runs a current 32-bit Windows has SSE2.)
set(CMAKE_C_FLAGS_INIT   "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# The .def files of the DLLs that export by name list the names undecorated, as callers
# look them up; the linker binds each to its __stdcall function (name@bytes), the only
# kind of function a 32-bit build decorates, and need not warn about doing so.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${CMAKE_SHARED_LINKER_FLAGS_INIT} -Wl,--enable-stdcall-fixup")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,--enable-stdcall-fixup")
