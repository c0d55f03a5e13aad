// SPDX-License-Identifier: MIT
#include "utf8.h"

namespace plexaroute {

namespace {

struct SequenceRule
{
    std::size_t length = 0;    // bytes in the sequence; 0 for a byte that cannot lead one
    unsigned char low = 0x80;  // the range of the second byte, narrowed for some leads so that
    unsigned char high = 0xBF; // overlong forms, surrogates and values above U+10FFFF fail
};

SequenceRule RuleForLead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2};
    if (lead == 0xE0)
        return {3, 0xA0};
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3};
    if (lead == 0xF0)
        return {4, 0x90};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4};
    return {};
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    const SequenceRule rule = RuleForLead(lead);
    if (rule.length == 0 || text.size() < rule.length)
        return 0;
    for (std::size_t i = 1; i < rule.length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char low = i == 1 ? rule.low : 0x80;
        const unsigned char high = i == 1 ? rule.high : 0xBF;
        if (byte < low || byte > high)
            return 0;
    }
    return rule.length;
}

} // namespace plexaroute
