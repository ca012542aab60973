# The help files that ship with the kit, compiled by the batch compiler: examples/demo.hls into
# examples/demo.hlp beside a copy of its sources, and the authoring tool's own on-line help
# examples/corvil.hls into corvil.hlp beside the corvil program. Includes are read relative to
# the working directory, so every compile runs in the copied examples folder. Slide-show scripts
# (*.shw) are copied beside them.
set(examples_dir ${CMAKE_BINARY_DIR}/examples)
file(GLOB example_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.hls
     ${CMAKE_SOURCE_DIR}/examples/*.shw)
set(example_copies)
# The demo says the project's version on its About page: its !!VERSION line is set from it.
foreach(source ${example_sources})
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "demo.hls")
    set(copy ${CMAKE_COMMAND} -DSOURCE=${source} -DTARGET=${examples_dir}/${name}
             -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/stamp_version.cmake)
  else()
    set(copy ${CMAKE_COMMAND} -E copy_if_different ${source} ${examples_dir}/${name})
  endif()
  add_custom_command(OUTPUT ${examples_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${examples_dir}
    COMMAND ${copy}
    DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/stamp_version.cmake
    COMMENT "Copying example ${name}")
  list(APPEND example_copies ${examples_dir}/${name})
endforeach()

add_custom_command(OUTPUT ${examples_dir}/demo.hlp
  COMMAND corvilc --quiet demo.hls
  WORKING_DIRECTORY ${examples_dir}
  DEPENDS corvilc ${example_copies}
  COMMENT "Compiling the demo help file")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/corvil.hlp
  COMMAND corvilc --quiet corvil.hls
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${examples_dir}/corvil.hlp
          ${CMAKE_BINARY_DIR}/corvil.hlp
  WORKING_DIRECTORY ${examples_dir}
  DEPENDS corvilc ${example_copies}
  COMMENT "Compiling the authoring tool's on-line help")
set(example_outputs ${examples_dir}/demo.hlp ${CMAKE_BINARY_DIR}/corvil.hlp)
add_custom_target(examples ALL DEPENDS ${example_outputs})
