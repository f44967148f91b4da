# The libFuzzer targets, with clang: cmake -DDXFINTS_FUZZ=ON with
# CC=clang CXX=clang++. A program whose fuzz/NAME_fuzz.cpp is there gets
# NAME_fuzz, built from copies of its own units and of lib/ compiled for
# the fuzzer alone: the fuzzer's instrumentation and the sanitizers reach
# these copies and nothing else, so the programs, the tests and whatever
# else the build has configured are built as they would be without fuzzing.
if(NOT DXFINTS_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "DXFINTS_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

# Assertions on (-UNDEBUG), whatever the build type: the fuzz targets are
# where the code's invariants are held to every input.
set(DXFINTS_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -g -UNDEBUG)

add_library(dxfread_fuzz STATIC ${DXFREAD_SOURCES})
target_include_directories(dxfread_fuzz PUBLIC lib)
target_compile_options(dxfread_fuzz PRIVATE ${DXFINTS_FLAGS} -fsanitize=fuzzer-no-link ${DXFINTS_FUZZ_FLAGS})
# FORTIFY off, as under DXFINTS_SANITIZE: it gets in the sanitizers' way.
set_target_properties(dxfread_fuzz PROPERTIES DXFINTS_NO_FORTIFY ON)

foreach(program IN LISTS DXFINTS_PROGRAMS)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/fuzz/${program}_fuzz.cpp)
    continue()
  endif()
  add_executable(${program}_fuzz fuzz/${program}_fuzz.cpp)
  if(DXFINTS_UNITS_${program})
    add_library(${program}_core_fuzz STATIC ${DXFINTS_UNITS_${program}})
    target_include_directories(${program}_core_fuzz PUBLIC ${program})
    target_link_libraries(${program}_core_fuzz PUBLIC dxfread_fuzz)
    set_target_properties(${program}_core_fuzz PROPERTIES DXFINTS_NO_FORTIFY ON)
    target_compile_options(${program}_core_fuzz PRIVATE ${DXFINTS_FLAGS} -fsanitize=fuzzer-no-link ${DXFINTS_FUZZ_FLAGS})
    target_link_libraries(${program}_fuzz PRIVATE ${program}_core_fuzz)
  else()
    target_link_libraries(${program}_fuzz PRIVATE dxfread_fuzz)
  endif()
  target_compile_options(${program}_fuzz PRIVATE -fsanitize=fuzzer ${DXFINTS_FUZZ_FLAGS})
  set_target_properties(${program}_fuzz PROPERTIES DXFINTS_NO_FORTIFY ON)
  target_link_options(${program}_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
# dxf2ints stands on the other two programs' units, as its own build does.
if(TARGET dxf2ints_core_fuzz)
  target_link_libraries(dxf2ints_core_fuzz PUBLIC dxfints_core_fuzz dxfsection_core_fuzz)
endif()
