# Cross build for Linux on i686 with Debian's cross compiler
# (apt-get install g++-i686-linux-gnu), its programs and tests run under
# qemu-user (apt-get install qemu-user):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DXFINTS_TRIPLE i686-linux-gnu)
set(DXFINTS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
