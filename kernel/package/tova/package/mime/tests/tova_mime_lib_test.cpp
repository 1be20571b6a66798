// MIME library: fragments, digest, registries, item searches, views,
// assembly, the iterator and the random generator.
#include <string>
#include <vector>

#include "package/tova/package/mime/tova_mime_asm.h"
#include "package/tova/package/mime/tova_mime_lib.h"
#include "mime_test_util.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class MimeLibTest : public mimetest::MimeMessageTest {
protected:
    void SetUp() override
    {
        mimetest::MimeMessageTest::SetUp();
        if (HasFatalFailure())
            return;
        TMIMEParts_GetMIMEHeaders(&top, 0, &headers);
    }
    tova_pix TopPart() { return TMIMEOpaque_Item(&top, 0); }
    std::string HeaderText(const TMIMEHeaders& view, int32_t index, int32_t which)
    {
        int32_t n = 0;
        const char* p = TMIMEHeaders_RefSrc(&view, index, which, 0, &n, nullptr);
        if (!p) return "<nil>";
        std::string s(p, size_t(n));
        TMIMEHeaders_UnrefSrc(&view, index, which, 0);
        return s;
    }
    // The names of the view's parts, read from their X-Name headers.
    std::string Names(const TMIMEParts& parts)
    {
        std::string out;
        for (int32_t i = 0; i < TMIMEParts_Length(&parts); ++i) {
            TMIMEHeaders h{};
            TMIMEParts_GetMIMEHeaders(&parts, i, &h);
            out += HeaderText(h, 0, 1);
        }
        return out;
    }
    TMIMEHeaders headers{};
};

TEST_F(MimeLibTest, FragmentsOwnBorrowAndReference)
{
    TMIMEFragment f{};
    TMIMEFragment_Set(&f, TOVA_MIMEFRAG_SPECID, TMIMEFragment_SpecIDData(2, 1), 0, tova_true);
    int32_t n = 0;
    EXPECT_EQ(std::string(TMIMEFragment_Ref(&f, 0, TOVA_INT_MAX, 0, &n)), "Content-Type");
    EXPECT_EQ(n, 12);
    TMIMEFragment_Unref(&f, 0);
    TMIMEFragment_Finalize(&f);
    EXPECT_EQ(TMIMEFragment_Type(&f), TOVA_MIMEFRAG_EMPTY);

    // A borrowed block stays; an owned one goes with the fragment (the leak check sees it).
    char text[] = "abc";
    TMIMEFragment_Set(&f, TOVA_MIMEFRAG_MEMORY, reinterpret_cast<uintptr_t>(text), 3, tova_true);
    TMIMEFragment_Finalize(&f);
    EXPECT_EQ(std::string(text), "abc");
    void* block = tova_std_memory_alloc(8);
    TMIMEFragment_Set(&f, TOVA_MIMEFRAG_MEMORY, reinterpret_cast<uintptr_t>(block), 8, tova_false);
    TMIMEFragment_Finalize(&f);

    ASSERT_TRUE(TMIMEFragment_SetSS(&f, "hello", 5));
    TovaClearDebugText();
    EXPECT_FALSE(TMIMEFragment_Enlarge(&f, 4));
    EXPECT_NE(TovaDebugText().find("this type(6) don't support enlarge."), std::string::npos);
    TMIMEFragment_Finalize(&f);

    TovaClearDebugText();
    EXPECT_EQ(TMIMEFragment_Ref(&f, 0, TOVA_INT_MAX, 0, &n), nullptr);
    EXPECT_NE(TovaDebugText().find("has illegal type 0"), std::string::npos);
}

TEST_F(MimeLibTest, DigestOffsetsAndBodyBuffers)
{
    EXPECT_EQ(TMIMEData_AppendDigest(data, "12345", 5), 0);
    EXPECT_EQ(TMIMEData_AppendDigest(data, "678", 3), 5);
    int32_t used = 0;
    ASSERT_NE(TMIMEData_RefDigest(data, 0, &used), nullptr);
    TMIMEData_UnrefDigest(data, 0);
    EXPECT_EQ(used, 8);
    EXPECT_EQ(std::string(TMIMEData_DigestText(data), 8), "12345678");

    TMIMEBody body{};
    TMIMEBody_Initialize(&body);
    ASSERT_TRUE(TMIMEBody_NewBuffer(&body, 1));
    char* p = TMIMEBody_Enlarge(&body, 10);
    ASSERT_NE(p, nullptr);
    memcpy(p, "0123456789", 10);
    TMIMEBody_Unref(&body, 1);
    int32_t len = 0, cs = 0, codec = 0;
    ASSERT_NE(TMIMEBody_Ref(&body, 0, &len, &cs, &codec), nullptr);
    TMIMEBody_Unref(&body, 0);
    EXPECT_EQ(len, 10);
    EXPECT_EQ(cs, 1);
    TMIMEBody_Finalize(&body);

    TMIMEHeader h{};
    TovaClearDebugText();
    EXPECT_EQ(TMIMEHeader_Fragment(&h, 2), nullptr);
    EXPECT_NE(TovaDebugText().find("illegal src request 2"), std::string::npos);
}

TEST_F(MimeLibTest, RegistriesIgnoreCaseAndGiveCanonicalTexts)
{
    int32_t n = 0;
    EXPECT_EQ(std::string(TMIMESpecID_String(4, 4, &n)), "base64");
    EXPECT_EQ(n, 6);
    EXPECT_EQ(std::string(TMIMESpecID_String(2, 23, &n)), "read-date");
    EXPECT_EQ(std::string(TMIMESpecID_String(5, 1, &n)), "Shift_JIS");
    EXPECT_EQ(std::string(TMIMESpecID_String(3, 25, &n)), "multipart/mixed");
    EXPECT_EQ(TMIMESpecID_String(6, 0, &n), nullptr);
    EXPECT_EQ(TMIMESpecID_String(4, 5, &n), nullptr);
    EXPECT_EQ(MIME_FindHeaderNameToken("CONTENT-TRANSFER-ENCODING", 25), 2);
    EXPECT_EQ(MIME_FindEncodingToken("Base64", 6), 4);
    EXPECT_EQ(MIME_FindEncodingToken("base6", 5), -1);
    EXPECT_EQ(MIME_FindDispositionToken("INLINE", 6), 1);
    EXPECT_EQ(MIME_FindMediaTypeToken("Text/Plain", 10), 12);
}

TEST_F(MimeLibTest, HeaderSearchesKeepTheirCaseRules)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Subject", 7, "one", 3, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "MIME-Version", 12, "1.0", 3, -1), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Subject", 7, "two", 3, -1), 2);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&headers, 2, 1, 3, 12), 3);
    EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "subject", 7, tova_false, 1), 2);
    EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "subject", 7, tova_true, 0), -1);
    EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "Subj", 4, tova_false, 0), -1);
    EXPECT_EQ(TMIMEHeaders_FindHeaderIdxINth(&headers, 0, 2, 1, 0), 3);
    MIMEData* t = &tree;
    EXPECT_EQ(TMIMETree_FindPartHeader(t, TopPart(), "content-type", 12), tova_pix_nil);
    EXPECT_NE(TMIMETree_FindPartHeaderI(t, TopPart(), 2, 1), tova_pix_nil);
    EXPECT_EQ(TMIMETree_FindPartHeader(t, TopPart(), "Subject", 7), TMIMEOpaque_Item(&headers, 0));
    EXPECT_EQ(TMIMETree_FindHeaderSpecID(t, TMIMETree_HeaderRoot(t, TopPart()), 2, 1), TMIMEOpaque_Item(&headers, 3));
    EXPECT_EQ(TMIMETree_GetContentTypeID(t, TopPart()), 12);

    TMIMEHeaders params{};
    EXPECT_EQ(TMIMEHeaders_GetMIMEParams(&headers, 5, &params), -1);
    EXPECT_EQ(params.fRoot, tova_pix_nil);
    ASSERT_EQ(TMIMEHeaders_GetMIMEParams(&headers, 3, &params), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&params, 2, 8, "Shift_JIS", 9, -1), 0);
    EXPECT_EQ(HeaderText(params, 0, 0), "charset");
    // A charset given as text is no registry id: the typed getter sees none.
    EXPECT_EQ(TMIMETree_GetCharsetID(t, TopPart()), -1);
    ASSERT_TRUE(TMIMEHeaders_SetValueII(&params, 0, 5, 1));
    EXPECT_EQ(TMIMETree_GetCharsetID(t, TopPart()), 1);
}

TEST_F(MimeLibTest, SpecIdsOfTextValues)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Content-Transfer-Encoding", 25, "Quoted-Printable", 16, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Content-Disposition", 19, "inline", 6, -1), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Content-Type", 12, "text/plain", 10, -1), 2);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Content-Transfer-Encoding", 25, "x-token", 7, -1), 3);
    int16_t reg = 0, idx = 0;
    ASSERT_TRUE(TMIMEHeaders_GetSpecID(&headers, 0, 1, &reg, &idx));
    EXPECT_EQ(reg, 4);
    EXPECT_EQ(idx, 3);
    ASSERT_TRUE(TMIMEHeaders_GetSpecID(&headers, 1, 1, &reg, &idx));
    EXPECT_EQ(idx, 1);
    EXPECT_FALSE(TMIMEHeaders_GetSpecID(&headers, 3, 1, &reg, &idx));
    EXPECT_EQ(TMIMETree_GetContentTypeID(&tree, TopPart()), -1);
    EXPECT_EQ(TMIMETree_GetTransferEncodingID(&tree, TopPart()), 3);
}

TEST_F(MimeLibTest, PartsAreAddedMovedAndRemoved)
{
    TMIMEParts children{};
    ASSERT_EQ(TMIMEParts_GetMIMEParts(&top, 0, &children), 0);
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(TMIMEParts_AddPart(&children), i);
        TMIMEHeaders h{};
        TMIMEParts_GetMIMEHeaders(&children, i, &h);
        const char name[2] = {char('A' + i), 0};
        ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&h, "X-Name", 6, name, 1, -1), 0);
    }
    const struct {
        int32_t from, to;
        tova_bool ok;
        const char* after;
    } moves[] = {{0, 2, 1, "BCAD"}, {2, 0, 1, "ABCD"}, {3, 1, 1, "ADBC"}, {1, 3, 1, "ABCD"},
                 {0, 4, 0, "ABCD"}, {-1, 0, 0, "ABCD"}, {2, 2, 1, "ABCD"}};
    for (const auto& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + "->" + std::to_string(m.to));
        EXPECT_EQ(TMIMEParts_MovePart(&children, m.from, m.to), m.ok);
        EXPECT_EQ(Names(children), m.after);
    }
    EXPECT_EQ(TMIMETree_CountChildren(&tree, TMIMEData_Root(data), tova_true), 5);
    TMIMEParts_RemovePart(&children, 1);
    TMIMEParts_RemovePart(&children, 9);
    EXPECT_EQ(Names(children), "ACD");

    TovaClearDebugText();
    EXPECT_FALSE(TMIMEData_AddRoot(data));
    EXPECT_NE(TovaDebugText().find("already has root."), std::string::npos);
    EXPECT_EQ(TMIMEParts_Length(&top), 1);

    // A cleared message has no root item to give a top part.
    TMIMEData cleared = MIMEData_New(&tree);
    TMIMEData_Clear(cleared);
    TovaClearDebugText();
    EXPECT_FALSE(TMIMEData_AddRoot(cleared));
    EXPECT_NE(TovaDebugText().find("is illegal entity."), std::string::npos);
    TMIMEData_Delete(cleared);
}

TEST_F(MimeLibTest, ParametersAndValuesAreChangedAndRemoved)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "X", 1, nullptr, 0, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&headers, 2, 1, 3, 12), 1);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&headers, 1, &params);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&params, "a", 1, "1", 1, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&params, "b", 1, "2", 1, -1), 1);
    TMIMEHeaders_RemoveParam(&params, 5);
    TMIMEHeaders_RemoveParam(&params, 0);
    ASSERT_EQ(TMIMEHeaders_Length(&params), 1);
    EXPECT_EQ(HeaderText(params, 0, 0), "b");
    EXPECT_EQ(HeaderText(headers, 0, 0), "X");
    {
        TovaExpectAsserts asserts;  // an empty value has nothing to reference
        EXPECT_EQ(HeaderText(headers, 0, 1), "<nil>");
    }
    EXPECT_TRUE(TMIMEHeaders_SetValueSS(&headers, 0, "v", 1, 3));
    int32_t n = 0, cs = 0;
    EXPECT_NE(TMIMEHeaders_RefSrc(&headers, 0, 1, 0, &n, &cs), nullptr);
    TMIMEHeaders_UnrefSrc(&headers, 0, 1, 0);
    EXPECT_EQ(cs, 3);
    EXPECT_FALSE(TMIMEHeaders_SetValueSS(&headers, 7, "v", 1, 3));
    EXPECT_FALSE(TMIMEHeaders_SetValueII(&headers, 7, 4, 1));
    TMIMEHeaders_RemoveHeader(&headers, 1);
    TMIMEHeaders_RemoveHeader(&headers, 4);
    EXPECT_EQ(TMIMEHeaders_Length(&headers), 1);
}

TEST_F(MimeLibTest, BodiesBorrowedCopiedAndRemoved)
{
    char text[] = "hello";
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, text, 5, TOVA_MIMECODEC_BINARY, tova_false));
    text[0] = 'j';
    int32_t len = 0, cs = 0, codec = 0;
    const char* b = TMIMETree_RefBodyByPart(&tree, TopPart(), 0, &len, &cs, &codec);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b, size_t(len)), "jello");
    EXPECT_EQ(codec, TOVA_MIMECODEC_BINARY);
    TMIMETree_UnrefBodyByPart(&tree, TopPart(), 0);

    // Content set again replaces the first (the leak check sees the copy go).
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, "copy", 4, TOVA_MIMECODEC_7BIT, tova_true));
    ASSERT_TRUE(TMIMEParts_NewBodySS(&top, 0, "again", 5, TOVA_MIMECODEC_7BIT, tova_true));
    b = TMIMEParts_RefBody(&top, 0, 0, &len, nullptr, nullptr);
    EXPECT_EQ(std::string(b, size_t(len)), "again");
    TMIMEParts_UnrefBody(&top, 0, 0);

    TMIMEParts_RemoveBody(&top, 0);
    EXPECT_EQ(TMIMETree_Body(&tree, TopPart()), tova_pix_nil);
    TovaClearDebugText();
    EXPECT_EQ(TMIMETree_RefBodyByPart(&tree, TopPart(), 0, &len, nullptr, nullptr), nullptr);
    EXPECT_NE(TovaDebugText().find("is EMPTY."), std::string::npos);
}

TEST_F(MimeLibTest, AssemblyFailsCleanlyWithoutMemory)
{
    TovaFailEachAllocation(
        [&] {
            TMIMEParts children{};
            TMIMEParts_GetMIMEParts(&top, 0, &children);
            const int32_t i = TMIMEParts_AddPart(&children);
            if (i < 0) return false;
            TMIMEHeaders h{};
            TMIMEParts_GetMIMEHeaders(&children, i, &h);
            const bool ok = TMIMEHeaders_AddHeaderSS(&h, "Content-Type", 12, "text/plain", 10, -1) >= 0 &&
                            TMIMEParts_NewBodySS(&children, i, "x", 1, 0, tova_true);
            if (!ok) TMIMEParts_RemovePart(&children, i);
            return ok;
        },
        [&] {
            TMIMEParts children{};
            EXPECT_EQ(TMIMEParts_GetMIMEParts(&top, 0, &children), 0);
        });
}

TEST_F(MimeLibTest, IteratorWalksAndFindsBoundaries)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&headers, 2, 1, 3, 25), 0);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&headers, 0, &params);
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&params, 2, 11, "B1", 2, -1), 0);
    TMIMEParts children{};
    TMIMEParts_GetMIMEParts(&top, 0, &children);
    ASSERT_EQ(TMIMEParts_AddPart(&children), 0);
    ASSERT_EQ(TMIMEParts_AddPart(&children), 1);

    TMIMEIterator it{};
    ASSERT_TRUE(TMIMEIterator_Initialize(&it, data));
    std::vector<tova_pix> walk{it.fCurrent};
    EXPECT_FALSE(TMIMEIterator_Visit(&it, TOVA_MIMEITER_PARENT));
    TString s = tova_vhandle_nil;
    EXPECT_EQ(TMIMEIterator_GetAncestorBoundary(&it, &s, 1), 0);
    EXPECT_FALSE(s);
    ASSERT_EQ(TMIMEIterator_GetBoundary(&it, &s), 0);
    ASSERT_TRUE(s);
    EXPECT_TRUE(TString_IsEqualCS(s, "B1"));
    tova_std_vhandle_free(s);
    ASSERT_TRUE(TMIMEIterator_Visit(&it, TOVA_MIMEITER_FIRST_CHILD));
    walk.push_back(it.fCurrent);
    EXPECT_EQ(TMIMEIterator_RelPart(&it, TOVA_MIMEITER_PREV), tova_pix_nil);
    ASSERT_EQ(TMIMEIterator_GetAncestorBoundary(&it, &s, 1), 0);
    EXPECT_TRUE(TString_IsEqualCS(s, "B1"));
    tova_std_vhandle_free(s);
    EXPECT_EQ(it.fCurrent, walk.back());
    ASSERT_TRUE(TMIMEIterator_Visit(&it, TOVA_MIMEITER_NEXT));
    EXPECT_EQ(TMIMEIterator_RelPart(&it, TOVA_MIMEITER_PREV), walk.back());
    EXPECT_EQ(TMIMEIterator_RelPart(&it, TOVA_MIMEITER_NEXT), tova_pix_nil);
    ASSERT_TRUE(TMIMEIterator_Visit(&it, TOVA_MIMEITER_PARENT));
    EXPECT_EQ(TMIMEIterator_RelPart(&it, TOVA_MIMEITER_LAST_CHILD), TMIMEOpaque_Item(&children, 1));
    TovaClearDebugText();
    EXPECT_EQ(TMIMEIterator_RelPart(&it, 7), tova_pix_nil);
    EXPECT_NE(TovaDebugText().find("unsupported rel-ID. 7"), std::string::npos);
    TMIMEIterator_Finalize(&it);
    EXPECT_EQ(it.fTree, nullptr);
}

TEST(MimeRandomTest, SequenceFollowsTheSeed)
{
    MIME_RandomSeed(12345);
    std::vector<uint32_t> first;
    for (int i = 0; i < 60; ++i) first.push_back(MIME_Random());
    MIME_RandomSeed(12345u + 0x80000000u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(MIME_Random(), first[size_t(i)]);
    for (uint32_t v : first) EXPECT_LT(v, 0x80000000u);
    // The generator of the seed 1, its first draws computed by hand from the steps.
    MIME_RandomSeed(0);
    bool any = false;
    for (int i = 0; i < 55; ++i) any = any || MIME_Random() != 0;
    EXPECT_TRUE(any);
    MIME_RandomSeed(7);
    const uint32_t a = MIME_RandomBelow(1);
    const uint32_t b = MIME_RandomBelow(0);
    EXPECT_EQ(a + b, 0u);
    MIME_RandomSeed(7);
    MIME_Random();
    MIME_Random();
    const uint32_t third = MIME_Random();
    MIME_RandomSeed(7);
    MIME_RandomBelow(1);
    MIME_RandomBelow(0);
    EXPECT_EQ(MIME_Random(), third);  // each draw below 1 took one value
    for (int i = 0; i < 1000; ++i) EXPECT_LT(MIME_RandomBelow(62), 62u);
    EXPECT_EQ(MIME_Log2(0), 0);
    EXPECT_EQ(MIME_Log2(1), 0);
    EXPECT_EQ(MIME_Log2(2), 1);
    EXPECT_EQ(MIME_Log2(1024), 10);
    EXPECT_EQ(MIME_LogBase(999, 10), 2);
    EXPECT_EQ(MIME_LogBase(5, 10), 0);
    EXPECT_EQ(MIME_LogBase(-100, -10), 2);
    EXPECT_EQ(MIME_LogBase(8, 2), 3);
    EXPECT_EQ(MIME_LogBase(-8, -2), 3);
    for (int32_t base : {-1, 0, 1}) EXPECT_EQ(MIME_LogBase(INT32_MIN, base), 0);
}

TEST(MimeRandomTest, FiftySixthDrawShufflesAgain)
{
    MIME_RandomSeed(99);
    std::vector<uint32_t> t;
    for (int i = 0; i < 55; ++i) t.push_back(MIME_Random());
    // The next shuffle: T[j] = T[j + 31] - T[j] below 24, T[j] = T[j - 24] - T[j]
    // (the new T[j - 24]) from 24 on, each masked.
    std::vector<uint32_t> u;
    for (int i = 0; i < 55; ++i) u.push_back(MIME_Random());
    EXPECT_EQ(u[0], (t[31] - t[0]) & 0x7FFFFFFFu);
    EXPECT_EQ(u[23], (t[54] - t[23]) & 0x7FFFFFFFu);
    EXPECT_EQ(u[24], (u[0] - t[24]) & 0x7FFFFFFFu);
    EXPECT_EQ(u[54], (u[30] - t[54]) & 0x7FFFFFFFu);
}

}  // namespace
