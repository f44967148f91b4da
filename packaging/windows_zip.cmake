# The download for Windows. In a build for Windows, cpack -G ZIP makes
# dxfints-VERSION-win64.zip: one folder of that name holding both
# programs, each program's manual page as plain text (NAME.txt), the
# README (README.txt), the licence (LICENSE.txt) and the changelog
# (changelog.txt). Every text in it has CR LF line ends and a .txt name,
# so that a double click opens it in Notepad, the old one included, as it
# stands. The pages are written by groff as man shows them in 80 columns,
# in plain ASCII: no bold or underline made by backspacing, no escape
# sequences, nothing that the ANSI code page shows as something else.
#
# This file has three parts:
# - included by CMakeLists.txt on Windows, it makes those texts part of
#   the build and has cpack pack them with the programs, in the ZIP alone:
#   the install rules of the Debian package are not in it, nor are its
#   cpack scripts;
# - run with -P, it writes one of the texts (DXFINTS_TEXT_IN to
#   DXFINTS_TEXT_OUT; a manual page when DXFINTS_GROFF names groff);
# - run by cpack once it has made the ZIP (CPACK_POST_BUILD_SCRIPTS), it
#   packs the ZIP again, so that two builds of one tree give it byte for
#   byte (below).

if(DEFINED DXFINTS_TEXT_OUT)
  if(DXFINTS_GROFF)
    # Its warnings go to the build's output as they come.
    execute_process(COMMAND "${DXFINTS_GROFF}" -man -Tascii -rLL=78n -rLT=78n -P-cbou "${DXFINTS_TEXT_IN}"
      OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "groff could not write ${DXFINTS_TEXT_IN} as text: ${failed}")
    endif()
  else()
    file(READ "${DXFINTS_TEXT_IN}" text)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${DXFINTS_TEXT_OUT}" "${text}")
  return()
endif()

# cpack makes the ZIP with every time in it SOURCE_DATE_EPOCH (which
# packaging/cpack_project_config.cmake.in sets), but with the owner and
# group of whoever runs it, in the order in which the file system lists
# the staged folder, which differs from one machine to the next, and with
# DOS times, which are local times, in the builder's time zone. So it is
# packed again here from the same folder by cmake -E tar, which takes
# SOURCE_DATE_EPOCH from its environment too: the members in the order of
# their names, the DOS times in UTC. Then every member's owner and group,
# in its Unix extra field (0x7875) in the central directory and in its
# local header, is made 0, by dd writing zeros over them in place. A
# member's mode is the one its install rule gives it, 0644 or, for the
# programs, 0755, whatever the umask; the folder has no member of its
# own. The programs' link time, in their PE header, is SOURCE_DATE_EPOCH
# too: the strip that cpack runs on them as it installs them writes it.
if(DEFINED CPACK_TEMPORARY_DIRECTORY)
  # The COUNT bytes at byte AT (a number, or a sum such as "${at} + 28"),
  # read as a little-endian number into OUT.
  function(zip_number zip at count out)
    math(EXPR at "${at}")
    file(READ "${zip}" hex OFFSET ${at} LIMIT ${count} HEX)
    set(value 0)
    foreach(i RANGE 1 ${count})
      math(EXPR from "(${count} - ${i}) * 2")
      string(SUBSTRING "${hex}" ${from} 2 byte)
      math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
  endfunction()
  function(zip_signature zip at want what)
    file(READ "${zip}" hex OFFSET ${at} LIMIT 4 HEX)
    if(NOT hex STREQUAL want)
      message(FATAL_ERROR "${zip}: no ${what} at byte ${at}")
    endif()
  endfunction()
  function(zip_zeros zip at count)
    execute_process(COMMAND dd if=/dev/zero "of=${zip}" bs=1 count=${count} seek=${at} conv=notrunc status=none
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${zip}: the ${count} bytes at byte ${at} could not be written")
    endif()
  endfunction()
  # The owner and group, made 0, in the extra fields of LENGTH bytes at
  # byte AT (a number or a sum).
  function(zip_owner zip at length)
    math(EXPR at "${at}")
    math(EXPR end "${at} + ${length}")
    while(at LESS end)
      zip_number("${zip}" ${at} 2 id)
      zip_number("${zip}" "${at} + 2" 2 size)
      # Version 1, then the owner's size and bytes, the group's size and bytes.
      if(id EQUAL 0x7875)
        zip_number("${zip}" "${at} + 5" 1 owner)
        math(EXPR owner_at "${at} + 6")
        zip_zeros("${zip}" ${owner_at} ${owner})
        zip_number("${zip}" "${owner_at} + ${owner}" 1 group)
        math(EXPR group_at "${owner_at} + ${owner} + 1")
        zip_zeros("${zip}" ${group_at} ${group})
      endif()
      math(EXPR at "${at} + 4 + ${size}")
    endwhile()
  endfunction()

  get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  file(GLOB_RECURSE members RELATIVE "${parent}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT members)
  foreach(zip IN LISTS CPACK_PACKAGE_FILES)
    if(NOT zip MATCHES "\\.zip$")
      continue()
    endif()
    file(REMOVE "${zip}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0
      "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip -- ${members}
      WORKING_DIRECTORY "${parent}" RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS "${zip}")
      message(FATAL_ERROR "${zip} could not be packed again from ${CPACK_TEMPORARY_DIRECTORY}")
    endif()
    # The end of central directory record is the last 22 bytes, as the ZIP
    # has no comment: the number of entries at 10, the central directory's
    # offset at 16. A central directory header is 46 bytes, then the name,
    # the extra fields and the comment, whose lengths are at 28, 30 and
    # 32, and the offset of the member's local header at 42; a local
    # header is 30 bytes, then the name and the extra fields, their lengths
    # at 26 and 28.
    file(SIZE "${zip}" size)
    math(EXPR end "${size} - 22")
    zip_signature("${zip}" ${end} 504b0506 "end of central directory record")
    zip_number("${zip}" "${end} + 10" 2 count)
    zip_number("${zip}" "${end} + 16" 4 at)
    foreach(entry RANGE 1 ${count})
      zip_signature("${zip}" ${at} 504b0102 "central directory header")
      zip_number("${zip}" "${at} + 28" 2 name)
      zip_number("${zip}" "${at} + 30" 2 extra)
      zip_number("${zip}" "${at} + 32" 2 comment)
      zip_number("${zip}" "${at} + 42" 4 local)
      zip_owner("${zip}" "${at} + 46 + ${name}" ${extra})
      zip_signature("${zip}" ${local} 504b0304 "local header")
      zip_number("${zip}" "${local} + 26" 2 local_name)
      zip_number("${zip}" "${local} + 28" 2 local_extra)
      zip_owner("${zip}" "${local} + 30 + ${local_name}" ${local_extra})
      math(EXPR at "${at} + 46 + ${name} + ${extra} + ${comment}")
    endforeach()
  endforeach()
  return()
endif()

# The texts, made at the build. The manual pages need groff (Debian:
# apt-get install groff-base); without it the build still makes the
# programs and the other texts, and cpack -G ZIP stops and says why
# rather than leave the pages out.
find_program(DXFINTS_GROFF groff DOC "groff, which writes the manual pages as text for the ZIP for Windows")
set(dxfints_zip_dir ${PROJECT_BINARY_DIR}/windows_zip)
set(dxfints_zip_texts)
set(dxfints_zip_sources README.md README.txt LICENSE LICENSE.txt packaging/changelog changelog.txt)
if(DXFINTS_GROFF)
  foreach(program IN LISTS DXFINTS_PROGRAMS)
    list(APPEND dxfints_zip_sources man/${program}.1 ${program}.txt)
  endforeach()
else()
  message(WARNING "groff was not found, which writes the manual pages as text for the ZIP: "
    "cpack -G ZIP will stop (Debian: apt-get install groff-base, then configure again)")
endif()
while(dxfints_zip_sources)
  list(POP_FRONT dxfints_zip_sources source text)
  set(groff)
  if(source MATCHES "\\.1$")
    set(groff -DDXFINTS_GROFF=${DXFINTS_GROFF})
  endif()
  add_custom_command(OUTPUT ${dxfints_zip_dir}/${text}
    COMMAND ${CMAKE_COMMAND} -DDXFINTS_TEXT_IN=${PROJECT_SOURCE_DIR}/${source}
      -DDXFINTS_TEXT_OUT=${dxfints_zip_dir}/${text} ${groff} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${source} ${CMAKE_CURRENT_LIST_FILE} VERBATIM)
  list(APPEND dxfints_zip_texts ${dxfints_zip_dir}/${text})
endwhile()
add_custom_target(windows_zip_texts ALL DEPENDS ${dxfints_zip_texts})

# The ZIP's members are a component of their own, which a plain install
# leaves out: cmake --install puts what it always does.
if(NOT DXFINTS_GROFF)
  install(CODE "message(FATAL_ERROR \"The ZIP's manual pages are written by groff, which was not found \"
    \"when this build was configured (Debian: apt-get install groff-base, then configure again)\")"
    COMPONENT windows_zip EXCLUDE_FROM_ALL)
endif()
install(TARGETS ${DXFINTS_PROGRAMS} RUNTIME DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)
install(FILES ${dxfints_zip_texts} DESTINATION . COMPONENT windows_zip EXCLUDE_FROM_ALL)

# cpack -G ZIP in the build folder: dxfints-VERSION-win64.zip, of that
# component alone, its programs stripped.
set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
endif()
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};windows_zip;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
foreach(debian IN ITEMS CPACK_DEBIAN_FILE_NAME CPACK_DEBIAN_PACKAGE_SECTION CPACK_DEBIAN_PACKAGE_SHLIBDEPS
    CPACK_DXFINTS_LINTIAN_OVERRIDES)
  unset(${debian})
endforeach()
