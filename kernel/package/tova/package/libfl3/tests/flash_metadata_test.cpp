// A movie's metadata read into its tree: what is kept, what is skipped, and
// the answers of the questions over it.
#include <gtest/gtest.h>

#include <string>

#include "package/tova/package/libfl3/flash_metadata.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Feeds RDF text to the metadata reader and asks the resulting tree for elements by id and
// occurrence. A test works on one tree, made in SetUp and released in TearDown, and may read into
// it again, since a new read replaces what the last one left. Read hands back the reader's result
// code; Get turns an answer, or its absence, into a comparable string. The opening tag held here
// is left unclosed, so a text built on it has to add the closing tag.
constexpr const char* kOpen =
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:dc='http://purl.org/dc/elements/1.1/'>";

class FlashMetadataTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TFLMetadata_Initialize(&fTree));
    }
    void TearDown() override
    {
        TFLMetadata_Finalize(&fTree);
        TovaTankTest::TearDown();
    }
    int32_t Read(const std::string& text) { return TFLMetadata_Read(&fTree, text.data(), int32_t(text.size())); }
    std::string Get(int32_t id, int32_t index)
    {
        // The text handed back belongs to the caller: it is copied into out first and freed
        // afterwards, and null becomes "(none)".
        char* text = TFLMetadata_Get(&fTree, id, index);
        const std::string out = text ? text : "(none)";
        if (text) tova_std_memory_free(text);
        return out;
    }
    TFLMetadataTree fTree{};
};

TEST_F(FlashMetadataTest, ListItemsAreFoundInsideTypesAndBagsAndUnknownElementsAreSkippedWhole)
{
    // The unknown element holds another of its own name and then a title. Skipping only as far as
    // the first closing tag would let "no" in as title 0, and the title count below would be 2.
    ASSERT_EQ(Read(std::string("  ") + kOpen +
                   "<rdf:Description><x:odd xmlns:x='urn:x'><x:odd>in</x:odd><dc:title>no</dc:title></x:odd>"
                   "<dc:type><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:type>"
                   "<dc:title>T<x:b xmlns:x='urn:x'>skipped</x:b>itle</dc:title></rdf:Description></rdf:RDF>"),
              TOVA_E_OK);
    EXPECT_EQ(Get(TOVA_FLMETA_LI, 0), "a");
    EXPECT_EQ(Get(TOVA_FLMETA_LI, 1), "b");
    EXPECT_EQ(Get(TOVA_FLMETA_LI, 2), "(none)");
    EXPECT_EQ(Get(46, 0), "Title") << "the title after the skipped element; its texts joined";
    EXPECT_EQ(TFLMetadata_Count(&fTree, 46), 1);
    EXPECT_EQ(TFLMetadata_Count(&fTree, TOVA_FLMETA_LI), 2);
    EXPECT_EQ(Get(46, -1), "(none)");
    const TFLMetadataReadItem first = TTree_ReadItem<TFLMetadataReadItem>(&fTree.fTree, TTree_FirstChild(&fTree.fTree, fTree.fRootPix));
    EXPECT_EQ(first.fKind, TOVA_FLMETA_ELEMENT) << "white space before the RDF element is no text";
}

TEST_F(FlashMetadataTest, ADocumentOfAnotherRootOrAMismatchedCloseAnswersNothing)
{
    EXPECT_EQ(Read("<dc:type xmlns:dc='http://purl.org/dc/elements/1.1/'>x</dc:type>"), TOVA_E_OK);
    // The count is -1 here, not 0: without an RDF root the question itself has no answer.
    EXPECT_EQ(TFLMetadata_Count(&fTree, TOVA_FLMETA_TYPE), -1);
    EXPECT_EQ(Get(TOVA_FLMETA_TYPE, 0), "(none)");
    EXPECT_EQ(Read(std::string(kOpen) + "<rdf:Description><dc:type>x</dc:title></rdf:Description></rdf:RDF>"),
              TOVA_E_GENERIC);
    EXPECT_EQ(Read(std::string(kOpen) + "<rdf:Description><dc:type>x</dc:type></rdf:Description></rdf:RDF>"),
              TOVA_E_OK)
        << "a read after a failed one starts afresh";
    EXPECT_EQ(Get(TOVA_FLMETA_TYPE, 0), "x");
    EXPECT_EQ(Read(std::string(kOpen) + "<rdf:Description><rdf:Alt>y</rdf:Alt></rdf:Description></rdf:RDF>"),
              TOVA_E_OK)
        << "the first name of the table closes as any other";
    // Id 0 is a real name, so it must not be taken for "not found".
    EXPECT_EQ(Get(0, 0), "y");
    EXPECT_EQ(TFLMetadata_Entry(&fTree, fTree.fRootPix), nullptr);
    EXPECT_STREQ(TFLMetadata_Entry(&fTree, TFLMetadata_RDF(&fTree)), "RDF");
    EXPECT_EQ(TFLMetadata_Lookup("http://purl.org/dc/elements/1.1/", 32, "li", 2), -1) << "li is an RDF name";
}

TEST_F(FlashMetadataTest, AMovieNestingItsElementsDeeplyIsReadOrRefusedAndFreed)
{
    // A movie's metadata is the movie maker's text: nesting as deep as its
    // length allows must not run the reader or the tree's release out of
    // stack; deeper than memory allows, the read says so.
    const struct {
        int depth;
        int32_t result;
    } cases[] = {{50000, TOVA_E_OK}, {200000, TOVA_E_NOMEM}};
    const std::string small = std::string(kOpen) + "<rdf:Description><dc:title>small</dc:title></rdf:Description></rdf:RDF>";
    for (const auto& c : cases) {
        std::string text = std::string(kOpen) + "<rdf:Description>";
        // A level costs 20 bytes of text and brings an element and a text of its own, so the
        // deeper case is about 4 MB long.
        for (int i = 0; i < c.depth; ++i) text += "<rdf:Seq>t";
        for (int i = 0; i < c.depth; ++i) text += "</rdf:Seq>";
        text += "<dc:title>after</dc:title></rdf:Description></rdf:RDF>";
        ASSERT_EQ(Read(text), c.result) << c.depth;
        if (c.result == TOVA_E_OK) {
            EXPECT_EQ(Get(46, 0), "after");
        }
        // This also runs after the read that ran out of memory, so a half-built tree has to be
        // released as well.
        ASSERT_EQ(Read(small), TOVA_E_OK) << "the next read frees what the last left, " << c.depth;
        EXPECT_EQ(Get(46, 0), "small");
    }
}

}  // namespace
