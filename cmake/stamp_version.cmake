# Copies a help source, the value of its !!VERSION="..." memory line set to the project's
# version, so that what the kit ships says the version it is.
#
#   cmake -DSOURCE=examples/demo.hls -DTARGET=build/examples/demo.hls -DVERSION=1.0.0 -P ...
file(READ ${SOURCE} text)
string(REGEX MATCH "(^|\n)!!VERSION=\"[^\"\n]*\"" found "${text}")
if(NOT found)
  message(FATAL_ERROR "${SOURCE} has no !!VERSION=\"...\" line")
endif()
string(REGEX REPLACE "(^|\n)!!VERSION=\"[^\"\n]*\"" "\\1!!VERSION=\"${VERSION}\"" text "${text}")
# Written only when it changes, so that the compiled files are not made again for nothing.
set(old "")
if(EXISTS ${TARGET})
  file(READ ${TARGET} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${TARGET} "${text}")
endif()
