// The display record's native form-control words over a started browser.
#include "sk3atx_host_test.h"

#include <cstring>
#include <string>

#include "application/win32/sk3atx/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/sk3atx_Display.h"
#include "application/win32/sk3atx/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/sk3atx_FormControlWnd.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

using NativeControlTest = BrowserTest;

// The display interface keeps its entry points as untyped words, so the cast is the only thing
// that gives them a signature. F must be the exact function type behind the index; taking it by
// decltype from the Win32GUI function of the same slot keeps the two in step.
template <typename F>
F* WordAs(int32_t index)
{
    return reinterpret_cast<F*>(GetBrowserGlue()->fDisplayInterface.fWords[index]);
}

// An edit made through word 43 takes a value through word 44 and gives it
// back, line feeds kept, through word 45 as a tank string; word 52 disposes
// it and nothing is left in the tank.
TEST_F(NativeControlTest, EditValueRoundTripsThroughTheDisplayWords)
{
    // WordAs reads through the glue without a null check, so the test has to stop here if the
    // browser did not start.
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
    // The count is taken once the pane exists and compared before the pane is deleted, so the
    // pane's own memory stands on both sides and only the controls and their strings can make a
    // difference.
    TTankUsage before{};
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
        NativeControlRecord record{};
        record.type = row.type;
        record.size = 10;
        record.maxLength = -1;
        record.columns = 20;
        record.rows = 3;
        record.controlId = 7;
        TNativeControl* control = create(pane, &record, 12);
        ASSERT_NE(control, nullptr) << row.name;
        // The copy below has no bound: a new row's value must fit 32 bytes with its nul.
        char text[32] = {};
        if (row.value)
            std::strcpy(text, row.value);
        const TAWSControlValue in{0, row.value ? text : nullptr, 0, 0, 0, nullptr};
        EXPECT_EQ(set(control, &in), 1) << row.name;
        TAWSControlValue out{0, nullptr, 0, 0, 0, nullptr};
        EXPECT_EQ(get(control, &out), 1) << row.name;
        // A control without text must still give an empty string, not null; going on with null
        // would build a std::string from it.
        ASSERT_NE(out.fText, nullptr) << row.name;
        EXPECT_EQ(std::string(out.fText), row.expected) << row.name;
        // The string from word 45 belongs to the caller. Left unfreed, it would show in the tank
        // counts at the end.
        tova_std_memory_free(out.fText);
        dispose(nullptr, control, row.type);
    }
    // Word 43 makes nothing for a type without a window, or without a pane.
    NativeControlRecord hidden{};
    hidden.type = 7;
    EXPECT_EQ(create(pane, &hidden, 12), nullptr);
    EXPECT_EQ(create(nullptr, &hidden, 12), nullptr);

    TTankUsage after{};
    tova_std_memory_debug_usage(&after);
    EXPECT_EQ(after.fHandles, before.fHandles) << "handles left in the tank";
    EXPECT_EQ(after.fFragments, before.fFragments) << "fragments left in the tank";
    CPane_Delete(pane);
}

}  // namespace
