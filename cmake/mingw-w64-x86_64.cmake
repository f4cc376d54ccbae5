# Cross-compiling for 64-bit Windows with Debian's mingw-w64, in its POSIX-threads variant
# (the one with std::thread): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(velanor_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${velanor_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${velanor_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${velanor_mingw}-windres)
# Libraries and headers for Windows only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${velanor_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
