# Run by cpack once it has installed the project into its staged tree and
# before it packs that tree (CPACK_PRE_BUILD_SCRIPTS). The lintian override
# belongs to the Debian package alone, so it is put in here, not by an
# install rule. Then every directory of the tree is given 0755: cpack packs
# the modes it finds, and whatever made a directory (mkdir(2) here, or an
# install rule) had it cut by the builder's umask.
set(root "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "cpack_pre_build.cmake: no staged tree at [${root}]")
endif()
set(overrides "${root}/usr/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
configure_file("${CPACK_DXFINTS_LINTIAN_OVERRIDES}" "${overrides}/dxfints" COPYONLY)
file(CHMOD "${overrides}/dxfints" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
set(dirs)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND dirs "${entry}")
  endif()
endforeach()
file(CHMOD ${dirs} PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# In a cross build dpkg-shlibdeps finds the target's libraries in the
# folder CPACK_DXFINTS_TARGET_LIBRARIES names, which Debian's cross
# packages hold (libc6-arm64-cross and so on). Their shlibs name the
# libraries' packages with the target's architecture (libc6:arm64); on the
# target, which this package is for, they are plain libc6 and so on. So
# their shlibs go without that qualifier into debian/shlibs.local, which
# dpkg-shlibdeps reads before any other and cpack removes once it has run.
if(CPACK_DXFINTS_TARGET_LIBRARIES)
  execute_process(COMMAND dpkg-query -S "${CPACK_DXFINTS_TARGET_LIBRARIES}"
    OUTPUT_VARIABLE owners RESULT_VARIABLE failed)
  if(failed OR NOT owners MATCHES "^([^:\n]+):")
    message(FATAL_ERROR "cpack_pre_build.cmake: no package holds ${CPACK_DXFINTS_TARGET_LIBRARIES}")
  endif()
  string(REPLACE ", " ";" owners "${CMAKE_MATCH_1}")
  set(shlibs "")
  foreach(package IN LISTS owners)
    execute_process(COMMAND dpkg-query --control-path ${package} shlibs
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(NOT failed AND EXISTS "${path}")
      file(READ "${path}" text)
      string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" text "${text}")
      string(APPEND shlibs "${text}")
    endif()
  endforeach()
  file(WRITE "${root}/debian/shlibs.local" "${shlibs}")
endif()
