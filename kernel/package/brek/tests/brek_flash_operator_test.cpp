// The operator's animation package on a started kernel: its class and
// gates, the tick, the event rules, streams, pages of movies and their
// collection, the checks of what a movie loads.
#include "brek_flash_host_test_support.h"
#include "brek_test_content.h"
#include "generation.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_layout.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include <zlib.h>

#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "package/brek/package/flash3/brek_flash3_shared.h"

namespace {

TEST_F(FlashHostTest, TheOperatorClassIsRegisteredWithItsOwnSettings)
{
    const TFlashLiteClass* cls = FlashHost_AnimationClass();
    EXPECT_EQ(cls->fHostServices, BREK2Glue_FlashHostServices()) << "every player is handed the table";
    EXPECT_EQ(cls->fURLPermission & 0x20000u, 0u) << "an inline movie may ask getURL from its timeline";
    EXPECT_EQ(cls->fRequestOptions, 3u);
    EXPECT_EQ(cls->fLoadOption, 1);
    EXPECT_EQ(cls->fFocusItems[0], 45);
    EXPECT_EQ(cls->fFocusItems[1], 46);
    EXPECT_EQ(cls->fFocusItems[2], 47);
    EXPECT_EQ(cls->fOptions & 1u, 0u);
    EXPECT_EQ(cls->fNewRuleProc, TFlashLitePlugin_BREK_CountPlayback);
    TNSPlugin* registry = TBrowser_PluginRegistry(GetBrowserGlue()->fBrowser);
    const tova_pix found =
        TNSPlugin_FindClass(registry, "application/x-shockwave-flash", -1, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_NE(found, tova_pix_nil);
    EXPECT_EQ(TNSPlugin_ReadClass(registry, found).fNPPFuncs.newp, brekNPP_New) << "pages get the operator's procedures";
}

TEST_F(FlashHostTest, GatedOperationsAnswerTheStateTheyRefusedIn)
{
    Movie movie(GetGlueBrowserRootPane());
    int32_t state = 0;
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_READY;
    for (auto op : {TFlashLitePlugin_BREK_Pause, TFlashLitePlugin_BREK_Stop, TFlashLitePlugin_BREK_Destroy,
                    TFlashLitePlugin_BREK_Interrupt, TFlashLitePlugin_BREK_Restore}) {
        state = 99;
        EXPECT_FALSE(op(&movie.fInstance, &state));
        EXPECT_EQ(state, TOVA_FLASHLITE_STATE_READY);
        state = 99;
        EXPECT_FALSE(op(nullptr, &state));
        EXPECT_EQ(state, -1);
    }
    EXPECT_FALSE(TFlashLitePlugin_BREK_Revert(&movie.fInstance));
    EXPECT_FALSE(TFlashLitePlugin_BREK_Play(nullptr, &state));
    EXPECT_EQ(state, -1);
    // A playing movie pauses through the gate.
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
    EXPECT_TRUE(TFlashLitePlugin_BREK_Pause(&movie.fInstance, &state));
    EXPECT_EQ(state, TOVA_FLASHLITE_STATE_PLAYING);
}

// Around each frame: a first frame in view plays unless it waits to be
// restarted there, and a see-through or changed page colour is drawn again.
TEST_F(FlashHostTest, AroundAFrameTheMovieStartsInViewAndItsBackgroundIsDrawnAgain)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    ASSERT_GT(pane->fViewRect.fHeight, 40);
    const struct {
        const char* fName;
        int32_t fTop;
        int32_t fRestart;
        int32_t fStage;
        bool fPlays;
    } starts[] = {
        {"in view", 0, 0, 0, true},
        {"in view, to be restarted there", 0, 1, 0, false},
        {"below the view", pane->fViewRect.fHeight + 10, 0, 0, false},
        {"in view, past its first frame", 0, 0, 3, false},
    };
    for (const auto& row : starts) {
        SCOPED_TRACE(row.fName);
        Movie movie(pane);
        movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_READY;
        movie.fInstance.fDisplayStage = row.fStage;
        movie.fInstance.fDocRect = TRect{pane->fScrollX, pane->fScrollY + row.fTop, 60, 40};
        movie.Record()->fRestartWhenVisible = row.fRestart;
        (void)TFlashLitePlugin_BREK_Notify(0, &movie.fInstance, TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME);
        EXPECT_EQ(movie.fInstance.fPlayerState == TOVA_FLASHLITE_STATE_PLAYING, row.fPlays);
    }
    const struct {
        const char* fName;
        uint32_t fColour;
        int32_t fCode;
        bool fDrawn;
    } redraws[] = {
        {"opaque, after the frame", kBrekFlashColour_Opaque, TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME, false},
        {"see-through, after the frame", 0, TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME, true},
        {"page colour changed, after", kBrekFlashColour_Opaque | kBrekFlashColour_Redraw,
         TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME, true},
        {"see-through, before the frame", 0, TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME, false},
        {"page colour changed, before", kBrekFlashColour_Opaque | kBrekFlashColour_Redraw,
         TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME, true},
    };
    for (const auto& row : redraws) {
        SCOPED_TRACE(row.fName);
        Movie movie(pane);
        movie.fInstance.fDisplayStage = 3;
        movie.fInstance.fDisplayRect = TRect{0, 0, 4, 2};
        std::vector<uint32_t> pixels(8, 0x12345678u);
        movie.fPlayer->fInterface->fSetFrameBuffer(movie.fPlayer, pixels.data(), 4, 2, 16);
        movie.Record()->fColourFlags = row.fColour;
        (void)TFlashLitePlugin_BREK_Notify(0, &movie.fInstance, row.fCode);
        EXPECT_EQ(pixels[7] != 0x12345678u, row.fDrawn);
    }
}

// At its next tick a movie a fatal error stopped shows the placeholder where
// it was still starting and loses its player where it played; its timer
// stops either way. While the host collects text the movie waits, its timer
// kept going.
TEST_F(FlashHostTest, TheOperatorTickStopsAnErroredMovieAndWaitsForText)
{
    const struct {
        const char* fName;
        int32_t fStage;
        int32_t fState;
    } rows[] = {
        {"still starting", 1, TOVA_FLASHLITE_STATE_FAILED},
        {"playing", 3, TOVA_FLASHLITE_STATE_DESTROYED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        Movie movie(GetGlueBrowserRootPane());
        movie.fInstance.fDisplayStage = row.fStage;
        movie.fInstance.fTimerArmed = 1;
        movie.Record()->fErrorStop = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fPlayerState, row.fState);
        EXPECT_EQ(movie.fInstance.fPlayer, nullptr) << "the player went";
        EXPECT_FALSE(movie.fInstance.fTimerArmed);
        if (row.fState == TOVA_FLASHLITE_STATE_FAILED) {
            EXPECT_EQ(movie.fInstance.fIcon, kFlashIcon_NoMovie);
        }
        movie.fPlayer = FL_CreatePlayer(movie.fHeap.data(), 1024, &movie.fInstance, nullptr, 0);
    }
    Movie movie(GetGlueBrowserRootPane());
    movie.fInstance.fClass = FlashHost_AnimationClass();
    TFlashLitePlugin_BREK_StartInputText(&movie.fInstance);
    TFlashLitePlugin_BREK_Tick(&movie.fInstance);
    EXPECT_TRUE(movie.fInstance.fTimerArmed) << "it ticks again";
    EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_EQ(movie.fInstance.fPlayer, movie.fPlayer);
    movie.fInstance.fClass = nullptr;
}

// The operator's rules on what reaches the player: keys of an inline movie
// only while its pane has the focus, nothing while the host collects text,
// and a press on a paused movie plays it when pointer events may reach it.
TEST_F(FlashHostTest, TheOperatorsEventRulesGateWhatReachesThePlayer)
{
    TFlashLiteClassBREKHost* host = TFlashLiteClass_BREKHost(FlashHost_AnimationClass());
    const TFlashLiteClassBREKHost saved = *host;
    Movie movie(GetGlueBrowserRootPane());
    NPP_t npp{};
    npp.pdata = &movie.fInstance;
    TAWSEvent key, down, press, other;
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x10031, 0x31, 0, nullptr);
    (void)TAWSEvent_InitMouseEvent(&down, TOVA_AWSEVENT_MOUSE_DOWN, 1, 1, 0, 0, nullptr);
    (void)TAWSEvent_InitMouseEvent(&press, TOVA_AWSEVENT_MOUSE_MOVE, 1, 1, 0, 0, nullptr);
    (void)TAWSEvent_InitMouseEvent(&other, TOVA_AWSEVENT_MOUSE_TYPE7, 1, 1, 0, 0, nullptr);
    const auto heard = [&] {
        const FLStandInState state = movie.State();
        return state.fKeys + state.fPointers;
    };
    const struct {
        const char* fName;
        TAWSEvent* fEvent;
        bool fInputOpen;
        int32_t fKeyValue, fPointerValue;
        int16_t fAnswer;
        bool fHeard;
    } rows[] = {
        {"a key", &key, false, 1, 1, 1, true},
        {"a key while text is collected", &key, true, 1, 1, 1, false},
        {"a key the host keeps", &key, false, 0, 1, 1, false},
        {"a press", &down, false, 1, 1, 1, true},
        {"a press while text is collected", &down, true, 1, 1, 1, false},
        {"a press the host keeps", &down, false, 1, 0, 1, false},
        {"a press on a playing movie", &press, false, 1, 1, 1, true},
        {"another kind", &other, false, 1, 1, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        movie.Record()->fInputOpen = row.fInputOpen;
        host->fValues[2] = row.fKeyValue;
        host->fValues[3] = row.fPointerValue;
        const int32_t before = heard();
        EXPECT_EQ(brekNPP_HandleEvent(&npp, row.fEvent), row.fAnswer);
        EXPECT_EQ(heard() > before, row.fHeard);
    }
    movie.Record()->fInputOpen = 0;
    host->fValues[2] = host->fValues[3] = 1;

    // A waiting movie that has its player, or is inline, is not started by a press.
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_READY;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 0);
    movie.fInstance.fPlayer = nullptr;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 0);
    EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_READY);
    movie.fInstance.fPlayer = movie.fPlayer;

    // Another movie of the window plays on while the host lets it, else it is stopped.
    Movie playing(GetGlueBrowserRootPane());
    TFlashLiteClass* cls = FlashHost_AnimationClass();
    TFlashLitePlugin* const instances = cls->fInstances;
    playing.fInstance.fNext = instances;
    cls->fInstances = &playing.fInstance;
    host->fValues[1] = 1;
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 1);
    EXPECT_EQ(playing.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    host->fValues[1] = 0;
    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
    playing.Record()->fStartWhenVisible = 1;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 1);
    EXPECT_EQ(playing.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_READY);
    EXPECT_EQ(playing.Record()->fStartWhenVisible, 1) << "a press stops the others, it does not keep them from starting";
    EXPECT_EQ(playing.fInstance.fPlayer, nullptr);
    EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PLAYING) << "the pressed one is not stopped";
    cls->fInstances = instances;
    playing.fPlayer = FL_CreatePlayer(playing.fHeap.data(), 1024, &playing.fInstance, nullptr, 0);

    movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
    movie.Record()->fResumeLater = 1;
    movie.fInstance.fCanAllocate = 0;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 1);
    EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PAUSED) << "no player memory: no start";
    movie.fInstance.fCanAllocate = 1;
    host->fValues[3] = 0;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 0);
    host->fValues[3] = 1;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &press), 1);
    EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_EQ(movie.Record()->fResumeLater, 0);

    // Without a pane of the window the movie has no focus: an inline movie's keys are the page's.
    Movie loose(nullptr);
    npp.pdata = &loose.fInstance;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &key), 0);
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &down), 1);
    EXPECT_EQ(loose.State().fPointers, 0);
    npp.pdata = nullptr;
    EXPECT_EQ(brekNPP_HandleEvent(&npp, &key), 0);
    *host = saved;
}

TEST_F(FlashHostTest, TheHostsNotifySeesTheCodeInProgress)
{
    Movie movie(GetGlueBrowserRootPane());
    TFlashLiteClassBREKHost* host = TFlashLiteClass_BREKHost(FlashHost_AnimationClass());
    const TFlashLiteClassBREKHost saved = *host;
    static int32_t seen;
    seen = 0;
    host->fNotifyProc = [](uintptr_t, TFlashLitePlugin* instance, int32_t) -> int32_t {
        seen = TFlashLitePlugin_BREK_Record(instance)->fNotifyCode;
        return 7;
    };
    EXPECT_EQ(TFlashLitePlugin_BREK_Notify(0, &movie.fInstance, TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME), 7);
    EXPECT_EQ(seen, TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME);
    EXPECT_EQ(movie.Record()->fNotifyCode, kBrekFlash_NoNotify);
    *host = saved;
}

// The movies first in the class's list of live records, as the class keeps
// them, for the scope; a movie whose player went gets a new stand-in for its end.
struct ListedMovies {
    explicit ListedMovies(std::initializer_list<Movie*> movies) : fMovies(movies)
    {
        TFlashLiteClass* cls = FlashHost_AnimationClass();
        fBefore = cls->fInstances;
        for (auto at = fMovies.rbegin(); at != fMovies.rend(); ++at) {
            (*at)->fInstance.fNext = cls->fInstances;
            cls->fInstances = &(*at)->fInstance;
        }
    }
    ~ListedMovies()
    {
        FlashHost_AnimationClass()->fInstances = fBefore;
        for (Movie* m : fMovies)
            if (!m->fInstance.fPlayer) m->fPlayer = FL_CreatePlayer(m->fHeap.data(), 1024, &m->fInstance, nullptr, 0);
    }
    std::vector<Movie*> fMovies;
    TFlashLitePlugin* fBefore = nullptr;
};

TEST_F(FlashHostTest, ANewWindowPausesTheAnimationsAndStopAllEndsThem)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    Movie playing(pane), interrupted(pane), destroyed(pane);
    const ListedMovies listed{&playing, &interrupted, &destroyed};

    playing.Record()->fStartWhenVisible = 1;
    interrupted.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_INTERRUPTED;
    volatile int16_t flag = -1;
    interrupted.fInstance.fInterrupt = &flag;
    destroyed.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_DESTROYED;
    TFlashLitePlugin_BREK_PauseForNewWindow(GetGlueBrowser(), pane->fWindow);
    EXPECT_EQ(playing.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
    EXPECT_EQ(playing.Record()->fResumeLater, 1);
    EXPECT_EQ(playing.Record()->fStartWhenVisible, 0);
    EXPECT_EQ(interrupted.Record()->fResumeLater, 0);

    TFlashLitePlugin_BREK_StopAll(GetGlueBrowser(), pane);
    for (Movie* m : {&playing, &interrupted, &destroyed}) EXPECT_EQ(m->fInstance.fPlayerState, TOVA_FLASHLITE_STATE_READY);
    EXPECT_EQ(flag, 0) << "an interrupted player is let go on";
    EXPECT_EQ(interrupted.fInstance.fPlayer, nullptr) << "its player released";
    EXPECT_NE(destroyed.fInstance.fPlayer, nullptr) << "a destroyed one has nothing more to release";
}

// A new window pauses the movies of the page window it opens from, not
// those of another window.
TEST_F(FlashHostTest, ANewWindowLeavesAnotherWindowsMoviesPlaying)
{
    TBrowserPane* root = GetGlueBrowserRootPane();
    TBrowserWindow other{};
    TBrowserPane elsewhere{};
    elsewhere.fWindow = &other;
    Movie here(root), there(&elsewhere);
    const ListedMovies listed{&here, &there};
    there.Record()->fStartWhenVisible = 1;

    TFlashLitePlugin_BREK_PauseForNewWindow(GetGlueBrowser(), root->fWindow);
    EXPECT_EQ(here.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
    EXPECT_EQ(there.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_EQ(there.Record()->fResumeLater, 0);
    EXPECT_EQ(there.Record()->fStartWhenVisible, 1);
}

// Stopping a pane tree leaves the window's other panes (a frame beside it)
// playing, and their movies still waiting to start when seen.
TEST_F(FlashHostTest, StopAllEndsOnlyTheAnimationsOfItsPaneTree)
{
    TBrowserPane* root = GetGlueBrowserRootPane();
    TBrowserPane beside{};
    beside.fWindow = root->fWindow;
    Movie inTree(root), failed(root), outside(&beside);
    const ListedMovies listed{&inTree, &failed, &outside};
    outside.Record()->fStartWhenVisible = 1;
    failed.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_FAILED;

    TFlashLitePlugin_BREK_StopAll(GetGlueBrowser(), root);
    EXPECT_EQ(inTree.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_READY);
    EXPECT_EQ(failed.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_FAILED) << "its placeholder stays";
    EXPECT_EQ(failed.fInstance.fPlayer, failed.fPlayer);
    EXPECT_EQ(outside.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
    EXPECT_EQ(outside.fInstance.fPlayer, outside.fPlayer) << "its player kept";
    EXPECT_EQ(outside.Record()->fStartWhenVisible, 1);
}

// The host's opening of a new page window is what pauses the movies of the
// window it leaves, to be resumed on return.
TEST_F(FlashHostTest, OpeningAPageWindowPausesTheMoviesOfTheOneItLeaves)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    Movie movie(pane);
    TFlashLiteClass* cls = FlashHost_AnimationClass();
    TFlashLitePlugin* before = cls->fInstances;
    movie.fInstance.fNext = before;
    cls->fInstances = &movie.fInstance;
    CBrowserGlue* glue = GetBrowserGlue();
    CGlueWindow* opened = CBrowserGlue_CreatePageWindow(glue, nullptr);
    cls->fInstances = before;
    ASSERT_NE(opened, nullptr);
    // The glue window's end leaves its core window to whoever bound it.
    TBrowser_WindowDelete(glue->fBrowser, opened->fCoreWindow);
    opened->fCoreWindow = nullptr;
    CGlueWindow_Delete(glue, opened);
    EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
    EXPECT_EQ(movie.Record()->fResumeLater, 1);
}

}  // namespace

namespace {

TEST_F(FlashHostTest, AMoviesSharedObjectKeyIsAskedWithLargerBuffersInTurn)
{
    const std::string file = swf_writer::Write(swf_writer::Movie{}, false);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    char* key = nullptr;
    // The stand-in answers -1 below 128 KB of work: the last size gives the key.
    ASSERT_EQ(TFlashLitePlugin_BREK_SharedObjectGUID(nullptr, bytes, int32_t(file.size()), &key), 1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::strlen(key), 16u);
    char* again = nullptr;
    ASSERT_EQ(TFlashLitePlugin_BREK_SharedObjectGUID(nullptr, bytes, int32_t(file.size()), &again), 1);
    EXPECT_STREQ(key, again) << "the same movie, the same key";
    tova_std_memory_free(key);
    tova_std_memory_free(again);
    EXPECT_EQ(TFlashLitePlugin_BREK_SharedObjectGUID(nullptr, nullptr, 0, &key), 0);
    Movie movie(GetGlueBrowserRootPane());
    EXPECT_EQ(TFlashLitePlugin_BREK_SharedObjectGUID(&movie.fInstance, nullptr, 0, &key), 0) << "no valid movie";
}


// A player may hand the key as UTF-16 (turned into the page's code page) and
// claim any length for it: one past what a text here can hold gave an empty
// key as a key, shared by every such movie. An empty key it hands is its own.
TEST_F(FlashHostTest, AMoviesSharedObjectKeyInEitherTextAndOnlyWhereItFits)
{
    const std::string file = swf_writer::Write(swf_writer::Movie{}, false);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    char* plain = nullptr;
    ASSERT_EQ(TFlashLitePlugin_BREK_SharedObjectGUID(nullptr, bytes, int32_t(file.size()), &plain), 1);
    const std::string key = plain;
    tova_std_memory_free(plain);
    struct Row {
        const char* fName;
        int32_t fEncoding, fLength;
        std::string fKey;  // "(none)" when there is none
    };
    const Row rows[] = {
        {"UTF-16", 2, -1, key},
        {"UTF-16, empty: the player's own answer", 2, 0, ""},
        {"8-bit, empty", 1, 0, ""},
        {"UTF-16 past the largest text", 2, INT32_MAX / 2 + 1, "(none)"},
        {"UTF-16 at the largest length", 2, INT32_MAX, "(none)"},
        {"8-bit at the largest length", 1, INT32_MAX, "(none)"},
    };
    for (const Row& row : rows) {
        FLStandIn_SetGuidAnswer(row.fEncoding, row.fLength);
        char* got = nullptr;
        const int32_t kept = TFlashLitePlugin_BREK_SharedObjectGUID(nullptr, bytes, int32_t(file.size()), &got);
        FLStandIn_SetGuidAnswer(1, -1);
        EXPECT_EQ(kept, row.fKey == "(none)" ? 0 : 1) << row.fName;
        EXPECT_EQ(got ? std::string(got) : std::string("(none)"), row.fKey) << row.fName;
        if (got) tova_std_memory_free(got);
    }
}

}  // namespace

namespace {

// The page shown, its embeds made and their movies arrived.
TFlashLitePlugin* OpenURL(const std::string& url)
{
    RecordingHost::Get().Clear();
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 50 && RecordingHost::Get().Of(9).empty(); ++round) BrowserTest_RunUntilIdle();
    for (int32_t round = 0; round < 10; ++round) BrowserTest_RunUntilIdle();
    return FlashHost_AnimationClass()->fInstances;
}

// The folder's "page.html".
TFlashLitePlugin* OpenPage(const fs::path& folder) { return OpenURL("file://" + (folder / "page.html").string()); }

// A site of the page at "/page.html" and a one-frame movie at "/movie.swf".
TovaTestPageServer::Pages MovieSite(const std::string& page)
{
    swf_writer::Movie m;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    const std::string movie = swf_writer::Write(m, false);
    return {{"/page.html", page},
            {"/movie.swf", "HTTP/1.1 200 OK\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                               std::to_string(movie.size()) + "\r\nConnection: close\r\n\r\n" + movie}};
}

// A page of one embedded movie, loaded from files in the test's folder.
TFlashLitePlugin* LoadMoviePage(const fs::path& folder, const swf_writer::Movie& movie)
{
    fs::create_directories(folder);
    std::ofstream(folder / "movie.swf", std::ios::binary) << swf_writer::Write(movie, false);
    std::ofstream(folder / "page.html") << "<html><body><embed src=movie.swf width=60 height=40></body></html>";
    return OpenPage(folder);
}

TEST_F(FlashHostTest, AnEmbeddedMoviesPlayerReachesTheHostThroughTheTable)
{
    swf_writer::Movie m;
    m.fRate = 10 << 8;
    m.fTags = {swf_writer::Background(0xFF0000), swf_writer::ShowFrame(), swf_writer::End()};
    TFlashLitePlugin* instance = LoadMoviePage(fFolder / "page", m);
    ASSERT_NE(instance, nullptr) << "the embed has an instance of the operator class";
    EXPECT_NE(TFlashLitePlugin_BREK_Record(instance), nullptr) << "made at its notify 17";
    ASSERT_NE(TFlashLitePlugin_BREK_HostRecord(instance), nullptr);
    EXPECT_NE(BREK2Glue_PageWindow(instance), nullptr) << "the host layer's slot";
    ASSERT_NE(instance->fPlayer, nullptr);
    // The movie's rate reached the instance through the table's frame-interval slot.
    EXPECT_EQ(instance->fRequestedInterval, 100);
    EXPECT_EQ(TFlashLitePlugin_BREK_Record(instance)->fSizeLimit, 512000) << "read when the movie arrived";
}

}  // namespace

namespace {

// Writes a one-frame movie and a page of the given body into the folder and
// opens the page, the browser allowing four animations.
std::string OpenMoviesPage(const fs::path& folder, const std::string& body)
{
    fs::create_directories(folder);
    swf_writer::Movie m;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    std::ofstream(folder / "movie.swf", std::ios::binary) << swf_writer::Write(m, false);
    std::ofstream(folder / "page.html") << "<html><body>" << body << "</body></html>";
    TBrowser_BREK_SetFlashNum(GetBrowserGlue()->fBrowser, 4);
    RecordingHost::Get().Clear();
    const std::string url = "file://" + (folder / "page.html").string();
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 50 && RecordingHost::Get().Of(9).empty(); ++round) BrowserTest_RunUntilIdle();
    for (int32_t round = 0; round < 10; ++round) BrowserTest_RunUntilIdle();
    return url;
}

constexpr char kTwoMovies[] = "<embed src=movie.swf width=60 height=40><embed src=movie.swf width=70 height=40>";

// The animations a pane tree shows come in the order the page made them,
// no more than the browser allows, each knowing the page it is on.
TEST_F(FlashHostTest, APanesAnimationsAreCollectedInPageOrderUpToTheLimit)
{
    const fs::path folder = fFolder / "two";
    const std::string url = OpenMoviesPage(folder, kTwoMovies);
    TBrowser* browser = GetBrowserGlue()->fBrowser;

    TFlashLitePlugin* found[4] = {};
    TBrowserPane* pane = GetGlueBrowserRootPane();
    ASSERT_EQ(TBrekAnim_CollectInstances(browser, pane, found), 2);
    EXPECT_EQ(found[0]->fWindow.fWidth, 60);
    EXPECT_EQ(found[1]->fWindow.fWidth, 70);
    TURLString page = TBrekAnim_PageURL(found[1]);
    ASSERT_NE(page, tova_handle_nil);
    EXPECT_EQ(TURLStringText(page).Text(), url);
    const int32_t held = TFixedString_AddRefCount(page, 0);
    TURLString again = TBrekAnim_PageURL(found[1]);
    EXPECT_EQ(TFixedString_AddRefCount(page, 0), held + 1) << "one new reference each";
    (void)TFixedString_Delete(again);
    (void)TFixedString_Delete(page);

    TBrowser_BREK_SetFlashNum(browser, 1);
    TFlashLitePlugin* one[1] = {};
    ASSERT_EQ(TBrekAnim_CollectInstances(browser, pane, one), 1);
    EXPECT_EQ(one[0], found[0]);
    EXPECT_EQ(TBrekAnim_CollectInstances(nullptr, pane, one), TOVA_E_INVAL);
    EXPECT_EQ(TBrekAnim_CollectInstances(browser, nullptr, one), TOVA_E_INVAL);
    EXPECT_EQ(TBrekAnim_CollectInstances(browser, pane, nullptr), TOVA_E_INVAL);
    // A frameset's frames are visited in order; a frame alone has its own.
    std::ofstream(folder / "first.html") << "<html><body><embed src=movie.swf width=50 height=40></body></html>";
    std::ofstream(folder / "second.html") << "<html><body><embed src=movie.swf width=80 height=40></body></html>";
    std::ofstream(folder / "frames.html")
        << "<html><frameset rows=\"50%,50%\"><frame src=first.html><frame src=second.html></frameset></html>";
    TBrowser_BREK_SetFlashNum(browser, 4);
    RecordingHost::Get().Clear();
    SetLocation(("file://" + (folder / "frames.html").string()).c_str());
    for (int32_t round = 0; round < 50 && RecordingHost::Get().Of(9).empty(); ++round) BrowserTest_RunUntilIdle();
    for (int32_t round = 0; round < 20; ++round) BrowserTest_RunUntilIdle();
    ASSERT_EQ(TBrekAnim_CollectInstances(browser, pane, found), 2);
    EXPECT_EQ(found[0]->fWindow.fWidth, 50);
    EXPECT_EQ(found[1]->fWindow.fWidth, 80);
    ASSERT_EQ(TBrekAnim_CollectInstances(browser, found[1]->fDepot->fPane, one), 1);
    EXPECT_EQ(one[0], found[1]);
    TBrowser_BREK_SetFlashNum(browser, 1);

    // An instance of no page has no page address.
    TFlashLitePlugin loose{};
    EXPECT_EQ(TBrekAnim_PageURL(&loose), tova_handle_nil);
    EXPECT_EQ(TBrekAnim_PageURL(nullptr), tova_handle_nil);
}

// Activation decides which of a page's animations plays and starts it through its player.
TEST_F(FlashHostTest, ActivationStartsTheChosenAnimationsOfAPage)
{
    (void)OpenMoviesPage(fFolder / "active", kTwoMovies);
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* pane = GetGlueBrowserRootPane();
    TFlashLitePlugin* found[4] = {};
    ASSERT_EQ(TBrekAnim_CollectInstances(browser, pane, found), 2);
    ASSERT_NE(found[0]->fPlayer, nullptr);
    ASSERT_NE(found[1]->fPlayer, nullptr);
    int32_t calls = 0;
    TBrekAnim_SetProc(browser, [](void* user) { ++*static_cast<int32_t*>(user); }, &calls);
    const auto pauseBoth = [&] {
        for (TFlashLitePlugin* at : {found[0], found[1]}) {
            int32_t before = 0;
            if (at->fPlayerState == kAnimState_Playing)
                (void)TFlashLitePlugin_Pause(at, &before);
            ASSERT_EQ(at->fPlayerState, kAnimState_Deferred);
            at->fDeferredStart = tova_true;
            at->fActive = tova_false;
            at->fStarted = tova_false;
        }
    };

    pauseBoth();
    EXPECT_EQ(TBrekAnim_Activate(browser, pane), 0);
    EXPECT_FALSE(found[0]->fActive) << "two may start: only the last deferred one does";
    EXPECT_EQ(found[0]->fPlayerState, kAnimState_Deferred);
    EXPECT_TRUE(found[0]->fDeferredStart);
    EXPECT_TRUE(found[1]->fActive);
    EXPECT_TRUE(found[1]->fStarted);
    EXPECT_FALSE(found[1]->fDeferredStart);
    EXPECT_EQ(found[1]->fPlayerState, kAnimState_Playing) << "its player plays";
    EXPECT_EQ(calls, 1);

    pauseBoth();
    TBrekAnim_ClassData(browser)->fAllActive = tova_true;
    found[1]->fKind = kAnimKind_NeverActive;
    EXPECT_EQ(TBrekAnim_Activate(browser, pane), 0);
    EXPECT_TRUE(found[0]->fActive);
    EXPECT_EQ(found[0]->fPlayerState, kAnimState_Playing);
    EXPECT_FALSE(found[1]->fActive) << "its kind is never active";
    EXPECT_EQ(found[1]->fPlayerState, kAnimState_Deferred);
    EXPECT_EQ(calls, 2);

    // Nothing is decided while the page's handlers are still to finish.
    pauseBoth();
    pane->fUnloadPending = 1;
    EXPECT_EQ(TBrekAnim_Activate(browser, pane), -1);
    pane->fUnloadPending = 0;
    EXPECT_FALSE(found[0]->fActive);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(TBrekAnim_Activate(nullptr, pane), -1);

    // Without a startable one and without the flag no instance becomes active.
    TBrekAnim_ClassData(browser)->fAllActive = tova_false;
    found[1]->fKind = 0;
    found[0]->fDeferredStart = found[1]->fDeferredStart = tova_false;
    EXPECT_EQ(TBrekAnim_Activate(browser, pane), -1);
    EXPECT_FALSE(found[0]->fActive || found[1]->fActive);
    EXPECT_EQ(calls, 3);

    // Deactivated, an instance counts as started and is no longer the active one.
    TBrekAnim_Deactivate(found[1]);
    EXPECT_TRUE(found[1]->fStarted);
    EXPECT_FALSE(found[1]->fActive);
    const int32_t settings[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(TBrekAnim_SetClassSettings(browser, settings), 1);
    EXPECT_EQ(TBrekAnim_ClassData(browser)->fSettings[4], 5);
    EXPECT_EQ(TBrekAnim_SetClassSettings(nullptr, settings), 0);
    TBrekAnim_SetProc(browser, nullptr, nullptr);
    TBrowser_BREK_SetFlashNum(browser, 1);
}

TEST_F(FlashHostTest, APlayedBufferIsReportedToItsOwnerOnly)
{
    Movie movie(GetGlueBrowserRootPane());
    ASSERT_EQ(FlashLiteHost_OpenSound(movie.fPlayer), 1);
    std::vector<uint8_t> pcm(8192, 0);
    ASSERT_EQ(FlashLiteHost_WriteSound(movie.fPlayer, pcm.data()), 1);
    // The null sink plays at the real pace: a buffer lasts about 93 ms, but
    // a loaded machine may hold the sink's thread back for seconds.
    for (int i = 0; i < 3000 && movie.State().fSoundBuffersDone == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        BrowserTest_RunUntilIdle();
    }
    EXPECT_EQ(movie.State().fSoundBuffersDone, 1);
    EXPECT_EQ(movie.State().fSoundBufferErrors, 0);
    FlashLiteHost_OnAudioBufferDone(12345, 0);
    FlashLiteHost_OnAudioBufferDone(0, 0);
    EXPECT_EQ(movie.State().fSoundBuffersDone, 1) << "another device's buffers are not the owner's";
    EXPECT_EQ(FlashLiteHost_CloseSound(movie.fPlayer), 1);
}

// An 8-bit RGB picture of the given rows of 0xRRGGBB pixels.
std::string Png(const std::vector<std::vector<uint32_t>>& rows)
{
    const auto word = [](std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
    };
    const auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        word(out, uint32_t(data.size()));
        const std::string body = type + data;
        out += body;
        word(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string raw;
    for (const auto& row : rows) {
        raw += '\0';
        for (uint32_t p : row) raw += {char(p >> 16), char(p >> 8), char(p)};
    }
    std::string packed(compressBound(uLong(raw.size())), '\0');
    uLongf length = uLongf(packed.size());
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
                       uLong(raw.size())),
              Z_OK);
    packed.resize(length);
    std::string header;
    word(header, uint32_t(rows[0].size()));
    word(header, uint32_t(rows.size()));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

tova_pix MovieElement(const TFlashLitePlugin* instance)
{
    brek_flash3::PagePlace place{};
    return brek_flash3::FindPlace(instance, &place) ? place.fElement : tova_pix_nil;
}

// A see-through movie alone in a block with a tiled background image shows
// that image beneath it, where the page puts it (in a scrolling marquee,
// moved by the scroll offset); beside other content it shows the page colour.
TEST_F(FlashHostTest, ASeeThroughMovieShowsTheBackgroundBeneathIt)
{
    const std::vector<std::vector<uint32_t>> tile = {{0xF80000, 0x00FC00, 0x0000F8, 0xF8FC00},
                                                     {0x00FCF8, 0xF800F8, 0x808080, 0xF8FCF8}};
    const uint32_t page = 0x0000F8;
    const struct {
        const char* fName;
        const char* fBody;
        bool fImage;
        int32_t fX0, fY0;  // where the movie stands in the tile
        int32_t fMarqueeX = 0;  // the scroll offset of the marquee around the movie
    } rows[] = {
        {"alone in a scrolling marquee",
         "<marquee style=\"background-image:url(tile.png);width:40px\"><embed src=movie.swf width=9 height=5></marquee>",
         true, 5, 0, 5},
        {"in a marquee without a background, in a block with one",
         "<div style=\"background-image:url(tile.png)\"><marquee style=\"width:40px\"><embed src=movie.swf width=9 "
         "height=5></marquee></div>",
         true, 6, 0, 6},
        {"alone in the block",
         "<div style=\"background-image:url(tile.png);padding-left:3px;padding-top:1px\"><embed src=movie.swf width=9 height=5></div>",
         true, 3, 1},
        {"alone in a table cell",
         "<table cellspacing=0 cellpadding=0 border=0><tr><td style=\"width:3px\"></td><td "
         "style=\"background-image:url(tile.png)\"><embed src=movie.swf width=9 height=5></td></tr></table>",
         true, 0, 0},
        {"beside another element",
         "<div style=\"background-image:url(tile.png)\"><embed src=movie.swf width=9 height=5><span>x</span></div>",
         false, 0, 0},
        {"beside text", "<div style=\"background-image:url(tile.png)\">x<embed src=movie.swf width=9 height=5></div>",
         false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const fs::path folder = fFolder / "beneath";
        fs::create_directories(folder);
        std::ofstream(folder / "tile.png", std::ios::binary) << Png(tile);
        (void)OpenMoviesPage(folder, std::string("<body style=\"margin:0\" bgcolor=\"#0000f8\"><div style=\"height:7px\"></div>") + row.fBody);
        // The page drawn: the movie's window is where the page put it.
        TPageEditor* editor = &TBrowserPane_PageLayout(GetGlueBrowserRootPane())->fEditor;
        TPageEditor_DrawAfresh(editor);
        BrowserTest_RunUntilIdle();
        TFlashLitePlugin* instance = FlashHost_AnimationClass()->fInstances;
        ASSERT_NE(instance, nullptr);
        if (row.fMarqueeX) {
            // The marquee's content scrolled this far from its natural place, the movie with it.
            TPageEditorMarqueeBox m{};
            ASSERT_TRUE(TPageEditor_MarqueeBox(editor, TTree_Parent(&editor->fTree, MovieElement(instance)), &m));
            TPageEditor_SetMarqueeOffset(editor, m.fContent, m.fLeft + row.fMarqueeX, m.fTop);
        }
        ASSERT_EQ(instance->fPlayerState, TOVA_FLASHLITE_STATE_PLAYING);
        ASSERT_TRUE(instance->fHasPicture);
        const int32_t w = instance->fPicture.fWidth, h = instance->fPicture.fHeight;
        ASSERT_EQ(w, 9);
        auto* pixels = static_cast<uint32_t*>(TWWWPixelMap_LockPixel(&instance->fPicture, nullptr, nullptr));
        ASSERT_NE(pixels, nullptr);
        // Opaque, the movie paints its own colour (white) over what was there.
        pixels[0] = 0x123456;
        instance->fPlayer->fInterface->fRedraw(instance->fPlayer, 0, 0, int16_t(w), int16_t(h), 1);
        EXPECT_EQ(pixels[0], 0xFFFFFFu);
        TFlashLitePlugin_BREK_Record(instance)->fBgAlpha = 0;
        TFlashLitePlugin_SetBgAlpha(instance, 0, 1);
        instance->fPlayer->fInterface->fRedraw(instance->fPlayer, 0, 0, int16_t(w), int16_t(h), 1);
        EXPECT_EQ((TFlashLitePlugin_BREK_Record(instance)->fAnimBackground & kAnimBg_Marquee) != 0, row.fMarqueeX != 0);
        // The tile repeats from the corner of the block or cell that shows it.
        const int32_t x0 = row.fX0, y0 = row.fY0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t want = row.fImage ? tile[size_t((y0 + y) % 2)][size_t((x0 + x) % 4)] : page;
                ASSERT_EQ(TBrekAnim_RGB565(pixels[y * w + x]), TBrekAnim_RGB565(want)) << x << "," << y;
            }
        TWWWPixelMap_UnlockPixel(&instance->fPicture);
    }
}

TEST_F(FlashHostTest, ACancelledStreamLeavesTheOthers)
{
    Movie movie(GetGlueBrowserRootPane());
    movie.fInstance.fStreams[0] = TFlashLiteStream{1, 7, 1, 0, nullptr, 0, 0, 0, 0};
    movie.fInstance.fStreams[1] = TFlashLiteStream{2, 8, 1, 0, nullptr, 0, 0, 0, 0};
    EXPECT_EQ(FlashLiteHost_CancelURLStream(movie.fPlayer, 7), 1);
    EXPECT_EQ(movie.fInstance.fStreams[0].fStatus, 4) << "cancelled: it ends at its answer";
    EXPECT_EQ(movie.fInstance.fStreams[1].fStatus, 1);
    movie.fInstance.fStreams[0] = TFlashLiteStream{};
    movie.fInstance.fStreams[1] = TFlashLiteStream{};
}

}  // namespace

namespace {

// A movie in the folder whose first frame asks for files of the given size,
// loaded with the animations' limit set: the limit is that of what one
// movie's requests bring. The user is told once when the sum goes over it.
void PullIn(const fs::path& folder, int32_t limit, int32_t files, int32_t bytes, bool over = true)
{
    TBrowser_SetContentSizeLimit(GetBrowserGlue()->fBrowser, TOVA_MIMEID_FLASH, limit);
    fs::create_directories(folder);
    swf_writer::Movie m;
    m.fRate = 10 << 8;
    for (int32_t i = 0; i < files; ++i) {
        const std::string name = "vars" + std::to_string(i) + ".txt";
        std::ofstream(folder / name) << "a=" << std::string(size_t(bytes - 2), 'x');
        m.fTags.push_back(swf_writer::GetURL(name, "_level" + std::to_string(i)));
    }
    m.fTags.push_back(swf_writer::ShowFrame());
    m.fTags.push_back(swf_writer::End());
    TFlashLitePlugin* instance = LoadMoviePage(folder, m);
    for (int32_t round = 0; round < 20; ++round) BrowserTest_RunUntilIdle();
    ASSERT_NE(instance, nullptr);
    const TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fSizeLimit, limit);
    EXPECT_EQ(record->fSizeInfoDone, over ? 1 : 0) << "the sum went over the limit, or not";
    EXPECT_EQ(RecordingHost::Get().Of(10).size(), over ? 1u : 0u) << "the user is told once, or not";
    OperatorGlue_ApplyFlashDispMode(GetBrowserGlue());
}

TEST_F(FlashHostTest, AMovieThatPullsInMoreThanItsLimitLosesItsRequests) { PullIn(fFolder / "big", 150, 1, 400); }

TEST_F(FlashHostTest, ThreeAnswersOverTheLimitTogetherTellTheUserOnce) { PullIn(fFolder / "big", 100000, 3, 40000); }

// Answers that together stay within the limit keep loading, untold: each
// counts once however often its bytes arrive (120,000 of 125,000).
TEST_F(FlashHostTest, AnswersTogetherWithinTheLimitKeepLoadingUntold)
{
    PullIn(fFolder / "within", 125000, 3, 40000, false);
}

// A movie that asks for many small answers in one event is held to its
// limit as one that asks for a few large ones: every answer is counted,
// however many came before it.
TEST_F(FlashHostTest, EveryAnswerOfAnEventCountsHoweverManyCameBefore)
{
    Movie movie(GetGlueBrowserRootPane());
    TFlashLitePluginBREK* record = movie.Record();
    TFlashLitePlugin_BREK_SizeInfoByUserInitialize(&movie.fInstance);
    constexpr int32_t kAnswers = 100, kBytes = 100;
    record->fSizeLimit = kAnswers * kBytes - kBytes / 2;
    TFlashLiteStream& stream = movie.fInstance.fStreams[0];
    stream = TFlashLiteStream{tova_pix(1), 7, 2, movie.fInstance.fGeneration, nullptr, 0, 0, 0, 0};
    std::vector<TContent*> answers;
    for (int32_t i = 0; i < kAnswers; ++i) {
        answers.push_back(WrittenContent(GetBrowserGlue()->fBrowser, "http://example.invalid/vars.txt", 12, kBytes, true));
        ASSERT_NE(answers.back(), nullptr);
        TFlashLitePlugin_BREK_StreamData(&movie.fInstance, &stream, answers.back());
        ASSERT_EQ(record->fSizeInfoDone, i == kAnswers - 1 ? 1 : 0) << "answer " << i;
    }
    stream = TFlashLiteStream{};
    TFlashLitePlugin_BREK_SizeInfoByUserFinalize(&movie.fInstance);
    for (TContent* content : answers) TContent_Delete(content);
}

// The window's progress checks what its movies' requests brought: an
// answer that went past the limit while the player took none of it cuts
// the movie off there, and the user is told.
TEST_F(FlashHostTest, TheWindowsProgressChecksWhatItsMoviesRequestsBrought)
{
    swf_writer::Movie m;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    TFlashLitePlugin* instance = LoadMoviePage(fFolder / "progress", m);
    ASSERT_NE(instance, nullptr);
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->fSizeInfoInitialised, 1);
    record->fSizeLimit = 100;
    TFlashLiteStream& stream = instance->fStreams[0];
    const TFlashLiteStream saved = stream;
    stream = TFlashLiteStream{tova_pix(1), 7, 1, instance->fGeneration, nullptr, 0, 0, 0, 0};
    TContent* answer = WrittenContent(GetBrowserGlue()->fBrowser, "http://example.invalid/vars.txt", 12, 200, false);
    ASSERT_TRUE(TFlashLitePlugin_BREK_SizeInfoByUserAdd(record, answer));
    RecordingHost::Get().Clear();
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    ASSERT_EQ(TBrowser_PostProgressInfo(GetBrowserGlue()->fBrowser, pane->fWindow), 1) << "posted";
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(record->fSizeInfoDone, 1);
    EXPECT_EQ(RecordingHost::Get().Of(10).size(), 1u) << "the user is told";
    stream = saved;
    TContent_Delete(answer);
}

// The movie's own stream ends: one that waits to start in view asks the
// host to start it when it is there, else is marked to restart there.
TEST_F(FlashHostTest, AMovieWaitingToStartInViewIsStartedWhenItsStreamEnds)
{
    swf_writer::Movie m;
    m.fRate = 10 << 8;
    m.fTags = {swf_writer::Background(0xFF0000), swf_writer::ShowFrame(), swf_writer::End()};
    TFlashLitePlugin* instance = LoadMoviePage(fFolder / "wait", m);
    ASSERT_NE(instance, nullptr);
    TNSPlugin* registry = TBrowser_PluginRegistry(GetBrowserGlue()->fBrowser);
    const NPP npp = TNSPlugin_ReadInstance(registry, instance->fInstance).fNPInstance;
    TPageDepot* depot = instance->fDepot;
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    NPStream movie{};
    movie.fDepot = depot;
    movie.fStreamPix = uintptr_t(TNSPlugin_FindSourceStream(depot, embed));
    ASSERT_NE(movie.fStreamPix, 0u);
    TFlashLiteClassBREKHost* host = TFlashLiteClass_BREKHost(FlashHost_AnimationClass());
    const TFlashLiteClassBREKHost saved = *host;
    static std::vector<int32_t> codes;
    host->fNotifyProc = [](uintptr_t, TFlashLitePlugin*, int32_t code) -> int32_t {
        codes.push_back(code);
        return 0;
    };
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    const struct {
        const char* fName;
        int32_t fWaits;
        int32_t fTop;
        bool fStarted;
        int32_t fRestart;
    } rows[] = {
        {"waiting, in view", 1, 0, true, 0},
        {"waiting, below the view", 1, pane->fViewRect.fHeight + 10, false, 1},
        {"not waiting", 0, 0, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        codes.clear();
        TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
        record->fStartWhenVisible = row.fWaits;
        record->fRestartWhenVisible = 0;
        instance->fDocRect = TRect{pane->fScrollX, pane->fScrollY + row.fTop, 60, 40};
        (void)brekNPP_DestroyStream(npp, &movie, 0);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kBrekFlash_NotifyStart) == 1, row.fStarted);
        EXPECT_EQ(TFlashLitePlugin_BREK_Record(instance)->fRestartWhenVisible, row.fRestart);
    }
    *host = saved;
}

}  // namespace

namespace {

// The operator's set-window over the generic one: a waiting movie whose box
// takes another size is marked to make its frame buffer at a tick 8 ms on.
TEST(BrekNPPTest, AWaitingMovieResizedGetsItsFrameBufferAtTheNextTick)
{
    TFlashLiteClass cls{};
    TFlashLiteClass_BREKInitialize(&cls);
    int drawable = 0;
    const struct {
        const char* fName;
        int32_t fState;
        bool fHadWindow;
        uint32_t fWidth;
        void* fDrawable;
        bool fHadBuffer;
        bool fMarked;
    } rows[] = {
        {"waiting, resized", TOVA_FLASHLITE_STATE_READY, true, 80, &drawable, false, true},
        {"waiting, same size", TOVA_FLASHLITE_STATE_READY, true, 60, &drawable, false, false},
        {"its first window", TOVA_FLASHLITE_STATE_READY, false, 80, &drawable, false, false},
        {"playing, resized", TOVA_FLASHLITE_STATE_PLAYING, true, 80, &drawable, false, false},
        {"playing, resized, its buffer made", TOVA_FLASHLITE_STATE_PLAYING, true, 80, &drawable, true, false},
        {"resized without a drawable", TOVA_FLASHLITE_STATE_READY, true, 80, nullptr, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TFlashLitePlugin record{};
        record.fClass = &cls;
        record.fPlayerState = row.fState;
        record.fHasWindow = row.fHadWindow;
        record.fWindow = TFlashLiteWindow{&drawable, 0, 0, 60, 40};
        record.fFrameBufferMade = row.fHadBuffer;
        NPP_t npp{&record, nullptr};
        NPWindow window{row.fDrawable, 0, 0, row.fWidth, 40, {}, 0};
        const uint32_t before = tovaGetTickCountPeer();
        ASSERT_EQ(brekNPP_SetWindow(&npp, &window), NPERR_NO_ERROR);
        const uint32_t after = tovaGetTickCountPeer();
        EXPECT_EQ(bool(record.fFrameBufferMade), row.fMarked || row.fHadBuffer);
        EXPECT_EQ(bool(record.fTimerArmed) && record.fTimerDue - before >= 8 && record.fTimerDue - after <= 8,
                  row.fMarked)
            << "armed 8 ms on the browser's tick";
        EXPECT_EQ(record.fWindow.fWidth, int32_t(row.fWidth)) << "the generic set-window ran";
        TFlashLitePlugin_ClearTimer(&record);
        EXPECT_FALSE(record.fTimerArmed);
    }
    EXPECT_EQ(brekNPP_SetWindow(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(brekNPP_GetValue(nullptr, 0, nullptr), NPERR_GENERIC_ERROR) << "1 without an instance";
    TFlashLiteClass_BREKFinalize(&cls);
}

}  // namespace

namespace {

// A page whose embed takes its movie from `source` (relative to the page),
// after the markup `before`.
TFlashLitePlugin* LoadMovieFrom(const fs::path& folder, const std::string& source, const fs::path& movieAt,
                                const std::string& before = "")
{
    fs::create_directories(folder);
    fs::create_directories(movieAt.parent_path());
    swf_writer::Movie m;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    std::ofstream(movieAt, std::ios::binary) << swf_writer::Write(m, false);
    std::ofstream(folder / "page.html") << "<html><body>" << before << "<embed src=" << source
                                        << " width=60 height=40></body></html>";
    return OpenPage(folder);
}

// A page's scripts drive a movie, and a movie leads the page, only when
// the movie comes from the page's own directory (or the operator's
// features are off): a file beside the page, not one below it.
TEST_F(FlashHostTest, OnlyAMovieFromThePagesPlaceIsDrivenByItsScriptsAndLeadsIt)
{
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    const struct {
        const char* fName;
        std::string fSource;
        fs::path fMovie;
        bool fSameSite;
    } rows[] = {
        {"beside the page", "movie.swf", fFolder / "site" / "movie.swf", true},
        {"below the page", "sub/movie.swf", fFolder / "site" / "sub" / "movie.swf", false},
        {"another directory", "../other/movie.swf", fFolder / "other" / "movie.swf", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TFlashLitePlugin* instance = LoadMovieFrom(fFolder / "site", row.fSource, row.fMovie);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(FlashHost_AnimationClass()->fScriptCheckProc, TFlashLitePlugin_BREK_SameSite);
        EXPECT_EQ(TFlashLitePlugin_BREK_SameSite(instance), row.fSameSite ? 1 : 0);
        ASSERT_NE(instance->fPlayer, nullptr);
        const FLOrigin timeline{0, 0, nullptr};
        const FLGetURLRequest request{"next.html", 9, nullptr, 0, &timeline, 0, 0, "_self"};
        // Asking the host first, the player's opener holds what passed the gate.
        instance->fNetworkMode = 2;
        EXPECT_EQ(TFlashLitePlugin_BREK_GetURL(instance->fPlayer, &request), row.fSameSite ? 1 : 0);
        EXPECT_EQ(instance->fNetworkMode, row.fSameSite ? 4 : 2);
        TFlashLitePlugin_FreePending(instance);
        TBrowser_BREK_SetFeaturesOff(browser, tova_true);
        EXPECT_EQ(TFlashLitePlugin_BREK_SameSite(instance), 1) << "the operator's features off";
        TBrowser_BREK_SetFeaturesOff(browser, tova_false);
        instance->fNetworkMode = 1;
    }
    EXPECT_EQ(TFlashLitePlugin_BREK_SameSite(nullptr), 0);
    Movie loose(nullptr);
    EXPECT_EQ(TFlashLitePlugin_BREK_SameSite(&loose.fInstance), 0) << "no browser";
}

// The operator tick beyond the error stop: a waiting movie whose window
// changed starts over, a restore without player memory stops its timer, a
// movie to restart in view that is out of view goes back to waiting, and a
// pending start runs the start rule.
TEST_F(FlashHostTest, TheOperatorTickRestartsReleasesAndStartsAsThePlayStateSays)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    const int32_t below = pane->fViewRect.fHeight + 10;
    {
        Movie movie(pane);
        movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_READY;
        movie.fInstance.fDirty = 1;
        movie.fInstance.fDisplayStage = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fDirty, 0);
        EXPECT_EQ(movie.Record()->fRestartWhenVisible, 0) << "before its first frame nothing starts over";
        movie.fInstance.fDirty = 1;
        movie.fInstance.fDisplayStage = 3;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.Record()->fRestartWhenVisible, 1);
        EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_READY) << "a player made again";
        ASSERT_NE(movie.fInstance.fPlayer, nullptr);
        // Its new first frame dirties it again: it is not started over a second time.
        movie.fInstance.fDirty = 1;
        movie.fInstance.fDisplayStage = 3;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fDisplayStage, 3) << "a start over begins at stage 0";
        EXPECT_EQ(movie.fInstance.fDirty, 0);
        TFlashLitePlugin_ReleasePlayer(&movie.fInstance);
        movie.fPlayer = movie.fInstance.fPlayer = FL_CreatePlayer(movie.fHeap.data(), 1024, &movie.fInstance, nullptr, 0);
    }
    {
        Movie movie(pane);
        movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
        movie.fInstance.fCanAllocate = 0;
        movie.fInstance.fTimerArmed = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_FALSE(movie.fInstance.fTimerArmed);
        EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_RESTORING);
    }
    {
        Movie movie(pane);
        movie.fInstance.fDocRect = TRect{pane->fScrollX, pane->fScrollY + below, 60, 40};
        movie.Record()->fRestartWhenVisible = 1;
        movie.fInstance.fTimerArmed = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_READY);
        EXPECT_EQ(movie.fInstance.fPlayer, nullptr);
        EXPECT_FALSE(movie.fInstance.fTimerArmed);
        EXPECT_EQ(movie.Record()->fRestartWhenVisible, 0);
        movie.fPlayer = FL_CreatePlayer(movie.fHeap.data(), 1024, &movie.fInstance, nullptr, 0);
    }
    for (const bool inView : {true, false}) {
        SCOPED_TRACE(inView ? "in view" : "out of view");
        Movie movie(pane);
        movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
        movie.fInstance.fDocRect = TRect{pane->fScrollX, pane->fScrollY + (inView ? 0 : below), 60, 40};
        movie.Record()->fStartPending = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.Record()->fStartPending, 0);
        EXPECT_EQ(movie.fInstance.fPlayerState, inView ? TOVA_FLASHLITE_STATE_PLAYING : TOVA_FLASHLITE_STATE_PAUSED);
        // A movie the operator paused to resume later is not started by the rule.
        movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
        movie.Record()->fResumeLater = 1;
        movie.Record()->fStartPending = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fPlayerState, TOVA_FLASHLITE_STATE_PAUSED);
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fPausedWhenHidden, inView ? 0 : 1) << "out of view at the tick after";
        TFlashLitePlugin_ClearTimer(&movie.fInstance);
    }
}

// A window whose mode forbids plug-ins leaves the page's count alone; a
// movie over the browser's limit is refused with its content.
TEST_F(FlashHostTest, AWindowThatForbidsPluginsLeavesThePlaybackCountAlone)
{
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* page = GetGlueBrowserRootPane();
    Movie movie(page);
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, page, kBrekParam_AnimationCount, 5));
    page->fWindow->fModeBits |= 2u;
    EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 0);
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1), 5);
    page->fWindow->fModeBits &= ~7u;
    EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 1) << "over the limit of one";
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1), 6);
    (void)TBrowser_BREK_SetPaneParam(browser, page, kBrekParam_AnimationCount, 0);
}

// A restore of a movie shown before but now out of view waits to be seen
// again; one still in view does not.
TEST_F(FlashHostTest, ARestoredMovieOutOfViewRestartsWhenItIsSeenAgain)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    for (const bool inView : {true, false}) {
        SCOPED_TRACE(inView ? "in view" : "out of view");
        Movie movie(pane);
        movie.fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
        movie.fInstance.fVisibleRect = TRect{0, 0, 60, 40};
        movie.fInstance.fDocRect =
            TRect{pane->fScrollX, pane->fScrollY + (inView ? 0 : pane->fViewRect.fHeight + 10), 60, 40};
        movie.Record()->fSaveDataEventId = 3;
        movie.Record()->fErrorStop = 1;
        int32_t state = 0;
        const tova_bool restored = TFlashLitePlugin_BREK_Restore(&movie.fInstance, &state);
        EXPECT_EQ(movie.Record()->fErrorStop, 0);
        if (restored) {
            EXPECT_EQ(movie.Record()->fRestartWhenVisible, inView ? 0 : 1);
            EXPECT_EQ(movie.Record()->fSaveDataEventId, 0);
        }
        movie.fPlayer = movie.fInstance.fPlayer ? movie.fInstance.fPlayer
                                                : FL_CreatePlayer(movie.fHeap.data(), 1024, &movie.fInstance, nullptr, 0);
        TFlashLitePlugin_ClearTimer(&movie.fInstance);
    }
}

}  // namespace

namespace {

int32_t gMovieVerdict = 0;
int32_t gMovieChecks = 0;

// A checker that judges movies by the verdict of the test and passes every other content.
int32_t CheckMovie(TVirusChecker*, const void* data, int32_t length, tova_bool, int32_t*)
{
    const bool movie = length >= 3 && std::memcmp(data, "FWS", 3) == 0;
    gMovieChecks += movie;
    return movie ? gMovieVerdict : 0;
}

tova_bool IsVirusNotice(const TBrowserCommand* command, uintptr_t)
{
    return command->fType == TOVA_BROWSER_CMD_VIRUSDETECTED || command->fType == TOVA_BROWSER_CMD_VIRUSCHECK;
}

// The movie's own data goes through the browser's checker before it plays:
// a movie found infected, or one the check failed on, shows its placeholder.
TEST_F(FlashHostTest, AMovieTheVirusCheckDoesNotClearDoesNotPlay)
{
    TVirusCheckLogClass logClass;
    TVirusCheckerClass dataClass, urlClass;
    TVirusCheckerFactory factory;
    TVirusCheckLogClass_Initialize(&logClass, 0);
    TVirusCheckerClass_Initialize(&dataClass, TOVA_VIRUSCHECKER_DATA, &logClass);
    TVirusCheckerClass_Initialize(&urlClass, TOVA_VIRUSCHECKER_URL, &logClass);
    dataClass.fCheckProc = CheckMovie;
    TVirusCheckerFactory_Initialize(&factory, &dataClass, &urlClass);
    const struct {
        const char* fName;
        int32_t fVerdict;
        bool fPlays;
    } rows[] = {{"clean", 0, true}, {"infected", 1, false}, {"check failed", -14, false}};
    int32_t round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        swf_writer::Movie m;
        m.fTags = {swf_writer::Background(0xFF0000), swf_writer::ShowFrame(), swf_writer::End()};
        TFlashLitePlugin* instance = LoadMoviePage(fFolder / ("checked" + std::to_string(round++)), m);
        ASSERT_NE(instance, nullptr);
        // The page's own loads are not checked here: the checker is there for the movie's end only.
        TNSPlugin* registry = TBrowser_PluginRegistry(GetBrowserGlue()->fBrowser);
        const NPP npp = TNSPlugin_ReadInstance(registry, instance->fInstance).fNPInstance;
        TPageDepot* depot = instance->fDepot;
        NPStream movie{};
        movie.fDepot = depot;
        movie.fStreamPix = uintptr_t(TNSPlugin_FindSourceStream(depot, TTree_FirstChild(&depot->fTree, depot->fEmbedRoot)));
        ASSERT_NE(movie.fStreamPix, 0u);
        gMovieVerdict = row.fVerdict;
        gMovieChecks = 0;
        (void)TBrowser_SetVirusCheckerFactory(GetGlueBrowser(), &factory);
        (void)brekNPP_DestroyStream(npp, &movie, 0);
        (void)TBrowser_SetVirusCheckerFactory(GetGlueBrowser(), nullptr);
        // The simulator's host sets no checker and so answers no virus
        // notices: the test answers them, as a host with a checker would.
        bool toldOfVirus = false;
        const TBrowserCommandMatcher notices{6, 0, uintptr_t(&IsVirusNotice), 0};
        while (TBrowserCommand* notice = TBrowser_CommandFetchMatched(GetGlueBrowser(), &notices)) {
            toldOfVirus |= notice->fType == TOVA_BROWSER_CMD_VIRUSDETECTED;
            TBrowser_CommandDrop(GetGlueBrowser(), notice);
        }
        EXPECT_EQ(toldOfVirus, row.fVerdict > 0);
        EXPECT_EQ(gMovieChecks, 1);
        EXPECT_EQ(instance->fPlayerState != TOVA_FLASHLITE_STATE_FAILED, row.fPlays);
        if (!row.fPlays) {
            EXPECT_EQ(instance->fIcon, kFlashIcon_NoMovie);
            EXPECT_EQ(instance->fPlayer, nullptr);
        }
    }
}

}  // namespace

namespace {

// A movie's FSCommand reaches the page's handler of its object name with
// its two texts as they are: quotes, backslashes and line breaks stay text
// inside the handler's arguments and never become script of their own.
TEST_F(FlashHostTest, AnFSCommandReachesThePagesHandlerWithItsTextsIntact)
{
    // Served over HTTP: a page runs the script URLs of its own site only.
    TovaTestPageServer server(
        MovieSite("<html><head><script>function m_DoFSCommand(c, a) { alert(c + '|' + a); }</script></head>"
                  "<body><embed id=m src=movie.swf width=60 height=40></body></html>"));
    TFlashLitePlugin* instance = OpenURL(server.URL("/page.html"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->fPlayer, nullptr);
    instance->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
    const FLOrigin byKey{0, 16, nullptr};
    const auto sjis = [](const char* text) { return FLTextRecord{text, 1, uint32_t(std::strlen(text))}; };
    static const uint16_t kHiragana[] = {0x3042, '\n'};
    const struct {
        const char* fName;
        FLTextRecord fCommand, fArguments;
        std::string fHeard;
    } rows[] = {
        {"plain", sjis("save"), sjis("1,2"), "save|1,2"},
        {"quotes and a backslash", sjis("say"), sjis("it's \"x\" \\"), "say|it's \"x\" \\"},
        {"a way out of the literal", sjis("x"), sjis("');alert('out"), "x|');alert('out"},
        {"an escaped way out", sjis("x"), sjis("%27);alert(%27out"), "x|%27);alert(%27out"},
        {"a line break", sjis("a\nb"), sjis(""), "a\nb|"},
        {"UTF-16 text", FLTextRecord{reinterpret_cast<const char*>(kHiragana), 2, 2}, sjis("k"),
         std::string("\x82\xa0\n|k")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        host.Clear();
        ASSERT_EQ(FlashLiteHost_FSCommand(instance->fPlayer, &row.fCommand, &row.fArguments, &byKey), 1);
        for (int32_t round = 0; round < 100 && host.Of(2).empty(); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            BrowserTest_RunUntilIdle();
        }
        ASSERT_EQ(host.Of(2).size(), 1u) << "one handler call, no script of the movie's own";
        EXPECT_EQ(host.Of(2)[0].args[0], row.fHeard);
    }
    const FLTextRecord text = sjis("x");
    EXPECT_EQ(FlashLiteHost_FSCommand(instance->fPlayer, &text, &text, nullptr), 0) << "no request record";
    instance->fPlayerState = TOVA_FLASHLITE_STATE_READY;
    EXPECT_EQ(FlashLiteHost_FSCommand(instance->fPlayer, &text, &text, &byKey), 0) << "a waiting movie";
    EXPECT_EQ(TFlashLitePlugin_BREK_FSCommand(instance->fPlayer, &text, &text, &byKey), 0);
    instance->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
    char* name = instance->fParams.fObjectName;
    instance->fParams.fObjectName = nullptr;
    EXPECT_EQ(FlashLiteHost_FSCommand(instance->fPlayer, &text, &text, &byKey), 0) << "no object name";
    instance->fParams.fObjectName = name;
}

// A movie's script call runs in its page as the movie wrote it, while the
// browser lets pages run scripts and only for a movie of the page's place.
TEST_F(FlashHostTest, AMoviesScriptCallRunsInItsPageAsWritten)
{
    TovaTestPageServer server(MovieSite("<html><body><embed id=m src=movie.swf width=60 height=40></body></html>"));
    TFlashLitePlugin* instance = OpenURL(server.URL("/page.html"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->fPlayer, nullptr);
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    const int32_t scripts = browser->fPrefs[146];
    browser->fPrefs[146] = 1;
    const struct {
        const char* fName;
        const char* fScript;
        std::string fHeard;
    } rows[] = {
        {"a remainder", "alert('7 % 4 = ' + 7 % 4)", "7 % 4 = 3"},
        {"an escaped quote stays escaped", "alert('%27')", "%27"},
        {"text beyond ASCII", "alert('\xe3\x81\x82')", "\x82\xa0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        host.Clear();
        ASSERT_TRUE(TFlashLitePlugin_BREK_RunScriptURL(instance->fPlayer, row.fScript));
        for (int32_t round = 0; round < 100 && host.Of(2).empty(); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            BrowserTest_RunUntilIdle();
        }
        ASSERT_EQ(host.Of(2).size(), 1u);
        EXPECT_EQ(host.Of(2)[0].args[0], row.fHeard);
    }
    EXPECT_FALSE(TFlashLitePlugin_BREK_RunScriptURL(instance->fPlayer, nullptr));
    browser->fPrefs[146] = 0;
    EXPECT_FALSE(TFlashLitePlugin_BREK_RunScriptURL(instance->fPlayer, "alert(1)")) << "scripts are off";
    browser->fPrefs[146] = 1;
    {
        Movie stray(GetGlueBrowserRootPane());
        EXPECT_FALSE(TFlashLitePlugin_BREK_RunScriptURL(stray.fPlayer, "alert(1)")) << "no movie of the page's place";
    }
    browser->fPrefs[146] = scripts;

    char* reference = TFlashLitePlugin_BREK_ObjectReference(instance->fPlayer, std::malloc);
    ASSERT_NE(reference, nullptr);
    EXPECT_STREQ(reference, "document.m");
    std::free(reference);
    EXPECT_EQ(TFlashLitePlugin_BREK_ObjectReference(instance->fPlayer, nullptr), nullptr);
    EXPECT_EQ(TFlashLitePlugin_BREK_ObjectReference(nullptr, std::malloc), nullptr);
}

}  // namespace

namespace {

// The requests a test server heard since `from`, once it heard `count`
// (or half a minute passed: a loaded machine may hold the server's thread
// back for seconds).
std::vector<std::string> Heard(TovaTestPageServer& server, size_t from, size_t count)
{
    for (int32_t round = 0; round < 6000 && server.Requests().size() < from + count; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        BrowserTest_RunUntilIdle();
    }
    const std::vector<std::string> all = server.Requests();
    return from < all.size() ? std::vector<std::string>(all.begin() + std::ptrdiff_t(from), all.end())
                             : std::vector<std::string>{};
}

bool Has(const std::string& request, const std::string& part) { return request.find(part) != std::string::npos; }

// A page of one movie served and shown, its movie arrived.
struct ServedMovie {
    TovaTestPageServer fServer{MovieSite("<html><body><embed src=movie.swf width=60 height=40></body></html>")};
    TFlashLitePlugin* fInstance = OpenURL(fServer.URL("/page.html"));
};

std::string& Reports()
{
    static std::string reports;
    return reports;
}

int32_t ListedStreams(const TFlashLitePlugin* instance)
{
    return int32_t(std::count_if(std::begin(instance->fStreams), std::end(instance->fStreams),
                                 [](const TFlashLiteStream& s) { return s.fStatus != 0; }));
}

// A movie's stream goes as the player asked it: its data as the body of a
// POST with its type and length, the class's user agent on every request.
TEST_F(FlashHostTest, AMoviesStreamIsSentWithItsDataAndTheClassesAgent)
{
    ServedMovie served;
    TovaTestPageServer& server = served.fServer;
    TFlashLitePlugin* instance = served.fInstance;
    ASSERT_TRUE(instance && instance->fPlayer);
    TFlashLiteClass* cls = instance->fClass;
    ASSERT_NE(cls, nullptr);
    char* agent = cls->fUserAgent;
    cls->fUserAgent = static_cast<char*>(tova_std_memory_alloc(8));
    std::memcpy(cls->fUserAgent, "movie/1", 8);
    const std::string site = server.URL("");
    const FLOrigin byKey{1, 16, nullptr};
    const struct {
        const char* fName;
        const char* fPath;
        const char* fPost;
        uint32_t fPostLength;
        const char* fType;
        std::vector<std::string> fSent;
    } rows[] = {
        {"no data: a GET", "/vars", nullptr, 0, nullptr, {"GET /vars HTTP/1.1", "User-Agent: movie/1"}},
        {"data: a POST of it", "/save", "a=1&b=2", 7, nullptr,
         {"POST /save HTTP/1.1", "Content-Type: application/x-www-form-urlencoded", "Content-Length: 7",
          "User-Agent: movie/1", "\r\n\r\na=1&b=2"}},
        {"its own type", "/typed", "x y", 3, "text/plain", {"POST /typed HTTP/1.1", "Content-Type: text/plain", "\r\n\r\nx y"}},
        {"a type that would start a line of its own", "/bad", "x", 1, "text/plain\r\nX-Evil: 1", {}},
    };
    uint16_t id = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        FLStreamURL request{};
        request.fSchemeHost = site.c_str();
        request.fPath = row.fPath;
        request.fPost = row.fPost;
        request.fPostLength = row.fPostLength;
        request.fPostType = row.fType;
        request.fOrigin = &byKey;
        const size_t before = server.Requests().size();
        const int32_t listed = ListedStreams(instance);
        Reports().clear();
        // The kernel's reports come here while the stream is made (the next start puts the glue's back).
        tovaDebugLogDebugProc(nullptr, nullptr, [](const char* text) { Reports() += text; });
        const int16_t opened = TFlashLitePlugin_SIOpenURLStream(instance, &request, id++);
        tovaDebugLogDebugProc(nullptr, nullptr, nullptr);
        EXPECT_EQ(Reports().find("POST encodings"), std::string::npos) << "the body is the player's bytes as they stand";
        ASSERT_EQ(opened, row.fSent.empty() ? 0 : 1);
        if (row.fSent.empty()) {
            EXPECT_EQ(ListedStreams(instance), listed) << "nothing sent, nothing listed";
            continue;
        }
        const std::vector<std::string> heard = Heard(server, before, 1);
        ASSERT_EQ(heard.size(), 1u);
        for (const std::string& part : row.fSent) EXPECT_TRUE(Has(heard[0], part)) << part << " in\n" << heard[0];
        EXPECT_FALSE(Has(heard[0], "X-Evil"));
    }
    // A length the request cannot carry sends nothing.
    FLStreamURL huge{};
    huge.fSchemeHost = site.c_str();
    huge.fPath = "/huge";
    huge.fPost = "a";
    huge.fPostLength = 0x80000000u;
    huge.fOrigin = &byKey;
    const int32_t listed = ListedStreams(instance);
    EXPECT_EQ(TFlashLitePlugin_SIOpenURLStream(instance, &huge, id++), 0);
    EXPECT_EQ(ListedStreams(instance), listed);
    tova_std_memory_free(cls->fUserAgent);
    cls->fUserAgent = agent;
}

// A movie's getURL with data posts it; one without asks for the page.
TEST_F(FlashHostTest, AMoviesGetURLPostsItsData)
{
    ServedMovie served;
    TovaTestPageServer& server = served.fServer;
    TFlashLitePlugin* instance = served.fInstance;
    ASSERT_TRUE(instance && instance->fPlayer);
    const std::string form = server.URL("/form"), plain = server.URL("/plain");
    const FLOrigin byKey{1, 16, nullptr};
    const struct {
        const char* fName;
        const std::string* fURL;
        const char* fPost;
        uint32_t fPostLength;
        const char* fLine;
        const char* fBody;  // all that follows the request's head
        const char* fHeader;
    } rows[] = {
        {"with data", &form, "q=1&r=2", 7, "POST /form HTTP/1.1", "q=1&r=2", nullptr},
        {"header lines, an empty line, the body", &form, "X-Form: 1\r\n\r\nq=1", 16, "POST /form HTTP/1.1", "q=1",
         "\r\nX-Form: 1\r\n"},
        {"without", &plain, nullptr, 0, "GET /plain HTTP/1.1", "", nullptr},
        {"data of no length", &plain, "x", 0, "GET /plain HTTP/1.1", "", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        FLGetURLRequest request{};
        request.fURL = row.fURL->c_str();
        request.fURLLength = uint16_t(row.fURL->size());
        request.fPost = row.fPost;
        request.fPostLength = row.fPostLength;
        request.fOrigin = &byKey;
        const size_t before = server.Requests().size();
        ASSERT_EQ(TFlashLitePlugin_SIGetURL(instance, &request), 1);
        const std::vector<std::string> heard = Heard(server, before, 1);
        ASSERT_EQ(heard.size(), 1u);
        const size_t end = heard[0].find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(heard[0].compare(0, std::strlen(row.fLine), row.fLine), 0) << heard[0];
        EXPECT_EQ(heard[0].substr(end + 4), row.fBody);
        if (row.fHeader) {
            EXPECT_TRUE(Has(heard[0].substr(0, end + 2), row.fHeader)) << "in the head:\n" << heard[0];
        }
    }
    (void)TakeCoreAssertions();
    EXPECT_EQ(TFlashLitePlugin_RequestPOST(instance, form.c_str(), nullptr, 1, "a", 1, nullptr, nullptr, nullptr, 0, 0), 1)
        << "a file is never sent";
    EXPECT_NE(TakeCoreAssertions().find("a player's POST of a file"), std::string::npos) << "and the core says so";
    EXPECT_EQ(TFlashLitePlugin_OpenStream(nullptr, form.c_str(), 1, nullptr, TFlashLiteStreamForm::kPlayer), 0);
}

// A plug-in's POST buffer of a header line, an empty line and a body: the
// form with notification sends the line as a header and the rest as the
// body, the plain form sends the buffer whole.
TEST_F(FlashHostTest, APostBufferIsSentWholeOrAsHeaderLinesAndABody)
{
    ServedMovie served;
    TovaTestPageServer& server = served.fServer;
    ASSERT_TRUE(served.fInstance);
    const std::string form = server.URL("/form");
    static const char kBuffer[] = "X-Form: 1\r\n\r\nq=1";
    const NPNetscapeFuncs* browser = TNSPlugin_BrowserFuncs();
    for (const bool withHeaders : {true, false}) {
        SCOPED_TRACE(withHeaders ? "with notification" : "plain");
        const size_t before = server.Requests().size();
        {
            const TFlashLiteHostCall call(served.fInstance);
            ASSERT_NE(call.NPP_(), nullptr);
            const NPError sent =
                withHeaders ? browser->posturlnotify(call.NPP_(), form.c_str(), nullptr, sizeof kBuffer - 1, kBuffer,
                                                     false, nullptr)
                            : browser->posturl(call.NPP_(), form.c_str(), nullptr, sizeof kBuffer - 1, kBuffer, false);
            ASSERT_EQ(sent, NPERR_NO_ERROR);
        }
        const std::vector<std::string> heard = Heard(server, before, 1);
        ASSERT_EQ(heard.size(), 1u);
        const size_t end = heard[0].find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << heard[0];
        EXPECT_EQ(heard[0].substr(end + 4), withHeaders ? "q=1" : kBuffer);
        EXPECT_EQ(Has(heard[0].substr(0, end + 2), "\r\nX-Form: 1\r\n"), withHeaders) << heard[0];
    }
}

// Requests held while the host is asked go, once it allows, as the player
// asked them: with their data.
TEST_F(FlashHostTest, AHeldRequestGoesWithItsDataOnceTheHostAllows)
{
    ServedMovie served;
    TovaTestPageServer& server = served.fServer;
    TFlashLitePlugin* instance = served.fInstance;
    ASSERT_TRUE(instance && instance->fPlayer);
    const std::string site = server.URL(""), form = server.URL("/form");
    const FLOrigin byKey{1, 16, nullptr};
    instance->fNetworkMode = 2;
    FLStreamURL stream{};
    stream.fSchemeHost = site.c_str();
    stream.fPath = "/held";
    stream.fPost = "s=1";
    stream.fPostLength = 3;
    stream.fOrigin = &byKey;
    FLGetURLRequest get{};
    get.fURL = form.c_str();
    get.fURLLength = uint16_t(form.size());
    get.fPost = "g=2";
    get.fPostLength = 3;
    get.fOrigin = &byKey;
    const size_t before = server.Requests().size();
    ASSERT_EQ(TFlashLitePlugin_SIOpenURLStream(instance, &stream, 1), 1);
    ASSERT_EQ(TFlashLitePlugin_SIGetURL(instance, &get), 1);
    EXPECT_EQ(instance->fPendingCount, 2);
    get.fPost = "changed";  // the getURL's data was copied when it was held
    TFlashLitePlugin_SetNetworkMode(instance, 1);
    const std::vector<std::string> heard = Heard(server, before, 2);
    ASSERT_EQ(heard.size(), 2u);
    // Two connections: either may arrive first.
    for (const auto& [line, body] :
         {std::pair{"POST /held HTTP/1.1", "\r\n\r\ns=1"}, {"POST /form HTTP/1.1", "\r\n\r\ng=2"}})
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(),
                                [&](const std::string& r) { return Has(r, line) && Has(r, body); }))
            << line << " with " << body;
}

// A local page's movie opens its streams by their paths against the page,
// past the network gates, a POST when the record asks one.
TEST_F(FlashHostTest, ALocalPagesMovieOpensItsStreamsByPathWithoutTheGates)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/answer", "a=1"}});
    const fs::path folder = fFolder / "local";
    (void)OpenMoviesPage(folder, "<embed src=movie.swf width=60 height=40>");
    TFlashLitePlugin* instance = FlashHost_AnimationClass()->fInstances;
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->fPlayer, nullptr);
    ASSERT_TRUE(TBrowser_BREK_IsLocalPage(GetBrowserGlue()->fBrowser, instance->fDepot->fPane));
    instance->fNetworkMode = 0;  // the player's own opener would refuse every stream
    const std::string remote = server.URL("/answer");
    const FLOrigin byKey{1, 16, nullptr};
    const struct {
        const char* fName;
        uint16_t fMethod;
        const char* fPost;
        uint32_t fPostLength;
        const char* fType;
        const char* fSent;
    } rows[] = {
        {"plain: a GET", 0, nullptr, 0, nullptr, "GET /answer HTTP/1.1"},
        {"asked as a POST", 1, nullptr, 0, nullptr, "POST /answer HTTP/1.1"},
        {"a type makes it a POST", 0, nullptr, 0, "text/plain", "POST /answer HTTP/1.1"},
        {"data makes it a POST", 0, "k=v", 3, nullptr, "POST /answer HTTP/1.1"},
    };
    uint16_t id = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        FLStreamURL request{};
        request.fPath = remote.c_str();
        request.fMethod = row.fMethod;
        request.fPost = row.fPost;
        request.fPostLength = row.fPostLength;
        request.fPostType = row.fType;
        request.fOrigin = &byKey;
        const size_t before = server.Requests().size();
        ASSERT_TRUE(TFlashLitePlugin_BREK_OpenURLStream(instance->fPlayer, &request, id++));
        const std::vector<std::string> heard = Heard(server, before, 1);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(Has(heard[0], row.fSent)) << heard[0];
        if (row.fPost) {
            EXPECT_TRUE(Has(heard[0], "\r\n\r\nk=v")) << heard[0];
        }
    }
    // A path of the page's own place is made absolute against the page.
    std::ofstream(folder / "vars.txt") << "b=2";
    FLStreamURL near{};
    near.fPath = "vars.txt";
    near.fOrigin = &byKey;
    const int32_t ended = FLStandIn_State(instance->fPlayer).fStreamsEnded;
    ASSERT_TRUE(TFlashLitePlugin_BREK_OpenURLStream(instance->fPlayer, &near, id++));
    for (int32_t round = 0; round < 50 && FLStandIn_State(instance->fPlayer).fStreamsEnded == ended; ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_EQ(FLStandIn_State(instance->fPlayer).fStreamsEnded, ended + 1);
    EXPECT_FALSE(TFlashLitePlugin_BREK_OpenLocalStream(instance->fPlayer, nullptr, id));
    FLStreamURL huge = near;
    huge.fPost = "a";
    huge.fPostLength = 0x80000000u;
    EXPECT_FALSE(TFlashLitePlugin_BREK_OpenURLStream(instance->fPlayer, &huge, id++)) << "a length it cannot send";
}

}  // namespace

namespace {

// A movie's web navigation into another frame leaves that frame's page the
// origin of a movie's request: 35 when the user's action made it, else 36.
TEST_F(FlashHostTest, AMoviesNavigationMarksTheFrameItTargets)
{
    const fs::path folder = fFolder / "frames";
    fs::create_directories(folder);
    std::ofstream(folder / "inner.html") << "<html><body>inner</body></html>";
    TFlashLitePlugin* instance = LoadMovieFrom(folder, "movie.swf", folder / "movie.swf",
                                               "<iframe name=f src=inner.html width=50 height=50></iframe>");
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->fPlayer, nullptr);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    TBrowserPane* frame = TBrowserWindow_FindTargetPane(pane->fWindow, pane, "f");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame, pane);
    const struct {
        const char* fName;
        const char* fURL;
        uint16_t fCode;
        int16_t fOrigin;
    } rows[] = {
        {"the user's, http", "http://example.test/a", 16, 35},
        {"the timeline's, https", "HTTPS://example.test/a", 0, 36},
        {"another scheme", "mailto:a@example.test", 16, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TBrowserPane_PageDepot(frame)->fRequestOrigin = TRequestOrigin{};
        const FLOrigin origin{0, row.fCode, nullptr};
        const FLGetURLRequest request{row.fURL, uint16_t(std::strlen(row.fURL)), nullptr, 0, &origin, 0, 0, "f"};
        instance->fNetworkMode = 2;  // held, not loaded
        (void)TFlashLitePlugin_BREK_GetURL(instance->fPlayer, &request);
        TFlashLitePlugin_FreePending(instance);
        EXPECT_EQ(TBrowserPane_PageDepot(frame)->fRequestOrigin.fKind, row.fOrigin);
    }
    instance->fNetworkMode = 1;
}

}  // namespace

namespace {

// The page's plug-in requests still on their way are aborted, the embeds'
// own data is left alone.
TEST_F(FlashHostTest, AbortingAMoviesRequestsLeavesItsOwnDataAlone)
{
    swf_writer::Movie m;
    m.fRate = 10 << 8;
    m.fTags = {swf_writer::GetURL("vars.txt", "_level0"), swf_writer::ShowFrame(), swf_writer::End()};
    const std::string movie = swf_writer::Write(m, false);
    TovaTestPageServer server({
        {"/page.html", "<html><body><embed src=movie.swf width=60 height=40></body></html>"},
        {"/movie.swf", "HTTP/1.1 200 OK\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                           std::to_string(movie.size()) + "\r\nConnection: close\r\n\r\n" + movie},
        {"/vars.txt", "a=1"},
    });
    server.Hold("/vars.txt");
    // Not through OpenURL: its settling rounds each wait out the held
    // connection, seconds for nothing.
    RecordingHost::Get().Clear();
    SetLocation(server.URL("/page.html").c_str());
    for (int32_t round = 0; round < 50 && RecordingHost::Get().Of(9).empty(); ++round) BrowserTest_RunUntilIdle();
    TFlashLitePlugin* instance = FlashHost_AnimationClass()->fInstances;
    ASSERT_NE(instance, nullptr);
    TPageDepot* depot = instance->fDepot;
    const auto streams = [&](bool source) {
        std::vector<TContent*> found;
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
             pix = TTree_Next(&depot->fTree, pix)) {
            if (!TNSPlugin_IsStream(depot, pix)) continue;
            const auto r = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix);
            if (r.fBase.fContent && ((r.fFlags & TOVA_NPSTREAMINC_SOURCE) != 0) == source)
                found.push_back(r.fBase.fContent);
        }
        return found;
    };
    for (int32_t round = 0; round < 50 && streams(false).empty(); ++round) BrowserTest_RunUntilIdle();
    const std::vector<TContent*> requests = streams(false);
    ASSERT_EQ(requests.size(), 1u) << "the movie's request, held by the server";
    ASSERT_FALSE(TContent_IsComplete(requests[0]));
    TFlashLitePlugin_BREK_AbortRequests(instance);
    EXPECT_TRUE(TContent_IsAbort(requests[0]));
    for (TContent* own : streams(true)) EXPECT_FALSE(TContent_IsAbort(own));
    server.Release();
    for (int32_t round = 0; round < 10; ++round) BrowserTest_RunUntilIdle();
}

}  // namespace

namespace {

// A page of one movie inside `markup` (where "EMBED" stands), its record
// asking for the page colour behind it.
TFlashLitePlugin* LoadOnPageColour(const fs::path& folder, const std::string& markup)
{
    fs::create_directories(folder);
    swf_writer::Movie m;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    std::ofstream(folder / "movie.swf", std::ios::binary) << swf_writer::Write(m, false);
    std::string page = markup;
    if (const size_t at = page.find("EMBED"); at != std::string::npos)
        page.replace(at, 5, "<embed src=movie.swf width=60 height=40>");
    std::ofstream(folder / "page.html") << page;
    TFlashLitePlugin* instance = OpenPage(folder);
    if (TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance)) {
        record->fBgAlpha = 0;
        record->fColourFlags = 0;
        record->fBackgroundColour = kBrekFlash_NoColour;
    }
    return instance;
}

// The colour behind a movie on the page colour is the nearest background
// around it; whether it comes from inside the body decides what it follows.
TEST_F(FlashHostTest, AMovieOnThePageColourTakesTheNearestBackground)
{
    const struct {
        const char* fName;
        const char* fMarkup;
        uint32_t fColour;
        bool fInBlock;
    } rows[] = {
        {"no colour anywhere", "<html><body>EMBED</body></html>", 0x80FFFFFF, false},
        {"the body's", "<html><body bgcolor=#00ff00>EMBED</body></html>", 0x00FF00, false},
        {"a table cell's own", "<html><body bgcolor=#00ff00><table><tr><td bgcolor=#0000ff>EMBED</td></tr></table>"
                               "</body></html>",
         0x0000FF, true},
        {"a cell without one: the body's",
         "<html><body bgcolor=#00ff00><table><tr><td>EMBED</td></tr></table></body></html>", 0x00FF00, false},
        {"a block's", "<html><body><div style='background-color:#ff0000'><p>EMBED</p></div></body></html>",
         0xFF0000, true},
        {"its own", "<html><body bgcolor=#00ff00><embed src=movie.swf width=60 height=40 "
                    "style='background-color:#654321'></body></html>",
         0x654321, true},
    };
    int32_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TFlashLitePlugin* instance = LoadOnPageColour(fFolder / ("colour" + std::to_string(n++)), row.fMarkup);
        ASSERT_NE(instance, nullptr);
        TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
        TFlashLitePlugin_BREK_PageColour(instance);
        EXPECT_EQ(record->fBackgroundColour, row.fColour);
        EXPECT_EQ((record->fColourFlags & kBrekFlashColour_InBlock) != 0, row.fInBlock);
        EXPECT_NE(record->fColourFlags & kBrekFlashColour_Redraw, 0u) << "a new colour is drawn";
        // The same colour again asks no redraw.
        record->fColourFlags &= ~kBrekFlashColour_Redraw;
        TFlashLitePlugin_BREK_PageColour(instance);
        EXPECT_EQ(record->fColourFlags & kBrekFlashColour_Redraw, 0u);
        EXPECT_EQ(record->fBackgroundColour, row.fColour);
    }
    // A movie with a window mode, or an opaque one, keeps no page colour.
    TFlashLitePlugin* instance = LoadOnPageColour(fFolder / "wmode", "<html><body bgcolor=#00ff00>EMBED</body></html>");
    ASSERT_NE(instance, nullptr);
    instance->fParams.fParamBits |= TOVA_FLASHLITE_PARAM_WMODE;
    TFlashLitePlugin_BREK_PageColour(instance);
    EXPECT_EQ(TFlashLitePlugin_BREK_Record(instance)->fBackgroundColour, kBrekFlash_NoColour);
    instance->fParams.fParamBits &= ~TOVA_FLASHLITE_PARAM_WMODE;
    TFlashLitePlugin_BREK_Record(instance)->fBgAlpha = 255;
    TFlashLitePlugin_BREK_PageColour(instance);
    EXPECT_EQ(TFlashLitePlugin_BREK_Record(instance)->fBackgroundColour, kBrekFlash_NoColour);
}

// A movie whose metadata asks for the four-way navigation keys gets them and
// a player made again with them, once; not with the operator's features off.
TEST_F(FlashHostTest, FourWayNavigationRemakesThePlayerOnce)
{
    const swf_writer::Movie m = MovieOfType("4WAYNavigation");
    TFlashLitePlugin* instance = LoadMoviePage(fFolder / "keys", m);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->fOptions & 1u, 1u);
    ASSERT_NE(instance->fPlayer, nullptr) << "made again, and the movie in it";
    EXPECT_TRUE(instance->fMovieValid);
    EXPECT_NE(instance->fPlayerState, TOVA_FLASHLITE_STATE_FAILED);
    const auto* bytes = reinterpret_cast<const uint8_t*>(instance->fMovieBytes);
    const int32_t generation = instance->fGeneration;
    // Its keys already switched, the movie keeps its player.
    TFlashLitePlugin_BREK_ApplyOptions(instance, bytes, instance->fMovieLength);
    EXPECT_EQ(instance->fGeneration, generation);
    // Switched back, the option makes one new player.
    instance->fOptions &= ~1u;
    TFlashLitePlugin_BREK_ApplyOptions(instance, bytes, instance->fMovieLength);
    EXPECT_EQ(instance->fOptions & 1u, 1u);
    EXPECT_EQ(instance->fGeneration, generation + 1);
    ASSERT_NE(instance->fPlayer, nullptr);
    // The operator's features off: the movie's own keys stay.
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowser_BREK_SetFeaturesOff(browser, 1);
    instance->fOptions &= ~1u;
    TFlashLitePlugin_BREK_ApplyOptions(instance, bytes, instance->fMovieLength);
    TBrowser_BREK_SetFeaturesOff(browser, 0);
    EXPECT_EQ(instance->fOptions & 1u, 0u);
    EXPECT_EQ(instance->fGeneration, generation + 1);
}

// The movie's background alpha follows where it sits: on the page colour
// see-through, else opaque.
TEST_F(FlashHostTest, TheMoviesOptionsSetItsBackgroundAlpha)
{
    Movie movie(GetGlueBrowserRootPane());
    const uint8_t bytes[] = {'C', 'W', 'S', 8, 30, 0, 0, 0};
    movie.Record()->fBgAlpha = 0;
    TFlashLitePlugin_BREK_ApplyOptions(&movie.fInstance, bytes, int32_t(sizeof(bytes)));
    EXPECT_EQ(movie.Record()->fColourFlags & kBrekFlashColour_Opaque, 0u);
    movie.fInstance.fParams.fAttributeBits |= TOVA_FLASHLITE_PARAM_WMODE;
    TFlashLitePlugin_BREK_ApplyOptions(&movie.fInstance, bytes, int32_t(sizeof(bytes)));
    EXPECT_NE(movie.Record()->fColourFlags & kBrekFlashColour_Opaque, 0u) << "a window mode shows its own";
    EXPECT_EQ(TakeCoreAssertions(), "");
    // Only an arrived movie's bytes are handed here; without bytes the
    // defaults stay, and the core says that its caller erred.
    movie.Record()->fForwardLock = 0;
    TFlashLitePlugin_BREK_ApplyOptions(&movie.fInstance, nullptr, 0);
    EXPECT_EQ(movie.Record()->fForwardLock, 0);
    EXPECT_NE(TakeCoreAssertions().find("bytes && length > 0"), std::string::npos);
}

// The operator's paint draws by the display stage, starts nothing itself
// and hands a movie back to the start rules.
TEST_F(FlashHostTest, TheOperatorsPaintDrawsByStageAndLeavesStartingToTheRules)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    CPane* host = static_cast<CPane*>(TBrowserPane_DisplayWord(pane));
    ASSERT_NE(host, nullptr);
    plat::gfx::DrawContext* dc = Win32GUI_GetDC(host);
    void* drawable = dc;
    const TRect damaged{0, 0, 60, 40};
    const struct {
        const char* fName;
        int32_t fState;
        bool fWindow;
        int32_t fWidth;
        bool fDirty;
        int32_t fStage;
        bool fStartWhenVisible;
        bool fPausedWhenHidden;
        int32_t fAnswer;
        int32_t fStageAfter;
        bool fDirtyAfter;
        bool fPending;
        int32_t fStateAfter;
    } rows[] = {
        {"failed", TOVA_FLASHLITE_STATE_FAILED, true, 60, true, 1, false, false, TOVA_FLASHLITE_STATE_FAILED, 1,
         false, false, TOVA_FLASHLITE_STATE_FAILED},
        {"no window", TOVA_FLASHLITE_STATE_PLAYING, false, 60, false, 4, false, false, 0, 4, false, false,
         TOVA_FLASHLITE_STATE_PLAYING},
        {"an empty window", TOVA_FLASHLITE_STATE_PLAYING, true, 0, false, 4, false, false, 1, 4, false, false,
         TOVA_FLASHLITE_STATE_PLAYING},
        {"waiting and dirty", TOVA_FLASHLITE_STATE_READY, true, 60, true, 3, true, false, 1, 3, true, false,
         TOVA_FLASHLITE_STATE_READY},
        {"first frame ready", TOVA_FLASHLITE_STATE_PLAYING, true, 60, true, 3, false, false,
         TOVA_FLASHLITE_STATE_PLAYING, 4, false, false, TOVA_FLASHLITE_STATE_PLAYING},
        {"waiting, not to start in view", TOVA_FLASHLITE_STATE_READY, true, 60, false, 4, false, false,
         TOVA_FLASHLITE_STATE_READY, 4, false, false, TOVA_FLASHLITE_STATE_READY},
        {"waiting to start in view", TOVA_FLASHLITE_STATE_READY, true, 60, false, 4, true, false,
         TOVA_FLASHLITE_STATE_READY, 4, false, true, TOVA_FLASHLITE_STATE_READY},
        {"paused when hidden", TOVA_FLASHLITE_STATE_PAUSED, true, 60, false, 4, false, true,
         TOVA_FLASHLITE_STATE_PLAYING, 4, false, false, TOVA_FLASHLITE_STATE_PLAYING},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        Movie movie(pane);
        TFlashLitePlugin& r = movie.fInstance;
        r.fPlayerState = row.fState;
        r.fHasWindow = row.fWindow;
        r.fWindow = TFlashLiteWindow{drawable, 0, 0, row.fWidth, 40};
        r.fDisplayRect = TRect{0, 0, row.fWidth, 40};
        r.fDocRect = TRect{pane->fScrollX, pane->fScrollY, row.fWidth, 40};
        r.fDirty = row.fDirty;
        r.fDisplayStage = row.fStage;
        r.fPausedWhenHidden = row.fPausedWhenHidden;
        movie.Record()->fStartWhenVisible = row.fStartWhenVisible;
        EXPECT_EQ(TFlashLitePlugin_BREK_Paint(&r, drawable, &damaged), row.fAnswer);
        EXPECT_EQ(r.fDisplayStage, row.fStageAfter);
        EXPECT_EQ(bool(r.fDirty), row.fDirtyAfter);
        EXPECT_EQ(bool(movie.Record()->fStartPending), row.fPending);
        EXPECT_EQ(r.fPlayerState, row.fStateAfter);
        EXPECT_FALSE(r.fPausedWhenHidden);
        TFlashLitePlugin_ClearTimer(&r);
    }
    EXPECT_EQ(TFlashLitePlugin_BREK_Paint(nullptr, drawable, &damaged), 0);
    // A dirty movie that plays its frame buffer, or is paused or stopped, has the player draw again first.
    const struct {
        const char* fName;
        int32_t fState;
        int32_t fStage;
        bool fRedrawn;
    } redraws[] = {
        {"playing its frame buffer", TOVA_FLASHLITE_STATE_PLAYING, 4, true},
        {"playing before it", TOVA_FLASHLITE_STATE_PLAYING, 1, false},
        {"state 3", 3, 1, true},
        {"paused", TOVA_FLASHLITE_STATE_PAUSED, 1, true},
        {"stopped", TOVA_FLASHLITE_STATE_STOPPED, 1, true},
        {"being destroyed", 6, 1, false},
    };
    swf_writer::Movie shown;
    shown.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    const std::string file = swf_writer::Write(shown, false);
    for (const auto& row : redraws) {
        SCOPED_TRACE(row.fName);
        Movie movie(pane);
        TFlashLitePlugin& r = movie.fInstance;
        r.fClass = FlashHost_AnimationClass();
        r.fHasWindow = 1;
        r.fWindow = TFlashLiteWindow{drawable, 0, 0, 60, 40};
        r.fDisplayRect = TRect{0, 0, 60, 40};
        r.fWindowRect = TRect{0, 0, 60, 40};
        r.fDocRect = TRect{pane->fScrollX, pane->fScrollY, 60, 40};
        ASSERT_TRUE(TFlashLitePlugin_MakeFrameBuffer(&r));
        ASSERT_TRUE(movie.fPlayer->fInterface->fLoad(movie.fPlayer, "", reinterpret_cast<const uint8_t*>(file.data()),
                                                     int32_t(file.size()), 1, 1, 1));
        TFlashLitePlugin_SetBgcolor(&r, 0x123456);
        r.fPlayerState = row.fState;
        r.fDisplayStage = row.fStage;
        r.fDirty = 1;
        Win32GUI_FillRect(host, dc, &damaged, 0x000000);
        (void)TFlashLitePlugin_BREK_Paint(&r, drawable, &damaged);
        void* pixels = nullptr;
        int16_t w = 0, h = 0;
        ASSERT_TRUE(TFlashLitePlugin_GetFrameBuffer(&r, &pixels, &w, &h));
        const uint32_t buffer = static_cast<const uint32_t*>(pixels)[0] & 0xFFFFFF;
        EXPECT_EQ(buffer == 0x123456, row.fRedrawn);
        EXPECT_EQ(host->fDIB->pixel(1, 1) & 0xFFFFFF, buffer) << "the frame buffer drawn into the page";
        TFlashLitePlugin_ClearTimer(&r);
        TFlashLitePlugin_FreePicture(&r);
    }
    // A paint event reaches this paint, its box the movie's window: a waiting movie stays waiting.
    {
        Movie movie(pane);
        TFlashLitePlugin& r = movie.fInstance;
        r.fClass = FlashHost_AnimationClass();  // its frame buffer is made in the class's pixel format
        r.fPlayerState = TOVA_FLASHLITE_STATE_READY;
        r.fDisplayStage = 4;
        NPP_t npp{&r, nullptr};
        TAWSEvent paint{};
        paint.fType = TOVA_AWSEVENT_PAINT;
        paint.fRect = damaged;
        paint.fUserData = drawable;
        EXPECT_EQ(brekNPP_HandleEvent(&npp, &paint), 1);
        EXPECT_TRUE(r.fHasWindow);
        EXPECT_EQ(r.fWindow.fWidth, 60);
        EXPECT_EQ(r.fPlayerState, TOVA_FLASHLITE_STATE_READY) << "the operator's rules start it, not the paint";
        TFlashLitePlugin_ClearTimer(&r);
    }
    Win32GUI_ReleaseDC(host, dc);
}

// A loaded movie is found by its owner item and by its layout item, and its
// focus frame comes and goes.
TEST_F(FlashHostTest, TheHostFindsAMovieByItsItems)
{
    swf_writer::Movie m;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    TFlashLitePlugin* instance = LoadMoviePage(fFolder / "items", m);
    ASSERT_NE(instance, nullptr);
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* pane = GetGlueBrowserRootPane();
    const tova_pix owner = TFlashLitePlugin_BREK_OwnerItem(instance);
    ASSERT_NE(owner, tova_pix_nil);
    EXPECT_EQ(TFlashLitePlugin_BREK_FindInstance(browser, pane, owner), instance);
    EXPECT_EQ(TFlashLitePlugin_BREK_FindInstance(browser, pane, tova_pix_nil), nullptr);
    EXPECT_EQ(TFlashLitePlugin_BREK_OwnerItem(nullptr), tova_pix_nil);
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(TBrowser_PluginRegistry(browser), owner);
    const tova_pix item = TPageDepot_EmbedLayoutItem(instance->fDepot, record.fPageEmbedPix);
    TContent* content = TFlashLitePlugin_BREK_MovieContentOfItem(TBrowserPane_PageLayout(pane), item);
    ASSERT_NE(content, nullptr);
    const std::string url = TURLStringText(TContent_URL(content)).Text();
    EXPECT_EQ(url.substr(url.size() - 9), "movie.swf");
    EXPECT_EQ(TFlashLitePlugin_BREK_MovieContentOfItem(TBrowserPane_PageLayout(pane), tova_pix_nil), nullptr);
    TFlashLitePlugin_BREK_SetFocusFrame(instance, 1);
    EXPECT_TRUE(instance->fFocusFrame);
    TFlashLitePlugin_BREK_SetFocusFrame(instance, 0);
    EXPECT_FALSE(instance->fFocusFrame);
}

}  // namespace

namespace {

// The focused link's mail reference gives the host its first address; a
// link of another kind, or no focus, gives nothing.
TEST_F(FlashHostTest, TheFocusedMailLinkGivesTheHostItsAddress)
{
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* pane = GetGlueBrowserRootPane();
    const struct {
        const char* fName;
        const char* fHref;
        const char* fHeard;
    } rows[] = {
        {"a mail link, in capitals", "MAILTO:to@example.test?subject=hi", "to@example.test"},
        {"a web link", "http://example.test/", nullptr},
        {"a mail link without an address", "mailto:?subject=hi", nullptr},
    };
    int32_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const fs::path folder = fFolder / ("mail" + std::to_string(n++));
        fs::create_directories(folder);
        std::ofstream(folder / "page.html")
            << "<html><body><a href=\"" << row.fHref << "\">link link link</a></body></html>";
        (void)OpenPage(folder);
        EXPECT_EQ(TFlashLitePlugin_BREK_FocusedMailto(browser, pane), nullptr) << "nothing focused yet";
        bool focused = false;
        for (int32_t y = 0; y < 60 && !focused; y += 2) {
            TPageElementInfo info{};
            focused = TBrowser_PanePageElementInfo(browser, pane, 12, y, &info) == 1 && (info.fFlags & 0x2u) &&
                      TBrowser_SetFocus(browser, pane, &info) == 1;
            TPageElementInfo_Tidy(&info);
        }
        ASSERT_TRUE(focused);
        char* text = TFlashLitePlugin_BREK_FocusedMailto(browser, pane);
        EXPECT_STREQ(text, row.fHeard);
        if (text) tova_std_memory_free(text);
    }
    EXPECT_EQ(TFlashLitePlugin_BREK_FocusedMailto(nullptr, pane), nullptr);
    EXPECT_EQ(TFlashLitePlugin_BREK_FocusedMailto(browser, nullptr), nullptr);
}

}  // namespace

namespace {

// The build whose glue gates the player's URL streams, and the master's
// record, each stood in for this binary's own.
const TKernelGeneration kGatedBuild = {.fVersionId = 170,
                                       .fName = "gated",
                                       .fFlashStreamGate = 1,
                                       .fFlashHiddenPauseStates = (1u << 1) | (1u << 2)};
const TKernelGeneration kMasterBuild = {.fVersionId = 172, .fName = "master"};

// A player's stream request: its event, its code (0: not the user's), whether
// it asks for the policy file, and where it goes.
struct GateRequest {
    uint32_t fEventId;
    uint16_t fCode;
    uint16_t fPolicy;
    const char* fHost;
    uint16_t fPort;
    const char* fPath;
};

FLStreamURL StreamOf(const GateRequest& r, FLOrigin* origin)
{
    *origin = FLOrigin{r.fEventId, r.fCode, nullptr};
    FLStreamURL url{};
    url.fSchemeHost = "http://";
    url.fUser = r.fHost;
    url.fPort = r.fPort;
    url.fPath = r.fPath;
    url.fOrigin = origin;
    url.fStreamFlag = r.fPolicy;
    return url;
}

std::vector<uint16_t> HeldIds(const TFlashLitePlugin& instance)
{
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < instance.fPendingCount; ++i) ids.push_back(instance.fPending[i].fId);
    return ids;
}

// One stream per user event and one policy request to where its data came
// from; a newer event drops what the last one still loads.
TEST_F(FlashHostTest, TheGateAdmitsOneStreamPerEventAndOnePolicyRequestOfItsData)
{
    TKernelGenerationStandIn gated(kGatedBuild);
    TBrowserPane* pane = GetGlueBrowserRootPane();
    NetworkPage network(pane);
    Movie movie(pane);
    // The requests wait for the host's leave to go online: what was admitted stays listed.
    TFlashLitePlugin_SetNetworkMode(&movie.fInstance, 2);
    TBREK2FlashState* gate = TFlashLitePlugin_BREK2_State(&movie.fInstance);
    ASSERT_NE(gate, nullptr);
    const struct {
        const char* fName;
        GateRequest fRequest;
        int16_t fOpened;
        const char* fArrives;  // the event stream's data comes from there afterwards
        std::vector<uint16_t> fHeld;
    } steps[] = {
        {"a policy request before any data", {0, 0, 1, "site.test", 0, "/crossdomain.xml"}, 0, nullptr, {}},
        {"the first request of event 5", {5, 16, 0, "site.test", 0, "/data"}, 1, "http://site.test:80/data", {2}},
        {"a second request of the same event", {5, 16, 0, "site.test", 0, "/more"}, 0, nullptr, {2}},
        {"a policy request of the event from the user", {5, 16, 1, "site.test", 0, "/crossdomain.xml"}, 0, nullptr, {2}},
        {"the policy path in other letters", {5, 0, 1, "site.test", 0, "/CrossDomain.xml"}, 0, nullptr, {2}},
        {"another host", {5, 0, 1, "other.test", 0, "/crossdomain.xml"}, 0, nullptr, {2}},
        {"another port", {5, 0, 1, "site.test", 8080, "/crossdomain.xml"}, 0, nullptr, {2}},
        {"not a policy request", {5, 0, 0, "site.test", 0, "/crossdomain.xml"}, 0, nullptr, {2}},
        {"the host in capitals, no port for 80", {5, 0, 1, "SITE.Test", 0, "/crossdomain.xml"}, 1, nullptr, {2, 9}},
        {"a second policy request", {5, 0, 1, "site.test", 0, "/crossdomain.xml"}, 0, nullptr, {2, 9}},
        {"an older event", {4, 16, 0, "site.test", 0, "/data"}, 0, nullptr, {2, 9}},
        {"a new event drops both streams", {6, 16, 0, "site.test", 0, "/next"}, 1, nullptr, {12}},
        {"a policy request opening an event is not checked", {7, 16, 1, "far.test", 0, "/x"}, 1, nullptr, {13}},
        {"after it, the event's own stream", {7, 16, 0, "site.test", 0, "/data"}, 1, nullptr, {13, 14}},
    };
    uint16_t id = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fName);
        FLOrigin origin;
        const FLStreamURL url = StreamOf(step.fRequest, &origin);
        ++id;
        EXPECT_EQ(FlashLiteHost_OpenURLStream(movie.fPlayer, const_cast<FLStreamURL*>(&url), id), step.fOpened);
        EXPECT_EQ(HeldIds(movie.fInstance), step.fHeld);
        if (step.fArrives) {
            FixedString_Release(&gate->fEventURL);
            gate->fEventURL = FixedString_NewCS(step.fArrives);
        }
    }
    EXPECT_EQ(gate->fLastEventId, 7u);
    EXPECT_EQ(gate->fPolicyStreamId, 13);
    EXPECT_EQ(gate->fEventStreamId, 14);
    // A player made again counts its events from the start.
    gate->fEventURL = FixedString_NewCS("http://site.test/data");
    (void)TFlashLitePlugin_BREK_Notify(0, &movie.fInstance, TOVA_FLASHLITE_NOTIFYEX_PLAYER_CREATED);
    EXPECT_EQ(gate->fLastEventId, 0u);
    EXPECT_EQ(gate->fPolicyStreamId, 0);
    EXPECT_EQ(gate->fEventStreamId, 0);
    EXPECT_FALSE(gate->fEventURL);
    TFlashLitePlugin_FreePending(&movie.fInstance);
}

// The master's rule: any request of the page's movie goes, however many an
// event makes.
TEST_F(FlashHostTest, TheMastersHookKeepsItsRuleWithoutTheGate)
{
    TKernelGenerationStandIn master(kMasterBuild);
    TBrowserPane* pane = GetGlueBrowserRootPane();
    NetworkPage network(pane);
    Movie movie(pane);
    TFlashLitePlugin_SetNetworkMode(&movie.fInstance, 2);
    const GateRequest requests[] = {{0, 0, 1, "site.test", 0, "/crossdomain.xml"},
                                    {5, 16, 0, "site.test", 0, "/data"},
                                    {5, 16, 0, "site.test", 0, "/more"},
                                    {4, 16, 0, "site.test", 0, "/old"}};
    uint16_t id = 1;
    for (const GateRequest& r : requests) {
        FLOrigin origin;
        const FLStreamURL url = StreamOf(r, &origin);
        EXPECT_EQ(FlashLiteHost_OpenURLStream(movie.fPlayer, const_cast<FLStreamURL*>(&url), id++), 1) << r.fPath;
    }
    EXPECT_EQ(HeldIds(movie.fInstance), (std::vector<uint16_t>{1, 2, 3, 4}));
    TFlashLitePlugin_FreePending(&movie.fInstance);
}

// The policy request goes where the event's data came from: host in any
// case, the scheme's port when none is given, the path exactly.
TEST_F(FlashHostTest, APolicyRequestMatchesTheEventsDataOnHostPortAndPath)
{
    const struct {
        const char* fName;
        const char* fRecorded;
        const char* fScheme;
        const char* fHost;
        uint16_t fPort;
        const char* fPath;
        bool fMatches;
    } rows[] = {
        {"the same place", "http://site.test/data", "http://", "site.test", 0, "/crossdomain.xml", true},
        {"port 80 given on one side only", "http://site.test:80/data", "http://", "Site.TEST", 0, "/crossdomain.xml", true},
        {"port 80 asked, none recorded", "http://site.test/data", "http://", "site.test", 80, "/crossdomain.xml", true},
        {"https and its port", "https://site.test/data", "https://", "site.test", 443, "/crossdomain.xml", true},
        {"https against http", "http://site.test/data", "https://", "site.test", 0, "/crossdomain.xml", false},
        {"another port", "http://site.test:8080/data", "http://", "site.test", 0, "/crossdomain.xml", false},
        {"the recorded port", "http://site.test:8080/data", "http://", "site.test", 8080, "/crossdomain.xml", true},
        {"a scheme of neither", "ftp://site.test/data", "ftp://", "site.test", 0, "/crossdomain.xml", false},
        {"a port that is no number", "http://site.test:8o/data", "http://", "site.test", 0, "/crossdomain.xml", false},
        {"a port with a letter after 80", "http://site.test:80x/data", "http://", "site.test", 0, "/crossdomain.xml", false},
        {"a scheme of neither, ports alike", "ftp://site.test:21/data", "ftp://", "site.test", 21, "/crossdomain.xml", false},
        {"another host", "http://site.test/data", "http://", "site.test.far", 0, "/crossdomain.xml", false},
        {"a query is not compared", "http://site.test/data", "http://", "site.test", 0, "/crossdomain.xml?v=1", true},
        {"a longer path", "http://site.test/data", "http://", "site.test", 0, "/crossdomain.xml2", false},
        {"the path in capitals", "http://site.test/data", "http://", "site.test", 0, "/CROSSDOMAIN.XML", false},
        {"in a folder", "http://site.test/data", "http://", "site.test", 0, "/a/crossdomain.xml", false},
        {"no host part", "http://site.test/data", "http://", nullptr, 0, "/crossdomain.xml", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TURLString recorded = FixedString_NewCS(row.fRecorded);
        FLStreamURL url{};
        url.fSchemeHost = row.fScheme;
        url.fUser = row.fHost;
        url.fPort = row.fPort;
        url.fPath = row.fPath;
        EXPECT_EQ(TFlashLitePlugin_BREK2_IsPolicyOfURL(recorded, &url) != 0, row.fMatches);
        FixedString_Release(&recorded);
    }
}

// A page whose movie, and the data at "/data" its user event asks for, are
// of a version byte; and a policy file beside them.
TovaTestPageServer::Pages VersionSite(uint8_t movieVersion, uint8_t dataVersion)
{
    swf_writer::Movie m;
    m.fVersion = movieVersion;
    m.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    const std::string movie = swf_writer::Write(m, false);
    m.fVersion = dataVersion;
    const std::string data = swf_writer::Write(m, false);
    const auto answer = [](const char* type, const std::string& body) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + type +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    };
    return {{"/page.html", "<html><body><embed src=movie.swf width=60 height=40></body></html>"},
            {"/movie.swf", answer("application/x-shockwave-flash", movie)},
            {"/data", answer("application/x-shockwave-flash", data)},
            {"/crossdomain.xml", answer("text/xml", "<cross-domain-policy/>")}};
}

// Animation data of a version the player cannot show is refused (-594): the
// movie shows it cannot play; data a user event asked for ends its stream
// and leaves no URL for a policy request. Data it can show does.
TEST_F(FlashHostTest, TheGateRefusesAnimationDataOfAVersionThePlayerCannotShow)
{
    TKernelGenerationStandIn gated(kGatedBuild);
    {
        TovaTestPageServer server(VersionSite(9, 9));
        TFlashLitePlugin* instance = OpenURL(server.URL("/page.html"));
        ASSERT_NE(instance, nullptr);
        TContent* movie = TFlashLitePlugin_MovieContent(instance);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(TContent_ErrorCode(movie), -594);
        EXPECT_EQ(instance->fPlayer, nullptr);
        EXPECT_EQ(instance->fIcon, kFlashIcon_Failed);
    }
    for (const uint8_t version : {uint8_t(8), uint8_t(9)}) {
        SCOPED_TRACE(int(version));
        TovaTestPageServer server(VersionSite(8, version));
        TFlashLitePlugin* instance = OpenURL(server.URL("/page.html"));
        ASSERT_TRUE(instance && instance->fPlayer);
        EXPECT_EQ(TContent_ErrorCode(TFlashLitePlugin_MovieContent(instance)), 0);
        // The movie plays; its user event asks for data of the version under test.
        TFlashLitePlugin_SetNetworkMode(instance, 1);
        const std::string site = server.URL("");
        const std::string host = site.substr(std::strlen("http://"));
        const FLOrigin byKey{1, 16, nullptr};
        FLStreamURL data{};
        data.fSchemeHost = "http://";
        data.fUser = host.c_str();
        data.fPath = "/data";
        data.fOrigin = &byKey;
        const size_t before = server.Requests().size();
        ASSERT_EQ(FlashLiteHost_OpenURLStream(instance->fPlayer, &data, 3), 1);
        ASSERT_EQ(Heard(server, before, 1).size(), 1u);
        for (int32_t round = 0; round < 20; ++round) BrowserTest_RunUntilIdle();
        const TBREK2FlashState* gate = TFlashLitePlugin_BREK2_State(instance);
        ASSERT_NE(gate, nullptr);
        if (version == 9) {
            EXPECT_FALSE(gate->fEventURL);
            for (const TFlashLiteStream& s : instance->fStreams) {
                EXPECT_TRUE(s.fId != 3 || s.fStatus == 0 || s.fStatus == 4) << "its stream ended: " << s.fStatus;
            }
            EXPECT_NE(instance->fPlayer, nullptr) << "the movie itself plays on";
            continue;
        }
        ASSERT_TRUE(gate->fEventURL) << "the data arrived on the event stream";
        EXPECT_EQ(TURLStringText(gate->fEventURL).Text(), site + "/data");
        const FLOrigin timeline{1, 0, nullptr};
        FLStreamURL policy = data;
        policy.fPath = "/crossdomain.xml";
        policy.fOrigin = &timeline;
        policy.fStreamFlag = 1;
        EXPECT_EQ(FlashLiteHost_OpenURLStream(instance->fPlayer, &policy, 4), 1);
        const std::vector<std::string> heard = Heard(server, before + 1, 1);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(Has(heard[0], "GET /crossdomain.xml HTTP/1.1"));
    }
}

// A movie scrolled out of view while it waits (state 1) is paused in the
// gated build as a playing one is; the master pauses a playing one only.
TEST_F(FlashHostTest, AWaitingMovieOutOfViewIsPausedWhereTheBuildSaysSo)
{
    TBrowserPane* pane = GetGlueBrowserRootPane();
    const int32_t below = pane->fViewRect.fHeight + 10;
    const struct {
        const char* fName;
        const TKernelGeneration* fBuild;
        int32_t fState, fAfter;
    } rows[] = {
        {"gated, waiting", &kGatedBuild, TOVA_FLASHLITE_STATE_READY, TOVA_FLASHLITE_STATE_PAUSED},
        {"gated, playing", &kGatedBuild, TOVA_FLASHLITE_STATE_PLAYING, TOVA_FLASHLITE_STATE_PAUSED},
        {"master, waiting", &kMasterBuild, TOVA_FLASHLITE_STATE_READY, TOVA_FLASHLITE_STATE_READY},
        {"master, playing", &kMasterBuild, TOVA_FLASHLITE_STATE_PLAYING, TOVA_FLASHLITE_STATE_PAUSED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TKernelGenerationStandIn build(*row.fBuild);
        Movie movie(pane);
        movie.fInstance.fMovieValid = 1;
        movie.fInstance.fHasWindow = 1;
        movie.fInstance.fDisplayRect = TRect{0, 0, 60, 40};
        movie.fInstance.fDisplayStage = 1;
        movie.fInstance.fPlayerState = row.fState;
        movie.fInstance.fDocRect = TRect{pane->fScrollX, pane->fScrollY + below, 60, 40};
        movie.fInstance.fTimerArmed = 1;
        TFlashLitePlugin_BREK_Tick(&movie.fInstance);
        EXPECT_EQ(movie.fInstance.fPlayerState, row.fAfter);
        EXPECT_EQ(movie.fInstance.fPausedWhenHidden, row.fAfter == TOVA_FLASHLITE_STATE_PAUSED ? 1 : 0);
        EXPECT_FALSE(movie.fInstance.fTimerArmed);
    }
}

}  // namespace
