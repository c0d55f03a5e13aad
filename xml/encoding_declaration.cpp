// SPDX-License-Identifier: MIT
#include "encoding_declaration.h"

#include "xml_chars.h"

#include <algorithm>
#include <cctype>

namespace plexaroute {
namespace {

// Longer than any encoding name libxml2 knows; a longer one is kept cut short, which no decoder
// answers to either.
constexpr std::size_t kMaxName = 64;

bool IsPseudoAttributeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == ':';
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// `name` is `prefix` followed by one to `digits` digits.
bool IsNumbered(std::string_view name, std::string_view prefix, std::size_t digits)
{
    // For "ISO-8859-15" with prefix "ISO-8859-" and 2 digits, 11 lies between 10 and 11, the
    // prefix matches and "15" is all digits, so it is true; a bare "ISO-8859-" fails the first
    // test and "ISO-8859-123" the second.
    return name.size() > prefix.size() && name.size() <= prefix.size() + digits &&
           name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

std::optional<std::size_t> EncodingDeclarationReader::feed(std::string_view text)
{
    // The loop also ends once stop() has run, so a declaration rejected partway leaves the rest of
    // the piece unread and no offset is returned.
    for (std::size_t at = 0; at < text.size() && !finished(); ++at) {
        if (take(text[at])) {
            return at + 1;
        }
    }
    return std::nullopt;
}

bool EncodingDeclarationReader::take(char c)
{
    const bool blank = IsXmlBlank(static_cast<unsigned char>(c));
    switch (m_step) {
    case Step::Start:
        // The first character picks the expected opening: a leading 0xEF commits to the UTF-8
        // byte-order mark, so any later byte that breaks the mark stops the read.
        m_opening = c == '\xEF' ? std::string_view("\xEF\xBB\xBF<?xml") : std::string_view("<?xml");
        m_step = Step::Opening;
        [[fallthrough]];
    case Step::Opening:
        if (c != m_opening[m_matched]) {
            stop();
        } else if (++m_matched == m_opening.size()) {
            m_step = Step::BlankAfterOpening;
        }
        break;
    case Step::BlankAfterOpening:
        // Only one character after "<?xml" is looked at here: without a blank, as in "<?xmlfoo",
        // the text declares no encoding.
        m_step = blank ? Step::BeforeName : Step::Finished;
        break;
    case Step::BeforeName:
        if (IsPseudoAttributeChar(c)) {
            m_pseudoAttribute.assign(1, c);
            m_step = Step::Name;
        } else if (!blank) {
            stop();
        }
        break;
    case Step::Name:
        if (IsPseudoAttributeChar(c)) {
            // Characters past the limit are dropped without failing, so an overlong name is kept
            // cut short and can never equal "encoding".
            m_pseudoAttribute += m_pseudoAttribute.size() <= kMaxName ? std::string_view(&c, 1) : "";
        } else {
            // '=' may follow the name at once or after blanks; any other character ends the read
            // with no name.
            m_step = c == '=' ? Step::BeforeQuote : blank ? Step::BeforeEquals : Step::Finished;
        }
        break;
    case Step::BeforeEquals:
        m_step = c == '=' ? Step::BeforeQuote : blank ? Step::BeforeEquals : Step::Finished;
        break;
    case Step::BeforeQuote:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_value.clear();
            m_step = Step::Value;
        } else if (!blank) {
            stop();
        }
        break;
    case Step::Value:
        if (c != m_quote) {
            // Characters past kMaxName are dropped, so a 70-character value is kept as its first
            // 64.
            m_value += m_value.size() < kMaxName ? std::string_view(&c, 1) : "";
        } else if (m_pseudoAttribute == "encoding") {
            m_name = m_value;
            stop();
            return true;
        } else {
            m_step = Step::BeforeName;
        }
        break;
    case Step::Finished:
        break;
    }
    return false;
}

bool IsAsciiTransparent(std::string_view encoding)
{
    const std::string name = Upper(encoding);
    // Compared upper-cased, so "iso-8859-2" counts; the numbered forms cover ISO-8859-1 to
    // ISO-8859-99 and WINDOWS-1250 or CP1250 to the 1259 forms.
    return name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII" ||
           IsNumbered(name, "ISO-8859-", 2) || IsNumbered(name, "WINDOWS-125", 1) || IsNumbered(name, "CP125", 1);
}

bool KeepsDecoder(std::string_view encoding)
{
    const std::string name = Upper(encoding);
    // Upper-casing lets "utf-16" and "Utf8" match, while longer spellings such as "UTF-16LE" do
    // not.
    return name == "UTF-8" || name == "UTF8" || name == "UTF-16" || name == "UTF16";
}

} // namespace plexaroute
