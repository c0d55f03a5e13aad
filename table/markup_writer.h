// SPDX-License-Identifier: MIT
#pragma once

#include "xml_events.h"

#include <span>
#include <string>
#include <string_view>

namespace plexaroute {

// Writes elements back as XML text, for markup that a value holds as elements (HTML written into
// a description without a CDATA section): a start tag with its attributes, text escaped where XML
// needs it, and the end tag.
void AppendStartTag(std::string& out, std::string_view prefix, std::string_view localName,
                    std::span<const XmlAttribute> attributes);
// Appends the end tag of the start tag that begins at `tagStart` of `out`; an element that holds
// nothing becomes an empty-element tag.
void AppendEndTag(std::string& out, std::size_t tagStart, std::size_t tagLength);
void AppendEscapedText(std::string& out, std::string_view text);

} // namespace plexaroute
