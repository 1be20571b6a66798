// The FlashTiny plug-in over the outside player: its class in the plug-in
// host, an embed that makes an instance, takes its parameters, loads and
// draws its movie, passes keys and pointer input, and the browser's
// animation control and player services acting on the first instance.
#include "tova/libwww/layout/tests/tova_editor_draw_fixture.h"

#include <string>
#include <vector>

#include <optional>

#include "kernel/generation.h"
#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "outside/flashlite3/flashlite3.h"
#include "outside/flashlite3/tests/swf_writer.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"
#include "tova/libwww/nsplugin/tova_nsplugin_stream.h"

#include "../tova_browser_brek2_flash.h"
#include "../tova_flashlite_fi.h"
#include "../tova_npp_ft_neighbours.h"

namespace {

using namespace tova2;

// The content types the fixture's handler table is set up with. The count in kMIME has to match
// this array.
const char* const kTypes[] = {"text/html", "application/x-shockwave-flash"};
const TMIMERegistry kMIME{kTypes, 2, nullptr};

// What the host saw: notifications, fills and pixel-map draws, requests.
struct HostLog {
    // Kept in order of arrival; tests compare the last code or the whole list, so an added notice
    // shows up.
    std::vector<int32_t> fNotices;
    std::vector<std::pair<TRect, uint32_t>> fFills;
    std::vector<uint16_t> fDrawnPixels;  // the first pixel of each map drawn
    std::vector<std::string> fRequests;
    int32_t fInvalidates = 0;
};
// Global because the host procedures are plain functions with no argument that could carry a log.
// SetUp empties it before each test.
HostLog gHost;

void Notice(int32_t code) { gHost.fNotices.push_back(code); }
// No real window is made: the fixed values only give the plug-in host something nonzero to keep.
intptr_t MakeWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange* exchange)
{
    exchange->fWindowValue = 0x5150;
    return 0x77;
}
void ShowWindow(intptr_t, tova_bool) {}
void ReleaseWindow(intptr_t) {}
// The rectangle is copied out of the caller's pointer, so the log stays valid after the call
// returns.
intptr_t Fill(intptr_t, intptr_t, const void* rect, uint32_t colour)
{
    gHost.fFills.emplace_back(*static_cast<const TRect*>(rect), colour);
    return 1;
}
// One pixel is enough because the test movies have a single background colour and draw nothing on
// it. It is read as 16 bits, between lock and unlock.
intptr_t DrawMap(intptr_t, intptr_t, const void* map, const void*, int32_t, int32_t)
{
    const auto* m = static_cast<const TWWWPixelMap*>(map);
    const auto* pixels = static_cast<const uint16_t*>(TWWWPixelMap_LockPixel(m, nullptr, nullptr));
    gHost.fDrawnPixels.push_back(pixels[0]);
    TWWWPixelMap_UnlockPixel(m);
    return 1;
}
intptr_t Invalidate(intptr_t, const void*)
{
    ++gHost.fInvalidates;
    return 1;
}
intptr_t Update(intptr_t) { return 1; }
// The entries are matched by position, so their order must follow the members of
// TNSPluginEmbedProcs.
const TNSPluginEmbedProcs kEmbed{MakeWindow, ShowWindow, nullptr,  ReleaseWindow, nullptr, nullptr,
                                 Fill,       DrawMap,    Invalidate, Update,       nullptr, nullptr};

NPError Requested(NPP, const char* url, const char* target, uint32_t length, const char*)
{
    gHost.fRequests.push_back(std::string(url) + " " + (target ? target : "(stream)") + " " +
                              std::to_string(length));
    return NPERR_NO_ERROR;
}

// Builds a minimal movie: one background tag, a ShowFrame tag per frame and the end tag, so three
// frames make five tags. The background comes first so that it holds from the first frame on.
std::string Movie(int frames, uint32_t background)
{
    swf_writer::Movie m;
    m.fTags.push_back(swf_writer::Background(background));
    for (int i = 0; i < frames; ++i) m.fTags.push_back(swf_writer::ShowFrame());
    m.fTags.push_back(swf_writer::End());
    return swf_writer::Write(m, false);
}

// Fixture that wires the plug-in to recording host procedures and a test clock. A test usually
// calls Embed to make the instance, Feed to stream a movie in, and Step to let the timer run; it
// then looks at the instance data, the player's state and gHost.
class FlashTinyTest : public EditorDrawTest {
protected:
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        gHost = HostLog{};
        // The clock starts at a known time and moves only when Step advances it, so timer
        // intervals can be checked exactly.
        TovaTestClock::Set(0);
        ASSERT_TRUE(fHandlers.SetUp(&kMIME, &fBrowser));
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, &fBrowser));
        // Links the browser back to the fixture's registry; the browser-level calls in the tests
        // are given the browser and no registry.
        fBrowser.fNSPlugin = &fRegistry;
        // These procedures are set for the whole process and not for one registry, which is why
        // TearDown puts null back.
        TNSPlugin_SetEmbedProcs(&kEmbed);
        TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
        TNPNFunc_SetRequestProc(Requested);
        fParam.fFirst = 4;
        fParam.fSecond = 10;
        fParam.fEvent = Notice;
        // Answers the same size whatever setting is asked for. The pool test later finds the
        // allocator asked for exactly 0x20000 bytes.
        fParam.fSetting = [](int32_t) { return int32_t(0x20000); };
        fPane->fContentURL = "http://example.com/page.html";
        fPane->fBrowser = &fBrowser;
        L().fHasDocument = tova_true;
        // While this bit is set the layout can tell an embed's area; the placeholder test clears
        // it to lose the frame.
        L().fFlag |= 0x40;
        L().fViewWidth = 240;
        L().fViewHeight = 320;
        fBlock = Block(fRoot, TRect{0, 0, 200, 100});
        fPara = Paragraph(fBlock, 0, 0, 190);
    }
    void TearDown() override
    {
        // The instance goes first, while its registry and host procedures are still there. A test
        // that destroys its own instance must set fInstance to nil, or it would be destroyed again
        // here.
        if (fInstance) TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNPNFunc_SetRequestProc(nullptr);
        TNSPlugin_SetStartRequestProc(nullptr);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        fHandlers.TearDown();
        EditorDrawTest::TearDown();
    }
    // An embed of the animation at (0, top) of the page, 120 x 80.
    TFlashTinyPData* Embed(std::vector<std::pair<const char*, const char*>> args, bool laidOut = true, int32_t top = 0)
    {
        // Registers the class on the first call only, so a test may embed several times. 29 is the
        // length of "application/x-shockwave-flash".
        if (!TNSPlugin_FindClassByMIMEType(&fRegistry, kFlashTiny_MIMEType, 29)) {
            EXPECT_TRUE(FlashTiny_RegisterClass(&fRegistry, &fParam));
        }
        TNSPluginEmbedParams p{};
        p.fType = kFlashTiny_MIMEType;
        p.fWidth = 120;
        p.fHeight = 80;
        p.fCount = int16_t(args.size());
        // One buffer holds all names and values with their terminators: "src" and "intro.swf" need
        // 3 + 9 + 2 = 14 bytes. Starting at 1 keeps the size above zero for an embed without
        // parameters.
        int32_t bytes = 1;
        for (auto& [n, v] : args) bytes += int32_t(std::strlen(n) + std::strlen(v) + 2);
        p.fBuffer = tova2::tova_std_handle_alloc(bytes);
        // One entry more than there are parameters, so that an empty list still asks for a nonzero
        // size.
        p.fNames = static_cast<char**>(tova2::tova_std_memory_alloc(int32_t(sizeof(char*) * (args.size() + 1))));
        p.fValues = static_cast<char**>(tova2::tova_std_memory_alloc(int32_t(sizeof(char*) * (args.size() + 1))));
        if (!p.fBuffer || !p.fNames || !p.fValues) {  // only while allocations are made to fail
            if (p.fBuffer) tova2::tova_std_handle_free(p.fBuffer);
            if (p.fNames) tova2::tova_std_memory_free(p.fNames);
            if (p.fValues) tova2::tova_std_memory_free(p.fValues);
            return nullptr;
        }
        // The handle stays locked through TNSPlugin_NewInstance, because fNames and fValues point
        // into its memory.
        char* at = static_cast<char*>(tova2::tova_std_handle_lock(p.fBuffer));
        for (size_t i = 0; i < args.size(); ++i) {
            // strcpy returns its destination, which becomes the stored pointer; the next line
            // steps past the text and its terminator.
            p.fNames[i] = std::strcpy(at, args[i].first);
            at += std::strlen(at) + 1;
            p.fValues[i] = std::strcpy(at, args[i].second);
            at += std::strlen(at) + 1;
        }
        // After a failure the pieces that p still holds are given back here; a member that is null
        // by then is skipped.
        if (TNSPlugin_NewInstance(&fRegistry, fPane.get(), &p, &fInstance) != TOVA_E_OK) {
            if (p.fBuffer) {
                tova2::tova_std_handle_unlock(p.fBuffer);
                tova2::tova_std_handle_free(p.fBuffer);
            }
            if (p.fNames) tova2::tova_std_memory_free(p.fNames);
            if (p.fValues) tova2::tova_std_memory_free(p.fValues);
            return nullptr;
        }
        // Leaves out the layout items. The tests that make allocations fail use this, so that they
        // measure the plug-in and not the page around it.
        if (!laidOut) return TBrowser_BREK2_FlashData(&fBrowser);
        const tova_pix inl = NewInline(fRootInline, 0);
        const tova_pix embed = inl ? TPageEditor_NewEmbed(E(), fPara, tova_pix_nil, inl, uint32_t(fInstance)) : 0;
        if (embed) {
            // Width and height repeat those given in the parameters; the left edge is not set
            // here, and top lets a caller place the embed lower.
            Edit<TEditorEmbedItem>(embed, [&](TEditorEmbedItem* r) {
                r->fReplaced.fRect[1] = top;
                r->fReplaced.fRect[2] = 120;
                r->fReplaced.fRect[3] = 80;
            });
            // The inline item is pointed at the embed and the instance is told its layout item,
            // which joins the page's layout and the plug-in instance.
            Edit<TEditorInlineItem>(inl, [&](TEditorInlineItem* r) { r->fParaItem = embed; });
            TNSPlugin_SetInstanceLayoutItem(&fRegistry, fInstance, embed);
        }
        return TBrowser_BREK2_FlashData(&fBrowser);
    }
    // Points into the record of the current instance, so it must be asked for again after the
    // instance is replaced.
    NPP Npp() { return &TNSPlugin_ReadInstance(&fRegistry, fInstance).fNPP->fNPP; }
    // Gives -1 when no timer is set, which keeps "no timer" apart from any real interval.
    int32_t Timer()
    {
        const TNSPluginInstance r = TNSPlugin_ReadInstance(&fRegistry, fInstance);
        return r.fTimerProc ? r.fTimerInterval : -1;
    }
    // Without `strict` the stream may be refused (allocations made to fail).
    void Feed(const std::string& bytes, bool strict = true)
    {
        // Goes through the plug-in's stream calls in the order a browser makes them: new stream,
        // write ready, write, destroy. The whole movie is passed in one write.
        NPStream stream{};
        uint16_t type = 0;
        // A failed ASSERT in a helper leaves the helper alone; the calling test goes on.
        ASSERT_EQ(ftNPP_NewStream(Npp(), nullptr, &stream, 0, &type), NPERR_NO_ERROR);
        EXPECT_EQ(ftNPP_WriteReady(Npp(), &stream), kFlashTiny_MainWriteReady);
        const int32_t taken = ftNPP_Write(Npp(), &stream, 0, int32_t(bytes.size()), const_cast<char*>(bytes.data()));
        if (strict) {
            EXPECT_EQ(taken, int32_t(bytes.size()));
        }
        (void)ftNPP_DestroyStream(Npp(), &stream, TOVA_NPRES_DONE);
    }
    void Step()
    {
        // Moves the clock by exactly the interval now set, so the timer is just due. Without a
        // timer the clock stands still.
        TovaTestClock::Advance(uint32_t(Timer() < 0 ? 0 : Timer()));
        (void)TNSPlugin_TimerStep(&fRegistry);
    }
    // In these tests kind 1 is a key with its code in a, kinds 3, 4 and 5 are pointer input at a,
    // b, and kind 7 draws the rectangle in a to d.
    int16_t Event(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
    {
        TNSPluginEvent e{kind, {a, b, c, d}, nullptr};
        return TNSPlugin_HandleEvent(&fRegistry, fInstance, &e);
    }
    // Needs a live player: read it only while d->fFlashPlayer is set.
    FLStandInState Player(TFlashTinyPData* d) { return FLStandIn_State(FI_LibraryPlayer(d->fFlashPlayer)); }

    TBrowser fBrowser{};
    nsplugin_test::HandlerTable fHandlers;
    TNSPlugin fRegistry{};
    // The class keeps a pointer to this record, so a change made by a test after registration is
    // seen by the plug-in.
    TFlashTinyParam fParam{};
    // The instance made last. Embed overwrites it, so a test must destroy the old instance before
    // it embeds again.
    tova_pix fInstance = tova_pix_nil;
    tova_pix fBlock = tova_pix_nil;
    tova_pix fPara = tova_pix_nil;
};

TEST_F(FlashTinyTest, TheClassIsRegisteredForTheAnimationType)
{
    ASSERT_TRUE(FlashTiny_RegisterClass(&fRegistry, &fParam));
    tova_pix entry = tova_pix_nil;
    // Finding the class by the file extension and by the content type must lead to the same
    // registry entry.
    const tova_pix cls = TNSPlugin_LookupClass(&fRegistry, nullptr, "swf", &entry);
    ASSERT_TRUE(cls);
    EXPECT_EQ(TNSPlugin_FindClassByMIMEType(&fRegistry, kFlashTiny_MIMEType, 29), entry);
    EXPECT_EQ(TNSPlugin_ClassByName(&fRegistry, "FlashTiny PlugIn", 16), cls);
    const TNSPlugin_Class record = TNSPlugin_ReadClass(&fRegistry, cls);
    EXPECT_EQ(record.fNPPFuncs.size, 60);
    EXPECT_EQ(record.fNPPFuncs.event, ftNPP_HandleEvent);
    // The plug-in offers no print procedure.
    EXPECT_EQ(record.fNPPFuncs.print, nullptr);
    EXPECT_EQ(TBrowser_BREK2_FlashParam(&fBrowser), &fParam);
    // No instance yet: no animation.
    EXPECT_EQ(TBrowser_BREK2_FlashState(&fBrowser, fPane.get(), nullptr, nullptr), kFlashState_None);
}

TEST_F(FlashTinyTest, RegistrationWithoutMemoryLeavesNothing)
{
    // The first callable tells whether registration went through; the second demands that a
    // registration cut short leaves no class behind.
    Tova2FailEachAllocation([&] { return FlashTiny_RegisterClass(&fRegistry, &fParam) != 0; },
                            [&] { EXPECT_EQ(TNSPlugin_CountClasses(&fRegistry), 0); }, [] {});
}

// An embed's parameters and what the instance data must hold afterwards. fFlags tells which
// parameters were accepted, not which were present.
struct ParamCase {
    std::vector<std::pair<const char*, const char*>> fArgs;
    uint32_t fBackColor;
    int32_t fLoop;
    int32_t fQuality;
    uint32_t fFlags;
};

TEST_F(FlashTinyTest, EmbedParametersAreReadOnceAndCheckedAsTheyStand)
{
    // Row one shows that letter case and spaces round a colour do not matter. In row two none of
    // the values is accepted, so the defaults 0xFFFFFFFF, 1 and 1 stay and no flag is set. Rows
    // three and four repeat a name: the first value wins, so "low" before "high" leaves quality 0,
    // and "false" before "on" leaves loop 0.
    const ParamCase cases[] = {
        {{{"BGCOLOR", " #00ff00 "}, {"loop", "TRUE"}, {"Quality", "high"}}, 0x00FF00, 1, 2, 0x7},
        {{{"bgcolor", "#0f0"}, {"loop", "yes"}, {"quality", "best"}}, 0xFFFFFFFF, 1, 1, 0},
        {{{"bgcolor", "Red"}, {"loop", "off"}, {"quality", "low"}, {"quality", "high"}}, 0xFF0000, 0, 0, 0x7},
        {{{"loop", "false"}, {"loop", "on"}}, 0xFFFFFFFF, 0, 1, 0x2},
    };
    for (const ParamCase& c : cases) {
        TFlashTinyPData* d = Embed(c.fArgs);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->fBackColor, c.fBackColor);
        EXPECT_EQ(d->fLoop, c.fLoop);
        EXPECT_EQ(d->fQuality, c.fQuality);
        EXPECT_EQ(d->fParamFlags, c.fFlags);
        // Each row needs a fresh instance, since parameters already taken are not replaced.
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

TEST_F(FlashTinyTest, AnEmbedWithoutSourceShowsTheNoMovieIcon)
{
    TFlashTinyPData* d = Embed({{"bgcolor", "#102030"}});
    ASSERT_NE(d, nullptr);
    // Icon 2 is the one for a missing or refused source; no player is made for it.
    EXPECT_EQ(d->fIconId, 2);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Icon);
    EXPECT_EQ(d->fFlashPlayer, nullptr);
    // A key sent to an icon still counts as handled, although there is no player to take it.
    EXPECT_EQ(Event(1, 0x10035), 1);
    // Fills from the earlier set-up are dropped, so the count below belongs to this one draw.
    gHost.fFills.clear();
    EXPECT_EQ(Event(7, 0, 0, 120, 80), 1);
    // The background, then the frame's four edges.
    ASSERT_EQ(gHost.fFills.size(), 5u);
    EXPECT_EQ(gHost.fFills[0].second, 0x102030u);
    // Fill 0 is the background and fills 1 to 4 are the top, left, bottom and right edges, so
    // index 3 is the bottom line, the last row of the 80.
    EXPECT_EQ(gHost.fFills[3].second, 0xC0C0C0u);
    const TRect bottom{1, 79, 119, 1};
    EXPECT_TRUE(TRect_IsEqual(&gHost.fFills[3].first, &bottom));
}

// The master frames its icon with four lines round the window.
TEST_F(FlashTinyTest, TheIconsFrameIsFourLinesRoundTheWindow)
{
    ASSERT_NE(Embed({}), nullptr);
    gHost.fFills.clear();
    EXPECT_EQ(Event(7, 0, 0, 120, 80), 1);
    ASSERT_EQ(gHost.fFills.size(), 5u);
    // The dark top and left lines run the full length; the light ones start one pixel in, at x = 1
    // and y = 1. So the corners at (119, 0) and (0, 79) are left to the dark lines.
    const TRect edges[4] = {{0, 0, 120, 1}, {0, 0, 1, 80}, {1, 79, 119, 1}, {119, 1, 1, 79}};
    const uint32_t colours[4] = {0x808080, 0x808080, 0xC0C0C0, 0xC0C0C0};
    for (int i = 0; i < 4; ++i) {
        // One is added because the background is the first fill in the log.
        EXPECT_TRUE(TRect_IsEqual(&gHost.fFills[size_t(i) + 1].first, &edges[i])) << i;
        EXPECT_EQ(gHost.fFills[size_t(i) + 1].second, colours[i]) << i;
    }
}

TEST_F(FlashTinyTest, AMovieLoadsPlaysAndDrawsItsFramesThroughThePlayer)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}, {"bgcolor", "#ff8040"}});
    ASSERT_NE(d, nullptr);
    // With a source that passes its checks the player and its memory pool are there as soon as the
    // embed is made, before any movie data arrives.
    ASSERT_NE(d->fFlashPlayer, nullptr);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Ready);
    EXPECT_EQ(FTGet(d, FTField::Pool), 3);
    ASSERT_TRUE(d->fFrameBufferReady);
    // Before the data has ended, a draw fills with the background.
    Step();
    // The step has found the embed's area in the page's layout.
    EXPECT_EQ(FTGet(d, FTField::Area), 1);
    gHost.fFills.clear();
    Event(7, 0, 0, 120, 80);
    ASSERT_EQ(gHost.fFills.size(), 1u);
    EXPECT_EQ(gHost.fFills[0].second, 0xFF8040u);
    const TRect whole{0, 0, 120, 80};
    EXPECT_TRUE(TRect_IsEqual(&gHost.fFills[0].first, &whole));

    // Ending the stream is what starts the movie: the state turns to playing within Feed, before
    // the next step.
    Feed(Movie(3, 0x00FF00));
    EXPECT_EQ(d->fDataPool.fState, 2);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Playing);
    EXPECT_EQ(FTGet(d, FTField::Display), 1);
    Step();
    // The display state moves on with each stage: 1 once the data is complete, 3 after the first
    // step and 4 after a draw of the movie.
    EXPECT_EQ(FTGet(d, FTField::Display), 3);
    EXPECT_EQ(Timer(), kFlashTiny_StepMs);
    Step();
    EXPECT_GE(Player(d).fFrame, 1);
    Event(7, 0, 0, 120, 80);
    // The embed's BGCOLOR over the movie's own, as 5-6-5.
    ASSERT_FALSE(gHost.fDrawnPixels.empty());
    // 0xFF8040 in 5-6-5 is 31, 32 and 8, that is 0xF800 + 0x0400 + 0x0008 = 0xFC08. The movie's
    // own green would have given 0x07E0.
    EXPECT_EQ(gHost.fDrawnPixels.back(), 0xFC08);
    EXPECT_EQ(FTGet(d, FTField::Display), 4);
    // Each player call is announced: 17/18 around a step, 24 after it.
    EXPECT_NE(std::find(gHost.fNotices.begin(), gHost.fNotices.end(), kFlashTinyNotify_BeforePlay),
              gHost.fNotices.end());
    // The draw after the last step announces nothing, so the step's own notice is still the last
    // one.
    EXPECT_EQ(gHost.fNotices.back(), kFlashTinyNotify_Stepped);
    // The busy mark is back at zero once no player call is under way.
    EXPECT_EQ(d->fBusy, 0);
}

TEST_F(FlashTinyTest, IllegalDataShowsTheFailedIcon)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    ASSERT_NE(d, nullptr);
    // The text begins like a movie but is not one. The write still takes all the bytes, as Feed
    // checks, and the failure shows in the log and the icon.
    Feed("FWS not a movie");
    EXPECT_NE(TovaDebugText().find("check validity, it was illegal SWF data."), std::string::npos);
    EXPECT_EQ(d->fIconId, 1);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Icon);
}

// A key code from the host and the code the player must be offered for it.
struct KeyCase {
    int32_t fCode;
    int32_t fOffered;  // -1: ignored
};

TEST_F(FlashTinyTest, KeysAreMappedAndOneReachesThePlayerPerStep)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    Step();
    ASSERT_EQ(FTGet(d, FTField::Play), kFTPlay_Playing);
    // Codes are mapped and not just cut down: 0x1000A gives 13, while 0x10035 gives 53, which is
    // 0x35. The last code has no mapping; the event still answers 1, but the player's key count
    // stays.
    const KeyCase cases[] = {{0x1000A, 13}, {0x10026, 26}, {0x10028, 18}, {0x10097, 42},
                             {0x10208, 35}, {0x10035, 53}, {0x10041, -1}};
    for (const KeyCase& c : cases) {
        // The player counts keys over its whole life, so each case compares the count before and
        // after.
        const int32_t before = Player(d).fKeys;
        EXPECT_EQ(Event(1, c.fCode), 1);
        EXPECT_EQ(Player(d).fKeys - before, c.fOffered < 0 ? 0 : 1) << c.fCode;
        if (c.fOffered >= 0) {
            EXPECT_EQ(Player(d).fLastKey, c.fOffered) << c.fCode;
        }
        // Without this step the next key would be dropped, as the player takes one key per step.
        Step();
    }
    const int32_t before = Player(d).fKeys;
    Event(1, 0x10208);
    Event(1, 0x10208);
    // Two presses with no step between them count once.
    EXPECT_EQ(Player(d).fKeys - before, 1);
}

TEST_F(FlashTinyTest, PointerInputReachesOnlyAnAnimationThatIsThePanesOwnContent)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    // An embed in a page starts with fEmbedded at 1, and pointer input is then kept from the
    // player. Clearing it makes the animation count as the pane's own content.
    ASSERT_EQ(d->fEmbedded, 1);
    Event(3, 10, 10);
    EXPECT_EQ(Player(d).fPointers, 0);
    d->fEmbedded = 0;
    Event(3, 10, 10);
    Event(5, 11, 10);
    Event(4, 11, 10);
    // All three kinds of pointer event come through, one call each.
    EXPECT_EQ(Player(d).fPointers, 3);
}

TEST_F(FlashTinyTest, RestartRewindsAPlayingAnimationAndPlaysItAgain)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(4, 0));
    Step();
    Step();
    int32_t started = 0;
    // The procedure is a plain function pointer, so the lambda captures nothing and reaches the
    // counter through the user value.
    fBrowser.fAnimationStartedProc = [](uintptr_t user) { ++*reinterpret_cast<int32_t*>(user); };
    fBrowser.fAnimationStartedUser = reinterpret_cast<uintptr_t>(&started);
    int32_t state = 0;
    EXPECT_TRUE(TBrowser_BREK2_RewindFlash(&fBrowser, fPane.get(), &state));
    // The state handed out is the one before the call; the new one is read from the instance data.
    EXPECT_EQ(state, kFTPlay_Playing);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Rewound);
    // A rewound animation has no timer, so it stays put until it is played.
    EXPECT_EQ(Timer(), -1);
    ASSERT_NE(d->fFlashPlayer, nullptr);
    // The player is kept and only set back to before its first frame.
    EXPECT_EQ(Player(d).fFrame, -1);
    EXPECT_TRUE(TBrowser_BREK2_PlayFlash(&fBrowser, fPane.get(), &state));
    EXPECT_EQ(state, kFTPlay_Rewound);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Playing);
    EXPECT_EQ(Timer(), kFlashTiny_StepMs);
    // Playing again announced the start once.
    EXPECT_EQ(started, 1);
    // Playing already: nothing changes.
    EXPECT_FALSE(TBrowser_BREK2_PlayFlash(&fBrowser, fPane.get(), &state));
    EXPECT_EQ(state, kFTPlay_Playing);
}

TEST_F(FlashTinyTest, PlayOnAnIconLogsItsStateAndAnswersUnexpected)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    // Puts the icon up by hand over an animation that has loaded well, so the refusal comes from
    // the icon state alone.
    d->fIconId = 1;
    FlashTiny_ShowIcon(d);
    int32_t state = 0;
    EXPECT_FALSE(TBrowser_BREK2_PlayFlash(&fBrowser, fPane.get(), &state));
    EXPECT_EQ(state, kFlashState_Unexpected);
    EXPECT_NE(TovaDebugText().find("TBrowser_BREK2_PlayFlash(): state=8"), std::string::npos);
}

TEST_F(FlashTinyTest, ErrorsOfHighAndMediumSeverityStopThePlayerAtTheNextStep)
{
    struct ErrorCase {
        int16_t fCode;
        bool fStops;
    };
    // Codes 1, 4 and 14 count as high or medium severity, and the unknown code 9 is treated as
    // high. 5, 12 and 0 let the movie go on.
    const ErrorCase cases[] = {{1, true}, {4, true}, {9, true}, {14, true}, {5, false}, {12, false}, {0, false}};
    for (const ErrorCase& c : cases) {
        TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
        Feed(Movie(3, 0));
        Step();
        // Only notes the error; the player is stopped from a later timer step and not from inside
        // this call.
        BI_NotifyError(&fBrowser, fPane.get(), c.fCode);
        Step();
        Step();
        EXPECT_EQ(d->fFlashPlayer == nullptr, c.fStops) << c.fCode;
        if (c.fStops) {
            EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Stopped) << c.fCode;
            EXPECT_EQ(FTGet(d, FTField::Load), 2) << c.fCode;
        }
        // The flags are used up by the steps, whether or not the player was stopped.
        EXPECT_EQ(d->fErrorFlags, 0u) << c.fCode;
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

TEST_F(FlashTinyTest, TheFrameIntervalIsKeptBetweenItsBounds)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    // The interval is held between 8 and 10000: 5 becomes 8 and 20000 becomes 10000. 0xFFFFFFFF
    // must be compared unsigned, since read as -1 it would end up at the lower bound.
    const std::pair<uint32_t, int32_t> cases[] = {{5, 8}, {8, 8}, {250, 250}, {10000, 10000}, {20000, 10000},
                                                  {0xFFFFFFFF, 10000}};
    for (auto [asked, kept] : cases) {
        TBrowser_BREK2_SetFlashFrameInterval(&fBrowser, fPane.get(), asked);
        EXPECT_EQ(d->fFrameInterval, kept) << asked;
    }
}

TEST_F(FlashTinyTest, PlayerNavigationIsRefusedInAPageAndLongPostsFail)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    TFlashGetURLRequest r{&fBrowser, fPane.get(), "next.html", 9, nullptr, 0};
    // Within a page the player may not navigate; the request fails and the host gets a notice.
    d->fEmbedded = 1;
    EXPECT_FALSE(TBrowser_BREK2_FlashGetURL(&r));
    EXPECT_EQ(gHost.fNotices.back(), kFlashTinyNotify_URLRefused);
    d->fEmbedded = 0;
    EXPECT_TRUE(TBrowser_BREK2_FlashGetURL(&r));
    // 40000 bytes is over the largest post, which another test shows to be 32768.
    const std::string post(40000, 'a');
    r.fPost = post.data();
    r.fPostLength = int32_t(post.size());
    EXPECT_FALSE(TBrowser_BREK2_FlashGetURL(&r));
    // One entry proves that neither the refused call nor the long post reached the host.
    EXPECT_EQ(gHost.fRequests, (std::vector<std::string>{"http://example.com/next.html _self 0"}));
}

TEST_F(FlashTinyTest, AStreamToASecureServerFromAPlainPageIsRefused)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    d->fEmbedded = 0;
    uint8_t buffer[64];
    const TFlashStreamRequest secure{"https://example.com/data.txt", 28, nullptr, 0};
    // The page is http and the stream https, so it is turned down before any request is made.
    EXPECT_FALSE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), buffer, 64, 7, &secure));
    EXPECT_EQ(d->fStreamState, kFTStream_Closing);
    // The refused stream still keeps the player's id and goes to the closing state, to be ended
    // from there.
    EXPECT_EQ(d->fStreamId, 7);
    EXPECT_EQ(gHost.fNotices.back(), kFlashTinyNotify_StreamInsecure);
    EXPECT_TRUE(gHost.fRequests.empty());
}

TEST_F(FlashTinyTest, APlayerStreamIsFedToThePlayerAndClosedWhenItEnds)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    d->fEmbedded = 0;
    Step();
    uint8_t buffer[64];
    const TFlashStreamRequest plain{"vars.txt", 8, nullptr, 0};
    // The player supplies the buffer and an id, here 64 bytes and 7. The request goes out without
    // a target, so the answer comes back as a stream.
    ASSERT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), buffer, 64, 7, &plain));
    EXPECT_EQ(gHost.fRequests, (std::vector<std::string>{"http://example.com/vars.txt (stream) 0"}));
    NPStream stream{};
    stream.url = "http://example.com/vars.txt";
    stream.headers = "HTTP/1.1 200 OK\r\n";
    uint16_t type = 0;
    ASSERT_EQ(ftNPP_NewStream(Npp(), nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(d->fStreamState, kFTStream_Receiving);
    // The stream's arrival only marks it as receiving; the next step opens the player's side, and
    // data can be written after that.
    Step();
    EXPECT_EQ(d->fStreamState, kFTStream_Open);
    // For a player's stream the room offered is the size of the player's own buffer, not the
    // amount offered for the movie.
    EXPECT_EQ(ftNPP_WriteReady(Npp(), &stream), 64);
    EXPECT_EQ(ftNPP_Write(Npp(), &stream, 0, 6, const_cast<char*>("a=1&b=")), 6);
    (void)ftNPP_DestroyStream(Npp(), &stream, TOVA_NPRES_DONE);
    // The stream is closed over later steps. The limit of four keeps the test from running on if
    // it never closes.
    for (int i = 0; i < 4 && d->fStreamState != kFTStream_None; ++i) Step();
    EXPECT_EQ(d->fStreamState, kFTStream_None);
    EXPECT_EQ(Player(d).fLastStreamStatus, kFI_StreamDone);
    // The bytes written come out in the player as its variables, unchanged.
    EXPECT_EQ(std::string(Player(d).fVariables), "a=1&b=");
}

TEST_F(FlashTinyTest, AStreamAnsweredWithAnErrorStatusIsRefused)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    d->fEmbedded = 0;
    uint8_t buffer[64];
    const TFlashStreamRequest plain{"vars.txt", 8, nullptr, 0};
    ASSERT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), buffer, 64, 7, &plain));
    NPStream stream{};
    stream.url = "http://example.com/vars.txt";
    stream.headers = "HTTP/1.1 404 Not Found\r\n";
    uint16_t type = 0;
    // With the ordinary glue an error status is caught when the stream arrives, before any data.
    // The oldest glue, tested further down, waits for the first block.
    EXPECT_NE(ftNPP_NewStream(Npp(), nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(d->fStreamState, kFTStream_Closing);
}

TEST_F(FlashTinyTest, TextInputReachesThePlayerBracketedByItsNotices)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    // Making the embed has already sent notices; they are cleared to leave just those of the text
    // input.
    gHost.fNotices.clear();
    TBrowser_BREK2_SetFlashInputText(&fBrowser, fPane.get(), "", 0);
    // Empty text does not reach the player, so no notices are sent around a call.
    EXPECT_TRUE(gHost.fNotices.empty());
    TBrowser_BREK2_SetFlashInputText(&fBrowser, fPane.get(), "hello", 5);
    EXPECT_EQ(gHost.fNotices, (std::vector<int32_t>{kFlashTinyNotify_BeforeCall, kFlashTinyNotify_AfterCall}));
    EXPECT_EQ(Player(d).fInputs, 1);
    // No pane is named here, and the focus change still reaches the instance.
    TBrowser_BREK2_NotifyFlashFocus(&fBrowser, nullptr, 1);
    EXPECT_EQ(d->fFocused, 1);
}

TEST_F(FlashTinyTest, AnInstanceWithoutMemoryLeavesNoLeak)
{
    // Done before the failing runs, so that Embed finds the class and does not try to register it
    // with memory refused.
    ASSERT_TRUE(FlashTiny_RegisterClass(&fRegistry, &fParam));
    const std::string movie = Movie(2, 0);
    Tova2FailEachAllocation(
        [&] {
            TFlashTinyPData* d = Embed({{"src", "intro.swf"}}, false);
            // The movie is fed only when a player was made, and a refused write is accepted.
            if (d && d->fFlashPlayer) Feed(movie, false);
            const bool made = fInstance != tova_pix_nil;
            // The instance is removed whether or not its player was made, so each run starts from
            // the same state.
            if (fInstance) TNSPlugin_DestroyInstance(&fRegistry, fInstance);
            fInstance = tova_pix_nil;
            return made;
        },
        [] {}, [] {});
}

}  // namespace

namespace {

// fAnswer, fPlay, fTimer and fStarted are what holds after the second call, the one that brings
// the hold count to zero.
struct ResumeCase {
    int32_t fKind;
    tova_bool fAnswer;
    int32_t fPlay;
    int32_t fTimer;
    int32_t fStarted;
};

TEST_F(FlashTinyTest, AHeldAnimationResumesOnceTheHostStopsHoldingIt)
{
    // Kinds 1 and 3 play at once and announce the start. Kind 2 prepares the movie but leaves it
    // rewound, with no timer. Kinds 0 and 4 answer false and stay stopped, with the step timer
    // running.
    const ResumeCase cases[] = {
        {1, tova_true, kFTPlay_Playing, kFlashTiny_StepMs, 1},
        {3, tova_true, kFTPlay_Playing, kFlashTiny_StepMs, 1},
        {2, tova_true, kFTPlay_Rewound, -1, 0},
        {0, tova_false, kFTPlay_Stopped, kFlashTiny_StepMs, 0},
        {4, tova_false, kFTPlay_Stopped, kFlashTiny_StepMs, 0},
    };
    int32_t started = 0;
    fBrowser.fAnimationStartedProc = [](uintptr_t user) { ++*reinterpret_cast<int32_t*>(user); };
    fBrowser.fAnimationStartedUser = reinterpret_cast<uintptr_t>(&started);
    for (const ResumeCase& c : cases) {
        started = 0;
        // fThird is the host's hold count. While it is above zero an embed gets no player and
        // comes up stopped.
        fParam.fThird = 2;
        TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->fFlashPlayer, nullptr);
        EXPECT_EQ(FTGet(d, FTField::Load), 2);
        EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Stopped);
        // The first call only lowers the hold count.
        EXPECT_TRUE(TBrowser_BREK2_ResumeHeldFlash(&fBrowser, fPane.get(), c.fKind));
        EXPECT_EQ(fParam.fThird, 1);
        EXPECT_EQ(d->fFlashPlayer, nullptr);
        EXPECT_EQ(TBrowser_BREK2_ResumeHeldFlash(&fBrowser, fPane.get(), c.fKind), c.fAnswer) << c.fKind;
        EXPECT_EQ(fParam.fThird, 0);
        // Kind 4 gets its player even though its answer is false.
        if (c.fKind != 0) {
            EXPECT_NE(d->fFlashPlayer, nullptr) << c.fKind;
        }
        EXPECT_EQ(FTGet(d, FTField::Play), c.fPlay) << c.fKind;
        EXPECT_EQ(Timer(), c.fTimer) << c.fKind;
        EXPECT_EQ(started, c.fStarted) << c.fKind;
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

TEST_F(FlashTinyTest, InterruptMarksThePlayerAndTheStateTellsIt)
{
    EXPECT_EQ(TBrowser_BREK2_FlashState(&fBrowser, fPane.get(), nullptr, nullptr), kFlashState_None);
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    Step();
    tova_bool visible = tova_false;
    tova_bool busy = tova_true;
    EXPECT_EQ(TBrowser_BREK2_FlashState(&fBrowser, fPane.get(), &visible, &busy), kFTPlay_Playing);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(busy);
    // The view is 320 high and the embed ends at 80, so scrolling by 500 takes it out of sight.
    // The play state does not change with it.
    L().fScrollY = 500;
    EXPECT_EQ(TBrowser_BREK2_FlashState(&fBrowser, fPane.get(), &visible, &busy), kFTPlay_Playing);
    EXPECT_FALSE(visible);
    L().fScrollY = 0;
    // Takes the timer away to show that the interrupt sets it again; without a timer no step would
    // come to find the mark.
    FlashTiny_ClearTimer(d);
    int32_t state = 0;
    EXPECT_TRUE(TBrowser_BREK2_InterruptFlash(&fBrowser, fPane.get(), &state));
    EXPECT_EQ(state, kFTPlay_Playing);
    // The interrupt is a value written into the player's own variable; the player is still there
    // at this point.
    EXPECT_EQ(*FI_GetInterruptVariable(d->fFlashPlayer), -1);
    EXPECT_EQ(Timer(), kFlashTiny_StepMs);
    // The mark alone is enough for the state to read as held, before a step has acted on it.
    EXPECT_EQ(TBrowser_BREK2_FlashState(&fBrowser, fPane.get(), nullptr, nullptr), kFlashState_Held);
    // The next step finds the mark and stops the player for good.
    Step();
    EXPECT_EQ(d->fFlashPlayer, nullptr);
    EXPECT_EQ(FTGet(d, FTField::Load), 2);
    // With the player gone there is nothing to interrupt, so the call fails but still tells the
    // held state.
    EXPECT_FALSE(TBrowser_BREK2_InterruptFlash(&fBrowser, fPane.get(), &state));
    EXPECT_EQ(state, kFlashState_Held);
}

TEST_F(FlashTinyTest, EachErrorCodeIsLoggedWithItsSeverity)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    // One or more codes of each severity, with the exact wording logged. Code 9 is unknown and is
    // treated as high.
    const std::pair<int16_t, const char*> cases[] = {
        {0, "No Error."},
        {13, "BI_NotifyError : 13. high severity, cease player."},
        {7, "BI_NotifyError : 7. high severity, cease player."},
        {6, "BI_NotifyError : 6. medium severity, cease player."},
        {11, "BI_NotifyError : 11. low severity, continue."},
        {9, "BI_NotifyError : 9. Unknown Error Code... deal with HIGH severity error."},
    };
    for (auto [code, text] : cases) {
        BI_NotifyError(&fBrowser, fPane.get(), code);
        EXPECT_NE(TovaDebugText().find(text), std::string::npos) << code;
    }
    // No step runs between the calls, so the flags of all the errors add up and none is cleared.
    EXPECT_EQ(d->fErrorFlags, kFTError_High | kFTError_Medium | kFTError_Low);
}

TEST_F(FlashTinyTest, APostOfTheLargestSizeIsSent)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    d->fEmbedded = 0;
    // The limit itself is allowed: the logged request shows a length of 32768.
    const std::string post(kFlashTiny_MaxPost, 'a');
    const TFlashGetURLRequest r{&fBrowser, fPane.get(), "form.cgi", 8, post.data(), int32_t(post.size())};
    EXPECT_TRUE(TBrowser_BREK2_FlashGetURL(&r));
    EXPECT_EQ(gHost.fRequests, (std::vector<std::string>{"http://example.com/form.cgi _self 32768"}));
    const TFlashGetURLRequest empty{&fBrowser, fPane.get(), "", 0, nullptr, 0};
    // An empty address is refused even where navigation is allowed, and the request count stays at
    // one.
    EXPECT_FALSE(TBrowser_BREK2_FlashGetURL(&empty));
    EXPECT_EQ(gHost.fRequests.size(), 1u);
}

TEST_F(FlashTinyTest, ANewPlayerStreamEndsTheOneBeforeIt)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    d->fEmbedded = 0;
    uint8_t buffer[64];
    const TFlashStreamRequest first{"a.txt", 5, nullptr, 0};
    const TFlashStreamRequest second{"b.txt", 5, nullptr, 0};
    ASSERT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), buffer, 64, 7, &first));
    NPStream stream{};
    // A file address comes with no response headers, so there is no status to judge and the stream
    // is accepted.
    stream.url = "file:///a.txt";
    uint16_t type = 0;
    ASSERT_EQ(ftNPP_NewStream(Npp(), nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    // Lets the player open its side of the first stream, so that there is something to end.
    Step();
    ASSERT_EQ(d->fStreamState, kFTStream_Open);
    gHost.fNotices.clear();
    EXPECT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), buffer, 64, 8, &second));
    // The first stream is reported to the player as failed, not as done, and the host gets a
    // single notice for it.
    EXPECT_EQ(Player(d).fLastStreamStatus, kFI_StreamFailed);
    EXPECT_EQ(gHost.fNotices, (std::vector<int32_t>{kFlashTinyNotify_StreamClosed}));
    // The new stream has taken over the single slot, and waits for its data from the start.
    EXPECT_EQ(d->fStreamId, 8);
    EXPECT_EQ(d->fStreamState, kFTStream_Requested);
}

TEST_F(FlashTinyTest, ThePlayersStreamIsClosedByItsIdAndRefusedOnceItFails)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    d->fEmbedded = 0;
    uint8_t buffer[64];
    const TFlashStreamRequest plain{"vars.txt", 8, nullptr, 0};
    ASSERT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), buffer, 64, 7, &plain));
    NPStream stream{};
    stream.url = "file:///vars.txt";
    uint16_t type = 0;
    ASSERT_EQ(ftNPP_NewStream(Npp(), nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    // An id that does not match leaves the current stream alone; 7 is the one in use.
    TBrowser_BREK2_CloseFlashStream(&fBrowser, fPane.get(), 8);
    EXPECT_EQ(d->fStreamState, kFTStream_Receiving);
    TBrowser_BREK2_CloseFlashStream(&fBrowser, fPane.get(), 7);
    EXPECT_EQ(d->fStreamState, kFTStream_Closing);
    // A stream that is not the one asked for is refused.
    NPStream other{};
    EXPECT_NE(ftNPP_NewStream(Npp(), nullptr, &other, 0, &type), NPERR_NO_ERROR);
    // The state is put back by hand so that the next call ends a stream that is still receiving.
    d->fStreamState = kFTStream_Receiving;
    (void)ftNPP_DestroyStream(Npp(), &stream, TOVA_NPRES_USER_BREAK);
    EXPECT_EQ(d->fStreamState, kFTStream_None);
    // A stream broken off by the user is forgotten at once, without waiting for further steps.
    EXPECT_EQ(d->fMainStream, nullptr);
    EXPECT_EQ(gHost.fNotices.back(), kFlashTinyNotify_StreamClosed);
}

// The size asked for last, kept so that the test can compare it with the host's setting.
int32_t gAsked = 0;
int32_t Allocate(int32_t size, void** out)
{
    gAsked = size;
    *out = tova2::tova_std_memory_alloc(size);
    return *out ? 0 : -2;
}
// -2 is the answer that means "not now": the plug-in keeps trying. The older glue's test below
// shows -3 ending the attempts.
int32_t Refuse(int32_t, void**) { return -2; }

TEST_F(FlashTinyTest, ThePoolComesFromTheHostsAllocatorAndIsRetriedWhenShort)
{
    fParam.fAllocate = Refuse;
    // Must match Allocate, which takes its blocks from the same memory functions.
    fParam.fFree = tova2::tova_std_memory_free;
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    EXPECT_EQ(d->fFlashPlayer, nullptr);
    // Pool state 1 is a pool still wanted and 3 is one in use by the player.
    EXPECT_EQ(FTGet(d, FTField::Pool), 1);
    Step();
    EXPECT_EQ(Timer(), kFlashTiny_RetryMs);
    EXPECT_EQ(d->fFlashPlayer, nullptr);
    // Swapping the allocator in the shared record is enough, as the plug-in reads it again at each
    // try.
    fParam.fAllocate = Allocate;
    Step();
    EXPECT_EQ(gAsked, 0x20000);
    EXPECT_NE(d->fFlashPlayer, nullptr);
    EXPECT_EQ(FTGet(d, FTField::Pool), 3);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Ready);
}

TEST_F(FlashTinyTest, ANewWindowSizeStopsThePlayerAndLooksTheAreaUpAgain)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    Feed(Movie(3, 0));
    Step();
    ASSERT_EQ(FTGet(d, FTField::Area), 1);
    // A copy of the current window with just the size changed, so that nothing else can cause the
    // reaction.
    NPWindow window = *d->fWindow;
    window.width = 100;
    window.height = 60;
    ASSERT_EQ(ftNPP_SetWindow(Npp(), &window), NPERR_NO_ERROR);
    // The area is forgotten and the timer is set, so that a coming step can look it up again.
    EXPECT_EQ(FTGet(d, FTField::Area), 0);
    const TRect size{0, 0, 100, 60};
    EXPECT_TRUE(TRect_IsEqual(&d->fWindowSize, &size));
    EXPECT_EQ(Timer(), kFlashTiny_StepMs);
    // The same size again changes nothing.
    FlashTiny_ClearTimer(d);
    // The area is marked as known by hand and the timer taken away; if the same size were treated
    // as new, both would change.
    FTSet(d, FTField::Area, 1);
    ASSERT_EQ(ftNPP_SetWindow(Npp(), &window), NPERR_NO_ERROR);
    EXPECT_EQ(FTGet(d, FTField::Area), 1);
    EXPECT_EQ(Timer(), -1);
}

}  // namespace

namespace {

// A page address, the movie's source in it and the icon that must result.
struct SourceCase {
    const char* fPage;
    const char* fSource;
    int32_t fIcon;  // 3: none, the movie loads
};

TEST_F(FlashTinyTest, TheSourceMustResolveAndComeFromThePagesServer)
{
    // A plain page may take its movie from another plain host. A secure page needs the same
    // server, port included, so port 8443 is refused. A plain page may not use a secure source.
    // Refusals show icon 2; without a page address "a.swf" cannot be resolved, which is icon 1.
    const SourceCase cases[] = {
        {"http://example.com/page.html", "intro.swf", 3},
        {"http://a.example.com/", "http://b.example.com/x.swf", 3},
        {"https://secure.example.com/p.html", "a.swf", 3},
        {"https://secure.example.com/p.html", "https://other.example.com/a.swf", 2},
        {"https://secure.example.com/p.html", "https://secure.example.com:8443/a.swf", 2},
        {"http://example.com/page.html", "https://example.com/a.swf", 2},
        {nullptr, "a.swf", 1},
    };
    for (const SourceCase& c : cases) {
        fPane->fContentURL = c.fPage;
        TFlashTinyPData* d = Embed({{"src", c.fSource}});
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->fIconId, c.fIcon) << c.fSource;
        // Icon 3 and a live player go together; with either of the other icons no player is made.
        EXPECT_EQ(d->fFlashPlayer != nullptr, c.fIcon == 3) << c.fSource;
        if (c.fIcon == 1) {
            EXPECT_NE(TovaDebugText().find("FlashLite: URL Error"), std::string::npos);
        }
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

// ---- The older handsets' glue --------------------------------------------------------

int32_t gPlayerCalls = 0;
int32_t gPoolFrees = 0;
// What PoolAsSet answers: 0 hands out memory, any other value is returned as the refusal.
int32_t gPoolAnswer = 0;
int32_t gPoolBytes = 0x20000;
int32_t PoolAsSet(int32_t size, void** out)
{
    if (gPoolAnswer != 0) return gPoolAnswer;
    *out = tova2::tova_std_memory_alloc(size);
    return *out ? 0 : -2;
}
// Counts the blocks given back, so a test can tell that a pool was released when its player could
// not be made.
void FreeCounted(void* block)
{
    ++gPoolFrees;
    tova2::tova_std_memory_free(block);
}

// Runs the same fixture with the kernel's generation record switched to the older glue, and with
// host procedures that count player and pool calls.
class FlashTinyOlderTest : public FlashTinyTest {
protected:
    void SetUp() override
    {
        FlashTinyTest::SetUp();
        // Copies the current generation and changes one switch, so all else behaves as in the
        // other tests.
        fOlder = Kernel_Generation();
        fOlder.fFlashGlueOlder = true;
        fAsOlder.emplace(fOlder);
        gPlayerCalls = gPoolFrees = gPoolAnswer = 0;
        gPoolBytes = 0x20000;
        fParam.fNothing = [] { ++gPlayerCalls; };
        fParam.fAllocate = PoolAsSet;
        fParam.fFree = FreeCounted;
        // Reads the global on each call, which lets a test change the pool's size between
        // instances.
        fParam.fSetting = [](int32_t) { return gPoolBytes; };
    }
    void TearDown() override
    {
        // The instance is destroyed before the generation is put back, so the glue that made it
        // also takes it down.
        FlashTinyTest::TearDown();
        fAsOlder.reset();
    }
    void Drop()
    {
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
    TKernelGeneration fOlder{};
    // Optional, so that the generation can be set after the base set-up and dropped after the base
    // teardown.
    std::optional<TKernelGenerationStandIn> fAsOlder;
};

// The player comes before the instance data; no source check gives an icon.
TEST_F(FlashTinyOlderTest, ANewInstanceTakesItsStateFromThePlayersSetUp)
{
    // What the host allows, followed by what a new instance must look like: its packed state, a
    // retry timer or none, and the player and pool calls made.
    struct Row {
        const char* fWhat;
        int32_t fHold, fPoolAnswer, fPoolBytes;
        uint32_t fState;
        bool fRetry;
        int32_t fPlayerCalls, fFrees;
        bool fPlayer;
    } const rows[] = {
        {"no player", 1, 0, 0x20000, 0x23270, false, 0, 0, false},
        {"made", 0, 0, 0x20000, 0x3110, false, 1, 0, true},
        {"pool not now", 0, -2, 0x20000, 0x1100, true, 0, 0, false},
        {"pool refused", 0, -3, 0x20000, 0x1100, false, 0, 0, false},
        {"player refused", 0, 0, 0x8000, 0x1100, true, 1, 1, false},
    };
    // Made once to get an instance in the host; the rows then destroy and make the plug-in's part
    // of it directly.
    TFlashTinyPData* first = Embed({{"src", "intro.swf"}}, false);
    ASSERT_NE(first, nullptr);
    for (const Row& r : rows) {
        // The instance made again on its own, with no window given after it.
        ASSERT_EQ(ftNPP_Destroy(Npp(), nullptr), NPERR_NO_ERROR);
        fParam.fThird = r.fHold;
        gPoolAnswer = r.fPoolAnswer;
        gPoolBytes = r.fPoolBytes;
        // Reset after the destroy, so the pool freed by the previous row is not counted for this
        // one.
        gPlayerCalls = gPoolFrees = 0;
        // No "src": the master would show its no-movie icon.
        char name[] = "bgcolor", value[] = "#102030";
        char* argn[] = {name};
        char* argv[] = {value};
        {
            TovaExpectAsserts window_kept;  // the drawing mode is asked for again over the window
            ASSERT_EQ(ftNPP_New(nullptr, Npp(), 1, 1, argn, argv, nullptr), NPERR_NO_ERROR) << r.fWhat;
        }
        // Read from the instance again, since each row's data replaces the block that Embed
        // returned.
        const auto* d = static_cast<const TFlashTinyPData*>(Npp()->pdata);
        ASSERT_NE(d, nullptr) << r.fWhat;
        EXPECT_EQ(d->fState, r.fState) << r.fWhat;
        EXPECT_EQ(gPlayerCalls, r.fPlayerCalls) << r.fWhat;
        EXPECT_EQ(gPoolFrees, r.fFrees) << r.fWhat;
        EXPECT_EQ(d->fFlashPlayer != nullptr, r.fPlayer) << r.fWhat;
        // A pool is never kept without a player: with 0x8000 bytes the player refuses, the pool is
        // freed once and a retry is set.
        EXPECT_EQ(d->fPool != nullptr, r.fPlayer) << r.fWhat;
        EXPECT_EQ(d->fBackColor, 0x102030u) << r.fWhat;
        // A retry follows a pool answer of -2 or a refused player; -3 and a held player leave no
        // timer.
        EXPECT_EQ(Timer(), r.fRetry ? kFlashTiny_RetryMs : -1) << r.fWhat;
    }
}

// Without memory for the instance data the pool goes back with its player:
// the fixture finds no block left.
TEST_F(FlashTinyOlderTest, AnInstanceWithoutMemoryGivesThePoolBack)
{
    // Registered outside the failing runs, so that what is measured is the making of the instance
    // alone.
    ASSERT_TRUE(FlashTiny_RegisterClass(&fRegistry, &fParam));
    Tova2FailEachAllocation(
        [&] {
            (void)Embed({{"src", "intro.swf"}}, false);
            const bool made = fInstance != tova_pix_nil;
            if (fInstance) Drop();
            return made;
        },
        [] {}, [] {});
}

struct BorderCall {
    TRect fOuter, fInner;
    std::vector<uint32_t> fColours;
    std::vector<int32_t> fStyles;
};
// Global because the display slot takes a plain function, which cannot carry a reference to the
// test.
std::vector<BorderCall> gBorders;

TEST_F(FlashTinyOlderTest, ThePlaceholderKeepsItsReleaseAndIsFramedOnceItsAreaIsKnown)
{
    // A copy of the window's display table with one slot replaced; the other slots keep working.
    TAWSDisplayProcs display = *fWindow.fAWSDisplay;
    // The plus sign turns the lambda into a function pointer, which the cast to void* needs.
    display.fSlots[kDisplay_DrawBorders] = reinterpret_cast<void*>(
        +[](CDisplayPane*, TDisplayContext*, const TRect* outer, const TRect* inner, const TColor* colours,
            const int32_t* styles) {
            // Rectangles, colours and styles are copied during the call, as the pointers belong to
            // the caller.
            gBorders.push_back({*outer, *inner, {colours, colours + 4}, {styles, styles + 4}});
        });
    const TAWSDisplayProcs* kept = fWindow.fAWSDisplay;
    fWindow.fAWSDisplay = &display;
    gBorders.clear();
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}, {"bgcolor", "#102030"}});
    ASSERT_NE(d, nullptr);
    d->fEmbedded = 0;
    fPane->fClipRect = TRect{0, 0, 240, 320};
    FlashTiny_ShowIcon(d);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Icon);
    EXPECT_EQ(FTGet(d, FTField::Display), 1);
    EXPECT_EQ(FTGet(d, FTField::Life), 0);
    // Showing the icon must not turn the pane's own content back into an embed.
    EXPECT_EQ(d->fEmbedded, 0);
    gHost.fFills.clear();
    EXPECT_EQ(Event(7, 0, 0, 120, 80), 1);
    // The background alone through the window, the frame through the layout:
    // one pixel, dark on the top and left, light on the right and bottom.
    ASSERT_EQ(gHost.fFills.size(), 1u);
    EXPECT_EQ(gHost.fFills[0].second, 0x102030u);
    ASSERT_EQ(gBorders.size(), 1u);
    // The inner rectangle is one pixel in on each side: 120 - 2 = 118 and 80 - 2 = 78.
    const TRect outer{0, 0, 120, 80}, inner{1, 1, 118, 78};
    EXPECT_TRUE(TRect_IsEqual(&gBorders[0].fOuter, &outer));
    EXPECT_TRUE(TRect_IsEqual(&gBorders[0].fInner, &inner));
    // The order is top, right, bottom, left, so the dark colour stands first and last.
    EXPECT_EQ(gBorders[0].fColours, (std::vector<uint32_t>{0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080}));
    EXPECT_EQ(gBorders[0].fStyles, (std::vector<int32_t>{111, 111, 111, 111}));
    // The page's layout no longer tells the area: no frame.
    L().fFlag &= ~0x40u;
    gBorders.clear();
    EXPECT_EQ(Event(7, 0, 0, 120, 80), 1);
    EXPECT_TRUE(gBorders.empty());
    // The table is a local variable; the window must point at its own again before the test
    // returns and teardown runs.
    fWindow.fAWSDisplay = kept;
}

// The master reports a notice out of its range; the older handsets drop it quietly.
TEST_F(FlashTinyOlderTest, ANoticeOutsideItsRangeReachesNobody)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    ASSERT_NE(d, nullptr);
    for (const bool older : {true, false}) {
        TKernelGeneration record = fOlder;
        record.fFlashGlueOlder = older;
        // Laid over the fixture's generation for this pass only, so both kinds of glue handle the
        // same instance.
        TKernelGenerationStandIn generation(record);
        gHost.fNotices.clear();
        TovaExpectAsserts asserts;
        FlashTiny_Notify(d, 30);
        FlashTiny_Notify(d, 16);
        EXPECT_TRUE(gHost.fNotices.empty());
        // The two notices, 30 and 16, each raise one assert with the later glue and none with the
        // older. Neither reaches the host in either case.
        EXPECT_EQ(asserts.Count(), older ? 0u : 2u);
        FlashTiny_Notify(d, kFlashTinyNotify_StreamInsecure);
        EXPECT_EQ(gHost.fNotices, std::vector<int32_t>{kFlashTinyNotify_StreamInsecure});
    }
}

// ---- The oldest handsets' glue -------------------------------------------------------

class FlashTinyOldestTest : public FlashTinyTest {
protected:
    void SetUp() override
    {
        FlashTinyTest::SetUp();
        fOldest = Kernel_Generation();
        // One switch is changed in a copy of the current generation, as in the older fixture, but
        // the host procedures stay those of the base class.
        fOldest.fFlashGlueOldest = true;
        fAsOldest.emplace(fOldest);
    }
    void TearDown() override
    {
        // The base teardown runs while the oldest glue is still selected, so the instance ends
        // under the rules it was made with.
        FlashTinyTest::TearDown();
        fAsOldest.reset();
    }
    // A playing movie whose player asked for a data load that now arrives
    // with `headers`; the stream is open once the step made the player's.
    TFlashTinyPData* Loading(NPStream* stream, const char* headers)
    {
        TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
        if (!d) return nullptr;
        Feed(Movie(3, 0));
        d->fEmbedded = 0;
        Step();
        const TFlashStreamRequest plain{"vars.txt", 8, nullptr, 0};
        // The buffer is a member because the stream goes on using it after this helper has
        // returned.
        EXPECT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), fBuffer, 64, 7, &plain));
        stream->url = "http://example.com/vars.txt";
        stream->headers = headers;
        uint16_t type = 0;
        EXPECT_EQ(ftNPP_NewStream(Npp(), nullptr, stream, 0, &type), NPERR_NO_ERROR);
        // A data load is taken as a normal stream, written block by block; the movie's own stream
        // is taken as a file.
        EXPECT_EQ(type, TOVA_NP_NORMAL);
        EXPECT_EQ(d->fStreamState, kFTStream_Receiving);
        Step();
        EXPECT_EQ(d->fStreamState, kFTStream_Open);
        return d;
    }
    int32_t Write(NPStream* stream, const char* text)
    {
        return ftNPP_Write(Npp(), stream, 0, int32_t(std::strlen(text)), const_cast<char*>(text));
    }
    TKernelGeneration fOldest{};
    std::optional<TKernelGenerationStandIn> fAsOldest;
    uint8_t fBuffer[64] = {};
};

TEST_F(FlashTinyOldestTest, APageThatAnnouncesTooManyBytesStopsADataLoadAtItsFirstBlock)
{
    struct Row {
        int32_t fAnnounced;
        bool fStopped;
    } const rows[] = {{150000, true}, {kFlashTiny_OldestPageLimit, true}, {kFlashTiny_OldestPageLimit - 1, false}};
    // The limit counts as too large: a page announcing exactly the limit is stopped, and one byte
    // less goes through.
    for (const Row& r : rows) {
        NPStream stream{};
        TFlashTinyPData* d = Loading(&stream, "HTTP/1.1 200 OK\r\n");
        ASSERT_NE(d, nullptr);
        // Set once the stream is open, so that the first block is what meets the limit.
        fWindow.fProgressInfo.fDeclaredTotal = r.fAnnounced;
        gHost.fNotices.clear();
        // A stopped load answers 0 bytes taken, not the -1 used for a bad status.
        EXPECT_EQ(Write(&stream, "a=1"), r.fStopped ? 0 : 3) << r.fAnnounced;
        EXPECT_EQ(d->fStreamState, r.fStopped ? kFTStream_PageTooLarge : kFTStream_Open) << r.fAnnounced;
        EXPECT_EQ(std::count(gHost.fNotices.begin(), gHost.fNotices.end(), kFlashTinyNotify_PageTooLarge),
                  r.fStopped ? 1 : 0)
            << r.fAnnounced;
        // Cleared so that the next row's embed and load start without an announced size.
        fWindow.fProgressInfo.fDeclaredTotal = 0;
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

// The stream is taken whatever its status; its first block is judged.
TEST_F(FlashTinyOldestTest, ADataLoadsStatusIsJudgedAtItsFirstBlock)
{
    // Accepted are 100, 101, 200, 206, 300, 305, 307 and an answer without headers; refused are
    // 199, 299, 306, 404 and 500. Neighbours such as 305, 306 and 307 show that the hundreds digit
    // alone does not decide.
    struct Row {
        const char* fHeaders;
        int32_t fTaken;
        int32_t fState;
    } const rows[] = {
        {"HTTP/1.1 404 Not Found\r\n", -1, kFTStream_Closing},
        {"HTTP/1.1 199 Low\r\n", -1, kFTStream_Closing},
        {"HTTP/1.1 299 Other\r\n", -1, kFTStream_Closing},
        {"HTTP/1.1 200 OK\r\n", 3, kFTStream_Open},
        {"HTTP/1.1 300 Choices\r\n", 3, kFTStream_Open},
        {"HTTP/1.1 305 Proxy\r\n", 3, kFTStream_Open},
        {"HTTP/1.1 100 Continue\r\n", 3, kFTStream_Open},
        {"HTTP/1.1 500 Server Error\r\n", -1, kFTStream_Closing},
        {"HTTP/1.1 306 Unused\r\n", -1, kFTStream_Closing},
        {"HTTP/1.1 206 Partial Content\r\n", 3, kFTStream_Open},
        {"HTTP/1.1 307 Temporary Redirect\r\n", 3, kFTStream_Open},
        {"HTTP/1.1 101 Switching\r\n", 3, kFTStream_Open},
        {"", 3, kFTStream_Open},
    };
    for (const Row& r : rows) {
        NPStream stream{};
        TFlashTinyPData* d = Loading(&stream, r.fHeaders);
        ASSERT_NE(d, nullptr);
        // A refused status answers -1; otherwise the 3 bytes of "a=1" are all taken.
        EXPECT_EQ(Write(&stream, "a=1"), r.fTaken) << r.fHeaders;
        EXPECT_EQ(d->fStreamState, r.fState) << r.fHeaders;
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

TEST_F(FlashTinyOldestTest, TheMovieStreamIsTakenAsAFile)
{
    ASSERT_NE(Embed({{"src", "intro.swf"}}), nullptr);
    NPStream stream{};
    uint16_t type = 0;
    EXPECT_EQ(ftNPP_NewStream(Npp(), nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(type, TOVA_NP_ASFILE);
    // A data stream nobody asked for is refused.
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(&fBrowser);
    // An id without a request behind it: the glue now sees a player's stream, but none that is
    // waiting to arrive.
    d->fStreamId = 7;
    NPStream data{};
    EXPECT_EQ(ftNPP_NewStream(Npp(), nullptr, &data, 0, &type), NPERR_GENERIC_ERROR);
    // Removes the made-up id, so that teardown does not find a stream to close.
    d->fStreamId = 0;
}

TEST_F(FlashTinyOldestTest, TheEndOfALoadHandsThePlayerTheResponsesStatus)
{
    // 206 and 203 are passed to the player as they came, while 304 and a response without headers
    // end as kFI_StreamDone.
    struct Row {
        const char* fHeaders;
        int32_t fStatus;
    } const rows[] = {
        {"HTTP/1.1 206 Partial Content\r\n", 206},
        {"HTTP/1.1 304 Not Modified\r\n", kFI_StreamDone},
        {"HTTP/1.1 203 Other\r\n", 203},
        {"", kFI_StreamDone},
    };
    for (const Row& r : rows) {
        NPStream stream{};
        TFlashTinyPData* d = Loading(&stream, r.fHeaders);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Write(&stream, "a=1"), 3);
        (void)ftNPP_DestroyStream(Npp(), &stream, TOVA_NPRES_DONE);
        // The load ends over the following steps; the player's last status is valid once the state
        // is back to none.
        for (int i = 0; i < 4 && d->fStreamState != kFTStream_None; ++i) Step();
        EXPECT_EQ(d->fStreamState, kFTStream_None) << r.fHeaders;
        EXPECT_EQ(Player(d).fLastStreamStatus, r.fStatus) << r.fHeaders;
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        fInstance = tova_pix_nil;
    }
}

// A load dropped at teardown is told to the host alone, and the stream that
// still comes for it is ended at once.
TEST_F(FlashTinyOldestTest, AStreamForALoadGivenUpIsEndedWhenItComes)
{
    TFlashTinyPData* d = Embed({{"src", "intro.swf"}});
    ASSERT_NE(d, nullptr);
    Feed(Movie(3, 0));
    d->fEmbedded = 0;
    Step();
    const TFlashStreamRequest plain{"vars.txt", 8, nullptr, 0};
    ASSERT_TRUE(TBrowser_BREK2_OpenFlashStream(&fBrowser, fPane.get(), fBuffer, 64, 7, &plain));
    gHost.fNotices.clear();
    // Stops the player while its request is out and no stream has come yet.
    FlashTiny_Stop(d);
    // The host hears of the dropped load, then of the player told to stop.
    EXPECT_EQ(gHost.fNotices, (std::vector<int32_t>{kFlashTinyNotify_StreamClosed, kFlashTinyNotify_BeforeCall,
                                                    kFlashTinyNotify_AfterCall}));
    EXPECT_EQ(d->fStreamState, kFTStream_None);
    EXPECT_EQ(d->fFlashPlayer, nullptr);
    // One stream is still owed by the host; the count makes the glue swallow it when it arrives.
    EXPECT_EQ(d->fSkipStreams, 1);
    NPStream late{};
    late.url = "http://example.com/vars.txt";
    uint16_t type = 0;
    // The late stream is answered without an error, uses up the count and is not kept as the
    // movie's stream.
    EXPECT_EQ(ftNPP_NewStream(Npp(), nullptr, &late, 0, &type), NPERR_NO_ERROR);
    EXPECT_EQ(d->fSkipStreams, 0);
    EXPECT_EQ(d->fMainStream, nullptr);
    // Its end, as the host reports it, is no end of the movie.
    EXPECT_EQ(ftNPP_DestroyStream(Npp(), &late, TOVA_NPRES_USER_BREAK), NPERR_NO_ERROR);
    EXPECT_EQ(FTGet(d, FTField::Play), kFTPlay_Stopped);
    NPStream later{};
    // With the count at zero a further stream has no claim and is refused.
    EXPECT_EQ(ftNPP_NewStream(Npp(), nullptr, &later, 0, &type), NPERR_GENERIC_ERROR);
}

}  // namespace
