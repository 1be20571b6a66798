// Colours and AWS event listeners.
#include <string>
#include <vector>

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/guibase/tova_color.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

TEST(TColorTest, FromHSV)
{
    struct Row {
        int32_t fHue, fSaturation, fValue;
        TColor fColor;
    };
    const Row rows[] = {
        {0, 0, 256, 0xFFFFFF},      {0, 256, 256, 0xFF0000},     {15360, 256, 256, 0xFFFF00},
        {30720, 256, 256, 0x00FF00}, {46080, 256, 256, 0x00FFFF}, {61440, 256, 256, 0x0000FF},
        {76800, 256, 256, 0xFF00FF}, {0, 0, 0, 0x000000},         {7680, 128, 200, 0xC89664},
        {92160, 256, 256, 0x000000},  // sector 6 is a failed check and black
    };
    for (const Row& row : rows) {
        TovaExpectAsserts asserts;
        EXPECT_EQ(Color_FromHSV(row.fHue, row.fSaturation, row.fValue), row.fColor) << row.fHue;
        EXPECT_EQ(asserts.Count(), row.fHue == 92160 ? 1u : 0u);
    }
}

TEST(TColorTest, ToHSV)
{
    struct Row {
        TColor fColor;
        int32_t fHue, fSaturation, fValue;
    };
    const Row rows[] = {
        {0x0000FF, 61440, 255, 255}, {0x808080, 0, 0, 128},     {0xFF0000, 0, 255, 255},
        {0x00FF00, 30720, 255, 255}, {0xFF00FF, 76800, 255, 255}, {0xFF0080, 84450, 255, 255},
        {0x000000, 0, 0, 0},         {0x804020, 5120, 192, 128},
    };
    for (const Row& row : rows) {
        int32_t h = -1, s = -1, v = -1;
        TColor_ToHSV(row.fColor, &h, &s, &v);
        EXPECT_EQ(h, row.fHue) << std::hex << row.fColor;
        EXPECT_EQ(s, row.fSaturation) << std::hex << row.fColor;
        EXPECT_EQ(v, row.fValue) << std::hex << row.fColor;
    }
}

// ---- Listeners --------------------------------------------------------------------------------
struct Received {
    std::string fKind;
    void* fBrowser;
    uint32_t fTarget;
    uintptr_t fValue;
    uintptr_t fOption;
    TAWSNotice fNotice;
};
std::vector<Received> gReceived;

void OnWindow(void* b, tova_handle t, const TAWSNotice* n) { gReceived.push_back({"window", b, t.fId, 0, 0, *n}); }
void OnPane(void* b, tova_handle t, const TAWSNotice* n) { gReceived.push_back({"pane", b, t.fId, 0, 0, *n}); }
void OnInput(void* b, tova_handle t, uintptr_t item, const TAWSNotice* n)
{
    gReceived.push_back({"input", b, t.fId, item, 0, *n});
}
void OnOption(void* b, tova_handle t, uintptr_t item, uintptr_t index, const TAWSNotice* n)
{
    gReceived.push_back({"option", b, t.fId, item, index, *n});
}
void OnOptGroup(void* b, tova_handle t, uintptr_t item, uintptr_t group, const TAWSNotice* n)
{
    gReceived.push_back({"optgroup", b, t.fId, item, group, *n});
}
void OnEmbed(void* b, tova_handle t, uintptr_t instance, const TAWSNotice* n)
{
    gReceived.push_back({"embed", b, t.fId, instance, 0, *n});
}

class AWSListenerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        const TAWSBrowserNotifyProcs procs{OnWindow, OnPane, OnInput, OnOption, OnOptGroup, OnEmbed};
        TAWSEventListener_SetBrowserProcs(&procs);
        gReceived.clear();
        // A target record begins with its browser.
        fTarget = tova_std_handle_alloc(16);
        ASSERT_TRUE(fTarget);
        TovaLocked<void*, tova_handle> rec(fTarget);
        rec[0] = &fBrowser;
    }
    void TearDown() override
    {
        TAWSEventListener_SetBrowserProcs(nullptr);
        tova_std_handle_free(fTarget);
        TovaTankTest::TearDown();
    }
    TAWSEventListener Listener(int32_t type, int32_t sub_kind = 0)
    {
        return TAWSEventListener{type, &fBrowser, fTarget, 0x77, sub_kind, 5};
    }

    int fBrowser = 0;
    tova_handle fTarget = tova_handle_nil;
};

// Sends every event once; returns what reached the browser as "kind:event" words.
std::string SendAll(TAWSEventListener* l)
{
    gReceived.clear();
    TRect rect{1, 2, 3, 4};
    TAWSEventListener_OnKeyPress(l, 10, 'a', 1, nullptr);
    TAWSEventListener_OnKeyRelease(l, 10, 'a', 1, nullptr);
    TAWSEventListener_OnMouseMove(l, 1, 2, 0, nullptr);
    TAWSEventListener_OnMouseDrag(l, 1, 2, 0, nullptr);
    TAWSEventListener_OnMouseDown(l, 1, 2, 1, 0, 1, nullptr);
    TAWSEventListener_OnMouseUp(l, 1, 2, 1, 0, 1, nullptr);
    TAWSEventListener_OnMouseType6(l, 1, 2, 0, 7, 8, nullptr);
    TAWSEventListener_OnMouseType7(l, 1, 2, 1, 0, 1, nullptr);
    TAWSEventListener_OnMouseDoubleClick(l, 1, 2, 1, 0, nullptr);
    TAWSEventListener_OnMouseType9(l, 1, 2, 1, 0, 1, nullptr);
    TAWSEventListener_OnPick(l);
    TAWSEventListener_OnPaint(l, &rect, nullptr);
    std::string out;
    for (const Received& r : gReceived)
        out += r.fKind + ":" + std::to_string(r.fNotice.fEvent) + " ";
    return out;
}

TEST_F(AWSListenerTest, EachKindOfTargetTakesItsEvents)
{
    struct Row {
        int32_t fType, fSubKind;
        const char* fReceived;
    };
    const Row rows[] = {
        {TOVA_AWSEVL_TYPE_WINDOW, 0, "window:1 window:2 "},
        {TOVA_AWSEVL_TYPE_PANE, 0, "pane:5 pane:5 pane:3 pane:4 pane:6 pane:7 pane:8 pane:9 "},
        {TOVA_AWSEVL_TYPE_PAGEINPUT, TOVA_AWSEVL_PAGEINPUT_INPUT,
         "input:1 input:2 input:5 input:5 input:3 input:4 input:6 input:7 input:8 input:9 input:256 "},
        {TOVA_AWSEVL_TYPE_PAGEINPUT, TOVA_AWSEVL_PAGEINPUT_OPTION,
         "option:1 option:2 option:5 option:5 option:3 option:4 option:6 option:7 option:8 option:9 input:256 "},
        {TOVA_AWSEVL_TYPE_PAGEINPUT, TOVA_AWSEVL_PAGEINPUT_OPTGROUP,
         "optgroup:1 optgroup:2 optgroup:5 optgroup:5 optgroup:3 optgroup:4 optgroup:6 optgroup:7 optgroup:8 "
         "optgroup:9 input:256 "},
        {TOVA_AWSEVL_TYPE_EMBEDWINDOW, 0,
         "embed:1 embed:2 embed:5 embed:5 embed:3 embed:4 embed:6 embed:7 embed:8 embed:9 embed:10 "},
        {7, 0, ""},
    };
    for (const Row& row : rows) {
        TAWSEventListener l = Listener(row.fType, row.fSubKind);
        EXPECT_EQ(SendAll(&l), row.fReceived) << row.fType << "/" << row.fSubKind;
    }
}

TEST_F(AWSListenerTest, ForwardsArguments)
{
    TAWSEventListener pane = Listener(TOVA_AWSEVL_TYPE_PANE);
    int user = 0;
    TAWSEventListener_OnMouseDrag(&pane, 30, 40, 0x3, &user);
    TAWSEventListener_OnMouseDoubleClick(&pane, 5, 6, 2, 0x1, &user);
    TAWSEventListener_OnMouseType6(&pane, 7, 8, 0x2, 11, 12, &user);
    ASSERT_EQ(gReceived.size(), 3u);
    const TAWSNotice& drag = gReceived[0].fNotice;
    EXPECT_EQ(drag.fEvent, TOVA_AWSEVENT_MOUSE_MOVE);
    EXPECT_EQ(drag.fModifiers, 0x13) << "a drag is a move with 0x10 added";
    EXPECT_EQ(drag.fX, 30);
    EXPECT_EQ(drag.fY, 40);
    EXPECT_EQ(drag.fUserData, &user);
    EXPECT_EQ(gReceived[0].fBrowser, &fBrowser);
    EXPECT_EQ(gReceived[0].fTarget, fTarget.fId);
    EXPECT_EQ(gReceived[1].fNotice.fCount, 2);
    EXPECT_EQ(gReceived[1].fNotice.fButton, 2);
    EXPECT_EQ(gReceived[2].fNotice.fValue1, 11);
    EXPECT_EQ(gReceived[2].fNotice.fValue2, 12);

    gReceived.clear();
    TAWSEventListener option = Listener(TOVA_AWSEVL_TYPE_PAGEINPUT, TOVA_AWSEVL_PAGEINPUT_OPTION);
    TAWSEventListener_OnKeyPress(&option, 13, 'x', 4, nullptr);
    TAWSEventListener_OnPick(&option);
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].fValue, 0x77u);
    EXPECT_EQ(gReceived[0].fOption, 5u);
    EXPECT_EQ(gReceived[0].fNotice.fKeyCode, 13);
    EXPECT_EQ(gReceived[0].fNotice.fCharacter, 'x');
    EXPECT_EQ(gReceived[1].fKind, "input") << "a pick of an option is a pick of the input";

    gReceived.clear();
    TAWSEventListener_SetBrowserProcs(nullptr);
    TAWSEventListener_OnMouseDown(&pane, 1, 1, 1, 0, 1, nullptr);
    EXPECT_TRUE(gReceived.empty()) << "no browser procedures: ignored";
}

TEST_F(AWSListenerTest, EmbedListenerNeedsTargetAndInstance)
{
    TAWSEventListener l{};
    EXPECT_FALSE(TAWSEmbedWindowEventListener_Initialize(&l, tova_handle_nil, 0x10));
    EXPECT_FALSE(TAWSEmbedWindowEventListener_Initialize(&l, fTarget, 0));
    ASSERT_TRUE(TAWSEmbedWindowEventListener_Initialize(&l, fTarget, 0x10));
    EXPECT_EQ(l.fType, TOVA_AWSEVL_TYPE_EMBEDWINDOW);
    EXPECT_EQ(l.fBrowser, &fBrowser);
    TRect rect{1, 2, 3, 4};
    int user = 0;
    TAWSEventListener_OnPaint(&l, &rect, &user);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].fValue, 0x10u);
    EXPECT_EQ(gReceived[0].fNotice.fRect, &rect);
    EXPECT_EQ(gReceived[0].fNotice.fUserData, &user);
    TAWSEventListener_Finalize(&l);
}

TEST(AWSEventTest, InitClearsAndSetsFields)
{
    TAWSEvent e;
    memset(&e, 0x5A, sizeof e);
    int user = 0;
    ASSERT_TRUE(TAWSEvent_InitKeyEvent(&e, TOVA_AWSEVENT_KEY_PRESS, 40, 'q', 3, &user));
    EXPECT_EQ(e.fType, 1);
    EXPECT_EQ(e.fKeyCode, 40);
    EXPECT_EQ(e.fCharacter, 'q');
    EXPECT_EQ(e.fModifiers, 3);
    EXPECT_EQ(e.fReserved1, -1);
    EXPECT_EQ(e.fReserved2, 0);
    EXPECT_EQ(e.fX, 0);
    EXPECT_EQ(e.fRect.fWidth, 0);
    EXPECT_EQ(e.fUserData, &user);
    memset(&e, 0x5A, sizeof e);
    ASSERT_TRUE(TAWSEvent_InitMouseEvent(&e, TOVA_AWSEVENT_MOUSE_DOWN, 7, 8, 1, 2, nullptr));
    EXPECT_EQ(e.fX, 7);
    EXPECT_EQ(e.fY, 8);
    EXPECT_EQ(e.fButton, 2);
    EXPECT_EQ(e.fValue1, 0);
    EXPECT_EQ(e.fValue2, 0);
    EXPECT_EQ(e.fKeyCode, 0);
    EXPECT_EQ(e.fReserved1, -1);
    ASSERT_TRUE(TAWSEvent_InitMouseEventEx(&e, TOVA_AWSEVENT_MOUSE_TYPE6, 1, 2, 0, -1, 33, 44, nullptr));
    EXPECT_EQ(e.fValue1, 33);
    EXPECT_EQ(e.fValue2, 44);
    EXPECT_EQ(e.fButton, -1);
}

}  // namespace
