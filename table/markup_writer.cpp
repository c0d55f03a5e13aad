// SPDX-License-Identifier: MIT
#include "kml_feature_reader.h"

namespace plexaroute {
namespace {

void AppendQualifiedName(std::string& out, std::string_view prefix, std::string_view localName)
{
    if (!prefix.empty()) {
        out.append(prefix).push_back(':');
    }
    out.append(localName);
}

// Text with what XML reads as markup escaped; in an attribute value also its quote, and its line
// ends and tabs as references, so that a reader gets them back as written.
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute)
{
    for (const char c : text) {
        if (c == '&') {
            out.append("&amp;");
        } else if (c == '<') {
            out.append("&lt;");
        } else if (c == '>' && !inAttribute) {
            out.append("&gt;");
        } else if (inAttribute && (c == '"' || c == '\t' || c == '\n' || c == '\r')) {
            out.append(c == '"' ? "&quot;" : c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;");
        } else {
            out.push_back(c);
        }
    }
}

} // namespace

void AppendStartTag(std::string& out, std::string_view prefix, std::string_view localName,
                    std::span<const XmlAttribute> attributes)
{
    out.push_back('<');
    AppendQualifiedName(out, prefix, localName);
    for (const XmlAttribute& attribute : attributes) {
        out.push_back(' ');
        AppendQualifiedName(out, attribute.prefix, attribute.localName);
        out.append("=\"");
        AppendEscaped(out, attribute.value, true);
        out.push_back('"');
    }
    out.push_back('>');
}

void AppendEndTag(std::string& out, std::size_t tagStart, std::size_t tagLength)
{
    if (out.size() == tagStart + tagLength) {
        out.insert(out.size() - 1, 1, '/');
        return;
    }
    // A name holds neither blanks nor '>': it ends at the first of them.
    const std::size_t nameEnd = out.find_first_of(" >", tagStart);
    const std::string name = out.substr(tagStart + 1, nameEnd - tagStart - 1);
    out.append("</").append(name);
    out.push_back('>');
}

void AppendEscapedText(std::string& out, std::string_view text)
{
    AppendEscaped(out, text, false);
}

} // namespace plexaroute
