# Build for Windows on x86-64 with Debian's MinGW-w64 cross compiler
# (apt-get install g++-mingw-w64-x86-64), its programs and tests run
# under Wine (apt-get install wine64 wine64-preloader):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake
# The compiler is the one whose C++ library has std::thread and std::mutex
# (which GoogleTest needs), on winpthreads, linked statically where used.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DXFINTS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DXFINTS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DXFINTS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DXFINTS_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DXFINTS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Wine's start-up message about a missing display or a fresh prefix is
# kept off the tests' standard error by WINEDEBUG, which .ci/run and the
# README set.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
