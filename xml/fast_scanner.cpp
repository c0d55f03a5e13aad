// SPDX-License-Identifier: MIT
#include "fast_scanner.h"

namespace plexaroute {

template class scanning::BasicFastScanner<XmlEvents>;

} // namespace plexaroute
