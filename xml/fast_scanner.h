// SPDX-License-Identifier: MIT
#pragma once

#include "basic_fast_scanner.h"
#include "xml_events.h"

namespace plexaroute {

// The scanner over the virtual events, for the table, the tests and every consumer not known at
// compile time.
using FastScanner = BasicFastScanner<XmlEvents>;
extern template class scanning::BasicFastScanner<XmlEvents>;

} // namespace plexaroute
