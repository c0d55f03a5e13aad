// SPDX-License-Identifier: MIT
#include "attribute_count_guard.h"

namespace plexaroute {
namespace {

constexpr std::uint32_t Last(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (const char c : bytes) {
        value = value << 8 | static_cast<unsigned char>(c);
    }
    return value;
}

constexpr std::uint32_t kMask2 = 0xFFFF;
constexpr std::uint32_t kMask3 = 0xFFFFFF;

} // namespace

bool AttributeCountGuard::scan(std::string_view bytes)
{
    for (const char c : bytes) {
        if (c != '\0' && !step(c)) {
            return false;
        }
    }
    return true;
}

bool AttributeCountGuard::step(char c)
{
    m_lastBytes = m_lastBytes << 8 | static_cast<unsigned char>(c);
    ++m_column;
    if (c == '\n') {
        ++m_line;
        m_column = 0;
    }
    switch (m_state) {
    case State::Content:
        if (c == '<') {
            m_state = State::Open;
            m_tagLine = m_line;
            m_tagColumn = m_column;
        }
        break;
    case State::Open:
        m_state = c == '!'   ? State::Bang
                  : c == '?' ? State::ProcessingInstruction
                  : c == '/' ? State::EndTag
                             : State::StartTag;
        m_attributes = 0;
        break;
    case State::Bang:
        m_state = c == '-' ? State::Comment : c == '[' ? State::Cdata : State::DocumentType;
        m_inDocumentType = m_state == State::DocumentType;
        m_subsetDepth = 0;
        break;
    case State::StartTag:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = State::Value;
        } else if (c == '=') {
            return ++m_attributes <= kMaxAttributes;
        } else if (c == '>') {
            m_state = State::Content;
        }
        break;
    case State::Value:
        m_state = c == m_quote ? State::StartTag : State::Value;
        break;
    case State::EndTag:
        m_state = c == '>' ? State::Content : State::EndTag;
        break;
    case State::Comment:
        m_state = (m_lastBytes & kMask3) == Last("-->") ? outside() : State::Comment;
        break;
    case State::ProcessingInstruction:
        m_state = (m_lastBytes & kMask2) == Last("?>") ? outside() : State::ProcessingInstruction;
        break;
    case State::Cdata:
        m_state = (m_lastBytes & kMask3) == Last("]]>") ? State::Content : State::Cdata;
        break;
    case State::DocumentType:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = State::DocumentTypeValue;
        } else if (m_lastBytes == Last("<!--")) {
            m_state = State::Comment;
        } else if ((m_lastBytes & kMask2) == Last("<?")) {
            m_state = State::ProcessingInstruction;
        } else if (c == '[' || c == ']') {
            m_subsetDepth += c == '[' ? 1 : -1;
        } else if (c == '>' && m_subsetDepth <= 0) {
            m_state = State::Content;
            m_inDocumentType = false;
        }
        break;
    case State::DocumentTypeValue:
        m_state = c == m_quote ? State::DocumentType : State::DocumentTypeValue;
        break;
    }
    return true;
}

} // namespace plexaroute
