# Installing the kit. `cmake --install` (make install) puts every program in bin/, the on-line
# help and the demo in share/corvil/, the man pages, the README, the copyright and changelog and
# the bash completions in their usual places; the uninstall target removes what an install puts
# there; CPack (make deb) packs the same files into a Debian package installed under /usr.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(corvil_data_dir ${CMAKE_INSTALL_DATADIR}/corvil)

# The authoring tool looks for its on-line help in the installed data directory found from its
# own directory (so a staged, packaged, moved or any PREFIX install finds its own copy), then in
# the system's /usr/share/corvil. No install prefix is compiled in: `make install PREFIX=...`
# and `make deb` install the same build.
file(RELATIVE_PATH corvil_data_from_program /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${CMAKE_INSTALL_DATADIR}/corvil)
target_compile_definitions(author PRIVATE
  CORVIL_DATA_DIR="/usr/${CMAKE_INSTALL_DATADIR}/corvil"
  CORVIL_DATA_DIR_FROM_PROGRAM="${corvil_data_from_program}")

# The programs: every executable whose sources live in a program folder (runview/, author/main/,
# tools/<name>/), wherever in the build it was defined.
function(corvil_collect_programs directory out)
  set(found ${${out}})
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    list(GET sources 0 first)
    cmake_path(ABSOLUTE_PATH first BASE_DIRECTORY ${target_dir} NORMALIZE)
    foreach(folder runview author/main tools)
      set(program_folder ${CMAKE_SOURCE_DIR}/${folder})
      cmake_path(IS_PREFIX program_folder ${first} NORMALIZE is_program)
      if(is_program)
        list(APPEND found ${target})
        break()
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    corvil_collect_programs(${subdirectory} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
set(corvil_programs)
corvil_collect_programs(${CMAKE_SOURCE_DIR} corvil_programs)
install(TARGETS ${corvil_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The on-line help and the demo: its sources, its compiled file and its slide show.
install(FILES ${example_outputs} DESTINATION ${corvil_data_dir})
# The build's copies: the demo's with the project's version on its About page.
file(GLOB demo_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/demo*.hls
     ${CMAKE_SOURCE_DIR}/examples/demo*.shw)
list(TRANSFORM demo_files REPLACE "^${CMAKE_SOURCE_DIR}/examples/" "${examples_dir}/")
install(FILES ${demo_files} DESTINATION ${corvil_data_dir})

# Man pages and bash completions, one of each per program. The pages get the version and the
# shared environment sections when the build is configured, and the data directory they name
# when they are installed, so that it is the one the files go to (/usr/share/corvil in the
# package, PREFIX/share/corvil otherwise).
find_program(CORVIL_GZIP gzip REQUIRED)
file(READ ${CMAKE_SOURCE_DIR}/man/environment.man CORVIL_MAN_ENVIRONMENT)
file(READ ${CMAKE_SOURCE_DIR}/man/programs.man CORVIL_MAN_PROGRAMS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/man/environment.man ${CMAKE_SOURCE_DIR}/man/programs.man)
set(CORVIL_MAN_DATADIR "@CORVIL_MAN_DATADIR@")
# Each page's SEE ALSO names every other program of the kit.
set(corvil_pages ${corvil_programs})
list(SORT corvil_pages)
foreach(program ${corvil_programs})
  set(others ${corvil_pages})
  list(REMOVE_ITEM others ${program})
  list(TRANSFORM others APPEND " (1)")
  list(TRANSFORM others PREPEND ".BR ")
  list(JOIN others ",\n" CORVIL_SEE_ALSO)
  set(page_source ${CMAKE_SOURCE_DIR}/man/${program}.1.in)
  set(completion ${CMAKE_SOURCE_DIR}/completions/${program})
  configure_file(${page_source} ${CMAKE_BINARY_DIR}/man/${program}.1.in @ONLY)
  # Written straight into the install tree, so that an install as root writes nothing into
  # the build.
  install(CODE "
    set(CORVIL_MAN_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/corvil\")
    set(man1 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    file(MAKE_DIRECTORY \"\${man1}\")
    message(STATUS \"Installing: \${man1}/${program}.1.gz\")
    configure_file(\"${CMAKE_BINARY_DIR}/man/${program}.1.in\" \"\${man1}/${program}.1\" @ONLY)
    execute_process(COMMAND \"${CORVIL_GZIP}\" -9nf \"\${man1}/${program}.1\" RESULT_VARIABLE gzipped)
    if(NOT gzipped EQUAL 0)
      message(FATAL_ERROR \"cannot compress \${man1}/${program}.1\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${man1}/${program}.1.gz\")")
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endforeach()

# Filetype detection and syntax of help sources for editors without a language client, where
# Debian's Vim (share/vim/vimfiles) and Neovim (share/nvim/site) look for add-ons.
foreach(editor_dir vim/vimfiles nvim/site)
  install(FILES ${CMAKE_SOURCE_DIR}/editors/vim/ftdetect/corvil.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${editor_dir}/ftdetect)
  install(FILES ${CMAKE_SOURCE_DIR}/editors/vim/syntax/corvil.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${editor_dir}/syntax)
endforeach()

# The documents: README, copyright and changelog (compressed, as Debian keeps changelogs).
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^corvil \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CORVIL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog
          > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's lintian overrides, in an install under /usr only (the package's prefix).
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
         TYPE FILE RENAME corvil FILES \"${CMAKE_SOURCE_DIR}/packaging/lintian-overrides\")
  endif()")

# cmake --build BUILD --target uninstall removes what an install under CMAKE_INSTALL_PREFIX (and
# DESTDIR from the environment) put there.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DCORVIL_BUILD_DIR=${CMAKE_BINARY_DIR}
          -DCORVIL_PREFIX=${CMAKE_INSTALL_PREFIX} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the corvil developers")
set(CORVIL_PACKAGE_MAINTAINER "corvil developers <corvil@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${CORVIL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVIL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hypertext help kit for text terminals")
set(CPACK_PACKAGE_DESCRIPTION
    "corvil is a kit for writing and reading hypertext help on an 80 x 25 text\n"
    "screen in code page 437 with PC colours, built as a DOS text-mode kit that\n"
    "runs in Linux terminals.\n"
    "\n"
    "It holds the authoring tool corvil (edit, check, compile and preview help\n"
    "sources), the viewer runview (with a slide-show mode), the batch compiler\n"
    "corvilc and keyview, which shows the key codes a terminal delivers. The\n"
    "on-line help of the authoring tool and a demo help file are included.")
list(APPEND CPACK_PACKAGE_DESCRIPTION "\n\n"
     "hlp2html and hlp2txt turn compiled help files into static web sites and\n"
     "plain text.")
list(APPEND CPACK_PACKAGE_DESCRIPTION "\n\n"
     "corvil-lsp is a language server for help sources, for editors with a\n"
     "language client; Vim and Neovim get the syntax of help sources.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

# Tests of the install, the package, the man pages and the completions. The package is built and
# installed on this machine only from the plain build, not again under the sanitizers.
if(NOT CORVIL_TESTS)
  return()
endif()
add_test(NAME install.staged
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/staged_install.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.man_pages
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/man_pages.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.completions
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/completions.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.user_build_root_install
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/user_build_root_install.sh)
set_tests_properties(install.user_build_root_install PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
add_test(NAME install.demo_version
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/demo_version.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.setup_script
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/setup_script.sh)
set_tests_properties(install.staged install.man_pages PROPERTIES RESOURCE_LOCK corvil_install
                     TIMEOUT 120)
if(NOT CORVIL_SANITIZE AND NOT CORVIL_FUZZ)
  add_test(NAME install.deb_package
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/deb_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install.deb_package PROPERTIES RESOURCE_LOCK corvil_install TIMEOUT 300
                       SKIP_RETURN_CODE 77)
endif()
