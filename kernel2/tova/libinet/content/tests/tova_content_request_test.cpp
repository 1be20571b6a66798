// Content requests: set-up with fragments, relative URLs, bodies, extra
// header lines, comparison, the network need, and the contents' fragments.
#include <functional>

#include "content_hub_test_support.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace {

using namespace content_test;

using RequestTest = ContentHubTest;

// Requests in this suite live on the stack and hold references to their URL, fragment, body and
// header text. One that was set up therefore ends in TContentRequest_Clear, or is emptied by
// TContentRequest_Transfer; otherwise the fixture fails the test for a leak. Tests steer the
// channel through the fields of fHTTP before a call and read back from it what it was asked.
TEST_F(RequestTest, SetUpKeepsTheFragmentApartForHttpHttpsAndFile)
{
    // The fragment keeps its "#", so a URL ending in a bare "#" stores the one-character fragment
    // "#", which differs from "(none)", the text for an absent one. An about: URL is not split and
    // keeps "#x" as part of the stored URL.
    struct Case {
        const char* url;
        const char* stored;
        const char* fragment;
        int32_t scheme;
    } cases[] = {
        {"http://a/b#x", "http://a/b", "#x", TOVA_URLSCHEME_HTTP},
        {"https://a/b?q#x", "https://a/b?q", "#x", TOVA_URLSCHEME_HTTPS},
        {"file:///c/d.html#top", "file:///c/d.html", "#top", TOVA_URLSCHEME_FILE},
        {"http://a/b#", "http://a/b", "#", TOVA_URLSCHEME_HTTP},
        {"about:blank#x", "about:blank#x", "(none)", TOVA_URLSCHEME_ABOUT},
        {"http://a/b", "http://a/b", "(none)", TOVA_URLSCHEME_HTTP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        TContentRequest request;
        Request(&request, c.url);
        EXPECT_EQ(Text(request.fURL), c.stored);
        EXPECT_EQ(Text(request.fFragment), c.fragment);
        EXPECT_EQ(request.fScheme, c.scheme);
        EXPECT_EQ(request.fBodyEncoding, 4);
        // No body is -1, not 0, which leaves 0 free for a body that is present but empty.
        EXPECT_EQ(request.fBodyLength, -1);
        TContentRequest_Clear(&request);
    }
}

TEST_F(RequestTest, ARequestWithoutAURLIsRefused)
{
    TContentRequest request;
    // The request is declared without an initialiser, yet its fURL is read and it is cleared after
    // the refusal, so Setup has to put the fields in order even when it returns an error.
    EXPECT_EQ(TContentRequest_Setup(&request, &fHub, 0, 1, tova_handle_nil, tova_handle_nil, 0, nullptr),
              TOVA_E_INVAL);
    EXPECT_FALSE(request.fURL);
    TContentRequest_Clear(&request);
}

TEST_F(RequestTest, TheHubsOptionBitsAreMirroredIntoTheFlags)
{
    // Option bit 0 is on in the hub and bit 1 is off. The caller passes the flag for bit 1, which
    // is dropped, the flag for bit 0 is added, and the unrelated 0x4000 passes through.
    fHub.fOptions = 1;
    TContentRequest request;
    Request(&request, "http://a/", TOVA_REQUEST_HUB_OPTION1 | 0x4000);
    EXPECT_EQ(request.fFlags, TOVA_REQUEST_HUB_OPTION0 | 0x4000);
    TContentRequest_Clear(&request);
}

TEST_F(RequestTest, ARelativeReferenceResolvesAgainstTheBase)
{
    TURLString base = URL("http://a/dir/page.html");
    TContentRequest request;
    ASSERT_EQ(TContentRequest_InitRelative(&request, &fHub, 0, 1, base, base, "../x.png#f", 10, 0, nullptr),
              TOVA_E_OK);
    EXPECT_EQ(Text(request.fURL), "http://a/x.png");
    EXPECT_EQ(Text(request.fFragment), "#f");
    // Compares handles, not text: the request refers to the same string instead of a copy. The
    // test still gives up its own reference at the end.
    EXPECT_EQ(request.fReferer, base);
    TContentRequest_Clear(&request);
    TFixedString_Delete(base);
}

TEST_F(RequestTest, AHeaderLineIsNameColonSpaceValueAndCRLF)
{
    // Blanks, tabs, line ends and a colon around the name are trimmed before ": " is added, so
    // "X-Test" and "X-Test:" give the same line. CR and LF are taken out of the value, so a value
    // cannot begin a second header line. A value length of -1 means up to the terminator, 0 gives
    // an empty value, and 2 cuts "abc" to "ab".
    struct Case {
        const char* name;
        int32_t length;
        const char* value;
        int32_t value_length;
        const char* line;
    } cases[] = {
        {"X-Test", 6, "v", -1, "X-Test: v\r\n"},
        {"X-Test:", 7, "v", -1, "X-Test: v\r\n"},
        {" \tX-Test \r", 10, "v", -1, "X-Test: v\r\n"},
        {"X-Test", 6, "a\r\nInjected: 1", -1, "X-Test: aInjected: 1\r\n"},
        {"X-Test", 6, "", -1, "X-Test: \r\n"},
        {"X-Test", 6, "abc", 0, "X-Test: \r\n"},
        {"X-Test", 6, "abc", 2, "X-Test: ab\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TContentRequest request;
        Request(&request, "http://a/");
        EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, c.name, c.length, c.value, c.value_length));
        EXPECT_EQ(Text(request.fExtraHeaders), c.line);
        TContentRequest_Clear(&request);
    }
}

TEST_F(RequestTest, HeaderLinesByIndexAppendAndAMissingValueAddsNothing)
{
    TContentRequest request;
    Request(&request, "http://a/");
    // A null value counts as success and is skipped whatever its length says; not even an empty
    // header string is made.
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "A", 1, nullptr, 5));
    EXPECT_FALSE(request.fExtraHeaders);
    // The pointer carries a header index instead of text, and the name length of -1 goes with that
    // form. The expected line shows the index turned into "Content-Type".
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, reinterpret_cast<const char*>(intptr_t(TOVA_HPHDR_CONTENT_TYPE)),
                                               -1, "text/plain", 10));
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "A", 1, "b", 1));
    EXPECT_EQ(Text(request.fExtraHeaders), "Content-Type: text/plain\r\nA: b\r\n");
    TContentRequest_Clear(&request);
}

TEST_F(RequestTest, AHalfMadeHeaderLineIsTakenBackWhenMemoryRunsOut)
{
    TContentRequest request;
    Request(&request, "http://a/");
    // An earlier line has to be there, so that taking back the failed one can be seen to stop at
    // its end.
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "A", 1, "b", 1));
    std::string long_value(5000, 'v');
    // The first callback reports whether the line went in. After a refusal the second wants just
    // the old line, with no "Long: " and no part of the value left behind.
    Tova2FailEachAllocation(
        [&] {
            if (!TContentRequest_AddHTTPHeaderX(&request, "Long", 4, long_value.data(), 5000))
                return false;
            TString_RemoveRange(request.fExtraHeaders, 6, 5011);
            return true;
        },
        [&] { EXPECT_EQ(Text(request.fExtraHeaders), "A: b\r\n"); },
        [] {});  // the editor may grow by a smaller step after a refusal
    TContentRequest_Clear(&request);
}

TEST_F(RequestTest, ARequestTakesOneBodyAndComparesItForPost)
{
    TContentRequest a, b;
    Request(&a, "http://a/f", 0, TOVA_CONTENT_METHOD_POST);
    Request(&b, "http://a/f", 0, TOVA_CONTENT_METHOD_POST);
    EXPECT_TRUE(TContentRequest_IsSame(&a, &b, 0)) << "two absent bodies are equal";
    EXPECT_TRUE(TContentRequest_StorePostBytes(&a, 1, "x=1", 3));
    // The first body stands and a second is refused, which is why b is cleared and set up again
    // below before it gets a different one.
    EXPECT_FALSE(TContentRequest_StorePostBytes(&a, 1, "x=2", 3));
    EXPECT_FALSE(TContentRequest_IsSame(&a, &b, 0)) << "one absent body is not";
    EXPECT_TRUE(TContentRequest_StorePostBytes(&b, 1, "x=2", 3));
    EXPECT_FALSE(TContentRequest_IsSame(&a, &b, 0));
    TContentRequest_Clear(&b);
    Request(&b, "http://a/f", 0, TOVA_CONTENT_METHOD_POST);
    // Hands over a's body by handle, with -1 in place of a length; it must compare equal to the
    // body that was stored as 3 bytes.
    EXPECT_TRUE(TContentRequest_StorePostData(&b, 1, a.fBody, -1));
    EXPECT_TRUE(TContentRequest_IsSame(&a, &b, 0));
    // The last argument of IsSame picks which further parts are compared. The differing word goes
    // unnoticed under the referer and header flags and counts once TOVA_REQUEST_SAME_EXTRA is
    // given.
    b.fExtraWord = 9;
    EXPECT_TRUE(TContentRequest_IsSame(&a, &b, TOVA_REQUEST_SAME_REFERER | TOVA_REQUEST_SAME_HEADERS));
    EXPECT_FALSE(TContentRequest_IsSame(&a, &b, TOVA_REQUEST_SAME_EXTRA));
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&b, "A", 1, "b", 1));
    // Only b has a header line, and absent against present counts as different.
    EXPECT_FALSE(TContentRequest_IsSame(&a, &b, TOVA_REQUEST_SAME_HEADERS));
    TContentRequest_Clear(&a);
    TContentRequest_Clear(&b);
}

TEST_F(RequestTest, ReplacingTheQueryMakesAGetSubmission)
{
    TContentRequest request;
    Request(&request, "http://a/f?old=1");
    // Moved away from the 4 that set-up gives, so that the check below can see ReplaceQuery put it
    // back.
    request.fBodyEncoding = 2;
    EXPECT_TRUE(TContentRequest_ReplaceQuery(&request, "q=2", 3));
    EXPECT_EQ(Text(request.fURL), "http://a/f?q=2");
    EXPECT_EQ(request.fBodyEncoding, 4);
    // The span's length takes in the question mark: "?q=2" is 4 characters, although 3 were passed
    // in.
    EXPECT_EQ(request.fSpans[TOVA_URLSPAN_QUERY][1], 4);
    TContentRequest_Clear(&request);
}

TEST_F(RequestTest, TheNetworkIsNeededOnlyWhereTheChannelSaysSo)
{
    // A kind of -1 with mode 0 means that the channel was not asked. Where it was asked, answer 2
    // gives not needed, while 0 and 1 both give needed. The first two rows differ only in the
    // fragment: with the referer equal to the URL, "#x" is a jump that needs no question, and
    // without it the document is loaded again.
    struct Case {
        const char* name;
        const char* url;
        tova_bool same_referer;
        uint32_t flags;
        int32_t answer;
        tova_bool needed;
        int32_t kind;
        uint32_t mode;
    } cases[] = {
        {"a jump inside the document", "http://a/b#x", 1, 0, 1, 0, -1, 0},
        {"a reload of the document itself", "http://a/b", 1, 0, 1, 1, 0, TOVA_CONTENT_CACHE_DEFAULT},
        {"an about: URL", "about:blank", 0, 0, 1, 0, -1, 0},
        {"a load the channel needs the network for", "http://a/b", 0, 0, 1, 1, 0, TOVA_CONTENT_CACHE_DEFAULT},
        {"an https load", "https://a/b", 0, TOVA_CONTENT_CACHE_RELOAD, 1, 1, 0, TOVA_CONTENT_CACHE_RELOAD},
        {"a load the cache serves", "http://a/b", 0, 0, 2, 0, 0, TOVA_CONTENT_CACHE_DEFAULT},
        {"a history move", "http://a/b", 0, TOVA_CONTENT_BY_HISTORY, 0, 1, 3, TOVA_CONTENT_CACHE_DEFAULT},
        {"the origin's mode without an origin", "http://a/b", 0, TOVA_CONTENT_CACHE_ORIGIN, 0, 1, 0,
         TOVA_CONTENT_CACHE_DEFAULT},
    };
    // Gives https the same channel procedures, so the https row is answered and recorded by fHTTP
    // like the others.
    ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_HTTPS, &fHTTP.fProcs));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fHTTP.fNetworkAnswer = c.answer;
        // Neither value belongs to a question in the table, so they show whether this case asked
        // one.
        fHTTP.fLastKind = -1;
        fHTTP.fLastMode = 0;
        TContentRequest request;
        Request(&request, c.url, c.flags);
        if (c.same_referer)
            request.fReferer = FixedString_NewFS(request.fURL);
        EXPECT_EQ(TContentRequest_IsNetworkConnectionRequired(&request), c.needed);
        EXPECT_EQ(fHTTP.fLastKind, c.kind);
        EXPECT_EQ(fHTTP.fLastMode, c.mode);
        TContentRequest_Clear(&request);
    }
    // A request that names no mode falls back to the hub's, so changing the hub's default alone
    // changes both the kind and the mode of the question.
    fHub.fDefaultCacheMode = TOVA_CONTENT_CACHE_FORCED;
    TContentRequest request;
    Request(&request, "http://a/b");
    TContentRequest_IsNetworkConnectionRequired(&request);
    EXPECT_EQ(fHTTP.fLastKind, 2) << "a forced hub mode asks with kind 2";
    EXPECT_EQ(fHTTP.fLastMode, TOVA_CONTENT_CACHE_FORCED);
    TContentRequest_Clear(&request);
}

TEST_F(RequestTest, OpeningResolvesTheCacheModeFromTheOriginAndTheHub)
{
    fHTTP.fWait = tova_true;
    TContent* origin = Open("http://a/o", TOVA_CONTENT_CACHE_RELOAD);
    EXPECT_EQ(origin->fBy & TOVA_CONTENT_CACHE_MASK, TOVA_CONTENT_CACHE_RELOAD);
    TContentRequest request;
    Request(&request, "http://a/p", TOVA_CONTENT_CACHE_ORIGIN, 1, origin);
    TContent* content = nullptr;
    ASSERT_EQ(TContent_OpenForRequest(&fHub, &request, &content), TOVA_E_OK);
    // Opening writes the resolved mode back into the request: it said "take the origin's" before,
    // and now reads as the origin's reload.
    EXPECT_EQ(TContentRequest_CacheMode(&request), TOVA_CONTENT_CACHE_RELOAD);
    TContentRequest_Clear(&request);
    TContent_Release(content);
    // With neither a mode nor an origin, the hub's untouched default decides.
    TContent* plain = Open("http://a/q");
    EXPECT_EQ(plain->fBy & TOVA_CONTENT_CACHE_MASK, TOVA_CONTENT_CACHE_DEFAULT);
    TContent_Release(plain);
    TContent_Release(origin);
}

TEST_F(RequestTest, AReloadRequestCarriesTheContentsBodyAndFragment)
{
    fHTTP.fWait = tova_true;
    // Has a fragment and a posted body, so the request made from it has each of these to carry
    // over.
    TContent* content = Open("http://a/form#part", 0, TOVA_CONTENT_METHOD_POST, nullptr, "a=1");
    TContentRequest request;
    ASSERT_EQ(TContentRequest_InitByContent(&request, TOVA_CONTENT_CACHE_RELOAD, content), TOVA_E_OK);
    EXPECT_EQ(Text(request.fURL), "http://a/form");
    EXPECT_EQ(Text(request.fFragment), "#part");
    EXPECT_EQ(Text(request.fBody), "a=1");
    EXPECT_EQ(request.fMethod, TOVA_CONTENT_METHOD_POST);
    // Compares the loads and not the content pointers, since the request's origin may be another
    // TContent that shares the same load.
    EXPECT_EQ(request.fOrigin->fSpec, content->fSpec);
    TContentRequest_Clear(&request);
    TContent_Release(content);
}

// What the browser keeps beside a content is its own for the content's life:
// a reset keeps it, a duplicate starts without, the release frees it (the
// fixture fails a test that leaks).
TEST_F(RequestTest, TheBrowsersWordsStayOverAResetAndGoWithTheContent)
{
    TContent* content = Open("http://a/page");
    // Comes from the library's own allocator because the content's release frees it. Ownership
    // passes with the assignment to fBrowserWords, and the test must not free the block itself.
    auto* words = static_cast<TBrowserContentWords*>(tova2::tova_std_memory_zeroalloc(int32_t(16)));
    ASSERT_NE(words, nullptr);
    content->fBrowserWords = words;
    TContent* copy = TContent_Duplicate(content);
    ASSERT_NE(copy, nullptr);
    // A copied pointer would be freed twice, once by each of the two releases at the end.
    EXPECT_EQ(copy->fBrowserWords, nullptr);
    TContent_Reset(content);
    EXPECT_EQ(content->fBrowserWords, words);
    // The reset does let go of the load, so keeping the words is a deliberate exception to what it
    // clears.
    EXPECT_EQ(content->fSpec, nullptr);
    TContent_Release(copy);
    TContent_Release(content);
}

TEST_F(RequestTest, AContentsFragmentIsStoredEscapedAndGivenBackDecoded)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/b");
    ASSERT_TRUE(TContent_StoreFragmentSS(content, "#a b", 4, TOVA_CHARSET_UTF_8));
    // The leading "#" stays as it is and the space becomes "%20".
    EXPECT_EQ(Text(TContent_FragmentText(content)), "#a%20b");
    EXPECT_EQ(TContent_FragmentCharSetID(content), TOVA_CHARSET_UTF_8);
    TString decoded = TContent_UnescapedFragment(content);
    EXPECT_EQ(Text(decoded), "#a b");
    // The decoded text is a new string that the caller frees, whereas the one from
    // TContent_FragmentText stays the content's and is not freed here.
    tova2::tova_std_vhandle_free(decoded);
    int32_t charset = -1;
    TURLString whole = TContent_MakeURLWithFragment(content, &charset);
    // The joined URL carries the decoded fragment with its space, not the escaped form that is
    // stored.
    EXPECT_EQ(Text(whole), "http://a/b#a b");
    TFixedString_Delete(whole);
    // This replaces the fragment stored above, so the check also shows that storing empty text
    // removes an old one.
    ASSERT_TRUE(TContent_StoreFragmentSS(content, "", 0, 0));
    EXPECT_FALSE(TContent_FragmentText(content)) << "empty text stores none";
    TContent_Release(content);
}

TEST_F(RequestTest, AContentKeepsTheSetItsURLWasGivenInWithOrWithoutAFragment)
{
    fHTTP.fWait = tova_true;
    for (const char* text : {"http://a/plain", "http://a/b#part"}) {
        SCOPED_TRACE(text);
        TURLString url = URL(text);
        TContentRequest request;
        // Calls Setup itself to pass a character set. The test's own reference to the URL can go
        // right afterwards, as the request keeps one.
        ASSERT_EQ(TContentRequest_Setup(&request, &fHub, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, url,
                                        TOVA_CHARSET_SHIFT_JIS, nullptr),
                  TOVA_E_OK);
        TFixedString_Delete(url);
        TContent* content = nullptr;
        ASSERT_EQ(TContent_OpenForRequest(&fHub, &request, &content), TOVA_E_OK);
        // Cleared before the content is examined, so the URL, fragment and character set read
        // below have to be the content's own.
        TContentRequest_Clear(&request);
        EXPECT_EQ(TContent_FragmentCharSetID(content), TOVA_CHARSET_SHIFT_JIS);
        // Starts at -1 so that a set that was not written cannot pass for the expected one.
        int32_t charset = -1;
        TURLString whole = TContent_MakeURLWithFragment(content, &charset);
        EXPECT_EQ(Text(whole), text);
        EXPECT_EQ(charset, TOVA_CHARSET_SHIFT_JIS);
        TFixedString_Delete(whole);
        TContent_Release(content);
    }
}

TEST_F(RequestTest, TransferMovesTheReferencesAndClearsTheSource)
{
    TContentRequest source, destination;
    Request(&source, "http://a/t#f");
    // The destination needs no set-up before this. The handles move without being duplicated, so
    // the source must be emptied, or both requests would release the same strings.
    TContentRequest_Transfer(&destination, &source);
    EXPECT_FALSE(source.fURL);
    EXPECT_FALSE(source.fFragment);
    EXPECT_EQ(Text(destination.fURL), "http://a/t");
    TContentRequest_Clear(&destination);
    // Clear also resets the fields, so a cleared request reads as one without URL or body.
    EXPECT_FALSE(destination.fURL);
    EXPECT_EQ(destination.fBodyLength, -1);
}

}  // namespace

namespace {

TEST_F(RequestTest, MakingContentsAndRequestsLeavesNothingWhenMemoryRunsOut)
{
    fHTTP.fWait = tova_true;
    TContent* content = Open("http://a/f#frag", 0, TOVA_CONTENT_METHOD_POST, nullptr, "a=1");
    TURLString url = URL("about:written");
    // An op returns true on success and releases what it made, because it is run again and again.
    // On failure it returns false, and what was half made must already be gone.
    struct Step {
        const char* name;
        std::function<bool()> op;
    } steps[] = {
        {"a reload request",
         [&] {
             TContentRequest request;
             // No Clear on this path: a failed InitByContent has to release whatever it had taken.
             if (TContentRequest_InitByContent(&request, 0, content) != TOVA_E_OK)
                 return false;
             TContentRequest_Clear(&request);
             return true;
         }},
        {"a duplicate",
         [&] {
             TContent* copy = TContent_Duplicate(content);
             // Called before the null check, so after a refused duplicate it is handed a null
             // content.
             TContent_Release(copy);
             return copy != nullptr;
         }},
        {"a stream content",
         [&] {
             TStreamContent* stream = nullptr;
             if (StreamContent_Create(&fHub, content, &stream) != TOVA_E_OK)
                 return false;
             TStreamContent_Release(stream);
             return true;
         }},
        {"a written content",
         [&] {
             TContent* written = nullptr;
             if (Content_CreateForWriting(&fHub, url, TOVA_MIME_TEXT_PLAIN, -2, 0, &written) != TOVA_E_OK)
                 return false;
             // The append may fail on its own after the content was made, so finishing and
             // releasing happen either way and its result is returned last.
             tova_bool ok = TContent_AppendData(written, "text", 4);
             TContent_FinishWrite(written);
             TContent_Release(written);
             return ok != 0;
         }},
        {"a fragment",
         [&] {
             TURLString whole = TContent_MakeURLWithFragment(content, nullptr);
             if (whole)
                 TFixedString_Delete(whole);
             return whole != tova_handle_nil;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A refused shrink or a smaller growth step still succeeds.
        Tova2FailEachAllocation(step.op, [&] { EXPECT_EQ(content->fSpec->fRefCount, 1); }, [] {});
    }
    TFixedString_Delete(url);
    TContent_Release(content);
}

}  // namespace
