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
