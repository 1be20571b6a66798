// What the host is told of the page element under a view point and behind a
// focus target, on a laid-out page: the element's kind, its link with URL
// and text, its target and whether that holds the focus.
#include <climits>
#include <cstring>
#include <string>

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_viewerpmaker.h"

namespace {

std::string Fixed(TFixedString text)
{
    TovaLocked<const char, TFixedString> block(text);
    return block.get() ? std::string(block.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(text))) : "<none>";
}

std::string Text(TString text) { return StringText(text); }

struct Point {
    int32_t fX;
    int32_t fY;
};

class BrowserElementInfoTest : public BrowserWithShownPageTest {
protected:
    // The middle of the first placed fragment whose text holds the word (view coordinates).
    Point OnWord(const std::string& word)
    {
        TPageEditor* e = Editor();
        Point found{-1, -1};
        const char* store = e->fTextSource->fLockText(e->fTextSource->fUser);
        (void)TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT) return 0;
            const TEditorTextFragment f = TPageEditor_CopyOf<TEditorTextFragment>(e, pix);
            const size_t at = std::string(store + f.fStart, size_t(f.fLength)).find(word);
            if (at == std::string::npos) return 0;
            int32_t x = 0, y = 0;
            (void)TPageEditor_LineItemOrigin(e, TTree_Parent(&e->fTree, pix), &x, &y);
            found = Point{x + f.fWord + 7 * int32_t(at) + 3 - e->fPageLayout->fScrollX,
                          y + f.fLineY + 6 - e->fPageLayout->fScrollY};
            return 1;
        });
        e->fTextSource->fUnlockText(e->fTextSource->fUser);
        return found;
    }
    // The middle of the first replaced item of the type (view coordinates).
    Point OnItem(int32_t type)
    {
        TPageEditor* e = Editor();
        Point found{-1, -1};
        (void)TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(e, pix) != type) return 0;
            const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, pix);
            int32_t x = 0, y = 0;
            (void)TPageEditor_LineItemOrigin(e, pix, &x, &y);
            found = Point{x + r.fRect.fX + r.fRect.fWidth / 2 - e->fPageLayout->fScrollX,
                          y + r.fRect.fY + r.fRect.fHeight / 2 - e->fPageLayout->fScrollY};
            return 1;
        });
        return found;
    }
};

const char kPage[] = "<html><body style='margin:0'>"
                     "<p><a href='http://h/next'>Go <b>on</b></a> beside</p>"
                     "<p><a name='mark'>anchor</a></p>"
                     "<p><img src='a.gif' width=20 height=10 alt='pic'></p>"
                     "<p><input type=text name=q style='width:60px;height:14px'></p>"
                     "<p>plain words</p>"
                     "</body></html>";

// Each kind of element under a point: text, a link's text (also inside an
// element of the link), an anchor without a link, an image, a form input;
// a link gives its URL, its text and its target.
TEST_F(BrowserElementInfoTest, APointTellsTheElementsKindAndItsLink)
{
    ASSERT_TRUE(Load(kPage));
    struct Row {
        const char* name;
        Point at;
        uint32_t kind;
        bool link;
        const char* url;
        const char* text;
        bool target;
    } rows[] = {
        {"a link's text", OnWord("Go"), kPageElementInfo_Text, true, "http://h/next", "Go on", true},
        {"an element inside the link", OnWord("on"), kPageElementInfo_Text, true, "http://h/next", "Go on", true},
        {"text beside the link", OnWord("beside"), kPageElementInfo_Text, false, "<none>", "<none>", false},
        {"an anchor without a link", OnWord("anchor"), kPageElementInfo_Text, false, "<none>", "<none>", false},
        {"an image", OnItem(TOVA_EDITOR_TYPEID_IMAGE), kPageElementInfo_Image, false, "<none>", "<none>", false},
        // Without a host control of its own the input is no focus target.
        {"a form input", OnItem(TOVA_EDITOR_TYPEID_INPUT), kPageElementInfo_Input, false, "<none>", "<none>", false},
        {"plain text", OnWord("plain"), kPageElementInfo_Text, false, "<none>", "<none>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GE(row.at.fX, 0);
        TPageElementInfo info{};
        ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, row.at.fX, row.at.fY, &info), 1);
        EXPECT_EQ(info.fFlags & kPageElementInfo_KindMask, row.kind);
        EXPECT_EQ((info.fFlags & kPageElementInfo_Link) != 0, row.link);
        EXPECT_EQ(info.fFlags & (kPageElementInfo_LinkMade | kPageElementInfo_LinkHeld), 0u);
        EXPECT_EQ(Fixed(info.fLinkValue), row.url);
        EXPECT_EQ(Text(info.fLinkText), row.text);
        EXPECT_EQ(info.fTarget != nullptr, row.target);
        EXPECT_EQ(info.fFlags & kPageElementInfo_Focused, 0u) << "nothing is focused yet";
        if (row.kind == kPageElementInfo_Image) {
            EXPECT_NE(info.fObject, 0u) << "the page image";
            EXPECT_NE(info.fOwner, 0u) << "its inclusion";
        }
        if (row.kind == kPageElementInfo_Input) {
            EXPECT_NE(info.fOwner, 0u) << "the input's element";
        }
        TPageElementInfo_Tidy(&info);
        EXPECT_EQ(info.fFlags, 0u);
        EXPECT_FALSE(info.fLinkText);
    }
    // Below the page's last line no element lies.
    TPageElementInfo info{};
    EXPECT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, 200, 310, &info), 0);
    EXPECT_EQ(info.fFlags, 0u);
    EXPECT_EQ(TBrowser_PanePageElementInfo(&fBrowser, nullptr, 1, 1, &info), 0);
}

// A link taken as the focus through its element's record: the focus target
// then answers for the same link, focused, and so does the point over it; a
// target of no page of the pane, or none, answers nothing.
TEST_F(BrowserElementInfoTest, TheFocusedLinksTargetAnswersForItsLink)
{
    ASSERT_TRUE(Load(kPage));
    const Point go = OnWord("Go");
    TPageElementInfo at{};
    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &at), 1);
    ASSERT_NE(at.fTarget, nullptr);
    EXPECT_EQ(TBrowser_SetFocus(&fBrowser, fRoot, &at), 1);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), at.fTarget);
    TPageFocusTarget* const focused = at.fTarget;
    TPageElementInfo_Tidy(&at);

    TPageElementInfo info{};
    ASSERT_EQ(TBrowser_PanePageElementInfoByEventTarget(&fBrowser, fRoot, focused, &info), 1);
    EXPECT_EQ(info.fFlags & (kPageElementInfo_Focused | kPageElementInfo_Link),
              uint32_t(kPageElementInfo_Focused | kPageElementInfo_Link));
    EXPECT_EQ(info.fFlags & kPageElementInfo_KindMask, uint32_t(kPageElementInfo_Box)) << "the link's own box";
    EXPECT_EQ(info.fFocused, 1);
    EXPECT_EQ(info.fTarget, focused);
    EXPECT_EQ(Fixed(info.fLinkValue), "http://h/next");
    EXPECT_EQ(Text(info.fLinkText), "Go on");
    TPageElementInfo_Tidy(&info);

    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &info), 1);
    EXPECT_EQ(info.fFocused, 1);
    TPageElementInfo_Tidy(&info);

    TPageFocusTarget stranger{};
    EXPECT_EQ(TBrowser_PanePageElementInfoByEventTarget(&fBrowser, fRoot, &stranger, &info), 0);
    EXPECT_EQ(TBrowser_PanePageElementInfoByEventTarget(&fBrowser, fRoot, nullptr, &info), 0);
    EXPECT_EQ(info.fFlags, 0u);
    // Plain text has no target: the focus stays on the link.
    const Point plain = OnWord("plain");
    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, plain.fX, plain.fY, &info), 1);
    EXPECT_EQ(TBrowser_SetFocus(&fBrowser, fRoot, &info), 0);
    EXPECT_EQ(TBrowserPane_FocusedTarget(fRoot), focused);
    TPageElementInfo_Tidy(&info);
}

// A link whose anchor lost its URL still reads as a link: with an empty link
// value the record holds itself, and its tidy gives back. Without memory the
// record is filled as far as it could be, and nothing is kept.
TEST_F(BrowserElementInfoTest, ALinkWithoutURLGetsAnEmptyValueOfItsOwn)
{
    ASSERT_TRUE(Load(kPage));
    const Point go = OnWord("Go");
    TPageElementInfo info{};
    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &info), 1);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix target = TPageDepot_TakenTargetPix(fRoot, info.fTarget);
    TPageElementInfo_Tidy(&info);
    TovaFailEachAllocation(
        [&] {
            TPageElementInfo made{};
            const bool filled = TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &made) == 1 &&
                                made.fLinkText && Text(made.fLinkText) == "Go on";
            TPageElementInfo_Tidy(&made);
            return filled;
        },
        [] {});
    const tova_pix src = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC);
    ASSERT_TRUE(src);
    TPageDepot_RemoveListener(depot, src);
    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &info), 1);
    EXPECT_EQ(info.fFlags & (kPageElementInfo_Link | kPageElementInfo_LinkMade | kPageElementInfo_LinkHeld),
              uint32_t(kPageElementInfo_Link | kPageElementInfo_LinkHeld));
    EXPECT_EQ(Fixed(info.fLinkValue), "");
    EXPECT_EQ(Text(info.fLinkText), "Go on");
    TPageElementInfo_Tidy(&info);
}

// A viewer's page hands its links to the host through a listener of its own
// in place of the anchor's: the host still hears each link's URL, under the
// point and behind its target.
TEST_F(BrowserElementInfoTest, AViewersLinkTellsTheURLItsOwnListenerHolds)
{
    ASSERT_TRUE(Load(kPage));
    const Point go = OnWord("Go");
    TPageElementInfo info{};
    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &info), 1);
    TPageFocusTarget* const target = info.fTarget;
    ASSERT_NE(target, nullptr);
    TPageElementInfo_Tidy(&info);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix pix = TPageDepot_TakenTargetPix(fRoot, target);
    const TPageEventTarget link = TPageDepot_ReadEventTarget(depot, pix);
    // A callback of another procedure before it holds no link, whatever its own data.
    const TFixedString other = FixedString_NewCS("http://h/other");
    ASSERT_TRUE(other);
    const tova_pix stranger = TPageDepot_NewCallbackListener(
        depot, TOVA_PAGEEVENT_TYPEID_CLICK, 0, [](TPageDepot*, tova_pix, TPageListener*, TPageEventRecord*) {}, nullptr,
        int32_t(sizeof(TPageListener) + 4 * sizeof(uint32_t)));
    ASSERT_TRUE(stranger);
    {
        auto* at = static_cast<char*>(TTree_LockItem(&depot->fTree, stranger));
        const uint32_t words[4] = {other.fId, other.fId, 0, 0};
        std::memcpy(at + sizeof(TPageListener), words, sizeof words);
        TTree_UnlockItem(&depot->fTree, stranger);
    }
    TPageDepot_AddListener(depot, pix, stranger);
    ASSERT_EQ(ViewerContentPageMaker_TakeLink(depot, pix, tova_pix(link.fLayoutElement), 0), TOVA_E_OK);
    ASSERT_FALSE(TPageDepot_FindListener(depot, pix, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC));

    ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, go.fX, go.fY, &info), 1);
    EXPECT_TRUE(info.fFlags & kPageElementInfo_Link);
    EXPECT_EQ(info.fFlags & (kPageElementInfo_LinkMade | kPageElementInfo_LinkHeld), 0u) << "the listener's own";
    EXPECT_EQ(Fixed(info.fLinkValue), "http://h/next");
    EXPECT_EQ(Text(info.fLinkText), "Go on");
    TPageElementInfo_Tidy(&info);
    ASSERT_EQ(TBrowser_PanePageElementInfoByEventTarget(&fBrowser, fRoot, target, &info), 1);
    EXPECT_EQ(Fixed(info.fLinkValue), "http://h/next");
    TPageElementInfo_Tidy(&info);
    TPageDepot_RemoveListener(depot, stranger);
    TFixedString_AddRefCount(other, -1);
}

// An image with a map: the area under the point is the link, with the
// area's URL and target; beside the areas the picture is no link. The
// area's target answers for its map's picture.
TEST_F(BrowserElementInfoTest, AMapAreaUnderThePointIsTheLink)
{
    ASSERT_TRUE(Load("<html><body style='margin:0'><p><img src='m.gif' width=40 height=20 usemap='#m'></p>"
                     "<map name=m><area shape=rect coords='0,0,20,20' href='http://h/area'>"
                     "<area shape=circle coords='30,10,4' href='http://h/round'></map></body></html>"));
    const Point middle = OnItem(TOVA_EDITOR_TYPEID_IMAGE);  // (20, 10) of the picture
    struct Row {
        const char* name;
        int32_t dx;
        int32_t dy;
        const char* url;  // "" no link
    } rows[] = {
        {"on the rectangle", -15, 0, "http://h/area"},
        {"in the circle", 10, 0, "http://h/round"},
        {"in the circle's box, outside the circle", 13, -3, ""},
        {"beside both", 17, 8, ""},
    };
    TPageFocusTarget* area = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPageElementInfo info{};
        const bool link = *row.url != 0;
        ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, middle.fX + row.dx, middle.fY + row.dy, &info), 1);
        EXPECT_EQ(info.fFlags & (kPageElementInfo_KindMask | kPageElementInfo_Link),
                  kPageElementInfo_Image | (link ? uint32_t(kPageElementInfo_Link) : 0u));
        EXPECT_EQ(Fixed(info.fLinkValue), link ? row.url : "<none>");
        EXPECT_EQ(info.fTarget != nullptr, link);
        if (link && !area) {
            area = info.fTarget;
        }
        TPageElementInfo_Tidy(&info);
    }
    ASSERT_NE(area, nullptr);
    EXPECT_NE(area->fStateFlags & TOVA_EVENTTARGET_MAPAREA, 0u);
    TPageElementInfo info{};
    ASSERT_EQ(TBrowser_PanePageElementInfoByEventTarget(&fBrowser, fRoot, area, &info), 1);
    EXPECT_EQ(info.fFlags & (kPageElementInfo_KindMask | kPageElementInfo_Link),
              uint32_t(kPageElementInfo_Image | kPageElementInfo_Link));
    EXPECT_EQ(Fixed(info.fLinkValue), "http://h/area");
    EXPECT_NE(info.fObject, 0u) << "the map's picture";
    TPageElementInfo_Tidy(&info);
}

// A link's text holds the alternative texts of its pictures only when the
// layout's class asks for them.
TEST_F(BrowserElementInfoTest, ALinksTextTakesItsPicturesAlternativeTextsWhenTheClassAsks)
{
    ASSERT_TRUE(Load("<html><body style='margin:0'><p><a href='http://h/pic'>"
                     "<img src='b.gif' width=20 height=10 alt='pic'> more</a></p></body></html>"));
    const Point more = OnWord("more");
    auto* klass = const_cast<TPageEditorClass*>(Editor()->fClass);
    const uint32_t flags = klass->fFlags;
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "alternative texts" : "texts only");
        klass->fFlags = alt ? flags | 0x40 : flags & ~0x40u;
        TPageElementInfo info{};
        ASSERT_EQ(TBrowser_PanePageElementInfo(&fBrowser, fRoot, more.fX, more.fY, &info), 1);
        EXPECT_EQ(Text(info.fLinkText), alt ? "pic more" : " more");
        TPageElementInfo_Tidy(&info);
    }
    klass->fFlags = flags;
}

}  // namespace
