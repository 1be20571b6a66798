// Keys and focus around the page: the inline editor, the PDF viewer, the
// operator glue's focus notice, plug-in key targets, the animation text
// input and the timed message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"
#include "application/win32/sk3atx/startup/sk3atx_TimedMessage.h"
#include "package/brek/brek_focus_keys.h"
#include "package/brek/brek_timed_message.h"
#include "package/brek/brek_upload.h"
#include "package/tova/package/libfl3/tests/flash_test_players.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "platform/loop/window.h"
#include "sk3atx_host_test.h"
#include "tova/libinet/content/tova_mime.h"

namespace {

struct KeyMessage {
    uint32_t message;
    uintptr_t key;
    friend bool operator==(const KeyMessage&, const KeyMessage&) = default;
};
std::vector<KeyMessage> gEditorKeys;
plat::WindowProcedure gEditorProc;

plat::LResult RecordingEditor(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    if (m >= 0x0100 && m <= 0x0102)
        gEditorKeys.push_back({m, wp});
    return gEditorProc(w, m, wp, lp);
}

// Begins an edit of the field, laid over the active page window.
int32_t BeginEdit(void* field)
{
    TInlineComponent component{};
    component.component = field;
    component.maxLength = 10;
    component.hostWindow = GetGlueBrowserWindow()->fPane;
    component.rect = {10, 10, 110, 30};
    TInlineOut out{};
    return InlineEdit_Begin(&component, &out);
}

class KeyPathTest : public BrowserTest {
protected:
    CBrowserGlue* glue() { return GetBrowserGlue(); }
    TBrowserPane* root() { return &GetGlueBrowserWindow()->fCoreWindow->fRootPane; }
};

TEST_F(KeyPathTest, AnInlineEditorGetsTheKeysOfItsField)
{
    ASSERT_TRUE(fStarted);
    int field = 0;
    ASSERT_EQ(BeginEdit(&field), 1);
    const THostWindow editor = InlineEdit_Editor();
    ASSERT_NE(editor, 0u);
    gEditorProc = plat::WindowSetProcedure(editor, RecordingEditor);
    gEditorKeys.clear();

    (void)CBrowserGlue_KeyDown(glue(), 53, 1, 0);  // the 5 key: also a character
    CBrowserGlue_KeyUp(glue(), 53, 1, 0);
    CBrowserGlue_KeyUp(glue(), 9, 1, 0);  // Tab posts nothing and passes nothing
    EXPECT_EQ(gEditorKeys, (std::vector<KeyMessage>{{0x0100, 53}, {0x0102, 53}, {0x0101, 53}}));

    (void)plat::WindowSetProcedure(editor, gEditorProc);
    InlineEdit_Dispose(&field);
    gEditorKeys.clear();
    (void)CBrowserGlue_KeyDown(glue(), 53, 1, 0);
    EXPECT_TRUE(gEditorKeys.empty());
}

// The page's handling of a key may begin an edit (ending the one that ran,
// as a focus moved from field to field does): the editor did not edit
// before the key's post and does not get that key after it.
int gBegunField = 0;
int gEarlierField = 0;
int32_t BeginEditOnTheKey(TUIEventHandler*, TUIEvent*)
{
    if (InlineEdit_Component())
        InlineEdit_Dispose(InlineEdit_Component());
    if (BeginEdit(&gBegunField) == 1)
        gEditorProc = plat::WindowSetProcedure(InlineEdit_Editor(), RecordingEditor);
    return 1;
}

TEST_F(KeyPathTest, AnEditBegunByTheKeysOwnPostDoesNotGetThatKey)
{
    ASSERT_TRUE(fStarted);
    struct Row {
        const char* name;
        int32_t kind;
        void (*send)(CBrowserGlue* glue);
        bool editing = false;  // another field's edit runs before the key
    } const rows[] = {
        {"key down", kUIEvent_KeyDown, [](CBrowserGlue* g) { (void)CBrowserGlue_KeyDown(g, 66, 1, 0); }},
        // The select key that begins a text area's edit would type a line feed into it.
        {"the character of a key down that began the edit", kUIEvent_KeyDown,
         [](CBrowserGlue* g) { (void)CBrowserGlue_KeyDown(g, 13, 1, 0); }},
        // Down from a field to a text area put the text area's caret on its second line.
        {"a key down that moved the edit to another field", kUIEvent_KeyDown,
         [](CBrowserGlue* g) { (void)CBrowserGlue_KeyDown(g, 40, 1, 0); }, true},
        {"its character", kUIEvent_KeyDown, [](CBrowserGlue* g) { (void)CBrowserGlue_KeyDown(g, 13, 1, 0); }, true},
        {"key up", kUIEvent_KeyUp, [](CBrowserGlue* g) { CBrowserGlue_KeyUp(g, 53, 1, 0); }},
        {"key character", kUIEvent_KeyPress, [](CBrowserGlue* g) { CBrowserGlue_KeyChar(g, 53, 1, 0); }},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(TUIEventHandler_SetAcceptHandleProcs(&glue()->fUIEventHandler, row.kind,
                                                         TUIEventHandler_DefaultAccept, BeginEditOnTheKey));
        if (row.editing) {
            ASSERT_EQ(BeginEdit(&gEarlierField), 1) << row.name;
            gEditorProc = plat::WindowSetProcedure(InlineEdit_Editor(), RecordingEditor);
        }
        gEditorKeys.clear();
        row.send(glue());
        ASSERT_EQ(InlineEdit_Component(), &gBegunField) << row.name << ": the post began an edit";
        EXPECT_TRUE(gEditorKeys.empty()) << row.name;
        (void)plat::WindowSetProcedure(InlineEdit_Editor(), gEditorProc);
        InlineEdit_Dispose(&gBegunField);
    }
}

TEST_F(KeyPathTest, APDFPageHandsTheKeyToTheViewerFirst)
{
    ASSERT_TRUE(fStarted);
    TPDFViewer viewer{};
    viewer.fReady = 1;
    viewer.fPageCount = 3;
    OperatorGlue_SetPDFViewer(&viewer);
    TBrowserPane_SetContentType(root(), TOVA_MIMEID_PDF);
    struct Row {
        int32_t key;
        int32_t result;  // still the page's answer afterwards
        int32_t x, y, page;
    };
    const Row rows[] = {{40, 1, 0, 16, 0}, {38, 0, 0, 0, 0}, {39, 0xFFFF, 16, 0, 0}, {34, 0xFFFF, 16, 0, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(CBrowserGlue_KeyDown(glue(), row.key, 1, 0), row.result) << row.key;
        EXPECT_EQ(viewer.fX, row.x) << row.key;
        EXPECT_EQ(viewer.fY, row.y) << row.key;
        EXPECT_EQ(viewer.fPage, row.page) << row.key;
    }
    TBrowserPane_SetContentType(root(), 0);
    EXPECT_EQ(CBrowserGlue_KeyDown(glue(), 40, 1, 0), 1);
    EXPECT_EQ(viewer.fY, 0) << "an ordinary page keeps the viewer out";
    OperatorGlue_SetPDFViewer(nullptr);
}

TEST_F(KeyPathTest, PointerToFocusTellsTheOperatorGlueFirst)
{
    ASSERT_TRUE(fStarted);
    const int32_t before = OperatorGlue_FocusNoticeCount();
    CBrowserGlue_PointerToFocus(glue(), GetGlueBrowserWindow()->fCoreWindow, root());
    EXPECT_EQ(OperatorGlue_FocusNoticeCount(), before + 1);
    EXPECT_EQ(OperatorGlue_LastFocusPane(), root());
}

// The panes the operator's services heard of go with the browser: a later
// start finds none of the old run's.
TEST_F(KeyPathTest, TheOperatorsStateEndsWithTheBrowser)
{
    ASSERT_TRUE(fStarted);
    CBrowserGlue_PointerToFocus(glue(), GetGlueBrowserWindow()->fCoreWindow, root());
    OperatorPane_NotifySelection(root(), tova_true);
    OperatorUpload_SetFormFilesTotal(5);
    OperatorUpload_SetError();
    ASSERT_EQ(OperatorGlue_LastFocusPane(), root());
    ASSERT_EQ(OperatorPane_Selected(), root());
    EndBrowser();
    fStarted = false;
    EXPECT_EQ(OperatorGlue_LastFocusPane(), nullptr);
    EXPECT_EQ(OperatorGlue_FocusNoticeCount(), 0);
    EXPECT_EQ(OperatorPane_Selected(), nullptr);
    EXPECT_EQ(OperatorUpload_FormFilesTotal(nullptr, nullptr), 0);
    EXPECT_FALSE(OperatorUpload_HasError());
    // A restriction longer than the state keeps is not taken at all.
    const std::string longPrefix(40, 'x');
    OperatorUpload_SetRestrictedPrefix(longPrefix.c_str());
    EXPECT_EQ(OperatorUpload_MayBeSent(longPrefix.data(), int32_t(longPrefix.size())), 1);
    OperatorUpload_SetRestrictedPrefix("xx");
    EXPECT_EQ(OperatorUpload_MayBeSent(longPrefix.data(), int32_t(longPrefix.size())), 0);
    OperatorUpload_SetRestrictedPrefix(nullptr);
}

TEST_F(KeyPathTest, PlugInWindowsAreBoundToPlayersOnce)
{
    ASSERT_TRUE(fStarted);
    TFlashLitePlugin playing{kFlashPlayer_Playing, 1}, none{kFlashPlayer_None, 1}, paused{kFlashPlayer_Paused, 1};
    TFlashLitePlugin* instances[3] = {&playing, &none, &paused};
    TFlashInstanceTable table{3, instances};
    glue()->fFlashInstances = &table;
    CBrowserWnd_ForgetEmbedKeyBindings(0);

    glue()->fCaptureKind = 1;  // a capture's windows take no keys
    CBrowserWnd_SetKeyTarget(0x1234);
    EXPECT_EQ(CBrowserWnd_EmbedKeyBinding(0)->fWindow, 0u);
    glue()->fCaptureKind = 0;

    CBrowserWnd_SetKeyTarget(0x1234);
    CBrowserWnd_SetKeyTarget(0x5678);  // entries already bound stay
    const TEmbedKeyBinding expect[3] = {{&playing, 0x1234}, {nullptr, 0}, {&paused, 0x1234}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(CBrowserWnd_EmbedKeyBinding(i)->fInstance, expect[i].fInstance) << i;
        EXPECT_EQ(CBrowserWnd_EmbedKeyBinding(i)->fWindow, expect[i].fWindow) << i;
    }
    EXPECT_EQ(GetBrowserWnd()->fKeyTarget, 0x5678u);
    CBrowserWnd_ForgetEmbedKeyBindings(0);
    CBrowserWnd_ClearKeyTarget();
    glue()->fFlashInstances = nullptr;
}

TEST_F(KeyPathTest, AnimationTextInputPausesPlayersAndGivesTheFocusBack)
{
    ASSERT_TRUE(fStarted);
    TFlashLitePlugin live{kFlashPlayer_Playing, 1}, gone{kFlashPlayer_Playing, 0};
    const StandInPlayers players{&live, &gone};  // pausing and playing are the players'
    TFlashLitePlugin* instances[2] = {&live, &gone};
    TFlashInstanceTable table{2, instances};
    glue()->fFlashInstances = &table;
    const THostWindow pane = GetGlueBrowserWindow()->fPane;
    (void)HostWnd_SetFocus(pane);

    CBrowserWnd_RequestFlashInput("abc", 3, 10, 0);
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(host.Of(47).size(), 1u);
    EXPECT_EQ(live.fPlayerState, kFlashPlayer_Paused);
    EXPECT_EQ(gone.fPlayerState, kFlashPlayer_Playing) << "an instance whose page went is left alone";

    (void)HostWnd_SetFocus(GetBrowserWnd()->fWindow);  // the host's input took it
    EXPECT_EQ(EndFlashInputTextUTF8("x", 1), 0);
    EXPECT_EQ(HostWnd_GetFocus(), pane);
    glue()->fFlashInstances = nullptr;
}

TEST_F(KeyPathTest, TimedMessageHandsTheFocusToItsOwner)
{
    ASSERT_TRUE(fStarted);
    glue()->fSettings.fMainWnd = GetBrowserWnd()->fWindow;
    OperatorGlue_ShowTimedMessage(glue(), "wait", 0);
    CTimedMessageDlg* dialog = OperatorGlue_TimedMessage();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(CTimedMessageDlg_IsVisible(dialog));
    EXPECT_EQ(dialog->fOwner, GetBrowserWnd()->fWindow);

    (void)HostWnd_SetFocus(dialog->fWindow);
    (void)HostWnd_Send(dialog->fWindow, 0x0006, 1, 0);  // activated
    EXPECT_EQ(HostWnd_GetFocus(), GetBrowserWnd()->fWindow);

    OperatorGlue_HideTimedMessage(glue());
    EXPECT_EQ(OperatorGlue_TimedMessage(), nullptr);
    glue()->fSettings.fMainWnd = 0;
}

}  // namespace
