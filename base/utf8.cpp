// SPDX-License-Identifier: MIT
#include "utf8.h"

namespace plexaroute {

std::size_t Utf8SequenceLength(std::string_view text)
{
    // DecodeUtf8 reads bytes[0] unchecked, so empty text must stop here.
    if (text.empty()) {
        return 0;
    }
    const DecodedChar decoded = DecodeUtf8(text);
    // Incomplete maps to 0 as well, because a cut sequence is not well-formed.
    return decoded.status == DecodedChar::Ok ? decoded.length : 0;
}

} // namespace plexaroute
