# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX threads, for std::thread and
# the static Qt built against it by scripts/windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELANOR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELANOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELANOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VELANOR_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELANOR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
