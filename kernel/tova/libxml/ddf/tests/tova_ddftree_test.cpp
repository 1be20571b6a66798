// Download descriptors: the vocabulary, the tree's look-ups, the writer and the checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libxml/ddf/tova_ddftree.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using DDFTreeTest = TovaTankTest;

int32_t Append(void* user, const void* data, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size_t(length));
    *out_written = length;
    return 0;
}

int32_t Refuse(void*, const void*, int32_t, int32_t* out_written)
{
    *out_written = 0;
    return TOVA_E_NOMEM;
}

tova_pix AddText(TDDFTree* tree, tova_pix parent, int32_t element, const char* text)
{
    const tova_pix pix = TDDFTree_NewElement(tree, parent, &kDDFElements[element]);
    const TString s = String_NewSS(text, int32_t(strlen(text)));
    const tova_pix item = TDDFTree_NewItem(tree, {TOVA_DDEXT_ITEM_TEXT, 0, s});
    TDDFTree_AppendChild(tree, pix, item);
    return pix;
}

TEST(DDFVocabulary, TokensArePositionsAndNamesMatchExactly)
{
    struct Row {
        const char* name;
        int32_t token;
    };
    const Row rows[] = {{"media", 0},   {"Name", 5},  {"extension", 10}, {"last-modified", 14}, {"class", 27},
                        {"offset", 34}, {"xheader", 41}, {"if_unmodified_since", 44}, {"name", -1}, {"Media", -1},
                        {"medi", -1},   {"", -1}};
    for (const Row& row : rows)
        EXPECT_EQ(TDDFTree_ElementId(row.name, int32_t(strlen(row.name))), row.token) << row.name;
    for (int32_t i = 0; i < TOVA_PDEELEM_COUNT; ++i)
        EXPECT_EQ(kDDFElements[i].fToken, i);
}

TEST_F(DDFTreeTest, WritesTagsAndEscapedTextsInDocumentOrder)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    const tova_pix root = TTree_Root(&tree.fTree);
    const tova_pix media = TDDFTree_NewElement(&tree, root, &kDDFElements[TOVA_PDEELEM_MEDIA]);
    AddText(&tree, media, TOVA_PDEELEM_NAME, "a&b<c>\"'.pdf");
    const tova_pix extension = TDDFTree_NewElement(&tree, media, &kDDFElements[TOVA_PDEELEM_EXTENSION]);
    AddText(&tree, extension, TOVA_PDEELEM_CHECKSUM, "-1");
    const tova_pix bookmarks = TDDFTree_NewElement(&tree, media, &kDDFElements[TOVA_PDEELEM_BOOKMARKS]);
    (void)TDDFTree_NewElement(&tree, TDDFTree_NewElement(&tree, bookmarks, &kDDFElements[TOVA_PDEELEM_BOOKMARK]),
                              &kDDFElements[TOVA_PDEELEM_NUMBER]);
    EXPECT_EQ(TDDFTree_FindMediaElement(&tree), media);
    EXPECT_EQ(TDDFTree_FindChildElement(&tree, media, TOVA_PDEELEM_EXTENSION), extension);
    EXPECT_EQ(TDDFTree_FindChildElement(&tree, media, TOVA_PDEELEM_MARKS), tova_pix_nil);
    EXPECT_EQ(TDDFTree_FindChildElement(&tree, tova_pix_nil, TOVA_PDEELEM_MEDIA), tova_pix_nil);

    std::string out;
    ASSERT_EQ(TDDFTree_Write(&tree, Append, &out), TOVA_E_OK);
    EXPECT_EQ(out, "<media><Name>a&amp;b&lt;c&gt;&quot;&apos;.pdf</Name><extension><checksum>-1</checksum>"
                   "</extension><bookmarks><bookmark><number></number></bookmark></bookmarks></media>");
    EXPECT_EQ(TDDFTree_Write(&tree, Refuse, nullptr), TOVA_E_NOMEM);
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFTreeTest, AnElementsValueJoinsItsTextsOnly)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    const tova_pix name = AddText(&tree, TTree_Root(&tree.fTree), TOVA_PDEELEM_NAME, "doc");
    (void)TDDFTree_NewElement(&tree, name, &kDDFElements[TOVA_PDEELEM_TYPE]);
    TDDFTree_AppendChild(&tree, name, TDDFTree_NewItem(&tree, {TOVA_DDEXT_ITEM_TEXT, 0, String_NewSS(".pdf", 4)}));
    const auto text = [&](tova_pix element) {
        const TString joined = TDDFTree_ElementText(&tree, element);
        std::string value;
        if (joined) {
            TovaLocked<const char, TString> bytes(joined);
            value.assign(bytes.get(), size_t(TString_Length(joined)));
        }
        if (joined)
            tova_std_vhandle_free(joined);
        return joined ? value : std::string("<nil>");
    };
    EXPECT_EQ(text(name), "doc.pdf");
    EXPECT_EQ(text(TDDFTree_FindChildElement(&tree, name, TOVA_PDEELEM_TYPE)), "");
    EXPECT_EQ(text(tova_pix_nil), "");
    TDDFTree_Finalize(&tree);
}

TEST_F(DDFTreeTest, ADeepTreeIsWrittenWhole)
{
    TDDFTree tree;
    ASSERT_TRUE(TDDFTree_Initialize(&tree));
    tova_pix parent = TTree_Root(&tree.fTree);
    constexpr int kDepth = 20000;
    for (int i = 0; i < kDepth; ++i)
        parent = TDDFTree_NewElement(&tree, parent, &kDDFElements[TOVA_PDEELEM_X]);
    ASSERT_NE(parent, tova_pix_nil);
    std::string out;
    ASSERT_EQ(TDDFTree_Write(&tree, Append, &out), TOVA_E_OK);
    EXPECT_EQ(out.size(), size_t(kDepth) * 7);
    EXPECT_EQ(out.substr(out.size() - 8), "</x></x>");
    TDDFTree_Finalize(&tree);
}

TEST(DDFChecksum, SizePlusTheBytesOfNameAndURI)
{
    EXPECT_EQ(TDDF_Checksum("ab", 2, "c", 1, 10), 10 + 'a' + 'b' + 'c');
    EXPECT_EQ(TDDF_Checksum("\xFF", 1, "", 0, 0), 255) << "bytes count unsigned";
    EXPECT_EQ(TDDF_Checksum("", 0, "", 0, 0), 0);
    EXPECT_EQ(TDDF_Checksum("ab", 1, "cd", 1, 0), 'a' + 'c') << "only the bytes given";
    EXPECT_EQ(TDDF_Checksum("a", 1, "b", 1, -1), -1);
    EXPECT_EQ(TDDF_Checksum(nullptr, 0, "b", 1, 1), -1);
    EXPECT_EQ(TDDF_Checksum("a", 1, nullptr, 0, 1), -1);
    // The sum wraps in 32 bits.
    EXPECT_EQ(TDDF_Checksum("\x01", 1, "", 0, 0x7FFFFFFF), int32_t(0x80000000u));
}

}  // namespace
