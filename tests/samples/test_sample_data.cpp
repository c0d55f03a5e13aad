// SPDX-License-Identifier: MIT
// The sample files ship beside the program: each must load, and they must show what they promise.
#include <filesystem>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct DocumentFree
{
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// Parses with network access off and libxml2's error and warning output silenced; a file that
// fails to parse yields a null Document, which the tests check before use.
Document load(const fs::path& file)
{
    return Document(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string elementName(const xmlNode* element)
{
    return reinterpret_cast<const char*>(element->name);
}

// The text of the first element of that name, depth first.
std::string firstText(const xmlNode* node, const std::string& name)
{
    // Walks siblings in order and descends into each one's children before moving to the next
    // sibling, so the first match in document order wins.
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && elementName(node) == name) {
            xmlChar* content = xmlNodeGetContent(node);
            std::string text = reinterpret_cast<const char*>(content);
            xmlFree(content);
            return text;
        }
        // An empty result from a subtree counts as not found, so a matching element with empty
        // text does not stop the search at the outer levels.
        if (std::string found = firstText(node->children, name); !found.empty())
            return found;
    }
    return {};
}

TEST(SampleData, EveryFileLoadsAsKml)
{
    int files = 0;
    // Only the top level of the folder is read, and every entry must parse and have a root element
    // named kml.
    for (const fs::directory_entry& entry : fs::directory_iterator(PLEXAROUTE_SAMPLE_DATA_DIR)) {
        SCOPED_TRACE(entry.path().string());
        const Document document = load(entry.path());
        ASSERT_TRUE(document);
        EXPECT_EQ(elementName(xmlDocGetRootElement(document.get())), "kml");
        ++files;
    }
    // At least five sample files must be present.
    EXPECT_GE(files, 5);
}

TEST(SampleData, TheLatin1FileDeclaresItsEncoding)
{
    const Document document = load(fs::path(PLEXAROUTE_SAMPLE_DATA_DIR) / "lyon-markets-latin1.kml");
    ASSERT_TRUE(document);
    // The encoding comes from the file's XML declaration.
    EXPECT_STREQ(reinterpret_cast<const char*>(document->encoding), "ISO-8859-1");
    // libxml2 stores text as UTF-8 whatever the file's encoding, so the decoded é compares equal
    // to the UTF-8 literal.
    EXPECT_EQ(firstText(xmlDocGetRootElement(document.get()), "name"), "Lyon : march\u00e9s et halles");
}

} // namespace
