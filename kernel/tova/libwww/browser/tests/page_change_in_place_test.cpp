// A change made in place takes down and makes again only the range it
// touches: the boxes beside it stay the same items, and the page ends as the
// whole page made again from the changed document lays it out.
#include <functional>
#include <map>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_marquee.h"

namespace {

class PageChangeInPlaceTest : public PageMutationTest {
public:
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
    TBrowserPane* Root() { return fRoot; }
};

TEST_F(PageChangeInPlaceTest, TheBoxesBesideTheChangeStay)
{
    const struct {
        const char* fName;
        const char* fBefore;
        std::function<int32_t(PageMutationTest*)> fChange;
        const char* fAfter;  // the changed document as markup, nil when it does not parse back the same
    } cases[] = {
        {"a paragraph inserted in the body", "<div id=k>kept</div><div id=b>two</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "new");
             const tova_pix b = t->ById("b");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, b), b, p, p, 0);
         },
         "<div id=k>kept</div><p>new</p><div id=b>two</div>"},
        {"a span inserted into a paragraph", "<div id=k>kept</div><p id=p>one two</p>",
         [](PageMutationTest* t) {
             const tova_pix span = t->NewElement("span", " more");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("p"), tova_pix_nil, span, span, 0);
         },
         "<div id=k>kept</div><p id=p>one two<span> more</span></p>"},
        {"a block removed from between texts", "<div id=k>kept</div><div id=o>one <div id=x>gone</div> two</div>",
         [](PageMutationTest* t) {
             const tova_pix x = t->ById("x");
             return TNetDoc_RemoveNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, x), x, x, 0);
         },
         nullptr},
        {"a float moved after the kept block", "<div id=f style=\"float:left;width:30px\">f</div><div id=k>kept</div>",
         [](PageMutationTest* t) {
             const tova_pix f = t->ById("f");
             return TNetDoc_InsertNodes(t->Doc(), TTree_Parent(&t->Outline()->fTree, f), tova_pix_nil, f, f, 0);
         },
         "<div id=k>kept</div><div id=f style=\"float:left;width:30px\">f</div>"},
        {"a block appended to one with content after it", "<style>#g:after{content:\"after\"}</style><div id=k>kept</div><div id=g><p>one</p></div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("p", "two");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("g"), tova_pix_nil, p, p, 0);
         },
         "<style>#g:after{content:\"after\"}</style><div id=k>kept</div><div id=g><p>one</p><p>two</p></div>"},
        {"a span appended to one with content after it", "<style>#g:after{content:\"after\"}</style><div id=k>kept</div><div id=g>one</div>",
         [](PageMutationTest* t) {
             const tova_pix p = t->NewElement("span", "two");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("g"), tova_pix_nil, p, p, 0);
         },
         "<style>#g:after{content:\"after\"}</style><div id=k>kept</div><div id=g>one<span>two</span></div>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body>") + c.fBefore + "</body></html>"));
        Settle();
        const tova_pix kept = BoxOf("k");
        ASSERT_NE(kept, tova_pix_nil);
        TPageEditor_SetItemLabel(Editor(), kept, "kept");
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        EXPECT_EQ(BoxOf("k"), kept);
        EXPECT_EQ(std::string(TPageEditor_ItemLabel(Editor(), kept)), "kept");
        // Box for box what the whole page made again from the same document
        // gives (a fresh make of the markup would join the texts a removal leaves).
        const std::string layout = Dump(fRoot);
        ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
        ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
        Settle();
        EXPECT_EQ(layout, Dump(fRoot));
        if (c.fAfter) {
            EXPECT_EQ(layout, FreshDump(std::string("<html><body>") + c.fAfter + "</body></html>"));
        }
    }
}

// What a partial re-make adds at the end of an element goes before the
// content generated after it, among the element's layout items as among its
// boxes: the generated content stays last, as a fresh make has it.
TEST_F(PageChangeInPlaceTest, ContentGeneratedAfterAnElementStaysItsLastItem)
{
    for (const char* kind : {"p", "span"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(Load("<html><head><style>#g:after{content:\"after\"}</style></head><body>"
                         "<div id=g><p>one</p></div></body></html>"));
        Settle();
        const tova_pix added = NewElement(kind, "two");
        ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("g"), tova_pix_nil, added, added, 0), 0);
        Settle();
        const tova_pix g = THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById("g"));
        const tova_pix last = TTree_LastChild(&Editor()->fTree, g);
        ASSERT_NE(last, tova_pix_nil);
        EXPECT_TRUE(TPageEditor_ItemVariantFlag(Editor(), last) & TOVA_EDITOR_ELEMVARIANT_AFTER);
        EXPECT_EQ(TTree_Prev(&Editor()->fTree, last), THTMLPageMaker_LayoutItemOf(Maker(fRoot), added));
    }
}

// Content made again behind the end of its parent ends as that end left
// the parent's boxes: every paragraph closed, in the parent's block and in
// the rows and cells a table part makes for inline content it cannot hold
// (the dump shows a paragraph left open); a block joins such a cell after
// its paragraph as it would have been made there; and a page still being
// read ends without the report of a paragraph still open.
TEST_F(PageChangeInPlaceTest, ContentMadeBehindItsParentsEndLeavesNoParagraphOpen)
{
    const char* const kPage = "<div id=k>kept</div><div id=d><p>x</p></div>"
                              "<table id=t border=1><tbody id=b><tr id=r><td id=c>x</td></tr></tbody>"
                              "<tbody id=eb></tbody><tbody><tr id=er></tr></tbody>"
                              "<tr id=fr><td style=\"float:right\">floated</td></tr>"
                              "<tr id=fn><td style=\"float:right\">floated</td><td id=n>n</td></tr></table><p>after</p>";
    const struct {
        const char* fParent;
        const char* fBefore;  // nil: at the parent's end
    } places[] = {{"d", nullptr},  {"c", nullptr},  {"t", nullptr},  {"b", nullptr}, {"r", nullptr},
                  {"eb", nullptr}, {"er", nullptr}, {"fr", nullptr}, {"fn", "n"}};
    for (const auto& place : places) {
        for (const char* kind : {"", "span", "img", "div"}) {
            SCOPED_TRACE(std::string(place.fParent) + (place.fBefore ? " before " : "") +
                         (place.fBefore ? place.fBefore : "") + " <" + kind + ">");
            ASSERT_TRUE(Load(std::string("<html><body>") + kPage + "</body></html>"));
            Settle();
            const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
            const tova_pix added = *kind ? NewElement(kind) : TNetDoc_CreateText(Doc(), "loose", 5, 0);
            ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById(place.fParent), place.fBefore ? ById(place.fBefore) : tova_pix_nil,
                                          added, added, 0),
                      0);
            Settle();
            EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
            const std::string layout = Dump(fRoot);
            EXPECT_EQ(layout, WholeRemakeDump());
        }
    }
    // A script of a page still being read empties a row group and fills it with a text.
    ASSERT_TRUE(Load(std::string("<html><body>") + kPage +
                     "<script>var b = document.getElementById('b');"
                     "b.removeChild(document.getElementById('r'));"
                     "b.appendChild(document.createTextNode('loose'));</script></body></html>"));
    Settle();
    const std::string layout = Dump(fRoot);
    EXPECT_EQ(layout, WholeRemakeDump());
}

// A cell the row made for content it cannot hold is laid out again when
// what it holds changes: a block taken out of it leaves it (and the table)
// as low as what stays, not as high as it was.
TEST_F(PageChangeInPlaceTest, ABlockTakenFromARowsOwnCellLetsTheCellShrink)
{
    const struct {
        const char* fName;
        const char* fRow;      // the row's markup
        const char* fStaying;  // added to the row before the block; nil: the row's markup holds it
    } cases[] = {
        {"a text stays", "", "text"},
        {"a span stays", "", "span"},
        {"a floated cell stays", "<td style=\"float:right\">floated</td>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body><div id=k>kept</div><table><tr id=r>") + c.fRow +
                         "</tr></table><p>after</p></body></html>"));
        Settle();
        if (c.fStaying) {
            const std::string staying = c.fStaying;
            const tova_pix node = staying == "text" ? TNetDoc_CreateText(Doc(), "stays", 5, 0) : NewElement("span", "stays");
            ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("r"), tova_pix_nil, node, node, 0), 0);
        }
        const tova_pix block = NewElement("div", "goes");
        ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("r"), tova_pix_nil, block, block, 0), 0);
        Settle();
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), ById("r"), block, block, 0), 0);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        const std::string layout = Dump(fRoot);
        EXPECT_EQ(layout, WholeRemakeDump());
    }
}

// A host whose select is as wide as the options it holds.
namespace wide_select {

inline std::map<void*, int32_t> gOptions;
inline intptr_t AddOption(void* control, intptr_t, intptr_t, intptr_t)
{
    ++gOptions[control];
    return 1;
}
inline intptr_t RemoveOption(void* control, intptr_t, intptr_t, intptr_t)
{
    --gOptions[control];
    return 1;
}
inline int32_t ControlProperty(void* control, TPWSAttribute* value)
{
    const auto* spec = reinterpret_cast<const TPWSControlDesc*>(value->fValue[0]);
    if (value->fCode != PWS_ATTR_MEASURE || !spec || spec->fKind != TOVA_PAGEINPUT_SELECT)
        return host_controls::ControlProperty(control, value);
    value->fValue[1] = 40 + 10 * gOptions[control];
    value->fValue[2] = 18;
    return 1;
}
inline void Install(TAWSInterface* display)
{
    host_controls::Install(display);
    gOptions.clear();
    display->fWords[kAWSSlot_Option46] = reinterpret_cast<void*>(AddOption);
    display->fWords[kAWSSlot_Option47] = reinterpret_cast<void*>(RemoveOption);
    display->fWords[kAWSSlot_GetControlProperty] = reinterpret_cast<void*>(ControlProperty);
}

}  // namespace wide_select

// Controls and options changed in place: the form and the select they now
// lie in hold them, the select is measured again, and the page is laid out
// as a fresh make of the changed document.
TEST_F(PageChangeInPlaceTest, AControlOrOptionChangedInPlaceLaysOutAsAFreshMake)
{
    wide_select::Install(&fDisplay);
    const char* const kPage = "<div id=k>kept</div><form id=f><select id=s><option id=a>one</option>"
                              "<option id=b>two</option></select><input id=i name=i></form>"
                              "<form id=g><select id=t><option id=c>three</option></select></form>";
    const struct {
        const char* fName;
        std::function<int32_t(PageChangeInPlaceTest*)> fChange;
        const char* fAfter;
    } cases[] = {
        {"an option added to a select",
         [](PageChangeInPlaceTest* t) {
             const tova_pix option = t->NewElement("option", "new");
             return TNetDoc_InsertNodes(t->Doc(), t->ById("s"), tova_pix_nil, option, option, 0);
         },
         "<div id=k>kept</div><form id=f><select id=s><option id=a>one</option><option id=b>two</option>"
         "<option>new</option></select><input id=i name=i></form>"
         "<form id=g><select id=t><option id=c>three</option></select></form>"},
        {"an option removed from a select",
         [](PageChangeInPlaceTest* t) {
             return TNetDoc_RemoveNodes(t->Doc(), t->ById("s"), t->ById("a"), t->ById("a"), 0);
         },
         "<div id=k>kept</div><form id=f><select id=s><option id=b>two</option></select><input id=i name=i></form>"
         "<form id=g><select id=t><option id=c>three</option></select></form>"},
        {"an option moved to the other select",
         [](PageChangeInPlaceTest* t) {
             return TNetDoc_InsertNodes(t->Doc(), t->ById("t"), tova_pix_nil, t->ById("b"), t->ById("b"), 0);
         },
         "<div id=k>kept</div><form id=f><select id=s><option id=a>one</option></select><input id=i name=i></form>"
         "<form id=g><select id=t><option id=c>three</option><option id=b>two</option></select></form>"},
        {"an input moved to the other form",
         [](PageChangeInPlaceTest* t) {
             return TNetDoc_InsertNodes(t->Doc(), t->ById("g"), tova_pix_nil, t->ById("i"), t->ById("i"), 0);
         },
         "<div id=k>kept</div><form id=f><select id=s><option id=a>one</option><option id=b>two</option></select>"
         "</form><form id=g><select id=t><option id=c>three</option></select><input id=i name=i></form>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(std::string("<html><body>") + kPage + "</body></html>"));
        Settle();
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this), 0);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        const std::string layout = Dump(fRoot);
        EXPECT_EQ(layout, FreshDump(std::string("<html><body>") + c.fAfter + "</body></html>"));
        // The whole page made again from the same document lays it out the same.
        ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
        ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
        Settle();
        EXPECT_EQ(layout, Dump(fRoot));
    }
}

// What the range made again asks for is asked on behalf of the script or
// event that changed the page: the one running when a node is inserted, the
// one a fragment was parsed for, not whatever runs when the queue is worked.
TEST_F(PageChangeInPlaceTest, ARangeMadeAgainAsksForItsPicturesOnTheChangesBehalf)
{
    const struct {
        const char* fName;
        std::function<int32_t(PageChangeInPlaceTest*, const TRequestOrigin*)> fChange;
    } cases[] = {
        {"a node inserted while a script runs",
         [](PageChangeInPlaceTest* t, const TRequestOrigin* origin) {
             const tova_pix p = t->NewElement("p");
             tova_pix img = tova_pix_nil;
             if (p == tova_pix_nil || TNetDoc_CreateElement(t->Doc(), "img", 3, 0, &img) != 0 ||
                 t->SetAttr(img, "src", "http://h/i.gif") != 0 ||
                 TNetDoc_InsertNodes(t->Doc(), p, tova_pix_nil, img, img, 0) != 0)
                 return int32_t(TOVA_E_GENERIC);
             // Queued without the progress step that follows the notice:
             // the queue is worked off after the script ended.
             TPageDepot* depot = t->Depot();
             TPageDepot_SetRequestOrigin(depot, origin);
             const tova_pix k = t->ById("k");
             TPageMaker* maker = &t->Maker(t->Root())->fBase;
             const int32_t inserted = maker->fClass->fNodesInserted(maker, TTree_Parent(&t->Outline()->fTree, k),
                                                                    TTree_Next(&t->Outline()->fTree, k), p, p, 0);
             TPageDepot_SetRequestOrigin(depot, nullptr);
             return inserted;
         }},
        {"a fragment parsed for a script",
         [](PageChangeInPlaceTest* t, const TRequestOrigin* origin) {
             const char* markup = "<p><img src=\"http://h/i.gif\"></p>";
             const int32_t parsed = TNetDoc_ParseRange(t->Doc(), t->ById("k"), markup, int32_t(strlen(markup)),
                                                       TOVA_NETDOC_RANGE_AFTER, 0, tova_pix_nil, origin);
             return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
         }},
    };
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load("<html><body><div id=k>kept</div><div>two</div></body></html>"));
        Settle();
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
        TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1);
        TRequestOrigin origin;
        TRequestOrigin_Clear(&origin);
        TRequestOrigin_Set(&origin, 3, 7, tova_pix_nil);
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        ASSERT_EQ(c.fChange(this, &origin), 0);
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        const std::vector<TRequestOrigin> asked = DropCommandsKeepingInclusionOrigins(&fBrowser);
        for (const TRequestOrigin& inclusion : asked) {
            EXPECT_EQ(inclusion.fKind, 3);
            EXPECT_EQ(inclusion.fValue, 7);
        }
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(TBrowserPane_PageDepot(fRoot)->fRequestOrigin.fKind, 0) << "the depot's origin is the page's again";
        TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0);
    }
}

// A range too large for one slice comes down over several progress steps:
// meanwhile nothing is formatted and a further change is to be offered
// again, and the page ends as if it had come down at once.
TEST_F(PageChangeInPlaceTest, ARemovalTooLargeForOneSliceComesDownOverSeveralSteps)
{
    ASSERT_TRUE(Load("<html><body><div id=k>kept</div><div id=x><p>one</p><p>two <b>2</b></p><p>three</p></div>"
                     "<div>after</div></body></html>"));
    Settle();
    THTMLPageMaker* maker = Maker(fRoot);
    int32_t slice = 0;
    int32_t* const kept_slice = maker->fTimeSlice;
    maker->fTimeSlice = &slice;
    const tova_pix x = ById("x"), body = TTree_Parent(&Outline()->fTree, x);
    const tova_pix p = NewElement("p");
    ASSERT_NE(p, tova_pix_nil);
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), body, x, x, 0), 0);
    ASSERT_FALSE(THTMLMutateManager_IsEmpty(&maker->fMutations)) << "one element comes down per slice";
    int32_t steps = 1;
    for (; !THTMLMutateManager_IsEmpty(&maker->fMutations) && steps < 100; ++steps) {
        EXPECT_TRUE(Editor()->fEditorFlag & TOVA_EDITOR_FORMAT_BLOCKED);
        EXPECT_NE(maker->fPrimaryState.fUnformatStartPix, tova_pix_nil);
        if (steps == 1) {
            EXPECT_EQ(TNetDoc_InsertNodes(Doc(), body, tova_pix_nil, p, p, 0), TOVA_E_WOULDBLOCK);
        }
        (void)TPageMaker_Progress(&maker->fBase);
    }
    maker->fTimeSlice = kept_slice;
    EXPECT_GT(steps, 4);
    EXPECT_EQ(maker->fPrimaryState.fUnformatStartPix, tova_pix_nil);
    EXPECT_FALSE(Editor()->fEditorFlag & TOVA_EDITOR_FORMAT_BLOCKED);
    Settle();
    EXPECT_EQ(TakePaths(), "remake") << "made in place";
    EXPECT_EQ(Dump(fRoot), FreshDump("<html><body><div id=k>kept</div><div>after</div></body></html>"));
}

// The background a removed box showed goes with it: a fixed one no longer
// makes every scroll redraw the whole view; a box moved shows its own once.
TEST_F(PageChangeInPlaceTest, ABoxTakenAwayReleasesItsBackground)
{
    const char* const kFixed = " style=\"background-image:url(b.gif);background-attachment:fixed\"";
    const struct {
        const char* fName;
        std::string fBody;
        bool fMoved;
        int32_t fFixedAfter;
    } cases[] = {
        {"a block removed", std::string("<div id=k>kept</div><div id=x") + kFixed + ">x</div>", false, 0},
        {"an inline removed", std::string("<div id=k>kept</div><p>one <span id=x") + kFixed + ">x</span> two</p>",
         false, 0},
        {"a block moved", std::string("<div id=k>kept</div><div id=x") + kFixed + ">x</div>", true, 1},
        {"a table removed", std::string("<div id=k>kept</div><table id=x><tr><td") + kFixed + ">x</td></tr></table>",
         false, 0},
    };
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        fRoot->fPage.fOptions &= ~0x2u;  // backgrounds shown
        TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1);
        ASSERT_TRUE(Load("<html><body>" + c.fBody + "</body></html>"));
        Settle();
        TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
        ASSERT_EQ(layout->fFixedPosBGImages, 1);
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        const tova_pix x = ById("x"), k = ById("k");
        if (c.fMoved) {
            ASSERT_EQ(TNetDoc_InsertNodes(Doc(), TTree_Parent(&Outline()->fTree, k), k, x, x, 0), 0);
        } else {
            ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, x), x, x, 0), 0);
        }
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        EXPECT_EQ(layout->fFixedPosBGImages, c.fFixedAfter);
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
        TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0);
    }
}

// A marquee's record and timer go with its box: one removed no longer
// wakes the page to move; one moved moves by a record of its own again.
TEST_F(PageChangeInPlaceTest, AMarqueeTakenAwayStopsWithItsRecord)
{
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "removed");
        ASSERT_TRUE(Load("<html><body><div id=k>kept</div><marquee id=x>moving</marquee></body></html>"));
        Settle();
        TPageDepot* depot = Depot();
        auto records = [&] {
            int32_t n = 0;
            for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); p; p = TTree_Next(&depot->fTree, p))
                ++n;
            return n;
        };
        ASSERT_EQ(records(), 1);
        const tova_pix x = ById("x"), k = ById("k");
        const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
        if (moved) {
            ASSERT_EQ(TNetDoc_InsertNodes(Doc(), TTree_Parent(&Outline()->fTree, k), k, x, x, 0), 0);
        } else {
            ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, x), x, x, 0), 0);
        }
        Settle();
        EXPECT_EQ(Maker(fRoot)->fInPlaceChanges, in_place + 1);
        EXPECT_EQ(records(), moved ? 1 : 0);
        if (moved) {
            const tova_pix record = TPageEditor_MarqueeRecord(Editor(), THTMLPageMaker_LayoutItemOf(Maker(fRoot), x));
            ASSERT_NE(record, tova_pix_nil);
            EXPECT_EQ(TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot), record);
        }
    }
}

}  // namespace

namespace {

// The queries of the document bindings tell what is still changing: what
// a running unformat takes down and what a queued change touches; a page
// made and at rest, and what it lays out in no box, changes no more.
// The content of an applet a plug-in shows is fallback: taking it down
// takes the applet's box too; an applet shown by its content keeps its box
// until the applet itself goes.
TEST_F(PageChangeInPlaceTest, AnAppletAPluginShowsLosesItsBoxWithItsContent)
{
    for (const bool plugin : {false, true}) {
        SCOPED_TRACE(plugin ? "shown by a plug-in" : "shown by its content");
        ASSERT_TRUE(Load("<html><body><div id=k>kept</div><applet id=a code=A.class width=8 height=8>"
                         "fallback</applet></body></html>"));
        Settle();
        const tova_pix applet = ById("a");
        ASSERT_NE(BoxOf("a"), tova_pix_nil);
        THTMLPageMaker_SetElementWord(Maker(fRoot), applet, TOVA_HTML_WORD(uAppletElement.fHasPlugin), plugin ? 1 : 0);
        THTMLPageMaker_UnformatElementContent(Maker(fRoot), applet);
        EXPECT_EQ(BoxOf("a") == tova_pix_nil, plugin);
        EXPECT_NE(BoxOf("k"), tova_pix_nil);
        THTMLPageMaker_SetElementWord(Maker(fRoot), applet, TOVA_HTML_WORD(uAppletElement.fHasPlugin), 0);
    }
}

TEST_F(PageChangeInPlaceTest, TheQueriesTellWhatIsStillChanging)
{
    ASSERT_TRUE(Load("<html><head><title id=t>title</title></head><body><div id=k>kept</div>"
                     "<div id=x><p id=p>one</p><p>two</p><p>three</p></div>"
                     "<div style=\"display:none\"><span id=n>hidden</span></div></body></html>"));
    Settle();
    THTMLPageMaker* maker = Maker(fRoot);
    TPageMaker* base = &maker->fBase;
    auto answers = [&](const char* id) {
        const tova_pix item = ById(id);
        return std::to_string(int(TPageMaker_IsInPendingMutation(base, item) != 0)) +
               std::to_string(int(TPageMaker_IsInPendingChange(base, item) != 0));
    };
    for (const char* id : {"k", "p", "n", "t"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(answers(id), "00");
    }
    int32_t slice = 0;
    int32_t* const kept_slice = maker->fTimeSlice;
    maker->fTimeSlice = &slice;
    const tova_pix x = ById("x");
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, x), x, x, 0), 0);
    ASSERT_NE(maker->fPrimaryState.fUnformatStartPix, tova_pix_nil);
    EXPECT_EQ(answers("p"), "11") << "in the range coming down";
    EXPECT_EQ(answers("k"), "11") << "beside it, under the parent that changes";
    EXPECT_EQ(answers("t"), "00") << "in the head";
    maker->fTimeSlice = kept_slice;
    Settle();
    EXPECT_EQ(answers("k"), "00");
    // The walks back before an element, as while the page is first made: what
    // they have yet to lay out is still to come, what they passed is not.
    const THTMLPageMakerState kept_state = maker->fPrimaryState;
    THTMLPageMaker_RewindState(maker, &maker->fPrimaryState, TTree_Parent(&Outline()->fTree, ById("n")), TOVA_DOWN);
    maker->fPrimaryState.fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_DONE);
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(answers("n"), "01") << "after the walk";
    {
        // While the document is still read, what the parser has not reached waits for it, not for the walk.
        TPageOutline* outline = Outline();
        const uint32_t kept_flags = outline->fFlag;
        const tova_pix kept_pix = outline->fUnreadablePix;
        const int32_t kept_dir = outline->fUnreadableDir;
        outline->fFlag = (kept_flags & ~uint32_t(TOVA_OUTLINE_CLOSEDOCUMENT)) | TOVA_OUTLINE_HOLD_UNREADABLE;
        outline->fUnreadablePix = ById("k");
        outline->fUnreadableDir = TOVA_UP;
        EXPECT_EQ(answers("n"), "00") << "past the parser";
        outline->fUnreadablePix = ById("n");
        EXPECT_EQ(answers("n"), "01") << "parsed, not laid out";
        outline->fFlag = kept_flags | TOVA_OUTLINE_HOLD_UNREADABLE;
        outline->fUnreadablePix = ById("k");
        EXPECT_EQ(answers("n"), "01") << "the document read whole";
        outline->fFlag = kept_flags;
        outline->fUnreadablePix = kept_pix;
        outline->fUnreadableDir = kept_dir;
    }
    EXPECT_EQ(answers("k"), "00") << "before it";
    EXPECT_FALSE(TPageMaker_IsInPendingChange(base, TTree_FirstChild(&Outline()->fTree, ById("k")))) << "a text before it";
    EXPECT_EQ(answers("t"), "00") << "in the head";
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_PAGEMAKER_DONE, 0);
    maker->fPrimaryState = kept_state;
    Settle();
    EXPECT_EQ(answers("n"), "00");
}

// A script appends each new block to the one before, moves the nest or
// puts something between its blocks, and appends deeper again, while the
// page is still being read: what the appends learnt of the nest's place
// (in the body, a cell, a control, the head) before the change does not
// serve after it. The page ends as one whose script builds the same tree
// where it ends, with no move, lays it out.
TEST_F(PageChangeInPlaceTest, AppendsDeepInANestThatMovedLayOutAsOnesMadeInPlace)
{
    // `nest(n, text)` appends n blocks, each in the one before, from p on,
    // and the text (if any) in the last.
    const char* kNest = "var p = document.getElementById('top'), first = null;"
                        "function nest(n, text) { for (var i = 0; i < n; ++i) {"
                        " var d = document.createElement('div'); p.appendChild(d); p = d; if (!first) first = d; }"
                        " if (text) p.appendChild(document.createTextNode(text)); }";
    auto page = [&](const std::string& script) {
        return std::string("<html><head></head><body><div id=top></div>"
                           "<table border=1><tr><td id=cell></td><td>x</td></tr></table>"
                           "<form><select id=s><option>o</option></select><button id=b>b</button></form><script>") +
               kNest + script + "nest(24, 'after');</script><p>end</p></body></html>";
    };
    const struct {
        const char* fName;
        const char* fMoved;   // builds the nest, then changes where it stands
        const char* fDirect;  // builds the tree the change leaves
    } cases[] = {
        {"moved into an empty cell", "nest(24, 'before'); document.getElementById('cell').appendChild(first);",
         "p = document.getElementById('cell'); nest(24, 'before');"},
        {"moved into a select", "nest(24, 'before'); document.getElementById('s').appendChild(first);",
         "p = document.getElementById('s'); nest(24, 'before');"},
        {"moved into the head", "nest(24, 'before'); document.getElementsByTagName('head')[0].appendChild(first);",
         "p = document.getElementsByTagName('head')[0]; nest(24, 'before');"},
        {"moved into a button", "nest(24, 'before'); document.getElementById('b').appendChild(first);",
         "p = document.getElementById('b'); nest(24, 'before');"},
        {"a cell put between two of its blocks",
         "nest(24, 'before'); var mid = first.firstChild.firstChild, w = document.createElement('table'),"
         " c = w.insertRow(0).insertCell(0); first.firstChild.appendChild(w); c.appendChild(mid);",
         "nest(2); var w = document.createElement('table'), c = w.insertRow(0).insertCell(0);"
         " p.appendChild(w); p = c; nest(22, 'before');"},
        {"the nest's top taken out of the page",
         "nest(24, 'before'); document.body.removeChild(document.getElementById('top'));",
         "document.body.removeChild(p); nest(24, 'before');"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load(page(c.fMoved)));
        Settle();
        EXPECT_EQ(Dump(fRoot), FreshDump(page(c.fDirect)));
    }
}

}  // namespace
