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
    // Outside an Update, an element costs one comparison of its name's length at most.
    void startElement(std::string_view localName)
    {
        if (m_depthInUpdate > 0) {
            ++m_depthInUpdate;
        } else if (localName == "Update") {
            m_depthInUpdate = 1;
        }
    }
    void endElement()
    {
        if (m_depthInUpdate > 0) {
            --m_depthInUpdate;
        }
    }
    bool inside() const { return m_depthInUpdate > 0; }
    void restart() { m_depthInUpdate = 0; }

private:
    std::size_t m_depthInUpdate = 0; // of the element being read below the outermost open Update, itself 1
};

} // namespace plexaroute
