# Cross build of jelvi-compile.exe for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# flavour, g++-mingw-w64-x86-64-posix). Test binaries run under Wine (see cmake/WindowsTarget.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JELVI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JELVI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JELVI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${JELVI_MINGW_TRIPLE}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${JELVI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe to copy: the C++ runtime, libgcc and the threads library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
