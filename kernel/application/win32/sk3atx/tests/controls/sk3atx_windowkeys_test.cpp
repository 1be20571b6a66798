// Keys sent to the kernel's own window while a text field of the page has the
// focus: the host's skin keypad arrives this way, and the field takes the
// keypad's keys as the handset's multi-tap entry; other keys stay the page's.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "platform/loop/keys.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace ui = plat::ui;

// The key-down events that reach the page (the glue's UI event table).
std::vector<int32_t> gPageKeys;
int32_t RecordKey(TUIEventHandler*, TUIEvent* event)
{
    gPageKeys.push_back(event->fKey);
    return 1;
}

class WindowKeysTest : public NativeControlsTest {
protected:
    void SetUp() override
    {
        NativeControlsTest::SetUp();
        (void)TUIEventHandler_SetAcceptHandleProcs(&GetBrowserGlue()->fUIEventHandler, kUIEvent_KeyDown,
                                                   TUIEventHandler_DefaultAccept, RecordKey);
        gPageKeys.clear();
    }
};

void CollectEdits(plat::WindowHandle at, std::vector<plat::WindowHandle>* out)
{
    for (plat::WindowHandle w : plat::WindowChildren(at)) {
        if (const TNativeControl* c = NativeControl_FromWindow(w);
            c && c->window == w && c->type == int32_t(NativeControlType::Text))
            out->push_back(w);
        CollectEdits(w, out);
    }
}

// The page's text fields, top to bottom.
std::vector<plat::WindowHandle> LoadFields(const std::string& body)
{
    const std::string path = ::testing::TempDir() + "windowkeys." + std::to_string(getpid()) + ".html";
    std::ofstream(path) << "<html><body><form>" << body << "</form></body></html>";
    const std::string url = "file:///C:" + path;
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 20; ++round)
        BrowserTest_RunUntilIdle();
    std::remove(path.c_str());
    std::vector<plat::WindowHandle> fields;
    CollectEdits(plat::kNoWindow, &fields);
    return fields;
}

// A press and release of each key at the kernel's window, as the host sends them.
void Press(const std::vector<uint32_t>& keys)
{
    const plat::WindowHandle kernel = GetBrowserWnd()->fWindow;
    for (uint32_t key : keys) {
        plat::MessageSend(kernel, plat::msg::KeyDown, key, 0);
        plat::MessageSend(kernel, plat::msg::KeyUp, key, 0);
    }
}

TEST_F(WindowKeysTest, TheKeypadsKeysTypeIntoTheFocusedFieldByMultiTap)
{
    const std::vector<plat::WindowHandle> fields =
        LoadFields("<input name=a><br><input name=b style=\"-wap-input-format:'*N'\">");
    ASSERT_EQ(fields.size(), 2u);
    const struct {
        const char* name;
        int field;
        std::vector<uint32_t> keys;
        const char* typed;
        size_t pageKeys;  // key-downs the page saw
    } rows[] = {
        {"a key pressed again steps through its letters", 0, {'2', '2', '3'}, "bd", 0},
        {"the star and hash keys", 0, {'A', 'S'}, "*#", 0},
        {"the number pad's multiply is the star", 0, {plat::vk::Multiply}, "*", 0},
        {"right ends a letter", 0, {'2', plat::vk::Right, '2'}, "aa", 0},
        {"left moves the caret back before the letter", 0, {'2', plat::vk::Left, '3'}, "da", 0},
        {"a field of digits takes the digits, the pad's too", 1, {'1', plat::vk::Numpad0 + 2, '2'}, "122", 0},
        {"other keys are the page's", 0, {'B', plat::vk::Down}, "", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const plat::WindowHandle field = fields[row.field];
        (void)ui::ControlSetText(field, "");
        ui::FocusSet(field);
        Press({plat::vk::Right});  // the last row's letter ends
        gPageKeys.clear();
        Press(row.keys);
        EXPECT_EQ(plat::WindowGetText(field), row.typed);
        EXPECT_EQ(gPageKeys.size(), row.pageKeys);
    }
    // The handset keys of the host's own calls take the same road.
    (void)ui::ControlSetText(fields[0], "");
    ui::FocusSet(fields[0]);
    EXPECT_EQ(SendButtonAction(7), 0);
    EXPECT_EQ(SendButtonAction(7), 0);
    EXPECT_EQ(SendButtonAction(11), 0);
    EXPECT_EQ(plat::WindowGetText(fields[0]), "q#");
    // Without a field's focus a digit types nowhere: it is the page's.
    (void)ui::ControlSetText(fields[0], "");
    ui::FocusSet(GetBrowserWnd()->fWindow);
    gPageKeys.clear();
    Press({'2'});
    EXPECT_EQ(plat::WindowGetText(fields[0]), "");
    EXPECT_EQ(gPageKeys, std::vector<int32_t>{0x10032});
}

// With the toolkit's components for the page's controls, the field the
// down key focuses is edited in place: the keypad types into the editor by
// multi-tap and the next down key leaves the field with what was typed as
// its value.
using ToolkitKeysTest = BrowserTest;

std::string ValueOf(const void* component)
{
    char text[64] = {};
    const int32_t length =
        TPLToolkit_CopyHostEditText(const_cast<void*>(component), 0, text, static_cast<int32_t>(sizeof(text)));
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

TEST_F(ToolkitKeysTest, TheDownKeyEditsAFieldInPlaceAndLeavesItWithWhatWasTyped)
{
    ASSERT_TRUE(GetBrowserGlue()->fToolkitControls);
    EXPECT_TRUE(LoadFields("<input name=a><br><input name=b style=\"-wap-input-format:'*N'\">").empty())
        << "no native fields";
    const auto press = [](std::vector<uint32_t> keys) {
        Press(keys);
        BrowserTest_RunUntilIdle();
    };
    press({plat::vk::Down});
    const void* first = InlineEdit_Component();
    ASSERT_NE(first, nullptr) << "the focused field is edited";
    press({'2', '2', plat::vk::Right, '3'});
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "bd");
    press({plat::vk::Down});
    const void* second = InlineEdit_Component();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the focus left the first field";
    EXPECT_EQ(ValueOf(first), "bd");
    press({'1', '2', '2'});
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "122") << "the format's digits";
    press({plat::vk::Up});
    EXPECT_EQ(InlineEdit_Component(), first);
    EXPECT_EQ(ValueOf(second), "122");
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "bd") << "the editor shows the field's value";
}

// While the user types, the page reads a field's value as the editor
// holds it: the change test as the focus leaves, and the page's key
// handlers. The field answered with its value from before the edit, so no
// change was ever heard and a handler read the old text.
TEST_F(ToolkitKeysTest, ThePageReadsWhatTheEditorHoldsWhileTheUserTypes)
{
    ASSERT_TRUE(GetBrowserGlue()->fToolkitControls);
    (void)LoadFields("<input name=a onchange=\"this.form.c.value='heard ' + this.value\">"
                     "<br><input name=b onkeyup=\"this.form.d.value=this.value.length\">"
                     "<br><input name=c><br><input name=d>");
    const auto press = [](std::vector<uint32_t> keys) {
        Press(keys);
        BrowserTest_RunUntilIdle();
    };
    press({plat::vk::Down, '2', '2', plat::vk::Down});
    const void* second = InlineEdit_Component();
    ASSERT_NE(second, nullptr);
    press({'2', plat::vk::Right, '3', plat::vk::Right, '4', plat::vk::Down});
    const void* third = InlineEdit_Component();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "heard b") << "the change the first field made";
    press({plat::vk::Down});
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "3") << "the length a key handler read";
}

// What the page writes into the field being typed into shows in the editor
// and stays: the editor's text no longer overwrites it as the edit ends.
TEST_F(ToolkitKeysTest, WhatThePageWritesIntoTheFieldBeingTypedIntoStays)
{
    ASSERT_TRUE(GetBrowserGlue()->fToolkitControls);
    (void)LoadFields("<input name=a onkeyup=\"if (this.value == 'a') this.value = 'xyz'\"><br><input name=b>"
                     "<br><textarea name=t onkeyup=\"if (this.value == 'a') this.value = 'p\\nq'\"></textarea>");
    const auto press = [](std::vector<uint32_t> keys) {
        Press(keys);
        BrowserTest_RunUntilIdle();
    };
    press({plat::vk::Down, '2'});
    const void* field = InlineEdit_Component();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "xyz");
    press({plat::vk::Down, plat::vk::Down, '2'});
    const void* area = InlineEdit_Component();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "p\r\nq") << "a text area's lines, as its editor shows them";
    press({plat::vk::Up, plat::vk::Up});
    EXPECT_EQ(ValueOf(field), "xyz");
    EXPECT_EQ(ValueOf(area), "p\nq");
}

// The controls take the built-in style, and the fields are laid out at the
// size they draw, frames and paddings included: no field covers the next.
TEST_F(ToolkitKeysTest, FieldsAreLaidOutAtTheSizeTheyDraw)
{
    EXPECT_EQ(GetBrowserGlue()->fWidgetContext->fDefaultStyle, 1) << "the built-in style with the skins was not read";
    EXPECT_TRUE(LoadFields("<input name=a><br><input name=b><br><textarea name=t rows=2 cols=8></textarea>").empty());
    std::vector<TRect> rects;
    for (int32_t i = 0; i < 3; ++i) {
        Press({plat::vk::Down});
        BrowserTest_RunUntilIdle();
        TPLHostEdit edit;
        ASSERT_TRUE(TPLToolkit_ReadHostEdit(const_cast<void*>(InlineEdit_Component()), &edit)) << i;
        rects.push_back(edit.fRect);
    }
    EXPECT_GE(rects[1].fY, rects[0].fY + rects[0].fHeight) << "the second field covers the first";
    EXPECT_GE(rects[2].fY, rects[1].fY + rects[1].fHeight) << "the text area covers the field above it";
}

// Taking out the chosen option of a drop-down list chooses its first option,
// while a list of rows then has none chosen, whether a script does it while
// the page is read or from a timer after the load: the list the component
// shows answers the same in both.
TEST_F(ToolkitKeysTest, TakingOutTheChosenOptionAnswersAlikeWhileReadingAndAfterTheLoad)
{
    ASSERT_TRUE(GetBrowserGlue()->fToolkitControls);
    (void)LoadFields(
        "<input name=r><br><select id=a><option>one<option selected>two</select>"
        "<select id=b size=3><option>one<option selected>two</select>"
        "<select id=c><option>one<option selected>two</select>"
        "<select id=d size=3><option>one<option selected>two</select>"
        "<script>function take(x, y) { var s = document.getElementById(x), t = document.getElementById(y);"
        " s.remove(1); t.remove(1); return s.selectedIndex + ',' + t.selectedIndex; }"
        " var read = take('a', 'b');"
        " onload = function () { setTimeout(function () { document.forms[0].r.value = read + ';' + take('c', 'd'); },"
        " 0); };</script>");
    for (int32_t round = 0; round < 20; ++round)
        BrowserTest_RunUntilIdle();
    Press({plat::vk::Down});
    BrowserTest_RunUntilIdle();
    ASSERT_NE(InlineEdit_Component(), nullptr);
    EXPECT_EQ(ValueOf(InlineEdit_Component()), "0,-1;0,-1") << "while reading; after the load";
}

}  // namespace

// The host starts the operator's browser in its first mode, in which a
// field's limits count the bytes of the value's Shift_JIS form, as on the
// handset: a two-byte character takes two of a maxlength's bytes.
TEST_F(ToolkitKeysTest, AFieldsLimitCountsTheShiftJISBytesOfItsValue)
{
    ASSERT_TRUE(GetBrowserGlue()->fToolkitControls);
    const struct {
        const char* value;
        const char* kept;
    } rows[] = {
        {"abcdef", "abcd"},
        {"\x82\xa0\x82\xa2\x82\xa4", "\x82\xa0\x82\xa2"},
        {"a\x82\xa0\x82\xa2", "a\x82\xa0"},
    };
    std::string fields;
    for (const auto& row : rows)
        fields += std::string("<input maxlength=4 value=\"") + row.value + "\"><br>";
    (void)LoadFields(fields);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kept);
        Press({plat::vk::Down});
        BrowserTest_RunUntilIdle();
        const void* field = InlineEdit_Component();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(ValueOf(field), row.kept);
    }
}

// The select key on a focused file field of the toolkit's components opens
// the host's file choice; the file chosen is what the field shows and the
// bytes read as it was chosen what the form uploads, whatever the file holds
// later. A cancelled choice leaves the field as it was.
TEST_F(ToolkitKeysTest, TheSelectKeyOnAFileFieldChoosesTheFileTheFormUploads)
{
    ASSERT_TRUE(GetBrowserGlue()->fToolkitControls);
    static std::string chosen;
    static int32_t dialogs;
    dialogs = 0;
    chosen = ::testing::TempDir() + "windowkeys_upload." + std::to_string(getpid()) + ".gif";
    std::ofstream(chosen, std::ios::binary) << std::string("GIF8\0bytes", 10);
    TNativeControlHost& host = GetBrowserGlue()->fAreas.fStartup.fNativeHost;
    const auto before = host.runDialog;
    host.runDialog = [](void*, THostWindow, const char*, char* path, int32_t size) -> tova_bool {
        ++dialogs;
        if (chosen.empty() || int32_t(chosen.size()) >= size)
            return 0;
        std::memcpy(path, chosen.c_str(), chosen.size() + 1);
        return 1;
    };
    (void)LoadFields("<input type=file name=f>");
    TBrowserPane* page = &GetBrowserGlue()->fActiveWindow->fCoreWindow->fRootPane;
    const auto field = [&]() -> void* {
        const TPageFocusTarget* target = TBrowserPane_FocusedTarget(page);
        TPageDepot* depot = TBrowserPane_PageDepot(page);
        return target && depot && target->fPageInput ? TPageDepot_ReadInput(depot, target->fPageInput).fHostWidget
                                                     : nullptr;
    };
    const auto uploaded = [&]() -> std::string {
        TPWSAttribute data{};
        data.fCode = PWS_ATTR_FILE_DATA;
        if (!TBrowserPane_AWSGetControlValue(page, field(), &data))
            return "(none)";
        std::string got(TPWSAttribute_Text(&data), size_t(data.fValue[1]));
        tova_std_memory_free(TPWSAttribute_Text(&data));
        return got;
    };
    const auto path = [&]() {
        char text[512] = {};
        return TPLToolkit_CopyChosenPath(field(), text, int32_t(sizeof text)) > 0 ? std::string(text) : std::string();
    };
    Press({plat::vk::Down});
    BrowserTest_RunUntilIdle();
    ASSERT_NE(field(), nullptr) << "the down key did not focus the file field";
    EXPECT_EQ(dialogs, 0) << "the focus alone opened the choice";
    Press({plat::vk::Return});
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(path(), chosen);
    std::ofstream(chosen, std::ios::binary) << "changed since";
    EXPECT_EQ(uploaded(), std::string("GIF8\0bytes", 10));
    const std::string first = chosen;
    chosen.clear();  // cancelled
    Press({plat::vk::Return});
    BrowserTest_RunUntilIdle();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(path(), first);
    EXPECT_EQ(uploaded(), std::string("GIF8\0bytes", 10));
    host.runDialog = before;
    std::remove(first.c_str());
}
