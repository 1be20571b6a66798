// The pane operations on a page's pictures (counting those to pick, loading
// one left unloaded, the image-select mode), on its content and forms, and
// the target of the next action event; on pages served over HTTP.
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winimage.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

class WinImageTest : public ServedPageTest {
protected:
    // The first page image of the picture whose URL ends in the name.
    tova_pix PageImageOf(const std::string& name)
    {
        TPageDepot* depot = Depot();
        for (tova_pix p = depot && depot->fInclusionRoot ? TTree_FirstChild(&depot->fTree, depot->fInclusionRoot)
                                                         : tova_pix_nil;
             p; p = TTree_Next(&depot->fTree, p)) {
            if (TPageDepot_InclusionType(depot, p) != TOVA_PAGEINCL_TYPE_IMAGE) continue;
            const std::string url = Text(TTree_ReadItem<TPageInclusion>(&depot->fTree, p).fURL);
            if (url.size() >= name.size() && url.compare(url.size() - name.size(), name.size(), name) == 0)
                if (const tova_pix first = TTree_FirstChild(&depot->fTree, p)) return first;
        }
        return tova_pix_nil;
    }
    // The middle of where the picture's page image lies in the pane.
    bool MiddleOf(const std::string& name, int32_t* x, int32_t* y)
    {
        TRect rect{};
        const tova_pix image = PageImageOf(name);
        if (!image || !TPageDepot_ImageEntryRect(Depot(), image, &rect)) return false;
        *x = rect.fX + rect.fWidth / 2;
        *y = rect.fY + rect.fHeight / 2;
        return true;
    }

};

// A page whose pictures were all left unloaded: pointing at one loads just
// that one, by the kind of box under the point, unless the flags leave that
// kind out; where nothing is shown the page's own background is loaded.
TEST_F(WinImageTest, PointingAtAPictureLeftUnloadedLoadsThatOneOnly)
{
    struct Row {
        const char* name;
        const char* at;      // the picture whose place is pointed at, "" a place of no picture
        uint32_t flags;
        const char* loaded;  // "" none
    } rows[] = {
        {"an inline picture", "/a.gif", 0, "/a.gif"},
        {"an inline picture left out: its box's background", "/a.gif", kPaneImage_NoInline, "/d.gif"},
        {"a box's background", "/d.gif", 0, "/d.gif"},
        {"backgrounds left out", "/d.gif", kPaneImage_NoBackground, ""},
        {"nothing under the point: the page's background", "", 0, "/bg.gif"},
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TovaTestPageServer server({{"/a.gif", GifText(20, 10)},
                                   {"/d.gif", GifText(4, 4)},
                                   {"/bg.gif", GifText(4, 4)},
                                   {"/p" + std::to_string(n),
                                    "<html><body style='background-image:url(bg.gif)'>"
                                    "<div style='background-image:url(d.gif);height:60px'>"
                                    "<img src=a.gif width=20 height=10></div>"
                                    "<p>text</p></body></html>"}});
        ASSERT_TRUE(Show(server, "/p" + std::to_string(n++), 0x7));
        ASSERT_EQ(server.Requests().size(), 1u) << "no picture is loaded with the page";
        int32_t x = 200, y = 300;
        if (*row.at) {
            ASSERT_TRUE(MiddleOf(row.at, &x, &y));
        }
        if (std::string(row.at) == "/d.gif") x = 200;  // beside the inline picture
        const int32_t wakes = fWakeUps;
        const int32_t loaded = TBrowser_PaneLoadImage(&fBrowser, fRoot, x, y, row.flags);
        EXPECT_EQ(loaded, *row.loaded ? 1 : 0);
        EXPECT_EQ(fWakeUps > wakes, *row.loaded != 0) << "the host is woken for a load";
        RunUntilRequests(server, *row.loaded ? 2 : 1);
        EXPECT_EQ(server.Requests().size(), *row.loaded ? 2u : 1u);
        if (*row.loaded) {
            EXPECT_TRUE(Asked(server, row.loaded));
        }
    }
    EXPECT_EQ(TBrowser_PaneLoadImage(&fBrowser, nullptr, 0, 0, 0), 0);
}

const char* const kThreePictures = "<html><body><p><img src=a.gif width=20 height=10> <img src=b.gif width=20 height=10> "
                                   "<a href=next><img src=c.gif width=20 height=10></a></p></body></html>";

// The pictures to pick are those whose data has come: none while the page
// left them unloaded, each one as it arrives. In the image-select mode the
// pointer goes to the first picture and its data can be had; outside it
// there is nothing to have.
TEST_F(WinImageTest, TheSelectModePicksAPictureWhoseDataHasCome)
{
    TovaTestPageServer server({{"/a.gif", GifText(20, 10)}, {"/b.gif", GifText(20, 10)}, {"/c.gif", GifText(20, 10)},
                               {"/p", kThreePictures}});
    ASSERT_TRUE(Show(server, "/p", 0x7));
    EXPECT_EQ(TBrowser_PaneImages(&fBrowser, fRoot), 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(MiddleOf("/a.gif", &x, &y));
    ASSERT_EQ(TBrowser_PaneLoadImage(&fBrowser, fRoot, x, y, 0), 1);
    RunUntilRequests(server, 2);
    EXPECT_EQ(TBrowser_PaneImages(&fBrowser, fRoot), 1) << "a.gif has come";

    EXPECT_EQ(TBrowser_PaneSelectedImageData(&fBrowser, fRoot), nullptr) << "not in the image-select mode";
    TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 1);
    ASSERT_TRUE(TBrowserPane_IsPointerMode(fRoot));
    TContent* data = TBrowser_PaneSelectedImageData(&fBrowser, fRoot);
    ASSERT_NE(data, nullptr) << "the pointer stands on a.gif";
    EXPECT_EQ(Text(TContent_URL(data)), server.URL("/a.gif"));
    EXPECT_EQ(TContent_ContentLength(data), int32_t(GifText(20, 10).size()));
    TContent_Delete(data);
    // The host asking about the picture under a point: one to pick gives its
    // pointer target, which holds the focus now; one whose data has not come
    // gives none, and in this mode a picture's link is not asked for.
    struct Row {
        const char* name;
        bool picked;
    } rows[] = {{"/a.gif", true}, {"/c.gif", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t px = 0, py = 0;
        ASSERT_TRUE(MiddleOf(row.name, &px, &py));
        TPageElementInfo element{};
        ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, px, py, &element), 1);
        EXPECT_EQ(element.fFlags & (kPageElementInfo_KindMask | kPageElementInfo_Link | kPageElementInfo_Focused),
                  kPageElementInfo_Image | (row.picked ? uint32_t(kPageElementInfo_Focused) : 0u));
        EXPECT_EQ(element.fTarget != nullptr, row.picked);
        EXPECT_EQ(element.fFocused, row.picked ? 1 : 0);
        EXPECT_NE(element.fObject, 0u);
        if (row.picked) {
            EXPECT_NE(element.fContent, nullptr);
            EXPECT_NE(element.fContentWord, 0);
        }
        TPageElementInfo_Tidy(&element);
    }

    // Moved on to b.gif, whose data has not come, the pointer picks nothing.
    TBrowserFocusMoveInfo info;
    TBrowserWindow_FocusMoveInfo(fWindow, &info, nullptr, 0, 0);
    ASSERT_NE(info.fNext[TOVA_EVT_NEXT], nullptr);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, info.fNext[TOVA_EVT_NEXT], 0, 0, 0);
    EXPECT_EQ(TBrowser_PaneSelectedImageData(&fBrowser, fRoot), nullptr);

    TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 0);
    EXPECT_FALSE(TBrowserPane_IsPointerMode(fRoot));
    EXPECT_EQ(TBrowser_PaneSelectedImageData(&fBrowser, fRoot), nullptr);
    TBrowser_PaneSetImageSelectMode(&fBrowser, nullptr, 1);
    EXPECT_EQ(TBrowser_PaneImages(&fBrowser, nullptr), 0);
}

// The picked target's picture is loaded unless the flags leave out its
// kind: the pointer's picture in the image-select mode, the picture inside
// a focused link outside it.
TEST_F(WinImageTest, ThePickedTargetsPictureLoadsUnlessItsKindIsLeftOut)
{
    struct Row {
        const char* name;
        bool select_mode;
        uint32_t flags;
        const char* loaded;  // "" none
        bool anyKind = false;  // the older handsets' browser
    } rows[] = {
        {"the pointer's picture", true, 0, "/a.gif"},
        {"pictures of the pointer left out", true, kPaneImage_NoPictureTarget, ""},
        {"areas left out: a picture still loads", true, kPaneImage_NoAreaTarget, "/a.gif"},
        {"the focused link's picture", false, 0, "/c.gif"},
        {"targets of the keys left out", false, kPaneImage_NoKeysTarget, ""},
        {"older: the pointer's picture whatever the mode", true, kPaneImage_NoPictureTarget, "/a.gif", true},
        {"older: the focused link's picture whatever the mode", false, kPaneImage_NoKeysTarget, "/c.gif", true},
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = "/p" + std::to_string(n++);
        TovaTestPageServer server(
            {{"/a.gif", GifText(20, 10)}, {"/b.gif", GifText(20, 10)}, {"/c.gif", GifText(20, 10)}, {page, kThreePictures}});
        ASSERT_TRUE(Show(server, page, 0x7));
        TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 0);
        if (row.select_mode) {
            TBrowser_PaneSetImageSelectMode(&fBrowser, fRoot, 1);
            ASSERT_NE(TPageDepot_FocusState(fRoot)->fPointer, nullptr);
        } else {
            TPageFocusState* state = TPageDepot_FocusState(fRoot);
            ASSERT_NE(state, nullptr);
            ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr) << "the link";
            (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, state->fHead[TOVA_EVT_NEXT], 0, 0, 0);
        }
        fBrowser.fSelectedImageAnyKind = row.anyKind;
        EXPECT_EQ(TBrowser_PaneLoadSelectedImage(&fBrowser, fRoot, row.flags), *row.loaded ? 1 : 0);
        fBrowser.fSelectedImageAnyKind = false;
        RunUntilRequests(server, *row.loaded ? 2 : 1);
        EXPECT_EQ(server.Requests().size(), *row.loaded ? 2u : 1u);
        if (*row.loaded) {
            EXPECT_TRUE(Asked(server, row.loaded));
        }
    }
}

// The pane's content tells what the network knows of it and its URL with
// the fragment it was asked with; a pane without a content has neither.
TEST_F(WinImageTest, TheContentTellsItsSpecAndItsURLWithTheFragment)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", "<html><body><p id=part>p</p></body></html>"}});
    ASSERT_TRUE(Show(server, "/p", 0, "#part"));
    const TContentSpec* info = TBrowser_PaneContentInfo(&fBrowser, fRoot);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, TContent_ContentSpec(TBrowser_PaneContent(&fBrowser, fRoot)));
    EXPECT_EQ(info->fStatusCode, 200);
    TURLString url = tova_handle_nil;
    ASSERT_EQ(TBrowser_PaneMakeURLWithFragment(&fBrowser, fRoot, 0, 0, &url), 0);
    EXPECT_EQ(Text(url), server.URL("/p#part"));
    (void)TFixedString_Delete(url);

    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* empty = TBrowser_WindowRootPane(&fBrowser, other);
    struct Row {
        const char* name;
        TBrowserPane* pane;
        bool out;
    } rows[] = {{"no content", empty, true}, {"no pane", nullptr, true}, {"no out", fRoot, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TURLString before = FixedString_NewCS("before");
        url = before;
        EXPECT_EQ(TBrowser_PaneMakeURLWithFragment(&fBrowser, row.pane, 0, 0, row.out ? &url : nullptr), -1);
        if (row.out) {
            EXPECT_EQ(url, tova_handle_nil) << "the out is cleared";
        }
        (void)TFixedString_Delete(before);
        if (row.pane != fRoot) {
            EXPECT_EQ(TBrowser_PaneContentInfo(&fBrowser, row.pane), nullptr);
        }
    }
    TBrowser_WindowDelete(&fBrowser, other);
}

// A host that keeps its controls' state as the real one does: a text, a
// check mark, the chosen option. A check box turns its own mark when
// clicked; a radio button waits for the page.
struct HeldControl {
    int32_t type;
    tova_pix input;
    std::string text;
    bool checked;
    std::vector<std::string> options;
    int32_t chosen;  // -1: none
};
std::vector<HeldControl> gHeld;
HeldControl& Held(void* control) { return gHeld[uintptr_t(control) - 1]; }
void* HoldControl(void*, const TPWSControlDesc* spec, int32_t)
{
    gHeld.push_back({spec->fKind, spec->fPix,
                     spec->fValue ? std::string(spec->fValue, size_t(spec->fValueLength)) : "", spec->fChecked != 0,
                     {}, -1});
    return reinterpret_cast<void*>(uintptr_t(gHeld.size()));
}
int32_t SetHeld(void* control, TPWSAttribute* value)
{
    HeldControl& c = Held(control);
    if (value->fCode == PWS_ATTR_VALUE) c.text = TPWSAttribute_Text(value) ? TPWSAttribute_Text(value) : "";
    if (value->fCode == PWS_ATTR_CHECKED) c.checked = value->fValue[0] != 0;
    if (value->fCode == PWS_ATTR_OPTION_SELECTED && value->fValue[0]) c.chosen = int32_t(value->fValue[1]);
    return 1;
}
int32_t GetHeld(void* control, TPWSAttribute* value)
{
    HeldControl& c = Held(control);
    switch (value->fCode) {
    case PWS_ATTR_VALUE: {
        // The core frees the text the host gives.
        auto* text = static_cast<char*>(tova_std_memory_alloc(int32_t(c.text.size() + 1)));
        std::memcpy(text, c.text.c_str(), c.text.size() + 1);
        TPWSAttribute_SetText(value, text);
        return 1;
    }
    case PWS_ATTR_CHECKED: value->fValue[0] = c.checked; return 1;
    case PWS_ATTR_OPTION_SELECTED: value->fValue[0] = c.chosen == value->fValue[1]; return 1;
    case PWS_ATTR_MEASURE: value->fValue[1] = 40; value->fValue[2] = 18; return 1;
    default: return 0;
    }
}
struct HeldOption {
    const char* fText;
    tova_bool fSelected;
    uintptr_t fData;
};
intptr_t AddHeldOption(void* control, const HeldOption* option, int32_t position)
{
    HeldControl& c = Held(control);
    const size_t at = position < 0 ? c.options.size() : size_t(position);
    c.options.insert(c.options.begin() + ptrdiff_t(at), option->fText);
    if (option->fSelected) c.chosen = int32_t(at);
    return 1;
}
void DropHeld(void*, void*, int32_t) {}

// The state the page's controls show, as one text: texts, marks (x or .)
// and the chosen option's number, in the order they were made.
std::string Shown()
{
    std::string shown;
    for (const HeldControl& c : gHeld) {
        if (c.type == TOVA_PAGEINPUT_TEXT) shown += c.text + " ";
        if (c.type == TOVA_PAGEINPUT_CHECKBOX || c.type == TOVA_PAGEINPUT_RADIO) shown += c.checked ? "x" : ".";
        if (c.type == TOVA_PAGEINPUT_SELECT) shown += " " + std::to_string(c.chosen);
    }
    return shown;
}

// The page's controls work as the user works them through the host: a
// click on a radio button checks it and unchecks the others of its group
// (names equal but for case, in the same form only), a check box keeps
// the mark it turned, edits count as changes, and a reset (by the page's
// reset button, or for every form of the pane) gives every control of the
// form the value the page gave it.
TEST_F(WinImageTest, FormControlsActAsGroupsAndAResetGivesTheirFirstValuesBack)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/f",
        "<html><body><form><input name=t value=Ann><input type=checkbox name=c checked>"
        "<input type=radio name=r value=1 checked><input type=radio name=R value=2>"
        "<select name=s><option>one<option>two</select><input type=reset></form>"
        "<form><input type=radio name=r checked></form><input type=radio name=r checked>"
        "</body></html>"}});
    DisplayWords display(&fBrowser, {{kAWSSlot_CreateControl, reinterpret_cast<void*>(HoldControl)},
                                     {kAWSSlot_SetControlProperty, reinterpret_cast<void*>(SetHeld)},
                                     {kAWSSlot_GetControlProperty, reinterpret_cast<void*>(GetHeld)},
                                     {kAWSSlot_Option46, reinterpret_cast<void*>(AddHeldOption)},
                                     {kAWSSlot_DestroyControl, reinterpret_cast<void*>(DropHeld)}});
    gHeld.clear();
    ASSERT_TRUE(Show(server, "/f"));
    TPageDepot* depot = Depot();
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(gHeld.size(), 8u);
    EXPECT_EQ(gHeld[4].options, (std::vector<std::string>{"one", "two"}));
    const std::string first = "Ann xx. 0xx";
    EXPECT_EQ(Shown(), "Ann xx. -1xx") << "a list the page chose nothing in shows no choice until reset";
    // The host tells the page of a click with the control's input.
    auto click = [&](int32_t control) {
        const uintptr_t input = gHeld[size_t(control)].input;
        TBrowser_PageInputNotifyMouseDown(&fBrowser, fRoot, input, 0x1000A, 10, 0, 0, 0, 0, nullptr);
        TBrowser_PageInputNotifyMouseUp(&fBrowser, fRoot, input, 0x1000A, 10, 0, 0, 0, 0, nullptr);
    };
    click(3);
    EXPECT_EQ(Shown(), "Ann x.x -1xx") << "one group across the case of its name, none across forms";
    click(2);
    EXPECT_EQ(Shown(), "Ann xx. -1xx");
    gHeld[1].checked = false;
    click(1);
    EXPECT_EQ(Shown(), "Ann .x. -1xx") << "the box keeps the mark it turned";
    // The focus reaching the field records its state.
    TPageDepot_SaveInputState(depot, gHeld[0].input);
    EXPECT_FALSE(TPageDepot_IsInputChanged(depot, gHeld[0].input));
    EXPECT_FALSE(TPageDepot_IsInputChanged(depot, gHeld[4].input)) << "the list's state was recorded when it closed";
    gHeld[0].text = "Bob";
    gHeld[4].chosen = 1;
    EXPECT_TRUE(TPageDepot_IsInputChanged(depot, gHeld[0].input));
    EXPECT_TRUE(TPageDepot_IsInputChanged(depot, gHeld[4].input));
    EXPECT_EQ(TBrowser_WindowIsFormChanged(&fBrowser, fWindow), 1);
    click(3);
    click(5);
    EXPECT_EQ(Shown(), first) << "the reset button's form";
    gHeld[0].text = "Bob";
    gHeld[1].checked = false;
    TBrowser_PaneResetForm(&fBrowser, fRoot);
    EXPECT_EQ(Shown(), first) << "every form of the pane";
    TBrowser_PaneResetForm(&fBrowser, nullptr);
}

// Whether each control was last shown (1) or hidden (0), by control.
std::vector<int32_t> gShownState;
int32_t ShowHeld(void*, void*, void* control, void*, int32_t show)
{
    const size_t i = uintptr_t(control) - 1;
    if (gShownState.size() <= i) gShownState.resize(i + 1, -1);
    gShownState[i] = show;
    return 1;
}

// A control whose box leaves the view with a later formatting is hidden;
// one still in view stays shown.
TEST_F(WinImageTest, AControlOutOfViewIsHiddenAfterFormatting)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/f",
        "<html><body><input name=top><div style='height:3000px'></div><input name=low></body></html>"}});
    DisplayWords display(&fBrowser, {{kAWSSlot_CreateControl, reinterpret_cast<void*>(HoldControl)},
                                     {kAWSSlot_SetControlProperty, reinterpret_cast<void*>(SetHeld)},
                                     {kAWSSlot_GetControlProperty, reinterpret_cast<void*>(GetHeld)},
                                     {kAWSSlot_ShowControl, reinterpret_cast<void*>(ShowHeld)},
                                     {kAWSSlot_DestroyControl, reinterpret_cast<void*>(DropHeld)}});
    gHeld.clear();
    gShownState.clear();
    ASSERT_TRUE(Show(server, "/f"));
    ASSERT_EQ(gHeld.size(), 2u);
    TPageDepot* depot = Depot();
    // Both as the drawing leaves a control it showed.
    for (const HeldControl& c : gHeld) {
        TPageInput record = TPageDepot_ReadInput(depot, c.input);
        record.fInputFlag |= TOVA_PAGEINPUT_FLAG_SHOWN;
        TPageDepot_WriteInput(depot, c.input, record);
    }
    gShownState.assign(2, -1);
    TPageDepot_UpdateAfterFormat(depot);
    EXPECT_EQ(gShownState, (std::vector<int32_t>{-1, 0})) << "the one below the view";
    fRoot->fScrollY = 2500;
    TPageDepot_UpdateAfterFormat(depot);
    EXPECT_EQ(gShownState, (std::vector<int32_t>{0, 0})) << "scrolled out of view";
    EXPECT_FALSE(TPageDepot_ReadInput(depot, gHeld[0].input).fInputFlag & TOVA_PAGEINPUT_FLAG_SHOWN);
    fRoot->fScrollY = 0;
    // A scroll of the page hides what it moves out of view too.
    TPageInput record = TPageDepot_ReadInput(depot, gHeld[0].input);
    record.fInputFlag |= TOVA_PAGEINPUT_FLAG_SHOWN;
    TPageDepot_WriteInput(depot, gHeld[0].input, record);
    gShownState.assign(2, -1);
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 2500), 1);
    EXPECT_EQ(gShownState[0], 0);
    (void)TBrowserPane_ScrollTo(fRoot, 0, 0);
}

// An image input shows its picture as an image does, asked for while the
// page is read; its page input has no host control, its picture names the
// input, and its element is an image control's target.
TEST_F(WinImageTest, AnImageInputShowsItsPictureAndHasNoHostControl)
{
    TovaTestPageServer server({{"/go.gif", GifText(8, 6)},
                               {"/f", "<html><body><form><input type=image src=go.gif name=go></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/f"));
    RunUntilRequests(server, 2);
    EXPECT_TRUE(Asked(server, "/go.gif"));
    TPageDepot* depot = Depot();
    const tova_pix form = TTree_Next(&depot->fTree, TTree_FirstChild(&depot->fTree, depot->fFormRoot));
    ASSERT_NE(form, tova_pix_nil);
    const tova_pix input = TTree_FirstChild(&depot->fTree, form);
    ASSERT_NE(input, tova_pix_nil);
    const TPageInput record = TPageDepot_ReadInput(depot, input);
    EXPECT_EQ(record.fInputType, TOVA_PAGEINPUT_IMAGE);
    EXPECT_EQ(record.fHostWidget, nullptr);
    const tova_pix picture = PageImageOf("/go.gif");
    ASSERT_NE(picture, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadPageImage(depot, picture).fPageInput, input);
    const tova_pix target = TPageDepot_InputEventTarget(depot, input);
    ASSERT_NE(target, tova_pix_nil);
    const uint32_t flags = TPageDepot_ReadEventTarget(depot, target).fFlag;
    EXPECT_EQ(flags & (TOVA_EVENTTARGET_CONTROL | TOVA_EVENTTARGET_IMAGE),
              uint32_t(TOVA_EVENTTARGET_CONTROL | TOVA_EVENTTARGET_IMAGE));
}

// An image button pressed by the pointer sends the point pressed, counted
// from the picture's top-left corner, as its name.x and name.y.
TEST_F(WinImageTest, AnImageButtonClickedSendsThePointInsideIt)
{
    TovaTestPageServer server({{"/go.gif", GifText(20, 12)},
                               {"/f", "<html><body><p>Above</p><form action=/sent><input type=hidden name=h value=1>"
                                      "<input type=image src=go.gif name=go></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/f"));
    RunUntilRequests(server, 2);
    ASSERT_TRUE(Asked(server, "/go.gif"));
    TRect rect{};
    const tova_pix picture = PageImageOf("/go.gif");
    ASSERT_NE(picture, tova_pix_nil);
    ASSERT_TRUE(TPageDepot_ImageEntryRect(Depot(), picture, &rect));
    ASSERT_EQ(rect.fWidth, 20);
    const int32_t x = rect.fX + 7, y = rect.fY + 5;
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    TBrowser_PaneNotifyMouseClick(&fBrowser, fRoot, x, y, 0, 0, 1, 1, nullptr);
    RunUntilRequests(server, 3);
    EXPECT_TRUE(Asked(server, "/sent?h=1&go.x=7&go.y=5")) << server.Requests().back();
}

// A form's method, encoding, action and charset come from its attributes
// (a form sent by GET encodes as a URL whatever it asks); a text area's wrap
// attribute gives its wrap mode.
TEST_F(WinImageTest, AFormsDescriptionAndATextAreasWrapComeFromTheirAttributes)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/f",
        "<html><body><form method=GET enctype=multipart/form-data><textarea wrap=virtual></textarea></form>"
        "<form method=post enctype=Multipart/Form-Data action='a?x=1&amp;y=2' accept-charset='nonesuch, utf-8'>"
        "<textarea wrap=physical></textarea></form>"
        "<form action=''><textarea></textarea></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/f"));
    TPageDepot* depot = Depot();
    const struct {
        int32_t method, encoding;
        std::string action;
        bool utf8;
        int32_t wrap;
    } expected[] = {
        {TOVA_FORM_METHOD_GET, TOVA_FORM_ENCODING_URL, "", false, 2},
        {TOVA_FORM_METHOD_POST, TOVA_FORM_ENCODING_MULTIPART, "a?x=1&y=2", true, 3},
        {TOVA_FORM_METHOD_GET, TOVA_FORM_ENCODING_URL, "", false, 0},
    };
    tova_pix form = TTree_FirstChild(&depot->fTree, depot->fFormRoot);
    for (const auto& row : expected) {
        SCOPED_TRACE(row.action);
        form = TTree_Next(&depot->fTree, form);
        ASSERT_NE(form, tova_pix_nil);
        const TPageForm f = TPageDepot_ReadForm(depot, form);
        EXPECT_EQ(f.fMethod, row.method);
        EXPECT_EQ(f.fEncoding, row.encoding);
        ASSERT_TRUE(f.fAction);
        EXPECT_EQ(std::string(static_cast<const char*>(tova_std_handle_lock(f.fAction)) + TOVA_FIXEDSTRING_TEXT,
                              size_t(TFixedString_Length(f.fAction))),
                  row.action);
        tova_std_handle_unlock(f.fAction);
        EXPECT_EQ(f.fCharset == TOVA_CHARSET_UTF_8, row.utf8);
        const tova_pix area = TTree_FirstChild(&depot->fTree, form);
        ASSERT_NE(area, tova_pix_nil);
        EXPECT_EQ(TPageDepot_ReadInput(depot, area).fSize, row.wrap);
    }
}

// Each form's controls by name in the order the depot holds them, the
// form-less ones first ("|" between forms).
std::string FormsByName(TPageDepot* depot)
{
    std::string out;
    for (tova_pix form = TTree_FirstChild(&depot->fTree, depot->fFormRoot); form;
         form = TTree_Next(&depot->fTree, form)) {
        if (form != TTree_FirstChild(&depot->fTree, depot->fFormRoot)) out += "|";
        for (tova_pix at = TTree_FirstChild(&depot->fTree, form); at; at = TTree_Next(&depot->fTree, at)) {
            const TString name = TPageDepot_ReadInput(depot, at).fName;
            if (!name) continue;
            out.append(static_cast<const char*>(tova_std_vhandle_lock(name)), size_t(TString_Length(name)));
            tova_std_vhandle_unlock(name);
        }
    }
    return out;
}

// A control belongs to the form of the nearest control before it, or to
// the form whose start comes first walking back; an end-form marker leaves
// the controls after it form-less until the next form.
TEST_F(WinImageTest, AControlTakesTheFormOfTheControlBeforeItOrOfTheFormBeforeIt)
{
    const struct {
        const char* markup;
        const char* expected;
    } rows[] = {
        {"<form><input name=a><input name=b></form><input name=c>", "c|ab"},
        // A form a table holds stands empty before the rows its controls are in.
        {"<table><form><tr><td><input name=a></td></tr><tr><td><input name=b></td></tr></form></table>"
         "<input name=c>", "c|ab"},
        {"<input name=a><form><input name=b></form><form><input name=c><input name=d></form><input name=e>",
         "ae|b|cd"},
        // A form left open by the element around it goes on after it.
        {"<div><form><input name=a></div><input name=b>", "|ab"},
        {"<table><tr><td><form><input name=a></td><td><input name=b></td></tr></table><input name=c>", "|abc"},
        // A form ended inside a row ends there.
        {"<table><tr><form><td><input name=a></td></form><td><input name=b></td></tr></table>", "b|a"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.markup);
        const std::string path = "/f" + std::to_string(n++);
        TovaTestPageServer server(
            TovaTestPageServer::Pages{{path, std::string("<html><body>") + row.markup + "</body></html>"}});
        ASSERT_TRUE(Show(server, path));
        EXPECT_EQ(FormsByName(Depot()), row.expected);
    }
}

// A text area without rows or columns takes the browser's settings for
// them (4 and 20 when the host sets none); given ones are its own.
TEST_F(WinImageTest, ATextAreasDefaultRowsAndColumnsAreTheBrowsersSettings)
{
    // The page again under another name, made afresh with the new settings.
    const char* const page = "<html><body><form><textarea></textarea><textarea rows=2 cols=9></textarea></form></body></html>";
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/t", page}, {"/u", page}});
    const struct {
        int32_t rows, cols;  // the settings
        int32_t first_rows, first_cols;
    } rows[] = {{0, 0, 4, 20}, {7, 11, 7, 11}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rows);
        fBrowser.fPrefs[kBrowserPref_TextAreaDefaultRows] = row.rows;
        fBrowser.fPrefs[kBrowserPref_TextAreaDefaultCols] = row.cols;
        ASSERT_TRUE(Show(server, row.rows ? "/u" : "/t", 0, ""));
        TPageDepot* depot = Depot();
        const tova_pix first = FirstFormInput();
        ASSERT_NE(first, tova_pix_nil);
        const TPageInput area = TPageDepot_ReadInput(depot, first);
        EXPECT_EQ(area.fRows, row.first_rows);
        EXPECT_EQ(area.fColumns, row.first_cols);
        const TPageInput given = TPageDepot_ReadInput(depot, TTree_Next(&depot->fTree, first));
        EXPECT_EQ(given.fRows, 2);
        EXPECT_EQ(given.fColumns, 9);
    }
}

// A button element's target is focusable with its box (and marked 0x20)
// and takes its tab index, which puts the page in tab-index order; a submit
// input's is a control's only.
TEST_F(WinImageTest, AButtonElementsTargetIsAFocusableBoxWithItsTabIndex)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/b", "<html><body><form><button tabindex=3>Go</button><input type=submit></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/b"));
    TPageDepot* depot = Depot();
    const tova_pix button = FirstFormInput();
    ASSERT_NE(button, tova_pix_nil);
    const tova_pix target = TPageDepot_InputEventTarget(depot, button);
    ASSERT_NE(target, tova_pix_nil);
    const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    EXPECT_EQ(t.fFlag & 0x25u, 0x25u);
    EXPECT_EQ(t.fFlag & TOVA_EVENTTARGET_NOTFOCUSABLE, 0u);
    EXPECT_EQ(t.fTabIndex, 3);
    EXPECT_EQ(depot->fPositiveTabIndexes, 1);
    const tova_pix submit = TPageDepot_InputEventTarget(depot, TTree_Next(&depot->fTree, button));
    ASSERT_NE(submit, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadEventTarget(depot, submit).fFlag & 0x20u, 0u);
}

// A UTF-8 page's attribute values are kept in the internal set (Shift_JIS
// for a Japanese page), as its text is: a button's caption, a hidden value,
// an option's label and value, the form's name and action, an image
// button's alternative text. Their references are decoded once.
TEST_F(WinImageTest, AUTF8PagesAttributeValuesAreTextsOfTheInternalSet)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/go.gif", GifText(8, 6)}, {"/u",
        "<html><head><meta http-equiv=Content-Type content='text/html; charset=UTF-8'></head><body>"
        "<form name='\xE9\x80\x81' action='/\xE5\x80\xA4?a=1&amp;b=2'>"
        "<input type=hidden name=h value='\xE5\x80\xA4&amp;amp;'>"
        "<select name=s><option label='\xE9\x80\x81\xE4\xBF\xA1' value='\xE5\x80\xA4'>x</select>"
        "<input type=submit value='\xE9\x80\x81\xE4\xBF\xA1'>"
        "<input type=image src=go.gif name=go alt='\xE9\x80\x81&amp;'></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/u"));
    RunUntilRequests(server, 2);
    TPageDepot* depot = Depot();
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(TPageDepot_DocumentCharset(depot, 1), TOVA_CHARSET_SHIFT_JIS);
    auto text = [](TString s) {
        if (!s) return std::string("(none)");
        std::string out(static_cast<const char*>(tova_std_vhandle_lock(s)), size_t(TString_Length(s)));
        tova_std_vhandle_unlock(s);
        return out;
    };
    const tova_pix form = PageForm();
    ASSERT_NE(form, tova_pix_nil);
    const TPageForm f = TPageDepot_ReadForm(depot, form);
    EXPECT_EQ(text(f.fName), "\x91\x97");
    ASSERT_TRUE(f.fAction);
    EXPECT_EQ(std::string(static_cast<const char*>(tova_std_handle_lock(f.fAction)) + TOVA_FIXEDSTRING_TEXT,
                          size_t(TFixedString_Length(f.fAction))),
              "/\x92\x6C?a=1&b=2");
    tova_std_handle_unlock(f.fAction);
    const tova_pix hidden = TTree_FirstChild(&depot->fTree, form);
    ASSERT_NE(hidden, tova_pix_nil);
    EXPECT_EQ(text(TPageDepot_ReadInput(depot, hidden).fValue), "\x92\x6C&amp;");
    const tova_pix select = TTree_Next(&depot->fTree, hidden);
    ASSERT_NE(select, tova_pix_nil);
    const tova_pix option = TTree_FirstChild(&depot->fTree, select);
    ASSERT_NE(option, tova_pix_nil);
    EXPECT_EQ(text(TPageDepot_ReadInput(depot, option).fLabel), "\x91\x97\x90\x4D");
    EXPECT_EQ(text(TPageDepot_ReadInput(depot, option).fValue), "\x92\x6C");
    const tova_pix submit = TTree_Next(&depot->fTree, select);
    ASSERT_NE(submit, tova_pix_nil);
    EXPECT_EQ(text(TPageDepot_ReadInput(depot, submit).fValue), "\x91\x97\x90\x4D");
    const tova_pix picture = PageImageOf("/go.gif");
    ASSERT_NE(picture, tova_pix_nil);
    const TFixedString alt = TPageDepot_ReadPageImage(depot, picture).fAltText;
    ASSERT_TRUE(alt);
    EXPECT_TRUE(TFixedString_IsEqualSS(alt, "\x91\x97&", 3));
}

// The next action event's target is recorded in the pane's layout, an
// input or a value standing alone, and the pane becomes the window's action
// pane; a pane without a page records nothing.
TEST_F(WinImageTest, TheNextActionsTargetIsRecordedInThePanesLayout)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/a", "<html><body><p>a</p></body></html>"}});
    ASSERT_TRUE(Show(server, "/a"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_NE(layout, nullptr);
    struct Row {
        const char* name;
        bool by_value;
        intptr_t what;
        TPageActionTarget expected;
    } rows[] = {
        {"an input", false, 0x51, {tova_true, 0x51, 0, 3, 7}},
        {"a value standing alone", true, 42, {tova_true, 0, 42, 3, 7}},
    };
    const int32_t wakes = fWakeUps;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fWindow->fActionPane = nullptr;
        if (row.by_value)
            TBrowser_PaneSetActionValue(&fBrowser, fRoot, row.what, 3, 7);
        else
            TBrowser_PaneSetActionTarget(&fBrowser, fRoot, uintptr_t(row.what), 3, 7);
        EXPECT_EQ(fWindow->fActionPane, fRoot);
        TPageActionTarget taken{};
        ASSERT_TRUE(TPageLayout_TakeActionTarget(layout, &taken));
        EXPECT_EQ(taken.fInput, row.expected.fInput);
        EXPECT_EQ(taken.fValue, row.expected.fValue);
        EXPECT_EQ(taken.fKind, row.expected.fKind);
        EXPECT_EQ(taken.fData, row.expected.fData);
        EXPECT_FALSE(TPageLayout_TakeActionTarget(layout, &taken)) << "one action uses it up";
    }
    EXPECT_EQ(fWakeUps, wakes) << "recording wakes nobody";

    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* empty = TBrowser_WindowRootPane(&fBrowser, other);
    TBrowser_PaneSetActionTarget(&fBrowser, empty, 0x51, 3, 7);
    EXPECT_EQ(other->fActionPane, nullptr);
    TBrowser_PaneSetActionValue(&fBrowser, nullptr, 1, 3, 7);
    TBrowser_WindowDelete(&fBrowser, other);
}

// A list marker's picture loads where the marker stands, beside its item,
// and nowhere when markers are left out.
TEST_F(WinImageTest, AListMarkersPictureLoadsWhereTheMarkerStands)
{
    TovaTestPageServer server({{"/m.gif", GifText(6, 6)},
                               {"/l", "<html><body><ul><li style='list-style-image:url(m.gif)'>item</li></ul>"
                                      "</body></html>"}});
    ASSERT_TRUE(Show(server, "/l", 0x7));
    // Every point of the list's corner, with only markers not left out.
    auto first_load = [&](uint32_t flags) {
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 80; ++x)
                if (TBrowser_PaneLoadImage(&fBrowser, fRoot, x, y, flags)) return std::make_pair(x, y);
        return std::make_pair(-1, -1);
    };
    constexpr uint32_t kOthersOut = kPaneImage_NoInline | kPaneImage_NoBackground;
    EXPECT_EQ(first_load(kOthersOut | kPaneImage_NoMarker), std::make_pair(-1, -1));
    const auto at = first_load(kOthersOut);
    EXPECT_GE(at.first, 0) << "the marker was found";
    RunUntilRequests(server, 2);
    EXPECT_TRUE(Asked(server, "/m.gif"));
    EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace

namespace {

// What the host was asked to make of a page's form controls, and to do with them.
struct MadeControl {
    int32_t type;
    std::string value;  // "-": none
    int32_t size, rows, columns;
    bool checked;
    bool operator==(const MadeControl&) const = default;
};
std::vector<MadeControl> gMade;
std::vector<uintptr_t> gDestroyed;
void* MakeControl(void*, const TPWSControlDesc* spec, int32_t)
{
    gMade.push_back({spec->fKind, spec->fValue ? std::string(spec->fValue, size_t(spec->fValueLength)) : "-",
                     spec->fSize, spec->fRows, spec->fColumns, spec->fChecked != 0});
    return reinterpret_cast<void*>(uintptr_t(0xC00 + gMade.size()));
}
int32_t MeasureControl(void*, TPWSAttribute* value)
{
    if (value->fCode != PWS_ATTR_MEASURE || !value->fValue[0]) return 0;
    value->fValue[1] = 40;
    value->fValue[2] = 18;
    return 1;
}
void DestroyControl(void*, void* control, int32_t) { gDestroyed.push_back(uintptr_t(control)); }

}  // namespace

// A form's controls are made by the host from what their elements say, in
// document order, each measured and laid out at the size the host gives;
// a hidden input gets none, nor does a button element, whose content is
// laid out in its own box; the page's tidy destroys every control still there.
TEST_F(WinImageTest, AFormsControlsAreMadeByTheHostAndGoWithThePage)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/form",
        "<html><body><form><input name=a value=\"A&amp;B\"><input type=password>"
        "<input type=checkbox checked><input type=hidden name=h><input type=file value=secret>"
        "<select name=s><option>one<option selected>two</select>"
        "<textarea rows=2 cols=9>Hi</textarea><input type=submit><button type=button> Press  me </button>"
        "</form></body></html>"}});
    DisplayWords display(&fBrowser, {{kAWSSlot_CreateControl, reinterpret_cast<void*>(MakeControl)},
                                     {kAWSSlot_GetControlProperty, reinterpret_cast<void*>(MeasureControl)},
                                     {kAWSSlot_DestroyControl, reinterpret_cast<void*>(DestroyControl)}});
    gMade.clear();
    gDestroyed.clear();
    ASSERT_TRUE(Show(server, "/form"));
    const std::vector<MadeControl> expected = {
        {TOVA_PAGEINPUT_TEXT, "A&B", 20, 0, 0, false},
        {TOVA_PAGEINPUT_PASSWORD, "-", 20, 0, 0, false},
        {TOVA_PAGEINPUT_CHECKBOX, "on", 0, 0, 0, true},
        {TOVA_PAGEINPUT_FILE, "-", 20, 0, 0, false},
        {11, "-", 1, 0, 0, false},  // a select shows one row at least
        {TOVA_PAGEINPUT_TEXTAREA, "-", 0, 2, 9, false},
        {4, "\x91\x97\x90M", 0, 0, 0, false},  // a Japanese page's button says "send" in its set
    };
    EXPECT_EQ(gMade, expected);
    TPageDepot* depot = Depot();
    ASSERT_NE(depot, nullptr);
    std::vector<int32_t> widths;
    const tova_pix form = TTree_Next(&depot->fTree, TTree_FirstChild(&depot->fTree, depot->fFormRoot));
    ASSERT_NE(form, tova_pix_nil) << "the page's form follows the loose controls";
    std::vector<uintptr_t> alive;
    for (tova_pix input = TTree_FirstChild(&depot->fTree, form); input; input = TTree_Next(&depot->fTree, input)) {
        const TPageInput record = TPageDepot_ReadInput(depot, input);
        widths.push_back(record.fWidth);
        if (record.fHostWidget) alive.push_back(uintptr_t(record.fHostWidget));
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{40, 40, 40, -1, 40, 40, 40, 40, -1}))
        << "the hidden input and the button element are never measured";
    EXPECT_TRUE(gDestroyed.empty());
    TPageDepot_TidyForms(depot);
    display.Restore();
    EXPECT_EQ(gDestroyed, alive);
}
