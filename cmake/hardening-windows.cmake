# Hardened as far as the PE toolchain allows, for MinGW-w64 (included by
# hardening.cmake). On:
# - programs linked statically, so that they need no DLL beside the
#   system's (the C++ runtime, libgcc and libssp are inside);
# - address space layout randomization with 64-bit addresses
#   (--dynamicbase, --high-entropy-va) and no execution from data pages
#   (--nxcompat), as the PE header marks them;
# - the stack protector and FORTIFY at level 2, from libssp, linked in.
# Not applicable: RELRO and immediate binding (ELF's; a PE program's
# import table is bound at load), stack-clash protection (Windows' stack
# probes already touch every page of a frame larger than one, and GCC 12
# stops with an internal error on such frames with it), and CET's
# -fcf-protection (which marks ELF notes only).
if(NOT DXFINTS_GIVEN_FLAGS MATCHES " -static ")
  add_link_options(-static)
endif()
add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
if(NOT DXFINTS_GIVEN_FLAGS MATCHES " -f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
  set(DXFINTS_NEEDS_SSP ON)
endif()
if(NOT DXFINTS_GIVEN_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT DXFINTS_SANITIZE)
  add_compile_options("$<$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:DXFINTS_NO_FORTIFY>>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  set(DXFINTS_NEEDS_SSP ON)
endif()
# Both take their checks from libssp, which goes after every target's own
# libraries: link_libraries puts it at the end of each link line.
if(DXFINTS_NEEDS_SSP)
  link_libraries(ssp)
endif()
# GCC aligns the stack of a Windows x64 function to 16 bytes, not to the
# 32 that an AVX2 register spilled with an aligned move needs: every
# vector move the assembler writes is an unaligned one, as fast on
# aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)
