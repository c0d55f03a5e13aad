// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plexaroute {

// One attribute that a description holds in its HTML: a name and a value.
using DescriptionField = std::pair<std::string, std::string>;

// The attributes a description holds, as desktop GIS programs and map-making sites write them,
// read with libxml2's HTML parser (no network, errors ignored, the text taken as UTF-8 whatever a
// <meta> inside it says). Every table row of exactly two cells (td or th), neither holding a table,
// is a field: the first cell's text its name, the second's its value. When no row is, and every
// non-empty line (lines end at <br>, at <p> and at line ends) reads "name: value" or "name = value"
// (split at the first ':' or '=') with a name of at most 64 characters, each line is a field.
// Texts are as a browser shows them: references resolved, runs of white space one space, trimmed.
// Fields without a name are left out.
void ReadDescriptionFields(std::string_view description, std::vector<DescriptionField>& fields);

} // namespace plexaroute
