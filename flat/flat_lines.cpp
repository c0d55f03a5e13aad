// SPDX-License-Identifier: MIT
#include "flat_lines.h"

namespace plexaroute {

template class BasicFlatLines<LineSink>;

} // namespace plexaroute
