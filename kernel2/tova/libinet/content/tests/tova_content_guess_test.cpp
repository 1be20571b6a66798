// Content guessing: the type from header, URL and bytes, the charset steps,
// waiting for bytes and the time budget.
#include <string>

#include "tova/libinet/content/tova_content_guess.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "kernel/tova/libtova/testing/tova_test_clock.h"

namespace {

using namespace tova2;

// One content to guess: fBy holds the flags its load was asked for with, and fDone tells whether
// the body is complete or more bytes may follow.
struct TContentBytes {
    const char* fHeader;  // nil: none
    const char* fURL;
    std::string fBody;
    uint32_t fBy;
    bool fDone;
};

class Tova2ContentGuessTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // StopsWhenItsBudgetIsUsed sets this clock to 1, so it is put back to 0 before each test.
        TovaTestClock::Set(0);
        ASSERT_TRUE(TTree_Init(&fTree));
        ASSERT_TRUE(MIMEInfo_Init(&fMIME, &fTree));
        TContentGuessSettings_Init(&fSettings, fLanguageDefaults, &fMIME);
    }
    void TearDown() override
    {
        // The content goes before the MIME class, the tree and the memory check of the base class.
        if (fContent)
            TContent_Release(fContent);
        MIMEInfo_Finalize(&fMIME);
        TSpecArray_Release(&fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }
    // The fixture keeps the content and releases it on the next call or in TearDown. A guess made
    // for an earlier content must not be run after that.
    TContent* Make(const TContentBytes& c)
    {
        if (fContent)
            TContent_Release(fContent);
        const TFixedString url = FixedString_NewCS(c.fURL);
        fContent = Content_NewForURL(nullptr, url, -1, 0);
        TFixedString_Delete(url);
        EXPECT_TRUE(TBrowserContent_GiveWords(fContent));
        fContent->fBy = c.fBy;  // as its load was asked for
        TContentCoreSpec_StoreHeader(fContent->fSpec->fCore, c.fHeader ? String_NewCS(c.fHeader) : tova_vhandle_nil);
        SetBody(c.fBody, c.fDone);
        return fContent;
    }
    // Replaces the whole body, so a test that lets bytes arrive passes the old text again with the
    // new at its end.
    void SetBody(const std::string& body, bool done)
    {
        TContentCoreSpec_StoreBody(fContent->fSpec->fCore, String_NewSS(body.data(), int32_t(body.size())),
                                   int32_t(body.size()));
        TContentSpec_ChangeFlag(fContent->fSpec, TOVA_SPEC_DONE, done);
    }
    // Runs the guess to its end (each call must get further or finish).
    int32_t Run(TContentGuess* guess)
    {
        // Starting with AGAIN makes the first call certain. A guess that waits for bytes never
        // finishes, so after 40 calls AGAIN is returned, and tests use that to see that it waits.
        int32_t result = TOVA_GUESS_AGAIN;
        for (int i = 0; i < 40 && result == TOVA_GUESS_AGAIN; ++i)
            result = TContentGuess_Progress(guess);
        return result;
    }
    // The language set to fall back on when neither header nor caller names one; the charset rows
    // that find nothing rely on it.
    int32_t fLanguageDefaults[1] = {TOVA_I18N_LANGSET_JAPANESE};
    TTree fTree{};
    MIMEInfo fMIME{};
    TContentGuessSettings fSettings{};
    TContent* fContent = nullptr;
};

// The eight bytes of the PNG signature, then text that is no image data: the guess has to be
// content with the signature.
const std::string kPNG = std::string("\x89PNG\r\n\x1A\n", 8) + "rest";

TEST_F(Tova2ContentGuessTest, DecidesTheType)
{
    // Both types must be registered before the rows run, as their headers are looked up by name.
    ASSERT_EQ(MIMEInfo_RegisterWithFlag(&fMIME, "application/x-own", "own", 10000, 0), 10000);
    ASSERT_EQ(MIMEInfo_RegisterWithFlag(&fMIME, "application/x-low", nullptr, 49, 0), 49);
    struct Row {
        const char* fName;
        TContentBytes fContent;
        int32_t fType;
    };
    // In the last column 0 is HTML, 1 GIF, 3 PNG and -1 no type. Bodies with zero bytes are given
    // with their length, because a C string would end at the first one: the UTF-16 row has a mark
    // of 2 bytes and 6 characters of 2, so 14.
    const Row rows[] = {
        {"a plain header and sniffed HTML make HTML",
         {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n", "http://a/", "<html><body>", 0, true}, 0},
        {"a PDF header wins over sniffed HTML",
         {"HTTP/1.0 200 OK\r\nContent-Type: application/pdf\r\n\r\n", "http://a/", "<html><body>", 0, true}, 29},
        {"a multipart header wins over sniffed HTML",
         {"HTTP/1.0 200 OK\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n", "http://a/", "<html>", 0, true},
         47},
        {"a registered header type wins",
         {"HTTP/1.0 200 OK\r\nContent-Type: application/x-own\r\n\r\n", "http://a/", "GIF89a....", 0, true}, 10000},
        {"a registered header type of the lowest id wins",
         {"HTTP/1.0 200 OK\r\nContent-Type: application/x-low\r\n\r\n", "http://a/", "GIF89a....", 0, true}, 49},
        {"the signature beats another image header",
         {"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\n", "http://a/", kPNG, 0, true}, 3},
        {"the URL's extension stands for a missing header", {nullptr, "http://a/d.x/p.png?q", kPNG, 0, true}, 3},
        {"the extension of the last segment only", {nullptr, "http://a/d.png/p", "hello", 0, true}, -1},
        {"a signature without header or extension", {nullptr, "http://a/x", "GIF89a....", 0, true}, 1},
        {"markup without header", {nullptr, "http://a/x", "\r\n<!DOCTYPE html>", 0, true}, 0},
        {"neither sniff finds a type", {nullptr, "http://a/x", "hello", 0, true}, -1},
        {"an empty body", {nullptr, "http://a/x", "", 0, true}, -1},
        {"a stray byte of a big-endian mark is no mark", {nullptr, "http://a/x", "\xFE\x41<html>", 0, true}, 0},
        {"a stray byte of a little-endian mark is no mark", {nullptr, "http://a/x", "\xFF\x41<html>", 0, true}, 0},
        {"an image inclusion sniffs markup too", {nullptr, "http://a/x", "<wml>", 0x4000, true}, 38},
        {"an inclusion expecting markup", {nullptr, "http://a/x", "<wml>", 0x4040, true}, 38},
        {"UTF-16 markup is read as UTF-8",
         {nullptr, "http://a/x", std::string("\xFF\xFE<\0h\0t\0m\0l\0>\0", 14), 0, true}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TContentGuess guess;
        // The two -1 mean that the caller names neither a charset nor a language set.
        TContentGuess_Init(&guess, &fSettings, Make(row.fContent), -1, -1);
        EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
        EXPECT_EQ(guess.fDecidedType, row.fType);
        // The decision must reach the content as well as the guess. The type counts as known even
        // when it is -1, so that nobody waits for it any longer.
        EXPECT_EQ(fContent->fSpec->fCore->fMIMEType, row.fType);
        EXPECT_TRUE(fContent->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN);
        TContentGuess_Finalize(&guess);
    }
}

// The charset the markup sniff detects stays when no later step replaces it
// (an explicit charset ends the charset step at once).
TEST_F(Tova2ContentGuessTest, TheMarkupSniffDetectsUTF16)
{
    struct Row {
        const char* fName;
        std::string fBody;
        int32_t fUnicode;
    };
    // Without a mark the place of the zero byte decides: "\0<" has it first and is big-endian,
    // "\n\0<\0" has it second and is little-endian.
    const Row rows[] = {
        {"a little-endian mark", std::string("\xFF\xFE<\0h\0", 6), TOVA_CHARSET_UTF_16LE},
        {"a big-endian first unit of two bytes", std::string("\0<", 2), TOVA_CHARSET_UTF_16BE},
        {"a little-endian first unit", std::string("\n\0<\0", 4), TOVA_CHARSET_UTF_16LE},
        {"no Unicode", "<html>", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TContentGuess guess;
        TContentGuess_Init(&guess, &fSettings, Make({nullptr, "http://a/", row.fBody, 0, true}), TOVA_CHARSET_UTF_8,
                           -1);
        EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
        EXPECT_EQ(guess.fUnicodeCharset, row.fUnicode);
        // Confidence is 100 for a detected charset and 0 when none was found; nothing lies
        // between.
        EXPECT_EQ(guess.fUnicodeConfidence, row.fUnicode < 0 ? 0 : 100);
    }
}

// Without memory for the UTF-8 copy the markup sniff stays undecided, so the
// complete body counts as a miss.
TEST_F(Tova2ContentGuessTest, UTF16MarkupWithoutMemoryIsAMiss)
{
    TContentGuess guess;
    // The content is made before the failure is armed, so the first allocation that fails is one
    // made by the guess.
    TContentGuess_Init(&guess, &fSettings,
                       Make({nullptr, "http://a/x", std::string("\xFF\xFE<\0h\0t\0m\0l\0>\0", 14), 0, true}),
                       TOVA_CHARSET_UTF_8, -1);
    TovaFailAllocationAt(1);
    EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
    // Read before the failure is switched off in the next line, and checked only afterwards, so
    // that the checks can allocate again.
    const bool failed = TovaAllocationFailureDelivered();
    TovaFailAllocationAt(0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(guess.fDecidedType, -1);
}

// The body grows between the calls, and the state shows how far the guess gets with the bytes it
// has.
TEST_F(Tova2ContentGuessTest, WaitsForTheBytesItNeeds)
{
    TContentGuess guess;
    TContentGuess_Init(&guess, &fSettings, Make({nullptr, "http://a/x", "", 0, false}), -1, -1);
    // An empty body that is not done decides nothing, so the guess stays in its early type state.
    EXPECT_EQ(TContentGuess_Progress(&guess), TOVA_GUESS_AGAIN);
    EXPECT_EQ(guess.fState, TOVA_GUESS_TYPE_EARLY);
    // A text without a root yet: the markup sniff waits for its window.
    SetBody("<p>some text", false);
    EXPECT_EQ(TContentGuess_Progress(&guess), TOVA_GUESS_AGAIN);
    EXPECT_EQ(guess.fState, TOVA_GUESS_MARKUP);
    SetBody("<p>some text<html>", false);
    // The root element settles the type although the body is not done; AGAIN then comes from the
    // charset steps, which still want more bytes.
    EXPECT_EQ(Run(&guess), TOVA_GUESS_AGAIN);  // the charset steps wait in their turn
    EXPECT_EQ(guess.fDecidedType, TOVA_MIME_TEXT_HTML);
    SetBody("<p>some text<html>", true);
    EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
    // A call after the end changes nothing and answers FINISHED again.
    EXPECT_EQ(TContentGuess_Progress(&guess), TOVA_GUESS_FINISHED);
    // A full window counts as complete without the end of the content.
    fSettings.fWindow[TOVA_GUESS_WINDOW_MARKUP] = 8;
    // The body has 19 bytes, more than the window of 8, so both sniffs have all they will get and
    // settle on no type although the content goes on.
    fSettings.fWindow[TOVA_GUESS_WINDOW_SIGNATURE] = 8;
    TContentGuess_Init(&guess, &fSettings, Make({nullptr, "http://a/x", "plain text going on", 0, false}), -1, -1);
    TContentGuess_Progress(&guess);
    // The comparison relies on the order of the states, with those for the charset numbered after
    // those for the type.
    EXPECT_GE(guess.fState, TOVA_GUESS_CHARSET_START);
    EXPECT_EQ(guess.fDecidedType, -1);
}

TEST_F(Tova2ContentGuessTest, StopsWhenItsBudgetIsUsed)
{
    TovaTestClock::Set(1);
    TContentGuess guess;
    TContentGuess_Init(&guess, &fSettings, Make({nullptr, "http://a/x", "GIF89a....", 0, true}), -1, -1);
    // Set after the init, so that the small budget is the one in force.
    guess.fBudget = 1;
    EXPECT_EQ(TContentGuess_Progress(&guess), TOVA_GUESS_AGAIN);
    EXPECT_EQ(guess.fState, TOVA_GUESS_HEADER_TYPE);
    // Each call gets further even when its budget is used up at once, first to the header type and
    // then to the markup sniff, so a guess with a tiny budget still comes to its end.
    EXPECT_EQ(TContentGuess_Progress(&guess), TOVA_GUESS_AGAIN);
    EXPECT_EQ(guess.fState, TOVA_GUESS_MARKUP);
    EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
    EXPECT_EQ(guess.fDecidedType, TOVA_MIME_IMAGE_GIF);
    // An image needs no charset, so the charset steps are left out and the decided charset stays
    // -1.
    EXPECT_TRUE(guess.fFlags & TOVA_GUESS_NO_CHARSET);
    EXPECT_EQ(guess.fDecidedCharset, -1);
}

// What the charset hooks answer in a row of the table below.
struct TCharsetAnswers {
    // In fMeta and fGuessed -1 means that the hook finds nothing.
    int32_t fMeta;
    int32_t fGuessed;
    int32_t fConfidence;
};
// The hooks are plain functions and take no data of the test, so each row puts its answers here
// before it runs.
TCharsetAnswers gAnswers;

int32_t MetaHook(TContentGuess*, const char*, int32_t) { return gAnswers.fMeta; }
// The confidence is written even when the guess is -1, so the caller never reads an unset value.
int32_t GuessHook(TContentGuess*, const char*, int32_t, int32_t, int32_t* out_confidence)
{
    *out_confidence = gAnswers.fConfidence;
    return gAnswers.fGuessed;
}

TEST_F(Tova2ContentGuessTest, DecidesTheCharset)
{
    // Both hooks stay in place for all rows; a row switches one off by letting it answer -1.
    fSettings.fMetaCharset = MetaHook;
    fSettings.fCharsetGuess = GuessHook;
    const char* html = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
    const char* euc = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=EUC-JP\r\n\r\n";
    struct Row {
        const char* fName;
        const char* fHeader;
        TCharsetAnswers fAnswers;
        int32_t fExplicitCharset, fExplicitLangSet, fForcedCharset;
        std::string fBody;
        int32_t fCharset;
    };
    // Read together, the rows give the order of the sources. Meta is asked before the guess, and
    // the language set's default comes last. An explicit or forced charset overrides both: with
    // meta 1 and guess 2 the results are 30 and 4. An explicit language set turns to the guess
    // instead of meta, so 2 wins over 1 even at confidence 10.
    const Row rows[] = {
        {"the meta charset", html, {1, -1, 0}, -1, -1, -1, "<html>", 1},
        {"the meta charset decides before a guess runs", html, {1, 2, 100}, -1, -1, -1, "<html>", 1},
        {"the guess", html, {-1, 2, 40}, -1, -1, -1, "<html>", 2},
        {"nothing: the default of the header's language set", euc, {-1, -1, 0}, -1, -1, -1, "<html>", 1},
        {"nothing: the default of the browser's", html, {-1, -1, 0}, -1, -1, -1, "<html>", 1},
        {"an explicit charset", html, {1, 2, 100}, 30, -1, -1, "<html>", 30},
        {"the forced charset", html, {1, 2, 100}, -1, -1, 4, "<html>", 4},
        {"an explicit language set takes the guess", html, {1, 2, 10}, -1, 0, -1, "<html>", 2},
        {"an explicit language set without a guess", html, {1, -1, 0}, -1, 0, -1, "<html>", CharSet_LangSetDefault(0)},
        {"a byte-order mark", html, {-1, -1, 0}, -1, -1, -1, std::string("\xFE\xFF\0<\0h", 6), 31},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        gAnswers = row.fAnswers;
        // Written in every row, since the settings outlive it and a forced 4 would otherwise
        // decide the rows that follow.
        fSettings.fForcedCharset = row.fForcedCharset;
        TContentGuess guess;
        TContentGuess_Init(&guess, &fSettings, Make({row.fHeader, "http://a/", row.fBody, 0, true}),
                           row.fExplicitCharset, row.fExplicitLangSet);
        EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
        EXPECT_EQ(guess.fDecidedType, TOVA_MIME_TEXT_HTML);
        EXPECT_EQ(guess.fDecidedCharset, row.fCharset);
        // Once the guess is finished, the source charset is the decided one.
        EXPECT_EQ(TContentGuess_SourceCharset(&guess), row.fCharset);
    }
}

// Here the type is already known, and the guess is started at its charset states without passing
// through those for the type.
TEST_F(Tova2ContentGuessTest, ARunOfTheCharsetStatesAlone)
{
    gAnswers = {-1, TOVA_CHARSET_EUC_JP, 80};
    fSettings.fCharsetGuess = GuessHook;
    TContentGuess guess;
    TContentGuess_Init(&guess, &fSettings,
                       Make({"HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n", "http://a/",
                             "text", 0, true}),
                       -1, -1);
    // Before anything is decided the header's charset is the answer; the guess of EUC-JP replaces
    // it below.
    EXPECT_EQ(TContentGuess_SourceCharset(&guess), TOVA_CHARSET_US_ASCII);
    // The type must be stored before TContentGuess_StartCharset, as no type state runs that could
    // find it.
    TContent_StoreContentType(fContent, TOVA_MIME_TEXT_PLAIN, tova_true);
    TContentGuess_StartCharset(&guess);
    EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
    EXPECT_EQ(guess.fDecidedType, TOVA_MIME_TEXT_PLAIN);
    EXPECT_EQ(guess.fDecidedCharset, TOVA_CHARSET_EUC_JP);
    TCharSetContext converter{};
    TContentGuess_SetConverter(&guess, &converter);
    EXPECT_EQ(converter.fCurrent, TOVA_CHARSET_EUC_JP);
    // A type that is no text needs no charset.
    TContent_StoreContentType(fContent, TOVA_MIME_IMAGE_PNG, tova_true);
    TContentGuess_Init(&guess, &fSettings, fContent, -1, -1);
    TContentGuess_StartCharset(&guess);
    // One call is enough, because the stored image type ends the charset step at once. The guess
    // hook would still answer EUC-JP, so -1 shows that it was not used.
    EXPECT_EQ(TContentGuess_Progress(&guess), TOVA_GUESS_FINISHED);
    EXPECT_EQ(guess.fDecidedCharset, -1);
}

// Calls the sniff directly with the whole text. A type means found, -1 that the text holds none,
// and -2 that it ends too early to tell.
TEST_F(Tova2ContentGuessTest, TheBrowsersMarkupSniffReadsTokens)
{
    struct Row {
        const char* fText;
        int32_t fType;
        int32_t fMeta;
    };
    // "<ht" is cut inside a tag that may still become "<html", hence -2. HTML names match in
    // either case, while "<WML>" in capitals does not, and an end tag such as "</body>" proves
    // nothing. An XML declaration before "<html>" makes it XHTML.
    const Row rows[] = {
        {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<html>", TOVA_MIME_XHTML, TOVA_CHARSET_EUC_JP},
        {"<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"x\"><wml>", TOVA_MIME_WML, -1},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", TOVA_MIME_TEXT_HTML, -1},
        {"<!-- c --><p>x</p><Body>", TOVA_MIME_TEXT_HTML, -1},
        {"<HEAD>", TOVA_MIME_TEXT_HTML, -1},
        {"<WML>", -1, -1},
        {"<p>x</p>", -1, -1},
        {"<p>x</p><ht", -2, -1},
        {"</body><p>", -1, -1},
        {"<?xml version=\"1.0\" encoding=\"klingon\"?><x/>", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        TContentGuess guess;
        TContentGuess_Init(&guess, &fSettings, Make({nullptr, "http://a/", "", 0, true}), -1, -1);
        EXPECT_EQ(ContentGuess_TagTypeSniff(&guess, row.fText, int32_t(std::char_traits<char>::length(row.fText))),
                  row.fType);
        // The sniff also leaves the encoding of an XML declaration in the guess; an unknown name
        // such as "klingon" counts as none.
        EXPECT_EQ(guess.fMetaCharset, row.fMeta);
    }
}

// The hook reads the text by the decided type: meta tags for HTML, the declaration for XML, and
// nothing for plain text.
TEST_F(Tova2ContentGuessTest, TheBrowsersMetaCharsetReadsMetaTagsAndDeclarations)
{
    struct Row {
        const char* fText;
        int32_t fType;
        int32_t fCharset;
    };
    // A meta tag counts only if it has http-equiv next to its content, in either order, so the
    // third row gives -1. Of two that count the first wins: Shift_JIS, not utf-8.
    const Row rows[] = {
        {"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><meta http-equiv=x "
         "content=\"text/html; charset=utf-8\">",
         TOVA_MIME_TEXT_HTML, TOVA_CHARSET_SHIFT_JIS},
        {"<META content='text/html; charset=euc-jp' HTTP-EQUIV=x>", TOVA_MIME_TEXT_HTML, TOVA_CHARSET_EUC_JP},
        {"<meta content=\"text/html; charset=utf-8\"><p>", TOVA_MIME_TEXT_HTML, -1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>", TOVA_MIME_TEXT_XML, TOVA_CHARSET_UTF_8},
        {"<meta http-equiv=x content=\"text/html; charset=euc-jp\">", TOVA_MIME_TEXT_PLAIN, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fText);
        TContentGuess guess;
        TContentGuess_Init(&guess, &fSettings, Make({nullptr, "http://a/", "", 0, true}), -1, -1);
        // Set by hand because no guess runs here, and the hook depends on it.
        guess.fDecidedType = row.fType;
        EXPECT_EQ(ContentGuess_MetaCharsetHook(&guess, row.fText, int32_t(std::char_traits<char>::length(row.fText))),
                  row.fCharset);
    }
}

// Runs the real hooks through the whole guess: the markup sniff turns the plain header into HTML,
// and only then can the meta hook look for tags and find EUC-JP.
TEST_F(Tova2ContentGuessTest, AGuessWithTheBrowsersHooks)
{
    fSettings.fMarkupSniff = ContentGuess_TagTypeSniff;
    fSettings.fMetaCharset = ContentGuess_MetaCharsetHook;
    fSettings.fForcedLangSet = TOVA_I18N_LANGSET_JAPANESE;
    TContentGuess guess;
    TContentGuess_Init(&guess, &fSettings,
                       Make({"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", "http://a/",
                             "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">",
                             0, true}),
                       -1, -1);
    EXPECT_EQ(Run(&guess), TOVA_GUESS_FINISHED);
    EXPECT_EQ(guess.fDecidedType, TOVA_MIME_TEXT_HTML);
    EXPECT_EQ(guess.fDecidedCharset, TOVA_CHARSET_EUC_JP);
}

}  // namespace
