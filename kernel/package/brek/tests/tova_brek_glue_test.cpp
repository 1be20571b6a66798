// The operator package's host-side answers that need no started kernel: the
// automatic window opening, the PDF class's host procedures and the melody
// sound library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_pdf.h"
#include "package/brek/tova_browser_brek.h"
#include "sound/melodyhost/tests/fake_melody_library.h"
#include "htmlparse_support.h"
#include "sk3atx_host_test.h"
#include "sound/tonelib5zq/tl_api.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Checks the operator package's answers to its host: whether a window opening counts as automatic,
// which PDF messages are answered at once or queued, how a melody drives the sound library, and
// what launch text an anchor yields. The PDF and melody tests read results back from the globals
// gHeard and gFake, so these are reset before use. A sound library has to be accepted by
// SoundLib_UseEntry or SoundLib_Load before a melody can play. The launch tests parse a page on
// the started kernel's tank, find its anchor with FirstAnchor and compare the text written into
// their own buffer.
TEST(BrekAutoOpen, OnlyAnOpeningNoUserCausedCountsAsAutomatic)
{
    // A script's origin kinds: 1 a deferred script element, 2 a script
    // element, 3 an event's handler (the event above the low 12 bits), 4 a
    // script of another source, 5 a timer. Every request a script makes
    // carries the program bit.
    constexpr uint32_t kScript = TOVA_CONTENT_BY_PROGRAM;
    // For origin kind 3 the event decides and outweighs the program bit: 12 << 12 is event 12, a
    // load, and counts as automatic, while events 3 and 26 and the value 0 do not. An anchor's
    // request turns automatic only through the program bit.
    const struct {
        const char* name;
        int32_t code;
        int32_t sourceKind;
        int16_t originKind;
        int32_t originValue;
        uint32_t byFlags;
        int32_t automatic;
    } rows[] = {
        {"a followed link with a target", TOVA_BROWSER_CMD_OPENWINDOW, 2, TOVA_ORIGIN_ANCHOR, 0, 0, 0},
        {"a link the host gave, no origin", TOVA_BROWSER_CMD_OPENWINDOW, 2, 0, 0, 0, 0},
        {"a script with no event", TOVA_BROWSER_CMD_OPENWINDOW, 8, 0, 0, 0, 1},
        {"a script of no user event", TOVA_BROWSER_CMD_OPENWINDOW, 8, 4, 0, 0, 1},
        {"a timer's script", TOVA_BROWSER_CMD_OPENWINDOW, 8, 5, 0, kScript, 1},
        {"the page's script element", TOVA_BROWSER_CMD_OPENWINDOW, 8, 2, 0, kScript, 1},
        {"a deferred script element", TOVA_BROWSER_CMD_OPENWINDOW, 8, 1, 0, kScript, 1},
        {"a load handler's script", TOVA_BROWSER_CMD_OPENWINDOW, 8, 3, 12 << 12, kScript, 1},
        {"an unload handler's script", TOVA_BROWSER_CMD_OPENWINDOW, 8, 3, 13 << 12, kScript, 1},
        {"an error handler's script", TOVA_BROWSER_CMD_OPENWINDOW, 8, 3, 15 << 12, kScript, 1},
        {"a clicked item's script", TOVA_BROWSER_CMD_OPENWINDOW, 8, 3, 3 << 12, kScript, 0},
        {"a key's handler", TOVA_BROWSER_CMD_OPENWINDOW, 8, 3, 26 << 12, kScript, 0},
        {"an item event's handler", TOVA_BROWSER_CMD_OPENWINDOW, 8, 3, 0, 0, 0},
        {"a program's request", TOVA_BROWSER_CMD_OPENWINDOW, 2, TOVA_ORIGIN_ANCHOR, 0, TOVA_CONTENT_BY_PROGRAM, 1},
        {"another code", TOVA_BROWSER_CMD_LOAD, 8, 0, 0, TOVA_CONTENT_BY_PROGRAM, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserCommand command{};
        command.fType = row.code;
        // Filled for the row with another code too, so that row shows the command's type being
        // decisive, whatever the kind and the flags say.
        command.u.fOpenWindow.fKind = row.sourceKind;
        command.fOrigin.fKind = row.originKind;
        command.fOrigin.fValue = row.originValue;
        command.fByFlags = row.byFlags;
        EXPECT_EQ(TBrowserCommand_IsAutoOpen(&command), row.automatic);
    }
    EXPECT_EQ(TBrowserCommand_IsAutoOpen(nullptr), 0);
}

// hasData is kept apart from the text because a message without data and one with empty data would
// both leave an empty string.
struct HeardMessage {
    void* viewer;
    int32_t message;
    std::string data;
    bool hasData;
};
// A global, since the handler is given no user pointer through which a test could pass its own
// list.
std::vector<HeardMessage> gHeard;
// The data is copied by its length, because it need not end in a zero and is only looked at after
// the handler has returned.
void Hear(void* viewer, int32_t message, const void* data, int32_t length)
{
    gHeard.push_back(
        {viewer, message, data ? std::string(static_cast<const char*>(data), size_t(length)) : "", data != nullptr});
}

TEST(BrekPDFHost, ConfigureAndHelloAreAnsweredAtOnceTheRestWaitForTheUserInterface)
{
    auto browser = std::make_unique<TBrowser>();
    int wakes = 0;
    TBrowser_SetWakeUpCallback(browser.get(), [](void* count) { ++*static_cast<int*>(count); }, &wakes);
    TBrowser_BREK_PDFDropQueued(nullptr);
    gHeard.clear();

    TBrekPDFConfig config{};
    // The answer is written into the caller's own structure before the call returns, so nothing is
    // queued and no wake-up is needed.
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), nullptr, kBrekPDFMessage_Configure, &config, sizeof config), 0);
    EXPECT_EQ(config.fNMax, 0);
    EXPECT_EQ(config.fRMax, 204800);
    EXPECT_EQ(config.fPMax, 716800);
    EXPECT_EQ(config.fDMax, 2097152);
    EXPECT_EQ(config.fCache, 262144);
    EXPECT_EQ(config.fSoftLimit, 512000);
    EXPECT_EQ(config.fAbortAction, 1);
    EXPECT_EQ(config.fRangeRequest, 1);
    EXPECT_EQ(config.fPixelType, 1);
    EXPECT_EQ(config.fTimeSlice, 300);
    EXPECT_EQ(config.fRedrawDelay, 300);
    EXPECT_EQ(config.fPreference2, 3);
    EXPECT_EQ(config.fDebugBarWidth, 10);
    EXPECT_EQ(config.fDisplayFlags, 12u);
    EXPECT_GT(config.fScrollBarWidth, 0);
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), nullptr, kBrekPDFMessage_Hello, nullptr, 0), 0);
    EXPECT_EQ(wakes, 0) << "nothing waits";
    EXPECT_EQ(TBrowser_BREK_PDFHandleQueued(Hear), 0);

    // Only the addresses matter: they tell the two viewers apart in the queue.
    int viewerA = 0, viewerB = 0;
    char question[] = "password?";
    // Nine bytes, without the terminating zero; the length alone says where the data ends.
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), &viewerA, 7, question, 9), 0);
    question[0] = 'P';  // the queue keeps its own copy
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), &viewerB, 8, nullptr, 0), 0);
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), &viewerA, 9, "x", 1), 0);
    // One wake-up for each queued message, even when others are already waiting.
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(gHeard.empty()) << "handled later, on the user-interface thread";
    // The dropped message stands between the two of the other viewer, so taking it out must join
    // its neighbours: 7 and 9 remain, in that order.
    TBrowser_BREK_PDFDropQueued(&viewerB);
    EXPECT_EQ(TBrowser_BREK_PDFHandleQueued(Hear), 2);
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].viewer, &viewerA);
    EXPECT_EQ(gHeard[0].message, 7);
    EXPECT_EQ(gHeard[0].data, "password?");
    EXPECT_EQ(gHeard[1].message, 9);
    // Handling empties the queue, so a second round has nothing to return.
    EXPECT_EQ(TBrowser_BREK_PDFHandleQueued(Hear), 0);
    // A message queued after a drop reaches the handler: the queue's end was kept right.
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), &viewerA, 10, nullptr, 0), 0);
    // Nothing of this viewer is queued now. The drop passes over message 10 without removing it,
    // and message 11 must still be added behind it.
    TBrowser_BREK_PDFDropQueued(&viewerB);
    EXPECT_EQ(TBrowser_BREK_PDFMessageProc(browser.get(), &viewerA, 11, nullptr, 0), 0);
    EXPECT_EQ(TBrowser_BREK_PDFHandleQueued(Hear), 2);
    // The list was not cleared in between: two messages from the first round and two from this
    // one.
    ASSERT_EQ(gHeard.size(), 4u);
    EXPECT_EQ(gHeard[3].message, 11);
    EXPECT_FALSE(gHeard[3].hasData) << "a message without data is handed none";
    EXPECT_EQ(TBrowser_BREK_PDFWakeProc(browser.get()), 0);
    // Three messages at first, two more after the drop, and the direct wake-up make six.
    EXPECT_EQ(wakes, 6);
}

// Each test starts with a fresh fake and its table installed as the library, and ends with the
// library unloaded, so that no player or setting carries over into the next test.
class BrekSoundLib : public ::testing::Test {
protected:
    void SetUp() override
    {
        gFake = FakeSound{};
        api = FakeApi();
        ASSERT_TRUE(SoundLib_UseEntry(&api));
    }
    void TearDown() override { SoundLib_Unload(); }
    SoundLibraryQto5API api{};
    // Holds zero bytes and no terminator, so its length is always passed along with it.
    const char melody[8] = {'m', 'e', 'l', 'o', 0, 0, 0, 1};
};

TEST_F(BrekSoundLib, AMelodyPlaysItsLoopsAndStopsOnce)
{
    // The last argument is the number of plays, and the library is told the repeats after the
    // first: 3 becomes 2 and 1 becomes 0. A count of 0 becomes -1.
    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 3), 1);
    EXPECT_EQ(gFake.block[0], 168u);
    EXPECT_EQ(gFake.block[1], 2u) << "the library's capabilities";
    EXPECT_EQ(gFake.block[2], 3u);
    EXPECT_EQ(gFake.block[3], 5u);
    EXPECT_EQ(gFake.block[39], 200u) << "twice the library's last capability";
    float gain[2];
    // The block is an array of integers, so the two floats are copied out bit by bit; reading them
    // through a cast pointer would be undefined behaviour.
    std::memcpy(gain, &gFake.block[40], sizeof gain);
    EXPECT_EQ(gain[0], 1.0f);
    EXPECT_EQ(gain[1], 1.0f);
    EXPECT_EQ(gFake.loopValue, 2) << "two repeats after the first play";
    EXPECT_EQ(SoundLib_LoadState(), -1);
    SoundLib_PausePlayer();
    EXPECT_EQ(gFake.stops, 1);
    SoundLib_PausePlayer();
    EXPECT_EQ(gFake.stops, 1) << "a stopped player is not stopped again";
    SoundLib_ResumePlayer(0);
    EXPECT_EQ(gFake.plays, 1);
    SoundLib_ResumePlayer(1);
    EXPECT_EQ(gFake.plays, 2);
    // The resumed player is running again, so it is stopped a second time and then let go together
    // with its media.
    SoundLib_StopPlayer();
    EXPECT_EQ(gFake.stops, 2);
    EXPECT_EQ(gFake.freedPlayers, 1);
    EXPECT_EQ(gFake.freedMedia, 1);
    SoundLib_StopPlayer();
    EXPECT_EQ(gFake.freedPlayers, 1) << "nothing left to let go";

    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 0), 1);
    EXPECT_EQ(gFake.loopValue, -1) << "endless";
    // The endless melody's player is still held here; starting another melody lets it go first,
    // which raises the count from 1 to 2.
    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 1), 1);
    EXPECT_EQ(gFake.freedPlayers, 2) << "one player at a time";
    EXPECT_EQ(gFake.loopValue, 0);

    // A library that cannot tell its capabilities gets those it documents.
    gFake.capsFail = true;
    // Failing to learn the capabilities does not keep the melody from playing; fixed values take
    // the place of the 2, 3 and 5 seen above.
    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 1), 1);
    EXPECT_EQ(gFake.block[1], 4u);
    EXPECT_EQ(gFake.block[2], 4u);
    EXPECT_EQ(gFake.block[3], 8u);
    EXPECT_EQ(gFake.block[39], 256u);
}

TEST_F(BrekSoundLib, AMelodyOf3DSoundOrWithoutPlayerIsRefused)
{
    gFake.sources = 2;
    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 1), 0);
    // -2 is kept for this refusal. -1 is the value in other cases, after a successful play as
    // well, so it does not by itself mean a failure.
    EXPECT_EQ(SoundLib_LoadState(), -2);
    // The sources are checked before a player is created, but the media is open by then and has to
    // be let go on this path too.
    EXPECT_EQ(gFake.created, 0);
    EXPECT_EQ(gFake.freedMedia, 1);
    gFake.sources = 0;
    gFake.refusePlayer = true;
    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 1), 0);
    EXPECT_EQ(SoundLib_LoadState(), -1) << "refused for another reason";
    // The media is also let go when the player cannot be created, one more than after the refusal
    // above.
    EXPECT_EQ(gFake.freedMedia, 2);
    EXPECT_EQ(SoundLib_PlayMelody(nullptr, 8, 1), 0);
    // Players are allowed again, so the missing data alone accounts for the next refusal.
    gFake.refusePlayer = false;
    EXPECT_EQ(SoundLib_PlayMelody(melody, 0, 1), 0) << "no data";
    SoundLibraryQto5API other = api;
    // The player table's size is compared before the library is accepted. A refused table also
    // ends the use of the earlier one: the same melody no longer plays afterwards.
    other.player.size = 60;
    EXPECT_FALSE(SoundLib_UseEntry(&other));
    EXPECT_EQ(SoundLib_PlayMelody(melody, sizeof melody, 1), 0) << "no library";
}

// The current folder belongs to the whole process, so it is put back at the end. The checks are
// EXPECT, which lets a failed one still reach that line.
TEST(BrekSoundLibLoad, TheKernelsNameFindsTheLibraryUnderTheCurrentFolder)
{
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(NX_BIN_DIR);
    EXPECT_TRUE(SoundLib_Load(1)) << "Lib\\tonelib5.dll";
    EXPECT_FALSE(SoundLib_Load(0)) << "no Qto5Lib folder";
    // The name was found a moment ago from the other folder; an earlier success must not answer
    // for this one.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    EXPECT_FALSE(SoundLib_Load(1)) << "not under this folder";
    std::filesystem::current_path(before);
    SoundLib_Unload();
}

}  // namespace

namespace {

// The document's first anchor.
tova_pix FirstAnchor(TPageOutline* outline)
{
    // Stays nil when the walk meets no anchor, which is how a test sees that the anchor is gone.
    tova_pix found = tova_pix_nil;
    (void)TTree_Walk(
        &outline->fTree, TOVA_TREE_WALK_NODATA, TPageOutline_Root(outline),
        [](TTree*, tova_pix at, int32_t, void*, void* user) {
            // A result other than 0 ends the walk at this item, which becomes the one found.
            return TPageOutline_HTMLToken(static_cast<TPageOutline*>(user), at) == TOVA_HTML_TAG_A ? 1 : 0;
        },
        outline, &found);
    return found;
}

// A document parsed on the started kernel's tank.
class BrekLaunchLink : public BrowserTest {};

TEST_F(BrekLaunchLink, AnAnchorThePageTookAwayLaunchesNothing)
{
    HTMLParseHarness harness;
    ASSERT_TRUE(harness.Parse("<html><body><form><a nxjam=\"#app\" href=\"x.html\">go</a></form>"
                              "<object id=\"app\" data=\"app.jam\"><param name=\"n\" value=\"v\"></object>"
                              "</body></html>"));
    TPageOutline* outline = &harness.Doc()->fOutline;
    const tova_pix anchor = FirstAnchor(outline);
    ASSERT_NE(anchor, tova_pix_nil);
    char text[512];
    EXPECT_EQ(OperatorLink_LaunchText(outline, anchor, 0, text, int32_t(sizeof text)), kBrekAnchor_LaunchJam);
    EXPECT_NE(std::strstr(text, "app.jam"), nullptr);
    // Even an empty text needs a byte for its zero, so a room of 0 is a failure and not a cut
    // text.
    EXPECT_EQ(OperatorLink_LaunchText(outline, anchor, 0, text, 0), -1) << "no room for the text";

    // A click's script empties the form before the link's request is read:
    // the request still names the anchor, which the document no longer holds.
    const tova_pix form = TTree_Parent(&outline->fTree, anchor);
    TTree* tree = &outline->fTree;
    // The first child is fetched anew each time, because the item just deleted can no longer lead
    // to its sibling.
    for (tova_pix child = TTree_FirstChild(tree, form); child; child = TTree_FirstChild(tree, form))
        TPageOutline_DeleteItem(outline, child);
    ASSERT_EQ(FirstAnchor(outline), tova_pix_nil);
    // The same anchor value that launched before now gives -1: the item has to be checked against
    // the document before its attributes are read.
    EXPECT_EQ(OperatorLink_LaunchText(outline, anchor, 0, text, int32_t(sizeof text)), -1);
}

// An object's data and its parameters reach the host whole however long they
// are, where before each was cut at 1023 bytes.
TEST_F(BrekLaunchLink, LongValuesGoWhole)
{
    // Both values are well past 1023 bytes, so a cut at that length in either would show in the
    // comparison of the whole text.
    const std::string data = "x.jam?" + std::string(1500, 'd');
    const std::string value(1500, 'v');
    HTMLParseHarness harness;
    ASSERT_TRUE(harness.Parse("<html><body><a nxjam=\"#app\">go</a><object id=\"app\" data=\"" + data +
                              "\"><param name=\"p\" value=\"" + value + "\"></object></body></html>"));
    TPageOutline* outline = &harness.Doc()->fOutline;
    const tova_pix anchor = FirstAnchor(outline);
    ASSERT_NE(anchor, tova_pix_nil);
    std::vector<char> text(8192);
    ASSERT_EQ(OperatorLink_LaunchText(outline, anchor, 1, text.data(), int32_t(text.size())), kBrekAnchor_LaunchJam);
    // The parameters follow under their own heading, each after a space, and no line end closes
    // the last. An object without parameters gets no heading, and its text ends after the data
    // line.
    const std::string whole = "id:app\r\ndata:" + data + "\r\nParameters:\r\n p=" + value;
    EXPECT_EQ(std::string(text.data()), whole);

    // A room too small for it takes the text's beginning, its zero inside.
    for (const int32_t room : {1, 8, 1000}) {
        SCOPED_TRACE(room);
        // The filling shows a write beyond the room: the byte right after it must still be '#'.
        std::fill(text.begin(), text.end(), '#');
        ASSERT_EQ(OperatorLink_LaunchText(outline, anchor, 1, text.data(), room), kBrekAnchor_LaunchJam);
        // One byte of the room goes to the zero: a room of 1 gives an empty text, and 8 gives the
        // seven characters "id:app" and a carriage return.
        EXPECT_EQ(std::string(text.data()), whole.substr(0, size_t(room - 1)));
        EXPECT_EQ(text[size_t(room)], '#');
    }
}

// A long id finds its own object, not one whose id only begins the same, and
// the text names it whole.
TEST_F(BrekLaunchLink, LongIdsFindTheirOwnObject)
{
    // The two ids differ only in their last character, after 1100 equal ones. The wrong object
    // comes first in the page, so a shortened comparison would stop there and yield a.jam.
    const std::string shared(1100, 'i');
    HTMLParseHarness harness;
    ASSERT_TRUE(harness.Parse("<html><body><a nxjam=\"#" + shared + "b\">go</a><object id=\"" + shared +
                              "a\" data=\"a.jam\"></object><object id=\"" + shared +
                              "b\" data=\"b.jam\"></object></body></html>"));
    TPageOutline* outline = &harness.Doc()->fOutline;
    const tova_pix anchor = FirstAnchor(outline);
    ASSERT_NE(anchor, tova_pix_nil);
    std::vector<char> text(4096);
    ASSERT_EQ(OperatorLink_LaunchText(outline, anchor, 1, text.data(), int32_t(text.size())), kBrekAnchor_LaunchJam);
    EXPECT_EQ(std::string(text.data()), "id:" + shared + "b\r\ndata:b.jam\r\n");

    // An attribute without a value names no object, not even one of an empty id.
    ASSERT_TRUE(harness.Parse("<html><body><a nxjam nxlet=\"#app\">go</a><object id=\"\" data=\"e.jam\"></object>"
                              "<object id=\"app\" data=\"app.jam\"></object></body></html>"));
    // The harness has parsed another page, so the outline and the anchor are looked up again
    // instead of reusing those of the first.
    outline = &harness.Doc()->fOutline;
    // The nxjam attribute has no value and is passed over, so nxlet decides both the kind returned
    // and the object; e.jam with its empty id is not taken.
    ASSERT_EQ(OperatorLink_LaunchText(outline, FirstAnchor(outline), 1, text.data(), int32_t(text.size())),
              kBrekAnchor_LaunchLet);
    EXPECT_EQ(std::string(text.data()), "id:app\r\ndata:app.jam\r\n");
}

// A value is decoded into a block of the tank that goes again at once; when
// the decoder runs out of memory the value goes as written.
TEST_F(BrekLaunchLink, ADecodedValueKeepsNoMemoryAndWithoutMemoryGoesAsWritten)
{
    HTMLParseHarness harness;
    ASSERT_TRUE(harness.Parse("<html><body><a nxjam=\"#app\">go</a>"
                              "<object id=\"app\" data=\"a&amp;b\"></object></body></html>"));
    TPageOutline* outline = &harness.Doc()->fOutline;
    const tova_pix anchor = FirstAnchor(outline);
    ASSERT_NE(anchor, tova_pix_nil);
    // Four counters of the tank, compared together, so that a block, a fragment or a handle left
    // behind shows up as a difference.
    auto usage = [] {
        TTankUsage now{};
        tova_std_memory_debug_usage(&now);
        return std::vector<int32_t>{now.fRunBlocks, now.fFragments, now.fHandles, now.fLocated};
    };
    char text[512];
    // Taken after the parse and the search for the anchor, so that only what the launch text
    // itself uses can change it.
    const std::vector<int32_t> before = usage();
    ASSERT_EQ(OperatorLink_LaunchText(outline, anchor, 1, text, int32_t(sizeof text)), kBrekAnchor_LaunchJam);
    EXPECT_NE(std::strstr(text, "a&b\r\n"), nullptr) << text;
    EXPECT_EQ(usage(), before);

    bool asWritten = false;
    // Each round makes a later allocation fail. The loop ends at the first round that asks for
    // fewer than n, when each allocation has had its turn; 100 is only a bound.
    for (int n = 1; n < 100; ++n) {
        FailAllocationAt(n);
        const int32_t made = OperatorLink_LaunchText(outline, anchor, 1, text, int32_t(sizeof text));
        // Read before the failure is switched off, which in turn happens before the checks so that
        // they run undisturbed.
        const bool failed = AllocationFailureDelivered();
        FailAllocationAt(0);
        // Running out of memory never costs the launch itself: the kind is returned each time, and
        // only the value's spelling may differ.
        EXPECT_EQ(made, kBrekAnchor_LaunchJam) << n;
        EXPECT_EQ(usage(), before) << n;
        if (!failed)
            break;
        // Reached only in rounds where an allocation did fail. At least one of them has to show
        // the undecoded a&amp;b, or the fallback was never exercised.
        asWritten = asWritten || std::strstr(text, "a&amp;b\r\n") != nullptr;
    }
    EXPECT_TRUE(asWritten);
}

}  // namespace
