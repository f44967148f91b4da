# What a cross build for Linux with Debian's cross compilers shares; the
# toolchain file of each target sets DXFINTS_TRIPLE (the compilers'
# prefix and the folder of the target's libraries), DXFINTS_QEMU (the
# qemu-user program that runs the target's code) and the processor, then
# includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DXFINTS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${DXFINTS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${DXFINTS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs and the tests run under the emulator, which finds the
# target's C and C++ libraries there.
set(CMAKE_CROSSCOMPILING_EMULATOR ${DXFINTS_QEMU} -L /usr/${DXFINTS_TRIPLE})
