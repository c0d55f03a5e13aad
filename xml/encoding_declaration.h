// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plexaroute {

// Reads the XML declaration at the start of a document's text (ASCII or UTF-8, given in pieces) as
// far as the name of its encoding, which is where libxml2 starts decoding the bytes that follow by
// that name. It takes the pseudo-attributes in any order: a declaration libxml2 would not read
// stops the parse before the bytes that follow matter.
class EncodingDeclarationReader
{
public:
    // Where in `text` the declared encoding's name ends: the offset just past its closing quote,
    // when that lies in `text`. Not to be called once finished().
    std::optional<std::size_t> feed(std::string_view text);

    // True once the name has been read, or the text is known to declare none.
    bool finished() const { return m_step == Step::Finished; }

    // The declared name, empty when there is none; once finished().
    const std::string& name() const { return m_name; }

private:
    enum class Step
    {
        Start,
        Opening, // in "<?xml", after a byte-order mark if there is one
        BlankAfterOpening,
        BeforeName,
        Name,
        BeforeEquals,
        BeforeQuote,
        Value,
        Finished
    };

    // Takes one character; true when it closes the encoding's value.
    bool take(char c);
    void stop() { m_step = Step::Finished; }

    Step m_step = Step::Start;
    std::string_view m_opening;
    std::size_t m_matched = 0;
    std::string m_pseudoAttribute;
    char m_quote = 0;
    std::string m_value;
    std::string m_name;
};

// True for an encoding name that libxml2 decodes a byte at a time with every byte below 0x80 an
// ASCII character (UTF-8 as well, whose other bytes are all 0x80 or above): its bytes can be read
// as they are.
bool IsAsciiTransparent(std::string_view encoding);

// True for the names libxml2 takes in an encoding declaration without changing how it decodes what
// follows: UTF-8, and UTF-16 (an error in a document whose first bytes are not UTF-16).
bool KeepsDecoder(std::string_view encoding);

} // namespace plexaroute
