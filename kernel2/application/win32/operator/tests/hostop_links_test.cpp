// The operator client's link texts and the anchor events they go out with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "application/win32/operator/hostop_Links.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Holds one notice as the third service callback received it. The text goes into a std::string, so
// a test can read it after the callback has returned.
struct TEvent {
    int32_t fType;
    std::string fText;
};
// Filled by the notice callback installed in SetUp. A test that sends notices in a loop clears it
// at the start of each round, because the checks count the events of a single call.
std::vector<TEvent> gEvents;
struct TBox {
    std::string fText, fCaption;
    int32_t fFlags;
};
std::vector<TBox> gBoxes;
// The answer the message box callback gives. SetUp does not put it back, so a test that changes it
// has to restore 6 itself.
int32_t gBoxAnswer = 6;

class OperatorLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEvents.clear();
        gBoxes.clear();
        // Language 1 gives the English labels that most expected texts here are written in.
        // Setting it before each test also undoes a switch to 0 made by an earlier one.
        SetLabelLanguage(1);
        KernelHostCore_SetUserAgent("", nullptr);
        // The table is static so that the pointer handed over stays valid after SetUp returns,
        // while the test body runs. The lambdas capture nothing, which lets them convert to plain
        // function pointers, so they record into the namespace's globals.
        static const TKernelHostWndServices services{
            nullptr,
            [](void*, const char* text, const char* caption, int32_t flags) {
                gBoxes.push_back({text, caption, flags});
                return gBoxAnswer;
            },
            [](void*, int32_t type, const char* text) { gEvents.push_back({type, text}); }};
        KernelHostWnd_SetServices(&services);
    }
    void TearDown() override { KernelHostWnd_SetServices(nullptr); }
};

std::string MailText(const std::string& url)
{
    std::string out(kAnchorText_Capacity, '\0');
    const int32_t n = OperatorClient_MailText(url.data(), int32_t(url.size()), out.data(), int32_t(out.size()));
    return n < 0 ? "<none>" : out.substr(0, size_t(n));
}

TEST_F(OperatorLinksTest, MailTexts)
{
    const std::string sixty = std::string(48, 'a') + "@example.jp";  // 59 bytes
    const struct {
        // An address is cut at 50 bytes, a subject at 90 and a body at 30000, and the first of two
        // subjects wins. Subject and body each bring their own leading line break, so a text
        // without recipients starts with "\r\n". An escape that is cut short, such as the final
        // "%2", stays as it is written.
        std::string fURL, fText;
    } cases[] = {
        {"mailto:ann@example.jp?subject=Hi&body=Come%20by", "To:ann@example.jp\r\nSub:Hi\r\n\r\nBody:\r\nCome by"},
        {"MAILTO:?cc=ann@example.jp&bcc=bob@example.jp&subject=Hi&body=B", "\r\nSub:Hi\r\n\r\nBody:\r\nB"},
        {"mailto:a@x.jp?to=b@x.jp&cc=c@x.jp&to=d@x.jp", "To:a@x.jp, b@x.jp, d@x.jp, c@x.jp"},
        {"mailto:a@x.jp?to=b@x.jp&to=c@x.jp&to=d@x.jp&to=e@x.jp&to=f@x.jp", "To:a@x.jp, b@x.jp, c@x.jp, d@x.jp, e@x.jp"},
        {"mailto:" + sixty + "X", "To:" + sixty.substr(0, 50)},
        {"mailto:broken?to=@x.jp&to=a@b@c&to=ok@x.jp&subject=One&subject=Two", "To:ok@x.jp\r\nSub:One"},
        {"mailto:a@x.jp?subject=" + std::string(100, 's'), "To:a@x.jp\r\nSub:" + std::string(90, 's')},
        {"mailto:a@x.jp?body=" + std::string(30010, 'b'), "To:a@x.jp\r\n\r\nBody:\r\n" + std::string(30000, 'b')},
        {"mailto:a@x.jp?cc=1@x.jp&cc=2@x.jp&bcc=3@x.jp&cc=4@x.jp&cc=5@x.jp&cc=6@x.jp",
         "To:a@x.jp, 1@x.jp, 2@x.jp, 3@x.jp, 4@x.jp, 5@x.jp"},
        {"mailto:a@x.jp?body=one%0Atwo%2", "To:a@x.jp\r\n\r\nBody:\r\none\ntwo%2"},
        {"mailto:", ""},
        {"tel:123", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailText(c.fURL), c.fText) << c.fURL;
}

TEST_F(OperatorLinksTest, MailCutKeepsWholeCharacters)
{
    // 49 ASCII bytes, then a character whose second byte would be byte 51.
    const struct {
        // The first byte decides whether the character takes two bytes. The rows sit on the edges
        // of the lead byte ranges 0x81 to 0x9F and 0xE0 to 0xFC, while 0x80, 0xA0 and 0xFD lie
        // just outside them and count as single bytes.
        const char* fCharacter;
        // Address bytes expected to survive the cut: 49 when the character at the limit is dropped
        // as a whole, 50 when its first byte stands alone.
        size_t fKept;
    } cases[] = {{"\x81\x41", 49}, {"\x9F\x41", 49}, {"\xE0\x41", 49}, {"\xFC\x41", 49},
                 {"\x80\x41", 50}, {"\xA0\x41", 50}, {"\xFD\x41", 50}};
    for (const auto& c : cases) {
        // 40 letters and the 9 bytes of "@xx.jp.xx" make 49, so the character's first byte is byte
        // 50. The "z" brings the address to 52 bytes.
        const std::string address = std::string(40, 'a') + "@xx.jp.xx" + c.fCharacter + "z";
        // The lead byte is printed as a number, since the character itself may not be readable in
        // the test log.
        EXPECT_EQ(MailText("mailto:" + address), "To:" + address.substr(0, c.fKept)) << int(uint8_t(c.fCharacter[0]));
    }    // A character that ends at byte 50 is kept whole.
    // Here 39 + 9 = 48, so the two-byte character fills bytes 49 and 50 and the cut falls right
    // behind it.
    const std::string ending = std::string(39, 'a') + "@xx.jp.xx" + "\x82\xA1" + "zz";
    EXPECT_EQ(MailText("mailto:" + ending), "To:" + ending.substr(0, 50));
}

TEST_F(OperatorLinksTest, TextsKeepRoomForTheirEnd)
{
    char out[32];
    // "To:a@x.jp" and "Phone number:0123" are 9 and 17 bytes: one more is needed for the NUL.
    EXPECT_EQ(OperatorClient_MailText("mailto:a@x.jp", 13, out, 9), -1);
    // The capacity counts the NUL but the result does not: a buffer of 10 returns 9.
    EXPECT_EQ(OperatorClient_MailText("mailto:a@x.jp", 13, out, 10), 9);
    EXPECT_EQ(OperatorClient_TelText("tel:0123", 8, 0, out, 17), -1);
    EXPECT_EQ(OperatorClient_TelText("tel:0123", 8, 0, out, 18), 17);
    // The buffer would be large enough here, so the refusal comes from the scheme.
    EXPECT_EQ(OperatorClient_TelText("http://x/", 9, 0, out, 32), -1);
}

TEST_F(OperatorLinksTest, JapaneseLabels)
{
    // The next test is not affected, because SetUp selects language 1 again.
    SetLabelLanguage(0);
    // Only the label words change with the language. The colon, the line break and the values stay
    // as in English. The label bytes are written as escapes, so they do not depend on the encoding
    // of this source file.
    EXPECT_EQ(MailText("mailto:a@x.jp?subject=S"), "\x88\xB6\x90\xE6:a@x.jp\r\n\x91\xE8\x96\xBC:S");
}

TEST_F(OperatorLinksTest, TelAndMailNotices)
{
    const struct {
        const char* fURL;
        // With 1 the number ends at the '?', with 0 the query stays in the text: the same link
        // gives "0312345678" in the first row and "0312345678?call=1" in the second.
        int32_t fValue;
        int32_t fType;
        const char* fText;
    } cases[] = {
        {"tel:0312345678?call=1", 1, kAnchorEvent_Tel, "Phone number:0312345678"},
        {"tel:0312345678?call=1", 0, kAnchorEvent_Tel, "Phone number:0312345678?call=1"},
        {"Tel-AV:0901111?x", 1, kAnchorEvent_TelAV, "Phone number:0901111"},
        {"mailto:a@x.jp", 0, kAnchorEvent_Mail, "To:a@x.jp"},
    };
    for (const auto& c : cases) {
        gEvents.clear();
        EXPECT_TRUE(OperatorClient_NotifyTelMail(c.fURL, int32_t(std::strlen(c.fURL)), c.fValue));
        // ASSERT leaves the test here if no event came, before gEvents[0] would read an empty
        // vector.
        ASSERT_EQ(gEvents.size(), 1u) << c.fURL;
        EXPECT_EQ(gEvents[0].fType, c.fType) << c.fURL;
        EXPECT_EQ(gEvents[0].fText, c.fText) << c.fURL;
    }
    // Drops the last case's event, so that the final check sees just what the refused links sent.
    // Setting the lower-case bit 0x20 on every byte would turn 0x1A into ':' (0x3A) and 0x0D into
    // '-' (0x2D), and these links would then match. The literals are split because a hex escape
    // would otherwise swallow the digits or letters after it.
    gEvents.clear();
    // Only letters fold: a control byte is no ':' and no '-'.
    for (const char* other : {"http://x/", "tel\x1A" "0123", "tel\x0D" "av:0123", "mailto\x1A" "a@x.jp"})
        EXPECT_FALSE(OperatorClient_NotifyTelMail(other, int32_t(std::strlen(other)), 0)) << other;
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(OperatorLinksTest, WebURLs)
{
    for (const char* url : {"http://a/", "HTTPS://a/", "file://c/x.html"})
        EXPECT_TRUE(OperatorClient_IsWebURL(url, int32_t(std::strlen(url)))) << url;
    // "http:/a" and "file:c" show that the scheme name alone is not enough: both slashes have to
    // follow. The empty string is passed with length 0.
    for (const char* url : {"http:/a", "ftp://a/", "mailto:a@b", "file:c", ""})
        EXPECT_FALSE(OperatorClient_IsWebURL(url, int32_t(std::strlen(url)))) << url;
}

// The empty value of "debug" is deliberate input: such a parameter is listed as " debug", without
// an equals sign.
const TOperatorParam kJamParams[] = {{"mode", "full"}, {"debug", ""}};
const TOperatorObject kJamObject = {"http://x.jp/app.jar", kJamParams, 2};
// Without parameters the launch text stops after the data line and has no "Parameters:" heading.
const TOperatorObject kBareObject = {"http://x.jp/let.jar", nullptr, 0};
// Has parameters but no data, and an object without data cannot be launched, so the search passes
// over it.
const TOperatorObject kNoData = {nullptr, kJamParams, 2};

TEST_F(OperatorLinksTest, LaunchTexts)
{
    const TOperatorAttribute jam[] = {{"nxjam", "#app1", &kJamObject}};
    // The nxjam entry comes first but has no data, so nxlet is chosen. Its id has no '#' to strip
    // and appears unchanged, while "#app1" becomes "app1".
    const TOperatorAttribute letAfterEmptyJam[] = {{"nxjam", "#none", &kNoData}, {"nxlet", "let2", &kBareObject}};
    const TOperatorAttribute staOnly[] = {{"nxsta", "#sta", &kBareObject}};
    // Neither entry can be launched: nxjam has no object, and href is not a launch attribute
    // although its object is complete.
    const TOperatorAttribute missing[] = {{"nxjam", "#gone", nullptr}, {"href", "#x", &kJamObject}};
    const struct {
        TOperatorAnchor fAnchor;
        // Serves as both the expected return value and the expected event type. 0 means that
        // nothing was launched and no notice went out.
        int32_t fType;
        const char* fText;
    } cases[] = {
        {{jam, 1}, kAnchorEvent_LaunchJam,
         "id:app1\r\ndata:http://x.jp/app.jar\r\nParameters:\r\n mode=full\r\n debug"},
        {{letAfterEmptyJam, 2}, kAnchorEvent_LaunchLet, "id:let2\r\ndata:http://x.jp/let.jar\r\n"},
        {{staOnly, 1}, kAnchorEvent_LaunchSta, "id:sta\r\ndata:http://x.jp/let.jar\r\n"},
        {{missing, 2}, 0, ""},
    };
    for (const auto& c : cases) {
        gEvents.clear();
        EXPECT_EQ(OperatorClient_NotifyLaunch(&c.fAnchor), c.fType) << c.fText;
        if (c.fType == 0) {
            EXPECT_TRUE(gEvents.empty());
            continue;
        }
        ASSERT_EQ(gEvents.size(), 1u) << c.fText;
        EXPECT_EQ(gEvents[0].fType, c.fType);
        EXPECT_EQ(gEvents[0].fText, c.fText);
    }
}

TEST_F(OperatorLinksTest, LaunchApplicationStopsAfterObjectWithParameters)
{
    // nxsta's object has no parameters, so the walk goes on to nxjam, whose
    // has: two notices, each of the object the notice itself picks (nxjam's).
    const TOperatorAttribute both[] = {
        {"nxsta", "#s", &kBareObject}, {"nxjam", "#j", &kJamObject}, {"nxlet", "#l", &kBareObject}};
    const TOperatorAnchor anchor = {both, 3};
    EXPECT_EQ(OperatorClient_LaunchApplication(&anchor), 0);
    // The trace is one notice for nxsta, one for nxjam, then the stop. A third event would mean
    // that the walk had gone on to nxlet.
    ASSERT_EQ(gEvents.size(), 2u);
    for (const TEvent& event : gEvents)
        EXPECT_EQ(event.fType, kAnchorEvent_LaunchJam);
}

TEST_F(OperatorLinksTest, ResetLink)
{
    const TOperatorParam params[] = {
        {"url1", "http://a/"}, {"BODYtext", "hello"}, {"body", "second"}, {"url2", "http://b/"}};
    const TOperatorObject object = {"data", params, 4};
    const TOperatorAttribute attrs[] = {{"nxrst", "#ir", &object}};
    const TOperatorAnchor anchor = {attrs, 1};
    tova_bool body = tova_false;
    OperatorClient_NotifyResetLink(&anchor, &body);
    EXPECT_TRUE(body);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].fType, kAnchorEvent_Reset);
    EXPECT_EQ(gEvents[0].fText, "id:ir\r\nbody:hello\r\nurl:http://b/");

    gEvents.clear();
    // The same array with a count of 1 shows just "url1", so there is no body. A reset link
    // without one sends no notice, even though it has a url.
    const TOperatorObject noBody = {"data", params, 1};
    const TOperatorAttribute noBodyAttrs[] = {{"nxrst", "#ir", &noBody}};
    const TOperatorAnchor without = {noBodyAttrs, 1};
    // body still holds true from the first call, so the check below proves that the call writes
    // false and does not merely leave the flag alone.
    OperatorClient_NotifyResetLink(&without, &body);
    EXPECT_FALSE(body);
    EXPECT_TRUE(gEvents.empty());
}

std::string StreamText(const TOperatorParam* params, int32_t count, bool english)
{
    // Set on each call, so one test can ask for both languages in turn.
    SetLabelLanguage(english ? 1 : 0);
    const TOperatorObject object = {"rtsp://v/clip.3gp", params, count};
    const TOperatorAttribute attrs[] = {{"href", "#clip", &object}};
    const TOperatorAnchor anchor = {attrs, 1};
    char out[1024];
    const int32_t n = OperatorClient_StreamText(&anchor, out, int32_t(sizeof(out)));
    return n < 0 ? "<none>" : std::string(out, size_t(n));
}

TEST_F(OperatorLinksTest, StreamTexts)
{
    // An empty "Stream-Type" is enough for the "Streaming" line. Of the two counts the later one
    // is used, giving "3times".
    const TOperatorParam all[] = {{"Stream-Type", ""}, {"count", "1"}, {"count", "3"},
                                  {"period", "2007/12/31"}, {"start", "2007/01/01"}, {"span", "30"}};
    EXPECT_EQ(StreamText(all, 6, true),
              "id:clip\r\ndata:rtsp://v/clip.3gp\r\nStreaming\r\nNumber of times to play:3times\r\n"
              "Expiration:till 2007/12/31\r\nPeriod of play limit:30days from 2007/01/01\r\n");
    // The two languages order the play limit differently: English puts the span before the start
    // ("30days from 2007/01/01"), while here S comes before N. There is no stream type, so that
    // line is missing.
    const TOperatorParam dates[] = {{"period", "P"}, {"start", "S"}, {"span", "N"}};
    EXPECT_EQ(StreamText(dates, 3, false),
              "id:clip\r\ndata:rtsp://v/clip.3gp\r\n\x8D\xC4\x90\xB6\x90\xA7\x8C\xC0\x8A\xFA\x8C\xC0:P\x82\xDC\x82\xC5\r\n"
              "\x8D\xC4\x90\xB6\x8A\xFA\x8A\xD4\x90\xA7\x8C\xC0:S\x82\xA9\x82\xE7N\x93\xFA\x8A\xD4\r\n");
    // A start without a span, and names that only begin like the known ones.
    const TOperatorParam partial[] = {{"start", "S"}, {"counts", "9"}};
    // The limit line needs both start and span, so it is left out. "counts" is ignored because
    // names must match in full here, unlike the prefixes of a reset link.
    EXPECT_EQ(StreamText(partial, 2, true), "id:clip\r\ndata:rtsp://v/clip.3gp\r\n");
}

TEST_F(OperatorLinksTest, MovieNotice)
{
    // The value is matched by its beginning, so "freely" counts as free.
    const TOperatorParam freeMovie[] = {{"movie", "freely"}};
    // The first "movie" parameter decides: after "paid" the later "free" has no effect.
    const TOperatorParam paidMovie[] = {{"movie", "paid"}, {"movie", "free"}};
    const struct {
        TOperatorObject fObject;
        const char* fText;
    } cases[] = {
        {{"d", freeMovie, 1}, "id:face\r\nThis Faceline movie can be redistributed\r\n"},
        {{"d", paidMovie, 2}, "id:face\r\n"},
        {{"d", nullptr, 0}, "id:face\r\n"},
    };
    for (const auto& c : cases) {
        gEvents.clear();
        const TOperatorAttribute attrs[] = {{"href", "#face", &c.fObject}};
        const TOperatorAnchor anchor = {attrs, 1};
        EXPECT_EQ(OperatorClient_NotifyMovie(&anchor), 0);
        // The notice goes out whether or not the movie is free. The only difference is the extra
        // line in its text.
        ASSERT_EQ(gEvents.size(), 1u);
        EXPECT_EQ(gEvents[0].fType, kAnchorEvent_Movie);
        EXPECT_EQ(gEvents[0].fText, c.fText);
    }
}

TEST_F(OperatorLinksTest, TerminalInfoTexts)
{
    // 13 + 120 + 1 = 134 bytes. Without the last byte and with the 6 bytes of ";ser1)" that makes
    // 139, which is cut to 127 although the buffer holds 256. The cut falls within the main text,
    // so nothing of the item is left.
    const std::string longMain = "Browser/2.0 (" + std::string(120, 'c') + ")";
    const struct {
        std::string fMain;
        // The item replaces the last character of the main text, whatever that is, and closes with
        // its own ')'. That is why "U" and an empty text both give ";ser1)". With a null item the
        // main text stays as it is.
        const char* fItem;
        std::string fText;
    } cases[] = {
        {"Browser/2.0 (c100;TB)", "ser0123456789", "Browser/2.0 (c100;TB;ser0123456789)"},
        {"Browser/2.0 (c100)", nullptr, "Browser/2.0 (c100)"},
        {"", "ser1", ";ser1)"},
        {"U", "ser1", ";ser1)"},
        {longMain, "ser1", (longMain.substr(0, longMain.size() - 1) + ";ser1)").substr(0, 127)},
    };
    for (const auto& c : cases) {
        char out[256];
        const int32_t n = OperatorClient_TerminalInfoText(c.fMain.c_str(), c.fItem, out, int32_t(sizeof(out)));
        EXPECT_EQ(std::string(out, size_t(n < 0 ? 0 : n)), c.fText) << c.fMain;
    }
}

TEST_F(OperatorLinksTest, TextsThatDoNotFitAreRefused)
{
    const TOperatorParam params[] = {{"body", "hello"}, {"count", "3"}};
    const TOperatorObject object = {"http://x.jp/app.jar", params, 2};
    // One anchor serves every composer below: nxjam for the launch text, nxrst for the reset link,
    // href for stream and movie. A refusal can therefore come from the capacity alone.
    const TOperatorAttribute attrs[] = {{"nxjam", "#app", &object}, {"nxrst", "#ir", &object}, {"href", "#v", &object}};
    const TOperatorAnchor anchor = {attrs, 3};
    for (const int32_t capacity : {0, 5}) {
        char out[16] = "untouched";
        tova_bool body = tova_false;
        const char* url = "tel:0123456789";
        EXPECT_EQ(OperatorClient_TelText(url, 14, 0, out, capacity), -1) << capacity;
        EXPECT_EQ(OperatorClient_MailText("mailto:a@x.jp", 13, out, capacity), -1) << capacity;
        // A launch text reports refusal as 0, its value for no event, where the other composers
        // return -1.
        EXPECT_EQ(OperatorClient_LaunchText(&anchor, out, capacity), 0) << capacity;
        EXPECT_EQ(OperatorClient_ResetLinkText(&anchor, out, capacity, &body), -1) << capacity;
        EXPECT_EQ(OperatorClient_StreamText(&anchor, out, capacity), -1) << capacity;
        EXPECT_EQ(OperatorClient_MovieText(&anchor, out, capacity), -1) << capacity;
        EXPECT_EQ(OperatorClient_TerminalInfoText("Browser/2.0 (c100)", "ser1", out, capacity), -1) << capacity;
        // With no capacity not even a NUL may be written. With 5, whatever was written has to end
        // inside those five bytes: the initial "untouched" is 9 long and would fail the check.
        if (capacity == 0)
            EXPECT_STREQ(out, "untouched");
        else
            EXPECT_LT(std::strlen(out), 5u);
    }
    // Without a buffer nothing is written either.
    EXPECT_EQ(OperatorClient_MovieText(&anchor, nullptr, 16), -1);
    EXPECT_EQ(OperatorClient_TerminalInfoText("UA", nullptr, nullptr, 16), -1);
}

TEST_F(OperatorLinksTest, ConfirmSendTerminalInfo)
{
    KernelHostCore_SetUserAgent("Browser/2.0 (c100)", "ser9");
    const struct {
        int32_t fAnswer;
        int32_t fResult;
        // 6 sends the joined text. 7 still returns 1, but with an empty text. 2 returns 0, also
        // with an empty text, so a caller has to look at both the result and the text.
        const char* fText;
    } cases[] = {{6, 1, "Browser/2.0 (c100;ser9)"}, {7, 1, ""}, {2, 0, ""}};
    for (const auto& c : cases) {
        gBoxAnswer = c.fAnswer;
        gBoxes.clear();
        // The stale content shows that the buffer is emptied for the answers that send nothing.
        char out[128] = "stale";
        EXPECT_EQ(OperatorClient_ConfirmSendTerminalInfo(out, int32_t(sizeof(out))), c.fResult);
        EXPECT_STREQ(out, c.fText);
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].fText, "Are you sure you want to send the mobile phone information?");
        EXPECT_EQ(gBoxes[0].fCaption, "RUV");
        EXPECT_EQ(gBoxes[0].fFlags, 4);
    }
    gBoxAnswer = 6;
}

}  // namespace

// The oldest handsets' composer: five recipients of all kinds together, each
// with only the bytes an address may hold, and no recipients without a "to".
// The composer reads the escaped address from the kernel's memory.
class OldestMailLinksTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base comes first because it sets up the memory this composer reads from. TearDown
        // goes the opposite way.
        Tova2MemoryTest::SetUp();
        SetLabelLanguage(1);
        OperatorClient_UseOldestMailLinks(1);
    }
    void TearDown() override
    {
        // The switch outlives the fixture, so leaving it on would give later mail tests the wrong
        // composer.
        OperatorClient_UseOldestMailLinks(0);
        Tova2MemoryTest::TearDown();
    }
};

TEST_F(OldestMailLinksTest, MailTexts)
{
    const std::string sixty = std::string(49, 'a') + "@example.jp";  // 60 bytes
    // Compared with the newer composer, "broken" is accepted without an '@', while "a(b)@x" is
    // refused for its brackets. One "to" and four copies already make five, so 5@x is dropped. A
    // plus sign stays a plus, and "%2B" becomes one too.
    const struct {
        std::string fURL, fText;
    } cases[] = {
        {"mailto:1@x,2@x,3@x,4@x,5@x,6@x,7@x", "To:1@x, 2@x, 3@x, 4@x, 5@x"},
        {"mailto:a@x?cc=1@x&cc=2@x&bcc=3@x&cc=4@x&cc=5@x", "To:a@x, 1@x, 2@x, 3@x, 4@x"},
        {"mailto:a@x?to=b@x&cc=c@x&to=d@x", "To:a@x, b@x, d@x, c@x"},
        {"mailto:" + sixty, "To:" + sixty.substr(0, 50)},
        {"mailto:?cc=a@x&subject=S&body=B", "\r\nSub:S\r\n\r\nBody:\r\nB"},
        {"mailto:a(b)@x,c@x", "To:c@x"},
        {"mailto:broken?subject=S&subject=T&body=B&body=C", "To:broken\r\nSub:S\r\n\r\nBody:\r\nB"},
        {"mailto:a@x?subject=a%20b%2Bc+d", "To:a@x\r\nSub:a b+c+d"},
        {"mailto:a@x?subject=" + std::string(100, 's'), "To:a@x\r\nSub:" + std::string(90, 's')},
        {"mailto:a@x?body=" + std::string(30010, 'b'), "To:a@x\r\n\r\nBody:\r\n" + std::string(30000, 'b')},
        {"MAILTO:a@x", "To:a@x"},
        {"mailto:", ""},
        {"tel:123", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailText(c.fURL), c.fText) << c.fURL;
    char out[10];
    EXPECT_EQ(OperatorClient_MailText("mailto:a@x.jp", 13, out, 9), -1);
    EXPECT_EQ(OperatorClient_MailText("mailto:a@x.jp", 13, out, 10), 9);
    EXPECT_EQ(OperatorClient_MailLinkText(tova_vhandle_nil, out, 10), -1) << "no address: no text";
    // The link that gave five recipients above now gives six: one "to" address plus five copies.
    OperatorClient_UseOldestMailLinks(0);
    EXPECT_EQ(MailText("mailto:a@x?cc=1@x&cc=2@x&bcc=3@x&cc=4@x&cc=5@x"), "To:a@x, 1@x, 2@x, 3@x, 4@x, 5@x")
        << "the master counts copies apart";
}
