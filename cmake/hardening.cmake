# Hardened as Debian hardens its packages, on every target of the build.
# What the builder's own CXXFLAGS or LDFLAGS (read at the first configure,
# as dpkg-buildflags gives them) already settle, one way or the other, is
# left as the builder has it.
set(DXFINTS_GIVEN_FLAGS " ${CMAKE_CXX_FLAGS} ${CMAKE_EXE_LINKER_FLAGS} ")
if(MINGW)
  include(${CMAKE_CURRENT_LIST_DIR}/hardening-windows.cmake)
  return()
endif()
if(NOT DXFINTS_GIVEN_FLAGS MATCHES " -(f(no-)?(pie|PIE|pic|PIC)|no-pie) ")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
include(CheckCXXCompilerFlag)
foreach(flag stack-protector-strong stack-clash-protection cf-protection)
  string(REGEX REPLACE "-strong$" "" family ${flag})
  string(MAKE_C_IDENTIFIER "DXFINTS_HAS_${flag}" has)
  if(NOT DXFINTS_GIVEN_FLAGS MATCHES " -f(no-)?${family}[ =-]")
    check_cxx_compiler_flag(-f${flag} ${has})
    if(${has})
      add_compile_options(-f${flag})
    endif()
  endif()
endforeach()
# Level 2, not 3: level 3 turns read(2) into __read_chk, past the fault
# tests' wrapper of read. FORTIFY wants an optimized build and gets in the
# sanitizers' way: it is left out under DXFINTS_SANITIZE, and from any
# target whose property DXFINTS_NO_FORTIFY is true (the fuzz targets, and
# the fault tests' shim, which defines read(2) itself). -U first quiets a
# compiler that sets a level itself.
if(NOT DXFINTS_GIVEN_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT DXFINTS_SANITIZE)
  add_compile_options("$<$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:DXFINTS_NO_FORTIFY>>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
if(NOT DXFINTS_GIVEN_FLAGS MATCHES "-z,?(no)?relro[ ,]")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT DXFINTS_GIVEN_FLAGS MATCHES "-z,?(now|lazy)[ ,]")
  add_link_options(LINKER:-z,now)
endif()
