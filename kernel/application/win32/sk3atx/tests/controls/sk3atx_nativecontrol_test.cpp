// The display record's native form-control words over a started browser.
#include "sk3atx_host_test.h"
#include "controls_test_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonPlate.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "package/brek/brek_upload.h"
#include "platform/sys/codepage.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

#include <unistd.h>
#include <cstdio>

namespace {

using NativeControlTest = NativeControlsTest;

// F is a function type taken with decltype from the real declaration, so the signature follows
// that declaration. Nothing checks that the index belongs to it: a wrong pair would compile and
// call another word with the wrong arguments.
template <typename F>
F* WordAs(int32_t index)
{
    return reinterpret_cast<F*>(GetBrowserGlue()->fDisplayInterface.fWords[index]);
}

// Opens a local page in the started browser and gives its focus targets.
TPageFocusState* ShowLocalPage(const char* path)
{
    // The path has to be absolute, since it is joined straight onto the drive. Several rounds of
    // the loop give the page time to load before its targets are asked for.
    SetLocation((std::string("file:///C:") + path).c_str());
    for (int32_t round = 0; round < 5; ++round)
        BrowserTest_RunUntilIdle();
    TBrowserPane* root = GetGlueBrowserRootPane();
    // The targets are brought up to date before the state is read, so that callers walk the list
    // of the page just loaded.
    TBrowserPane_UpdateFocusTargets(root);
    return TPageDepot_FocusState(root);
}

// Another kernel in the process (one switched away from stays loaded) may
// hold classes of these controls' base names, and a display's end removes
// this copy's own, which the next start registers again: either way a file
// select and a button made through word 43 run this copy's procedures: the
// browse button's click reaches the page, the label draws its caption and
// hands its press to the button.
TEST_F(NativeControlTest, AFileSelectAndAButtonWorkBesideAnotherKernelsClassesAndAfterARestart)
{
    ASSERT_TRUE(fStarted);
    const char* const theirs[] = {"NativeFileWnd", "NativeButtonLabel"};
    // The base names are taken first, with the default procedure behind them. A control made from
    // these classes by mistake would not report its clicks to the page, which the checks below
    // would notice.
    for (const char* name : theirs)
        ASSERT_TRUE(plat::WindowClassAdd(name, plat::WindowDefaultProcedure)) << name << " is free for another kernel";
    // The list is static because the lambda stored in the host record captures nothing and so
    // could not reach an ordinary local.
    static std::vector<int32_t> inputs;
    std::vector<std::string> ours;
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "beside another kernel's classes");
        if (restarted) {
            // Adding a name succeeds only when no class holds it, so each add proves that the
            // display's end removed the class. The probe is taken away again at once, so the
            // restart can register its own.
            EndBrowser();
            for (const std::string& name : ours) {
                EXPECT_TRUE(plat::WindowClassAdd(name, plat::WindowDefaultProcedure)) << name << " outlived the display";
                (void)plat::WindowClassRemove(name);
            }
            fStarted = StartRecordedBrowser() == 0;
            ASSERT_TRUE(fStarted);
        }
        // The host is fetched anew in each round because the restart installs it again. A copy is
        // changed, not the original: page input is recorded and focus requests are swallowed,
        // while the other functions stay the real ones.
        const TNativeControlHost* original = NativeControl_Host();
        ASSERT_NE(original, nullptr);
        TNativeControlHost recording = *original;
        recording.pageInput = [](void*, THostWindow, int32_t, int32_t event) { inputs.push_back(event); };
        recording.focusAt = [](void*, THostWindow, int32_t, int32_t) {};
        NativeControl_SetHost(&recording);
        auto* create = WordAs<decltype(Win32GUI_CreateControl)>(kAWS_CreateControlProc);
        auto* dispose = WordAs<decltype(Win32GUI_DisposeControl)>(kAWS_DisposeControlProc);
        const THostRect rect{0, 0, 240, 320};
        CPane* pane = CPane_New(GetBrowserWnd()->fWindow, &rect, true, 1, 32);
        ASSERT_NE(pane, nullptr);
        TPWSControlDesc fileDesc{};
        fileDesc.fKind = static_cast<int32_t>(NativeControlType::File);
        fileDesc.fSize = 10;
        fileDesc.fMaxLength = -1;
        fileDesc.fPix = 7;
        char caption[] = "Send";
        TPWSControlDesc buttonDesc = fileDesc;
        buttonDesc.fKind = static_cast<int32_t>(NativeControlType::Submit);
        buttonDesc.fValue = caption;
        buttonDesc.fValueLength = 4;
        buttonDesc.fPix = 8;
        TNativeControl* file = create(pane, &fileDesc, 12);
        TNativeControl* button = create(pane, &buttonDesc, 12);
        ASSERT_TRUE(file && button);
        (void)NativeControl_Show(file, 1);
        (void)NativeControl_Show(button, 1);
        // Events reported while the controls were made and shown are dropped, so the list compared
        // below holds those of the click alone.
        inputs.clear();
        // One press and one release give four page events, numbered 0 to 3 in that order.
        plat::MessageSend(file->button, plat::msg::LButtonDown, 1, plat::MakeLParam(2, 3));
        plat::MessageSend(file->button, plat::msg::LButtonUp, 0, plat::MakeLParam(2, 3));
        EXPECT_EQ(inputs, (std::vector<int32_t>{0, 1, 2, 3})) << "the click reaches the page";
        plat::ui::Invalidate(button->label);
        EXPECT_GT(controls::InkWidth(button->label, 0, 0), 0) << "the caption is drawn";
        (void)plat::ui::FocusSet(plat::kNoWindow);
        // The focus was taken off every window just before, so finding it on the button afterwards
        // can come only from this press on the label.
        plat::MessageSend(button->label, plat::msg::LButtonDown, 1, plat::MakeLParam(2, 2));
        plat::MessageSend(button->label, plat::msg::LButtonUp, 0, plat::MakeLParam(2, 2));
        EXPECT_EQ(plat::ui::FocusGet(), button->window) << "the label hands its press to the button";
        // These are the class names really in use. The base names are still held when the second
        // round adds these again, so that add could not succeed if they were the same names.
        ours = {plat::WindowClassOf(file->window), plat::WindowClassOf(button->label)};
        // The controls go before the pane they were made in, and the original host returns before
        // the local copy goes out of scope at the end of the round.
        dispose(nullptr, file, fileDesc.fKind);
        dispose(nullptr, button, buttonDesc.fKind);
        CPane_Delete(pane);
        NativeControl_SetHost(original);
    }
    // The removal succeeds only if the classes are still registered, so it also shows that ending
    // the display left the other kernel's classes alone.
    for (const char* name : theirs)
        EXPECT_TRUE(plat::WindowClassRemove(name));
}

// The file select's button is labelled in the language of the texts at the
// time it is made: a locale the host changes while the browser runs counts
// at once, as it does for the other texts.
TEST_F(NativeControlTest, AFileSelectsButtonFollowsTheLocaleSetWhileRunning)
{
    ASSERT_TRUE(fStarted);
    auto* create = WordAs<decltype(Win32GUI_CreateControl)>(kAWS_CreateControlProc);
    auto* dispose = WordAs<decltype(Win32GUI_DisposeControl)>(kAWS_DisposeControlProc);
    const THostRect rect{0, 0, 240, 320};
    CPane* pane = CPane_New(GetBrowserWnd()->fWindow, &rect, true, 1, 32);
    ASSERT_NE(pane, nullptr);
    // The caption is spelled in UTF-8 but window texts are compared in the ANSI code page, so it
    // is converted first. The assertion stops the test if the conversion gives no result.
    const auto browse = plat::Utf8ToAnsi("\xE5\x8F\x82\xE7\x85\xA7");
    ASSERT_TRUE(browse);
    const struct {
        int32_t fLocale;
        std::string fCaption;
    } rows[] = {{1, "Browse"}, {0, *browse}, {1041, "Browse"}};
    // The preference uses its own numbers: 0 gives the Japanese caption. 1041, the Windows
    // language number for Japanese, is not one of those and gives "Browse" just as 1 does.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fLocale);
        SetPrefOSLocale(&row.fLocale);
        TPWSControlDesc desc{};
        desc.fKind = static_cast<int32_t>(NativeControlType::File);
        desc.fSize = 10;
        desc.fMaxLength = -1;
        desc.fPix = 7;
        TNativeControl* file = create(pane, &desc, 12);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(plat::WindowGetText(file->button), row.fCaption);
        dispose(nullptr, file, desc.fKind);
    }
    CPane_Delete(pane);
    // The locale outlives this test, so it is set back to 0 for those that follow.
    const int32_t japanese = 0;
    SetPrefOSLocale(&japanese);
}

// An edit made through word 43 takes a value through word 44 and gives it
// back, line feeds kept, through word 45 as a tank string; word 52 disposes
// it and nothing is left in the tank.
TEST_F(NativeControlTest, EditValueRoundTripsThroughTheDisplayWords)
{
    ASSERT_TRUE(fStarted);
    ASSERT_NE(NativeControl_Host(), nullptr) << "the start installs the control host";
    auto* create = WordAs<decltype(Win32GUI_CreateControl)>(kAWS_CreateControlProc);
    auto* set = WordAs<decltype(Win32GUI_SetControlValue)>(kAWS_SetControlValueProc);
    auto* get = WordAs<decltype(Win32GUI_GetControlValue)>(kAWS_GetControlValueProc);
    auto* dispose = WordAs<decltype(Win32GUI_DisposeControl)>(kAWS_DisposeControlProc);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(get, nullptr);
    ASSERT_NE(dispose, nullptr);

    const THostRect rect{0, 0, 240, 320};
    CPane* pane = CPane_New(GetBrowserWnd()->fWindow, &rect, true, 1, 32);
    ASSERT_NE(pane, nullptr);
    TTankUsage before{};
    // The count is taken after the pane is made and again before it is deleted, so the pane's own
    // memory is in both numbers. A difference at the end then comes from the controls or from
    // texts that were not freed.
    tova_std_memory_debug_usage(&before);

    struct Row {
        const char* name;
        int32_t type;
        const char* value;
        const char* expected;
    };
    const Row rows[] = {
        {"text", 0, "hello", "hello"},
        {"text area keeps lines", 10, "a\nb", "a\nb"},
        {"nil value empties", 0, nullptr, ""},
    };
    for (const Row& row : rows) {
        TPWSControlDesc record{};
        record.fKind = row.type;
        record.fSize = 10;
        record.fMaxLength = -1;
        record.fColumns = 20;
        record.fRows = 3;
        record.fPix = 7;
        TNativeControl* control = create(pane, &record, 12);
        ASSERT_NE(control, nullptr) << row.name;
        char text[32] = {};
        if (row.value)
            std::strcpy(text, row.value);
        TPWSAttribute in{PWS_ATTR_VALUE, {}};
        // A row without a value passes a null text, not the empty buffer. The control must take
        // this as a request to clear itself, and reading it back must still give an empty string
        // rather than null.
        TPWSAttribute_SetText(&in, row.value ? text : nullptr);
        EXPECT_EQ(set(control, &in), 1) << row.name;
        TPWSAttribute out{PWS_ATTR_VALUE, {}};
        EXPECT_EQ(get(control, &out), 1) << row.name;
        ASSERT_NE(TPWSAttribute_Text(&out), nullptr) << row.name;
        EXPECT_EQ(std::string(TPWSAttribute_Text(&out)), row.expected) << row.name;
        // The text returned by the get word belongs to the caller. Left unfreed, it would show up
        // in the handle and fragment counts at the end of the test.
        tova_std_memory_free(TPWSAttribute_Text(&out));
        dispose(nullptr, control, row.type);
    }
    // Word 43 makes nothing for a type without a window, or without a pane.
    TPWSControlDesc hidden{};
    hidden.fKind = 7;
    EXPECT_EQ(create(pane, &hidden, 12), nullptr);
    EXPECT_EQ(create(nullptr, &hidden, 12), nullptr);

    // A drop-down's options are named by their index: in word 2 for the
    // text, in word 1 for the state, which is answered in word 0.
    TPWSControlDesc select{};
    select.fKind = 11;
    select.fSize = 1;
    TNativeControl* choice = create(pane, &select, 12);
    ASSERT_NE(choice, nullptr);
    auto* add = WordAs<decltype(Win32GUI_AddOption)>(kAWS_AddOptionProc);
    const TAWSControlOption one{"one", tova_false, 5}, two{"two", tova_true, 6};
    // An index of -1 adds at the end, so "one" becomes option 0 and "two" option 1, the numbers
    // used in the reads below.
    EXPECT_EQ(add(choice, &one, -1), 1);
    EXPECT_EQ(add(choice, &two, -1), 1);
    TPWSAttribute text{PWS_ATTR_OPTION_TEXT, {0, 0, 1}};
    ASSERT_EQ(get(choice, &text), 1);
    ASSERT_NE(TPWSAttribute_Text(&text), nullptr);
    EXPECT_STREQ(TPWSAttribute_Text(&text), "two");
    tova_std_memory_free(TPWSAttribute_Text(&text));
    for (int32_t index : {0, 1}) {
        // Word 0 starts at 7, which is neither answer, so a call that reported success without
        // writing the state would fail the comparison. Option 0 must give 0, and option 1, added
        // as selected, must give 1.
        TPWSAttribute chosen{PWS_ATTR_OPTION_SELECTED, {7, index}};
        ASSERT_EQ(get(choice, &chosen), 1) << index;
        EXPECT_EQ(chosen.fValue[0], index == 1 ? 1 : 0) << index;
    }
    dispose(nullptr, choice, 11);

    TTankUsage after{};
    tova_std_memory_debug_usage(&after);
    EXPECT_EQ(after.fHandles, before.fHandles) << "handles left in the tank";
    EXPECT_EQ(after.fFragments, before.fFragments) << "fragments left in the tank";
    CPane_Delete(pane);
}

// ---- The toolkit's record and the host's wrappers ------------------------------------------

std::string ComponentValue(TPLComponent* c, int32_t property = 0)
{
    TPLControlValue v{};
    v.fProperty = property;
    if (!ToolkitWord<TPWSGetControlValueProc>(kPWSDisplay_GetControlValue)(c, &v))
        return "<none>";
    std::string s(v.fText ? v.fText : "", static_cast<size_t>(v.fTextLength));
    tova_std_memory_free(v.fText);
    return s;
}

// The core draws through the toolkit's record: the host's words stand in it
// except where the toolkit has its own, and ten of those are the host's wrappers.
TEST_F(NativeControlTest, TheCoreDrawsThroughTheToolkitRecordWithTheHostWrappers)
{
    ASSERT_TRUE(fStarted);
    CBrowserGlue* glue = GetBrowserGlue();
    void** words = TPWSToolkit_DisplayInterface(glue->fBrowser);
    ASSERT_NE(words, nullptr);
    // The two pointers must be equal: the core has to use the toolkit's own array, not a second
    // one with the same contents, or the wrappers placed in it would be passed by.
    EXPECT_EQ(TBrowser_AWSInterface(glue->fBrowser), words) << "the core draws through the toolkit's record";
    EXPECT_EQ(words[kAWS_FillRectProc], glue->fDisplayInterface.fWords[kAWS_FillRectProc]);
    EXPECT_EQ(words[kPWSDisplay_CreateControl], reinterpret_cast<void*>(&PlateHook_CreateControl));
    EXPECT_EQ(words[kPWSDisplay_SelectPane], reinterpret_cast<void*>(&PlateHook_SelectPane));
    EXPECT_EQ(TPWSToolkit_EmbedInterface(glue->fBrowser)[kPWSEmbed_ShowWindow],
              reinterpret_cast<void*>(&EmbedWnd_ShowProc));
    const TPWSHooks* hooks = TPWSGlobalContext_Hooks(glue->fWidgetContext);
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->fBeginInlineEdit, &PlateHook_BeginInlineEdit);
    EXPECT_EQ(hooks->fAccept(nullptr, nullptr), 1);
    // Selecting the root pane: the operator hears of it, and the pane has a host window.
    TBrowserPane* root = GetGlueBrowserRootPane();
    EXPECT_EQ(ToolkitWord<TPWSSelectPaneProc>(kPWSDisplay_SelectPane)(glue->fBrowser, root, 1), 1);
    EXPECT_EQ(OperatorPane_Selected(), root);
    // A null pane is refused with 0, so callers cannot use this word to clear the selection.
    EXPECT_EQ(ToolkitWord<TPWSSelectPaneProc>(kPWSDisplay_SelectPane)(glue->fBrowser, nullptr, 1), 0);
}

// A component gets a host button when two things hold together: its pane shows a snippet card and
// the switch is on. Each of the last two rows takes one condition away and expects the plain
// component with its own size and position.
TEST_F(NativeControlTest, OnASnippetCardAComponentStandsBehindItsButton)
{
    ASSERT_TRUE(fStarted);
    TBrowserPane* root = GetGlueBrowserRootPane();
    auto bitmap = plat::gfx::Surface::Create(140, 44, 32);
    ASSERT_TRUE(bitmap);
    // The button record is given a bare pointer while this test owns the surface. That is why the
    // record is cleared at the end, before the surface is destroyed.
    SnipButton_SetCardButton(140, 44, bitmap.get());
    struct Row {
        const char* name;
        int32_t content;
        bool on;
        bool button;
    };
    const Row rows[] = {
        {"snippet card with the switch on", 10015, true, true},
        {"snippet card with the switch off", 10015, false, false},
        {"an ordinary page", 0, true, false},
    };
    for (const Row& row : rows) {
        // The content type and the switch are set before the component is made, because the choice
        // between button and plain component is made at creation: the table is searched straight
        // afterwards.
        TBrowserPane_SetContentType(root, row.content);
        SnipButton_SetSwitch(row.on);
        TPLComponent* c = MakeComponent(4, "Go");
        ASSERT_NE(c, nullptr) << row.name;
        const TSnipEntry* entry = SnipTable_Find(SnipButton_Table(), c);
        EXPECT_EQ(entry != nullptr, row.button) << row.name;
        // The window handle is copied out now, since disposing of the component takes its entry
        // from the table and the handle is still needed to check that the window is gone.
        const THostWindow button = entry ? entry->button : 0;
        TPLControlValue size{};
        size.fProperty = 16;
        EXPECT_EQ(ToolkitWord<TPWSGetControlValueProc>(kPWSDisplay_GetControlValue)(c, &size), 1) << row.name;
        // Property 16 gives the width in fIndex and the height in fSecondIndex. With a button
        // these are the card button's 140 by 44, otherwise the component's own 80 by 20.
        EXPECT_EQ(size.fIndex, row.button ? 140 : 80) << row.name;
        EXPECT_EQ(size.fSecondIndex, row.button ? 44 : 20) << row.name;
        ToolkitWord<TPWSShowControlProc>(kPWSDisplay_ShowControl)(root, nullptr, c, nullptr, 1);
        EXPECT_EQ(c->fVisible, row.button ? 0 : 1) << row.name << ": only the button shows";
        ToolkitWord<TPWSMoveControlProc>(kPWSDisplay_MoveControl)(root, c, 4, 10, 20);
        // A move to 20 leaves a plain component at 20. Behind a button the component is recorded
        // at 18, while the top of the button's window is at 19.
        EXPECT_EQ(c->fY, row.button ? 18 : 20) << row.name;
        if (button) {
            EXPECT_TRUE(plat::WindowIsVisible(button)) << row.name;
            EXPECT_EQ(plat::WindowGetRect(button).top, 19) << row.name << ": a submit button sits 1 higher";
        }
        // Disposing of the component must remove both the window and the table entry. An entry
        // left behind would use up one of the table's six places.
        DisposeComponent(c);
        EXPECT_EQ(SnipTable_Find(SnipButton_Table(), c), nullptr) << row.name;
        if (button) {
            EXPECT_FALSE(plat::WindowExists(button)) << row.name;
        }
    }
    // The switch, the card button and the root pane's content type outlive the test, so all three
    // are put back.
    SnipButton_SetSwitch(0);
    SnipButton_SetCardButton(0, 0, nullptr);
    TBrowserPane_SetContentType(root, 0);
}

TEST_F(NativeControlTest, AnInlineEditRunsOverATextComponentUntilEscape)
{
    ASSERT_TRUE(fStarted);
    TPWSGlobalContext* context = GetBrowserGlue()->fWidgetContext;
    TPLComponent* c = MakeComponent(0, "abc", 5);
    ASSERT_NE(c, nullptr);
    // The core's focus on the page's target of a text input whose control is the component.
    TPageFocusTarget input{};
    // The core keeps a pointer to this local target, as the focus check further down shows. The
    // focus must therefore be taken off it before the test returns.
    input.fInputType = 0;
    input.fControl = c;
    TBrowserPane* root = GetGlueBrowserRootPane();
    ASSERT_EQ(TBrowser_SetFocus(GetGlueBrowser(), root->fWindow, root, &input, 0, 0), 1);
    ASSERT_EQ(TPWSToolkit_FocusedComponent(), c);
    ASSERT_EQ(TPLComponent_BeginEdit(context, c), 1);
    const THostWindow editor = InlineEdit_Editor();
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(plat::WindowGetText(editor), "abc");
    EXPECT_EQ(plat::ui::FocusGet(), editor);
    // The 0 here does not mean that editing stopped: the same editor window stays open, with its
    // text as it was.
    EXPECT_EQ(TPLComponent_BeginEdit(context, c), 0) << "a second begin only moves the editor";
    EXPECT_EQ(InlineEdit_Editor(), editor);

    // End puts the caret behind "abc", so the typed letters are appended. The limit is 5: "d" and
    // "e" fill the field, then "f" and "g" are refused.
    plat::MessageSend(editor, plat::msg::KeyDown, plat::ui::vk::End, 0);
    for (unsigned char ch : std::string("defg"))
        plat::MessageSend(editor, plat::msg::Char, ch, 0);
    EXPECT_EQ(plat::WindowGetText(editor), "abcde") << "nothing goes in past the limit";
    // Backspace is sent as a key and as a character, as a real press would be. The text goes from
    // "abcde" to "abcd", so the pair deletes one character, not two.
    plat::MessageSend(editor, plat::msg::KeyDown, plat::ui::vk::Back, 0);
    plat::MessageSend(editor, plat::msg::Char, 0x08, 0);
    EXPECT_EQ(plat::WindowGetText(editor), "abcd") << "backspace still works at the limit";
    EXPECT_EQ(ComponentValue(c), "abcd") << "the value is the editor's while it runs";

    // Escape ends the edit but does not undo it: the component keeps "abcd" and does not return to
    // the "abc" it started with.
    plat::MessageSend(editor, plat::msg::KeyDown, plat::ui::vk::Escape, 0);
    EXPECT_EQ(InlineEdit_Editor(), 0u) << "escape ends the edit";
    EXPECT_FALSE(TPLComponent_IsEditing(c));
    EXPECT_EQ(ComponentValue(c), "abcd");
    EXPECT_EQ(TPWSToolkit_FocusedComponent(), c) << "the core's focus stays on the component";
    EXPECT_EQ(TBrowserPane_FocusedTarget(root), &input);
    (void)TBrowser_SetFocus(GetGlueBrowser(), root->fWindow, root, nullptr, 0, 0);
    // The focus was cleared first because the focused target still points at this component
    // through fControl.
    DisposeComponent(c);

    TPLComponent* area = MakeComponent(10, "a\tb\nc");
    ASSERT_EQ(TPLComponent_BeginEdit(context, area), 1);
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "a b\r\nc") << "tabs become spaces, lines CR LF";
    // This component is disposed of while its edit is still running, so the disposal itself has to
    // close the editor; otherwise a window would remain for a component that no longer exists.
    DisposeComponent(area);
    EXPECT_EQ(InlineEdit_Editor(), 0u) << "the editor goes with its component";
}

TEST_F(NativeControlTest, AFileComponentTakesAChosenFileWithinTheBudget)
{
    ASSERT_TRUE(fStarted);
    // The 4 keeps the ".gif" ending in place while the X's are replaced. The name and the first
    // bytes written below agree on the kind, so the expected "image/gif" fits both.
    char name[] = "/tmp/platefileXXXXXX.gif";
    const int fd = ::mkstemps(name, 4);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "GIF8", 4), 4);
    ::close(fd);
    static std::string chosen;
    chosen = name;
    TNativeControlHost swapped = *NativeControl_Host();
    const TNativeControlHost* original = NativeControl_Host();
    // The replaced dialog answers at once as if the user had chosen the file. The path is written
    // within the size given, and 1 means that a choice was made.
    swapped.runDialog = [](void*, THostWindow, const char*, char* path, int32_t size) -> tova_bool {
        std::snprintf(path, static_cast<size_t>(size), "%s", chosen.c_str());
        return 1;
    };
    NativeControl_SetHost(&swapped);
    TPWSGlobalContext* context = GetBrowserGlue()->fWidgetContext;
    struct Row {
        const char* name;
        int32_t budget;
        const char* accept;
        bool taken;
    };
    // The second row starts 3 bytes below 0x200000, so the 4-byte file brings the total to
    // 0x200001, one too many. The last row shows that accepted kinds are matched without regard to
    // case or to blanks around the commas; no list at all accepts the file.
    const Row rows[] = {
        {"fits", 0, nullptr, true},
        {"one byte over the budget", 0x200000 - 3, nullptr, false},
        {"no accepted kind", 0, "text/plain", false},
        {"accepted kind with blanks", 0, " IMAGE/GIF , text/plain", true},
    };
    char page[] = "/tmp/platefileXXXXXX.html";
    const int pageFd = ::mkstemps(page, 5);
    ASSERT_GE(pageFd, 0);
    ::close(pageFd);
    for (const Row& row : rows) {
        OperatorUpload_SetFormFilesTotal(row.budget);
        // The accept list is read from the shown page's focused element; the
        // headless page's focus reaches its links, so a link carries it.
        FILE* html = std::fopen(page, "w");
        ASSERT_NE(html, nullptr);
        std::fprintf(html, "<html><body><a href=x%s%s%s>pick</a></body></html>",
                     row.accept ? " accept=\"" : "", row.accept ? row.accept : "", row.accept ? "\"" : "");
        // The page is closed before it is loaded, so all of its text has reached the file. The
        // same file is rewritten for every row.
        std::fclose(html);
        TPageFocusState* state = ShowLocalPage(page);
        TBrowserPane* root = GetGlueBrowserRootPane();
        ASSERT_TRUE(state && state->fHead[TOVA_EVT_NEXT]) << row.name;
        (void)TBrowserWindow_ChangeFocus(GetGlueBrowserWindow()->fCoreWindow, root, state->fHead[TOVA_EVT_NEXT], 0, 0, 0);
        TPLComponent* c = MakeComponent(6, nullptr);
        ASSERT_NE(c, nullptr) << row.name;
        // Browse returns 0 whether the file is taken or refused, so the outcome has to be read
        // from the component's path and kind.
        EXPECT_EQ(TPLComponent_Browse(context, c), 0) << row.name;
        EXPECT_EQ(c->fPath != nullptr, row.taken) << row.name;
        EXPECT_EQ(ComponentValue(c, 6), row.taken ? "image/gif" : "<none>") << row.name;
        DisposeComponent(c);
    }
    // The last page's list, read into a buffer too short for it, is cut at the buffer's end.
    char cut[6] = "xxxxx";
    // Six bytes hold five characters and the terminator, which gives the leading blank and "IMAG".
    // With a size of 0 there is no room even for a terminator, and the answer is null.
    EXPECT_STREQ(FileInput_ReadAccept(GetBrowserGlue()->fBrowser, GetGlueBrowserRootPane(), cut, 6), " IMAG");
    EXPECT_EQ(FileInput_ReadAccept(GetBrowserGlue()->fBrowser, GetGlueBrowserRootPane(), cut, 0), nullptr);
    NativeControl_SetHost(original);
    // A total of -1 ends the fixed number set for the rows, so the budget is counted from the
    // page's form again.
    OperatorUpload_SetFormFilesTotal(-1);
    std::remove(name);
    std::remove(page);
}

// The budget a file chooser starts from is what the focused input's form has
// chosen already: every file its file controls name, the focused one's too,
// and nothing of another form's or of a file that is not there.
TEST_F(NativeControlTest, TheUploadBudgetCountsTheFilesChosenInTheFocusedInputsForm)
{
    ASSERT_TRUE(fStarted);
    std::vector<std::string> made;
    // Makes a file of the given size and notes its name for removal at the end. The checks inside
    // are EXPECT because gtest's ASSERT returns without a value, which a lambda that returns a
    // string does not allow.
    const auto file = [&made](size_t bytes) {
        char name[] = "/tmp/formfilesXXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        const std::string data(bytes, 'f');
        EXPECT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ::close(fd);
        made.emplace_back(name);
        return made.back();
    };
    char page[] = "/tmp/formfilesXXXXXX.html";
    const int pageFd = ::mkstemps(page, 5);
    ASSERT_GE(pageFd, 0);
    const std::string html = "<html><body><form><input type=file name=a><input type=text name=t>"
                             "<input type=file name=b></form><form><input type=file name=c></form>"
                             "<a href=x>link</a></body></html>";
    ASSERT_EQ(::write(pageFd, html.data(), html.size()), static_cast<ssize_t>(html.size()));
    ::close(pageFd);
    TPageFocusState* state = ShowLocalPage(page);
    TBrowserPane* root = GetGlueBrowserRootPane();
    ASSERT_TRUE(state && state->fHead[TOVA_EVT_NEXT]);
    std::vector<TPageFocusTarget*> files;
    TPageFocusTarget* link = nullptr;
    TPageFocusTarget* text = nullptr;
    // The list is walked from its head in page order, so files[0] and files[1] are the inputs of
    // the first form and files[2] that of the second. A negative input type marks a target that is
    // no input, here the link.
    for (TPageFocusTarget* t = state->fHead[TOVA_EVT_NEXT]; t; t = t->fNeighbor[TOVA_EVT_NEXT]) {
        if (t->fInputType == TOVA_PAGEINPUT_FILE)
            files.push_back(t);
        else if (t->fInputType == TOVA_PAGEINPUT_TEXT)
            text = t;
        else if (t->fInputType < 0)
            link = t;
    }
    ASSERT_EQ(files.size(), 3u);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(text, nullptr);
    const auto choose = [](TPageFocusTarget* t, const std::string& path) {
        // A file input is made of several windows and keeps its path in the edit part; a plain
        // text input has no such part and takes the text itself. Writing the text directly names a
        // file without going through the chooser.
        auto* control = static_cast<TNativeControl*>(t->fControl);
        ASSERT_NE(control, nullptr);
        (void)plat::ui::ControlSetText(control->edit ? control->edit : control->window, path);
    };
    // The focus on a file input opens its chooser: the user cancels it.
    TNativeControlHost cancelling = *NativeControl_Host();
    const TNativeControlHost* original = NativeControl_Host();
    cancelling.runDialog = [](void*, THostWindow, const char*, char*, int32_t) -> tova_bool { return 0; };
    NativeControl_SetHost(&cancelling);
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserWindow* window = GetGlueBrowserWindow()->fCoreWindow;
    // The focus is moved first because the total is worked out from the form of whichever input
    // has it at that moment.
    const auto totalWithFocusOn = [&](TPageFocusTarget* t) {
        (void)TBrowserWindow_ChangeFocus(window, root, t, 0, 0, 0);
        return OperatorUpload_FormFilesTotal(browser, root);
    };
    EXPECT_EQ(totalWithFocusOn(files[0]), 0) << "nothing chosen yet";
    choose(files[0], file(100));
    choose(files[1], file(250));
    choose(files[2], file(1000));
    choose(text, file(500));
    // The first form's files add up to 100 + 250 = 350. The 500 bytes named in the text field and
    // the 1000 in the other form stay out, and the sum is the same from either file input of the
    // form.
    EXPECT_EQ(totalWithFocusOn(files[0]), 350) << "a text field naming a file sends no file";
    EXPECT_EQ(totalWithFocusOn(files[1]), 350);
    EXPECT_EQ(totalWithFocusOn(files[2]), 1000) << "the other form's own";
    // A path with no file behind it adds nothing and does not spoil the rest: the total falls from
    // 350 to the 100 of the first input.
    choose(files[1], "/nonexistent/gone.bin");
    EXPECT_EQ(totalWithFocusOn(files[0]), 100);
    EXPECT_EQ(totalWithFocusOn(link), 0) << "no page input has the focus";
    EXPECT_EQ(OperatorUpload_FormFilesTotal(browser, nullptr), 0);
    // A total set this way replaces the count whatever the form holds, so 7 comes back instead of
    // 100. Setting -1 returns to counting, which later tests depend on.
    OperatorUpload_SetFormFilesTotal(7);
    EXPECT_EQ(totalWithFocusOn(files[0]), 7) << "a test's total stands in";
    OperatorUpload_SetFormFilesTotal(-1);
    NativeControl_SetHost(original);
    for (const std::string& f : made)
        std::remove(f.c_str());
    std::remove(page);
}

// The show word of the core's embed record: the toolkit records the window
// as shown and has the plug-in paint it; a vector animation shown in the
// current page window takes the toolkit's focus. Mouse input reaches the core.
TEST_F(NativeControlTest, APlugInWindowShowsThroughTheToolkitAndTakesItsInput)
{
    ASSERT_TRUE(fStarted);
    CBrowserGlue* glue = GetBrowserGlue();
    TBrowserPane* root = GetGlueBrowserRootPane();
    auto* show = reinterpret_cast<TPWSShowEmbedProc>(TPWSToolkit_EmbedInterface(glue->fBrowser)[kPWSEmbed_ShowWindow]);
    ASSERT_EQ(show, reinterpret_cast<TPWSShowEmbedProc>(&EmbedWnd_ShowProc));
    struct Row {
        const char* name;
        int32_t content;
        bool focused;
    };
    const Row rows[] = {
        {"a vector animation takes the focus", 45, true},
        {"a document keeps it where it was", 44, false},
    };
    for (const Row& row : rows) {
        TBrowserPane_SetContentType(root, row.content);
        // The toolkit's focus is cleared before each row, so what the row finds there was put
        // there by its own show call and is not left from the row before.
        TPWSToolkit_FocusEmbed(glue->fBrowser, nullptr);
        TEmbedWindowRequest request{};
        TEmbedWindow* window = EmbedWnd_Create(glue->fActiveWindow->fPane, 40, 30, nullptr, nullptr, &request);
        ASSERT_NE(window, nullptr) << row.name;
        show(root, nullptr, window, 1);
        EXPECT_TRUE(TPWSToolkit_EmbedVisible(window)) << row.name;
        EXPECT_TRUE(plat::WindowIsVisible(window->window)) << row.name;
        EXPECT_EQ(TPWSToolkit_FocusedEmbed() == window, row.focused) << row.name;
        // The same word hides the window when its last argument is 0. Hiding does not destroy it,
        // so its visible state can still be read until it is disposed of.
        show(root, nullptr, window, 0);
        EXPECT_FALSE(TPWSToolkit_EmbedVisible(window)) << row.name;
        EmbedWnd_Dispose(window);
    }
    // The root pane lives on with the browser, so its content type goes back to 0, the ordinary
    // page.
    TBrowserPane_SetContentType(root, 0);
}

}  // namespace
