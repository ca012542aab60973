# Removes what an install of the build CORVIL_BUILD_DIR under CORVIL_PREFIX (and DESTDIR from the
# environment) puts there, and nothing else. The list of files comes from the install rules
# themselves: the build is installed into an empty staging directory outside the build (so that
# an uninstall as root leaves nothing of root's in it) and every file found there is removed
# from the real place. Then every directory of that tree that is left empty goes, deepest first,
# except the shared directories of the system's own prefixes (/usr/bin, /usr/local/share/man,
# ...): there only the kit's own directories (share/corvil, share/doc/corvil) go.
#
#   cmake -DCORVIL_BUILD_DIR=build -DCORVIL_PREFIX=/usr/local -P cmake/uninstall.cmake
if(NOT CORVIL_BUILD_DIR OR NOT CORVIL_PREFIX)
  message(FATAL_ERROR "usage: cmake -DCORVIL_BUILD_DIR=DIR -DCORVIL_PREFIX=PREFIX -P uninstall.cmake")
endif()
set(destdir "$ENV{DESTDIR}")
execute_process(COMMAND mktemp -d -t corvil-uninstall.XXXXXXXX OUTPUT_VARIABLE stage
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${stage}")
  message(FATAL_ERROR "cannot make a staging directory")
endif()
set(ENV{DESTDIR} ${stage})
# The install writes its list of files into the build: it is kept as it was.
set(manifest ${CORVIL_BUILD_DIR}/install_manifest.txt)
set(saved_manifest ${stage}.manifest)
if(EXISTS ${manifest})
  file(COPY_FILE ${manifest} ${saved_manifest})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CORVIL_BUILD_DIR} --prefix ${CORVIL_PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE staged)
if(EXISTS ${saved_manifest})
  file(READ ${saved_manifest} content)
  file(WRITE ${manifest} "${content}")
  file(REMOVE ${saved_manifest})
else()
  file(REMOVE ${manifest})
endif()
set(ENV{DESTDIR} "${destdir}")
if(NOT staged EQUAL 0)
  file(REMOVE_RECURSE ${stage})
  message(FATAL_ERROR "cannot list the installed files: the staging install failed")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
file(GLOB_RECURSE staged_entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
# The directories at and below the prefix, as the staged tree names them (without the leading /).
cmake_path(SET prefix NORMALIZE "${CORVIL_PREFIX}")
string(REGEX REPLACE "^/+|/+$" "" prefix_entry "${prefix}")
set(directories)
foreach(entry ${staged_entries})
  string(FIND "${entry}/" "${prefix_entry}/" at)
  if(IS_DIRECTORY ${stage}/${entry} AND (at EQUAL 0 OR prefix_entry STREQUAL ""))
    list(APPEND directories ${entry})
  endif()
endforeach()
file(REMOVE_RECURSE ${stage})

foreach(file ${installed})
  set(target "${destdir}/${file}")
  if(EXISTS "${target}" OR IS_SYMLINK "${target}")
    message(STATUS "Removing: ${target}")
    file(REMOVE "${target}")
  endif()
endforeach()

# Under the system's prefixes, installed into directly, the shared directories stay.
set(shared_prefix FALSE)
if(destdir STREQUAL "" AND prefix_entry MATCHES "^(usr(/local)?)?$")
  set(shared_prefix TRUE)
endif()
list(SORT directories ORDER DESCENDING)
foreach(directory ${directories})
  set(target "${destdir}/${directory}")
  if(shared_prefix AND NOT directory MATCHES "(^|/)corvil$")
    continue()
  endif()
  file(GLOB left "${target}/*" "${target}/.*")
  if(IS_DIRECTORY "${target}" AND NOT IS_SYMLINK "${target}" AND NOT left)
    message(STATUS "Removing: ${target}")
    file(REMOVE_RECURSE "${target}")
  endif()
endforeach()
