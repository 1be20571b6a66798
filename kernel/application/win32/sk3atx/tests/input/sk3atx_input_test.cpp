// Key input and the browser window's vibration of a started kernel.
#include "sk3atx_host_test.h"

#include "platform/gfx/gfx.h"
#include "platform/loop/cursor.h"
#include "platform/loop/display.h"
#include "platform/loop/window.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "package/brek/brek_errorpages.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_upload.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "generation.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Sends keys into the browser glue and compares what comes out with tables of expected events. Key
// events are caught at the toolkit's router in gEvents, scrolls at the pane's window procedure in
// gPaneScrolls, and keys that go straight to the page in gPageKeys. These lists and the held-key
// state are global, so table loops reset what they use before a row. The vibration tests tick the
// timer by hand and read the recorded host calls, and the pointer tests compare the glue's pointer
// state with the platform cursor. History moves take effect only after the message loop has run.
struct KeyEvent {
    // 0 for a key down, 1 for a character, 2 for a key up; both recorders use the same numbers, so
    // one set of builders serves both.
    int32_t kind;
    int32_t code;
    // 0xFFFF in a down or an up, which carry no character.
    int32_t character;
    // Bit 1 is Shift and 2 is Ctrl; 16, 32 and 64 are the left, right and middle mouse buttons,
    // and 0x80000000 marks a repeated key.
    uint32_t modifiers;
    // Compares the four fields, so an event with the right key but a wrong modifier fails its row.
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Lets a failed comparison print the events readably. The code is in hex like the tables; std::dec
// then puts the stream back for the character and the modifiers.
std::ostream& operator<<(std::ostream& out, const KeyEvent& e)
{
    return out << "{" << e.kind << ", 0x" << std::hex << e.code << ", " << std::dec << e.character << ", "
               << e.modifiers << "}";
}

constexpr KeyEvent Down(int32_t code, uint32_t modifiers = 0) { return {0, code, 0xFFFF, modifiers}; }
// A character event has the fixed code 0x10000, whatever key it came from; the character itself
// tells them apart.
constexpr KeyEvent Char(int32_t character, uint32_t modifiers = 0) { return {1, 0x10000, character, modifiers}; }
constexpr KeyEvent Up(int32_t code, uint32_t modifiers = 0) { return {2, code, 0xFFFF, modifiers}; }

// Global because the recorder is a plain function that is handed no fixture.
std::vector<KeyEvent> gEvents;
std::vector<uintptr_t> gPaneScrolls;

// Takes the place of the router's handle procedure for the three key kinds, so events stop here
// and are not acted on. Answering 1 reports the event as handled.
int32_t RecordEvent(TUIEventHandler*, TUIEvent* event)
{
    // Every key event is aimed at the active window.
    EXPECT_EQ(event->fWindow, GetGlueBrowserWindow()->fCoreWindow);
    // The modifiers are stored unsigned so that the repeat bit 0x80000000 compares equal to the
    // tables' constant.
    gEvents.push_back({event->fKind, event->fKey, event->fChar, static_cast<uint32_t>(event->fModifiers)});
    return 1;
}

plat::WindowProcedure gPaneProc;  // the pane's own procedure, which the recorder passes everything on to

// Notes the scroll's word parameter and still passes the message on, so the pane behaves as
// before. The fallback serves messages that come while gPaneProc is null: it is assigned only
// after WindowSetProcedure has returned, when this procedure is already installed.
plat::LResult RecordPane(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::msg::VScroll)
        gPaneScrolls.push_back(wp);
    return gPaneProc ? gPaneProc(w, m, wp, lp) : plat::WindowDefaultProcedure(w, m, wp, lp);
}

// Records the key events that reach the glue's handling through the router
// and the scrolls the browser window sends to the active page.
class KeyInputTest : public BrowserTest {
protected:
    void SetUp() override
    {
        // Must come first: the router and the pane hooked below belong to the browser it starts.
        BrowserTest::SetUp();
        KeyState_Reset();
        TUIEventHandler* router = &GetBrowserGlue()->fUIEventHandler;
        for (int32_t kind : {kUIEvent_KeyDown, kUIEvent_KeyPress, kUIEvent_KeyUp})
            (void)TUIEventHandler_SetAcceptHandleProcs(router, kind, TUIEventHandler_DefaultAccept, RecordEvent);
        gPaneProc = plat::WindowSetProcedure(GetGlueBrowserWindow()->fPane, RecordPane);
        // Last, so that nothing recorded while the hooks went in counts for the test.
        Clear();
    }
    void TearDown() override
    {
        // Held keys are kept outside the fixture; a Shift left down would change the codes and
        // modifiers of a later test.
        KeyState_Reset();
        BrowserTest::TearDown();
    }
    void Clear()
    {
        gEvents.clear();
        gPaneScrolls.clear();
    }
    TBrowserWindow* Core() { return GetGlueBrowserWindow()->fCoreWindow; }
    // Started frames under the core window's root pane, which holds them as
    // a frameset or, without `frameset`, as a page holding inline frames.
    std::vector<TBrowserPane*> Frames(int32_t count, bool frameset)
    {
        // The root must carry the started flag, and the frameset flag where asked for, before
        // frames are added under it. Those flags make the arrow keys treat the frames as split
        // frames or as part of a page.
        TBrowserPane* root = &Core()->fRootPane;
        TBrowserPane_ChangeFlags(root, TOVA_PANE_STARTED | (frameset ? TOVA_PANE_FRAMESET : 0u), 0);
        std::vector<TBrowserPane*> frames;
        for (int32_t i = 0; i < count; ++i) {
            TBrowserPane* frame = nullptr;
            // A frame that can't be made ends the loop and leaves the list short, so callers check
            // its size before they index it.
            EXPECT_EQ(TBrowserPane_NewFrame(root, tova_true, &frame), 0);
            if (!frame)
                break;
            // An inline frame is marked as the root of its own frame tree; a frameset's frame
            // carries the started flag alone.
            TBrowserPane_ChangeFlags(frame, TOVA_PANE_STARTED | (frameset ? 0u : TOVA_PANE_IFRAMEROOT), 0);
            frames.push_back(frame);
        }
        return frames;
    }
};

// Checks the three key translations side by side. In these rows the animation code equals the key
// code of the adjusted key: 51 with Shift is adjusted to 83, and 83 has the code 0x10208, while
// Glue_KeyCode of 51 stays 0x10033 with or without Shift.
TEST(KeyTables, CodesAdjustmentsAndAnimationKeys)
{
    struct Row {
        int32_t key;
        bool shift;
        int32_t code;       // Glue_KeyCode
        int32_t adjusted;   // Glue_AdjustKey
        int32_t animation;  // Glue_AnimationKeyCode
    };
    // Many codes are 0x10000 plus the key, such as 40 giving 0x10028. Exceptions have codes of
    // their own, such as 13 giving 0x1000A and 65 giving 0x10097, and a key without a code gives
    // the bare 0x10000.
    const Row rows[] = {
        {40, false, 0x10028, 40, 0x10028},   {13, false, 0x1000A, 13, 0x1000A},
        {51, false, 0x10033, 51, 0x10033},   {51, true, 0x10033, 83, 0x10208},
        {186, true, 0x10000, 65, 0x10097},   {186, false, 0x10000, 186, 0x10000},
        {65, false, 0x10097, 65, 0x10097},   {83, false, 0x10208, 83, 0x10208},
        {103, false, 0x10067, 55, 0x10037},  {106, false, 0x10000 + 106, 65, 0x10097},
        {44, false, 0x1009A, 44, 0x1009A},   {46, false, 0x1007F, 46, 0x1007F},
        {160, false, 0x10010, 160, 0x10010}, {163, false, 0x10011, 163, 0x10011},
        {165, false, 0x10012, 165, 0x10012}, {145, false, 0x10091, 145, 0x10091},
        {146, false, 0x10000, 146, 0x10000}, {41, false, 0x10000, 41, 0x10000},
    };
    for (const Row& row : rows) {
        // The Shift of one row would otherwise still be down in the next: 186 gives 65 with it and
        // stays 186 without.
        KeyState_Reset();
        if (row.shift)
            KeyState_OnKey(161, true);  // the right Shift counts as well
        EXPECT_EQ(Glue_KeyCode(row.key), row.code) << row.key;
        EXPECT_EQ(Glue_AdjustKey(row.key), row.adjusted) << row.key << " shift " << row.shift;
        EXPECT_EQ(Glue_AnimationKeyCode(row.key), row.animation) << row.key << " shift " << row.shift;
    }
    KeyState_Reset();
    KeyState_OnKey(16, true);
    KeyState_OnKey(17, true);
    // Posted to no window at all, yet the button counts as held for the modifiers below.
    plat::DisplayPostPointer(plat::kNoWindow, 0, 0, plat::msg::LButtonDown, 1);
    EXPECT_EQ(Glue_Modifiers(), 1u | 2u | 16u);
    // The flag 0x4000 marks a repeat and adds 0x80000000 to the modifiers that are held anyway.
    EXPECT_EQ(Glue_KeyModifiers(0x4000), 0x80000000u | 1u | 2u | 16u);
    plat::DisplayPostPointer(plat::kNoWindow, 0, 0, plat::msg::LButtonUp, 0);
    KeyState_Reset();
    // With the button released and the keys reset, nothing is left over for the next test.
    EXPECT_EQ(Glue_KeyModifiers(0), 0u);
}

// The buttons are the pointer's as its presses and releases came, pressed
// in any window: each sets its own bit until it is let go.
TEST(KeyTables, MouseButtonsHeldDown)
{
    KeyState_Reset();
    // Starts with no button held, since the first row expects its own bit alone.
    plat::CursorReset();
    struct Row {
        plat::MessageId message;
        uint32_t modifiers;  // afterwards
    };
    // The rows are one sequence, not separate cases: left, right and middle down add up to 16, 48
    // and 112, then letting left go leaves 96. A double click counts as a press, and a plain move
    // changes nothing. Reordering the rows changes the expected values.
    const Row rows[] = {
        {plat::msg::LButtonDown, 16u},       {plat::msg::RButtonDown, 16u | 32u},
        {plat::msg::MButtonDown, 16u | 32u | 64u}, {plat::msg::LButtonUp, 32u | 64u},
        {plat::msg::MButtonUp, 32u},         {plat::msg::LButtonDoubleClick, 16u | 32u},
        {plat::msg::RButtonUp, 16u},         {plat::msg::MouseMove, 16u},
        {plat::msg::LButtonUp, 0u},
    };
    for (const Row& row : rows) {
        plat::DisplayPostPointer(plat::kNoWindow, 0, 0, row.message, 0);
        EXPECT_EQ(Glue_Modifiers(), row.modifiers) << std::hex << row.message;
    }
    plat::CursorReset();
}

TEST_F(KeyInputTest, KeyDownOnAPage)
{
    struct Row {
        const char* name;
        bool shift;
        int32_t key;
        int32_t flags;
        // The scroll to make: 1 for a line down, 0 for a line up, 0xFFFF for none.
        // HandsetKeysThroughTheWindow sees the same 1 and 0 arrive at the pane.
        int32_t result;
        std::vector<KeyEvent> events;
    };
    // Arrows give a down event alone, while a key with a character gives a down and then the
    // character. Shift and 3 is first adjusted from 51 to 83, so both events speak of 83, yet both
    // still carry the Shift bit. Pad key 103 becomes 55 in the same way. Escape and F6 leave no
    // event here.
    const Row rows[] = {
        {"down scrolls", false, 40, 0, 1, {Down(0x10028)}},
        {"up scrolls", false, 38, 0, 0, {Down(0x10026)}},
        {"left", false, 37, 0, 0xFFFF, {Down(0x10025)}},
        {"shift 3 is hash", true, 51, 0, 0xFFFF, {Down(0x10208, 1), Char(83, 1)}},
        {"numeric pad 7", false, 103, 0, 0xFFFF, {Down(0x10037), Char(55)}},
        {"asterisk key", false, 65, 0, 0xFFFF, {Down(0x10097), Char(65)}},
        {"enter", false, 13, 0, 0xFFFF, {Down(0x1000A), Char(13)}},
        {"repeated digit", false, 50, 0x4000, 0xFFFF, {Down(0x10032, 0x80000000u), Char(50, 0x80000000u)}},
        {"escape", false, 27, 0, 0xFFFF, {}},
        {"F6", false, 117, 0, 0xFFFF, {}},
    };
    for (const Row& row : rows) {
        Clear();
        KeyState_Reset();
        if (row.shift)
            KeyState_OnKey(16, true);
        EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), row.key, 1, row.flags), row.result) << row.name;
        // The whole list is compared, so an extra, missing or swapped event fails as well.
        EXPECT_EQ(gEvents, row.events) << row.name;
    }
}

// Through the window: the handset keys of SendButtonAction reach the glue,
// and the down key also scrolls the page one line.
TEST_F(KeyInputTest, HandsetKeysThroughTheWindow)
{
    struct Row {
        int32_t button;
        std::vector<KeyEvent> events;
        std::vector<uintptr_t> scrolls;
    };
    // Button 11 gives the hash without the Shift bit, unlike Shift and 3 on a keyboard. Button 18
    // reaches the page as a key but scrolls nothing.
    const Row rows[] = {
        {15, {Down(0x10028)}, {1}},
        {14, {Down(0x10026)}, {0}},
        {11, {Down(0x10208), Char(83)}, {}},
        {10, {Down(0x10097), Char(65)}, {}},
        {7, {Down(0x10037), Char(55)}, {}},
        {12, {Down(0x1000A), Char(13)}, {}},
        {18, {Down(0x10021)}, {}},
    };
    for (const Row& row : rows) {
        Clear();
        EXPECT_EQ(SendButtonAction(row.button), 0) << row.button;
        EXPECT_EQ(gEvents, row.events) << row.button;
        // An empty list matters too: a key that isn't up or down must not move the page.
        EXPECT_EQ(gPaneScrolls, row.scrolls) << row.button;
    }
}

TEST_F(KeyInputTest, EscapeGoesToTheParentFrameUnlessRepeated)
{
    const std::vector<TBrowserPane*> frames = Frames(1, false);
    ASSERT_EQ(frames.size(), 1u);
    // The focus has to start in the inline frame, since escape is to move it from there to the
    // parent.
    TBrowserWindow_ChangeFocus(Core(), frames[0], nullptr, 0, 0, 0);
    // A repeated and a fresh escape give the same answer, so the focus checked after each is what
    // tells them apart.
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 27, 1, 0x4000), 0xFFFF);
    EXPECT_EQ(TBrowserWindow_FocusedPane(Core()), frames[0]);
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 27, 1, 0), 0xFFFF);
    EXPECT_EQ(TBrowserWindow_FocusedPane(Core()), &Core()->fRootPane);
}

// The frame the arrows' focus is in shows the focus frame once the core has
// stepped, the frame it left none, and a frame chosen to show alone none.
TEST_F(KeyInputTest, TheFrameTheFocusIsInShowsTheFocusFrame)
{
    // The address below can't be loaded, and an error page would replace the page that the frames
    // are hung under.
    BrekErrorPages_Stop(OperatorGlue_Get());
    SetLocation("http://a.invalid/");
    BrowserTest_RunUntilIdle();
    TBrowserWindow* core = Core();
    const std::vector<TBrowserPane*> frames = Frames(2, true);
    ASSERT_EQ(frames.size(), 2u);
    for (int32_t i = 0; i < 2; ++i) {
        const auto* drawing = static_cast<const CPane*>(TBrowserPane_HostPane(frames[size_t(i)]));
        ASSERT_NE(drawing, nullptr);
        // The frames cover rows 0 to 50 and 60 to 110; the gap keeps the edge of one from being
        // taken for that of the other.
        const THostRect place{0, 60 * i, 100, 60 * i + 50};
        HostWnd_SetRect(drawing->fWindow, &place);
        HostWnd_Show(drawing->fWindow, true);
    }
    // The blue of the frame's left edge, halfway down it.
    const auto marked = [](TBrowserPane* frame) {
        const auto* drawing = static_cast<const CPane*>(TBrowserPane_HostPane(frame));
        plat::gfx::Surface* surface = plat::gfx::WindowSurface(drawing->fWindow);
        // The frame's place within the surface, so the pixel read is counted from the frame's own
        // corner.
        const plat::Rect at = plat::gfx::WindowSurfaceRect(drawing->fWindow);
        // Row 25 is half of the 50 rows given to the frame above. A frame without a surface counts
        // as unmarked.
        return surface && surface->pixel(at.left, at.top + 25) == 0x0000FF;
    };
    // One run of keys: each step starts from the focus the step before it left.
    const struct {
        const char* name;
        int32_t key;
        bool first, second;
    } steps[] = {
        {"down to the first frame", 40, true, false},
        {"down to the second", 40, false, true},
        {"the second chosen, shown alone", 13, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), step.key, 1, 0), 0xFFFF);
        BrowserTest_RunUntilIdle();
        EXPECT_EQ(marked(frames[0]), step.first);
        EXPECT_EQ(marked(frames[1]), step.second);
    }
    // Leaves the window without a chosen frame.
    TBrowser_WindowSelectPane(GetGlueBrowser(), core, nullptr);
}

// Split frames without a chosen frame: the arrows choose one and nothing
// scrolls; enter selects it; F6 and F7 then leave the selection, F7 also
// going forward in the history.
TEST_F(KeyInputTest, FramesAndHistoryKeys)
{
    // The frames are made by hand over loads that fail: no error page may
    // take their place.
    BrekErrorPages_Stop(OperatorGlue_Get());
    SetLocation("http://a.invalid/");
    BrowserTest_RunUntilIdle();
    SetLocation("http://b.invalid/");
    BrowserTest_RunUntilIdle();
    // Goes back from the second address to the first, so that there is an entry ahead for F7 to go
    // to later.
    ASSERT_EQ(JumpHistory(-1), 0);
    BrowserTest_RunUntilIdle();
    TBrowserWindow* core = Core();
    const std::vector<TBrowserPane*> frames = Frames(3, true);
    ASSERT_EQ(frames.size(), 3u);
    Clear();

    // With no frame focused yet, up starts at the last of the three; down from there wraps round
    // to the first.
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 38, 1, 0), 0xFFFF);
    EXPECT_EQ(TBrowserWindow_FocusedPane(core), frames[2]);
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 40, 1, 0), 0xFFFF);
    EXPECT_EQ(TBrowserWindow_FocusedPane(core), frames[0]);
    // The arrows that moved between frames were used up by the glue and did not reach the page as
    // keys.
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 13, 1, 0), 0xFFFF);
    ASSERT_EQ(core->fSelectedPane, frames[0]) << "enter chooses the focused frame";
    EXPECT_EQ(OperatorPane_Selected(), frames[0]) << "the display heard of the choice";

    // In VP mode the frame move also brings the pointer to the frame's centre.
    PlateVP_SetWindowMode(GetGlueBrowser(), core, 1);
    TGluePointerState& pointer = GetBrowserGlue()->fPointer;
    // Cleared after the mode change, because switching the pointer on counts as a move itself;
    // fMoves below then counts the key's move alone.
    pointer = TGluePointerState{};
    // The choice has to go first: with a chosen frame the arrow would be a key of that frame's
    // page and move no focus.
    TBrowser_WindowSelectPane(GetGlueBrowser(), core, nullptr);
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 39, 1, 0), 0xFFFF);
    // The frame is drawn in a host pane of its own: the pointer aims at its centre.
    const auto* drawing = static_cast<const CPane*>(TBrowserPane_HostPane(TBrowserWindow_FocusedPane(core)));
    ASSERT_NE(drawing, nullptr);
    const THostRect pane = HostWnd_ScreenRect(drawing->fWindow);
    EXPECT_EQ(pointer.fMoves, 1);
    // Screen coordinates: a pane from 100 to 300 puts the pointer at 200.
    EXPECT_EQ(pointer.fScreenX, (pane.fLeft + pane.fRight) / 2);
    EXPECT_EQ(pointer.fScreenY, (pane.fTop + pane.fBottom) / 2);
    PlateVP_SetWindowMode(GetGlueBrowser(), core, 0);
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 13, 1, 0), 0xFFFF);
    ASSERT_NE(core->fSelectedPane, nullptr);

    // Kept to tell the two uses of F6 apart: with a frame chosen it leaves the index alone,
    // without one it goes back.
    const int32_t index = core->fHistory.fCurrentIndex;
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 117, 1, 0), 0xFFFF);
    EXPECT_EQ(core->fSelectedPane, nullptr);
    EXPECT_EQ(OperatorPane_Selected(), nullptr) << "the display heard the choice was left";
    EXPECT_EQ(core->fHistory.fCurrentIndex, index) << "F6 only leaves the selection";

    // F6 dropped the choice, so a frame is chosen again to show that F7 drops it too.
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 13, 1, 0), 0xFFFF);
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 118, 1, 0), 0xFFFF);
    // The selection is gone at once, before the loop has run; the history index is checked only
    // after it.
    EXPECT_EQ(core->fSelectedPane, nullptr);
    // The window moves once the step's page arrives.
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(core->fHistory.fCurrentIndex, index + 1) << "F7 leaves the selection and goes forward";

    // The whole window is no frame to choose; with a chosen frame (one of the
    // page the history move brought) the arrows are keys of the page again.
    EXPECT_EQ(TBrowser_WindowSelectPane(GetGlueBrowser(), core, &core->fRootPane), 0);
    EXPECT_EQ(core->fSelectedPane, nullptr);
    // The page has changed since `frames` was filled, so a new frame is made instead of using
    // those pointers again.
    const std::vector<TBrowserPane*> later = Frames(1, true);
    ASSERT_EQ(later.size(), 1u);
    ASSERT_EQ(TBrowser_WindowSelectPane(GetGlueBrowser(), core, later[0]), 1);
    Clear();
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 40, 1, 0), 1);
    EXPECT_EQ(gEvents, (std::vector<KeyEvent>{Down(0x10028)}));
    // Without one, F6 goes back.
    ASSERT_EQ(TBrowser_WindowSelectPane(GetGlueBrowser(), core, nullptr), 1);
    // Takes the index from index + 1, where F7 left it, back to index.
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 117, 1, 0), 0xFFFF);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(core->fHistory.fCurrentIndex, index);
}

TEST_F(KeyInputTest, KeyUp)
{
    struct Row {
        int32_t key;
        bool shift;
        std::vector<KeyEvent> events;
    };
    // Some keys give no release at all, and enter and down give none while Shift is held. The
    // release of 51 with Shift has the unadjusted code 0x10033, though its press is reported as
    // 0x10208.
    const Row rows[] = {
        {9, false, {}},  {27, false, {}}, {33, false, {}},
        {34, false, {}}, {35, false, {}}, {36, false, {}},
        {13, false, {Up(0x1000A)}},       {13, true, {}},
        {40, false, {Up(0x10028)}},       {40, true, {}},
        {65, false, {Up(0x10097)}},       {51, true, {Up(0x10033, 1)}},
    };
    for (const Row& row : rows) {
        Clear();
        KeyState_Reset();
        if (row.shift)
            KeyState_OnKey(160, true);
        // Returns nothing, so the recorded events are the whole evidence.
        CBrowserGlue_KeyUp(GetBrowserGlue(), row.key, 1, 0);
        EXPECT_EQ(gEvents, row.events) << row.key << " shift " << row.shift;
    }
}

// A vector-animation page gets the animation codes and no key characters;
// in display mode 2 it gets no keys at all; F6 and F7 keep their meaning.
TEST_F(KeyInputTest, AnimationPage)
{
    // Setting the content type on the root pane is enough for the glue to treat it as such a page;
    // no animation has to be loaded.
    TBrowserPane_SetContentType(&Core()->fRootPane, 45);
    struct Row {
        int32_t mode;
        int32_t key;
        bool up;
        std::vector<KeyEvent> events;
    };
    // In mode 1 key 65 gives its down event but not the character that follows it on an ordinary
    // page. Key 99 is adjusted to 51 first and so arrives as 0x10033.
    const Row rows[] = {
        {1, 65, false, {Down(0x10097)}}, {1, 99, false, {Down(0x10033)}}, {1, 40, false, {Down(0x10028)}},
        {1, 65, true, {Up(0x10097)}},    {2, 65, false, {}},              {2, 65, true, {}},
    };
    for (const Row& row : rows) {
        Clear();
        (void)SetFlashDispMode(row.mode);
        if (row.up)
            CBrowserGlue_KeyUp(GetBrowserGlue(), row.key, 1, 0);
        else
            EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), row.key, 1, 0), 0xFFFF) << row.key;
        // A key down answers 0xFFFF in both modes, so only this list shows that mode 2 holds the
        // keys back.
        EXPECT_EQ(gEvents, row.events) << row.mode << " " << row.key << " up " << row.up;
    }
    (void)SetFlashDispMode(1);
}

// ---- Vibration -----------------------------------------------------------------------------

class VibrationTest : public BrowserTest {
protected:
    // The first argument of each recorded call to host slot 23, in order: "1" switches the
    // vibration on and "0" switches it off.
    std::vector<std::string> Vibrations()
    {
        std::vector<std::string> out;
        for (const HostCall& call : host.Of(23))
            out.push_back(call.args[0]);
        return out;
    }
    // One tick of timer 3, as the window gets it.
    void Tick() { (void)HostWnd_Send(GetBrowserWnd()->fWindow, plat::msg::Timer, kBrowserTimer_Vibration, 0); }
};

TEST_F(VibrationTest, OnAndOffPhases)
{
    struct Row {
        int32_t count;
        std::vector<std::string> slots;  // slot 23 after the start and each tick
    };
    // Starting sends the first "1" and each tick goes to the next phase: a count of 2 runs on,
    // off, on, off. A count of 0 runs once, just like 1.
    const Row rows[] = {
        {1, {"1", "0"}},
        {2, {"1", "0", "1", "0"}},
        {0, {"1", "0"}},
    };
    for (const Row& row : rows) {
        host.Clear();
        CBrowserWnd_StartVibration(100, 50, row.count);
        // The longest run needs three ticks after its start; the ticks beyond that show that a
        // finished run sends nothing more.
        for (int i = 0; i < 6; ++i)
            Tick();
        EXPECT_EQ(Vibrations(), row.slots) << row.count;
        // A finished run may leave the count at zero or below, so code that reads it can't test
        // for zero alone.
        EXPECT_LE(GetBrowserWnd()->fVibrationCount, 0) << row.count;
    }
}

TEST_F(VibrationTest, NewRequestReplacesAndStopClears)
{
    CBrowserWnd_StartVibration(100, 50, 3);
    Tick();  // off phase
    // Asked for in the middle of the old run: its remaining count is dropped, not added, so 1 is
    // left and not 3 or 4.
    CBrowserWnd_StartVibration(200, 70, 1);
    CBrowserWnd* wnd = GetBrowserWnd();
    EXPECT_EQ(wnd->fVibrationOn, 200);
    EXPECT_EQ(wnd->fVibrationOff, 70);
    EXPECT_EQ(wnd->fVibrationCount, 1);
    EXPECT_EQ(wnd->fVibrationFlag, 1);
    // Drops the calls of both starts, so that the single "0" below is known to come from the stop.
    host.Clear();
    CBrowserWnd_StopVibration();
    EXPECT_EQ(Vibrations(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(wnd->fVibrationOn + wnd->fVibrationOff + wnd->fVibrationCount + wnd->fVibrationFlag, 0);
    // The timer went with the stop: a stray tick only ends the (empty) run.
    host.Clear();
    Tick();
    EXPECT_TRUE(Vibrations().empty());
}

TEST_F(VibrationTest, KeyTargetIsKeptDuringCapture)
{
    CBrowserWnd* wnd = GetBrowserWnd();
    const THostWindow pane = GetGlueBrowserWindow()->fPane;
    CBrowserWnd_SetKeyTarget(pane);
    EXPECT_EQ(wnd->fKeyTarget, pane);
    // While fCaptureKind is not 0 the clear does nothing and the target stays. It isn't remembered
    // either: the clear has to be called again once the capture is over.
    GetBrowserGlue()->fCaptureKind = 1;
    CBrowserWnd_ClearKeyTarget();
    EXPECT_EQ(wnd->fKeyTarget, pane);
    GetBrowserGlue()->fCaptureKind = 0;
    CBrowserWnd_ClearKeyTarget();
    EXPECT_EQ(wnd->fKeyTarget, 0u);
}

// The pointer of a page window in VP mode drives the platform cursor, and
// only when something changed.
TEST_F(VibrationTest, PointerMoves)
{
    TBrowser* browser = GetGlueBrowser();
    TBrowserWindow* core = GetGlueBrowserWindow()->fCoreWindow;
    // A reference to the glue's own state, so the resets below change what the next pointer report
    // is compared with.
    TGluePointerState& pointer = GetBrowserGlue()->fPointer;
    pointer = TGluePointerState{};
    const int32_t* cursors = GetBrowserGlue()->fCursors;
    const THostRect pane = HostWnd_ScreenRect(GetGlueBrowserWindow()->fPane);
    // The setting goes through a preference set that is filled, handed to the browser and then
    // finalized. The lambda must return nothing, since a failed ASSERT leaves it with a bare
    // return.
    auto magnify = [browser](int32_t value) {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_Magnification, value));
        TBrowser_SetPref(browser, &set);
        TBrowserPrefSet_Finalize(&set);
    };
    magnify(256);  // the start's zoom may magnify
    Pointer_MoveProc(browser, core, 10, 20, 0, 1);
    EXPECT_EQ(pointer.fMoves, 0) << "not in VP mode";
    PlateVP_SetWindowMode(browser, core, 1);
    EXPECT_EQ(pointer.fMoves, 1) << "switching the pointer on shows it";
    pointer = TGluePointerState{};
    (void)plat::CursorShow(true);
    // These values equal the zeroed state field by field, so comparing them alone would find no
    // change and leave the cursor showing.
    Pointer_MoveProc(browser, core, 0, 0, 0, 0);
    EXPECT_FALSE(plat::CursorIsShown()) << "a first report hides the cursor, even at the origin with shape 0";
    pointer = TGluePointerState{};
    struct Row {
        const char* name;
        int32_t x, y, shape, visible;
        // Counted over the whole table, not per row: an unchanged report leaves it at 1, and the
        // next change makes it 2.
        int32_t moves;
        int32_t cursor;
        int32_t hidden;
    };
    // Each row is compared with the state the row before it left. Shape 5 has no cursor, but x
    // goes from 10 to 11, so the move counts while cursors[2] stays. Hiding is a change of its own
    // and keeps the position.
    const Row rows[] = {
        {"first move", 10, 20, 0, 1, 1, cursors[0], 0},
        {"unchanged", 10, 20, 0, 1, 1, cursors[0], 0},
        {"wait shape", 10, 20, 13, 1, 2, cursors[2], 0},
        {"unknown shape keeps the cursor", 11, 20, 5, 1, 3, cursors[2], 0},
        {"hidden", 11, 20, 5, 0, 4, cursors[2], 1},
    };
    for (const Row& row : rows) {
        Pointer_MoveProc(browser, core, row.x, row.y, row.shape, row.visible);
        EXPECT_EQ(pointer.fMoves, row.moves) << row.name;
        EXPECT_EQ(pointer.fCursor, row.cursor) << row.name;
        EXPECT_EQ(pointer.fCursorHidden, row.hidden) << row.name;
        // Reports are relative to the pane: x 10 lands 10 to the right of the pane's left edge on
        // the screen.
        EXPECT_EQ(pointer.fScreenX, pane.fLeft + row.x) << row.name;
        EXPECT_EQ(pointer.fScreenY, pane.fTop + row.y) << row.name;
        // The platform cursor goes along.
        EXPECT_EQ(plat::CursorPosition(), (plat::CursorPoint{pointer.fScreenX, pointer.fScreenY})) << row.name;
        EXPECT_EQ(plat::CursorIsShown(), row.hidden == 0) << row.name;
        EXPECT_EQ(plat::CursorGet(), row.cursor) << row.name;
    }
    // A zoomed page is drawn by the host at the display's magnified sizes:
    // the pointer's point is where the page shows it, at any zoom.
    for (const int32_t zoom : {512, 64}) {
        magnify(zoom);
        // The height depends on the zoom, 532 and then 84, so both rounds are real moves. The
        // expected point adds the same numbers unscaled.
        Pointer_MoveProc(browser, core, 12, 20 + zoom, 0, 1);
        EXPECT_EQ(plat::CursorPosition(), (plat::CursorPoint{pane.fLeft + 12, pane.fTop + 20 + zoom})) << zoom;
    }
    plat::CursorReset();
    PlateVP_SetWindowMode(browser, core, 0);
    // Called without arguments: the answer comes from the window mode alone, 0 when it is off and
    // 2 in mode 2.
    EXPECT_EQ(Pointer_DisplayProc(nullptr, nullptr, nullptr), 0);
    PlateVP_SetWindowMode(browser, core, 2);
    EXPECT_EQ(Pointer_DisplayProc(nullptr, nullptr, nullptr), 2) << "VP mode answers for the display";
    PlateVP_SetWindowMode(browser, core, 0);
}

TEST(PointerShapes, CursorsAndNames)
{
    struct Row {
        int32_t shape;
        const char* name;  // none: the cursor is left as it is
        int32_t cursor;
    };
    const int32_t* cursors = GetBrowserGlue()->fCursors;
    // The line break at the end of some names is part of the name and is compared with it. Several
    // shapes share a cursor, as 2, 31 and 46 do.
    const Row rows[] = {
        {0, "DEFAULT\n", cursors[0]},      {2, "POINTER\n", cursors[1]},     {13, "WAIT", cursors[2]},
        {31, "HAND", cursors[1]},          {45, "FLASH_DEFAULT\n", cursors[0]},
        {46, "FLASH_BUTTON\n", cursors[1]}, {47, "FLASH_TEXT\n", cursors[0]}, {5, nullptr, 0},
    };
    for (const Row& row : rows) {
        // Starts as a real string so that the null expected for shape 5 must have been written by
        // the call.
        const char* name = "unset";
        EXPECT_EQ(Pointer_CursorFor(row.shape, &name), row.cursor) << row.shape;
        if (row.name)
            EXPECT_STREQ(name, row.name) << row.shape;
        else
            EXPECT_EQ(name, nullptr) << row.shape;
    }
}

// The handsets whose host has no widget toolkit hand the keys straight to the
// window: what reaches the page is recorded at the page's own events.
std::vector<KeyEvent> gPageKeys;

// Turns the page's event types into the kinds 0 to 2 that the router's recorder uses. Other
// events, such as those of the mouse, give -1 and are left out.
int32_t RecordPageKey(void*, TPageEventBag*, TPageEvent* event, uintptr_t, uintptr_t)
{
    const int32_t kind = event->fType == TOVA_PAGEEVENT_TYPEID_KEYUP     ? 2
                         : event->fType == TOVA_PAGEEVENT_TYPEID_KEYPRESS ? 1
                         : event->fType == TOVA_PAGEEVENT_TYPEID_KEYDOWN  ? 0
                                                                          : -1;
    if (kind >= 0)
        gPageKeys.push_back({kind, event->fKeyCode, event->fChar, static_cast<uint32_t>(event->fModifiers)});
    return 0;
}

// Runs the key tests as on a handset whose host passes input directly. SetUp swaps in a changed
// generation and a page event hook on top of the base fixture's recorders, so a test can also show
// that the router stayed silent. TearDown undoes both while the browser is still there.
class DirectKeyInputTest : public KeyInputTest {
protected:
    void SetUp() override
    {
        KeyInputTest::SetUp();
        // A copy of the current generation with one field changed, so that everything else behaves
        // as in the other tests.
        fGeneration = Kernel_Generation();
        fGeneration.fHostInputDirect = true;
        fStandIn.emplace(fGeneration);
        // The old hook and its user pointer are fetched together, as both are needed to put it
        // back.
        fSavedHook = TBrowser_PageEventHook(GetGlueBrowser(), &fSavedUser);
        TBrowser_SetPageEventHook(GetGlueBrowser(), RecordPageKey, nullptr);
        gPageKeys.clear();
    }
    void TearDown() override
    {
        TBrowser_SetPageEventHook(GetGlueBrowser(), fSavedHook, fSavedUser);
        fStandIn.reset();
        KeyInputTest::TearDown();
    }
    TKernelGeneration fGeneration{};
    // Optional, so that it can be made in SetUp once the generation is ready and ended in TearDown
    // at a chosen moment.
    std::optional<TKernelGenerationStandIn> fStandIn;
    TPageEventHookProc fSavedHook = nullptr;
    void* fSavedUser = nullptr;
};

TEST_F(DirectKeyInputTest, KeysGoStraightToTheWindow)
{
    // One press of enter gives both events at once, a key press with character 10 and then a
    // release. That is why the real release of enter adds nothing.
    const KeyEvent actionPress{1, 0x1000A, 10, 0}, actionRelease{2, 0x1000A, 0xFFFF, 0};
    struct Row {
        const char* name;
        bool down;
        bool shift;
        int32_t key;
        int32_t flags;
        int32_t result;  // of a key down
        std::vector<KeyEvent> keys;
    };
    // Letters aren't translated here: 65 arrives as 0x10000 + 65 = 0x10041, not as the 0x10097 the
    // router gets. A held digit comes without the repeat bit and without a character. Up and down
    // show only in the result, as the scroll to make.
    const Row rows[] = {
        {"enter is the key action", true, false, 13, 0, 0xFFFF, {actionPress, actionRelease}},
        {"a held enter is nothing", true, false, 13, 0x4000, 0xFFFF, {}},
        {"up scrolls up", true, false, 38, 0, 0, {}},
        {"down scrolls down", true, false, 40, 0, 1, {}},
        {"a letter goes as itself", true, false, 65, 0, 0xFFFF, {Down(0x10041)}},
        {"a held digit too", true, false, 50, 0x4000, 0xFFFF, {Down(0x10032)}},
        {"a letter's release", false, false, 65, 0, 0, {Up(0x10041)}},
        {"enter's release is nothing", false, false, 13, 0, 0, {}},
        {"the arrows' releases are nothing", false, false, 40, 0, 0, {}},
        {"left's release goes without shift", false, false, 37, 0, 0, {Up(0x10025)}},
        {"left's release is nothing with shift", false, true, 37, 0, 0, {}},
        {"tab's release is nothing", false, false, 9, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Clear();
        gPageKeys.clear();
        KeyState_Reset();
        if (row.shift)
            KeyState_OnKey(16, true);
        if (row.down)
            EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), row.key, 1, row.flags), row.result);
        else
            CBrowserGlue_KeyUp(GetBrowserGlue(), row.key, 1, row.flags);
        EXPECT_EQ(gPageKeys, row.keys);
        // The router's recorder is still in place from the base fixture, so an empty list means
        // the keys really took the other way.
        EXPECT_TRUE(gEvents.empty()) << "nothing goes through the toolkit's router";
    }
}

// Enter is the page's only while the active window is the one open.
TEST_F(DirectKeyInputTest, EnterIsNothingWhileAnotherWindowIsOpen)
{
    CBrowserGlue* glue = GetBrowserGlue();
    // Makes sure that the list has room for one more before the test writes to it directly.
    ASSERT_LT(glue->fWindowCount, kGlueWindow_MaxListed);
    CGlueWindow other{};
    glue->fWindows[glue->fWindowCount++] = &other;
    EXPECT_EQ(CBrowserGlue_KeyDown(glue, 13, 1, 0), 0xFFFF);
    // Taken out before anything else: the entry points to a local variable, and the second enter
    // must find the window alone.
    glue->fWindows[--glue->fWindowCount] = nullptr;
    EXPECT_TRUE(gPageKeys.empty());
    EXPECT_EQ(CBrowserGlue_KeyDown(glue, 13, 1, 0), 0xFFFF);
    // Two events for one key: the press and release of the key action.
    EXPECT_EQ(gPageKeys.size(), 2u) << "the window alone again: the key action";
}

TEST_F(DirectKeyInputTest, LeftAndRightMoveInTheHistoryExceptOnADocumentViewer)
{
    BrekErrorPages_Stop(OperatorGlue_Get());
    SetLocation("http://a.invalid/");
    BrowserTest_RunUntilIdle();
    SetLocation("http://b.invalid/");
    BrowserTest_RunUntilIdle();
    TBrowserWindow* core = Core();
    const int32_t index = core->fHistory.fCurrentIndex;
    // Left needs an earlier entry to go back to; at index 0 the test would prove nothing.
    ASSERT_GE(index, 1);

    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 37, 1, 0), 0xFFFF);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(core->fHistory.fCurrentIndex, index - 1) << "left goes back";
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 39, 1, 0), 0xFFFF);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(core->fHistory.fCurrentIndex, index) << "right goes forward";

    // Changes only the type of the shown page, so the same key at the same place in the history
    // now has the other outcome.
    TBrowserPane_SetContentType(&core->fRootPane, TOVA_MIMEID_PDF);
    EXPECT_EQ(CBrowserGlue_KeyDown(GetBrowserGlue(), 37, 1, 0), 0xFFFF);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(core->fHistory.fCurrentIndex, index) << "a document viewer's page stays";
    // Covers the three presses of the test: moving in the history uses the key up, and on the
    // document viewer it isn't passed to the page either.
    EXPECT_TRUE(gPageKeys.empty());
}

}  // namespace
