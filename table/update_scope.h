// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace plexaroute {

// Follows the elements of a document to tell whether the one being read is inside an `Update`
// (of a NetworkLinkControl, or of a tour's AnimatedUpdate). The placemarks there edit features of
// another document by their id; they are not features of this one, and give no row.
class UpdateScope
{
public:
    void startElement(std::string_view localName)
    {
        ++m_depth;
        if (m_updateDepth == 0 && localName == "Update") {
            m_updateDepth = m_depth;
        }
    }
    void endElement()
    {
        if (m_depth == m_updateDepth) {
            m_updateDepth = 0;
        }
        --m_depth;
    }
    bool inside() const { return m_updateDepth != 0; }
    void restart() { m_depth = m_updateDepth = 0; }

private:
    std::size_t m_depth = 0;       // of the element being read, the root's 1
    std::size_t m_updateDepth = 0; // of the outermost open Update, 0 when none is open
};

} // namespace plexaroute
