// Movies embedded in pages: the instance's window in its box, its frames at
// the movie's rate, its input, its requests, and the placeholder of an embed
// no plug-in shows.
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "outside/flashlite3/flashlite3.h"
#include "outside/flashlite3/tests/swf_writer.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_script.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/dom/tests/dom_page_support.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

namespace {

struct Blit {
    TRect fRect;
    uint32_t fFirstPixel;
};
struct Fill {
    TRect fRect;
    uint32_t fColour;
};

// A function-local static, since the recording procedures are lambdas converted to plain function
// pointers and cannot capture the fixture. It outlives a test; Draw and PaintIn empty it, so a
// size checked after a paint counts that paint alone.
std::vector<Blit>& Blits()
{
    static std::vector<Blit> blits;
    return blits;
}
std::vector<Fill>& Fills()
{
    static std::vector<Fill> fills;
    return fills;
}
// Focus rings the pane drew: the rectangle and the width.
std::vector<Fill>& Rings()
{
    static std::vector<Fill> rings;
    return rings;
}
// One rectangle stands behind the begin, get-clip and set-clip procedures, and its address also
// serves as the drawable handed to the plug-in. What one paint sets here is still in place at the
// next, as nothing resets it in between.
TRect& Clip()
{
    static TRect clip{0, 0, 240, 320};
    return clip;
}
class FlashPageTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        // This local hides the base fixture's member of the same name, which is why the copy below
        // names the base class. The copy fills the table before single slots are replaced: a slot
        // not replaced keeps the base's procedure, while one left uncopied would be null in the
        // zeroed table.
        void** fDisplay = fPaint.fWords;
        for (int32_t i = 0; i < 69; ++i) fDisplay[i] = BrowserPageTest::fDisplay[i];
        // The unary plus turns the lambda into a function pointer, which the cast to a plain
        // pointer needs. The answer must not be null, so the address of the shared clip is used as
        // the drawable.
        fDisplay[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(+[](void*, const TRect*) -> void* { return &Clip(); });
        fDisplay[kAWSSlot_EndPaint] = reinterpret_cast<void*>(+[](void*, void*) -> int32_t { return 1; });
        fDisplay[kAWSSlot_GetClip] = reinterpret_cast<void*>(+[](void*, void*, TRect* out) { *out = Clip(); });
        fDisplay[kAWSSlot_SetClip] = reinterpret_cast<void*>(+[](void*, void*, const TRect* r) { Clip() = *r; });
        fDisplay[kAWSSlot_FillRect] = reinterpret_cast<void*>(
            +[](void*, void*, const TRect* r, uint32_t colour) { Fills().push_back({*r, colour}); });
        fDisplay[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(
            +[](void*, void*, const void* map, const TRect* r, int32_t sx, int32_t sy) {
                const auto* m = static_cast<const TWWWPixelMap*>(map);
                // The row is reached by the map's own row length, not by its width. The pixel is
                // then read as 32 bits, which holds because the class is set to a 32-bit format
                // further down. Just the pixel at the blit's source corner is kept: a blit from 0,
                // 0 records the picture's first pixel.
                const auto* row = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(m, nullptr, nullptr)) + sy * m->fRowBytes;
                Blits().push_back({*r, reinterpret_cast<const uint32_t*>(row)[sx]});
                TWWWPixelMap_UnlockPixel(m);
            });
        fDisplay[kAWSSlot_DrawFocusRing] = reinterpret_cast<void*>(
            +[](void*, void*, const TRect* r, int32_t width) { Rings().push_back({*r, uint32_t(width)}); });
        (void)TBrowser_SetAWSInterfaceX(&fBrowser, 0, &fPaint, nullptr);
        // The format is set after Initialize, so it is not overwritten, and before the class is
        // registered and any player is made with it.
        TFlashLiteClass_Initialize(&fClass);
        fClass.fHostPixelFormat = TOVA_WWWPIXMAP_ARGB32;  // as the start-up registers it
        ASSERT_TRUE(Register());
    }
    // Called from SetUp and not from a constructor, so a derived fixture's override is the one
    // that runs. It is also called again inside tests to register the same class a second time.
    virtual bool Register() { return TNSPlugin_RegisterFlashLiteClass(TBrowser_PluginRegistry(&fBrowser), &fClass); }
    void TearDown() override
    {
        // The pages go with the window, their instances with them, while the class is registered.
        BrowserPageTest::TearDown();
        TFlashLiteClass_Finalize(&fClass);
    }
    // The page of one embed of the movie (written as a file beside it) loaded.
    // Markup given before it comes first in the body.
    void LoadMovie(const swf_writer::Movie& movie, bool compressed, const std::string& attributes = "",
                   const std::string& before = "")
    {
        const std::string file = swf_writer::Write(movie, compressed);
        const std::string name = Unique("movie.swf");
        // A failed assertion in here leaves this helper alone and the calling test goes on. That
        // is why callers check the record for null before they use it.
        ASSERT_TRUE(LoadFilePage(name.c_str(), Bytes(file.begin(), file.end()), Unique("movie.html").c_str(),
                                 ("<html><body>" + before + "<embed src=" + name + " width=60 height=40 " +
                                  attributes + "></body></html>")
                                     .c_str()));
    }
    // Tests run side by side: each writes its own files.
    static std::string Unique(const char* name)
    {
        // The running test's name goes in front, so for the test AMoviesMetadataIsReadWhenItLoads
        // the movie's file is AMoviesMetadataIsReadWhenItLoads_movie.swf. A markup or URL that
        // refers to the file must use the same call.
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
    }
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
    // Walks from the pane's depot to its first embed and from there to the plug-in instance,
    // answering null where a step finds nothing. Loading another page brings another instance, so
    // a pointer taken before a load has to be fetched again after it.
    TFlashLitePlugin* Record()
    {
        TPageDepot* depot = Depot();
        if (!depot || !depot->fEmbedRoot) return nullptr;
        const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
        if (!embed) return nullptr;
        return TFlashLitePlugin_OfInstance(depot, TPageDepot_ReadEmbed(depot, embed).fPluginPix);
    }
    void Draw()
    {
        const TRect view{0, 0, 240, 320};
        // The lists are emptied before the layout is asked for, so that a paint which records
        // nothing is seen as empty and not as the paint before it.
        Blits().clear();
        Fills().clear();
        Rings().clear();
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(TPageEditor_Draw(&layout->fEditor, &view), 0);
    }
    // The browser's tick moved on and the plug-in host stepped.
    void Tick(uint32_t ms)
    {
        // The clock moves first and the host is then stepped once, however large the time is.
        // Several frames therefore take several calls, not one call with a long time.
        TovaTestClock::Advance(ms);
        (void)TNSPlugin_Progress(TBrowser_PluginRegistry(&fBrowser));
    }
    // Counts from 0 and needs a live player: neither the record nor its player is checked for null
    // here.
    int32_t Frame() { return FLStandIn_State(Record()->fPlayer).fFrame; }

    TFlashLiteClass fClass{};
    // The browser holds a pointer to this table, so it lives in the fixture; the base TearDown
    // closes the window while the members still exist.
    TAWSInterface fPaint{};
};

swf_writer::Movie RedGreenBlue()
{
    swf_writer::Movie m;
    // The rate is 8.8 fixed point: 10 shifted up by 8 is ten frames a second, which the plug-in
    // turns into an interval of 100 ms. A frame has a background of its own, so one pixel tells
    // which frame was drawn.
    m.fRate = 10 << 8;
    m.fTags = {swf_writer::Background(0xFF0000), swf_writer::ShowFrame(), swf_writer::Background(0x00FF00),
               swf_writer::ShowFrame(), swf_writer::Background(0x0000FF), swf_writer::ShowFrame(), swf_writer::End()};
    return m;
}

TEST_F(FlashPageTest, AnEmbeddedMovieShowsItsBackgroundInItsBoxAndPlaysAtItsRate)
{
    // The same movie is taken plain and compressed, and the second pass loads a new page, so
    // everything below starts from frame 0 again.
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        LoadMovie(RedGreenBlue(), compressed);
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->fPlayer, nullptr);
        EXPECT_TRUE(record->fMovieValid);
        EXPECT_EQ(record->fFrameInterval, 100) << "ten frames a second";
        EXPECT_EQ(record->fMovieVersion, 8);
        EXPECT_EQ(TFlashLitePlugin_GetContentType(record), TOVA_MIMEID_FLASH) << "the embed's own data";
        Draw();
        ASSERT_EQ(Blits().size(), 1u);
        EXPECT_EQ(Blits()[0].fRect.fWidth, 60);
        EXPECT_EQ(Blits()[0].fRect.fHeight, 40);
        EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u) << "the first frame's red";
        EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING) << "painted in view, it plays";
        EXPECT_EQ(record->fDisplayStage, 4);
        // The timing in numbers: the paint arms a tick 8 ms away, which moves the movie from frame
        // 0 to 1. From there 99 ms change nothing and the 100th brings frame 2.
        Tick(8);
        EXPECT_EQ(Frame(), 1) << "the first tick comes 8 ms after the paint";
        Tick(99);
        EXPECT_EQ(Frame(), 1);
        // Cleared by hand, so that the flag seen after the next tick can only come from the step
        // that changed the frame.
        record->fDirty = 0;
        Tick(1);
        EXPECT_EQ(Frame(), 2) << "then one frame each 100 ms";
        EXPECT_TRUE(record->fDirty) << "a changed frame is to be painted";
        Draw();
        ASSERT_EQ(Blits().size(), 1u);
        // Blue and not green: frame 1 went by without a paint, and a paint shows the frame the
        // player stands on now.
        EXPECT_EQ(Blits()[0].fFirstPixel, 0x0000FFu);
        Tick(100);
        EXPECT_EQ(Frame(), 0) << "it loops";
        // A frame buffer made anew is handed to the player white; the next
        // paint shows what the player drew into it.
        static const FLPlayerInterface* own = nullptr;
        static FLPlayerInterface ops{};
        static uint32_t handed = 0;
        // Assigned apart from its declaration, because the initializer of a static runs once while
        // this body runs once for each form of the movie.
        own = record->fPlayer->fInterface;
        ops = *own;
        ops.fSetFrameBuffer = [](FLPlayer* p, void* pixels, int32_t w, int32_t h, int32_t rowBytes) {
            // Looked at before the player's own operation runs, so this is the buffer as it was
            // handed over. The top byte is masked off, leaving the colour alone.
            handed = *static_cast<const uint32_t*>(pixels) & 0xFFFFFF;
            own->fSetFrameBuffer(p, pixels, w, h, rowBytes);
        };
        record->fPlayer->fInterface = &ops;
        ASSERT_TRUE(TFlashLitePlugin_MakeFrameBuffer(record));
        // The player's own table goes back before anything else is done with the player; the
        // replaced table was needed just for the one call above.
        record->fPlayer->fInterface = own;
        EXPECT_EQ(handed, 0xFFFFFFu);
        Draw();
        ASSERT_EQ(Blits().size(), 1u);
        EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u) << "the current frame's red";
    }
}

// The same class registered in the plug-in API's form: the movie comes
// through the registry's streams and is painted through the instance's events.
class FlashNPClassPageTest : public FlashPageTest {
protected:
    bool Register() override
    {
        // Same class record, another way in: the function table passed along has the host drive
        // the class through the plug-in API's calls. The rest of the fixture works unchanged on
        // it.
        return TNSPlugin_RegisterFlashLiteNPClass(TBrowser_PluginRegistry(&fBrowser), &fClass,
                                                  TFlashLitePlugin_NPPFuncs());
    }
};

TEST_F(FlashNPClassPageTest, TheMovieArrivesThroughThePlugInStreamsAndIsPaintedInItsBox)
{
    const swf_writer::Movie movie = RedGreenBlue();
    // Written a second time here to know the file's length; it must be compressed like the one
    // loaded below, or the two lengths would differ.
    const std::string bytes = swf_writer::Write(movie, true);
    LoadMovie(movie, true);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->fNPP, nullptr);
    const tova_pix embed = TTree_FirstChild(&Depot()->fTree, Depot()->fEmbedRoot);
    EXPECT_EQ(TPageDepot_EmbedInstance(Depot(), embed), record->fInstance) << "the embed names its instance";
    EXPECT_TRUE(record->fMovieArrived);
    EXPECT_EQ(record->fMovieLength, int32_t(bytes.size())) << "the embed's own data, whole";
    EXPECT_EQ(TFlashLitePlugin_GetContentType(record), TOVA_MIMEID_FLASH);
    // The movie is taken 64 KB at a pass.
    NPStream source{};
    source.fDepot = Depot();
    source.fStreamPix = uint32_t(TNSPlugin_FindSourceStream(Depot(), embed));
    ASSERT_NE(source.fStreamPix, 0u);
    EXPECT_EQ(flNPP_WriteReady(record->fNPP, &source), 65536);
    ASSERT_NE(record->fPlayer, nullptr);
    EXPECT_TRUE(record->fMovieValid);
    EXPECT_EQ(record->fFrameInterval, 100);
    Draw();
    ASSERT_EQ(Blits().size(), 1u);
    EXPECT_EQ(Blits()[0].fRect.fWidth, 60);
    EXPECT_EQ(Blits()[0].fRect.fHeight, 40);
    EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u) << "the first frame's red";
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    const TNSPlugin_Instance instance =
        TNSPlugin_ReadInstance(TBrowser_PluginRegistry(&fBrowser), TPageDepot_ReadEmbed(Depot(), embed).fPluginPix);
    // The timer is read from the host's copy of the instance, so this shows that the host was told
    // and not just that the record believes it.
    EXPECT_NE(instance.fTimerProc, nullptr) << "its frames run on the host's instance timer";
}

// The host layer pauses and plays a movie between the host's calls: the
// host's instance timer, which carries the frames, follows it.
TEST_F(FlashPageTest, PausingAndPlayingOutsideAHostCallStopsAndArmsTheHostsTimer)
{
    LoadMovie(RedGreenBlue(), false);
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TNSPlugin* host = TBrowser_PluginRegistry(&fBrowser);
    // A function and not a stored value: ReadInstance hands back a copy, and a copy taken once
    // would go on showing the old timer after the pause.
    const auto timer = [&] { return TNSPlugin_ReadInstance(host, record->fInstance); };
    EXPECT_TRUE(timer().fFlags & TOVA_NSPI_WINDOWLESS) << "the movie is drawn on the page";
    ASSERT_NE(timer().fTimerProc, nullptr);
    int32_t before = 0;
    // The call wants a place for the state before it; the answer is not looked at in this test.
    ASSERT_TRUE(TFlashLitePlugin_Pause(record, &before));
    EXPECT_EQ(timer().fTimerProc, nullptr);
    const int32_t frame = Frame();
    // At 100 ms a frame this would be time enough to move on, so an unchanged frame shows that the
    // movie is held.
    Tick(500);
    EXPECT_EQ(Frame(), frame) << "paused, nothing runs";
    ASSERT_TRUE(TFlashLitePlugin_Play(record, &before));
    ASSERT_NE(timer().fTimerProc, nullptr);
    // Play arms the short first delay again, counted from the present tick, and does not pick up
    // what was left of the frame interval.
    EXPECT_EQ(timer().fTimerDue, tovaGetTickCountPeer() + 8) << "8 ms on the browser's tick";
    Tick(8);
    EXPECT_NE(Frame(), frame) << "played, the frames run again";
}

TEST_F(FlashPageTest, AMoviesMetadataIsReadWhenItLoads)
{
    swf_writer::Movie m = RedGreenBlue();
    // The metadata tag goes in front of the first background and the first ShowFrame, so it is met
    // before any frame is shown.
    m.fTags.insert(m.fTags.begin(),
                   swf_writer::Metadata("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                        "xmlns:dc='http://purl.org/dc/elements/1.1/'><rdf:Description><dc:type>"
                                        "<rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></dc:type>"
                                        "</rdf:Description></rdf:RDF>"));
    LoadMovie(m, true);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(TFlashLitePlugin_CountMetaParams(record, TOVA_FLMETA_LI), 2);
    char* second = TFlashLitePlugin_GetMetaParams(record, TOVA_FLMETA_LI, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "b");
    // The text was handed over to the caller, as in the other questions that answer with a string.
    tova_std_memory_free(second);
}

// A call of the script object's method, as the bridge makes it.
struct Called {
    int32_t fResult;
    TFlashLiteScriptResult fOut;
    // A refused call does not come back as an error code. It answers with a piece of script that
    // throws, which the page then sees as an exception; comparing the script's text is how a test
    // recognizes it.
    bool Threw() const { return fOut.fKind == TOVA_FLSCRIPT_SCRIPT && std::string(fOut.fScript) == "throw \"ERROR\";"; }
};
Called Call(TFlashLitePlugin* record, const char* method, std::vector<const char*> arguments = {})
{
    Called c{};
    // The method found by name is called without a check for null, so the name must be one the
    // object has. Arguments go in as strings, also where the method wants numbers. A string answer
    // belongs to the caller of this helper, who has to free it.
    c.fResult = TFlashLitePlugin_FindScriptMethod(method)(record, 0, 0, int32_t(arguments.size()), arguments.data(),
                                                          &c.fOut);
    return c;
}
std::string Property(TFlashLitePlugin* record, const char* name)
{
    TFlashLiteScriptResult out{};
    (void)TFlashLitePlugin_FindScriptProperty(name)->fGetter(record, &out);
    const std::string text = out.fKind == TOVA_FLSCRIPT_STRING ? out.fString : "(none)";
    // Freed here after the copy, unlike in Call, so callers of this helper have nothing to
    // release.
    if (out.fString) tova_std_memory_free(out.fString);
    return text;
}

TEST_F(FlashPageTest, ScriptsDriveTheMovieWhereItsScriptAccessLetsThem)
{
    // The page itself starts with the strictest setting, so the first half shows what is refused
    // and what is still answered, and the second half repeats the calls after the setting is
    // lifted.
    LoadMovie(RedGreenBlue(), false, "allowscriptaccess=never");
    // The instance starts on the host's confirmation; its box is its window from the paint after.
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->fHasWindow);
    EXPECT_EQ(TFlashLitePlugin_ScriptObjectDescription()->fMethodCount, 18);
    EXPECT_EQ(Property(record, "AllowScriptAccess"), "Never") << "the page's never stays never";
    for (const char* refused : {"Play", "StopPlay", "Rewind"}) EXPECT_TRUE(Call(record, refused).Threw()) << refused;
    EXPECT_TRUE(Call(record, "Zoom", {"50"}).Threw());
    EXPECT_TRUE(Call(record, "LoadMovie", {"0", "a.swf"}).Threw());
    // Questions are answered under "never" as well; it is the calls that change the movie that
    // throw.
    Called playing = Call(record, "IsPlaying");
    EXPECT_EQ(playing.fOut.fKind, TOVA_FLSCRIPT_BOOLEAN);
    EXPECT_TRUE(playing.fOut.fBoolean);
    EXPECT_EQ(Call(record, "TotalFrames").fOut.fNumber, 3);
    EXPECT_EQ(Call(record, "PercentLoaded", {"x"}).fOut.fNumber, 100);
    // The major number stands above the low 16 bits: 9 times 65536 plus 1 is 589825.
    EXPECT_EQ(Call(record, "FlashVersion").fOut.fNumber, 9 * 65536 + 1);

    ASSERT_EQ(TFlashLitePlugin_FindScriptProperty("AllowScriptAccess")->fSetter(record, "always"), TOVA_E_OK);
    EXPECT_EQ(Property(record, "AllowScriptAccess"), "Always");
    // The count is checked before anything is done, so the movie is still playing on the next
    // line.
    EXPECT_TRUE(Call(record, "Play", {"1"}).Threw()) << "a wrong count of arguments";
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_FALSE(Call(record, "StopPlay").Threw());
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
    EXPECT_FALSE(Call(record, "Play").Threw());
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING) << "played again";
    EXPECT_FALSE(Call(record, "LoadMovie", {"0", "a.swf"}).Threw());
    EXPECT_TRUE(Call(record, "LoadMovie", {"a.swf"}).Threw());
    // A layer outside 32 bits goes to the nearest end of the range. 4294967297 is 2 to the 32nd
    // plus 1 and would be 1 if its upper bits were dropped. The lowest value is written as a
    // subtraction, because 2147483648 does not fit an int and so cannot be negated.
    for (const auto& [layer, loaded] : {std::pair{"4294967297", 2147483647}, {"-4294967297", -2147483647 - 1}, {"7", 7}}) {
        EXPECT_FALSE(Call(record, "LoadMovie", {layer, "a.swf"}).Threw());
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastLoadLayer, loaded) << layer;
    }
    // The rows build on one another, as a zoom multiplies the factor in force by 100 over the
    // percentage: 50 gives 2, 50 again gives 4, and 0 sets it back to 1. The factor stays between
    // 1 and 32, so 200 at factor 1 leaves 1, not a half, and 1 percent gives 32, not 100.
    const struct {
        const char* fPercent;
        double fFactor;
    } zooms[] = {{"50", 2}, {"50", 4}, {"0", 1}, {"200", 1}, {"1", 32}, {"0", 1},
                 // Past the 32-bit range a percentage stays as far out as it goes,
                 // never wrapped round to 50 (or to 0, a reset).
                 {"50", 2}, {"4294967346", 1}, {"50", 2}, {"-4294967246", 1}, {"50", 2}, {"4294967296", 1}};
    for (const auto& z : zooms) {
        EXPECT_FALSE(Call(record, "Zoom", {z.fPercent}).Threw());
        EXPECT_EQ(record->fZoom, z.fFactor) << z.fPercent;
    }
    // A round window makes the percentages easy to follow. In mode 1, 10 percent of 200 and 20
    // percent of 100 are both 20, and the player is moved the opposite way, hence -20 twice.
    record->fWindow.fWidth = 200;
    record->fWindow.fHeight = 100;
    EXPECT_FALSE(Call(record, "Pan", {"10", "20", "1"}).Threw());
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fPanX, -20);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fPanY, -20);
    // A page's numbers far out of the player's fixed-point range pan as far
    // as it goes that way, never the other way round.
    const struct {
        // The sign is turned round before the range is applied: -32768 becomes 32768, one more
        // than the 32767 that fits, so it ends at 32767. In mode 1 the percentage is first taken
        // of the window's width of 200, so 20000000 is far outside too.
        const char* fX;
        const char* fMode;
        int32_t fPanned;
    } far[] = {{"40000", "0", -32768}, {"-40000", "0", 32767}, {"-32768", "0", 32767}, {"20000000", "1", -32768}, {"-20000000", "1", 32767}};
    for (const auto& f : far) {
        const int32_t before = FLStandIn_State(record->fPlayer).fPanX;
        EXPECT_FALSE(Call(record, "Pan", {f.fX, "0", f.fMode}).Threw());
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fPanX - before, f.fPanned) << f.fX << " mode " << f.fMode;
    }
    EXPECT_FALSE(Call(record, "SetVariable", {"greeting", "hi"}).Threw());
    Called got = Call(record, "GetVariable", {"greeting"});
    ASSERT_EQ(got.fOut.fKind, TOVA_FLSCRIPT_STRING);
    EXPECT_STREQ(got.fOut.fString, "hi");
    tova_std_memory_free(got.fOut.fString);
    // A variable the movie does not have throws; it is not answered with an empty string.
    EXPECT_TRUE(Call(record, "GetVariable", {"nothing"}).Threw());
    EXPECT_EQ(Property(record, "BackgroundColor"), "#FF0000");
    ASSERT_EQ(TFlashLitePlugin_FindScriptProperty("BackgroundColor")->fSetter(record, "#00ff80"), TOVA_E_OK);
    EXPECT_EQ(Property(record, "BackgroundColor"), "#00FF80");
    // Only six hexadecimal digits make a colour; a name is a name in any case.
    const struct {
        // A value that is no colour leaves the colour before it, and the setter still answers OK.
        // The order therefore matters: "#12345g" is expected to leave the lime set in the row
        // above it. The signs, the blank and the "0x" are forms a lenient number reader would
        // accept.
        const char* fValue;
        const char* fColour;
    } colours[] = {{"#-00001", "#00FF80"}, {"#0x1234", "#00FF80"}, {"# 12345", "#00FF80"}, {"#+12345", "#00FF80"},
                   {"Lime", "#00FF00"},    {"#12345g", "#00FF00"}, {"navy", "#000080"}};
    for (const auto& c : colours) {
        ASSERT_EQ(TFlashLitePlugin_FindScriptProperty("BackgroundColor")->fSetter(record, c.fValue), TOVA_E_OK);
        EXPECT_EQ(Property(record, "BackgroundColor"), c.fColour) << c.fValue;
    }
    // Set by hand to stand for a movie held by its host: a call then answers that it would block,
    // which differs from a refusal in that nothing is thrown. It is set back so that later calls
    // are answered.
    record->fOperatorValue = 1;
    EXPECT_EQ(Call(record, "IsPlaying").fResult, TOVA_E_WOULDBLOCK) << "held: no answer yet";
    record->fOperatorValue = 0;
}

TEST_F(FlashPageTest, APagesScriptsDriveTheMovieThroughItsElement)
{
    // The rows below run in the pane's script context, and the id is what lets them find the
    // element.
    LoadMovie(RedGreenBlue(), false, "id=m allowscriptaccess=always", "<script>var n = 1;</script>");
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    const struct {
        // The rows share one global scope and one movie. The first row makes m, the stop in the
        // third lasts to the end of the table, and the access is set to "never" and later back to
        // "always" just before the LoadMovie that needs it.
        const char* fScript;
        const char* fAnswer;
    } rows[] = {
        {"var m = document.getElementById('m'); m.TotalFrames() + ',' + m.IsPlaying()", "3,true"},
        {"m.BackgroundColor", "#FF0000"},
        {"m.StopPlay(); m.IsPlaying()", "false"},
        {"try { m.Play(1); 'played' } catch (e) { 'thrown ' + e }", "thrown ERROR"},
        {"m.SetVariable('greeting', 'hi'); m.GetVariable('greeting')", "hi"},
        {"m.AllowScriptAccess = 'never'; m.AllowScriptAccess", "Never"},
        {"try { m.StopPlay(); 'stopped' } catch (e) { 'thrown ' + e }", "thrown ERROR"},
        {"m.PercentLoaded()", "100"},
        {"m.SetVariable('k', '\xC3\xA9'); m.GetVariable('k')", "\xC3\xA9"},
        {"m.TSetProperty('/', 10, '12'); m.TGetProperty('/', 10) + ',' + typeof m.TGetProperty('/', 10)", "12,string"},
        {"m.TSetPropertyNum('/', 13, '-10'); m.TGetPropertyNum('/', 13) + ',' + typeof m.TGetPropertyNum('/', 13)",
         "-10,number"},
        {"m.TSetPropertyNum('/', 13, '99999999999'); m.TGetPropertyNum('/', 13)", "2147483647"},
        {"m.TSetPropertyNum('/', 13, '-99999999999'); m.TGetPropertyNum('/', 13)", "-2147483648"},
        {"try { m.TCurrentLabel('/'); 'labelled' } catch (e) { 'thrown ' + e }", "thrown ERROR"},
        {"m.AllowScriptAccess = 'always'; m.LoadMovie(2, 'b.swf')", "undefined"},
    };
    for (const auto& row : rows) EXPECT_EQ(DOMPageRun(scripts, row.fScript), row.fAnswer) << row.fScript;
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
    // A copy taken once after the last row, so the checks below look at one and the same moment.
    const FLStandInState seen = FLStandIn_State(record->fPlayer);
    EXPECT_EQ(seen.fLastLoadLayer, 2);
    EXPECT_STREQ(seen.fLastLoadURL, "b.swf");
    const std::string context = seen.fScriptContext;
    // Just the last ten characters are compared, because the folder and the test's name stand in
    // front of them.
    EXPECT_TRUE(context.size() > 10 && context.compare(context.size() - 10, 10, "movie.html") == 0)
        << "the player was told the page it plays in: " << context;
    void* offered = nullptr;
    // Asking for a variable the movie does not serve is no error; what tells the caller is that
    // the pointer stays null.
    EXPECT_EQ(TFlashLitePlugin_GetScriptObject(record->fNPP, 7, &offered), NPERR_NO_ERROR) << "another variable";
    EXPECT_EQ(offered, nullptr);
}

TEST_F(FlashPageTest, ThePlayerLearnsWhereItsMovieCameFromAndWhatItsURLsAreRelativeTo)
{
    // Compares ends of URLs, since the folder of the temporary files is not known beforehand. The
    // length is checked first, as the subtraction would wrap for a text shorter than the end.
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    const struct {
        const char* fName;
        const char* fAttributes;
        const char* fBaseEnd;  // nil: the movie's own URL
    } rows[] = {
        {"no base: the page's", "", "movie.html"},
        {"base \".\": the movie's", "base=.", nullptr},
        {"a base made absolute against the page", "base=sub/", "/sub/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        LoadMovie(RedGreenBlue(), false, row.fAttributes);
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->fPlayer, nullptr);
        const FLStandInState seen = FLStandIn_State(record->fPlayer);
        const std::string movie = seen.fMovieURL, base = seen.fBaseURL;
        EXPECT_EQ(movie.rfind("file:", 0), 0u) << movie;
        EXPECT_TRUE(endsWith(movie, Unique("movie.swf"))) << movie;
        // Searching backwards from position 0 can match at the very start alone, so the two
        // "file:" checks are tests of a prefix.
        if (row.fBaseEnd) {
            EXPECT_EQ(base.rfind("file:", 0), 0u) << base;
            EXPECT_TRUE(endsWith(base, row.fBaseEnd)) << base;
        } else {
            EXPECT_EQ(base, movie);
        }
    }
}

TEST_F(FlashPageTest, KeysAndThePointerReachThePlayerWhilePlaying)
{
    LoadMovie(RedGreenBlue(), false);
    // The instance starts on the host's confirmation; its box is its window from the paint after.
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TNSPlugin* host = TBrowser_PluginRegistry(&fBrowser);
    const tova_pix instance = record->fInstance;
    TAWSEvent key;
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x10026, 0, 0, nullptr);
    ASSERT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING) << "painted once started";
    int32_t before = 0;
    ASSERT_TRUE(TFlashLitePlugin_Pause(record, &before));
    // The event counts as handled even though the movie is paused. The answer to the host and what
    // the player hears are two things, so both are checked.
    EXPECT_EQ(TNSPlugin_HandleEvent(host, instance, &key), 1);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fKeys, 0) << "paused: dropped";
    ASSERT_TRUE(TFlashLitePlugin_Play(record, &before));
    EXPECT_EQ(TNSPlugin_HandleEvent(host, instance, &key), 1);
    // One press event makes two calls of the player. The press sent during the pause left nothing
    // behind, or the count would be 3.
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fKeys, 2) << "pressed, then held";
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastKey, 14) << "up with option bit 0";
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_RELEASE, 0x10026, 0, 0, nullptr);
    (void)TNSPlugin_HandleEvent(host, instance, &key);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fKeys, 3);
    // The option changes the code the player is given for a key, not the key itself: the same
    // release event that came as 14 now comes as 26. It counts as the fourth key call, which the
    // check after the unknown key relies on.
    record->fOptions = 2;
    (void)TNSPlugin_HandleEvent(host, instance, &key);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastKey, 26);
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x10099, 0, 0, nullptr);
    (void)TNSPlugin_HandleEvent(host, instance, &key);
    // Still 4 from the release above, so neither the press nor the hold of this key reached the
    // player.
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fKeys, 4) << "a key the player has no code for is dropped";
    TAWSEvent press;
    (void)TAWSEvent_InitMouseEvent(&press, TOVA_AWSEVENT_MOUSE_DOWN, 5, 5, 0, 1, nullptr);
    EXPECT_EQ(TNSPlugin_HandleEvent(host, instance, &press), 1);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fPointers, 1);
}

TEST_F(FlashPageTest, AMovieWhoseBoxAScriptResizesPlaysAtTheBoxsNewSize)
{
    LoadMovie(RedGreenBlue(), false, "id=m", "<script>var n = 1;</script>");
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    // The starting size is pinned down first, so that the sizes after the script are known to be a
    // change.
    ASSERT_EQ(record->fWindow.fWidth, 60);
    ASSERT_EQ(record->fWindow.fHeight, 40);
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    DOMPageRun(scripts, "var m = document.getElementById('m'); m.style.width = '120px'; m.style.height = '90px'; 1");
    // The script has changed the style alone. The window has to run and then be painted before the
    // movie's own window follows, which is why both calls stand between the script and the checks.
    RunWindow();
    Draw();
    EXPECT_EQ(record->fWindow.fWidth, 120) << "the movie fills its box, not the box it had";
    EXPECT_EQ(record->fWindow.fHeight, 90);
}

// A box grown past any frame buffer memory can give: the buffer the player
// drew into is gone with the attempt, so the player goes too and the box
// shows the failure placeholder, not a blank the player goes on drawing into.
TEST_F(FlashPageTest, AMovieWhoseBoxGrowsPastAnyFrameBufferShowsThePlaceholder)
{
    LoadMovie(RedGreenBlue(), false, "id=m", "<script>var n = 1;</script>");
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->fPlayer, nullptr);
    ASSERT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    // At 4 bytes a pixel, 8191 by 8191 needs 268369924 bytes. The side itself is still within what
    // the plug-in takes as a side, so it is the memory that stops it and not the range.
    DOMPageRun(scripts, "var m = document.getElementById('m'); m.style.width = '8191px'; m.style.height = '8191px'; 1");
    RunWindow();
    Draw();
    EXPECT_EQ(record->fWindow.fWidth, 8191);
    EXPECT_EQ(record->fPlayer, nullptr) << "no player is left holding the released buffer";
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_FAILED);
    EXPECT_EQ(record->fIcon, kFlashIcon_Failed);
    // Time goes on after the failure to show that a record without a player takes a tick and a
    // paint as well as any other.
    Tick(200);
    Draw();
    EXPECT_TRUE(std::any_of(Fills().begin(), Fills().end(), [](const Fill& f) { return f.fColour == 0x404040; }))
        << "the placeholder's icon is drawn";
    // The plug-in host hears of it as memory that ran out.
    LoadMovie(RedGreenBlue(), false);
    Draw();
    // The page was loaded anew, so the record from before is gone and has to be fetched again.
    record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->fPlayer, nullptr);
    // The window is handed over directly here, because a paint has no place to return the result
    // code that this part looks at.
    TFlashLiteWindow huge = record->fWindow;
    huge.fWidth = huge.fHeight = 8191;
    EXPECT_EQ(TFlashLitePlugin_SetWindow(record, &huge), NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_FAILED);
}

TEST_F(FlashPageTest, AMovieScrolledOutOfViewPausesAndResumesAtItsNextPaint)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    Draw();
    ASSERT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    tova_bool visible = 0;
    EXPECT_EQ(TFlashLitePlugin_PlayerState(record, &visible), TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_TRUE(visible);
    // The scroll position is changed without a paint or a tick. The state therefore still says
    // playing, while the visibility is worked out when it is asked for.
    fRoot->fScrollY = 1000;
    EXPECT_EQ(TFlashLitePlugin_PlayerState(record, &visible), TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_FALSE(visible) << "scrolled out, before its next tick";
    visible = 1;
    // A null record answers -1 and still writes the flag, so a caller that looks at the flag alone
    // sees a hidden movie. The 1 set before makes that write visible.
    EXPECT_EQ(TFlashLitePlugin_PlayerState(nullptr, &visible), -1);
    EXPECT_FALSE(visible);
    TovaClearDebugText();
    // Hiding does not pause the movie by itself: it is the next tick that notices, pauses and lets
    // its timer go.
    Tick(8);
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
    EXPECT_NE(TovaDebugText().find("pause: 0x"), std::string::npos);
    EXPECT_FALSE(record->fTimerArmed) << "a hidden movie takes no ticks";
    fRoot->fScrollY = 0;
    // With the timer gone no tick can bring the movie back, so it is this paint that resumes it.
    Draw();
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_NE(TovaDebugText().find("resume playing: 0x"), std::string::npos);
}

TEST_F(FlashPageTest, AMoviesVariablesArriveThroughTheBrowsersNetwork)
{
    WriteTempFile(Unique("vars.txt"), "a=1&b=2");
    swf_writer::Movie m;
    // The request stands in the movie's first frame and names the page's level as the target, so
    // the answer becomes variables of the movie and not a new page.
    m.fTags = {swf_writer::GetURL(Unique("vars.txt"), "_level0"), swf_writer::ShowFrame(), swf_writer::End()};
    LoadMovie(m, true);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_STREQ(FLStandIn_State(record->fPlayer).fVariables, "a=1&b=2");
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fStreamsEnded, 1);
    // Asking clears the status, so it is asked once, after the stream has ended.
    EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(record), 2) << "completed";
}

TEST_F(FlashNPClassPageTest, AMoviesRequestsGoThroughTheInstancesOwnStreams)
{
    WriteTempFile(Unique("vars.txt"), "a=1&b=2");
    const struct {
        const char* fName;
        // The rows differ in nothing but the file asked for. In the second the request fails
        // before a stream is opened, so the player counts no ended stream while the status still
        // says failed.
        std::string fFile;
        const char* fVariables;
        int32_t fStatus;
        int32_t fEnded;
    } rows[] = {
        {"the variables arrive", Unique("vars.txt"), "a=1&b=2", 2, 1},
        // The player never opened a stream that brought nothing.
        {"a missing file fails the player's stream", Unique("none.txt"), "", 3, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        swf_writer::Movie m;
        m.fTags = {swf_writer::GetURL(row.fFile, "_level0"), swf_writer::ShowFrame(), swf_writer::End()};
        LoadMovie(m, true);
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->fNPP, nullptr);
        (void)RunBrowser();
        ASSERT_NE(record->fPlayer, nullptr);
        EXPECT_STREQ(FLStandIn_State(record->fPlayer).fVariables, row.fVariables);
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fStreamsEnded, row.fEnded);
        EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(record), row.fStatus);
    }
}

// The notices the class's procedure was given, in their order. Nothing empties the list between
// tests, so a test that counts clears it first.
std::vector<int32_t>& Notified()
{
    static std::vector<int32_t> codes;
    return codes;
}

// A player whose stream and input operations a test chooses: the stand-in's
// own operations but those it replaces. Put back before the player goes.
// A paced one reads through its four bytes at its own pace: it keeps what a
// buffer handed back holds and hands out the next one later (HandOut).
struct SpyPlayer {
    // All fields are static and shared, so one replaced player can stand at a time; a second would
    // take the first one's table for the player's own.
    static inline bool sPaced = false;
    static inline uint32_t sMode = 0;
    static inline std::string sRead, sReadAtEnd;  // what a paced player read, and had at its stream's end
    static inline std::function<void()> sOnHandBack, sOnEnd;
    static inline FLPlayerInterface sOps{};
    static inline const FLPlayerInterface* sOwn = nullptr;
    static inline int32_t sOpenAnswer = 1;
    static inline uint8_t sBytes[4]{};
    static inline FLStreamBuffer sFirst{}, sNone{};
    static inline std::string sURL;
    static inline std::vector<std::pair<int32_t, int32_t>> sEnds;  // success, status
    static inline int32_t sHit = 0;
    static inline std::vector<int32_t> sZooms;
    static inline int32_t sZoomX = 0, sZoomY = 0;
    static inline std::vector<std::string> sHeaders;

    explicit SpyPlayer(FLPlayer* player) : fPlayer(player)
    {
        sOwn = player->fInterface;
        sOps = *sOwn;
        sURL.clear();
        sEnds.clear();
        sZooms.clear();
        sOpenAnswer = 1;
        sPaced = false;
        sMode = 0;
        sRead.clear();
        sOnHandBack = nullptr;
        sOnEnd = nullptr;
        sOps.fOpenStream = [](FLPlayer*, uint16_t, const FLHeaderList* headers, FLStreamBuffer** out) {
            sHeaders.clear();
            // A null list of headers is taken as an empty one, and a header without a value is
            // written as "(none)", so the expected text can be compared as it stands.
            for (int32_t i = 0; headers && i < headers->fCount; ++i)
                sHeaders.push_back(std::string(headers->fNames[i]) + ": " +
                                   (headers->fValues[i] ? headers->fValues[i] : "(none)"));
            // The buffer holds four bytes, so even a short file needs several of them. An answer
            // above 0 means the player opens the stream.
            sFirst = FLStreamBuffer{sBytes, sizeof(sBytes), 0, sMode};
            *out = &sFirst;
            return sOpenAnswer;
        };
        sOps.fStreamURL = [](FLPlayer*, uint16_t, const char* url) { sURL = url; };
        // Once the first buffer is full the player wants no more.
        sOps.fNextBuffer = [](FLPlayer*, uint16_t, FLStreamBuffer* full) -> FLStreamBuffer* {
            // The two answers mean different things. A buffer with no room says that no more is
            // wanted, which ends the stream; null says that no buffer is free now, and the stream
            // waits until one is handed out.
            if (!sPaced) return &sNone;
            // Just the filled part is taken, as the last buffer of a content is usually not full.
            // The bytes are kept before the test's own procedure runs, because that one may cancel
            // the stream.
            sRead.append(reinterpret_cast<const char*>(full->fAddress), full->fFilled);
            if (sOnHandBack) sOnHandBack();
            return nullptr;
        };
        sOps.fEndStream = [](FLPlayer*, uint16_t, int32_t success, int32_t status) {
            sEnds.push_back({success, status});
            // What had been read at this moment is kept apart, so a test can tell a last buffer
            // that came before the end from one that came after it.
            sReadAtEnd = sRead;
            if (sOnEnd) sOnEnd();
        };
        sOps.fHitTest = [](FLPlayer*, int32_t, int32_t) { return sHit; };
        // The factor and the centre are 16.16 fixed point, as the player gets them: a factor of 2
        // is recorded as 131072.
        sOps.fZoom = [](FLPlayer*, int32_t factor, int32_t x, int32_t y) {
            sZooms.push_back(factor);
            sZoomX = x;
            sZoomY = y;
        };
        player->fInterface = &sOps;
    }
    // Writes into the player, so this must run while the player still exists. In a loop that loads
    // a new page each time, the object has to be gone before the next load.
    ~SpyPlayer() { fPlayer->fInterface = sOwn; }
    static void HandOut(TFlashLitePlugin* record, uint16_t id)
    {
        // Hands out the same four bytes again as an empty buffer. This comes from outside a
        // callback, as a player does that has worked off its last buffer.
        const FLStreamBuffer next{sBytes, sizeof(sBytes), 0, sMode};
        TFlashLitePlugin_SILoadURLStreamBuffer(record, id, &next);
    }
    FLPlayer* fPlayer;
};

TEST_F(FlashPageTest, APlayerStreamTellsThePlayerItsURLAndEndsOnceWhenThePlayerWantsNoMore)
{
    const std::string vars = Unique("vars.txt");
    WriteTempFile(vars, "a=1&b=2");
    const struct {
        const char* fName;
        int32_t fOpenAnswer;
        // The first number says whether it worked and the second is a status. A refusal by the
        // player is told as a failure with 503, although the file itself was found.
        std::pair<int32_t, int32_t> fEnd;
        bool fNotice;
    } rows[] = {
        {"a first buffer filled, then one of no room: ended at once as a success", 1, {1, 200}, false},
        {"a player that will not open the stream hears it failed", 0, {0, 503}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        LoadMovie(RedGreenBlue(), false);
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        Draw();
        ASSERT_NE(record->fPlayer, nullptr);
        // Made inside the loop so that it is gone at the end of the pass, before the next row's
        // page replaces the player.
        SpyPlayer spy(record->fPlayer);
        SpyPlayer::sOpenAnswer = row.fOpenAnswer;
        fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
            Notified().push_back(code);
            return 0;
        };
        Notified().clear();
        const FLOrigin timeline{0, 0};
        FLStreamURL url{};
        url.fPath = vars.c_str();
        // The origin is passed by address and says what made the movie ask. Zeros stand for its
        // own timeline, in contrast to a key.
        url.fOrigin = &timeline;
        ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &url, 7), 1);
        (void)RunBrowser();
        fClass.fNotifyProc = nullptr;
        ASSERT_EQ(SpyPlayer::sEnds.size(), 1u) << "told of the end once";
        EXPECT_EQ(SpyPlayer::sEnds[0], row.fEnd);
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR),
                  row.fNotice ? 1 : 0);
        // The opened notice comes in both rows, so it tells of the answer that arrived and not of
        // the player's agreement.
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_OPENED), 1);
        EXPECT_EQ(SpyPlayer::sHeaders, std::vector<std::string>{"Content-Type: text/plain"})
            << "a file's answer announces no length";
        if (row.fOpenAnswer > 0) {
            EXPECT_NE(SpyPlayer::sURL.find(vars), std::string::npos) << SpyPlayer::sURL;
            // The content is seven bytes long and the buffer four, so this is the first part
            // alone. The rest has nowhere to go once the player wants no more.
            EXPECT_EQ(std::memcmp(SpyPlayer::sBytes, "a=1&", 4), 0);
        }
        // All places of the list are looked at, as the test does not know which one the stream was
        // given.
        for (const TFlashLiteStream& s : record->fStreams) EXPECT_EQ(s.fStatus, 0) << "nothing left listed";
    }
}

TEST_F(FlashPageTest, ACancelledStreamHeldForTheHostsAnswerIsNeverSent)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    fClass.fNetworkAskProc = [](uintptr_t, TFlashLitePlugin*) {};
    // In this mode a network request is held while the host is asked. The ask procedure set above
    // does nothing, which leaves the question open for as long as the test needs.
    record->fNetworkMode = 2;
    const FLOrigin timeline{0, 0};
    FLStreamURL online{};
    online.fSchemeHost = "http://example.invalid";
    online.fPath = "/v.txt";
    online.fOrigin = &timeline;
    ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 2), 1);
    ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 3), 1);
    ASSERT_EQ(record->fPendingCount, 2);
    TFlashLitePlugin_SICancelURLStream(record, 2);
    ASSERT_EQ(record->fPendingCount, 1) << "the cancelled one no longer waits";
    // The request behind it moved up: the waiting ones stand without gaps from index 0, in the
    // order they were asked.
    EXPECT_EQ(record->fPending[0].fId, 3);
    fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
        Notified().push_back(code);
        return 0;
    };
    Notified().clear();
    // The host's yes sends what is still held. Had the cancelled request stayed in the list, two
    // errors would be counted below.
    TFlashLitePlugin_SetNetworkMode(record, 1);
    EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR), 1)
        << "only the stream the player still wants went out (and a local page's network request is refused aloud)";
    fClass.fNotifyProc = nullptr;
    fClass.fNetworkAskProc = nullptr;
}

// A page may set a movie far down a long page: the centre a zoom is about
// lies beyond the player's 16.16 range there, and goes as far as it goes.
TEST_F(FlashPageTest, AZoomFarDownALongPageIsAboutTheFurthestCentreThePlayerTakes)
{
    // The block in front pushes the movie below 32767, the largest whole number 16.16 can hold.
    LoadMovie(RedGreenBlue(), false, "", "<div style='height:40000px'></div>");
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    // The view starts where the movie is, since a movie outside the painted view would not start
    // and there would be no player to zoom.
    const TRect view{0, 40000, 240, 320};
    ASSERT_NE(TPageEditor_Draw(&layout->fEditor, &view), 0);
    ASSERT_NE(record->fPlayer, nullptr);
    ASSERT_GT(record->fWindow.fY, 32767) << "the box's place on the page";
    SpyPlayer spy(record->fPlayer);
    ASSERT_FALSE(Call(record, "Zoom", {"50"}).Threw());
    // The two directions behave differently in one call. Across, the centre is half of 60 plus the
    // box's place and fits. Down, a box at 40000 would give 40020 times 65536, which is 2622750720
    // and above the largest 32-bit number, so it stops there and does not turn negative.
    EXPECT_EQ(SpyPlayer::sZoomX, (30 + record->fWindow.fX) << 16);
    EXPECT_EQ(SpyPlayer::sZoomY, INT32_MAX);
}

TEST_F(FlashPageTest, WhatThePointerIsOverPicksTheClassesCursorAndAPaintKeepsTheZoom)
{
    LoadMovie(RedGreenBlue(), false);
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    SpyPlayer spy(record->fPlayer);
    TNSPlugin* host = TBrowser_PluginRegistry(&fBrowser);
    // The hit number picks the item one place lower: a hit of 1 takes entry 0, which is 45. The
    // three values differ, so a mix-up would show.
    fClass.fFocusItems[0] = 45;
    fClass.fFocusItems[1] = 46;
    fClass.fFocusItems[2] = 47;
    EXPECT_EQ(TNSPlugin_ReadInstance(host, record->fInstance).fFlags & TOVA_NSPI_WANTS_FOCUS, 0u);
    const struct {
        // The last row depends on the one before it: over nothing the item is left as it was, so
        // 47 from the hit of 3 is still expected.
        int32_t fHit;
        int32_t fKind;
        uintptr_t fItem;
    } rows[] = {
        {0, TOVA_AWSEVENT_MOUSE_MOVE, 0}, {1, TOVA_AWSEVENT_MOUSE_DOWN, 45}, {2, TOVA_AWSEVENT_MOUSE_MOVE, 46},
        {3, TOVA_AWSEVENT_MOUSE_UP, 47},  {0, TOVA_AWSEVENT_MOUSE_MOVE, 47},  // nothing hit: nothing asked
    };
    for (const auto& row : rows) {
        SpyPlayer::sHit = row.fHit;
        TAWSEvent event;
        (void)TAWSEvent_InitMouseEvent(&event, row.fKind, 5, 5, 0, 1, nullptr);
        EXPECT_EQ(TNSPlugin_HandleEvent(host, record->fInstance, &event), 1);
        const TNSPlugin_Instance instance = TNSPlugin_ReadInstance(host, record->fInstance);
        EXPECT_EQ(instance.fFocusItem, row.fItem) << "hit " << row.fHit;
        EXPECT_EQ(instance.fFocusData, 0u);
        // The instance asks for the focus item as soon as one has been set. The first row has none
        // yet, which is why the expected flag follows the item.
        EXPECT_EQ((instance.fFlags & TOVA_NSPI_WANTS_FOCUS) != 0, row.fItem != 0) << "hit " << row.fHit;
    }
    // A zoom is about the window's centre and has the box drawn again; a
    // zoomed movie redrawn after a pause is zoomed as before, the box not
    // asked to paint again for it.
    static int32_t invalidated = 0;
    invalidated = 0;
    // Puts a counter in place of the window's invalidate procedure. It has to be reset before the
    // step under test, and the base's procedure goes back at the end.
    fPaint.fWords[kAWSSlot_InvalidateRect] = reinterpret_cast<void*>(+[](void*, const TRect*) { ++invalidated; });
    ASSERT_FALSE(Call(record, "Zoom", {"50"}).Threw());
    ASSERT_EQ(SpyPlayer::sZooms, std::vector<int32_t>{2 << 16});
    EXPECT_EQ(SpyPlayer::sZoomX, (30 + record->fWindow.fX) << 16) << "half of 60";
    EXPECT_EQ(SpyPlayer::sZoomY, (20 + record->fWindow.fY) << 16) << "half of 40";
    EXPECT_EQ(invalidated, 1);
    int32_t before = 0;
    // Paused, so that the next paint has the player draw again; a playing movie would be shown
    // from its buffer without that.
    ASSERT_TRUE(TFlashLitePlugin_Pause(record, &before));
    invalidated = 0;
    Draw();
    // The second entry comes from the paint: the redraw gives the player the same factor again,
    // while the record's own factor is not multiplied a second time.
    EXPECT_EQ(SpyPlayer::sZooms, (std::vector<int32_t>{2 << 16, 2 << 16}));
    EXPECT_EQ(record->fZoom, 2.0);
    EXPECT_EQ(invalidated, 0);
    fPaint.fWords[kAWSSlot_InvalidateRect] = BrowserPageTest::fDisplay[kAWSSlot_InvalidateRect];
}

// A served movie's stream answered with an HTTP failure ends with that
// status, the network-error notice and the end notice; a time-out is told
// apart in the request status. A whole answer reaches the player with its
// length and type.
TEST_F(FlashPageTest, AServedStreamsHTTPFailureEndsItWithItsStatus)
{
    swf_writer::Movie m;
    m.fTags = {swf_writer::GetURL("v.txt", "_level0"), swf_writer::ShowFrame(), swf_writer::End()};
    const std::string movie = swf_writer::Write(m, false);
    // File pages work without this. A page over HTTP needs the channel registered before it is
    // asked for.
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    const struct {
        // A row carries the raw answer to the movie's own request. The status the player is told
        // is the server's, while the request status sorts the answers into 2 completed, 3 failed
        // and 4 timed out.
        const char* fAnswer;
        int32_t fStatus;
        int32_t fRequestStatus;
        const char* fHeaders;
        const char* fVariables;
    } rows[] = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 404, 3, "", ""},
        {"HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 408, 4, "", ""},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 3\r\nConnection: close\r\n\r\na=1", 200, 2,
         "Content-Length: 3\nContent-Type: text/plain\n", "a=1"},
        // An empty answer announces no length.
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 200, 2,
         "Content-Type: text/plain\n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fStatus);
        // A server of its own for each row, since the answer to the variables' request is fixed
        // when the server is made.
        PageServer server({{"/m.html", "<html><body><embed src=m.swf width=60 height=40></body></html>"},
                           {"/m.swf", movie},
                           {"/v.txt", row.fAnswer}});
        fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
            Notified().push_back(code);
            return 0;
        };
        Notified().clear();
        ASSERT_TRUE(ShowPage(server, "/m.html", 1));
        Draw();
        // Waits for three requests: the page, the movie and the variables. The wait is bounded by
        // 500 passes with a pause of 2 ms, so a request that does not come shows up as a failed
        // check and not as a hang.
        for (int i = 0; i < 500 && server.Requests().size() < 3; ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        (void)RunBrowser();
        fClass.fNotifyProc = nullptr;
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->fPlayer, nullptr);
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastStreamSuccess, row.fStatus == 200 ? 1 : 0);
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastStreamStatus, row.fStatus);
        EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(record), row.fRequestStatus);
        EXPECT_STREQ(FLStandIn_State(record->fPlayer).fLastStreamHeaders, row.fHeaders) << "a failure never opens";
        if (row.fStatus == 200) {
            EXPECT_STREQ(FLStandIn_State(record->fPlayer).fVariables, row.fVariables);
            // The order of notices below concerns failures alone, so a successful row is finished
            // here.
            continue;
        }
        // Gives the place of a notice's first occurrence, or the list's size when it is missing.
        // The assertion that follows makes sure the error notice is really there before places are
        // compared.
        const auto at = [](int32_t code) { return std::find(Notified().begin(), Notified().end(), code) - Notified().begin(); };
        ASSERT_LT(size_t(at(TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR)), Notified().size());
        EXPECT_LT(at(TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR), at(TOVA_FLASHLITE_NOTIFYEX_STREAM_FINISHED))
            << "the network error, then the end";
    }
}

// A request that never opened a stream: a network failure is told with the
// notice and counts as failed; the user's break is told quietly and fails nothing.
TEST_F(FlashPageTest, ARequestEndedBeforeItsStreamOpensIsToldByItsReason)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->fPlayer, nullptr);
    const struct {
        int32_t fReason;
        int32_t fRequestStatus;
        // The number of network-error notices expected. Both reasons give the player the same
        // failure and 503; the notice and the request status are what tells them apart.
        int32_t fNotices;
    } rows[] = {{TOVA_NPREASON_NETWORK, 3, 1}, {TOVA_NPREASON_BREAK, 0, 0}};
    const FLOrigin timeline{0, 0};
    const std::string vars = Unique("none.txt");
    FLStreamURL url{};
    url.fPath = vars.c_str();
    url.fOrigin = &timeline;
    fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
        Notified().push_back(code);
        return 0;
    };
    uint16_t id = 20;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fReason);
        ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &url, ++id), 1);
        // The stream is looked up by its id and the status of a request still waiting, as the
        // place it was given in the list is not known.
        const auto waiting = std::find_if(std::begin(record->fStreams), std::end(record->fStreams),
                                          [&](const TFlashLiteStream& s) { return s.fStatus == 1 && s.fId == id; });
        ASSERT_NE(waiting, std::end(record->fStreams));
        Notified().clear();
        // Set to completed by hand first, so that both the 3 and the 0 expected afterwards are a
        // visible change.
        record->fRequestStatus = 2;
        // Called the way the host reports the end of a request, with the data that leads back to
        // the list entry. The browser has not been run, so no stream was opened before it.
        TFlashLitePlugin_StreamNotified(record, TFlashLitePlugin_StreamNotifyData(&*waiting), row.fReason);
        EXPECT_EQ(waiting->fStatus, 0) << "removed";
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastStreamSuccess, 0);
        EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastStreamStatus, 503);
        EXPECT_EQ(record->fRequestStatus, row.fRequestStatus);
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR),
                  row.fNotices);
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_FINISHED), 1);
    }
    // One of a player made before the present one: dropped, nothing told.
    ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &url, ++id), 1);
    const auto old = std::find_if(std::begin(record->fStreams), std::end(record->fStreams),
                                  [&](const TFlashLiteStream& s) { return s.fStatus == 1 && s.fId == id; });
    ASSERT_NE(old, std::end(record->fStreams));
    // The entry is made to look as if the player before the present one had asked for it. The
    // comparison of generations is what keeps an old answer from reaching a new player.
    --old->fGeneration;
    void* notifyData = TFlashLitePlugin_StreamNotifyData(&*old);
    Notified().clear();
    TFlashLitePlugin_StreamNotified(record, notifyData, TOVA_NPREASON_NETWORK);
    EXPECT_EQ(old->fStatus, 0);
    EXPECT_TRUE(Notified().empty());
    fClass.fNotifyProc = nullptr;
}

// The stand-in hands its next buffer out at its next frame step: what
// arrives meanwhile waits, and the variables come whole in the end.
TEST_F(FlashPageTest, AMoviesVariablesLargerThanItsBufferArriveWholeAtThePlayersPace)
{
    std::string vars = "a=";
    // The letters repeat after 26, and 4096 is not a multiple of 26. A lost or doubled buffer
    // would therefore shift the pattern and fail the comparison, where a single repeated letter
    // would show nothing but a wrong length.
    for (int32_t i = 0; i < 10000; ++i) vars += char('a' + i * 7 % 26);
    WriteTempFile(Unique("vars.txt"), vars);
    swf_writer::Movie m = RedGreenBlue();
    m.fTags.insert(m.fTags.begin(), swf_writer::GetURL(Unique("vars.txt"), "_level0"));
    LoadMovie(m, false);
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->fPlayer, nullptr);
    (void)RunBrowser();
    const auto listed = std::find_if(std::begin(record->fStreams), std::end(record->fStreams),
                                     [](const TFlashLiteStream& s) { return s.fStatus != 0; });
    ASSERT_NE(listed, std::end(record->fStreams)) << "the stream waits for the player's next buffer";
    EXPECT_EQ(listed->fStatus, 2);
    EXPECT_EQ(listed->fBuffer, nullptr);
    // Zero is how the plug-in holds the host back: while the player has given no buffer, it takes
    // nothing.
    EXPECT_EQ(TFlashLitePlugin_StreamWriteReady(record, listed->fStream), 0);
    EXPECT_EQ(listed->fReadPosition, 4096) << "one buffer's worth";
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fStreamsEnded, 0);
    for (int32_t i = 0; i < 20 && FLStandIn_State(record->fPlayer).fStreamsEnded == 0; ++i) {
        Tick(100);
        (void)RunBrowser();
    }
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fStreamsEnded, 1);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fVariables, vars) << "every byte once, in order";
    EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(record), 2);
    // The same served over HTTP, arriving as the network brings it.
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    swf_writer::Movie served = RedGreenBlue();
    // The request goes first in the movie and the action that holds it comes right after, so the
    // variables are asked for before the movie stops on its first frame.
    served.fTags.insert(served.fTags.begin(), swf_writer::GetURL("v.txt", "_level0"));
    // Held on its first frame: a loop would ask for the variables again while a loaded
    // machine still waits for the first answer's end.
    served.fTags.insert(served.fTags.begin() + 1, swf_writer::Tag{12, std::string("\x07\0", 2)});
    PageServer server({{"/m.html", "<html><body><embed src=m.swf width=60 height=40></body></html>"},
                       {"/m.swf", swf_writer::Write(served, false)},
                       {"/v.txt", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                      std::to_string(vars.size()) + "\r\nConnection: close\r\n\r\n" + vars}});
    ASSERT_TRUE(ShowPage(server, "/m.html", 1));
    Draw();
    record = Record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->fPlayer, nullptr);
    // Bounded by steps, not time: a loaded machine only makes it take more of them.
    // The stream leaves the list a step or more after the player has its last byte; the
    // request's status, which asking clears, is asked only once it has.
    const auto streamListed = [&record] {
        // Any place of the list that is in use counts, as the movie asks for this one stream
        // alone.
        return std::any_of(std::begin(record->fStreams), std::end(record->fStreams),
                           [](const TFlashLiteStream& s) { return s.fStatus != 0; });
    };
    for (int32_t i = 0; i < 20000 && (FLStandIn_State(record->fPlayer).fStreamsEnded == 0 || streamListed());
         ++i) {
        // The clock of the test is moved by hand, while the server answers in real time; the short
        // sleep gives it time to do so.
        Tick(100);
        (void)RunBrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fStreamsEnded, 1);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fVariables, vars);
    EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(record), 2);
}

TEST_F(FlashPageTest, AMovieServedUnderAnotherTypeFailsAsOnTheHandset)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    const std::string bytes = swf_writer::Write(RedGreenBlue(), false);
    const struct {
        // The bytes served are the same good movie in all rows. What decides is the type in the
        // answer, so the two failing rows fail although the content could be played.
        const char* fType;
        bool fPlays;
    } rows[] = {{"application/x-shockwave-flash", true}, {"application/octet-stream", false}, {"text/plain", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fType);
        // The page's embed names the animation type, so the class is chosen by it alone.
        PageServer server({{"/m.html", "<html><body><embed src=m.swf type=application/x-shockwave-flash width=60 "
                                       "height=40></body></html>"},
                           {"/m.swf", "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(row.fType) +
                                          "\r\nContent-Length: " + std::to_string(bytes.size()) +
                                          "\r\nConnection: close\r\n\r\n" + bytes}});
        ASSERT_TRUE(ShowPage(server, "/m.html", 1));
        Draw();
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        // Waits for the end of the movie's stream, which comes for a refused type as well. That it
        // is over and that a movie arrived are two flags, and they differ for the refused types.
        for (int32_t i = 0; i < 5000 && !record->fMovieFinished; ++i) {
            Tick(100);
            (void)RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(record->fMovieFinished);
        EXPECT_EQ(record->fMovieArrived, row.fPlays ? 1 : 0);
        if (!row.fPlays) {
            EXPECT_EQ(record->fIcon, kFlashIcon_Failed);
        }
    }
}

class FlashStreamTest : public FlashPageTest {
protected:
    // 23 bytes, so four-byte buffers take five full ones and a last one of three. No two bytes are
    // alike, which makes a doubled or lost byte visible in the text read.
    static constexpr const char* kContent = "0123456789ABCDEFGHIJKLM";
    // A movie playing on its page with a paced player of buffers of that mode.
    bool Start(uint32_t mode)
    {
        // The replaced table must be put back while its player still lives; the load below
        // replaces the page and its player.
        fSpy.reset();
        WriteTempFile(Unique("data.txt"), kContent);
        LoadMovie(RedGreenBlue(), false);
        Draw();
        // Kept in a static as well, because the plain procedures that cancel a stream from inside
        // a callback have no fixture to ask.
        sCurrent = Record();
        if (!sCurrent || !sCurrent->fPlayer) return false;
        fSpy.emplace(sCurrent->fPlayer);
        // Set after the object is made, as its constructor sets the mode and the pace back. The
        // first buffer takes its mode from here when the stream opens.
        SpyPlayer::sPaced = true;
        SpyPlayer::sMode = mode;
        fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
            Notified().push_back(code);
            return 0;
        };
        Notified().clear();
        return true;
    }
    // The player asks for its stream of the content (id 7).
    bool Request()
    {
        // Held in the fixture so that the pointer in the request does not refer to a temporary
        // that is already gone.
        fPath = Unique("data.txt");
        const FLOrigin timeline{0, 0};
        FLStreamURL url{};
        url.fPath = fPath.c_str();
        url.fOrigin = &timeline;
        return TFlashLitePlugin_SIOpenURLStream(sCurrent, &url, 7) == 1;
    }
    // The stream asked for and answered as far as the player's first buffer.
    TFlashLiteStream* Open(uint32_t mode)
    {
        if (!Start(mode) || !Request()) return nullptr;
        (void)RunBrowser();
        return Listed();
    }
    TFlashLiteStream* Listed()
    {
        // Looks through the record's own list for id 7 in any state but free. The answer points
        // into the record, and the entry may be freed by the next call, so a caller asks again
        // after each step.
        for (TFlashLiteStream& s : Record()->fStreams)
            if (s.fStatus && s.fId == 7) return &s;
        return nullptr;
    }
    // The player hands out buffers until the stream has nothing left for it.
    void ReadAll()
    {
        // The first buffer was read when the stream opened, so 19 of the 23 bytes are left and
        // five more buffers do it. The bound of 20 ends the loop when the content stops coming.
        for (int32_t i = 0; i < 20 && SpyPlayer::sRead.size() < std::strlen(kContent); ++i) {
            SpyPlayer::HandOut(Record(), 7);
            (void)RunBrowser();
        }
    }
    void TearDown() override
    {
        // The order matters: the notices stop first, then the player's own table is put back, and
        // then the base fixture takes the page and the player away.
        fClass.fNotifyProc = nullptr;
        fSpy.reset();
        FlashPageTest::TearDown();
    }
    std::optional<SpyPlayer> fSpy;
    std::string fPath;
    static inline TFlashLitePlugin* sCurrent = nullptr;
};

TEST_F(FlashStreamTest, APlayerReadingAtItsOwnPaceGetsEveryByteOnce)
{
    const struct {
        const char* fName;
        // In mode 4 the player reads at its own pace and the stream is marked as parked. In mode 0
        // the end of the data is the end of the stream.
        uint32_t fMode;
        size_t fEnds;
        int32_t fLeft;  // the stream's status once its plug-in stream ended
    } rows[] = {
        {"a player that reads as the data comes", 0, 1, 0},
        // It is never told of an end: it stops the stream itself.
        {"one that reads at its own pace keeps the stream", 4, 0, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TFlashLiteStream* s = Open(row.fMode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fParked, row.fMode == 4);
        // Four bytes went in and the buffer came back at once. As the player gave no new one, the
        // stream now waits without a buffer.
        EXPECT_EQ(SpyPlayer::sRead, "0123") << "the first buffer, handed back full";
        EXPECT_EQ(s->fBuffer, nullptr);
        ReadAll();
        EXPECT_EQ(SpyPlayer::sRead, kContent);
        EXPECT_EQ(SpyPlayer::sEnds.size(), row.fEnds);
        if (row.fEnds) {
            EXPECT_EQ(SpyPlayer::sEnds[0], (std::pair<int32_t, int32_t>{1, 200}));
            EXPECT_EQ(SpyPlayer::sReadAtEnd, kContent) << "the last, part-filled buffer came before the end";
        }
        // The status stays at 1 as long as the entry is listed, so the parked stream is unfinished
        // in the player's eyes although all its data has come.
        EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(Record()), row.fLeft ? 1 : 2) << "1 while listed";
        TFlashLiteStream* left = Listed();
        EXPECT_EQ(left ? left->fStatus : 0, row.fLeft);
        if (!left) {
            fSpy.reset();
            continue;
        }
        EXPECT_EQ(left->fStream, tova_pix_nil) << "its plug-in stream is gone";
        // The host's stream is already gone at this point, and the length is still known: the
        // entry keeps the content by itself for as long as it is parked.
        EXPECT_EQ(TFlashLitePlugin_SIGetURLStreamLength(Record(), 7), int32_t(std::strlen(kContent)))
            << "read from its own hold on the content";
        // On the tick a buffer handed out goes back at once (nothing more is
        // coming): the player cancels the stream there.
        SpyPlayer::HandOut(Record(), 7);
        int32_t handedBack = 0;
        static int32_t* counted = nullptr;
        counted = &handedBack;
        SpyPlayer::sOnHandBack = [] {
            ++*counted;
            // The stream is cancelled from inside the plug-in's own call, so the plug-in must not
            // use the entry again after the hand-back returns.
            TFlashLitePlugin_SICancelURLStream(sCurrent, 7);
        };
        Tick(100);
        EXPECT_EQ(handedBack, 1);
        EXPECT_EQ(SpyPlayer::sRead, kContent);
        EXPECT_EQ(Listed(), nullptr);
        EXPECT_TRUE(SpyPlayer::sEnds.empty());
        fSpy.reset();
    }
}

// The write that brings the content's last byte hands the part-filled
// buffer over and ends the stream; what the host still offers is taken unread.
TEST_F(FlashStreamTest, TheWriteThatCompletesTheContentEndsTheStream)
{
    TFlashLiteStream* s = Open(0);
    ASSERT_NE(s, nullptr);
    const int32_t length = int32_t(std::strlen(kContent));
    // Stands in for the host by writing the rest directly, with a new buffer for each piece. The
    // pieces start at 4, 8, 12, 16 and 20, and the last is three bytes long, which leaves its
    // buffer part-filled.
    for (int32_t offset = 4; offset < length; offset += 4) {
        // Checked before a write, so the end is known to come from the last piece and not from an
        // earlier one.
        ASSERT_TRUE(SpyPlayer::sEnds.empty()) << offset;
        SpyPlayer::HandOut(sCurrent, 7);
        const int32_t n = length - offset < 4 ? length - offset : 4;
        ASSERT_EQ(TFlashLitePlugin_StreamWrite(sCurrent, s->fStream, offset, kContent + offset, n), n);
    }
    ASSERT_EQ(SpyPlayer::sEnds.size(), 1u) << "told at the last write";
    EXPECT_EQ(SpyPlayer::sReadAtEnd, kContent);
    // Ended for the player, but the host still has its stream. The entry stays listed in this
    // state, so what the host goes on offering can be told from a live stream's data.
    EXPECT_EQ(s->fStatus, 5);
    EXPECT_EQ(TFlashLitePlugin_NotifyRequestStatus(sCurrent), 1) << "listed until the host lets it go";
    (void)RunBrowser();
    EXPECT_EQ(SpyPlayer::sEnds.size(), 1u);
    EXPECT_EQ(SpyPlayer::sRead, kContent);
    EXPECT_EQ(Listed(), nullptr);
}

// The host offers what it counts as delivered; the player's buffer gets
// the content from the read position on, whatever offset a chunk has.
TEST_F(FlashStreamTest, BytesOfferedAgainOrPastTheReadPositionAreNeitherDoubledNorLost)
{
    TFlashLiteStream* s = Open(0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->fReadPosition, 4);
    const tova_pix stream = s->fStream;
    SpyPlayer::HandOut(Record(), 7);
    // The read position is 4 and the chunk starts at 6. Bytes 4 and 5 are fetched from the content
    // into the new buffer, and 0 is answered, which has the host offer the same chunk again.
    EXPECT_EQ(TFlashLitePlugin_StreamWrite(Record(), stream, 6, "6789", 4), 0) << "the chunk comes again";
    EXPECT_EQ(s->fReadPosition, 6) << "the two bytes before it came from the content";
    // The chunk covers 2 to 9 while the position is 6. Bytes 2 to 5 are known already and count as
    // taken, 6 and 7 fill the last two places of the buffer, and 8 and 9 are left: six in all.
    EXPECT_EQ(TFlashLitePlugin_StreamWrite(Record(), stream, 2, "23456789", 8), 6)
        << "four acknowledged, two copied into the room left";
    EXPECT_EQ(SpyPlayer::sRead, "01234567");
    EXPECT_EQ(s->fReadPosition, 8);
    ReadAll();  // the host goes on from its own count: 4
    EXPECT_EQ(SpyPlayer::sRead, kContent);
    ASSERT_EQ(SpyPlayer::sEnds.size(), 1u);
    EXPECT_EQ(Listed(), nullptr);
}

// The plug-in stream's end, by its reason: a stream whose player reads at
// its own pace stays for it (told nothing); any other is told and goes.
TEST_F(FlashStreamTest, APlugInStreamsEndIsToldByItsReasonUnlessThePlayerReadsAtItsOwnPace)
{
    const struct {
        // In mode 0 the reason decides what the player hears, and a break counts as a network
        // error there while the request status stays 0. In mode 4 the player hears nothing
        // whatever the reason, and the entry goes to the parked state 6.
        int32_t fReason;
        uint32_t fMode;
        std::vector<std::pair<int32_t, int32_t>> fEnds;
        int32_t fNotices;
        int32_t fRequestStatus;
        int32_t fLeft;
    } rows[] = {
        {TOVA_NPREASON_DONE, 0, {{1, 200}}, 0, 2, 0},
        {TOVA_NPREASON_NETWORK, 0, {{0, 503}}, 1, 3, 0},
        {TOVA_NPREASON_BREAK, 0, {{0, 503}}, 1, 0, 0},
        {TOVA_NPREASON_DONE, 4, {}, 0, 2, 6},
        {TOVA_NPREASON_NETWORK, 4, {}, 0, 3, 6},
        {TOVA_NPREASON_BREAK, 4, {}, 0, 0, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "reason " << row.fReason << ", mode " << row.fMode);
        TFlashLiteStream* s = Open(row.fMode);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->fStatus, 2);
        Notified().clear();
        // Cleared so that the value checked below comes from this end and not from the opening of
        // the stream.
        sCurrent->fRequestStatus = 0;
        // Called in the host's place while most of the content has not been read yet, so the end
        // comes early in all rows.
        EXPECT_TRUE(TFlashLitePlugin_StreamEnd(sCurrent, s->fStream, row.fReason));
        EXPECT_EQ(SpyPlayer::sEnds, row.fEnds);
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR),
                  row.fNotices);
        EXPECT_EQ(sCurrent->fRequestStatus, row.fRequestStatus);
        EXPECT_EQ(Listed() ? Listed()->fStatus : 0, row.fLeft);
        (void)RunBrowser();
        EXPECT_EQ(SpyPlayer::sEnds, row.fEnds) << "nothing more when the host lets its stream go";
        // Frees the parked entry of the mode 4 rows. In the others the entry is already gone, and
        // the cancel finds nothing to do.
        TFlashLitePlugin_SICancelURLStream(sCurrent, 7);
        EXPECT_EQ(Listed(), nullptr);
    }
}

// A stream asked for by a player that was then made again finds no player
// to take it: dropped at its answer, nobody told.
TEST_F(FlashStreamTest, AStreamOfAnEarlierPlayerIsDroppedAtItsAnswer)
{
    ASSERT_TRUE(Start(0));
    ASSERT_TRUE(Request());
    ASSERT_NE(Listed(), nullptr);
    // The count marks which player a stream was asked for. Raising it makes the waiting stream old
    // without really making a new player.
    ++sCurrent->fGeneration;  // the player made again: the stream is of the one before
    sCurrent->fRequestStatus = 0;
    (void)RunBrowser();
    EXPECT_EQ(Listed(), nullptr);
    EXPECT_TRUE(SpyPlayer::sEnds.empty());
    EXPECT_TRUE(SpyPlayer::sRead.empty()) << "never opened at the player";
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(sCurrent->fRequestStatus, 0);
    // Set back before the teardown, since the player in the record is in truth still the same one.
    --sCurrent->fGeneration;
}

// A cancel frees the stream once in each state: the player, which asked
// for it, hears of the end only of a stream whose answer was still to come.
TEST_F(FlashStreamTest, ACancelInEachStateFreesTheStreamOnce)
{
    // Without captures, so the same function can be called directly and also be set as the
    // player's callback.
    static const auto cancel = [] { TFlashLitePlugin_SICancelURLStream(sCurrent, 7); };
    const struct {
        const char* fName;
        uint32_t fMode;
        int32_t fWhen;  // 0 before the answer, 1 while it waits for a buffer, 2 in the hand-back, 3 in the end, 4 parked
        size_t fEnds;
        int32_t fNotices;
    } rows[] = {
        {"requested: cancelled, ended at its answer", 0, 0, 1, 1},
        {"receiving", 0, 1, 0, 0},
        {"its buffer with the player", 0, 2, 0, 0},
        {"ended, the rest still coming", 0, 3, 1, 0},
        {"parked", 4, 4, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_TRUE(Start(row.fMode));
        // When the cancel is to come at the end, the player must cause that end early. Unpaced, it
        // answers its first full buffer with one of no room, which ends the stream while most of
        // the content is still to come.
        SpyPlayer::sPaced = row.fWhen != 3;  // else it wants no more after its first buffer
        if (row.fWhen == 2) SpyPlayer::sOnHandBack = cancel;
        if (row.fWhen == 3) SpyPlayer::sOnEnd = cancel;
        ASSERT_TRUE(Request());
        if (row.fWhen == 0) {
            // The request is on its way and cannot be taken back, so the entry stays in state 4
            // until the answer comes and is freed then. This is the one case where the player is
            // told of the end after its own cancel.
            cancel();
            ASSERT_NE(Listed(), nullptr);
            EXPECT_EQ(Listed()->fStatus, 4);
            cancel();
            EXPECT_EQ(Listed()->fStatus, 4) << "a second cancel leaves it";
        }
        (void)RunBrowser();
        // The cancel comes between two passes of the browser, while the stream is open and has no
        // buffer to fill.
        if (row.fWhen == 1) {
            ASSERT_NE(Listed(), nullptr);
            EXPECT_EQ(Listed()->fStatus, 2);
            cancel();
        }
        if (row.fWhen == 4) {
            ReadAll();
            ASSERT_NE(Listed(), nullptr);
            EXPECT_EQ(Listed()->fStatus, 6);
            cancel();
        }
        EXPECT_EQ(Listed(), nullptr) << "freed";
        (void)RunBrowser();
        EXPECT_EQ(Listed(), nullptr);
        EXPECT_EQ(SpyPlayer::sEnds.size(), row.fEnds) << "told at most once";
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR),
                  row.fNotices);
        if (row.fWhen == 0 && !SpyPlayer::sEnds.empty()) {
            // The answer itself was good, hence the 200, but it counts as a failure because the
            // stream was no longer wanted.
            EXPECT_EQ(SpyPlayer::sEnds[0], (std::pair<int32_t, int32_t>{0, 200}));
        }
        fSpy.reset();
    }
    // The host's write during which the player cancels hears that the stream is to end.
    TFlashLiteStream* s = Open(0);
    ASSERT_NE(s, nullptr);
    SpyPlayer::sOnHandBack = cancel;
    SpyPlayer::HandOut(sCurrent, 7);
    // The hand-back frees the entry in the middle of this write. The answer of -1 tells the host
    // to end its stream, as there is nobody left to take more; the four bytes had already reached
    // the player.
    EXPECT_EQ(TFlashLitePlugin_StreamWrite(sCurrent, s->fStream, 4, "4567", 4), -1);
    EXPECT_EQ(Listed(), nullptr);
    EXPECT_EQ(SpyPlayer::sRead, "01234567");
}

TEST_F(FlashPageTest, WhileTheHostIsAskedNetworkRequestsWaitAndItsAnswerSendsOrDropsThem)
{
    WriteTempFile(Unique("vars.txt"), "a=1");
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    static int32_t asked = 0;
    asked = 0;
    // Counts the questions put to the host. The static is set to 0 above because it keeps its
    // value from an earlier run in the same process.
    fClass.fNetworkAskProc = [](uintptr_t, TFlashLitePlugin*) { ++asked; };
    fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
        Notified().push_back(code);
        return 0;
    };
    record->fNetworkMode = 2;
    const FLOrigin timeline{0, 0};
    const std::string file = Unique("vars.txt");
    FLStreamURL local{};
    local.fPath = file.c_str();
    // The same origin serves the local and the online request, so the different treatment comes
    // from the URL alone.
    local.fOrigin = &timeline;
    FLStreamURL online{};
    online.fSchemeHost = "http://example.invalid";
    online.fPort = 8080;
    online.fPath = "/v.txt";
    online.fOrigin = &timeline;
    EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &local, 1), 1);
    EXPECT_EQ(record->fStreams[0].fStatus, 1) << "a file of the page's own opens at once";
    EXPECT_EQ(record->fPendingCount, 0);
    EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 2), 1);
    EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 3), 1);
    EXPECT_EQ(record->fPendingCount, 2);
    // The mode moves from 2 to 3 with the question and stays there while the answer is open. A
    // second stream joins the wait without asking again.
    EXPECT_EQ(asked, 1) << "asked once";
    EXPECT_EQ(TFlashLitePlugin_GetNetworkMode(record), 3);
    EXPECT_STREQ(record->fPending[0].fURL, "http://example.invalid:8080/v.txt");
    FLGetURLRequest go{};
    go.fURL = "http://example.invalid/next.html";
    go.fURLLength = uint16_t(std::strlen(go.fURL));
    go.fOrigin = &timeline;
    go.fTarget = "_self";
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 0) << "an inline movie's timeline may not navigate";
    // The second number says what made the movie ask. With 16, a key, the same navigation passes
    // that was refused for the timeline.
    const FLOrigin key{0, 16};
    go.fOrigin = &key;
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 1);
    // A page waiting moves the mode on to 4. In that state a further page is refused instead of
    // being put in the queue.
    EXPECT_EQ(TFlashLitePlugin_GetNetworkMode(record), 4);
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 0) << "asked because of a page: refused";
    Notified().clear();
    // The host's no empties the queue: two streams and one page. The streams are told as ended
    // with 503, and no error notice is given, since nothing was sent.
    TFlashLitePlugin_SetNetworkMode(record, 0);
    EXPECT_EQ(record->fPendingCount, 0);
    EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_FINISHED), 2)
        << "the two streams end as failed";
    EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR), 0)
        << "quietly";
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastStreamSuccess, 0);
    EXPECT_EQ(FLStandIn_State(record->fPlayer).fLastStreamStatus, 503);
    EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 4), 0) << "refused from now on";
    TFlashLitePlugin_SetNetworkMode(record, 2);
    // Fills the queue to its last place, so that the next request meets a full one. The refusal
    // right after drops them all and the mode is set to ask again.
    for (uint16_t id = 10; id < 10 + kFlashLite_Pending; ++id) ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, id), 1);
    EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 99), 0) << "no room to hold more";
    TFlashLitePlugin_SetNetworkMode(record, 0);
    TFlashLitePlugin_SetNetworkMode(record, 2);
    ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &online, 5), 1);
    Notified().clear();
    TFlashLitePlugin_SetNetworkMode(record, 1);
    EXPECT_EQ(record->fPendingCount, 0);
    EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR), 1)
        << "allowed: sent, and the browser refuses a network request of a local page aloud";
    // An empty target means the movie itself. A network address is refused there even for a key
    // and with the network allowed, while the local file further down is taken.
    go.fTarget = "";
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 0) << "nor may it reach the network itself";
    const std::string next = Unique("next.html");
    go.fURL = next.c_str();
    go.fURLLength = uint16_t(next.size());
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 1) << "to the movie itself";
    go.fTarget = "_self";
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 1) << "into the page's pane";
    fClass.fNotifyProc = nullptr;
    fClass.fNetworkAskProc = nullptr;
}

TEST_F(FlashPageTest, AWindowPlaysTenInlineMoviesAndTheEleventhShowsThePlaceholder)
{
    const std::string file = swf_writer::Write(RedGreenBlue(), false);
    std::string page = "<html><body>";
    for (int i = 0; i < 11; ++i) page += "<embed src=" + Unique("movie.swf") + " width=10 height=10>";
    ASSERT_TRUE(LoadFilePage(Unique("movie.swf").c_str(), Bytes(file.begin(), file.end()), Unique("page.html").c_str(),
                             (page + "</body></html>").c_str()));
    int32_t playing = 0, refused = 0;
    // Goes through the class's own list of instances, as Record would find the page's first embed
    // alone.
    for (TFlashLitePlugin* r = fClass.fInstances; r; r = r->fNext) {
        playing += r->fPlayer != nullptr;
        refused += r->fPlayerState == TOVA_FLASHLITE_STATE_FAILED && r->fIcon == kFlashIcon_NotAllowed;
    }
    EXPECT_EQ(playing, 10);
    EXPECT_EQ(refused, 1);
    // The count belongs to the window and covers the ten that play; the refused one does not take
    // a place.
    ASSERT_EQ(fClass.fCounts[0].fCount, 10);
    ASSERT_TRUE(LoadFilePage(Unique("movie.swf").c_str(), Bytes(file.begin(), file.end()), Unique("page.html").c_str(),
                             "<html><body>none</body></html>"));
    EXPECT_EQ(fClass.fCounts[0].fCount, 0) << "the places come back with the page";
}

// A heap the class cannot give yet defers the player: soon (-2) on the next
// tick, or, with no memory now (-3), once the host says memory may be taken.
TEST_F(FlashPageTest, APlayerWhoseHeapMustWaitIsMadeLater)
{
    static int32_t answer = 0;
    fClass.fHeapAllocateProc = [](TFlashLitePlugin*, int32_t size, void** out) -> int32_t {
        if (answer != 0) return answer;
        *out = tova_std_memory_alloc(size);
        return *out ? 0 : -1;
    };
    for (const int32_t wait : {-2, -3}) {
        SCOPED_TRACE(wait);
        answer = wait;
        LoadMovie(RedGreenBlue(), false);
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->fPlayer, nullptr);
        EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_RESTORING);
        EXPECT_EQ(record->fCanAllocate, wait == -2 ? 1 : 0);
        // Memory is there from now on, so what still keeps the player away is the waiting and not
        // another refusal.
        answer = 0;
        Tick(8);
        if (wait == -3) {
            EXPECT_EQ(record->fPlayer, nullptr) << "no memory yet: nothing is tried";
            EXPECT_FALSE(record->fTimerArmed);
            // The host's word does not make the player at once; it starts a wait of 500 ms. The
            // next two ticks check both sides of that moment, at 499 and at 500.
            TFlashLitePlugin_setCanMemAlloc(record, 1);
            Tick(499);
            EXPECT_EQ(record->fPlayer, nullptr);
            Tick(1);
        }
        ASSERT_NE(record->fPlayer, nullptr);
        // The movie's data arrived while there was no player to take it. It was kept and given to
        // the player made later.
        EXPECT_TRUE(record->fMovieValid) << "the movie that came meanwhile is loaded";
    }
    fClass.fHeapAllocateProc = nullptr;
}

TEST_F(FlashPageTest, TheStartUpRegistersTheAnimationClassOnce)
{
    TNSPluginRegistry* registry = TBrowser_PluginRegistry(&fBrowser);
    const auto found = [&] {
        return TNSPlugin_FindClass(registry, "application/x-shockwave-flash", -1, nullptr, 0, nullptr, 0, nullptr);
    };
    // The fixture has already registered its own class for this type. It has no instance yet, so
    // its entry can change hands.
    ASSERT_TRUE(FlashHost_RegisterAnimationClass(&fBrowser)) << "it takes over the entry of a class without instances";
    EXPECT_FALSE(FlashHost_RegisterAnimationClass(&fBrowser));
    EXPECT_EQ(FlashHost_AnimationClass()->fHostPixelFormat, TOVA_WWWPIXMAP_ARGB32);
    EXPECT_EQ(TNSPlugin_CountClasses(registry), 1) << "one entry serves the type";
    FlashHost_UnregisterAnimationClass(&fBrowser);
    EXPECT_EQ(TNSPlugin_CountClasses(registry), 1) << "a registry never forgets a class";
    // The class cannot be taken out of the registry, so stopping means that neither its type nor
    // its identifier finds it. Registering again makes the same entry answer once more.
    EXPECT_EQ(found(), tova_pix_nil) << "but its type is switched off";
    EXPECT_EQ(TNSPlugin_FindClass(registry, nullptr, 0, "CLSID:D27CDB6E-AE6D-11CF-96B8-444553540000", -1, nullptr, 0,
                                  nullptr),
              tova_pix_nil)
        << "and its class identifier";
    // A second stop with nothing registered must leave things as they are, or the registration
    // below would fail.
    FlashHost_UnregisterAnimationClass(&fBrowser);
    ASSERT_TRUE(FlashHost_RegisterAnimationClass(&fBrowser)) << "again after the stop";
    EXPECT_NE(found(), tova_pix_nil);
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    // The movie belongs to the start-up's class and not to the fixture's, which shows who serves
    // the entry now.
    ASSERT_EQ(FlashHost_AnimationClass()->fInstances, record);
    ASSERT_EQ(FlashHost_Instances()->fCount, 1);
    EXPECT_FALSE(TNSPlugin_RegisterFlashLiteClass(registry, &fClass)) << "not while the start-up's class plays";
    // Stopping while a movie plays takes the instance away under a page that stays open, so the
    // page must lose its reference too, as the last check shows.
    FlashHost_UnregisterAnimationClass(&fBrowser);
    EXPECT_EQ(FlashHost_Instances()->fCount, 0) << "the stop ends the instances the host layer holds";
    EXPECT_EQ(Record(), nullptr);
    const tova_pix embed = TTree_FirstChild(&Depot()->fTree, Depot()->fEmbedRoot);
    EXPECT_EQ(TPageDepot_ReadEmbed(Depot(), embed).fPluginPix, tova_pix_nil) << "the page's embed forgets its instance";
}

// The host's word for the animation class is the user value its players'
// procedures are given, whichever header the host reached the setter by.
TEST_F(FlashPageTest, TheHostsUserValueIsTheClassesForItsNextPlayer)
{
    TNSPluginRegistry* registry = TBrowser_PluginRegistry(&fBrowser);
    const tova_pix pix =
        TNSPlugin_FindClass(registry, "application/x-shockwave-flash", -1, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_NE(pix, tova_pix_nil);
    static int hostRecord;
    // The address of an object is a value as wide as a pointer, so a path that kept 32 bits of it
    // would be noticed where pointers are wider.
    const auto word = reinterpret_cast<uintptr_t>(&hostRecord);
    ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, word));
    EXPECT_EQ(TNSPlugin_ReadClass(registry, pix).fClassData, word) << "a pointer-wide word is kept whole";
    LoadMovie(RedGreenBlue(), false);
    ASSERT_NE(Record(), nullptr);
    // The word is set at the registry's class first; it is in the class record once a page with a
    // player has been loaded.
    EXPECT_EQ(fClass.fUserValue, word);
    ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, 0));
    LoadMovie(RedGreenBlue(), false);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(fClass.fUserValue, 0u) << "a word taken back to 0 reaches the class too";
}

// Registering the class again keeps the word the host set since its last
// player was made; another class brings its own value.
TEST_F(FlashPageTest, RegisteringAgainKeepsTheHostsUserValue)
{
    TNSPluginRegistry* registry = TBrowser_PluginRegistry(&fBrowser);
    const tova_pix pix =
        TNSPlugin_FindClass(registry, "application/x-shockwave-flash", -1, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_NE(pix, tova_pix_nil);
    const auto word = [&] { return TNSPlugin_ReadClass(registry, pix).fClassData; };
    // The words used here are all different, so a check tells which of the settings the registry
    // holds at that point.
    ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, 0x1111));
    ASSERT_TRUE(Register());
    EXPECT_EQ(word(), 0x1111u);
    TFlashLiteClass other{};
    TFlashLiteClass_Initialize(&other);
    other.fUserValue = 0x3333;
    ASSERT_TRUE(TNSPlugin_RegisterFlashLiteClass(registry, &other));
    EXPECT_EQ(word(), 0x3333u) << "another class brings its own";
    // The fixture's class takes the entry back before the other one is finalized. The other is a
    // local of this test, and the registry must not be left pointing at it.
    ASSERT_TRUE(Register());
    TFlashLiteClass_Finalize(&other);
    EXPECT_EQ(word(), fClass.fUserValue);

    ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, 0x1111));
    LoadMovie(RedGreenBlue(), false);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(fClass.fUserValue, 0x1111u);
    // Set after the player was made, so the class record still has the old word when the class
    // registers again; the newer word is the one to survive.
    ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, 0x2222));
    ASSERT_TRUE(Register()) << "the same class, also while it plays";
    EXPECT_EQ(word(), 0x2222u);
    static uintptr_t heard;
    heard = 0;
    fClass.fErrorProc = [](uintptr_t value, TFlashLitePlugin*, int32_t) { heard = value; };
    // An error raised by hand is a short way to have a class procedure called with the user value.
    TFlashLitePlugin_SINotifyError(Record(), 5);
    EXPECT_EQ(heard, 0x2222u);
}

// A word the host sets while a player runs is the one that player's
// procedures are given from then on: the value is the class's, reached
// through the player's plug-in class at each call.
TEST_F(FlashPageTest, TheHostsUserValueReachesARunningPlayer)
{
    static uintptr_t heard;
    heard = 0;
    fClass.fErrorProc = [](uintptr_t value, TFlashLitePlugin*, int32_t) { heard = value; };
    ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, 0x1111));
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TFlashLitePlugin_SINotifyError(record, 5);
    EXPECT_EQ(heard, 0x1111u);
    for (const uintptr_t word : {uintptr_t(0x2222), uintptr_t(0)}) {
        ASSERT_TRUE(TBrowser_SetFlashLiteClassUserData(&fBrowser, word));
        // A value that neither pass sets. Without it, a procedure that was not called at all could
        // not be told from one that was given 0.
        heard = 0xDEAD;
        TFlashLitePlugin_SINotifyError(record, 5);
        EXPECT_EQ(heard, word);
    }
    EXPECT_EQ(Record(), record) << "the same player";
}

// What New finds of the movie before a player is made decides whether it plays.
TEST_F(FlashPageTest, NewPlaysTheMovieItsPageGivesWhereThePageAllowsIt)
{
    fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) -> int32_t {
        Notified().push_back(code);
        return 0;
    };
    const std::string file = swf_writer::Write(RedGreenBlue(), false);
    const struct {
        const char* fName;
        const char* fMarkup;  // NAME: the movie's file
        // The rows vary how the movie is named, whether the window allows plug-ins and how large
        // the movie may be. The limit is inclusive: a movie of exactly that many bytes plays,
        // while a limit of 10 is under any real movie here.
        uint32_t fModeBits;
        int32_t fLimit;
        int32_t fIcon;  // -1: it plays
        const char* fLogged;
    } rows[] = {
        {"its own data", "<embed src=NAME width=60 height=40>", 0, INT32_MAX, -1, nullptr},
        {"the movie parameter's request",
         "<object type=application/x-shockwave-flash width=60 height=40><param name=movie value=NAME></object>", 0,
         INT32_MAX, -1, nullptr},
        {"the movie parameter of an object named by its class",
         "<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" width=60 height=40>"
         "<param name=movie value=NAME></object>",
         0, INT32_MAX, -1, nullptr},
        {"no movie named", "<embed type=application/x-shockwave-flash width=60 height=40>", 0, INT32_MAX,
         kFlashIcon_NoMovie, nullptr},
        {"a window that shows no plug-ins", "<embed src=NAME width=60 height=40>", 0x2, INT32_MAX,
         kFlashIcon_NotAllowed, nullptr},
        {"over the class's limit", "<embed src=NAME width=60 height=40>", 0, 10, kFlashIcon_Failed,
         "flNPP_New: Content size over --- size="},
        {"at the class's limit", "<embed src=NAME width=60 height=40>", 0, int32_t(file.size()), -1, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        fClass.fContentLimit = row.fLimit;
        Notified().clear();
        TovaClearDebugText();
        std::string markup = row.fMarkup;
        // A row without the placeholder names no movie and is left as it is.
        if (const size_t at = markup.find("NAME"); at != std::string::npos) markup.replace(at, 4, Unique("movie.swf"));
        // The window's setting has to be there while the page loads, because that is when the
        // instance is made. It is taken back right after, so the next row starts from 0.
        fRoot->fWindow->fModeBits = row.fModeBits;
        ASSERT_TRUE(LoadFilePage(Unique("movie.swf").c_str(), Bytes(file.begin(), file.end()),
                                 Unique("page.html").c_str(),
                                 ("<html><body>" + markup + "</body></html>").c_str()));
        fRoot->fWindow->fModeBits = 0;
        TFlashLitePlugin* record = Record();
        ASSERT_NE(record, nullptr);
        if (row.fIcon < 0) {
                EXPECT_NE(record->fPlayer, nullptr);
            EXPECT_TRUE(record->fMovieValid);
            EXPECT_EQ(TFlashLitePlugin_GetContentType(record), TOVA_MIMEID_FLASH);
            EXPECT_FALSE(record->fPackagedPage);
            EXPECT_EQ(record->fNetworkMode, 1) << "a page of its own goes online without asking";
        } else {
            EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_FAILED);
            EXPECT_EQ(record->fIcon, row.fIcon);
        }
        const bool over = std::find(Notified().begin(), Notified().end(),
                                    TOVA_FLASHLITE_NOTIFYEX_CONTENT_SIZE_OVER) != Notified().end();
        // The notice and the log line belong together: the one row that expects a log line is the
        // one that must give the notice, and the others must not.
        EXPECT_EQ(over, row.fLogged != nullptr);
        if (row.fLogged) {
            EXPECT_NE(TovaDebugText().find(row.fLogged), std::string::npos);
        }
    }
    fClass.fNotifyProc = nullptr;
}

TEST_F(FlashPageTest, WhatCannotPlayShowsThePlaceholder)
{
    const struct {
        const char* fName;
        std::string fPage;
        int32_t fIcon;
    } rows[] = {
        {"not a movie", "<embed src=movie.swf type=application/x-shockwave-flash width=60 height=40>", kFlashIcon_Failed},
        {"a type no plug-in serves", "<embed src=a.xyz type=application/x-unknown width=60 height=40>", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        std::string page = row.fPage;
        // The file's name is put in where the page mentions it. A page that does not has nothing
        // replaced, and the name is inserted in front as plain text of the body.
        page.replace(page.find("movie.swf") == std::string::npos ? 0 : page.find("movie.swf"),
                     page.find("movie.swf") == std::string::npos ? 0 : 9, Unique("movie.swf"));
        // The first byte is neither F nor C, so the data is no movie, although its name and the
        // embed's type say so.
        ASSERT_TRUE(LoadFilePage(Unique("movie.swf").c_str(), Bytes{'G', 'W', 'S', 8, 0, 0, 0, 0},
                                 Unique("page.html").c_str(),
                                 ("<html><body bgcolor=#eeeeee>" + page + "</body></html>").c_str()));
        if (row.fIcon == kFlashIcon_Failed) {
            ASSERT_NE(Record(), nullptr);
            EXPECT_EQ(Record()->fPlayerState, TOVA_FLASHLITE_STATE_FAILED);
            EXPECT_EQ(Record()->fIcon, kFlashIcon_Failed);
        }
        Draw();
        EXPECT_TRUE(Blits().empty());
        const auto framed = [](uint32_t colour) {
            return std::any_of(Fills().begin(), Fills().end(), [&](const Fill& f) {
                // An edge is a fill one pixel high across nearly the whole box of 60; 59 still
                // passes, so a corner pixel may belong to another edge.
                return f.fColour == colour && f.fRect.fHeight == 1 && f.fRect.fWidth >= 59;
            });
        };
        EXPECT_TRUE(framed(0x808080)) << "the top edge";
        EXPECT_TRUE(framed(0xC0C0C0)) << "the bottom edge";
        // The icon: a dark tile, a light face one cell in, and its mark: a
        // failure's red cross of single cells from cell 3, a missing movie's
        // blue square of 6 cells from cell 5. Each cell is k pixels.
        const auto shows = [](int32_t k, uint32_t mark, int32_t markAt, int32_t markSide) {
            const auto found = [](uint32_t colour, int32_t x, int32_t y, int32_t side) {
                return std::any_of(Fills().begin(), Fills().end(), [&](const Fill& f) {
                    return f.fColour == colour && f.fRect.fX == x && f.fRect.fY == y && f.fRect.fWidth == side &&
                           f.fRect.fHeight == side;
                });
            };
            const auto tile = std::find_if(Fills().begin(), Fills().end(), [&](const Fill& f) {
                return f.fColour == 0x404040 && f.fRect.fWidth == 16 * k && f.fRect.fHeight == 16 * k;
            });
            if (tile == Fills().end()) return false;
            const int32_t x = tile->fRect.fX, y = tile->fRect.fY;
            return found(0xE0E0E0, x + k, y + k, 14 * k) && found(mark, x + markAt * k, y + markAt * k, markSide * k);
        };
        const bool failed = row.fIcon == kFlashIcon_Failed;
        EXPECT_TRUE(shows(1, failed ? 0xC00000 : 0x2040C0, failed ? 3 : 5, failed ? 1 : 6)) << "the icon";
        // A magnified pane shows the icon magnified.
        const int32_t factor = fRoot->fPage.fMagFactor[0];
        // The factor counts in 256ths, so 512 doubles the page: the same search must succeed with
        // k at 2. The old factor is put back before the checks, so that one failing leaves the
        // pane as it was.
        fRoot->fPage.fMagFactor[0] = 512;
        Draw();
        fRoot->fPage.fMagFactor[0] = factor;
        EXPECT_TRUE(shows(2, failed ? 0xC00000 : 0x2040C0, failed ? 3 : 5, failed ? 1 : 6)) << "twice the size";
        if (row.fIcon == kFlashIcon_Failed) {
            // Resized while its placeholder waits to be drawn: the new box is drawn again.
            static std::vector<TRect> invalidated;
            invalidated.clear();
            fPaint.fWords[kAWSSlot_InvalidateRect] =
                reinterpret_cast<void*>(+[](void*, const TRect* r) { invalidated.push_back(*r); });
            TFlashLitePlugin* record = Record();
            TFlashLiteWindow bigger = record->fWindow;
            bigger.fWidth = 90;
            bigger.fHeight = 70;
            ASSERT_EQ(TFlashLitePlugin_SetWindow(record, &bigger), 0);
            // The window changed size, but the placeholder had been painted and the record was not
            // dirty, so no new paint is asked for.
            EXPECT_TRUE(invalidated.empty()) << "drawn already: nothing waits";
            // Stands for a placeholder not yet painted. The paint that is due would cover the old
            // box, so the new one, 100 by 70, has to be invalidated as well.
            record->fDirty = 1;
            bigger.fWidth = 100;
            ASSERT_EQ(TFlashLitePlugin_SetWindow(record, &bigger), 0);
            EXPECT_TRUE(std::any_of(invalidated.begin(), invalidated.end(),
                                    [](const TRect& r) { return r.fWidth == 100 && r.fHeight == 70; }));
            fPaint.fWords[kAWSSlot_InvalidateRect] = BrowserPageTest::fDisplay[kAWSSlot_InvalidateRect];
        }
    }
}

}  // namespace

namespace {

// A paint of a paused or stopped movie, or of a playing one whose frame
// buffer was just made again, has the player draw its picture first.
TEST_F(FlashPageTest, APaintHasThePlayerDrawAgainWhenItsPictureMayBeStale)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    Draw();
    ASSERT_EQ(record->fDisplayStage, 4);
    const struct {
        const char* fName;
        // The state is forced on the record and not reached by calls, so a row tests the paint's
        // decision alone. For the player drawing is needed unless its buffer is known to be fresh,
        // and in the last state it must be left alone.
        int32_t fState;
        bool fMade;
        bool fRedrawn;
    } rows[] = {
        {"playing", TOVA_FLASHLITE_STATE_PLAYING, false, false},
        {"playing a new frame buffer", TOVA_FLASHLITE_STATE_PLAYING, true, true},
        {"paused", TOVA_FLASHLITE_STATE_PAUSED, false, true},
        {"stopped", TOVA_FLASHLITE_STATE_STOPPED, false, true},
        {"being destroyed", 6, false, false},
    };
    uint32_t colour = 0x102030;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // A new colour for each row: the buffer shows it if the player drew during this paint, and
        // an older row's colour if it did not.
        colour += 0x010101;
        TFlashLitePlugin_SetBgcolor(record, colour);
        record->fPlayerState = row.fState;
        record->fFrameBufferMade = row.fMade;
        Draw();
        void* pixels = nullptr;
        int16_t w = 0, h = 0;
        // The buffer is read directly, as the blit alone would not tell whether the player had
        // just drawn or the old content was shown.
        ASSERT_TRUE(TFlashLitePlugin_GetFrameBuffer(record, &pixels, &w, &h));
        EXPECT_EQ((static_cast<const uint32_t*>(pixels)[0] & 0xFFFFFF) == colour, row.fRedrawn);
    }
    // Back to a state that fits the living player, so that the teardown meets an ordinary playing
    // movie.
    record->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
}

}  // namespace

namespace {

// The request flags of the newest stream the instance's page fetches for a plug-in.
uint32_t NewestStreamFlags(TPageDepot* depot)
{
    // The last matching entry wins, since the loop goes on and overwrites the value; the
    // inclusions are taken to stand in the order they were asked for.
    uint32_t flags = 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix))
        if (TNSPlugin_IsStream(depot, pix)) {
            const TPageInclusion_NPStream stream = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix);
            // The stream that brings the movie itself is marked as a source and left out, and so
            // is a stream that has no content yet. With no match at all the answer is 0.
            if (!(stream.fFlags & TOVA_NPSTREAMINC_SOURCE) && stream.fBase.fContent)
                flags = stream.fBase.fContent->fRequestFlag;
        }
    return flags;
}

// The first request of a URL may bypass the caches, as the class's request
// options and the pane say; the same URL again never does; a load does
// unless the class lets loads use the caches.
// A stopped page serves none of the movie's requests, and a packaged page's
// movie may not ask by its own timeline; neither is told as a refusal.
TEST_F(FlashPageTest, AStoppedPageOrAPackagedPagesTimelineEndsTheRequestQuietly)
{
    WriteTempFile(Unique("vars.txt"), "a=1");
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
        Notified().push_back(code);
        return 0;
    };
    const uint32_t urls = fClass.fURLPermission;
    fClass.fURLPermission = 0x10771;  // an inline movie's timeline may navigate
    const std::string file = Unique("vars.txt"), next = Unique("next.html");
    const struct {
        const char* fName;
        bool fStopped;
        bool fPackaged;
        // The code says what made the movie ask: 0 is the timeline, 16 a key. A key makes a
        // difference on a packaged page but not on a stopped one.
        uint16_t fCode;
        int16_t fTaken;
    } rows[] = {
        {"the timeline of a page that serves", false, false, 0, 1},
        {"a stopped page", true, false, 0, 0},
        {"a stopped page, asked by a key", true, false, 16, 0},
        {"the timeline of a packaged page", false, true, 0, 0},
        {"a packaged page, asked by a key", false, true, 16, 1},
    };
    uint16_t id = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // The depot's flags are kept for each row, because the bit set for a stopped page must be
        // gone before the browser runs below.
        const uint32_t flags = record->fDepot->fFlag;
        if (row.fStopped) record->fDepot->fFlag |= TOVA_DEPOT_STOPPED;
        record->fPackagedPage = row.fPackaged;
        Notified().clear();
        const FLOrigin origin{0, row.fCode};
        FLStreamURL stream{};
        stream.fPath = file.c_str();
        stream.fOrigin = &origin;
        // A stream and a page are asked for under the same conditions and must be treated alike,
        // so one expected value serves both.
        EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &stream, id++), row.fTaken);
        FLGetURLRequest go{};
        go.fURL = next.c_str();
        go.fURLLength = uint16_t(next.size());
        go.fOrigin = &origin;
        EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), row.fTaken);
        EXPECT_EQ(std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_URL_REFUSED) +
                      std::count(Notified().begin(), Notified().end(), TOVA_FLASHLITE_NOTIFYEX_STREAM_REFUSED),
                  0);
        // Set back before the browser is run: what was accepted is worked off by a page that
        // serves again, and the next row starts without leftovers.
        record->fDepot->fFlag = flags;
        record->fPackagedPage = 0;
        (void)RunBrowser();
    }
    fClass.fURLPermission = urls;
    fClass.fNotifyProc = nullptr;
}

// A movie's script URL runs in its page only where the movie's script access
// lets the page script it, its text beyond ASCII written as escapes.
TEST_F(FlashPageTest, AMoviesScriptURLRunsInItsPageOnlyWhereItsScriptAccessAllowsIt)
{
    LoadMovie(RedGreenBlue(), false, "allowscriptaccess=always", "<script>var n = 'before';</script>");
    Draw();
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    const uint32_t urls = fClass.fURLPermission;
    fClass.fURLPermission = 0x10771;  // an inline movie's timeline may navigate
    const struct {
        const char* fName;
        int32_t fAccess;  // the player's: 0 always, 1 never, 2 same domain
        // In the first row the character goes into the script as an escape, and its code 0x3042 is
        // 12354. The last %25 is still an escape in the logged URL and becomes the percent sign of
        // the result. The third row has its scheme in mixed case.
        const char* fURL;
        int16_t fTaken;
        // The value of n is carried from row to row. The refused script must leave "12354%" from
        // the row before, so a script that ran all the same would show as "never".
        const char* fAfter;
    } rows[] = {
        {"always, a character beyond ASCII", 0, "javascript:n%20=%20'%E3%81%82'.charCodeAt(0)%20+%20'%25'", 1, "12354%"},
        {"never", 1, "javascript:n%20=%20'never'", 0, "12354%"},
        {"the same domain: the movie is the page's", 2, "JavaScript:n%20=%20'same'", 1, "same"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // Set at the player, as that is where the plug-in asks for the access when a script URL
        // comes.
        record->fPlayer->fInterface->fSetScriptAccess(record->fPlayer, row.fAccess);
        const FLOrigin timeline{0, 0};
        FLGetURLRequest go{};
        go.fURL = row.fURL;
        go.fURLLength = uint16_t(std::strlen(row.fURL));
        go.fOrigin = &timeline;
        go.fTarget = "_self";
        TovaClearDebugText();
        EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), row.fTaken);
        if (row.fAccess == 0) {
            EXPECT_NE(TovaDebugText().find("url = javascript:n = '\\u3042'.charCodeAt(0) + '%25'"), std::string::npos)
                << TovaDebugText();
        }
        (void)RunBrowser();
        EXPECT_EQ(DOMPageRun(scripts, "'' + n"), row.fAfter);
    }
    // The player is taken out of the record for a single request and put back before anything else
    // can miss it. Without one there is no access to ask for, so the answer is a refusal and not a
    // run.
    FLPlayer* const player = record->fPlayer;
    record->fPlayer = nullptr;
    const FLOrigin timeline{0, 0};
    FLGetURLRequest go{};
    go.fURL = "javascript:n='gone'";
    go.fURLLength = uint16_t(std::strlen(go.fURL));
    go.fOrigin = &timeline;
    EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 0) << "no player to ask";
    record->fPlayer = player;
    fClass.fURLPermission = urls;
}

// The movie's URLs speak its version's charset: they reach the page in the
// page's (their query as it stands), their targets in Shift_JIS, and mail
// URLs in Shift_JIS; a movie whose version is unknown asks nothing.
TEST_F(FlashPageTest, AMoviesURLsAreMadeInThePagesCharsetByItsVersion)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    URLSchemeInfo& schemes = TBrowserPane_Browser(record->fDepot->fPane)->fURLSchemeInfo;
    const uint32_t schemeFlags = schemes.fFlags;
    const int32_t version = record->fMovieVersion;
    const FLOrigin byKey{0, 16};
    const struct {
        const char* fName;
        // Version 8 is read as UTF-8, version 5 as Shift_JIS and -1 as unknown. The bytes E3 81 82
        // and 82 A0 are one and the same character in the two charsets, so a row shows plainly
        // whether a part was converted.
        int32_t fVersion;
        bool fUTF8Page;
        const char* fURL;
        const char* fTarget;
        const char* fHeldURL;  // nil: refused
        const char* fHeldTarget;
        const char* fStreamPath;  // the stream's URL: "http://a.test", the user part "%7Eu", port 8080 and this
        const char* fHeldStream;
    } rows[] = {
        {"UTF-8 movie, Shift_JIS page", 8, false, "http://a.test/\xE3\x81\x82?q=\xE3\x81\x82", "\xE3\x81\x82",
         "http://a.test/\x82\xA0?q=\xE3\x81\x82", "\x82\xA0", "/\xE3\x81\x82", "http://a.test~u:8080/\x82\xA0"},
        {"Shift_JIS movie, Shift_JIS page", 5, false, "http://a.test/\x82\xA0?q=\x82\xA0", "\x82\xA0",
         "http://a.test/\x82\xA0?q=\x82\xA0", "\x82\xA0", "/\x82\xA0", "http://a.test~u:8080/\x82\xA0"},
        {"Shift_JIS movie, UTF-8 page, no query", 5, true, "http://a.test/\x82\xA0", "\x82\xA0",
         "http://a.test/\xE3\x81\x82", "\x82\xA0", "/\x82\xA0", "http://a.test~u:8080/\xE3\x81\x82"},
        {"a movie of no known version", -1, false, "http://a.test/x", "_blank", nullptr, nullptr, "/x", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        record->fMovieVersion = row.fVersion;
        // The lowest bit makes the pages' charset UTF-8. The other bits are carried over from the
        // browser's own flags.
        schemes.fFlags = row.fUTF8Page ? schemeFlags | 1 : schemeFlags & ~1u;
        // In the asking mode requests are held, and the held entries show the finished URL and
        // target without anything being sent.
        record->fNetworkMode = 2;
        FLGetURLRequest go{};
        go.fURL = row.fURL;
        go.fURLLength = uint16_t(std::strlen(row.fURL));
        go.fOrigin = &byKey;
        go.fTarget = row.fTarget;
        EXPECT_EQ(TFlashLitePlugin_SIGetURL(record, &go), row.fHeldURL ? 1 : 0);
        FLStreamURL stream{};
        stream.fSchemeHost = "http://a.test";
        // The user part arrives escaped and is held as "~u", while the path is converted to the
        // page's charset: the parts of a stream's URL are treated separately.
        stream.fUser = "%7Eu";
        stream.fPort = 8080;
        stream.fPath = row.fStreamPath;
        stream.fOrigin = &byKey;
        EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &stream, 1), row.fHeldURL ? 1 : 0);
        if (row.fHeldURL) {
            // The page comes first and the stream second, in the order asked, which is what the
            // indexes below rely on.
            ASSERT_EQ(record->fPendingCount, 2);
            EXPECT_STREQ(record->fPending[0].fURL, row.fHeldURL);
            EXPECT_STREQ(record->fPending[0].fTarget, row.fHeldTarget);
            EXPECT_STREQ(record->fPending[1].fURL, row.fHeldStream);
        }
        // Refuses and so drops what is held, leaving an empty queue for the next row.
        TFlashLitePlugin_SetNetworkMode(record, 0);
    }
    const struct {
        const char* fName;
        uint16_t fEscaped, fUTF8;
        const char* fURL;
        const char* fSent;
    } mails[] = {
        {"escaped UTF-8", 1, 1, "mailto:%E3%81%82@a.test", "url = mailto:\x82\xA0@a.test,"},
        {"Shift_JIS as it stands", 0, 0, "MAILTO:\x82\xA0%41@a.test", "url = MAILTO:\x82\xA0%41@a.test,"},
    };
    record->fMovieVersion = 8;
    schemes.fFlags = schemeFlags;
    // Mail URLs are looked at as they are sent, so the network has to be allowed here. The log is
    // the place where the final form can be seen.
    TFlashLitePlugin_SetNetworkMode(record, 1);
    for (const auto& row : mails) {
        SCOPED_TRACE(row.fName);
        FLGetURLRequest go{};
        go.fURL = row.fURL;
        go.fURLLength = uint16_t(std::strlen(row.fURL));
        go.fOrigin = &byKey;
        go.fEscaped = row.fEscaped;
        // The two flags describe the URL as the movie gives it. In the second row it is said not
        // to be escaped, so the %41 in it is ordinary text and must not become an A.
        go.fUTF8 = row.fUTF8;
        TovaClearDebugText();
        (void)TFlashLitePlugin_SIGetURL(record, &go);
        EXPECT_NE(TovaDebugText().find(row.fSent), std::string::npos) << TovaDebugText();
        (void)RunBrowser();
    }
    record->fMovieVersion = version;
}

TEST_F(FlashPageTest, OnlyTheFirstRequestOfAURLBypassesTheCaches)
{
    WriteTempFile(Unique("a.txt"), "a=1");
    WriteTempFile(Unique("b.txt"), "b=1");
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TBrowserPane* pane = record->fDepot->fPane;
    const uint32_t paneFlags = pane->fPage.fFlags;
    // The pane has its say as well: this flag has to be on for a first request to go past the
    // caches.
    pane->fPage.fFlags |= 0x20000;
    const FLOrigin byKey{0, 16};
    const std::string a = Unique("a.txt"), b = Unique("b.txt");
    const struct {
        const char* fName;
        // The order of the rows matters. The second asks for the same file as the first and is no
        // longer a first request; the last uses a file not asked for before, so its cached answer
        // comes from the class's option and not from repetition.
        uint32_t fOptions;
        const std::string* fPath;
        uint16_t fLoad;
        bool fBypass;
    } rows[] = {
        {"a first request", 0, &a, 0, true},
        {"the same again", 0, &a, 0, false},
        {"a load with loads uncached", 0, &a, 1, true},
        {"a load with loads cached: the URL was asked before", 1, &a, 1, false},
        {"first requests cached by the class", 2, &b, 0, false},
    };
    uint16_t id = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        fClass.fRequestOptions = row.fOptions;
        FLStreamURL request{};
        request.fPath = row.fPath->c_str();
        request.fLoad = row.fLoad;
        request.fOrigin = &byKey;
        ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(record, &request, id++), 1);
        // Read before the browser runs, while the request just made is still among the page's
        // inclusions.
        const uint32_t flags = NewestStreamFlags(record->fDepot);
        EXPECT_EQ((flags & 0x200) != 0, row.fBypass) << std::hex << flags;
        EXPECT_EQ(flags & 0x2000, 0u) << "the player's own request";
        (void)RunBrowser();
    }
    // A getURL a key asked for is the user's request; one of no origin code is not.
    for (const uint16_t code : {uint16_t(16), uint16_t(0)}) {
        SCOPED_TRACE(code);
        // Without this the timeline's request would be refused, and there would be no flags to
        // compare with those of the key's.
        fClass.fURLPermission = 0x10771;  // an inline movie's timeline may ask too
        const FLOrigin origin{0, code};
        FLGetURLRequest go{};
        go.fURL = a.c_str();
        go.fURLLength = uint16_t(a.size());
        go.fOrigin = &origin;
        ASSERT_EQ(TFlashLitePlugin_SIGetURL(record, &go), 1);
        // The mark of a user's request follows the origin: set for the key and missing for the
        // timeline, with the URL and everything else alike.
        EXPECT_EQ(NewestStreamFlags(record->fDepot) & 0x2000, code ? 0x2000u : 0u);
        (void)RunBrowser();
    }
    pane->fPage.fFlags = paneFlags;
}

}  // namespace

namespace {

// With the class's secure-origin bit a movie's requests keep to its page's
// kind of scheme, and a secure page's to its own origin.
TEST_F(FlashPageTest, TheSecureOriginBitKeepsRequestsToThePagesOrigin)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    TBrowserPane* pane = record->fDepot->fPane;
    fClass.fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) {
        Notified().push_back(code);
        return 0;
    };
    const uint32_t streams = fClass.fStreamPermission, urls = fClass.fURLPermission;
    const FLOrigin byKey{0, 16};
    const TFixedString secure = FixedString_NewCS("https://a.test/dir/page.html");
    // A page record's URL serves a pane without a loaded document.
    TContent* const shown = pane->fPageContent;
    const uint32_t pageURL = pane->fPage.fDocURL;
    const struct {
        const char* fName;
        bool fSecurePage;
        // Says whether the class's bit is set for the row. The second row asks the same as the
        // first without it and passes, so the refusal comes from the bit.
        bool fBit;
        const char* fURL;
        bool fRefused;
    } rows[] = {
        {"a plain page asks a secure URL", false, true, "https://a.test/x", true},
        {"without the bit", false, false, "https://a.test/x", false},
        {"a plain page asks its own kind", false, true, "vars.txt", false},
        {"a secure page asks a plain URL", true, true, "http://a.test/x", true},
        {"a secure page asks another origin", true, true, "https://b.test/x", true},
        {"another port is another origin", true, true, "https://a.test:8443/x", true},
        {"a secure page asks its own origin", true, true, "/other/x", false},
    };
    uint16_t id = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        // With the content taken away the pane answers with the URL of its page record, so a
        // secure page can be played without a secure server. Both are set anew for each row.
        pane->fPageContent = row.fSecurePage ? nullptr : shown;
        pane->fPage.fDocURL = row.fSecurePage ? secure.fId : pageURL;
        // The bit is added to what the class allowed before, and separately for streams and for
        // pages, so that both kinds of request are covered.
        fClass.fStreamPermission = row.fBit ? streams | 0x100000 : streams;
        fClass.fURLPermission = row.fBit ? urls | 0x100000 : urls;
        Notified().clear();
        FLStreamURL stream{};
        stream.fPath = row.fURL;
        stream.fOrigin = &byKey;
        const int16_t opened = TFlashLitePlugin_SIOpenURLStream(record, &stream, id++);
        FLGetURLRequest go{};
        go.fURL = row.fURL;
        go.fURLLength = uint16_t(std::strlen(row.fURL));
        go.fOrigin = &byKey;
        // A target of its own keeps an allowed navigation from replacing the page whose movie the
        // later rows still use.
        go.fTarget = "_blank";
        const int16_t navigated = TFlashLitePlugin_SIGetURL(record, &go);
        const auto told = [&](int32_t code) { return std::count(Notified().begin(), Notified().end(), code); };
        EXPECT_EQ(told(TOVA_FLASHLITE_NOTIFYEX_STREAM_SECURE_REFUSED), row.fRefused ? 1 : 0);
        EXPECT_EQ(told(TOVA_FLASHLITE_NOTIFYEX_URL_SECURE_REFUSED), row.fRefused ? 1 : 0);
        if (row.fRefused) {
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(navigated, 0);
        }
        (void)RunBrowser();
    }
    pane->fPageContent = shown;
    // The pane gets its own URL back before the string is deleted, so it is not left with the id
    // of a string that is gone.
    pane->fPage.fDocURL = pageURL;
    TFixedString_Delete(secure);
    fClass.fStreamPermission = streams;
    fClass.fURLPermission = urls;
    fClass.fNotifyProc = nullptr;
}

}  // namespace

namespace {

// A player stand-in whose frame steps answer as the test says, the stand-in
// doing the rest.
struct SteppedPlayer {
    static inline FLPlayerInterface sOps{};
    static inline const FLPlayerInterface* sOwn = nullptr;
    static inline int32_t sStep = 1;
    static inline int16_t sDisplayAnswer = 1;
    explicit SteppedPlayer(FLPlayer* player) : fPlayer(player)
    {
        sOwn = player->fInterface;
        sOps = *sOwn;
        sStep = 1;
        sDisplayAnswer = 1;
        sOps.fSetDisplayRect = [](FLPlayer* p, int16_t l, int16_t t, int16_t r, int16_t b) {
            return sDisplayAnswer == 1 ? sOwn->fSetDisplayRect(p, l, t, r, b) : sDisplayAnswer;
        };
        sOps.fStep = [](FLPlayer* p, int32_t afterRedraw) {
            const int32_t own = sOwn->fStep(p, afterRedraw);
            return afterRedraw ? own : sStep;
        };
        // With no frame ready a new buffer stays as it was handed over.
        sOps.fSetFrameBuffer = [](FLPlayer* p, void* pixels, int32_t w, int32_t h, int32_t rowBytes) {
            sOwn->fSetFrameBuffer(p, pixels, w, h, rowBytes);
            if (sStep == 4) std::memset(pixels, 0xFF, size_t(rowBytes) * size_t(h));
        };
        player->fInterface = &sOps;
    }
    ~SteppedPlayer() { fPlayer->fInterface = sOwn; }
    FLPlayer* fPlayer;
};

// A paint of the instance in a box of its own, drawing only inside the
// pane's clip given (the whole view by default).
void PaintIn(TFlashLitePlugin* record, const TRect& box, const TRect& clip = TRect{0, 0, 240, 320})
{
    // The paint event goes straight to the instance, past the layout, so the box can have a size
    // the page did not give it. The window's clip serves as the drawable.
    TAWSEvent paint;
    (void)TAWSEvent_InitMouseEvent(&paint, TOVA_AWSEVENT_PAINT, box.fX, box.fY, 0, 0, &Clip());
    paint.fRect = box;
    Blits().clear();
    Rings().clear();
    TBrowserPane* pane = record->fDepot->fPane;
    // The pane's clip limits what is drawn and belongs to the page, so it is put back once the
    // event has been handled.
    const TRect kept = pane->fClipRect;
    pane->fClipRect = clip;
    (void)flNPP_HandleEvent(record, &paint);
    pane->fClipRect = kept;
}

// Until the player has drawn at a window's new size, the picture it drew
// last is shown scaled to the window; the frame buffer made at the new size
// is white until then.
TEST_F(FlashPageTest, AResizedMovieShowsItsLastPictureScaledUntilThePlayerDrawsAtTheNewSize)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    Draw();
    ASSERT_EQ(record->fDisplayStage, 4);
    const int32_t x = record->fWindow.fX, y = record->fWindow.fY;
    SteppedPlayer player(record->fPlayer);
    // Tells whether the buffer still has the white it was made with, which means the player has
    // not drawn into it yet. The highest byte is ignored.
    const auto whiteBuffer = [&] {
        void* pixels = nullptr;
        int16_t w = 0, h = 0;
        return TFlashLitePlugin_GetFrameBuffer(record, &pixels, &w, &h) &&
               (static_cast<const uint32_t*>(pixels)[0] & 0xFFFFFF) == 0xFFFFFF;
    };

    // A side is never longer than 8191.
    PaintIn(record, {x, y, 10000, 40});
    EXPECT_EQ(record->fDisplayRect.fWidth, 8191);
    // The buffer and the rectangle shown are cut to the limit, while the window keeps the 10000 it
    // was given, so the two must not be mixed up.
    EXPECT_EQ(record->fPicture.fWidth, 8191) << "the frame buffer";
    EXPECT_EQ(record->fWindow.fWidth, 10000);

    // Which states copy the picture at a new size: not those that show it as the player drew it.
    const struct {
        int32_t fState;
        int32_t fStage;
        // Whether a copy of the old picture is made at the new size. At stage 4, or when ready, a
        // live state has the player draw the new size itself; before that, and while being
        // destroyed, the copy has to stand in.
        bool fCopied;
    } states[] = {
        {TOVA_FLASHLITE_STATE_PLAYING, 4, false}, {TOVA_FLASHLITE_STATE_PLAYING, 3, true},
        {TOVA_FLASHLITE_STATE_READY, 1, false},   {TOVA_FLASHLITE_STATE_PAUSED, 4, false},
        {TOVA_FLASHLITE_STATE_STOPPED, 4, false}, {TOVA_FLASHLITE_STATE_DESTROYING, 4, true},
    };
    int32_t side = 50;
    for (const auto& row : states) {
        SCOPED_TRACE(::testing::Message() << "state " << row.fState << " stage " << row.fStage);
        record->fPlayerState = row.fState;
        record->fDisplayStage = row.fStage;
        const TFlashLiteWindow window{&Clip(), x, y, side, side};
        // The side grows with each row, as a window of the same size would not make a new buffer
        // and nothing would be copied.
        side += 2;
        EXPECT_EQ(TFlashLitePlugin_SetWindow(record, &window), 0);
        EXPECT_EQ(bool(record->fScaled.fHas), row.fCopied);
        if (record->fScaled.fHas) {
            // The copy is released by hand, so that one found in the next row was made there.
            TWWWPixelMap_Finalize(&record->fScaled.fMap);
            record->fScaled.fHas = 0;
        }
    }
    // A copy left from before is dropped at a size it was not made for.
    record->fDisplayStage = 2;
    const TFlashLiteWindow copied{&Clip(), x, y, 64, 44};
    ASSERT_EQ(TFlashLitePlugin_SetWindow(record, &copied), 0);
    ASSERT_TRUE(record->fScaled.fHas);
    record->fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
    record->fDisplayStage = 4;
    const TFlashLiteWindow paused{&Clip(), x, y, 66, 46};
    ASSERT_EQ(TFlashLitePlugin_SetWindow(record, &paused), 0);
    EXPECT_FALSE(record->fScaled.fHas);
    record->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
    record->fDisplayStage = 4;

    // A player refusing the new size keeps its buffer: only that much of it is drawn.
    PaintIn(record, {x, y, 60, 40});
    // The player says no to the new size. The window is 80 by 50, but the buffer still holds 60 by
    // 40, so no more than that may be drawn.
    player.sDisplayAnswer = 0;
    PaintIn(record, {x, y, 80, 50});
    ASSERT_EQ(Blits().size(), 1u);
    EXPECT_EQ(Blits()[0].fRect.fWidth, 60);
    EXPECT_EQ(Blits()[0].fRect.fHeight, 40);
    player.sDisplayAnswer = 1;

    // Shown as drawn, the player draws the new size at the paint: no copy.
    PaintIn(record, {x, y, 90, 60});
    EXPECT_FALSE(record->fScaled.fHas);
    ASSERT_EQ(Blits().size(), 1u);
    EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u) << "redrawn at once";

    // As after a first frame the player had not ready: the red goes on showing, scaled, twice over.
    player.sStep = 4;
    record->fDisplayStage = 2;
    // First larger, then smaller. The second copy can only be made from the first, since the
    // buffer in between was white, so the picture has to survive two scalings.
    for (const TRect box : {TRect{x, y, 120, 80}, TRect{x, y, 30, 20}}) {
        SCOPED_TRACE(box.fWidth);
        PaintIn(record, box);
        ASSERT_TRUE(record->fScaled.fHas);
        EXPECT_EQ(record->fScaled.fMap.fWidth, box.fWidth);
        EXPECT_EQ(record->fScaled.fMap.fHeight, box.fHeight);
        ASSERT_EQ(Blits().size(), 1u);
        EXPECT_EQ(Blits()[0].fRect.fWidth, box.fWidth);
        EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u) << "the last picture, scaled";
        EXPECT_TRUE(whiteBuffer()) << "the player has not drawn at this size";
    }
    PaintIn(record, {x, y, 30, 20});
    EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u) << "a paint at the same size keeps the copy";
    record->fDirty = 1;
    PaintIn(record, {x, y, 30, 20});
    EXPECT_TRUE(record->fScaled.fHas) << "before the first frame is ready, also when to be painted";
    EXPECT_EQ(Blits()[0].fFirstPixel, 0xFF0000u);

    // The player's first changed frame is shown, and the copy goes.
    player.sStep = 1;
    // The step now reports a changed frame and the stage moves to 3. The copy is still held at
    // this point and goes with the next paint, which shows the player's own picture.
    Tick(8);
    EXPECT_EQ(record->fDisplayStage, 3);
    PaintIn(record, {x, y, 30, 20});
    EXPECT_FALSE(record->fScaled.fHas);
    ASSERT_EQ(Blits().size(), 1u);
    EXPECT_NE(Blits()[0].fFirstPixel, 0xFF0000u) << "the frame the player drew now";
    EXPECT_EQ(record->fDisplayStage, 4);
}

// The focused movie has its focus frame drawn inside its edge, by the
// class's procedure or else as the pane's own ring, each side inset by at
// most half the painted area; a frame the focus left is painted away.
TEST_F(FlashPageTest, TheFocusedMovieHasItsFocusFrameInsideItsEdgeUntilTheFocusLeaves)
{
    LoadMovie(RedGreenBlue(), false);
    TFlashLitePlugin* record = Record();
    ASSERT_NE(record, nullptr);
    Draw();
    TPageEditor* editor = &TBrowserPane_PageLayout(fRoot)->fEditor;
    TBrowser_PageDepotClass(&fBrowser)->fFocusRingWidths[1] = 3;
    static std::vector<std::pair<TRect, int32_t>> frames;
    static void* windowDrawable = nullptr;
    frames.clear();
    // The frame's rectangles are checked relative to this place for the pane's ring, and to the
    // movie's own corner for the class's procedure.
    const int32_t x = record->fWindow.fX, y = record->fWindow.fY;

    Draw();
    EXPECT_TRUE(Rings().empty()) << "not focused";
    EXPECT_FALSE(record->fFocusFrame);

    // The focus is set straight in the editor, so no key or pointer handling takes part.
    editor->fFocusedPlugin.fInstance = record->fInstance;
    Draw();
    ASSERT_EQ(Rings().size(), 1u) << "the pane's ring without a class procedure";
    // A width of 3 on each side leaves 54 of 60 and 34 of 40.
    const TRect ring{x + 3, y + 3, 54, 34};
    EXPECT_TRUE(TRect_IsEqual(&Rings()[0].fRect, &ring));
    EXPECT_EQ(Rings()[0].fColour, 3u);
    EXPECT_TRUE(record->fFocusFrame);

    // With a procedure set the pane's own ring is no longer drawn, which the empty list of rings
    // shows. It gets the width and the inner rectangle and not the outer one.
    fClass.fFocusFrameProc = [](void* window, void*, const TRect* rect, int32_t width) {
        windowDrawable = window;
        frames.push_back({*rect, width});
    };
    const struct {
        const char* fName;
        TRect fArea;
        // The inset is the ring's width or half of the painted area, whichever is less. For a
        // strip 4 wide it is 2, so the inner width is 60 less 4, or 56. For one 5 high, 5 halved
        // is 2 as well, which leaves 36 of 40. The other direction keeps its 3.
        TRect fInner;
    } rows[] = {
        {"the whole movie painted", {0, 0, 240, 320}, {3, 3, 54, 34}},
        {"a strip 4 wide painted", {x, 0, 4, 320}, {2, 3, 56, 34}},
        {"a strip 5 high painted", {0, y, 240, 5}, {3, 2, 54, 36}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        frames.clear();
        PaintIn(record, {x, y, 60, 40}, row.fArea);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(TRect_IsEqual(&frames[0].first, &row.fInner))
            << frames[0].first.fX << "," << frames[0].first.fY << " " << frames[0].first.fWidth << "x"
            << frames[0].first.fHeight;
        EXPECT_EQ(frames[0].second, 3);
        EXPECT_EQ(windowDrawable, record->fWindow.fDrawable);
        EXPECT_TRUE(Rings().empty());
    }

    // The focus leaves: a frame step that changed nothing has the window painted again, without the frame.
    {
        SteppedPlayer player(record->fPlayer);
        // A step that changed nothing would not call for a paint by itself, so the dirty flag
        // further down can come from the lost focus alone.
        player.sStep = 0;
        editor->fFocusedPlugin = {};
        record->fDirty = 0;
        Tick(100);
        // The record forgets the frame at the tick and not at the paint; the paint that follows
        // has just to leave it out.
        EXPECT_FALSE(record->fFocusFrame);
        EXPECT_TRUE(record->fDirty) << "the frame is to be painted away";
        frames.clear();
        Draw();
        EXPECT_TRUE(frames.empty());

        // Unchanged frames leave a movie without a frame alone, and keep the frame of a focused one.
        Tick(100);
        EXPECT_FALSE(record->fDirty);
        editor->fFocusedPlugin.fInstance = record->fInstance;
        Draw();
        ASSERT_TRUE(record->fFocusFrame);
        Tick(100);
        EXPECT_TRUE(record->fFocusFrame);
        EXPECT_FALSE(record->fDirty);
        editor->fFocusedPlugin = {};
        Tick(100);
        frames.clear();

        // Under the pointer an inline movie keeps the frame it shows, and gets none it does not.
        TBrowserPane_SetPointerMode(fRoot, tova_true);
        Draw();
        EXPECT_TRUE(frames.empty());
        // Set by hand, as if the frame had been on show when the pointer took over. It is drawn
        // again, although no plug-in has the focus.
        record->fFocusFrame = 1;
        Draw();
        EXPECT_EQ(frames.size(), 1u);
        TBrowserPane_SetPointerMode(fRoot, tova_false);
    }

    // A movie that failed draws its placeholder, and the frame while it has the focus.
    TFlashLitePlugin_ShowPlaceholder(record, kFlashIcon_Failed);
    frames.clear();
    Draw();
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(TFlashLitePlugin_DrawPicture(record, &Clip(), Clip())) << "it has no picture";
    editor->fFocusedPlugin.fInstance = record->fInstance;
    Draw();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(TRect_IsEqual(&frames[0].first, &rows[0].fInner));
    editor->fFocusedPlugin = {};
    fClass.fFocusFrameProc = nullptr;
}

}  // namespace

namespace {

// A movie in an inline frame counts as hidden once the frame is scrolled out
// of its parent's view, though its own pane still shows it.
TEST_F(FlashPageTest, AMovieInAFrameScrolledOutOfItsParentsViewPauses)
{
    const std::string movie = Unique("movie.swf");
    const std::string bytes = swf_writer::Write(RedGreenBlue(), false);
    // The movie's file is written here because the page loader below writes just two files, the
    // inner page and the outer one.
    WriteTempFile(movie, bytes);
    const std::string inner = "<html><body style='margin:0'><embed src=" + movie + " width=60 height=40></body></html>";
    const std::string innerName = Unique("inner.html");
    ASSERT_TRUE(LoadFilePage(innerName.c_str(), Bytes(inner.begin(), inner.end()), Unique("outer.html").c_str(),
                             ("<html><body><iframe src=" + innerName +
                              " width=100 height=80></iframe><div style='height:2000px'></div></body></html>")
                                 .c_str()));
    // The frame's pane is the root's first child. The movie is looked up in that pane's depot,
    // since Record searches the root's.
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    TPageDepot* depot = TBrowserPane_PageDepot(frame);
    ASSERT_TRUE(depot && depot->fEmbedRoot);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    TFlashLitePlugin* record = TFlashLitePlugin_OfInstance(depot, TPageDepot_ReadEmbed(depot, embed).fPluginPix);
    ASSERT_NE(record, nullptr);
    Draw();
    // The frame's pane is shown by no host pane here: its view and the
    // movie's box are given as a host would give them.
    const TRect view{0, 0, 100, 80};
    TBrowserPane_SetViewRect(frame, &view);
    // Paints the movie in its pane's corner, which starts it. The later pause is then a change and
    // not the state it began in.
    PaintIn(record, {0, 0, 60, 40});

    ASSERT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    Tick(8);
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING) << "the frame in view";
    (void)TBrowserPane_ScrollTo(fRoot, 0, 1000);
    Tick(100);
    // The frame's own pane has not been scrolled, so the visibility has to be followed up to the
    // parent's view.
    EXPECT_EQ(record->fPlayerState, TOVA_FLASHLITE_STATE_PAUSED) << "the frame scrolled away";
}

// A movie in a block that scrolls its content is drawn only inside the block.
TEST_F(FlashPageTest, AMovieInAScrolledBlockIsDrawnOnlyInsideIt)
{
    const std::string file = swf_writer::Write(RedGreenBlue(), false);
    const std::string name = Unique("movie.swf");
    // The block is 25 high and the movie 40, so the lower 15 rows have to be cut off, while the
    // width of 60 fits into 100.
    ASSERT_TRUE(LoadFilePage(name.c_str(), Bytes(file.begin(), file.end()), Unique("movie.html").c_str(),
                             ("<html><body><div style='overflow:scroll;width:100px;height:25px'><embed src=" + name +
                              " width=60 height=40></div></body></html>")
                                 .c_str()));
    ASSERT_NE(Record(), nullptr);
    Draw();
    ASSERT_EQ(Blits().size(), 1u);
    // The block's bar stands beside its content, as high as the block.
    ASSERT_FALSE(Fills().empty());
    // The first fill is taken as the scroll bar. It gives the block's place and height as they
    // were really laid out, so the movie is compared with that and not with fixed numbers.
    const TRect bar = Fills()[0].fRect;
    const TRect& drawn = Blits()[0].fRect;
    EXPECT_EQ(drawn.fY, bar.fY);
    EXPECT_EQ(drawn.fHeight, bar.fHeight) << "the movie is 40 high, its block 25";
    EXPECT_EQ(drawn.fWidth, 60);
}

}  // namespace

namespace {

// A player that asks the host for images: the buffers it gives (of the
// pixel type the test sets) and what it is told.
struct ImagePlayer {
    static inline FLPlayerInterface sOps{};
    static inline const FLPlayerInterface* sOwn = nullptr;
    static inline int32_t sType = 4;
    static inline bool sGives = true;
    // Two buffers of 64 bytes with rows of 16, room for four 32-bit pixels across. A picture three
    // wide therefore leaves a pixel at the end of a row that must stay zero.
    static inline uint8_t sPixels[2][64]{};
    static inline int32_t sGiven = 0;
    static inline std::vector<std::vector<int32_t>> sAsked;  // id, width, height, one
    static inline std::vector<std::pair<int32_t, int32_t>> sDone;  // id, status
    // The constructor sets all the shared fields back, so a test starts with an empty record,
    // 32-bit pixels and a player that gives its buffers.
    explicit ImagePlayer(FLPlayer* player) : fPlayer(player)
    {
        sOwn = player->fInterface;
        sOps = *sOwn;
        sType = 4;
        sGives = true;
        sGiven = 0;
        std::memset(sPixels, 0, sizeof(sPixels));
        sAsked.clear();
        sDone.clear();
        sOps.fImageBuffer = [](FLPlayer*, int32_t id, const FLImageSize* size, FLImageBuffer* out) {
            // Noted before the decision, so a request that gets no buffer is seen as asked too.
            // The two buffers are handed out in turn, and the count tells which was the last.
            sAsked.push_back({id, size->fWidth, size->fHeight, size->fOne});
            if (!sGives) return 0;
            *out = FLImageBuffer{16, sPixels[sGiven++ % 2], sType};
            return 1;
        };
        sOps.fImageDone = [](FLPlayer*, int32_t id, int32_t status) { sDone.push_back({id, status}); };
        player->fInterface = &sOps;
    }
    ~ImagePlayer() { fPlayer->fInterface = sOwn; }
    uint32_t Pixel32(int32_t buffer, int32_t x, int32_t y) const
    {
        uint32_t p;
        // Copied byte by byte, because a byte array need not be aligned for a 32-bit read.
        std::memcpy(&p, sPixels[buffer] + y * 16 + x * 4, 4);
        return p;
    }
    uint16_t Pixel16(int32_t buffer, int32_t x, int32_t y) const
    {
        uint16_t p;
        std::memcpy(&p, sPixels[buffer] + y * 16 + x * 2, 2);
        return p;
    }
    FLPlayer* fPlayer;
};

// A 2 by 2 BMP of 24-bit pixels, all of one colour (0xRRGGBB).
Bytes Bmp(uint32_t colour)
{
    Bytes b = {'B', 'M'};
    const auto put32 = [&](uint32_t v) {
        // The lowest byte goes first, as a BMP file wants it whatever the machine's own order is.
        for (int32_t i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    const auto put16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    // The file is 54 bytes of headers and 16 of pixels. A row has two pixels of three bytes and is
    // filled up to a multiple of four, which makes 8 bytes, and there are two rows.
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    put32(0);
    put32(16);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int32_t row = 0; row < 2; ++row) {
        // BMP stores blue first and red last, so the lowest byte of the colour is written first.
        for (int32_t x = 0; x < 2; ++x) b.insert(b.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
        b.insert(b.end(), {0, 0});
    }
    return b;
}

// A movie whose player asks for images, a red GIF to ask for.
class FlashImageTest : public FlashPageTest {
protected:
    void SetUp() override
    {
        FlashPageTest::SetUp();
        LoadMovie(RedGreenBlue(), false);
        fRecord = Record();
        ASSERT_NE(fRecord, nullptr);
        // The page was loaded and the player made before this, since the object changes the table
        // of a player that must already be there.
        fPlayer = std::make_unique<ImagePlayer>(fRecord->fPlayer);
    }
    void TearDown() override
    {
        // The player's table is put back before the base fixture takes the page down, as the
        // destructor writes into the player.
        fPlayer.reset();
        FlashPageTest::TearDown();
    }
    // The requests worked on until none is left.
    void Run()
    {
        // Bounded, so a request that is not finished leaves the loop after 50 steps and is seen in
        // the checks that follow.
        for (int32_t i = 0; i < 50 && fRecord->fImages.fFirst; ++i) TFlashLitePlugin_ImageProgress(fRecord);
    }
    TFlashLitePlugin* fRecord = nullptr;
    std::unique_ptr<ImagePlayer> fPlayer;
    const Bytes fRed = Gif(3, 2, 1, -1);
};

// The images a player asks for are decoded one at a time in their order
// into the buffers it gives, in its pixel type, and it is told of each.
TEST_F(FlashImageTest, ThePlayersImagesAreDecodedIntoItsBuffersOneAtATimeInTheirOrder)
{
    TFlashLitePlugin* record = fRecord;
    ImagePlayer& player = *fPlayer;
    const Bytes& red = fRed;
    const Bytes blue = Bmp(0x0000FF);

    // In their order: the second is not begun before the first has ended.
    const Bytes dot = Gif(1, 1, 1, -1);
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 7, red.data(), int32_t(red.size())));
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 8, blue.data(), int32_t(blue.size())));
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 10, dot.data(), int32_t(dot.size())));
    TFlashLitePlugin_ImageProgress(record);
    // After one step the first image has its buffer and is not done, and the other two have not
    // been asked about. This is what shows that they wait their turn.
    EXPECT_EQ(player.sAsked, (std::vector<std::vector<int32_t>>{{7, 3, 2, 1}}));
    EXPECT_TRUE(player.sDone.empty());
    Run();
    EXPECT_EQ(player.sAsked, (std::vector<std::vector<int32_t>>{{7, 3, 2, 1}, {8, 2, 2, 1}, {10, 1, 1, 1}}));
    EXPECT_EQ(player.sDone, (std::vector<std::pair<int32_t, int32_t>>{{7, 0}, {8, 0}, {10, 0}}));
    std::memset(player.sPixels, 0, sizeof(player.sPixels));
    // The count goes back to 0 so that the red image gets buffer 0 and the blue one buffer 1, as
    // the pixel checks assume.
    player.sGiven = 0;
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 7, red.data(), int32_t(red.size())));
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 8, blue.data(), int32_t(blue.size())));
    Run();
    EXPECT_EQ(player.Pixel32(0, 2, 1), 0xFFFF0000u) << "opaque red";
    EXPECT_EQ(player.Pixel32(1, 1, 1), 0xFF0000FFu) << "opaque blue";
    // The image is three pixels wide, so column 3 is the first one that does not belong to it.
    EXPECT_EQ(player.Pixel32(0, 3, 0), 0u) << "nothing past the row";

    // Each pixel type of the player's, and one it does not have.
    const struct {
        int32_t fType;
        // Full red in the player's 16-bit forms: 0x0F00 with four bits a colour, 0xFC00 with five
        // and the opaque bit on top, 0xF800 with five, six and five. For a type without a form the
        // player is still asked for a buffer and then told -1.
        uint16_t fRed;  // 0 the request fails
    } types[] = {{0, 0x0F00}, {2, 0xFC00}, {3, 0xF800}, {1, 0}, {5, 0}};
    for (const auto& row : types) {
        SCOPED_TRACE(row.fType);
        player.sType = row.fType;
        player.sDone.clear();
        std::memset(player.sPixels, 0, sizeof(player.sPixels));
        ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 9, red.data(), int32_t(red.size())));
        Run();
        ASSERT_EQ(player.sDone.size(), 1u);
        EXPECT_EQ(player.sDone[0].second, row.fRed ? 0 : -1);
        if (row.fRed) {
            // The count has already moved on past the last buffer: an odd count means it was
            // buffer 0, an even one buffer 1.
            EXPECT_EQ(player.Pixel16(player.sGiven % 2 ? 0 : 1, 2, 1), row.fRed) << "the last buffer given";
        }
    }
    EXPECT_FALSE(record->fImages.fDecoder || record->fImages.fImage) << "nothing is left active";
}

// What is refused at once, what fails in the decoding, and what a cancel
// or a new player takes away.
TEST_F(FlashImageTest, AnImageRequestIsRefusedFailedOrCancelledWithoutLeavingItsDecoder)
{
    TFlashLitePlugin* record = fRecord;
    ImagePlayer& player = *fPlayer;
    const Bytes& red = fRed;
    // Starts with the letters of a GIF but goes on as plain text, so looking at three letters
    // would not be enough. It is refused when asked, and nothing enters the list.
    const Bytes text = {'G', 'I', 'F', ' ', 'i', 's', ' ', 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(TFlashLitePlugin_SIGetImageInfo(nullptr, 1, red.data(), int32_t(red.size())));
    EXPECT_FALSE(TFlashLitePlugin_SIGetImageInfo(record, 1, text.data(), int32_t(text.size()))) << "not an image";
    EXPECT_EQ(record->fImages.fFirst, nullptr);

    const Bytes broken = [] {
        Bytes b = Gif(3, 2, 1, -1);
        // The last eight bytes are cut off and the byte that ends a GIF file is put after the
        // rest. The start is a good GIF, so it is accepted and fails later, in the decoding.
        b.resize(b.size() - 8);
        b.push_back(0x3B);
        return b;
    }();
    const struct {
        const char* fName;
        const Bytes* fData;
        bool fGives;
    } failures[] = {
        {"the player gives no buffer", &red, false},
        {"the data ends inside the picture", &broken, true},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.fName);
        player.sGives = row.fGives;
        player.sDone.clear();
        ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 3, row.fData->data(), int32_t(row.fData->size())));
        Run();
        EXPECT_EQ(record->fImages.fFirst, nullptr);
        // A failure is told once with -1, and the request leaves the list, so it cannot hold up
        // those behind it.
        EXPECT_EQ(player.sDone, (std::vector<std::pair<int32_t, int32_t>>{{3, -1}}));
        EXPECT_FALSE(record->fImages.fDecoder || record->fImages.fImage);
    }
    player.sGives = true;

    // A player that hears nothing of its requests has them end all the same.
    player.sOps.fImageDone = nullptr;
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 3, red.data(), int32_t(red.size())));
    Run();
    EXPECT_EQ(record->fImages.fFirst, nullptr);
    player.sOps.fImageDone = [](FLPlayer*, int32_t id, int32_t status) { ImagePlayer::sDone.push_back({id, status}); };

    // Cancelling the request being decoded takes its decoder; a later one goes alone.
    player.sDone.clear();
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 4, red.data(), int32_t(red.size())));
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 5, red.data(), int32_t(red.size())));
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 6, red.data(), int32_t(red.size())));
    // Begins the first of the three, id 4, so that the cancels below meet one request at work and
    // two waiting ones.
    TFlashLitePlugin_ImageProgress(record);
    ASSERT_TRUE(record->fImages.fDecoder);
    EXPECT_TRUE(TFlashLitePlugin_SICancelImageRequest(record, 5));
    EXPECT_TRUE(record->fImages.fDecoder) << "the first decodes on";
    EXPECT_TRUE(TFlashLitePlugin_SICancelImageRequest(record, 4));
    // The request at work owns the decoder and the image, so both must go with it. The one left,
    // id 6, has not begun.
    EXPECT_FALSE(record->fImages.fDecoder || record->fImages.fImage);
    {
        // A cancel of an unknown id raises an assertion; this object catches it, so the test goes
        // on and can look at its text.
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TFlashLitePlugin_SICancelImageRequest(record, 5)) << "no longer queued";
        EXPECT_TRUE(asserts.Saw("no image request of that id"));
    }
    ASSERT_NE(record->fImages.fFirst, nullptr);
    EXPECT_EQ(record->fImages.fFirst->fId, 6);

    // A new player's requests are its own: the old one's go untold, also at a cancel.
    ++record->fGeneration;
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TFlashLitePlugin_SICancelImageRequest(record, 6)) << "the old player's";
        EXPECT_TRUE(asserts.Saw("no image request of that id"));
    }
    TFlashLitePlugin_ImageProgress(record);
    EXPECT_EQ(record->fImages.fFirst, nullptr);
    // The old player's request was dropped without a word: ids may be used again by the new
    // player, which would take the news for its own.
    EXPECT_TRUE(player.sDone.empty());
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TFlashLitePlugin_SICancelImageRequest(record, 6)) << "an empty list";
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    // Requests still queued, one being decoded, go with the movie.
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 11, red.data(), int32_t(red.size())));
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(record, 12, red.data(), int32_t(red.size())));
    TFlashLitePlugin_ImageProgress(record);
    // Left undone here. The teardown that follows has to release a queue with one image half
    // decoded.
    EXPECT_TRUE(record->fImages.fDecoder);
}

// A decoded frame reaches the player in its pixel type: 5-6-5 pixels widened
// to opaque 32 bits or made 1-5-5-5 with the opaque bit, the map's
// transparency turned into the player's opacity, the rest as it is.
TEST_F(FlashPageTest, ADecodedFrameIsCopiedInThePlayersPixelType)
{
    TWWWImageModule* module = &TBrowser_PageDepotClass(&fBrowser)->fImageModule;
    const struct {
        int32_t fFrom;
        // Colours of 5 and 6 bits are moved up and their low bits stay zero, so full red becomes
        // F8 and full green FC, not FF. Going to 1-5-5-5, green loses its lowest bit: 0x07E0
        // becomes 0x03E0, and the opaque bit makes it 0x83E0.
        uint32_t fPixel;
        int32_t fPlayerType;
        // The length of a row in the player's buffer. Three 32-bit pixels need 12 bytes, so a row
        // of 11 is refused before anything is written.
        int32_t fPitch;
        uint32_t fOut;  // the first pixel the player gets
        bool fCopied;
    } rows[] = {
        {TOVA_WWWPIXMAP_RGB16, 0xF800, 4, 16, 0xFFF80000u, true},
        {TOVA_WWWPIXMAP_RGB16, 0x07E0, 4, 16, 0xFF00FC00u, true},
        {TOVA_WWWPIXMAP_RGB16, 0x001F, 4, 16, 0xFF0000F8u, true},
        {TOVA_WWWPIXMAP_RGB16, 0xF800, 2, 16, 0xFC00u, true},
        {TOVA_WWWPIXMAP_RGB16, 0x07E0, 2, 16, 0x83E0u, true},
        {TOVA_WWWPIXMAP_RGB16, 0x1234, 3, 16, 0x1234u, true},
        {TOVA_WWWPIXMAP_ARGB32, 0x80123456u, 4, 16, 0x7F123456u, true},
        {TOVA_WWWPIXMAP_RGB32, 0x00ABCDEFu, 4, 16, 0xFFABCDEFu, true},
        {TOVA_WWWPIXMAP_ARGB16, 0x7C00, 2, 16, 0xFC00u, true},
        {TOVA_WWWPIXMAP_RGB16, 0xF800, 1, 16, 0, false},
        {TOVA_WWWPIXMAP_RGB16, 0xF800, 4, 11, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.fFrom << " to " << row.fPlayerType << " pixel " << std::hex << row.fPixel);
        const TWWWImage image = WWWImage_New(module);
        ASSERT_TRUE(image);
        ASSERT_TRUE(TWWWImage_AppendFirstFrame(image, row.fFrom, 3, 2));
        TWWWPixelMap* frame = TWWWImage_LockPixelMap(image, 0);
        auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(frame, nullptr, nullptr));
        ASSERT_NE(pixels, nullptr);
        // The map's pixel size, needed to fill it. The player's size is worked out separately
        // below, as the two forms may differ in width.
        const int32_t size = row.fFrom == TOVA_WWWPIXMAP_RGB16 || row.fFrom == TOVA_WWWPIXMAP_ARGB16 ? 2 : 4;
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) std::memcpy(pixels + y * frame->fRowBytes + x * size, &row.fPixel, size_t(size));
        TWWWPixelMap_UnlockPixel(frame);
        TWWWImage_UnlockPixelMap(image, 0);
        uint8_t out[2][16];
        std::memset(out, 0, sizeof(out));
        const FLImageBuffer buffer{row.fPitch, out, row.fPlayerType};
        // Opacity is turned round on the way: the map counts transparency, so 0x80 becomes 255
        // less 128, which is 0x7F, and a map with nothing in that byte comes out fully opaque.
        EXPECT_EQ(bool(TFlashLitePlugin_CopyImagePixels(image, &buffer)), row.fCopied);
        if (row.fCopied) {
            uint32_t first = 0, last = 0;
            const int32_t outSize = row.fPlayerType == 4 ? 4 : 2;
            std::memcpy(&first, out[0], size_t(outSize));
            // The second row starts at the player's row length, and the third pixel lies two
            // pixels further. Finding it right shows that both row lengths were used properly.
            std::memcpy(&last, reinterpret_cast<uint8_t*>(out) + row.fPitch + 2 * outSize, size_t(outSize));
            EXPECT_EQ(first, row.fOut);
            EXPECT_EQ(last, row.fOut) << "the last pixel of the second row";
            uint32_t past = 0;
            std::memcpy(&past, out[0] + 3 * outSize, size_t(outSize));
            EXPECT_EQ(past, 0u) << "nothing written past the row";
        }
        TWWWImage_Delete(image);
    }
}

// The tick serves the image requests of a movie that is shown.
TEST_F(FlashImageTest, TheFrameLoopServesImageRequests)
{
    // The movie must have been painted in view first, since a hidden movie gets no ticks that
    // could serve its requests.
    Draw();
    ASSERT_TRUE(TFlashLitePlugin_SIGetImageInfo(fRecord, 2, fRed.data(), int32_t(fRed.size())));
    // One tick may not finish an image, as its decoding is spread over steps; the bound keeps a
    // request that is not answered from running on.
    for (int32_t i = 0; i < 20 && fPlayer->sDone.empty(); ++i) Tick(100);
    EXPECT_EQ(fPlayer->sDone, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
}

}  // namespace

// The host's table takes its first movies in its own room; past it a movie
// that finds no memory for more room is refused and the others stay listed.
TEST_F(FlashPageTest, TheHostsTableGrowsOnlyPastItsOwnRoom)
{
    // Made at full size at once: the table keeps the addresses of these records, and a vector that
    // grew would move them.
    std::vector<TFlashLitePlugin> movies(kFlashInstance_FirstRoom + 2);
    const TFlashInstanceTable* table = FlashHost_Instances();
    // The first allocation from here on is made to fail. It stays pending while the own room is
    // filled, which proves that filling it allocates nothing, and then hits the first movie past
    // that room.
    TovaFailAllocationAt(1);
    for (int i = 0; i < kFlashInstance_FirstRoom; ++i) ASSERT_TRUE(FlashHost_AddInstance(&movies[i]));
    EXPECT_FALSE(TovaAllocationFailureDelivered()) << "the own room needs no memory";
    EXPECT_FALSE(FlashHost_AddInstance(&movies[kFlashInstance_FirstRoom])) << "no memory for more room";
    TovaFailAllocationAt(0);
    ASSERT_EQ(table->fCount, kFlashInstance_FirstRoom);
    for (int i = 0; i < kFlashInstance_FirstRoom; ++i) EXPECT_EQ(table->fInstances[i], &movies[i]);
    EXPECT_TRUE(FlashHost_AddInstance(&movies[kFlashInstance_FirstRoom]));
    EXPECT_TRUE(FlashHost_AddInstance(&movies[kFlashInstance_FirstRoom + 1]));
    // Growing moves the list to new memory, so the entries made before have to be found there in
    // their old places.
    EXPECT_EQ(table->fInstances[0], &movies[0]) << "the first movies came along";
    // The table belongs to the host layer and outlives this test, while the records do not, so all
    // of them are taken out again.
    for (TFlashLitePlugin& movie : movies) FlashHost_RemoveInstance(&movie);
    EXPECT_EQ(table->fCount, 0);
}
