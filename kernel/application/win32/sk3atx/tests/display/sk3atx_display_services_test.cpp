// Services around the page over a started browser: the inline editor's
// magnified font and its focus round trip through the core, the end of an
// upload, the players behind plug-in windows, the virtual pointer's timer,
// the toolkit's scroll bars and the vacated place of a hidden inline frame.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/brek_pdf.h"
#include "package/brek/brek_upload.h"
#include "package/tova/package/libfl3/tests/flash_test_players.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/text/text.h"
#include "platform/ui/ui.h"
#include "sk3atx_display_test.h"
#include "sk3atx_host_test.h"
#include "tova/libplate/tova_plate.h"
#include "tova/libplate/tova_plate_components.h"
#include "tova/libplate/tova_plate_drawmag.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_event.h"

namespace {

class ServicesTest : public NativeControlsTest {
protected:
    void SetUp() override
    {
        NativeControlsTest::SetUp();
        ASSERT_TRUE(fStarted);
        SetMagnification(256);
    }
    CBrowserGlue* glue() { return GetBrowserGlue(); }
    TBrowserWindow* core() { return GetGlueBrowserWindow()->fCoreWindow; }
    TBrowserPane* root() { return &core()->fRootPane; }

    TPLComponent* Make(int32_t type, const char* value, void* font = nullptr)
    {
        TPLControlRecord record{};
        record.fType = type;
        record.fValue = value;
        record.fValueLength = value ? static_cast<int32_t>(std::strlen(value)) : 0;
        record.fPane = root();
        record.fMaxLength = -1;
        record.fInputMode = -1;
        record.fFont = font;
        return ToolkitWord<TPWSCreateControlProc>(kPWSDisplay_CreateControl)(&record);
    }
    void Dispose(TPLComponent* c)
    {
        ToolkitWord<TPWSDisposeControlProc>(kPWSDisplay_DisposeControl)(root(), c, c->fType);
    }
    void CoreFocus(TPageFocusTarget* target) { (void)TBrowser_SetFocus(glue()->fBrowser, core(), root(), target, 0, 0); }
    // The page's focus target of a text input whose control is the component.
    static TPageFocusTarget InputTarget(TPLComponent* c, uintptr_t item)
    {
        TPageFocusTarget target{};
        target.fItem = item;
        target.fInputType = 0;
        target.fControl = c;
        return target;
    }
    TPageFocusTarget* FocusedTarget()
    {
        TFocusMoveInfo info{};
        TBrowser_FocusMoveInfo(glue()->fBrowser, root(), &info, 0, 0);
        EXPECT_EQ(info.fPane, root());
        return info.fTarget;
    }
};

// The editor draws with the component's font as the magnified view shows it.
TEST_F(ServicesTest, TheInlineEditorsFontIsMagnifiedWithThePage)
{
    plat::text::FontRequest request;
    request.height = -16;
    plat::text::Font* base = plat::text::FontNew(request);
    if (!base)
        GTEST_SKIP() << "no font face installed";
    CSK3Font font{base, nullptr, {}};
    struct Row {
        const char* name;
        int32_t magnification;
        int32_t height;  // of the editor's font request; 0: the component's own font
    };
    const Row rows[] = {{"unmagnified", 256, 0}, {"double", 512, -32}, {"half", 128, -8}, {"one and a half", 384, -24}};
    for (const Row& row : rows) {
        SetMagnification(row.magnification);
        TPLComponent* c = Make(0, "abc", &font);
        ASSERT_NE(c, nullptr) << row.name;
        ASSERT_EQ(TPLComponent_BeginEdit(glue()->fWidgetContext, c), 1) << row.name;
        const plat::text::Font* used = InlineEdit_Font();
        ASSERT_NE(used, nullptr) << row.name;
        if (row.height == 0)
            EXPECT_EQ(used, base) << row.name;
        else
            EXPECT_EQ(used->request().height, row.height) << row.name;
        Dispose(c);  // the magnified font goes with the editor
        EXPECT_EQ(InlineEdit_Font(), nullptr) << row.name;
    }
    plat::text::FontDelete(base);
}

// Escape sets the core's focus to none and back; the toolkit ends the edit
// when the focus leaves the edited component, wherever it goes. The core's
// focus is on the page's targets, and the display's focus word hands their
// controls to the toolkit.
TEST_F(ServicesTest, TheCoresFocusEndsAnInlineEdit)
{
    struct Row {
        const char* name;
        bool escape;          // else the core's focus moves to the other input
        bool focusStaysHere;  // afterwards the core's focus target is the edited one
    };
    const Row rows[] = {{"escape", true, true}, {"focus elsewhere", false, false}};
    for (const Row& row : rows) {
        TPLComponent* edited = Make(0, "abc");
        TPLComponent* other = Make(0, "xyz");
        ASSERT_NE(edited, nullptr);
        ASSERT_NE(other, nullptr);
        TPageFocusTarget editedTarget = InputTarget(edited, 1), otherTarget = InputTarget(other, 2);
        CoreFocus(&editedTarget);
        ASSERT_EQ(TPWSToolkit_FocusedComponent(), edited) << row.name;
        ASSERT_EQ(TPLComponent_BeginEdit(glue()->fWidgetContext, edited), 1) << row.name;
        const THostWindow editor = InlineEdit_Editor();
        plat::MessageSend(editor, plat::msg::KeyDown, plat::ui::vk::End, 0);
        plat::MessageSend(editor, plat::msg::Char, 'd', 0);
        if (row.escape)
            plat::MessageSend(editor, plat::msg::KeyDown, plat::ui::vk::Escape, 0);
        else
            CoreFocus(&otherTarget);
        EXPECT_EQ(InlineEdit_Editor(), 0u) << row.name;
        EXPECT_FALSE(TPLComponent_IsEditing(edited)) << row.name;
        EXPECT_EQ(std::string(edited->fValue, static_cast<size_t>(edited->fValueLength)), "abcd") << row.name;
        EXPECT_EQ(FocusedTarget(), row.focusStaysHere ? &editedTarget : &otherTarget) << row.name;
        EXPECT_EQ(TPWSToolkit_FocusedComponent(), row.focusStaysHere ? edited : other) << row.name;
        CoreFocus(nullptr);
        EXPECT_EQ(FocusedTarget(), nullptr) << row.name << ": none clears the focus";
        EXPECT_EQ(TPWSToolkit_FocusedComponent(), nullptr) << row.name << ": and the toolkit's";
        Dispose(edited);
        Dispose(other);
    }
}

// The pointer goes to the centre of the focused target's place on the page.
TEST_F(ServicesTest, TheVirtualPointerGoesToTheFocusedTarget)
{
    TVirtualPointer* pointer = VirtualPointer_Get(glue()->fBrowser);
    ASSERT_NE(pointer, nullptr);
    CoreFocus(nullptr);
    EXPECT_FALSE(VirtualPointer_MoveToFocus(pointer, core())) << "no focused target";
    TPageFocusTarget link{};
    link.fInputType = -1;
    link.fRect = TRect{30, 200, 40, 10};
    CoreFocus(&link);
    ASSERT_TRUE(VirtualPointer_MoveToFocus(pointer, core()));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(TVirtualPointer_Position(pointer, core(), &x, &y, nullptr, nullptr));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 205);
    CoreFocus(nullptr);
}

TEST_F(ServicesTest, AnUploadThatMetAnUnreadableFileReportsItOnceAtItsEnd)
{
    const std::string text = UIText_Get(157, glue()->fLanguage);
    struct Row {
        const char* name;
        bool error;
        size_t messages;
    };
    const Row rows[] = {{"a file could not be read", true, 1}, {"nothing went wrong", false, 0}};
    for (const Row& row : rows) {
        host.Clear();
        if (row.error)
            OperatorUpload_SetError();
        EXPECT_EQ(OperatorUpload_OnLoadEnd(glue()) != 0, row.error) << row.name;
        EXPECT_FALSE(OperatorUpload_OnLoadEnd(glue())) << row.name << ": the flag is cleared";
        const auto shown = host.Of(0);
        ASSERT_EQ(shown.size(), row.messages) << row.name;
        if (row.messages) {
            EXPECT_EQ(shown[0].args[0], text) << row.name;
            EXPECT_EQ(shown[0].args[1], "Exception") << row.name;
        }
    }
}

// The start hands the plug-in library's player table to the glue: a new
// plug-in window binds the players there, soft keys reach the living ones,
// entered text reaches them without carriage returns, and the window's end
// unbinds them.
// Restarting the animations starts the players of the shown pages over (their
// player is made anew); a player whose page went is left as it is.
TEST_F(ServicesTest, RestartingTheAnimationsMakesTheLivingPlayersAnew)
{
    TFlashLitePlugin live{kFlashPlayer_Playing, 1}, gone{kFlashPlayer_Playing, 0};
    live.fCanAllocate = 0;  // made again on the player's timer, not here
    const StandInPlayers players{&live, &gone};
    TFlashLitePlugin* instances[2] = {&live, &gone};
    TFlashInstanceTable table{2, instances};
    TFlashInstanceTable* const started = glue()->fFlashInstances;
    glue()->fFlashInstances = &table;

    RestartAnimations();
    glue()->fFlashInstances = started;
    EXPECT_EQ(live.fPlayer, nullptr) << "its player was released";
    EXPECT_EQ(live.fPlayerState, TOVA_FLASHLITE_STATE_RESTORING);
    EXPECT_EQ(gone.fPlayerState, kFlashPlayer_Playing);
    EXPECT_NE(gone.fPlayer, nullptr);
    if (!live.fPlayer)
        live.fPlayer = FL_CreatePlayer(&live, 1, &live, nullptr, 0);  // the stand-ins release one each
}

TEST_F(ServicesTest, PlayersOfTheStartsTableServeThePlugInWindows)
{
    ASSERT_EQ(glue()->fFlashInstances, FlashHost_Instances());
    TFlashLitePlugin live{kFlashPlayer_Playing, 1}, gone{kFlashPlayer_Playing, 0};
    const StandInPlayers players{&live, &gone};  // pausing and playing are the players'
    ASSERT_TRUE(FlashHost_AddInstance(&live));
    ASSERT_TRUE(FlashHost_AddInstance(&gone));
    EXPECT_FALSE(FlashHost_AddInstance(&live)) << "registered once";
    CBrowserWnd_ForgetEmbedKeyBindings(0);

    int instance = 0;
    TEmbedWindowRequest request{};
    TEmbedWindow* window = EmbedWnd_Create(GetGlueBrowserWindow()->fPane, 40, 30, &instance, nullptr, &request);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->window, 0u);
    EXPECT_EQ(CBrowserWnd_EmbedKeyBinding(0)->fInstance, &live);
    EXPECT_EQ(CBrowserWnd_EmbedKeyBinding(0)->fWindow, window->window);

    // Display mode 3 on an animation page: C and D are the players' soft keys.
    TBrowserPane_SetContentType(root(), 45);
    GetBrowserWnd()->fTerminal.fFlashDispMode = 3;
    plat::MessageSend(window->window, plat::msg::KeyDown, 'C', 0);
    plat::MessageSend(window->window, plat::msg::KeyDown, 'D', 0);
    EXPECT_EQ(live.fSoftKeyCount, 2);
    EXPECT_EQ(live.fLastSoftKey, kFlashSoftKey_Left);
    EXPECT_EQ(gone.fSoftKeyCount, 0) << "a player whose page went gets none";
    GetBrowserWnd()->fTerminal.fFlashDispMode = 0;
    TBrowserPane_SetContentType(root(), 0);

    struct Row {
        const char* name;
        bool utf8;
        std::string bytes;
        std::string handed;
        int32_t length = -1;  // the given length when not the bytes' own
    };
    const Row rows[] = {
        {"carriage returns go", false, "a\r\nb", "a\nb"},
        {"UTF-8 becomes the ANSI code page", true, "\xE3\x81\x82\r", "\x82\xA0"},
        {"a character without a CP932 form is one default character", true, "caf\xC3\xA9!", "caf?!"},
        {"bytes that are no UTF-8 cost only themselves", true, "a\xFF" "b\xE3\x81", "a?b?"},
        {"empty", false, "", ""},
        {"a length past the text's end reads no further than the text", false, "ab", "ab", 4096},
        {"a shorter length still cuts the text", false, "abc", "ab", 2},
        {"a count past the text's end reads no further", false, std::string("ab\0cd", 5), "ab"},
        {"a UTF-8 count past the text's end reads no further than the text", true, "ab", "ab", INT32_MAX},
    };
    for (const Row& row : rows) {
        live.fPlayerState = kFlashPlayer_Paused;
        const int32_t before = live.fInputCount;
        const auto length = row.length >= 0 ? row.length : static_cast<int32_t>(row.bytes.size());
        EXPECT_EQ(row.utf8 ? EndFlashInputTextUTF8(row.bytes.data(), length) : EndFlashInputText(row.bytes.data(), length),
                  0);
        EXPECT_EQ(live.fInputCount, before + 1) << row.name;
        EXPECT_EQ(std::string(live.fInputText, static_cast<size_t>(live.fInputLength)), row.handed) << row.name;
        EXPECT_EQ(live.fPlayerState, kFlashPlayer_Playing) << row.name << ": resumed";
        EXPECT_EQ(gone.fInputCount, 0) << row.name;
    }
    // No text, or a count below one, hands the players an empty text.
    EXPECT_EQ(EndFlashInputText("ab", -1), 0);
    EXPECT_EQ(live.fInputLength, 0) << "a negative count";
    EXPECT_EQ(EndFlashInputText(nullptr, 3), 0);
    EXPECT_EQ(live.fInputLength, 0) << "no text";
    EXPECT_EQ(EndFlashInputTextUTF8("ab", -1), 0);
    EXPECT_EQ(live.fInputLength, 0) << "a negative UTF-8 count";
    EXPECT_EQ(EndFlashInputTextUTF8(nullptr, 3), 0);
    EXPECT_EQ(live.fInputLength, 0) << "no UTF-8 bytes";

    EmbedWnd_Dispose(window);
    EXPECT_EQ(CBrowserWnd_EmbedKeyBinding(0)->fWindow, 0u) << "the window's players are unbound";
    FlashHost_RemoveInstance(&live);
    FlashHost_RemoveInstance(&gone);
    EXPECT_EQ(FlashHost_Instances()->fCount, 0);
}

// A window may show more movies than the table first makes room for: every
// one of them is held, in page order, and gets the entered text.
TEST_F(ServicesTest, EveryMovieOfACrowdedPageGetsTheEnteredText)
{
    constexpr int kMovies = 17;
    std::vector<TFlashLitePlugin> movies(kMovies, TFlashLitePlugin{kFlashPlayer_Paused, 1});
    for (TFlashLitePlugin& movie : movies) {
        movie.fPlayer = FL_CreatePlayer(&movie, 1, &movie, nullptr, 0);
        ASSERT_TRUE(FlashHost_AddInstance(&movie));
    }
    const TFlashInstanceTable* table = FlashHost_Instances();
    ASSERT_EQ(table->fCount, kMovies);
    EXPECT_FALSE(FlashHost_AddInstance(&movies[kMovies - 1])) << "registered once";
    FlashHost_RemoveInstance(&movies[3]);
    EXPECT_EQ(table->fInstances[3], &movies[4]) << "the rest keep their order";
    EXPECT_EQ(table->fInstances[kMovies - 2], &movies[kMovies - 1]);

    EXPECT_EQ(EndFlashInputText("ab", 2), 0);
    for (int i = 0; i < kMovies; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(movies[i].fInputCount, i == 3 ? 0 : 1);
        EXPECT_EQ(movies[i].fPlayerState, i == 3 ? kFlashPlayer_Paused : kFlashPlayer_Playing);
    }
    for (TFlashLitePlugin& movie : movies) {
        FlashHost_RemoveInstance(&movie);
        movie.fPlayer->fInterface->fDestroy(movie.fPlayer);
    }
    EXPECT_EQ(table->fCount, 0);
    // With no movie left the end of an entry still gives the focus back.
    ASSERT_NE(GetBrowserWnd()->fWindow, THostWindow{0});
    GetBrowserWnd()->fSavedFocus = GetBrowserWnd()->fWindow;
    EXPECT_EQ(EndFlashInputText("ab", 2), 0);
    EXPECT_EQ(GetBrowserWnd()->fSavedFocus, THostWindow{0});
}

TEST_F(ServicesTest, EnteredTextIsCutAtAWholeCharacter)
{
    TFlashLitePlugin player{kFlashPlayer_Playing, 1};
    struct Row {
        const char* name;
        std::string text;
        int32_t kept;
    };
    const Row rows[] = {
        {"fits", "abc", 3},
        {"single bytes past the end", std::string(300, 'a'), kFlashInput_Capacity - 1},
        {"a pair across the end", std::string(kFlashInput_Capacity - 2, 'a') + "\x82\xA0", kFlashInput_Capacity - 2},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(TFlashLitePlugin_SetInputText(&player, row.text.data(), static_cast<int32_t>(row.text.size()), 1));
        EXPECT_EQ(player.fInputLength, row.kept) << row.name;
        EXPECT_EQ(player.fInputText[row.kept], 0) << row.name;
    }
    EXPECT_FALSE(TFlashLitePlugin_SetInputText(nullptr, "a", 1, 1));
    EXPECT_FALSE(TFlashLitePlugin_SoftKey(&player, 98)) << "only the two soft keys";
}

// The host's show word of the embed record is the same procedure as the
// core's: the toolkit records the visibility and the window follows.
TEST_F(ServicesTest, TheHostsEmbedShowWordGoesThroughTheToolkit)
{
    int instance = 0;
    TEmbedWindowRequest request{};
    TEmbedWindow* window = EmbedWnd_Create(GetGlueBrowserWindow()->fPane, 20, 20, &instance, nullptr, &request);
    ASSERT_NE(window, nullptr);
    for (const int32_t show : {1, 0}) {
        Win32GUI_EmbedShowWindow(root(), nullptr, window, show);
        EXPECT_EQ(TPWSToolkit_EmbedVisible(window) != 0, show != 0) << show;
        EXPECT_EQ(plat::WindowIsVisible(window->window), show != 0) << show;
    }
    EmbedWnd_Dispose(window);
}

// The handset keys go to the last plug-in window made until that one goes;
// an older one going takes nothing from it.
TEST_F(ServicesTest, TheKeysStayWithTheLastPlugInWindowWhenAnOlderOneGoes)
{
    int instance = 0;
    TEmbedWindowRequest first{}, second{};
    TEmbedWindow* older = EmbedWnd_Create(GetGlueBrowserWindow()->fPane, 20, 20, &instance, nullptr, &first);
    TEmbedWindow* newer = EmbedWnd_Create(GetGlueBrowserWindow()->fPane, 20, 20, &instance, nullptr, &second);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    ASSERT_EQ(GetBrowserWnd()->fKeyTarget, newer->window);
    EmbedWnd_Dispose(older);
    EXPECT_EQ(GetBrowserWnd()->fKeyTarget, newer->window);
    EmbedWnd_Dispose(newer);
    EXPECT_EQ(GetBrowserWnd()->fKeyTarget, 0u);
}

// A snippet button stands where its component stands: a press on it gives
// the core's focus to the element under the press, on the page.
TEST_F(ServicesTest, ASnippetButtonPressFocusesTheElementUnderIt)
{
    // A link across the page, 100 to 150 pixels down.
    ASSERT_TRUE(LoadPageText(root(), "<html><body style='margin:0'><div style='height:100px'></div>"
                                     "<a href='http://link.invalid/' style='display:block;height:50px'>link</a>"
                                     "</body></html>"));
    for (int32_t round = 0; round < 20 && !TBrowserPane_PageLayout(root()); ++round)
        BrowserTest_RunUntilIdle();
    BrowserTest_RunUntilIdle();
    TPLComponent* c = Make(4, "Go");
    ASSERT_NE(c, nullptr);
    const auto bitmap = plat::gfx::Surface::Create(4, 4, 32);
    ASSERT_NE(bitmap, nullptr);
    TSnipCreate create{c, 9, PlateHook_HostWindowOf(c), kSnip_ButtonWidth, kSnip_ButtonHeight, bitmap.get()};
    int32_t width = 0, height = 0;
    const THostWindow button = SnipButton_Create(&create, &width, &height);
    ASSERT_NE(button, 0u);
    ASSERT_TRUE(SnipTable_Add(SnipButton_Table(), c, button));
    ToolkitWord<TPWSMoveControlProc>(kPWSDisplay_MoveControl)(root(), c, c->fType, 0, 100);
    ASSERT_EQ(plat::WindowGetRect(button).top, 100);

    plat::MessageSend(button, plat::msg::LButtonDown, 1, plat::MakeLParam(5, 5));
    plat::MessageSend(button, plat::msg::LButtonUp, 0, plat::MakeLParam(5, 5));
    EXPECT_EQ(FocusTargetLink(root(), TBrowserPane_FocusedTarget(root())), "http://link.invalid/");
    Dispose(c);
    EXPECT_EQ(SnipTable_Find(SnipButton_Table(), c), nullptr);
}

// The embed record takes the display record's font and update words, so
// that a plug-in draws with the page's fonts.
TEST_F(ServicesTest, TheEmbedRecordSharesTheDisplaysFontAndUpdateWords)
{
    void* const* display = glue()->fDisplayInterface.fWords;
    void* const* embed = glue()->fEmbedInterface.fWords;
    EXPECT_EQ(embed[kAWSEmbed_CreateFont], display[kAWS_CreateFontProc]);
    EXPECT_EQ(embed[kAWSEmbed_Word9], display[kAWS_DisposeFontProc]);
    EXPECT_EQ(embed[kAWSEmbed_Update], display[kAWS_UpdateProc]);
    for (const int32_t word : {kAWSEmbed_CreateFont, kAWSEmbed_Word9, kAWSEmbed_Update})
        EXPECT_NE(embed[word], nullptr) << word;
}

// A plug-in's stream saved as a file: the embed record the core reads names
// a file in the private folder that the core then makes itself, exclusively,
// and takes the name back.
TEST_F(ServicesTest, PlugInStreamsGetATemporaryFileTheCoreCanMake)
{
    const TAWSEmbedInterface* embed = TBrowserWindow_EmbedInterface(core());
    ASSERT_NE(embed, nullptr);
    const auto name_proc = reinterpret_cast<char* (*)(void*)>(embed->fWords[kAWSEmbed_Word15]);
    const auto free_proc = reinterpret_cast<void (*)(void*, char*)>(embed->fWords[kAWSEmbed_Word16]);
    ASSERT_NE(name_proc, nullptr);
    ASSERT_NE(free_proc, nullptr);
    char* name = name_proc(root()->fHostPane);
    ASSERT_NE(name, nullptr);
    std::string path = name;  // in the core's path form
    for (char& c : path)
        c = c == '\\' ? '/' : c == ':' ? '|' : c;
    const tova_file file =
        tovaFileOpenPeer(path.c_str(), TOVA_FILE_MODE_WRITE | TOVA_FILE_MODE_CREATE | TOVA_FILE_MODE_EXCLUSIVE);
    EXPECT_NE(file, tova_file_nil) << name;
    if (file != tova_file_nil) {
        (void)tovaFileClosePeer(file);
        (void)plat::FileDelete(name);
    }
    free_proc(root()->fHostPane, name);
}

TEST_F(ServicesTest, ThePlugInPaintShowsTheViewersIndicatorsAndSplash)
{
    TPDFViewer viewer{};
    viewer.fReady = 1;
    viewer.fPageCount = 3;
    viewer.fPageHeight = 100;
    viewer.fViewHeight = 80;
    viewer.fY = 50;
    OperatorGlue_SetPDFViewer(&viewer);
    auto splash = plat::gfx::Surface::Create(10, 10, 32);
    ASSERT_TRUE(splash);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            splash->setPixel(x, y, 0x00FF00);
    EmbedWnd_SetSplashImage(splash.get());
    int instance = 0;
    TEmbedWindowRequest request{};
    TEmbedWindow* window = EmbedWnd_Create(GetGlueBrowserWindow()->fPane, 40, 40, &instance, nullptr, &request);
    ASSERT_NE(window, nullptr);
    (void)plat::WindowShow(window->window, true);
    host.Clear();
    plat::MessageSend(window->window, plat::msg::Paint, 0, 0);
    EXPECT_EQ(host.Of(41).size(), 1u) << "the splash is reported once per paint";
    EXPECT_EQ(GetBrowserWnd()->fKeyIndicators[0], 1) << "up: the view is below the top";
    EXPECT_EQ(GetBrowserWnd()->fKeyIndicators[1], 1) << "down: pages below the view";
    EmbedWnd_SetSplashImage(nullptr);
    OperatorGlue_SetPDFViewer(nullptr);
    EmbedWnd_Dispose(window);
}

// The start hands the virtual pointer the glue's timer and cursor procedures;
// a held arrow key arms timer 8, each expiry of which steps the pointer on
// and arms it again; releasing the key leaves the idle timer.
TEST_F(ServicesTest, TimerEightStepsTheVirtualPointer)
{
    TVirtualPointer* pointer = VirtualPointer_Get(glue()->fBrowser);
    ASSERT_NE(pointer, nullptr);
    ASSERT_EQ(glue()->fPlateVPStarted, 1);
    EXPECT_EQ(pointer->fTimerProc, &Glue_PointerTimer);
    EXPECT_EQ(pointer->fTimerUser, reinterpret_cast<uintptr_t>(glue()));
    static std::vector<std::pair<int32_t, int32_t>> shown;
    shown.clear();
    VirtualPointer_SetMoveProc(pointer, [](TBrowser*, TBrowserWindow*, int32_t x, int32_t y, int32_t, int32_t) {
        shown.emplace_back(x, y);
    });
    PlateVP_SetWindowMode(glue()->fBrowser, core(), 1);
    (void)TVirtualPointer_SetPosition(pointer, core(), 20, 20);
    TUIEvent key{};
    key.fBrowser = glue()->fBrowser;
    key.fWindow = core();
    key.fKind = kUIEvent_KeyDown;
    key.fKey = 0x10028;
    EXPECT_EQ(TVirtualPointer_HandleUIEvent(pointer, &key), 0);
    EXPECT_EQ(GetGlueBrowserWindow()->fPointerTimerId, kBrowserTimer_Pointer);
    int32_t y = 0;
    ASSERT_TRUE(TVirtualPointer_Position(pointer, core(), nullptr, &y, nullptr, nullptr));
    EXPECT_EQ(y, 25) << "a page without targets: a single press steps plainly";
    for (int i = 0; i < 3; ++i)
        Pointer_TimerProc();
    EXPECT_EQ(GetGlueBrowserWindow()->fPointerTimerId, kBrowserTimer_Pointer) << "and asks for the next step";
    key.fKind = kUIEvent_KeyUp;
    EXPECT_EQ(TVirtualPointer_HandleUIEvent(pointer, &key), 0);
    EXPECT_EQ(GetGlueBrowserWindow()->fPointerTimerId, kBrowserTimer_Pointer) << "the idle timer";
    EXPECT_FALSE(shown.empty());
    EXPECT_FALSE(Glue_PointerTimer(pointer, nullptr, 50, 0)) << "no page window without the glue";
    VirtualPointer_Reset(pointer, core());
    PlateVP_SetWindowMode(glue()->fBrowser, core(), 0);
    VirtualPointer_SetMoveProc(pointer, Pointer_MoveProc);
    EndBrowser();
    fStarted = false;
    EXPECT_EQ(VirtualPointer_Get(glue()->fBrowser), nullptr) << "the end takes the pointer away";
}

TEST_F(ServicesTest, TheToolkitsScrollMovesThePaneAndItsBars)
{
    auto* hostPane = static_cast<CPane*>(TBrowserPane_HostPane(root()));
    ASSERT_NE(hostPane, nullptr);
    auto show = ToolkitWord<TPWSShowScrollBarProc>(kPWSDisplay_ShowScrollBar);
    auto set = ToolkitWord<TPWSSetScrollBarProc>(kPWSDisplay_SetScrollBar);
    auto scroll = ToolkitWord<TPWSScrollRectProc>(kPWSDisplay_ScrollRect);
    void* word = TBrowserPane_DisplayWord(root());
    show(word, kPWSScrollBar_Vertical, 1);
    set(word, kPWSScrollBar_Vertical, 10, 50, 200);
    set(word, kPWSScrollBar_Horizontal, 500, 50, 100);
    TPWSScrollBarState bars{};
    ASSERT_TRUE(TPWSToolkit_ScrollBars(root(), &bars));
    EXPECT_EQ(bars.fShown, kPWSScrollBar_Vertical);
    EXPECT_EQ(bars.fPosition[0], 50) << "a position past the end stops at total - page";
    struct Row {
        const char* name;
        int32_t dy;
        int32_t position;
    };
    const Row rows[] = {{"content up is a scroll down", -30, 40}, {"past the end", -500, 150}, {"back up", 400, 0}};
    for (const Row& row : rows) {
        const TRect area{0, 0, 40, 40};
        scroll(root(), nullptr, &area, 0, row.dy);
        ASSERT_TRUE(TPWSToolkit_ScrollBars(root(), &bars));
        EXPECT_EQ(bars.fPosition[1], row.position) << row.name;
        EXPECT_EQ(bars.fPosition[0], 50) << row.name << ": a hidden bar stays";
    }
    show(word, kPWSScrollBar_Vertical, 0);
    ASSERT_TRUE(TPWSToolkit_ScrollBars(root(), &bars));
    EXPECT_EQ(bars.fShown, 0);
}

// The bars are the pane record's: every pane keeps its own, however many
// there are, and a record made anew where one was starts without any.
TEST_F(ServicesTest, ScrollBarsGoWithTheirPaneRecord)
{
    std::vector<TBrowserPane> panes(20);
    for (size_t i = 0; i < panes.size(); ++i) {
        TPWSToolkit_ShowPaneScrollBar(&panes[i], kPWSScrollBar_Vertical, 1);
        TPWSToolkit_SetPaneScrollBar(&panes[i], kPWSScrollBar_Vertical, int32_t(i), 10, 100);
    }
    for (size_t i = 0; i < panes.size(); ++i) {
        TPWSScrollBarState bars{};
        ASSERT_TRUE(TPWSToolkit_ScrollBars(&panes[i], &bars)) << "pane " << i;
        EXPECT_EQ(bars.fPosition[1], int32_t(i)) << "pane " << i;
    }
    panes[3] = TBrowserPane{};
    TPWSScrollBarState bars{};
    EXPECT_FALSE(TPWSToolkit_ScrollBars(&panes[3], &bars));
}

// The core hands words 30 and 31 its display word of the pane (here the
// root's host pane); the window's up and down marks follow the vertical bar
// of the pane that word names, and a word naming no pane is left alone.
TEST_F(ServicesTest, TheScrollBarWordsSetTheWindowsMarksFromThePaneTheirWordNames)
{
    auto show = ToolkitWord<TPWSShowScrollBarProc>(kPWSDisplay_ShowScrollBar);
    auto set = ToolkitWord<TPWSSetScrollBarProc>(kPWSDisplay_SetScrollBar);
    void* word = TBrowserPane_DisplayWord(root());
    ASSERT_NE(word, nullptr);
    int32_t* marks = GetBrowserWnd()->fKeyIndicators;
    struct Row {
        const char* name;
        int32_t bars, position, page, total;
        int32_t up, down;
    };
    const Row rows[] = {
        {"the top of a long page", 0x100, 0, 50, 200, 0, 1},
        {"its middle", 0x100, 80, 50, 200, 1, 1},
        {"its end", 0x100, 150, 50, 200, 1, 0},
        {"a page shorter than the view", 0x100, 0, 50, 30, 0, 0},
        {"both bars", 0x180, 10, 50, 200, 1, 1},
        {"a page as long as the largest sum", 0x100, 1, INT32_MAX, INT32_MAX, 1, 0},
    };
    for (const Row& row : rows) {
        marks[0] = marks[1] = -1;
        set(word, row.bars, row.position, row.page, row.total);
        EXPECT_EQ(marks[0], row.up) << row.name;
        EXPECT_EQ(marks[1], row.down) << row.name;
    }
    set(word, 0x100, 80, 50, 200);
    set(word, 0x80, 0, 50, 30);
    EXPECT_EQ(marks[0], 1) << "the horizontal bar leaves the marks";
    EXPECT_EQ(marks[1], 1) << "the horizontal bar leaves the marks";
    show(word, 0x80, 0);
    EXPECT_EQ(marks[1], 1) << "hiding the horizontal bar leaves them too";
    int notAPane = 0;
    set(&notAPane, 0x100, 0, 50, 30);
    EXPECT_EQ(marks[1], 1) << "a word of no pane sets nothing";
    show(word, 0x100, 0);
    EXPECT_EQ(marks[0], 0) << "hiding the vertical bar clears both";
    EXPECT_EQ(marks[1], 0) << "hiding the vertical bar clears both";
}

// A page longer than the window lights its down mark; scrolling lights up
// and, at the end, clears down; a short page after it lights neither.
TEST_F(ServicesTest, ALongPagesMarksFollowItsScrollAndAShortPageLightsNone)
{
    const std::string tall = "<html><body style='margin:0'><div style='height:20000px'>long</div></body></html>";
    const std::string shortPage = "<html><body style='margin:0'>short</body></html>";
    struct Step {
        const char* name;
        const std::string* page;  // nil: scroll the page shown
        bool byPane;  // the pane's own scroll (the host's and the keys'), else its layout's
        int32_t scrollTo;
        int32_t up, down;
    };
    const Step steps[] = {
        {"a long page at its top", &tall, false, 0, 0, 1},
        {"scrolled into its middle", nullptr, false, 9000, 1, 1},
        {"scrolled to its end", nullptr, false, 20000, 1, 0},
        {"back at its top", nullptr, false, 0, 0, 1},
        {"the pane scrolled into the middle", nullptr, true, 9000, 1, 1},
        {"the pane scrolled to the end", nullptr, true, 20000, 1, 0},
        {"the pane back at the top", nullptr, true, 0, 0, 1},
        {"a short page", &shortPage, false, 0, 0, 0},
    };
    const int32_t* marks = GetBrowserWnd()->fKeyIndicators;
    for (const Step& step : steps) {
        if (step.page) {
            ASSERT_TRUE(LoadPageText(root(), step.page->c_str())) << step.name;
            for (int32_t round = 0; round < 5; ++round)
                BrowserTest_RunUntilIdle();
        } else {
            TPageLayout* layout = TBrowserPane_PageLayout(root());
            ASSERT_NE(layout, nullptr) << step.name;
            if (step.byPane)
                TBrowser_PaneScrollTo(glue()->fBrowser, root(), 0, step.scrollTo);
            else
                (void)TPageLayout_ScrollTo(layout, 0, step.scrollTo, tova_true);
        }
        EXPECT_EQ(marks[0], step.up) << step.name;
        EXPECT_EQ(marks[1], step.down) << step.name;
    }
}

TEST_F(ServicesTest, TheToolkitsScrollMovesThePanesPixels)
{
    auto* hostPane = static_cast<CPane*>(TBrowserPane_HostPane(root()));
    ASSERT_NE(hostPane, nullptr);
    if (!hostPane->fDIB)
        GTEST_SKIP() << "the pane draws directly";
    hostPane->fDIB->setPixel(5, 20, 0xFF0000);
    const TRect area{0, 0, 30, 30};
    ToolkitWord<TPWSScrollRectProc>(kPWSDisplay_ScrollRect)(root(), nullptr, &area, 0, -10);
    EXPECT_EQ(hostPane->fDIB->pixel(5, 10), 0xFF0000u);
}

// Hiding an inline frame marks its place valid in the owner; the owner's
// other invalid areas keep their paint.
TEST_F(ServicesTest, HidingAnInlineFrameValidatesItsPlaceInTheOwner)
{
    const THostRect rect{0, 0, 120, 80};
    CPane* pane = CPane_New(GetGlueBrowserWindow()->fFrame, &rect, true, 1, 32);
    ASSERT_NE(pane, nullptr);
    const TRect at{10, 10, 30, 20};
    THostWindow frame = 0;
    CPane* inner = nullptr;
    ASSERT_EQ(Win32GUI_CreateSubPane(nullptr, nullptr, pane->fWindow, &at, &frame, &inner), 1);
    Win32GUI_ShowSubPane(frame, inner, nullptr, 1);
    const plat::Rect placed = plat::WindowGetRect(frame);
    struct Row {
        const char* name;
        std::vector<plat::Rect> invalid;
    };
    const Row rows[] = {
        {"only the frame's place", {placed}},
        {"the frame's place and more", {{0, 0, 120, 80}}},
    };
    for (const Row& row : rows) {
        Win32GUI_ShowSubPane(frame, inner, nullptr, 1);
        (void)plat::WindowValidate(pane->fWindow);
        for (const plat::Rect& r : row.invalid)
            ASSERT_TRUE(plat::WindowInvalidateRect(pane->fWindow, r));
        Win32GUI_ShowSubPane(frame, inner, nullptr, 0);
        EXPECT_FALSE(plat::WindowIsVisible(frame)) << row.name;
        const std::vector<plat::Rect> region = plat::WindowInvalidRegion(pane->fWindow);
        for (const plat::Rect& r : region)
            EXPECT_FALSE(r.left < placed.right && placed.left < r.right && r.top < placed.bottom &&
                         placed.top < r.bottom)
                << row.name << ": the vacated place is valid";
        EXPECT_EQ(region.empty(), row.invalid[0] == placed) << row.name;
    }
    Win32GUI_DisposeSubPane(frame, inner);
    CPane_Delete(pane);
}

// Key indicators 0 to 4 are stored and marked for the host; any other index
// changes nothing and marks nothing.
TEST_F(ServicesTest, KeyIndicatorsOutsideZeroToFourAreIgnored)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    struct Row {
        int32_t index;
        bool stored;
    };
    for (const Row& r : {Row{5, false}, Row{6, false}, Row{-1, false}, Row{0, true}, Row{4, true}}) {
        SCOPED_TRACE(r.index);
        int32_t before[5];
        std::memcpy(before, wnd->fKeyIndicators, sizeof before);
        wnd->fKeyIndicatorDirty = 0;
        CBrowserWnd_SetKeyIndicator(r.index, 7);
        EXPECT_EQ(wnd->fKeyIndicatorDirty != 0, r.stored);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(wnd->fKeyIndicators[i], i == r.index ? 7 : before[i]) << i;
    }
}

}  // namespace

// The host draws a zoomed page at the display's magnified sizes: a page
// point, near or far, is the display's point as it is, at eight times too.
TEST_F(ServicesTest, MagnifiedCoordinatesAreTheDrawnOnes)
{
    SetMagnification(2048);
    int32_t x = 1 << 30, y = -(1 << 30);
    PLDrawMag_ToDisplayCoordinates(glue()->fBrowser, core(), &x, &y);
    EXPECT_EQ(x, 1 << 30);
    EXPECT_EQ(y, -(1 << 30));
    x = 100;
    y = -7;
    PLDrawMag_ToDisplayCoordinates(glue()->fBrowser, core(), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -7);
}
