// SPDX-License-Identifier: MIT
#include "start_over.h"

namespace plexaroute {

// Rewinds the input and turns its InputFailure into a result; the consumer restarts only after the
// rewind succeeds.
std::optional<ConversionResult> StartOver(InputSource& input, XmlConsumer& consumer)
{
    try {
        input.rewind();
    } catch (const InputFailure& e) {
        return ResultOfInputFailure(e);
    }
    consumer.restart();
    return std::nullopt;
}

} // namespace plexaroute
