# Removes what an install of the build CORVIL_BUILD_DIR under CORVIL_PREFIX (and DESTDIR from the
# environment) puts there, and nothing else. The list of files comes from the install rules
# themselves: the build is installed into an empty staging directory and every file found there
# is removed from the real place. The kit's own directories go when they are left empty; shared
# ones (bin, man1, ...) stay.
#
#   cmake -DCORVIL_BUILD_DIR=build -DCORVIL_PREFIX=/usr/local -P cmake/uninstall.cmake
if(NOT CORVIL_BUILD_DIR OR NOT CORVIL_PREFIX)
  message(FATAL_ERROR "usage: cmake -DCORVIL_BUILD_DIR=DIR -DCORVIL_PREFIX=PREFIX -P uninstall.cmake")
endif()
set(destdir "$ENV{DESTDIR}")
string(RANDOM LENGTH 12 tag)
set(stage ${CORVIL_BUILD_DIR}/uninstall-stage-${tag})
file(MAKE_DIRECTORY ${stage})
set(ENV{DESTDIR} ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CORVIL_BUILD_DIR} --prefix ${CORVIL_PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE staged)
set(ENV{DESTDIR} "${destdir}")
if(NOT staged EQUAL 0)
  file(REMOVE_RECURSE ${stage})
  message(FATAL_ERROR "cannot list the installed files: the staging install failed")
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
file(GLOB_RECURSE staged_entries LIST_DIRECTORIES true RELATIVE ${stage} ${stage}/*)
set(own_directories)
foreach(entry ${staged_entries})
  if(IS_DIRECTORY ${stage}/${entry} AND entry MATCHES "(^|/)corvil$")
    list(APPEND own_directories ${entry})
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

# The kit's own directories (share/corvil, share/doc/corvil: those named after it), deepest
# first, when nothing else is left in them.
list(SORT own_directories ORDER DESCENDING)
foreach(directory ${own_directories})
  set(target "${destdir}/${directory}")
  file(GLOB left "${target}/*" "${target}/.*")
  if(IS_DIRECTORY "${target}" AND NOT IS_SYMLINK "${target}" AND NOT left)
    message(STATUS "Removing: ${target}")
    file(REMOVE_RECURSE "${target}")
  endif()
endforeach()
