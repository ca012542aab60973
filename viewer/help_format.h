// The compiled help file as the viewer reads it: the file format's layer under the viewer's own
// names, so that viewer code and its callers write viewer::maxPages as before.
#pragma once

#include "format/help_format.h"

namespace viewer {

using namespace ::format;  // NOLINT(google-build-using-namespace): the format is the viewer's

}  // namespace viewer
