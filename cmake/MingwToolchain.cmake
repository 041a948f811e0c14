# The part of the mingw-w64 toolchain files that both word sizes share (posix threads).
# The including file sets CMAKE_SYSTEM_PROCESSOR and GONDREL_MINGW, the target triplet.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${GONDREL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GONDREL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER  ${GONDREL_MINGW}-windres)
set(CMAKE_DLLTOOL      ${GONDREL_MINGW}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${GONDREL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Static C and C++ runtimes: the install directory is all a Windows machine needs.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
