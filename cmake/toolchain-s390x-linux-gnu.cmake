# Cross build for Linux on s390x with Debian's cross compiler
# (apt-get install g++-s390x-linux-gnu), its programs and tests run under
# qemu-user (apt-get install qemu-user):
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DXFINTS_TRIPLE s390x-linux-gnu)
set(DXFINTS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
