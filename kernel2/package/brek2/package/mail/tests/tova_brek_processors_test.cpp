// The operator processors: the serializer writes the body length, the mail
// header text and the encoded body through a small stream; the deserializer
// splits a received message into operator headers (first value kept), MIME
// headers and body, reads the counters, refuses invalid heads and tells the
// part procedure what it found.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_brek_proc.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova_brek_mail_test_support.h"

namespace tova2 {
namespace {

// Runs the mail serializer and deserializer against memory streams and checks the bytes, headers,
// counters and events that come out. The fixtures build on one another: the first owns the mail
// class and stream operations, the next adds a deserializer that its Read method feeds and steps
// until a final result, and the last adds a base URL and scripted answers for image addresses.
// Part procedures are plain functions, so they reach the test's data through global pointers that
// Read and Scan set before the first step. Objects made from the mail class must be deleted before
// the class is finalized, so teardown runs from the most derived fixture down.
class BREKProcessorsTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBREKMailClass_Initialize(&fClass));
        THMemStream_InitOps(&fOps);
    }
    void TearDown() override
    {
        TBREKMailClass_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    std::string Header(tova_handle mail, int32_t id) { return MailHeaderText(mail, id); }
    // Copies the body out between the ref and the unref, so the returned text stays usable after
    // the mail gives up its bytes. A mail with no body yields "(none)" and is not unreffed,
    // because no reference was obtained.
    std::string Body(tova_handle mail)
    {
        int32_t length = 0;
        const char* bytes = TBREKMail_RefBody(mail, 0, &length);
        if (!bytes)
            return "(none)";
        std::string text(bytes, size_t(length));
        TBREKMail_UnrefBody(mail, 0);
        return text;
    }
    static std::string Drain(THStream stream)
    {
        std::string text;
        char buffer[256];
        int32_t n = 0;
        // A read of zero bytes ends the loop, so text longer than the 256-byte buffer is collected
        // over several reads.
        do {
            THStream_Read(stream, buffer, sizeof buffer, &n);
            text.append(buffer, size_t(n));
        } while (n > 0);
        return text;
    }

    TMailClass fClass{};
    THStreamOps fOps{};
};

TEST_F(BREKProcessorsTest, TheSerializerWritesTheTotalTheHeaderTextAndTheEncodedBody)
{
    const tova_handle mail = TMail_New(&fClass);
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, "k", 1, tova_true));
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_S, "abcdefghijklmnopqrst", 20, tova_true));
    const std::string body = std::string(64, 'x') + "a b\r\n";  // 64 + 3 + 6 = 73 encoded
    const tova_vhandle data = tova2::tova_std_vhandle_alloc(int32_t(body.size()));
    std::memcpy(tova2::tova_std_vhandle_lock(data), body.data(), body.size());
    tova2::tova_std_vhandle_unlock(data);
    // The test does not free data afterwards: once SetBody has succeeded, the handle is left to
    // the mail and goes with it.
    ASSERT_TRUE(TBREKMail_SetBody(mail, data, int32_t(body.size())));

    // The whole output is 125 bytes: 5 for the length line, 15 for the keyword line, 2 for the
    // empty line and 103 of form. That is far more than the 16 given here, so the serializer has
    // to stop and resume.
    const THStream out = THStream_NewMemory(&fOps, 16);
    const TMailSerialize serializer = TBREKMailSerialize_New();
    ASSERT_TRUE(serializer && out);
    EXPECT_EQ(TMailSerialize_Progress(serializer), TOVA_E_WOULDBLOCK) << "no mail and stream yet";
    EXPECT_EQ(TMailSerialize_SetMail(serializer, mail), TOVA_E_OK);
    EXPECT_EQ(TMailSerialize_SetStream(serializer, out), TOVA_E_OK);
    std::string written;
    int32_t result = TOVA_E_WOULDBLOCK;
    // Each step is followed by a drain, since a full stream would otherwise keep the serializer
    // blocked. The bound turns a serializer that never finishes into a failed check instead of a
    // hang.
    for (int i = 0; i < 1000 && result == TOVA_E_WOULDBLOCK; ++i) {
        result = TMailSerialize_Progress(serializer);
        written += Drain(out);
    }
    EXPECT_EQ(result, TOVA_E_OK);
    EXPECT_EQ(TMailSerialize_Progress(serializer), TOVA_E_OK);
    // A form of 30 bytes and a body of 73 encoded bytes.
    EXPECT_EQ(written, "103\r\nX-Keywords: k\r\n\r\nX-S=abcdefghijklmnopqrst&BODY=" + std::string(64, 'x') +
                           "a+b%0D%0A");
    TMailSerialize_Delete(serializer);
    THStream_Delete(out);
    TBREKMail_Delete(mail);
}

TEST_F(BREKProcessorsTest, AMailWithoutKeywordsIsNotSerializedAndTheSerializerTriesAgain)
{
    const tova_handle mail = TMail_New(&fClass);
    const THStream out = THStream_NewMemory(&fOps, 64);
    const TMailSerialize serializer = TBREKMailSerialize_New();
    TMailSerialize_SetMail(serializer, mail);
    TMailSerialize_SetStream(serializer, out);
    EXPECT_EQ(TMailSerialize_Progress(serializer), TOVA_E_GENERIC);
    EXPECT_EQ(TMailSerialize_Progress(serializer), TOVA_E_GENERIC) << "the state does not change";
    // The header is added after the mail was handed over, and the same serializer then succeeds,
    // so the mail's headers are looked at while stepping and not at SetMail.
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, "k", 1, tova_true));
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 100 && result == TOVA_E_WOULDBLOCK; ++i)
        result = TMailSerialize_Progress(serializer);
    EXPECT_EQ(result, TOVA_E_OK);
    // The length 5 counts just "BODY=", which is written even for a mail without a body. With no
    // other form field there is no "&" before it.
    EXPECT_EQ(Drain(out), "5\r\nX-Keywords: k\r\n\r\nBODY=");
    TMailSerialize_Delete(serializer);
    THStream_Delete(out);
    TBREKMail_Delete(mail);
}

// The outcome of one Read. The mail handle is borrowed from the deserializer, so it must not be
// deleted by the test and should be used before the next Read.
struct Received {
    int32_t result;
    tova_handle mail;
    int32_t first, second;
    std::vector<int32_t> events;
};

// Points at the event list of the Read call under way, which is a local of that call. Record may
// therefore run only while a Read is on the stack.
std::vector<int32_t>* gEvents = nullptr;
int32_t Record(TBREKMailDeserializeRecord*, void*, int32_t event, TFixedString)
{
    gEvents->push_back(event);
    return 0;
}

class BREKDeserializeTest : public BREKProcessorsTest {
protected:
    void TearDown() override
    {
        // Both go before the base teardown because a received mail still depends on the mail class
        // finalized there. Either handle can be nil here, as in the test that never calls Read.
        TMailDeserialize_Delete(fDeserializer);
        THStream_Delete(fIn);
        BREKProcessorsTest::TearDown();
    }
    // Reads the message given in pieces of `piece` bytes.
    Received Read(const std::string& message, size_t piece = 4096, const char* base = nullptr,
                  TBREKMailPartProc proc = Record)
    {
        Received got{TOVA_E_WOULDBLOCK, tova_handle_nil, 0, 0, {}};
        if (!fIn)
            fIn = THStream_NewMemory(&fOps, 8192);
        // One test may read several messages through the same stream, so bytes left by a message
        // that failed early must not become the start of the next one.
        THStream_ResetBuffer(fIn);
        if (!fDeserializer) {
            fDeserializer = TBREKMailDeserialize_New();
            TMailDeserialize_SetMailClass(fDeserializer, &fClass);
            TMailDeserialize_SetStream(fDeserializer, fIn);
        } else {
            // The mail class and the stream are not set again on this path, so the test relies on
            // both surviving a reset.
            TBREKMailDeserialize_Reset(fDeserializer);
        }
        gEvents = &got.events;
        if (base) {
            const TFixedString url = FixedString_NewCS(base);
            const tova_bool set = TBREKMailDeserialize_SetBaseFromURL(fDeserializer, url);
            // Drops the test's own reference. The string may be nil when memory runs out; setting
            // the base then reports false and the read ends as TOVA_E_NOMEM before any byte is
            // given.
            if (url)
                TFixedString_ChangeRefCount(url, -1);
            if (!set) {
                got.result = TOVA_E_NOMEM;
                return got;
            }
        }
        TBREKMailDeserialize_SetPartProc(fDeserializer, proc, nullptr);
        size_t given = 0;
        for (int i = 0; i < 100000; ++i) {
            if (given < message.size()) {
                const size_t n = std::min(piece, message.size() - given);
                int32_t written = 0;
                THStream_Write(fIn, message.data() + given, int32_t(n), tova_false, &written);
                // Advances by what the stream took, not by what was offered, so a full stream only
                // delays the rest. With a piece of 1, the message arrives one byte per step.
                given += size_t(written);
            }
            // Once everything is given, an empty write with the last flag set marks the end of
            // input. For the empty message this already happens in the first round, before the
            // deserializer has taken a step.
            if (given == message.size()) {
                int32_t none = 0;
                THStream_Write(fIn, nullptr, 0, tova_true, &none);
            }
            got.result = TMailDeserialize_Progress(fDeserializer);
            // Both codes mean that another step is needed; anything else is final. If neither
            // changes within the bound, the caller sees the waiting code as the result.
            if (got.result != TOVA_E_WOULDBLOCK && got.result != TOVA_E_IOSLEEP)
                break;
        }
        TBREKMailDeserialize_Counters(fDeserializer, &got.first, &got.second);
        got.mail = TMailLock<TMailDeserializeRecord>(fDeserializer)->fMail;
        return got;
    }

    TMailDeserialize fDeserializer = tova_handle_nil;
    THStream fIn = tova_handle_nil;
};

TEST_F(BREKDeserializeTest, AMessageSplitsIntoOperatorHeadersMIMEHeadersAndBody)
{
    const std::string message =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-EID: 00012/00345\r\nX-Keywords: first\r\n"
        "X-Keywords: second\r\nServer: gw\r\nX-S:  two spaces\r\n\r\nhello\r\nworld\r\n";
    // The three sizes give the message whole, byte by byte and in sevens, so that line ends and
    // header names are also cut between two steps. The results must not depend on where the cuts
    // fall.
    for (const size_t piece : {size_t(4096), size_t(1), size_t(7)}) {
        const Received got = Read(message, piece);
        EXPECT_EQ(got.result, TOVA_E_OK) << piece;
        EXPECT_EQ(Header(got.mail, TOVA_BREKMAIL_TOKEN_KEYWORDS), "first");
        EXPECT_EQ(Header(got.mail, TOVA_BREKMAIL_TOKEN_EID), "00012/00345");
        EXPECT_EQ(Header(got.mail, TOVA_BREKMAIL_TOKEN_S), " two spaces") << "one space dropped";
        // Content-Type moves into the body text in front of an empty line, while the status line,
        // the operator headers and "Server: gw" appear nowhere in it.
        EXPECT_EQ(Body(got.mail), "Content-Type: text/plain\r\n\r\nhello\r\nworld\r\n");
        EXPECT_EQ(got.first, 12);
        EXPECT_EQ(got.second, 345);
        EXPECT_EQ(got.events, (std::vector<int32_t>{0, 4})) << "a single part is no text part";
    }
}

TEST_F(BREKDeserializeTest, CountersComeFromTheLastCounterLineAndAnInvalidOneFails)
{
    struct Case {
        const char* head;
        int32_t result, first, second;
    };
    // A second field ending in EOF counts as -3 whatever two letters precede it, as EIEOF and
    // XXEOF show, while DIEND is refused. Blanks around a number are skipped, so "00003/ 00004 "
    // gives 3 and 4. A missing slash or a first field that is no number fails the message.
    const Case cases[] = {
        {"X-EID: 00007/EIEOF\r\n", TOVA_E_OK, 7, -3},
        {"X-EID: 1/2\r\nX-AID: 00003/ 00004 \r\n", TOVA_E_OK, 3, 4},
        {"X-EID: 12\r\n", TOVA_E_GENERIC, 0, 0},
        {"X-EID: x/1\r\n", TOVA_E_GENERIC, 0, 0},
        {"X-DID: 5/DIEND\r\n", TOVA_E_GENERIC, 0, 0},
        {"X-CID: 5/XXEOF\r\n", TOVA_E_OK, 5, -3},
    };
    for (const Case& c : cases) {
        const Received got = Read(std::string("HTTP/1.1 200 OK\r\n") + c.head + "\r\nbody\r\n");
        EXPECT_EQ(got.result, c.result) << c.head;
        // The zeros in the failing rows are placeholders and are not compared.
        if (c.result == TOVA_E_OK) {
            EXPECT_EQ(got.first, c.first) << c.head;
            EXPECT_EQ(got.second, c.second) << c.head;
        }
    }
}

TEST_F(BREKDeserializeTest, AHeadStartingWithoutAColonOrHTTPIsInvalid)
{
    const Received bad = Read("garbage\r\nX-EID: 1/2\r\n\r\nbody");
    EXPECT_EQ(bad.result, TOVA_E_GENERIC);
    EXPECT_NE(TovaDebugText().find("ugh!: illegal HTTP Response."), std::string::npos);
    EXPECT_EQ(TMailDeserialize_Progress(fDeserializer), TOVA_E_GENERIC) << "a failed deserializer stays failed";
    // Reads through the deserializer that has just failed, so this also shows that a reset lifts
    // the failed state. The protocol name is accepted in lower case, and the status 260 does not
    // fail the message.
    const Received lower = Read("http/1.0 260 OK\r\nX-EID: 1/2\r\n\r\nbody\r\n");
    EXPECT_EQ(lower.result, TOVA_E_OK);
}

TEST_F(BREKDeserializeTest, ADeserializerWithoutAStreamOrMailClassFails)
{
    // Neither round sets a stream: the first has no mail class either, the second has one and
    // still fails. The deserializer is local, so each round deletes its own.
    for (const bool with_class : {false, true}) {
        const TMailDeserialize deserializer = TBREKMailDeserialize_New();
        if (with_class)
            TMailDeserialize_SetMailClass(deserializer, &fClass);
        EXPECT_EQ(TMailDeserialize_Progress(deserializer), TOVA_E_GENERIC);
        EXPECT_EQ(TMailLock<TMailDeserializeRecord>(deserializer)->fState, TOVA_MAILPROC_FAILED);
        TMailDeserialize_Delete(deserializer);
    }
}

TEST_F(BREKDeserializeTest, AResponseEndingInsideItsHeadFailsInsteadOfWaiting)
{
    // The three inputs stop in the middle of a header line, after a complete line but before the
    // empty one, and before any byte at all.
    for (const char* message : {"HTTP/1.1 200 OK\r\nX-EID: 1/2", "HTTP/1.1 200 OK\r\nX-EID: 1/2\r\n", ""}) {
        const Received got = Read(message);
        EXPECT_EQ(got.result, TOVA_E_GENERIC) << message;
    }
    // Only the end of waiting is checked here, because a message whose head is complete but whose
    // body is empty may end either way.
    const Received bare = Read("HTTP/1.1 200 OK\r\nX-EID: 1/2\r\n\n");
    EXPECT_NE(bare.result, TOVA_E_WOULDBLOCK) << "a last bare line end ends the head";
}

TEST_F(BREKDeserializeTest, AMultipartMessageReportsItsTextPart)
{
    const std::string message =
        "HTTP/1.1 200 OK\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bb\"\r\nX-EID: 1/2\r\n\r\n"
        "--bb\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\nthe text\r\n"
        "--bb\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--bb--\r\n";
    const Received got = Read(message);
    EXPECT_EQ(got.result, TOVA_E_OK);
    // The plain text part gives event 1. The HTML part gives none, since X-EID does not ask for an
    // image scan; a scanned mail would also show 2 and 3.
    EXPECT_EQ(got.events, (std::vector<int32_t>{0, 1, 4}));
}

// Nil becomes "(none)", so a check can tell a missing string from an empty one.
std::string Text(TFixedString fixed)
{
    if (!fixed)
        return "(none)";
    std::string text(size_t(TFixedString_Length(fixed)), '\0');
    tova_format_fixed_string(text.data(), fixed);
    return text;
}

// What event 3 told, and how to answer each address (0 when not listed).
std::vector<std::string>* gImages = nullptr;
// Each address has a queue of answers, used up from the front. The pointers lead to members of the
// image fixture and are set by Scan.
std::vector<std::pair<std::string, std::vector<int32_t>>>* gAnswers = nullptr;
int32_t RecordImages(TBREKMailDeserializeRecord* r, void* data, int32_t event, TFixedString url)
{
    Record(r, data, event, url);
    if (event != TOVA_BREKMAIL_EVENT_IMAGE)
        return 0;
    gImages->push_back(Text(url));
    // An address whose queue has run dry falls through to 0, the same as one that was never
    // listed. The answer is copied out before the erase, which invalidates the reference to it.
    for (auto& [address, answers] : *gAnswers)
        if (address == Text(url) && !answers.empty()) {
            const int32_t answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        }
    return 0;
}

std::string HTMLMail(const std::string& html, const char* head = "X-AID: 1/2\r\n",
                     const char* type = "text/html")
{
    // The head argument must bring its own line end, because the "\r\n" that follows it is the
    // empty line closing the head.
    return std::string("HTTP/1.1 200 OK\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bb\"\r\n") +
           head + "\r\n--bb\r\nContent-Type: " + type + "\r\n\r\n" + html + "\r\n--bb--\r\n";
}

class BREKImageScanTest : public BREKDeserializeTest {
protected:
    Received Scan(const std::string& message)
    {
        // Addresses from an earlier scan in the same test would otherwise be counted again. The
        // answers are not refilled here; a test sets them before it scans.
        fImages.clear();
        gImages = &fImages;
        gAnswers = &fAnswers;
        return Read(message, 4096, "http://gw.test/mail/e_mes.cgi?rq=0", RecordImages);
    }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> listed;
        for (int32_t i = 0; i < TBREKMailDeserialize_URLCount(fDeserializer); ++i)
            listed.push_back(Text(TBREKMailDeserialize_URLAt(fDeserializer, i)));
        return listed;
    }
    std::vector<std::string> fImages;
    std::vector<std::pair<std::string, std::vector<int32_t>>> fAnswers;
};

struct ImageCase {
    const char* name;
    std::string message;
    std::vector<std::string> images;
};

// The names p0.gif, p1.gif and so on must match those in ManyAddresses, which lists the resolved
// form. With 25 images given and 20 addresses expected, p20 to p24 are the ones left out.
std::string ManyImages(int n)
{
    std::string html;
    for (int i = 0; i < n; ++i)
        html += "<img src=\"p" + std::to_string(i) + ".gif\">";
    return html;
}

std::vector<std::string> ManyAddresses(int n)
{
    std::vector<std::string> urls;
    for (int i = 0; i < n; ++i)
        urls.push_back("http://gw.test/mail/p" + std::to_string(i) + ".gif");
    return urls;
}

TEST_F(BREKImageScanTest, TheHTMLPartsImagesAreListedAgainstTheGatewayOrTheMarkupsBase)
{
    // In the base row, the ftp address is passed over, the next is trimmed of its blanks and used
    // with its capitals kept, and the third comes too late.
    const ImageCase cases[] = {
        {"relative to the receive URL's directory", HTMLMail("<p><img alt=x src=\"a.gif\"></p>"),
         {"http://gw.test/mail/a.gif"}},
        {"names in any case, empty-element syntax", HTMLMail("<IMG SRC='http://pics.test/b.png'/>"),
         {"http://pics.test/b.png"}},
        {"the first absolute base wins",
         HTMLMail("<base href=\"ftp://no/\"><base href=\" HTTP://x.test/d/ \"><base href=\"http://y.test/\">"
                  "<img src=c.gif>"),
         {"HTTP://x.test/d/c.gif"}},
        {"an address twice is listed once", HTMLMail("<img src=a.gif><img src=\"a.gif\"><img src=b.gif>"),
         {"http://gw.test/mail/a.gif", "http://gw.test/mail/b.gif"}},
        {"twenty at most", HTMLMail(ManyImages(25)), ManyAddresses(20)},
        {"markup in a comment is no image", HTMLMail("<!-- <img src=a.gif> --><img src=b.gif>"),
         {"http://gw.test/mail/b.gif"}},
        {"X-BID asks for the scan too", HTMLMail("<img src=a.gif>", "X-BID: 1/2\r\n"),
         {"http://gw.test/mail/a.gif"}},
        {"without X-AID or X-BID nothing is scanned", HTMLMail("<img src=a.gif>", "X-EID: 1/2\r\n"), {}},
        {"other schemes are not fetched", HTMLMail("<img src=\"https://s.test/a.gif\"><img src=cid:x>"), {}},
    };
    // All rows share one deserializer, so a base or list surviving a reset would show in the next
    // row: the row after the x.test base expects gw.test again, and the last two expect nothing.
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Received got = Scan(c.message);
        EXPECT_EQ(got.result, TOVA_E_OK);
        EXPECT_EQ(fImages, c.images);
        EXPECT_EQ(Listed(), c.images);
        for (size_t i = 0; i < c.images.size(); ++i)
            EXPECT_EQ(TBREKMailDeserialize_MarkAt(fDeserializer, int32_t(i)), 1);
    }
}

TEST_F(BREKImageScanTest, AnswersClearMarksOrAskToHearAnAddressAgain)
{
    // A -3 asks for the same address again and a -1 clears its mark. So b.gif is reported three
    // times, for -3, -3 and 0, and c.gif once, which with a.gif makes the five events of value 3
    // below.
    fAnswers = {{"http://gw.test/mail/b.gif", {-3, -3, 0}}, {"http://gw.test/mail/c.gif", {-1}}};
    const Received got = Scan(HTMLMail("<img src=a.gif><img src=b.gif><img src=c.gif>"));
    EXPECT_EQ(got.result, TOVA_E_OK);
    EXPECT_EQ(fImages, (std::vector<std::string>{"http://gw.test/mail/a.gif", "http://gw.test/mail/b.gif",
                                                 "http://gw.test/mail/b.gif", "http://gw.test/mail/b.gif",
                                                 "http://gw.test/mail/c.gif"}));
    EXPECT_EQ(got.events, (std::vector<int32_t>{0, 2, 3, 3, 3, 3, 3, 4}));
    EXPECT_EQ(TBREKMailDeserialize_MarkAt(fDeserializer, 0), 1);
    EXPECT_EQ(TBREKMailDeserialize_MarkAt(fDeserializer, 1), 1);
    EXPECT_EQ(TBREKMailDeserialize_MarkAt(fDeserializer, 2), 0) << "the session will not fetch it";
    // Clearing a mark does not remove the entry, so the indexes of the other addresses stay as
    // they were.
    EXPECT_EQ(Text(TBREKMailDeserialize_URLAt(fDeserializer, 2)), "http://gw.test/mail/c.gif");
    EXPECT_EQ(Text(TBREKMailDeserialize_URLAt(fDeserializer, 20)), "(none)");
    EXPECT_EQ(Text(TBREKMailDeserialize_URLAt(fDeserializer, -1)), "(none)");
}

TEST_F(BREKImageScanTest, NoAddressIsGivenBeforeTheScanEnds)
{
    fDeserializer = TBREKMailDeserialize_New();
    TMailDeserialize_SetMailClass(fDeserializer, &fClass);
    const TFixedString url = FixedString_NewCS("http://gw.test/recv");
    EXPECT_TRUE(TBREKMailDeserialize_SetBaseFromURL(fDeserializer, url));
    TFixedString_ChangeRefCount(url, -1);
    EXPECT_FALSE(TBREKMailDeserialize_SetBaseFromURL(fDeserializer, tova_handle_nil));
    // Setting a base alone adds no entry to the list, and asking for an index that is not there
    // gives nil and a mark of 0.
    EXPECT_EQ(TBREKMailDeserialize_URLCount(fDeserializer), 0);
    EXPECT_EQ(Text(TBREKMailDeserialize_URLAt(fDeserializer, 0)), "(none)");
    EXPECT_EQ(TBREKMailDeserialize_MarkAt(fDeserializer, 0), 0);
}

TEST_F(BREKImageScanTest, AllocationFailuresInTheScanLeaveNothingBehind)
{
    const std::string message = HTMLMail("<base href=http://b.test/><img src=a.gif><img src=b.gif>");
    Tova2FailEachAllocation(
        [&] {
            // Both objects are made here and not by Read, which uses a new deserializer without
            // checking it. Read then finds them set and takes its reset path.
            fIn = THStream_NewMemory(&fOps, 8192);
            fDeserializer = TBREKMailDeserialize_New();
            if (!fIn || !fDeserializer) {
                TMailDeserialize_Delete(fDeserializer);
                fDeserializer = tova_handle_nil;
                THStream_Delete(fIn);
                fIn = tova_handle_nil;
                return false;
            }
            TMailDeserialize_SetMailClass(fDeserializer, &fClass);
            TMailDeserialize_SetStream(fDeserializer, fIn);
            const Received got = Scan(message);
            TMailDeserialize_Delete(fDeserializer);
            // Cleared after each deletion, since the next round makes new objects and the
            // fixture's teardown deletes whatever the members still hold.
            fDeserializer = tova_handle_nil;
            THStream_Delete(fIn);
            fIn = tova_handle_nil;
            return got.result == TOVA_E_OK;
        },
        [] {},
        // An address that cannot be copied is left out of the list; the mail still arrives.
        [] {});
}

// Answers each image with -3, so the reporting never gets past the first address. It touches no
// global list and can therefore run outside Read.
int32_t HoldImages(TBREKMailDeserializeRecord*, void*, int32_t event, TFixedString)
{
    return event == TOVA_BREKMAIL_EVENT_IMAGE ? -3 : 0;
}

TEST_F(BREKImageScanTest, TheListIsReadableWhileTheAddressesAreReported)
{
    // The steps of Read are done by hand because, with an address held back forever, Read would
    // run through all its rounds.
    fIn = THStream_NewMemory(&fOps, 8192);
    fDeserializer = TBREKMailDeserialize_New();
    TMailDeserialize_SetMailClass(fDeserializer, &fClass);
    TMailDeserialize_SetStream(fDeserializer, fIn);
    TBREKMailDeserialize_Reset(fDeserializer);
    const TFixedString url = FixedString_NewCS("http://gw.test/d/recv");
    ASSERT_TRUE(TBREKMailDeserialize_SetBaseFromURL(fDeserializer, url));
    TFixedString_ChangeRefCount(url, -1);
    TBREKMailDeserialize_SetPartProc(fDeserializer, HoldImages, nullptr);
    const std::string message = HTMLMail("<img src=a.gif>");
    int32_t written = 0;
    THStream_Write(fIn, message.data(), int32_t(message.size()), tova_true, &written);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(TMailDeserialize_Progress(fDeserializer), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TMailLock<TMailDeserializeRecord>(fDeserializer)->fLocalState, 8);
    EXPECT_EQ(Text(TBREKMailDeserialize_URLAt(fDeserializer, 0)), "http://gw.test/d/a.gif");
    EXPECT_EQ(TBREKMailDeserialize_MarkAt(fDeserializer, 0), 1);
}

TEST_F(BREKImageScanTest, ABaseIsSetFromAnyNonEmptyText)
{
    // This list belongs to no deserializer, so the test releases it itself. Empty or null text is
    // refused and leaves the earlier base in place; the release also resets the handle to nil.
    TMailURLList list{};
    EXPECT_EQ(TURLList_SetBase(&list, "/", 1), 1);
    EXPECT_EQ(Text(list.fBase), "/");
    EXPECT_EQ(TURLList_SetBase(&list, "x", 0), 0);
    EXPECT_EQ(TURLList_SetBase(&list, nullptr, 3), 0);
    EXPECT_EQ(Text(list.fBase), "/");
    TURLList_Release(&list);
    EXPECT_FALSE(list.fBase);
}

}  // namespace
}  // namespace tova2
