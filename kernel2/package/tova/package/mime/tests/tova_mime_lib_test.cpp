// MIME trees: tokens, fragments, views, queries, the iterator, assembly and release.
#include <functional>
#include <string>

#include "package/tova/package/mime/tova_mime_asm.h"
#include "package/tova/package/mime/tova_mime_lib.h"
#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Tests the tree library below the generator and parser: token tables, header and part views,
// queries, the iterator, body and digest fragments, and building under memory failure. The fixture
// gives each test one class and one message with a top part, and the views fTop and fHeaders lead
// into it. Tests add headers, parameters, parts or bodies through the views, then read them back
// through views or through tree queries that take the part's handle from Top(). The last tests run
// on the same fixture with a class flag that selects the older reader's answers.
class Tova2MimeLibTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // Each step needs the one before it: the class makes the data, the data takes the root,
        // and only then do the views have a part to show.
        ASSERT_TRUE(MIMEData_Initialize(&fClass));
        fData = MIMEData_New(&fClass);
        ASSERT_TRUE(fData);
        ASSERT_TRUE(TMIMEData_AddRoot(fData));
        ASSERT_EQ(TMIMEData_GetMIMEParts(fData, &fTop), 1);
        ASSERT_EQ(TMIMEParts_GetMIMEHeaders(&fTop, 0, &fHeaders), 0);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp stopped it early, and then there may be no
        // data to delete. The data goes before the class it was made from.
        if (fData) TMIMEData_Delete(fData);
        MIMEData_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    // The queries named TMIMETree take a part's handle and not a view; this is the handle of the
    // single top part.
    tova_pix Top() { return TMIMEOpaque_Item(&fTop, 0); }
    std::string Src(const TMIMEHeaders* view, int32_t index, int32_t which)
    {
        int32_t n = 0;
        const char* p = TMIMEHeaders_RefSrc(view, index, which, 0, &n, nullptr);
        if (p == nullptr) return "<none>";
        std::string s(p, size_t(n));
        TMIMEHeaders_UnrefSrc(view, index, which, 0);
        return s;
    }

    MIMEData fClass{};
    TMIMEData fData = tova_handle_nil;
    TMIMEParts fTop{};
    TMIMEHeaders fHeaders{};
};

// An index just past the end, a negative index and a registry number without a table must all give
// null. Registry 3, for example, ends at 48, so 49 has no text.
TEST(Tova2MimeTokenTest, RegistriesGiveTheirTexts)
{
    struct Case {
        int32_t registry, index;
        const char* text;
    } cases[] = {
        {2, 0, "MIME-Version"}, {2, 11, "boundary"}, {2, 23, "read-date"}, {2, 24, nullptr},
        {3, 0, "text/html"},    {3, 48, "multipart/related"}, {3, 49, nullptr},
        {4, 3, "quoted-printable"}, {4, 5, nullptr}, {5, 1, "Shift_JIS"}, {5, 37, nullptr},
        {1, 0, nullptr},        {6, 0, nullptr}, {2, -1, nullptr}, {5, 0, "US-ASCII"},
    };
    for (const Case& c : cases) {
        int32_t n = -1;
        const char* text = TMIMEToken_Text(c.registry, c.index, &n);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.registry << "," << c.index;
        } else {
            ASSERT_NE(text, nullptr) << c.registry << "," << c.index;
            // Building the string from the pointer and n checks the reported length together with
            // the text.
            EXPECT_EQ(std::string(text, size_t(n)), c.text);
        }
    }
}

// Header names must match in full, without regard to case, while transfer encodings and
// dispositions can be cut short: "bi" finds binary, and "b", which would fit two entries, gives
// base64. Text longer than the entry or empty finds nothing.
TEST(Tova2MimeTokenTest, LookupsFindTheirEntries)
{
    struct Case {
        const TToken* (*find)(const char*, int32_t);
        const char* text;
        int32_t id;
    } cases[] = {
        {TMIMEToken_FindHeaderName, "content-TYPE", 1},
        {TMIMEToken_FindHeaderName, "Content-Typ", -1},
        {TMIMEToken_FindHeaderName, "filename", 20},
        {TMIMEToken_FindTransferEncoding, "b", 4},
        {TMIMEToken_FindTransferEncoding, "BASE", 4},
        {TMIMEToken_FindTransferEncoding, "bi", 2},
        {TMIMEToken_FindTransferEncoding, "Binary", 2},
        {TMIMEToken_FindTransferEncoding, "base64x", -1},
        {TMIMEToken_FindTransferEncoding, "7BIT", 0},
        {TMIMEToken_FindTransferEncoding, "8", 1},
        {TMIMEToken_FindTransferEncoding, "Quoted-Printable", 3},
        {TMIMEToken_FindTransferEncoding, "x-uuencode", -1},
        {TMIMEToken_FindTransferEncoding, "", -1},
        {TMIMEToken_FindDisposition, "Attachment", 0},
        {TMIMEToken_FindDisposition, "in", 1},
        {TMIMEToken_FindDisposition, "form-data", -1},
    };
    for (const Case& c : cases) {
        // The finders answer with a pointer to the entry or null; -1 stands for null here, so that
        // one table can hold hits and misses.
        const TToken* t = c.find(c.text, tova_strlen(c.text));
        EXPECT_EQ(t ? t->fID : -1, c.id) << c.text;
    }
    EXPECT_EQ(TMIMEToken_FindCharset("nowhere", 7), -1);
    EXPECT_EQ(TMIMEToken_FindType("", 0), -1);
    // The type and charset finders answer with an index and not with an entry, and a type must
    // match over its whole length.
    EXPECT_EQ(TMIMEToken_FindType("text/plain", 10), 7);
    EXPECT_EQ(TMIMEToken_FindType("text/plains", 11), -1);
    EXPECT_EQ(TMIMEToken_FindCharset("shift_jis", 9), 1);
    EXPECT_EQ(TMIMEToken_TransferEncoding(4)->fID, 4);
    EXPECT_EQ(TMIMEToken_TransferEncoding(5), nullptr);
}

TEST_F(Tova2MimeLibTest, NamesAreFoundAsTheQueryAsks)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "Received", 8, "a", 1, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "content-type", 12, "text/plain", 10, -1), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "Received", 8, "b", 1, -1), 2);
    // The answer of each add is the new header's index. The three spellings give 0, 2 and 3 for
    // Received, which the lookups below tell apart.
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "RECEIVED", 8, "c", 1, -1), 3);
    struct Case {
        const char* text;
        tova_bool with_case;
        int32_t nth, index;
    } cases[] = {
        {"Received", tova_true, 0, 0}, {"Received", tova_true, 1, 2}, {"Received", tova_true, 2, -1},
        {"Received", tova_false, 2, 3}, {"Received", tova_false, 3, -1}, {"Content-Type", tova_false, 0, 1},
        {"Content-Type", tova_true, 0, -1}, {"Receive", tova_false, 0, -1},
    };
    // The nth match is counted only among headers that match under the chosen rule. With case,
    // Received has matches at 0 and 2 and the third lookup fails; without case, the third match is
    // RECEIVED at 3.
    for (const Case& c : cases)
        EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&fHeaders, 0, c.text, tova_strlen(c.text), c.with_case,
                                                        c.nth),
                  c.index)
            << c.text << " " << c.nth;
    // The second argument picks what is searched: 0 the names, 1 the values. Here "B" matches the
    // value "b" of header 2.
    EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&fHeaders, 1, "B", 1, tova_false, 0), 2);
    // The exact finder reads the registered text, "Content-Type".
    EXPECT_FALSE(TMIMETree_FindPartHeader(&fClass, Top(), 2, 1));
    // The content type query goes by the same exact name and so misses the header added as
    // "content-type".
    EXPECT_EQ(TMIMETree_PartContentType(&fClass, Top()), -1);
}

TEST_F(Tova2MimeLibTest, TokensOfHeadersFollowTheirNames)
{
    // The name is given by its id and the value as text, so the value has no registry pair of its
    // own.
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&fHeaders, 2, 2, "BASE64", 6, -1), 0);
    int32_t reg = -1, idx = -1;
    EXPECT_TRUE(TMIMEHeaders_GetToken(&fHeaders, 0, 1, &reg, &idx));
    EXPECT_EQ(reg, 2);  // a text value reports the header's name id
    EXPECT_EQ(idx, 4);
    // The text "BASE64" was resolved to 4 just above, yet the part query does not count it;
    // further down, the value stored as the pair {4,4} is found.
    EXPECT_EQ(TMIMETree_PartTransferEncoding(&fClass, Top()), -1);
    EXPECT_TRUE(TMIMEHeaders_GetToken(&fHeaders, 0, 0, &reg, &idx));
    EXPECT_EQ(reg, 2);
    EXPECT_EQ(idx, 2);
    EXPECT_FALSE(TMIMEHeaders_GetToken(&fHeaders, 5, 0, &reg, &idx));

    // A second class with its own message keeps these headers apart from the one already in
    // fHeaders.
    MIMEData other{};
    ASSERT_TRUE(MIMEData_Initialize(&other));
    TMIMEData data = MIMEData_New(&other);
    ASSERT_TRUE(TMIMEData_AddRoot(data));
    TMIMEParts top{};
    TMIMEHeaders headers{};
    TMIMEData_GetMIMEParts(data, &top);
    TMIMEParts_GetMIMEHeaders(&top, 0, &headers);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&headers, 2, 2, 4, 4), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&headers, 2, 1, 3, 7), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Content-Disposition", 19, "inline", 6, 0), 2);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&headers, "Subject", 7, "inline", 6, 0), 3);
    const tova_pix part = TMIMEOpaque_Item(&top, 0);
    EXPECT_EQ(TMIMETree_PartTransferEncoding(&other, part), 4);
    EXPECT_EQ(TMIMETree_PartContentType(&other, part), 7);
    EXPECT_EQ(TMIMETree_PartCharset(&other, part), -1);
    EXPECT_TRUE(TMIMEHeaders_GetToken(&headers, 2, 1, &reg, &idx));
    // The word "inline" is looked up according to its header's name. Under Content-Disposition it
    // gives entry 1 and reports 7; under Subject the same word gives no token.
    EXPECT_EQ(reg, 7);
    EXPECT_EQ(idx, 1);
    EXPECT_FALSE(TMIMEHeaders_GetToken(&headers, 3, 1, &reg, &idx));
    // A value stored as a pair still has readable text, taken from its registry.
    EXPECT_EQ(Src(&headers, 1, 1), "text/plain");
    EXPECT_TRUE(TMIMETree_FindHeaderByID(&other, TMIMETree_PartHeaderList(&other, part), 2, 1));
    // The disposition header was added by its text, so a search by id does not find it, although
    // its name has the id 7.
    EXPECT_FALSE(TMIMETree_FindHeaderByID(&other, TMIMETree_PartHeaderList(&other, part), 2, 7));
    TMIMEData_Delete(data);
    MIMEData_Finalize(&other);
}

TEST_F(Tova2MimeLibTest, BoundaryIsAParameterOfTheContentType)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&fHeaders, 2, 1, 3, 47), 0);
    TMIMEHeaders params{};
    ASSERT_EQ(TMIMEHeaders_GetMIMEParams(&fHeaders, 0, &params), 0);
    EXPECT_EQ(TMIMEHeaders_GetMIMEParams(&fHeaders, 1, &params), -1);
    // A failed call clears the view it was given, so the parameters have to be fetched again
    // before they are used.
    EXPECT_EQ(params.fTree, nullptr);
    TMIMEHeaders_GetMIMEParams(&fHeaders, 0, &params);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&params, "Boundary", 8, "upper", 5, 0), 0);
    int32_t n = 0;
    // RefBoundary wants the registered spelling, so "Boundary" with a capital does not count until
    // the parameter with the registered id is added.
    EXPECT_EQ(TMIMETree_RefBoundary(&fClass, Top(), 0, &n), nullptr);
    ASSERT_EQ(TMIMEHeaders_AddHeaderIS(&params, 2, 11, "b0UNDARY", 8, 0), 1);
    const char* b = TMIMETree_RefBoundary(&fClass, Top(), 0, &n);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b, size_t(n)), "b0UNDARY");
    TMIMETree_UnrefBoundary(&fClass, Top(), 0);
    // The count goes below the header list's direct children: one header and its two parameters
    // make 3.
    EXPECT_EQ(TMIMETree_CountChildren(&fClass, TMIMETree_PartHeaderList(&fClass, Top()), tova_true), 3);

    TMIMEIterator it{};
    ASSERT_TRUE(TMIMEIterator_Initialize(&it, fData));
    TString s = tova_vhandle_nil;
    EXPECT_EQ(TMIMEIterator_GetBoundary(&it, &s), 0);  // the case-blind finder takes the first
    ASSERT_TRUE(s);
    EXPECT_TRUE(TString_EqualsCS(s, "upper"));
    // The iterator hands out a string that the caller has to free.
    tova2::tova_std_vhandle_free(s);
    // The top part has no ancestor. The call still answers 0 and sets the string to nil, which
    // also overwrites the handle just freed.
    EXPECT_EQ(TMIMEIterator_GetAncestorBoundary(&it, &s, 1), 0);
    EXPECT_FALSE(s);
}

// Walks a top part with three subparts. In this tree 2 goes to the parent, 3 to the previous
// sibling, 4 to the next, 5 to the first child and 6 to the last, while 1 succeeds and stays where
// it is.
TEST_F(Tova2MimeLibTest, TheIteratorMovesOnlyToParts)
{
    TMIMEParts sub{};
    TMIMEParts_GetMIMEParts(&fTop, 0, &sub);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(TMIMEParts_AddPart(&sub), i);
    TMIMEIterator it{};
    ASSERT_TRUE(TMIMEIterator_Initialize(&it, fData));
    const tova_pix top = it.fCurrent;
    struct Step {
        int32_t relation;
        tova_bool moved;
        int32_t at;  // -1 the top part, else the subpart's index
    } steps[] = {
        {2, tova_false, -1}, {3, tova_false, -1}, {4, tova_false, -1}, {6, tova_true, 2}, {4, tova_false, 2},
        {3, tova_true, 1},   {3, tova_true, 0},   {3, tova_false, 0},  {1, tova_true, 0}, {5, tova_false, 0},
        {9, tova_false, 0},  {2, tova_true, -1},  {5, tova_true, 0},
    };
    // The steps form one path, each starting where the last one ended, so their order matters. A
    // refused move must leave the position as it was: after 6 has reached subpart 2, the step 4
    // fails and stays there.
    for (const Step& s : steps) {
        EXPECT_EQ(TMIMEIterator_Visit(&it, s.relation), s.moved) << s.relation;
        EXPECT_EQ(it.fCurrent, s.at < 0 ? top : TMIMEOpaque_Item(&sub, s.at)) << s.relation;
    }
    EXPECT_NE(TovaDebugText().find("TMIMEIterator_RelPart : unsupported rel-ID. 9"), std::string::npos);
    TMIMEIterator_Finalize(&it);
    EXPECT_FALSE(it.fCurrent);

    TMIMEData empty = MIMEData_New(&fClass);
    TMIMEIterator none{};
    // Without a root there is no part to stand on, so the iterator refuses to start.
    EXPECT_FALSE(TMIMEIterator_Initialize(&none, empty));
    TMIMEData_Delete(empty);
}

TEST_F(Tova2MimeLibTest, BodiesAreReferencedAsStored)
{
    int32_t n = -1, cs = -1, enc = -1;
    // A part that was never given a body answers null and says so in the debug text.
    EXPECT_EQ(TMIMETree_RefBodyByPart(&fClass, Top(), 0, &n, &cs, &enc), nullptr);
    EXPECT_NE(TovaDebugText().find("the body of"), std::string::npos);
    char bytes[] = "abc";
    // A body of length 0 is still a body: the reference is not null and n becomes 0, unlike the
    // answer just above.
    ASSERT_TRUE(TMIMEParts_NewBodySS(&fTop, 0, bytes, 0, TOVA_MIMECODING_8BIT, tova_true));
    const char* p = TMIMETree_RefBodyByPart(&fClass, Top(), 0, &n, &cs, &enc);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(enc, 1);
    TMIMETree_UnrefBodyByPart(&fClass, Top(), 0);
    // A second body on the same part replaces the first. With tova_false the tree keeps the
    // caller's pointer, so the array must live and stay valid as long as the body is read.
    ASSERT_TRUE(TMIMEParts_NewBodySS(&fTop, 0, bytes, 3, TOVA_MIMECODING_BASE64, tova_false));
    bytes[0] = 'x';  // borrowed: the body sees the change
    p = TMIMETree_RefBodyByPart(&fClass, Top(), 0, &n, &cs, &enc);
    EXPECT_EQ(std::string(p, size_t(n)), "xbc");
    EXPECT_EQ(enc, 4);
    EXPECT_EQ(cs, 0);
    TMIMETree_UnrefBodyByPart(&fClass, Top(), 0);
    // There is only the part at index 0, and a body does not create its part.
    EXPECT_FALSE(TMIMEParts_NewBodySS(&fTop, 1, bytes, 3, 0, tova_true));
}

TEST_F(Tova2MimeLibTest, DigestFragmentsStayInsideTheDigest)
{
    // The answer is the offset at which the bytes were placed: 0 for the first five, then 5, so
    // the digest holds ten bytes in all.
    const int32_t at = TMIMEData_AppendDigest(fData, "hello", 5);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(TMIMEData_AppendDigest(fData, "world", 5), 5);
    struct Case {
        int32_t offset, length;
        // Offset 6 with length 5 would end at 11, past the ten bytes, and gives nothing. A
        // negative offset is refused for length 2 but gives an empty text for length 0.
        std::string bytes;
    } cases[] = {{0, 5, "hello"}, {5, 5, "world"}, {6, 5, "<none>"}, {-1, 0, ""}, {-1, 2, "<none>"}};
    for (const Case& c : cases) {
        TovaClearDebugText();
        TMIMEFragment f{};
        TMIMEFragment_Set(&f, TOVA_MIMEFRAG_DIGEST, fData.fId, c.length, tova_true);
        // The offset is set by hand, so that fragments can be made which the library would not
        // produce from AppendDigest.
        f.fOffset = c.offset;
        int32_t n = -1;
        const char* p = TMIMEFragment_Ref(&f, 0, &n);
        EXPECT_EQ(p ? std::string(p, size_t(n)) : "<none>", c.bytes) << c.offset;
        if (p) TMIMEFragment_Unref(&f, 0);
        else EXPECT_NE(TovaDebugText().find("TMIMEFragment_Ref : ugh!"), std::string::npos);
    }
    TMIMEFragment orphan{};
    // Id 0 belongs to no message, so the fragment has nothing to read from.
    TMIMEFragment_Set(&orphan, TOVA_MIMEFRAG_SOURCE, 0, 1, tova_true);
    EXPECT_EQ(TMIMEFragment_Ref(&orphan, 0, nullptr), nullptr);
    EXPECT_NE(TovaDebugText().find("TMIMEFragment_Ref : illegal data."), std::string::npos);
    TMIMEFragment empty{};
    EXPECT_EQ(TMIMEFragment_Ref(&empty, 0, nullptr), nullptr);
    EXPECT_NE(TovaDebugText().find("has illegal type 0"), std::string::npos);

    const char source[] = "Subject: x";
    TMIMEData_SetSrc(fData, source, 10, tova_true);
    EXPECT_TRUE(TMIMEData_SrcComplete(fData));
    TMIMEFragment name{};
    // The fragment covers the first 7 of the source's 10 bytes, which is the name without its
    // colon.
    TMIMEFragment_Set(&name, TOVA_MIMEFRAG_SOURCE, fData.fId, 7, tova_true);
    int32_t n = 0;
    const char* p = TMIMEFragment_Ref(&name, 0, &n);
    EXPECT_EQ(std::string(p, size_t(n)), "Subject");
    TMIMEFragment_Unref(&name, 0);
}

TEST_F(Tova2MimeLibTest, AssemblyRefusesWhatItCannotAdd)
{
    // SetUp has already added the root. The second attempt must fail and leave the single top part
    // in place.
    EXPECT_FALSE(TMIMEData_AddRoot(fData));
    EXPECT_NE(TovaDebugText().find("already has root."), std::string::npos);
    EXPECT_EQ(TMIMEData_GetMIMEParts(fData, &fTop), 1);
    // A null value adds a header without a value, even with a length of 5; a value of length 0
    // does the same. In both cases the name remains readable.
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "X-Empty", 7, nullptr, 5, 0), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "X-Zero", 6, "v", 0, 7), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "X", 1, "one", 3, 0), 2);
    int32_t tag = 0;
    EXPECT_EQ(TMIMEHeaders_RefSrc(&fHeaders, 0, 1, 0, nullptr, &tag), nullptr);
    EXPECT_EQ(Src(&fHeaders, 1, 0), "X-Zero");
    EXPECT_EQ(Src(&fHeaders, 1, 1), "<none>");
    {
        // Names that are empty or null raise an assert as well as answering -1. The counter
        // expects one for each of the two calls, and the length check after the block shows that
        // nothing was added.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "", 0, "v", 1, 0), -1);
        EXPECT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, nullptr, 3, "v", 1, 0), -1);
        EXPECT_EQ(asserts.Count(), 2u);
    }
    EXPECT_EQ(TMIMEOpaque_Length(&fHeaders), 3);
    EXPECT_EQ(Src(&fHeaders, 9, 0), "<none>");
    TMIMEFragment empty{};
    // A copied empty text differs from a fragment with nothing set: it can be referenced and has
    // length 0. The copy belongs to the fragment, so it has to be finalized.
    ASSERT_TRUE(TMIMEFragment_SetCopy(&empty, "", 0));
    int32_t n = -1;
    EXPECT_NE(TMIMEFragment_Ref(&empty, 0, &n), nullptr);
    EXPECT_EQ(n, 0);
    TMIMEFragment_Unref(&empty, 0);
    TMIMEFragment_Finalize(&empty);
}

// Each operation is tried with its allocations failing. The counts at the end show that a failed
// attempt leaves no half-made entry: just one part, one further header and two parameters have
// been added.
TEST_F(Tova2MimeLibTest, FailedAllocationsLeaveTheTreeAsItWas)
{
    TMIMEParts sub{};
    TMIMEParts_GetMIMEParts(&fTop, 0, &sub);
    ASSERT_EQ(TMIMEHeaders_AddHeaderII(&fHeaders, 2, 1, 3, 47), 0);
    TMIMEHeaders params{};
    TMIMEHeaders_GetMIMEParams(&fHeaders, 0, &params);
    MIMEData other{};
    TMIMEData made = tova_handle_nil;
    // An index answers -1 when memory runs out.
    auto index = [](int32_t i) {
        if (i < 0) {
            EXPECT_EQ(i, -1);
        }
        return i >= 0;
    };
    // The operations run in this order because later ones need earlier ones: the second class must
    // be initialized before it makes data, and the data must exist before its root is added.
    const std::function<bool()> ops[] = {
        [&] { return index(TMIMEParts_AddPart(&sub)); },
        [&] { return index(TMIMEHeaders_AddHeaderSS(&fHeaders, "Subject", 7, "text", 4, -1)); },
        [&] { return index(TMIMEHeaders_AddHeaderIS(&params, 2, 11, "b", 1, 0)); },
        [&] { return index(TMIMEHeaders_AddHeaderII(&params, 2, 8, 5, 1)); },
        [&] { return TMIMEParts_NewBodySS(&fTop, 0, "body", 4, 0, tova_true) != 0; },
        [&] { return TMIMEParts_NewBodySS(&fTop, 0, "other", 5, 0, tova_true) != 0; },
        [&] { return MIMEData_Initialize(&other) != 0; },
        [&] { return (made = MIMEData_New(&other)) != tova_handle_nil; },
        [&] { return TMIMEData_AddRoot(made) != 0; },
        [&] { return index(TMIMEData_AppendDigest(fData, "abc", 3)); },
    };
    for (const auto& op : ops) Tova2FailEachAllocation(op, [] {});
    EXPECT_EQ(TMIMEOpaque_Length(&sub), 1);
    // The content type added before the failures and the one Subject make 2; a leftover from a
    // failed attempt would make it more.
    EXPECT_EQ(TMIMEOpaque_Length(&fHeaders), 2);
    EXPECT_EQ(TMIMEOpaque_Length(&params), 2);
    int32_t n = 0;
    const char* body = TMIMETree_RefBodyByPart(&fClass, Top(), 0, &n, nullptr, nullptr);
    // The second body operation replaced "body", and no failure on the way may have left the old
    // bytes in place.
    EXPECT_EQ(std::string(body, size_t(n)), "other");
    TMIMETree_UnrefBodyByPart(&fClass, Top(), 0);
    TMIMEData_Delete(made);
    MIMEData_Finalize(&other);
}

// ---- The older reading library of the first BREK05 handsets --------------------------

class Tova2MimeOlderReaderTest : public Tova2MimeLibTest {
protected:
    // Overwrites all the flags of the class, so a test can switch one and the same tree between
    // the two behaviours without building it again.
    void SetOlder(bool older) { fClass.fFlags = older ? TOVA_MIMECLASS_OLDER_READER : 0u; }
};

// With the older flag the occurrence number is ignored, so even 7 gives the first match. Without
// it, occurrence 1 finds "content-id" at 2 when case is ignored and nothing when it counts.
TEST_F(Tova2MimeOlderReaderTest, AHeaderLookupTakesTheFirstMatchWhateverOccurrenceIsAsked)
{
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "Content-ID", 10, "<one>", 5, -1), 0);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "Subject", 7, "s", 1, -1), 1);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "content-id", 10, "<two>", 5, -1), 2);
    struct Case {
        bool older;
        tova_bool withCase;
        int32_t nth;
        int32_t index;
    } cases[] = {
        {true, tova_false, 0, 0}, {true, tova_false, 1, 0}, {true, tova_false, 7, 0}, {true, tova_true, 1, 0},
        {false, tova_false, 0, 0}, {false, tova_false, 1, 2}, {false, tova_false, 2, -1}, {false, tova_true, 1, -1},
    };
    for (const Case& c : cases) {
        SetOlder(c.older);
        EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&fHeaders, 0, "Content-ID", 10, c.withCase, c.nth), c.index)
            << c.older << " " << c.nth << " " << c.withCase;
    }
    SetOlder(true);
    EXPECT_EQ(Src(&fHeaders, TMIMEHeaders_FindHeaderIdxWithCaseNth(&fHeaders, 0, "CONTENT-ID", 10, tova_false, 3), 1),
              "<one>");
    // Ignoring the occurrence does not invent a match: a name that is not there still gives -1.
    EXPECT_EQ(TMIMEHeaders_FindHeaderIdxWithCaseNth(&fHeaders, 0, "Content-Type", 12, tova_false, 0), -1);
}

// The two readers differ only in what a failed call does to the view passed in: the older one
// leaves it as it was, the newer one clears it.
TEST_F(Tova2MimeOlderReaderTest, AMissingHeaderLeavesTheCallersParameterViewAlone)
{
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "X-N", 3, "v", 1, -1), i);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "X-N", 3, "w", 1, -1), 3);
    TMIMEHeaders params{};
    for (bool older : {true, false}) {
        SetOlder(older);
        const TMIMEHeaders before = fHeaders;
        // The view is filled with known contents before the failing calls, so that both an
        // untouched and a cleared view can be recognized.
        params = fHeaders;
        EXPECT_EQ(TMIMEHeaders_GetMIMEParams(&fHeaders, 5, &params), -1);
        EXPECT_EQ(TMIMEHeaders_GetMIMEParams(&fHeaders, -1, &params), -1);
        if (older) {
            EXPECT_EQ(params.fTree, before.fTree);
            EXPECT_EQ(params.fRoot, before.fRoot);
        } else {
            EXPECT_EQ(params.fTree, nullptr);
            EXPECT_FALSE(params.fRoot);
        }
        // A header that exists gives a view into this class under both readers.
        EXPECT_EQ(TMIMEHeaders_GetMIMEParams(&fHeaders, 3, &params), 0);
        EXPECT_EQ(params.fTree, &fClass);
    }
}

// Requests that cannot be met still answer false, null or nil under the older flag, but no message
// about them may reach the debug text.
TEST_F(Tova2MimeOlderReaderTest, NothingIsWrittenForEmptyOrUnknownRequests)
{
    SetOlder(true);
    TovaClearDebugText();
    TMIMEIterator it{};
    ASSERT_TRUE(TMIMEIterator_Initialize(&it, fData));
    EXPECT_FALSE(TMIMEIterator_Visit(&it, 9));
    // Relation 2 asks for the parent, and the iterator is still on the top part.
    EXPECT_FALSE(TMIMEIterator_Visit(&it, 2));
    int32_t n = -1;
    EXPECT_EQ(TMIMETree_RefBodyByPart(&fClass, Top(), 0, &n, nullptr, nullptr), nullptr);
    TMIMETree_UnrefBodyByPart(&fClass, Top(), 0);
    EXPECT_EQ(TMIMETree_FindHeader(&fClass, tova_pix_nil, "a", 1), tova_pix_nil);
    ASSERT_EQ(TMIMEHeaders_AddHeaderSS(&fHeaders, "Subject", 7, "s", 1, -1), 0);
    // 2 is neither the name nor the value, so there is nothing to reference.
    EXPECT_EQ(TMIMEHeaders_RefSrc(&fHeaders, 0, 2, 0, &n, nullptr), nullptr);
    TMIMEHeaders_UnrefSrc(&fHeaders, 0, 2, 0);
    EXPECT_EQ(TovaDebugTextButCompaction(), "");
    TMIMEIterator_Finalize(&it);
}

TEST_F(Tova2MimeOlderReaderTest, ABodyWithoutBytesIsNoneAndOnlyTheNewestSayWhy)
{
    // The body node is attached without any bytes, which differs both from a part with no body and
    // from a body of length 0.
    const tova_pix body = TMIMETree_NewBody(&fClass);
    ASSERT_TRUE(body);
    TMIMETree_SetBody(&fClass, Top(), body);
    for (bool older : {true, false}) {
        SetOlder(older);
        TovaClearDebugText();
        int32_t n = -1;
        EXPECT_EQ(TMIMETree_RefBodyByPart(&fClass, Top(), 0, &n, nullptr, nullptr), nullptr);
        TMIMETree_UnrefBodyByPart(&fClass, Top(), 0);
        const std::string written = TovaDebugText();
        // The message must stand at the very start of the text, so nothing else may have been
        // written before it. The older reader writes neither this one nor the one for the release.
        EXPECT_EQ(written.find("TMIMEFragment_Ref : "), older ? std::string::npos : 0u) << written;
        EXPECT_EQ(written.find("TMIMEFragment_Unref : ") == std::string::npos, older) << written;
    }
}

}  // namespace
}  // namespace tova2
