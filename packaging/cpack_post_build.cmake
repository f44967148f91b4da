# Run by cpack once the package is made (CPACK_POST_BUILD_SCRIPTS). cpack
# gives the members of the .deb (debian-binary, control.tar.gz, data.tar.gz)
# the modes of the files it wrote them from, which the builder's umask set.
# Each member's mode in its ar header is made 100644 here, so that the
# package's bytes do not depend on the umask.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" size)
  set(at 8) # past "!<arch>\n"
  while(at LESS size)
    # A header of 60 characters: name 16, time 12, owner 6, group 6, mode 8,
    # size 10, then a back quote and a line feed.
    file(READ "${deb}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT mode MATCHES "^100[0-7][0-7][0-7] *$" OR NOT length MATCHES "^[0-9]+$" OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(
      COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none" sh "${deb}" ${mode_at}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${deb}: the mode of the member at byte ${at} could not be set")
    endif()
    math(EXPR at "${at} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
