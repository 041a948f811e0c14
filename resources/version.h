// The version of this build of Gondrel, written only here. The about texts of both
// programs and the version resources of every program and DLL show it; CMake reads it for
// the numbers of those resources (GONDREL_VERSION_MAJOR, GONDREL_VERSION_MINOR, passed to
// windres and the compiler). Only a #define: resource scripts include this file.
#pragma once

#define GONDREL_VERSION_TEXT "4.2"
