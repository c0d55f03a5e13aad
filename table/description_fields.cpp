// SPDX-License-Identifier: MIT
#include "description_fields.h"

#include <climits>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <memory>

namespace plexaroute {
namespace {

// A longer name before ':' or '=' means the text is not read as "name: value" lines at all.
constexpr std::size_t kMaxLineNameLength = 64;

// Lets unique_ptr free the parsed document with xmlFreeDoc on every return path.
struct DocumentDeleter
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// Compares names without regard to case, as HTML tag names are; only element nodes match.
bool Named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool IsHtmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Appends `text` with every run of white space made one space, as a browser shows it.
void AppendCollapsed(std::string& out, std::string_view text)
{
    // A blank adds a space only when `out` is not empty and does not already end in one. Leading
    // blanks are therefore dropped, and a run of blanks split across text nodes still becomes one
    // space.
    for (const char c : text) {
        if (!IsHtmlBlank(c)) {
            out.push_back(c);
        } else if (!out.empty() && out.back() != ' ') {
            out.push_back(' ');
        }
    }
}

// Only spaces are trimmed, since AppendCollapsed has already turned other blanks into spaces.
std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Appends the text within `node`; with `lineBreaks`, a line end where <br> or <p> breaks the line.
void AppendText(const xmlNode* node, bool lineBreaks, std::string& out)
{
    // Comments and other node kinds add nothing. Only text, CDATA and the text inside elements
    // count.
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            const auto* content = reinterpret_cast<const char*>(child->content);
            if (lineBreaks) {
                out.append(content ? content : "");
            } else {
                AppendCollapsed(out, content ? content : "");
            }
        } else if (child->type == XML_ELEMENT_NODE) {
            // A line end goes before <br> and before <p>, and another after </p>: "a<br>b" gives
            // "a\nb".
            const bool breaks = lineBreaks && (Named(child, "br") || Named(child, "p"));
            out.append(breaks ? "\n" : "");
            AppendText(child, lineBreaks, out);
            out.append(breaks && Named(child, "p") ? "\n" : "");
        }
    }
}

std::string CellText(const xmlNode* cell)
{
    std::string text;
    AppendText(cell, false, text);
    return Trimmed(std::move(text));
}

bool HoldsATable(const xmlNode* node)
{
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (Named(child, "table") || (child->type == XML_ELEMENT_NODE && HoldsATable(child))) {
            return true;
        }
    }
    return false;
}

// The fields of the table rows within `node`, in document order.
void ReadTableRows(const xmlNode* node, std::vector<DescriptionField>& fields)
{
    // Recursion goes into every element, including rows that are not fields, so a table nested in
    // a cell still gives its own rows.
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (Named(child, "tr")) {
            std::vector<const xmlNode*> cells;
            for (const xmlNode* cell = child->children; cell; cell = cell->next) {
                if (Named(cell, "td") || Named(cell, "th")) {
                    cells.push_back(cell);
                }
            }
            // Cells are only the direct td or th children of the row.
            if (cells.size() == 2 && !HoldsATable(cells[0]) && !HoldsATable(cells[1])) {
                fields.emplace_back(CellText(cells[0]), CellText(cells[1]));
            }
        }
        ReadTableRows(child, fields);
    }
}

// The fields of "name: value" or "name = value" lines, when every non-empty line is one.
void ReadLines(const xmlNode* root, std::vector<DescriptionField>& fields)
{
    std::string text;
    AppendText(root, true, text);
    std::vector<DescriptionField> lines;
    // Runs to text.size() inclusive so that the last line is read. A "\r\n" pair leaves an empty
    // line between, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::string line;
        AppendCollapsed(line, std::string_view(text).substr(start, end - start));
        line = Trimmed(std::move(line));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // The first ':' or '=' splits the line: "Speed = 5: fast" gives "Speed" and "5: fast".
        const std::size_t split = line.find_first_of(":=");
        if (split == std::string::npos) {
            // One line that is not a field drops every line read so far.
            return;
        }
        std::string name = Trimmed(line.substr(0, split));
        if (name.size() > kMaxLineNameLength) {
            return;
        }
        lines.emplace_back(std::move(name), Trimmed(line.substr(split + 1)));
    }
    fields.insert(fields.end(), lines.begin(), lines.end());
}

} // namespace

void ReadDescriptionFields(std::string_view description, std::vector<DescriptionField>& fields)
{
    // htmlReadMemory takes its size as an int, so larger descriptions are not parsed.
    if (description.empty() || description.size() > INT_MAX) {
        return;
    }
    // Told the encoding and to ignore any other the text names: the description is decoded already.
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(
        htmlReadMemory(description.data(), static_cast<int>(description.size()), nullptr, "UTF-8",
                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC));
    const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root) {
        return;
    }
    std::vector<DescriptionField> found;
    ReadTableRows(root, found);
    // This is checked before nameless fields are dropped. A table whose two-cell rows all have
    // empty first cells therefore stops the line reading and yields no field.
    if (found.empty()) {
        ReadLines(root, found);
    }
    for (DescriptionField& field : found) {
        if (!field.first.empty()) {
            fields.push_back(std::move(field));
        }
    }
}

} // namespace plexaroute
