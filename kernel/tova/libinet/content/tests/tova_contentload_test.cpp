// Core specs, specs, requests and contents: header values, the write
// protocol, owner counting, file names, request fields and content fields.
#include <gtest/gtest.h>

#include <vector>

#include "tova/libinet/content/tests/tova_content_test_peers.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libtova/testing/tova_test_date.h"

namespace {

class ContentSpecTest : public ContentTest {};

TTime Now()
{
    TTime now;
    tova_time_now(&now);
    return now;
}

TEST_F(ContentSpecTest, CacheValuesFromResponseHeaders)
{
    TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
    const TTime now = Now();
    auto plus = [&](int32_t seconds) {
        TTime t = now;
        tova_time_add_seconds(&t, seconds);
        return t;
    };
    struct Row {
        const char* name;
        const char* header;
        uint32_t options;
        int32_t kind;
        TTime expires;
        uint32_t flags;
    } rows[] = {
        {"Date and Expires an hour apart, server clock off",
         "Date: Sun, 01 Jan 2006 00:00:00 GMT\r\nExpires: Sun, 01 Jan 2006 01:00:00 GMT\r\n\r\n", 0,
         TOVA_CONTENT_EXPIRE_TIME, plus(3600), 0},
        {"unparsable Expires", "Expires: soon\r\n\r\n", 0, TOVA_CONTENT_EXPIRE_TIME, now, 0},
        {"max-age=0, must-revalidate after Expires",
         "Expires: Sun, 01 Jan 2006 01:00:00 GMT\r\nCache-Control: max-age=0, must-revalidate\r\n\r\n", 0,
         TOVA_CONTENT_EXPIRE_MUST_REVALIDATE, now, 0},
        {"heuristic: a tenth of ten days",
         "Date: Wed, 11 Jan 2006 00:00:00 GMT\r\nLast-Modified: Sun, 01 Jan 2006 00:00:00 GMT\r\n\r\n",
         TOVA_CNTCLS_HEURISTIC_EXPIRES, TOVA_CONTENT_EXPIRE_TIME, plus(86400), 0},
        {"no-cache and no-store", "Pragma: no-cache\r\nCache-Control: no-store\r\n\r\n", 0, TOVA_CONTENT_EXPIRE_NONE,
         TTime{0, 0}, TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_NOSTORE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContentCoreSpecInfo info;
        TContentCoreSpecInfo_Initialize(&info);
        ASSERT_EQ(TContentCoreSpecInfo_ParseHeader(&info, r.header, int32_t(strlen(r.header)), &now, -1, r.options),
                  TOVA_E_OK);
        EXPECT_EQ(info.fExpiresType, r.kind);
        EXPECT_EQ(info.fExpires.day, r.expires.day);
        EXPECT_EQ(info.fExpires.msec, r.expires.msec);
        EXPECT_EQ(info.fFlag, r.flags);
        TContentCoreSpecInfo_Tidy(&info);
    }

    // Validators move into the core spec; the current date can stand in for one.
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    const char* header = "ETag: \"v1\"\r\n\r\n";
    ASSERT_EQ(TContentCoreSpecInfo_ParseHeader(&info, header, int32_t(strlen(header)), &now, 60,
                                               TOVA_CNTCLS_USE_CURDATE_AS_VALIDATOR),
              TOVA_E_OK);
    EXPECT_EQ(Text(info.fLastModified), "Fri, 01 May 2009 12:00:00 GMT");
    EXPECT_EQ(info.fExpires.day, plus(60).day);
    TContentCoreSpec* core = ContentCoreSpec_New();
    TContentCoreSpec_ApplyInfo(core, &info);
    EXPECT_EQ(Text(core->fETag), "\"v1\"");
    EXPECT_FALSE(info.fETag);
    TContentCoreSpec_Unref(core);
    TContentCoreSpecInfo_Tidy(&info);
}

TEST_F(ContentSpecTest, WriteProtocolReservesGrowsAndWaitsForTheWindow)
{
    struct Row {
        int32_t announced;
        int32_t reserve;
        int32_t size;
    } rows[] = {{10 * 1024 * 1024, 4096, 204800}, {1000, 4096, 4096}, {-1, 100, 100}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.announced);
        TContentSpec* spec = ContentSpec_New(&fClass, nullptr);
        TContentSpec_BeginWrite(spec, r.announced);
        int32_t size = 0;
        EXPECT_NE(TContentSpec_GetWriteBuffer(spec, r.reserve, &size), nullptr);
        EXPECT_EQ(size, r.size);
        TContentSpec_CommitWrite(spec, 10);
        EXPECT_EQ(spec->fCoreSpec->fContentLength, r.announced);
        TContentSpec_EndWrite(spec);
        EXPECT_EQ(spec->fCoreSpec->fContentLength, 10);
        EXPECT_LT(tova_std_vhandle_size(spec->fCoreSpec->fContent), 64);  // cut to what it holds
        TContentSpec_Unref(spec, tova_false);
    }

    // A window of 8,192 bytes that is full gives no room until a reader consumes.
    TContentSpec* spec = ContentSpec_New(&fClass, nullptr);
    spec->fURL = URL("http://h/w");
    spec->fWindowSize = 8192;
    TContentSpec_BeginWrite(spec, -1);
    int32_t size = 0;
    (void)TContentSpec_GetWriteBuffer(spec, 8192, &size);
    TContentSpec_CommitWrite(spec, 8192);
    EXPECT_NE(TContentSpec_GetWriteBuffer(spec, 100, &size), nullptr);
    EXPECT_EQ(size, 0);
    TContentSpec_CommitWrite(spec, 0);
    TContent* content = Content_New(&fClass, nullptr);
    TContent_SetContentSpec(content, spec);  // the load's only owner
    TStreamContent* stream = nullptr;
    ASSERT_EQ(TContent_NewStreamContent(&fClass, content, &stream), TOVA_E_OK);
    EXPECT_EQ(TStreamContent_Consume(stream, 1000), 1000);
    (void)TContentSpec_GetWriteBuffer(spec, 100, &size);
    EXPECT_EQ(size, 1000);
    TContentSpec_CommitWrite(spec, 0);
    TContentSpec_EndWrite(spec);
    TContent_Delete(content);
    TStreamContent_Delete(stream);
}

// A range answer continues a partial copy: the whole's length is the copy's
// plus the range's, and a sum past 32 bits (a server's word) is unknown.
TEST_F(ContentSpecTest, ARangeContinuingAPartialCopyAddsItsLength)
{
    struct Row {
        int32_t range;
        int32_t whole;
    } rows[] = {{500, 1500}, {0, 1000}, {-1, -1}, {INT32_MAX - 1000, INT32_MAX}, {INT32_MAX - 999, -1}, {INT32_MAX, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.range);
        TContentCoreSpec* core = ContentCoreSpec_New();
        TContentCoreSpec_SetFlag(core, TOVA_CORESPEC_FLAG_PARTIAL, tova_true);
        core->fContentLength = 1000;
        core->fCurrentLength = 1000;
        TContentCoreSpec_BeginContent(core, r.range);
        EXPECT_EQ(core->fContentLength, r.whole);
        TContentCoreSpec_Unref(core);
    }
}

// A server that rejects every answer cannot keep a load asking forever: without
// a limit of their own the tries of each target are bounded as redirects are.
TEST_F(ContentSpecTest, AuthTriesAreBounded)
{
    struct Case {
        const char* name;
        int32_t server_limit;
        int32_t proxy_limit;
        int32_t target;
        int32_t allowed;
    };
    const Case cases[] = {
        {"server, no limit set", -1, -1, TOVA_HTTP_AUTH_TARGET_SERVER, 30},
        {"proxy, no limit set", -1, -1, TOVA_HTTP_AUTH_TARGET_PROXY, 30},
        {"server, limit 0", 0, -1, TOVA_HTTP_AUTH_TARGET_SERVER, 30},
        {"server, limit 2", 2, 7, TOVA_HTTP_AUTH_TARGET_SERVER, 2},
        {"proxy, limit 7", 2, 7, TOVA_HTTP_AUTH_TARGET_PROXY, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fClass.fServerAuthLimit = c.server_limit;
        fClass.fProxyAuthLimit = c.proxy_limit;
        TContentSpec* spec = ContentSpec_New(&fClass, nullptr);
        for (int32_t i = 1; i <= c.allowed; ++i)
            EXPECT_TRUE(TContentSpec_AddAuthTry(spec, c.target)) << i;
        EXPECT_FALSE(TContentSpec_AddAuthTry(spec, c.target));
        // The other target counts on its own.
        EXPECT_TRUE(TContentSpec_AddAuthTry(spec, 1 - c.target));
        TContentSpec_Unref(spec, tova_false);
    }
    fClass.fServerAuthLimit = -1;
    fClass.fProxyAuthLimit = -1;
}

TEST_F(ContentSpecTest, OwnersCountersAndURLs)
{
    TContentSpec* spec = ContentSpec_New(&fClass, nullptr);
    spec->fURL = URL("http://h/a/");
    TContentSpec_AddRef(spec);
    EXPECT_EQ(TContentSpec_Unref(spec, tova_false), 1);  // never aborted: one owner, no aborts left
    EXPECT_EQ(spec->fAbortCount, 0);

    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(TContentSpec_AddRedirect(spec)) << i;
    EXPECT_FALSE(TContentSpec_AddRedirect(spec));
    EXPECT_TRUE(TContentSpec_AddAuthTry(spec, TOVA_HTTP_AUTH_TARGET_SERVER));  // unlimited by default

    // File names: a path ending in "/" names nothing; a disposition without one falls through.
    TString name;
    EXPECT_EQ(TContentSpec_MakeFileName(spec, &name, nullptr, TOVA_SPECFILENAME_URL), TOVA_E_OK);
    EXPECT_EQ(Text(name), "");
    tova_std_vhandle_free(name);
    TContentCoreSpec_SetHeader(spec->fCoreSpec, String_NewCS("Content-Disposition: attachment\r\n\r\n"));
    TContentSpec_ReplaceURL(spec, URL("http://h/doc.pdf"));
    EXPECT_EQ(TContentSpec_MakeFileName(spec, &name, nullptr, TOVA_SPECFILENAME_DISPOSITION | TOVA_SPECFILENAME_URL),
              TOVA_E_OK);
    EXPECT_EQ(Text(name), "doc.pdf");
    tova_std_vhandle_free(name);
    EXPECT_EQ(TContentSpec_FileNameContentType(spec), 44);
    TContentCoreSpec_SetHeader(spec->fCoreSpec,
                               String_NewCS("Content-Type: text/plain; charset=Shift_JIS\r\n"
                                            "Content-Disposition: attachment; filename=\"a.gif\"\r\n\r\n"));
    EXPECT_EQ(TContentSpec_FileNameContentType(spec), 14);
    EXPECT_EQ(TContentSpec_HeaderContentType(spec), 12);
    EXPECT_EQ(TContentSpec_HeaderCharSet(spec), TOVA_CHARSET_SHIFT_JIS);

    // Replacing back to the first URL leaves no initial URL.
    EXPECT_EQ(Text(spec->fInitialURL), "http://h/a/");
    TContentSpec_ReplaceURL(spec, URL("http://h/a/"));
    EXPECT_FALSE(spec->fInitialURL);
    EXPECT_EQ(TContentSpec_Unref(spec, tova_false), 0);
}

TEST_F(ContentSpecTest, RequestFields)
{
    TContentRequest request;
    const TURLString url = URL("http://h/p#frag");
    const TURLString referer = URL("http://user:pass@h/a");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, referer, url, 0, nullptr),
              TOVA_E_OK);
    EXPECT_EQ(Text(request.fURL), "http://h/p");
    EXPECT_EQ(Text(request.fFragment), "#frag");
    EXPECT_EQ(Text(request.fReferer), "http://h/a");
    EXPECT_EQ(request.fScheme, TOVA_URLSCHEME_HTTP);
    TContentRequest_Tidy(&request);

    const TURLString plain = URL("http://h/p?x=1");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, plain, 0,
                                          nullptr),
              TOVA_E_OK);
    EXPECT_EQ(request.fURL, plain);  // the caller's string itself
    const TString query = String_NewCS("a=b");
    TContentRequest copy;
    ASSERT_EQ(TContentRequest_InitWithURL(&copy, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, plain, 0,
                                          nullptr),
              TOVA_E_OK);
    ASSERT_TRUE(TContentRequest_SetQuery(&request, query, tova_false));
    EXPECT_EQ(Text(request.fURL), "http://h/p?a=b");
    ASSERT_TRUE(TContentRequest_SetQuery(&copy, query, tova_true));
    EXPECT_EQ(Text(copy.fURL), "http://h/p?x=1&a=b");
    tova_std_vhandle_free(query);

    // Header lines: XMLHttpRequest rules merge a repeated name; a name's own colon is kept single.
    copy.fOption |= TOVA_CONTENTREQUEST_OPT_XHR;
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&copy, "Accept", 0, 6, "a", 1));
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&copy, " accept: ", 0, 9, "b", 1));
    EXPECT_EQ(Text(copy.fHeaders), "Accept: a, b\r\n");
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "Accept", 0, 6, "a", 1));
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "Accept:", 0, 7, "b", 1));
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, nullptr, 0, -1, "no-cache", 8));
    EXPECT_EQ(Text(request.fHeaders), "Accept: a\r\nAccept: b\r\nCache-Control: no-cache\r\n");
    // A line break cannot smuggle in header lines of its own.
    EXPECT_FALSE(TContentRequest_AddHTTPHeaderX(&request, "X", 0, 1, "v\r\nEvil: 1", 10));
    EXPECT_FALSE(TContentRequest_AddHTTPHeaderX(&request, "X\nEvil", 0, 6, "v", 1));
    EXPECT_EQ(Text(request.fHeaders), "Accept: a\r\nAccept: b\r\nCache-Control: no-cache\r\n");

    // Moving leaves the source all zero; tidying it afterwards frees nothing.
    TContentRequest moved;
    TContentRequest_Move(&moved, &request);
    const TContentRequest zero{};
    EXPECT_EQ(memcmp(&request, &zero, sizeof(zero)), 0);
    TContentRequest_Tidy(&request);
    TContentRequest_Tidy(&moved);
    TContentRequest_Tidy(&copy);

    // Only http and https loads ask a channel whether they need the network.
    const TURLString file = URL("file:///tmp/x");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, file, 0,
                                          nullptr),
              TOVA_E_OK);
    EXPECT_FALSE(TContentRequest_IsNetworkConnectionRequired(&request));
    TContentRequest_Tidy(&request);
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, plain, 0,
                                          nullptr),
              TOVA_E_OK);
    EXPECT_TRUE(TContentRequest_IsNetworkConnectionRequired(&request));  // the channel answers "not cached"
    request.fOption |= TOVA_CONTENTREQUEST_OPT_LOCAL;
    EXPECT_FALSE(TContentRequest_IsNetworkConnectionRequired(&request));
    TContentRequest_Tidy(&request);
    for (TURLString u : {url, referer, plain, file})
        TFixedString_Delete(u);
}

// A plain page is named to any server; a secure one only to its own
// secure origin, never to another host, port or a plain page.
TEST_F(ContentSpecTest, TheRefererSentDependsOnTheSchemesAndOrigins)
{
    const struct {
        const char* fURL;
        const char* fReferer;
        bool fSent;
    } rows[] = {
        {"http://other/p", "http://h/a", true},
        {"https://h/p", "http://h/a", true},
        {"https://h/p", "https://h/a?q", true},
        {"http://h/p", "https://h/a", false},
        {"https://other/p", "https://h/a", false},
        {"https://h:444/p", "https://h/a", false},
        {"http://h/p", "file:///a", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fReferer) + " to " + row.fURL);
        const TURLString url = URL(row.fURL);
        const TURLString referer = URL(row.fReferer);
        TContentRequest request;
        ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, referer, url, 0,
                                              nullptr),
                  TOVA_E_OK);
        const TURLString sent = TContentRequest_Referer(&request);
        EXPECT_EQ(Text(sent), row.fSent ? row.fReferer : "<nil>");
        if (sent)
            TFixedString_Delete(sent);
        TContentRequest_Tidy(&request);
        TFixedString_Delete(url);
        TFixedString_Delete(referer);
    }
}

// A repeated name that runs out of memory while its value is merged keeps
// the line it had, with no separator left dangling. A string grows in place
// after compaction, so only a full tank makes the merge fail.
TEST_F(ContentSpecTest, AMergeWithoutMemoryKeepsTheFirstValue)
{
    TContentRequest request;
    const TURLString url = URL("http://h/p");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 0,
                                          nullptr),
              TOVA_E_OK);
    request.fOption |= TOVA_CONTENTREQUEST_OPT_XHR;
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "X-A", 0, 3, "a", 1));
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "X-B", 0, 3, "c", 1));
    const std::string second(2000, 'b');
    std::vector<void*> held;
    for (int32_t size = 1 << 20; size > 0; size /= 2)
        while (void* block = tova_std_memory_alloc(size))
            held.push_back(block);
    EXPECT_FALSE(TContentRequest_AddHTTPHeaderX(&request, "x-a", 0, 3, second.data(), int32_t(second.size())));
    EXPECT_EQ(Text(request.fHeaders), "X-A: a\r\nX-B: c\r\n");
    for (void* block : held)
        tova_std_memory_free(block);
    EXPECT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "x-a", 0, 3, second.data(), int32_t(second.size())));
    EXPECT_EQ(Text(request.fHeaders), "X-A: a, " + second + "\r\nX-B: c\r\n");
    TContentRequest_Tidy(&request);
    TFixedString_Delete(url);
}

TEST_F(ContentSpecTest, RequestFragmentIsReplacedWithItsCharset)
{
    TContentRequest request;
    const TURLString url = URL("http://h/p#old");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 0,
                                          nullptr),
              TOVA_E_OK);
    EXPECT_TRUE(TContentRequest_SetFragment(&request, "#new", 4, TOVA_CHARSET_UTF_8));
    EXPECT_EQ(Text(request.fFragment), "#new");
    EXPECT_EQ(request.fFragmentCharSet, TOVA_CHARSET_UTF_8);
    EXPECT_TRUE(TContentRequest_SetFragment(&request, nullptr, 0, 0));
    EXPECT_FALSE(request.fFragment) << "no text: no fragment";
    EXPECT_EQ(request.fFragmentCharSet, 0);
    TContentRequest_Tidy(&request);
    TFixedString_Delete(url);
}

TEST_F(ContentSpecTest, ContentFields)
{
    // A program-written content is complete only once writing ends.
    const TURLString url = URL("http://h/gen");
    TContent* written = nullptr;
    ASSERT_EQ(Content_NewForWriting(&fClass, url, 10, -2, 0, &written), TOVA_E_OK);
    EXPECT_TRUE(TContent_WriteData(written, "<p>", 3));
    EXPECT_FALSE(TContent_CheckDone(written));
    TContent_EndWrite(written);
    EXPECT_TRUE(TContent_IsComplete(written));
    EXPECT_EQ(Body(written), "<p>");
    EXPECT_EQ(TContent_ContentType(written), 10);

    // Completion overrides: the readable mark only grows, a negative one lifts
    // it, and readers never see past the bytes received.
    const std::string body(200, 'b');
    struct Row {
        const char* name;
        int32_t marks[2];  // 0: none
        int32_t current;
    } rows[] = {
        {"first mark", {100, 0}, 100},
        {"a lower mark keeps the higher", {100, 50}, 100},
        {"a higher mark raises it", {50, 150}, 150},
        {"negative lifts it", {100, -1}, 200},
        {"a mark past the body reads the body", {300, 0}, 200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContent* marked = nullptr;
        ASSERT_EQ(Content_NewForWriting(&fClass, url, 12, -2, 0, &marked), TOVA_E_OK);
        ASSERT_TRUE(TContent_WriteData(marked, body.data(), int32_t(body.size())));
        for (int32_t mark : r.marks)
            if (mark != 0)
                TContent_SetCheckDone(marked, mark, tova_false);
        EXPECT_EQ(TContent_CurrentLength(marked), r.current);
        EXPECT_EQ(TContent_ContentLength(marked), -1);  // still being written
        EXPECT_FALSE(TContent_CheckDone(marked));
        TContent_Delete(marked);
    }

    // A fragment in Shift_JIS is kept escaped and given back as it came.
    const std::string sjis = "#\x82\xA0";
    ASSERT_TRUE(TContent_SetFragmentSS(written, sjis.data(), int32_t(sjis.size()), TOVA_CHARSET_SHIFT_JIS));
    EXPECT_EQ(Text(TContent_Fragment(written)), "#%82%A0");
    const TString unescaped = TContent_UnescapedFragment(written);
    EXPECT_EQ(Text(unescaped), sjis);
    tova_std_vhandle_free(unescaped);
    const TURLString with = TContent_URLWithFragment(written);
    EXPECT_EQ(Text(with), "http://h/gen#%82%A0");
    TFixedString_Delete(with);

    // Clones abort apart; a done content ignores aborts.
    fScripted.fRounds = 5;
    TContent* a = Open("http://h/clone");
    TContent* b = TContent_Clone(a);
    TContent_Abort(a);
    EXPECT_FALSE(a->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_ABORT);
    TContent_Abort(b);
    EXPECT_TRUE(a->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_ABORT);
    TContent_Abort(written);
    EXPECT_FALSE(TContent_IsAbort(written));

    // The dump shows a POST body's size, never its bytes.
    TContent* post = Open("http://h/login", TOVA_CONTENT_METHOD_POST, 0, "password=hunter2");
    TovaClearDebugText();
    TContent_Dump(post, tova_true);
    EXPECT_NE(TovaDebugText().find("\tURL            = http://h/login"), std::string::npos);
    EXPECT_EQ(TovaDebugText().find("hunter2"), std::string::npos);
    for (TContent* c : {a, b, written, post})
        TContent_Delete(c);
    TFixedString_Delete(url);
}

}  // namespace
