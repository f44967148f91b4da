# Cross build for Linux on aarch64 with Debian's cross compiler
# (apt-get install g++-aarch64-linux-gnu), its programs and tests run under
# qemu-user (apt-get install qemu-user):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DXFINTS_TRIPLE aarch64-linux-gnu)
set(DXFINTS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
