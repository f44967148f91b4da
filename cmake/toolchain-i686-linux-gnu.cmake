# Cross build for Linux on i686 with Debian's cross compiler
# (apt-get install g++-i686-linux-gnu), its programs and tests run under
# qemu-user (apt-get install qemu-user):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DXFINTS_TRIPLE i686-linux-gnu)
set(DXFINTS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
# Through -L the emulated loader reads the build machine's own
# /etc/ld.so.cache, as the target's folder has none, and a build machine
# with its 32-bit C library (libc6-i386, in /lib32: clang's run-time
# libraries bring it) is named there for libc.so.6. That is another build
# than the cross loader's, and fork() spins forever under it. The target's
# own libraries are named first.
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_LIBRARY_PATH=/usr/${DXFINTS_TRIPLE}/lib)
