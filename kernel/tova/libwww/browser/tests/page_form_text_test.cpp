// A form sends the text of its named text fields as the host's controls
// give it: what the field was made with, or what the user typed into it;
// the host's select is handed its options with what the user may choose.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libplate/plpws.h"

namespace {

class PageFormTextTest : public PageEventsTest {};

TEST_F(PageFormTextTest, ASubmittedFormSendsItsTextFieldsAsTheHostHasThem)
{
    struct Case {
        const char* fName;
        const char* fTyped;  // nil: left as made
        const char* fSent;
    };
    const Case cases[] = {
        {"as made", nullptr, "http://road.test/sent?t=abc&p=&s=Send"},
        {"typed into", "two words", "http://road.test/sent?t=two+words&p=&s=Send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load("<html><body><form action=\"http://road.test/sent\"><p><input id=t name=t value=abc>"
                         "<input id=p type=password name=p><input id=n value=unnamed>"
                         "<input id=s type=submit name=s value=Send></p></form></body></html>"));
        Settle();
        if (c.fTyped) {
            void* control = TPageDepot_ReadInput(Depot(), InputOf("t")).fHostWidget;
            ASSERT_NE(host_controls::gTexts.find(control), host_controls::gTexts.end());
            host_controls::gTexts[control] = c.fTyped;
        }
        (void)TakeLoadsAsked();
        int32_t x = 0, y = 0;
        ASSERT_TRUE(Middle("s", &x, &y));
        Click(x, y);
        EXPECT_EQ(TakeLoadsAsked(), std::vector<std::string>{c.fSent});
    }
}

// What the select's host was handed, in order: "+label" for a group (its
// handle its place in this list), "-" for a disabled option, then the
// option's text and "@n" for the group it stands in.
std::vector<std::string> gHanded;
intptr_t AddOption(void*, intptr_t record, intptr_t, intptr_t)
{
    const auto* option = reinterpret_cast<const TPWSHostOption*>(record);
    gHanded.push_back(std::string(option->fDisabled ? "-" : "") + option->fText +
                      (option->fGroup ? "@" + std::to_string(option->fGroup) : ""));
    return 1;
}
intptr_t AddOptGroup(void*, intptr_t infoWord, intptr_t, intptr_t outWord)
{
    const auto* info = reinterpret_cast<const TPWSControlInfo*>(infoWord);
    gHanded.push_back(std::string(info->fDisabled ? "-" : "") + "+" +
                      std::string(info->fLabel ? info->fLabel : "", size_t(info->fLabelLength)));
    *reinterpret_cast<tova_pix*>(outWord) = tova_pix(gHanded.size() - 1);
    return 1;
}

TEST_F(PageFormTextTest, ASelectsHostIsHandedItsGroupsAndWhichOptionsAreDisabled)
{
    fDisplay.fWords[kAWSSlot_Option46] = reinterpret_cast<void*>(AddOption);
    fDisplay.fWords[kAWSSlot_Option48] = reinterpret_cast<void*>(AddOptGroup);
    gHanded.clear();
    ASSERT_TRUE(Load("<html><body><form><select name=s><option disabled>a</option><option>b</option>"
                     "<optgroup label=g disabled><option>c</option></optgroup><optgroup label=h>"
                     "<option>d</option></optgroup><option>e</option></select></form></body></html>"));
    Settle();
    EXPECT_EQ(gHanded, (std::vector<std::string>{"-a", "b", "-+g", "-c@2", "+h", "d@4", "e"}));
}

// A control asked to take the input focus once shown takes it only while it
// is still the focused target: a focus that moved on leaves it without.
TEST_F(PageFormTextTest, AControlTakesTheInputFocusOnceShownOnlyWhileItHasTheFocus)
{
    ASSERT_TRUE(Load("<html><body><p><input id=t value=abc> <a id=l href=\"http://road.test/x\">link</a></p>"
                     "</body></html>"));
    Settle();
    static std::vector<void*> handed;
    static TRect clip{0, 0, 240, 320};
    void** w = fDisplay.fWords;
    w[kAWSSlot_FocusControl] = reinterpret_cast<void*>(+[](void*, void* c) { handed.push_back(c); });
    w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(+[](void*, const TRect*) -> void* { return &clip; });
    w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(+[](void*, void*) -> int32_t { return 1; });
    w[kAWSSlot_GetClip] = reinterpret_cast<void*>(+[](void*, void*, TRect* out) { *out = clip; });
    w[kAWSSlot_SetClip] = reinterpret_cast<void*>(+[](void*, void*, const TRect* r) { clip = *r; });
    const tova_pix input = InputOf("t");
    void* widget = TPageDepot_ReadInput(Depot(), input).fHostWidget;
    ASSERT_NE(widget, nullptr);
    for (const char* focused : {"t", "l"}) {
        SCOPED_TRACE(focused);
        TPageFocusTarget* target = TPageDepot_TakenTargetOf(fRoot, TargetOf(focused), tova_false);
        ASSERT_NE(target, nullptr);
        (void)TBrowserWindow_ChangeFocus(fRoot->fWindow, fRoot, target, 0, 0, 0);
        TPageInput record = TPageDepot_ReadInput(Depot(), input);
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN;
        TPageDepot_WriteInput(Depot(), input, record);
        handed.clear();
        const TRect view{0, 0, 240, 320};
        clip = view;
        (void)TPageEditor_Draw(Editor(), &view);
        EXPECT_EQ(handed, std::string(focused) == "t" ? std::vector<void*>{widget} : std::vector<void*>{});
        EXPECT_FALSE(TPageDepot_ReadInput(Depot(), input).fInputFlag & TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN);
    }
    for (int32_t slot : {kAWSSlot_FocusControl, kAWSSlot_BeginPaint, kAWSSlot_EndPaint, kAWSSlot_GetClip, kAWSSlot_SetClip})
        w[slot] = nullptr;
}

}  // namespace
