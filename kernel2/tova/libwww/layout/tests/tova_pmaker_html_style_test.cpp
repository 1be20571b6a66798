// The page maker's element styles a to button and the body's colour rules.
#include <map>
#include <memory>

#include "tova/libwww/css/tests/tova_css_test_support.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tova_pmaker_html_default.h"
#include "tova/libwww/layout/tova_pmaker_html_style.h"

namespace tova2::css_test {
namespace {

using Tuples = std::map<int, TStyleTuple>;

// The style procedures are called directly, with a page maker filled in by hand instead of a
// loaded page. fTree holds the elements a test builds, fStore takes the edits, and fMaker points
// at fClass and fParser, so a test can change either object in place and the next call sees it.
class PageMakerStyleTest : public CSSParserTest {
protected:
    // The base set-up goes first because the store is initialised with the base's parser. If the
    // ASSERT fails, gtest skips the test body but still runs TearDown.
    void SetUp() override
    {
        CSSParserTest::SetUp();
        Start();
        fTree = std::make_unique<TestTree>();
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStore, &fParser, nullptr));
        fMaker.fClass = &fClass;
        fMaker.fParser = &fParser;
        // Minus one means that the frame gave no margin. Zero would not do, as it counts as a
        // given margin in the body margin test.
        fMaker.fFrameMarginWidth = fMaker.fFrameMarginHeight = -1;
        // Width and height differ so that mixing up the two axes shows: 8 must arrive at the left
        // margin and 6 at the top.
        fMaker.fDefaultMarginWidth = 8;
        fMaker.fDefaultMarginHeight = 6;
        fMaker.fPresetTextColor = TOVA_STYLE_NO_COLOR;
        fMaker.fBaseFontSize = 3;
        fMaker.fBaseURL = fBase;
    }
    // Takes things down in reverse: the store is finalised while the parser it was initialised
    // with is still set up, and the base class goes last.
    void TearDown() override
    {
        TElementStyleStore_Finalize(&fStore);
        fTree.reset();
        CSSParserTest::TearDown();
    }
    // Runs a procedure on the n-th element of that name; the tuples it wrote.
    Tuples Run(THTMLElementStyleProc proc, const char* name, const THTMLElementMake& make = {}, int32_t* out = nullptr)
    {
        // Nth without an index picks the first element of the name. A test that needs a later one,
        // such as the second button, has to open its own edit.
        const THTMLElementData data{&fTree->fOutline, fTree->Nth(name)};
        TElementStyleEdit edit{};
        tova_pix ref = 0;
        // The edit gets no parent style, so the tuples found afterwards come from the procedure
        // and not from inheritance.
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStore, &ref, tova_pix_nil));
        const int32_t result = proc(&fMaker, &data, &make, &edit);
        // A caller that passes out judges the result itself; for the others anything but 1 is a
        // failure.
        if (out) *out = result;
        else EXPECT_EQ(result, 1);
        Tuples tuples;
        // Tuples are copied by value while the edit is still open, since the pointers belong to
        // it. An id without a tuple gets no map entry, so count() and find() tell an unset
        // property from one set to zero.
        for (int id = 0; id < TOVA_STYLE_NAME_ANON; ++id)
            if (const TStyleTuple* t = TElementStyle_FindEditTuple(&edit, id)) tuples[id] = *t;
        // The edit is aborted instead of ended: the copied tuples are all a test needs, and ref is
        // never handed to a release.
        TElementStyle_AbortEdit(&edit);
        return tuples;
    }
    // Gives the colour kept in the table entry itself, which is what a maker without its own
    // fSystemColors is expected to use. The result of the search is dereferenced unchecked, so the
    // name must be in the table.
    static uint32_t SystemColor(const char* name)
    {
        return TCSSSystemColor_Find(name, int32_t(std::strlen(name)))->fColor;
    }

    std::unique_ptr<TestTree> fTree;
    TElementStyleStore fStore{};
    // The four values stand for top, right, bottom and left, in that order. They all differ, so a
    // margin written to the wrong side fails the blockquote checks.
    THTMLPageMakerClass fClass = [] {
        THTMLPageMakerClass cls{};
        const int32_t margins[4] = {10, 20, 30, 40};
        for (int32_t i = 0; i < 4; ++i)
            cls.fLayoutValues[i] = margins[i];
        return cls;
    }();
    // Value-initialised, so the settings SetUp does not name, such as fSystemColors, start out
    // empty until a test fills them.
    THTMLPageMaker fMaker{};
};

void ExpectPx(const Tuples& t, int id, int32_t value, const char* what)
{
    // The ASSERT keeps the end iterator from being dereferenced. It returns from this helper
    // alone, so the calling test goes on to its next check.
    const auto it = t.find(id);
    ASSERT_NE(it, t.end()) << what << " has no property " << id;
    EXPECT_EQ(it->second.fType, TOVA_STYLE_TUPLE_INTEGER) << what;
    // fFlag carries more than the unit, for example the fixed flag, hence the mask before the
    // comparison.
    EXPECT_EQ(it->second.fFlag & TOVA_STYLE_UNITMASK, TOVA_STYLE_UNIT_PX) << what;
    EXPECT_EQ(it->second.uObject.fInteger, value) << what << " property " << id;
}

TEST_F(PageMakerStyleTest, DefaultStylesOfTheTable)
{
    fTree->Build("<address>a</address><b>b</b><strong>s</strong><big>g</big><blink>k</blink>"
                 "<blockquote>q</blockquote><br/>");
    struct Case {
        const char* fElement;
        int fProperty;
        uint8_t fEnum;
    } cases[] = {
        {"address", TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK},
        {"address", TOVA_STYLE_NAME_FONT_STYLE, TOVA_STYLE_ENUM_ITALIC},
        {"b", TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_BOLD},
        {"strong", TOVA_STYLE_NAME_FONT_WEIGHT, TOVA_STYLE_ENUM_BOLD},
        {"big", TOVA_STYLE_NAME_FONT_SIZE, TOVA_STYLE_ENUM_LARGER},
        {"blockquote", TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK},
    };
    // Goes from tag name to token id to default procedure. The element must be known, as the found
    // entry is dereferenced at once.
    auto proc = [](const char* name) {
        return THTMLPageMaker_DefaultStyleProc(HTMLElementInfo_Find(name, int32_t(std::strlen(name)))->fToken.fID);
    };
    for (const Case& c : cases) {
        const Tuples t = Run(proc(c.fElement), c.fElement);
        // Stops here when the property is missing; the at() that follows would throw instead of
        // naming the element.
        ASSERT_EQ(t.count(c.fProperty), 1u) << c.fElement;
        EXPECT_EQ(t.at(c.fProperty).fEnum, c.fEnum) << c.fElement;
    }
    const Tuples blink = Run(proc("blink"), "blink");
    // Just the blink bit is compared, so other decoration bits in the same tuple would not matter.
    EXPECT_EQ(blink.at(TOVA_STYLE_NAME_TEXT_DECORATION).uObject.fBits & TOVA_STYLE_TEXTDECOR_BLINK,
              uint32_t(TOVA_STYLE_TEXTDECOR_BLINK));
    const Tuples quote = Run(proc("blockquote"), "blockquote");
    // The margins come from fClass.fLayoutValues, {10, 20, 30, 40}, read clockwise from the top.
    ExpectPx(quote, TOVA_STYLE_NAME_MARGIN_TOP, 10, "blockquote");
    ExpectPx(quote, TOVA_STYLE_NAME_MARGIN_RIGHT, 20, "blockquote");
    ExpectPx(quote, TOVA_STYLE_NAME_MARGIN_BOTTOM, 30, "blockquote");
    ExpectPx(quote, TOVA_STYLE_NAME_MARGIN_LEFT, 40, "blockquote");
    // br has a procedure that writes nothing, while div has no procedure at all. A caller has to
    // expect both.
    EXPECT_TRUE(Run(proc("br"), "br").empty());
    EXPECT_EQ(THTMLPageMaker_DefaultStyleProc(TOVA_TOKEN_HTEL_div), nullptr);
    // The nearest ids beyond either end of the table, -1 and the element count, must give nullptr
    // from both look-ups.
    for (int32_t outside : {-1, TOVA_HTML_ELEMENT_COUNT}) {
        EXPECT_EQ(THTMLPageMaker_DefaultStyleProc(outside), nullptr);
        EXPECT_EQ(THTMLPageMaker_AttributeStyleProc(outside), nullptr);
    }
}

// The handsets without scripts give noscript no display of its own, so its
// content shows whatever the script settings say.
TEST_F(PageMakerStyleTest, NoScriptHiddenOnlyWhereScriptsRun)
{
    fTree->Build("<noscript>n</noscript>");
    struct Case {
        tova_bool fScriptsOn;
        uint32_t fSettingsB;
        uint32_t fClassFlags;
        bool fHidden;
    } cases[] = {
        {tova_true, 0, 0, true},
        {tova_false, 0x1000, 0, true},
        {tova_false, 0, 0, false},
        {tova_true, 0, TOVA_PAGEMAKER_CLASS_NO_SCRIPTS, false},
        {tova_false, 0x1000, TOVA_PAGEMAKER_CLASS_NO_SCRIPTS, false},
    };
    // The expected rule is: hidden if fScriptsOn or bit 0x1000 of fPaneSettingsB is set, unless
    // the class has the no-scripts flag. So {false, 0x1000, 0} hides, and the same settings with
    // the flag show. Each round sets all three inputs, so nothing carries over from the round
    // before.
    for (const Case& c : cases) {
        fMaker.fScriptsOn = c.fScriptsOn;
        fMaker.fPaneSettingsB = c.fSettingsB;
        fClass.fFlags = c.fClassFlags;
        const Tuples t = Run(THTMLStyle_DefaultStyle, "noscript");
        const auto display = t.find(TOVA_STYLE_NAME_DISPLAY);
        // A missing display tuple and a display other than none both count as shown.
        EXPECT_EQ(display != t.end() && display->second.fEnum == TOVA_STYLE_ENUM_NONE, c.fHidden)
            << c.fScriptsOn << ' ' << c.fSettingsB << ' ' << c.fClassFlags;
    }
}

TEST_F(PageMakerStyleTest, BodyMarginsComeFromTheFrameOrTheBrowser)
{
    fTree->Build("<body>x</body>");
    // Both frame margins are still -1 here, so the browser's defaults apply: height 6 gives the
    // top and width 8 the left.
    Tuples t = Run(THTMLPageMaker_BodyStyle, "body");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_TOP, 6, "default");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_LEFT, 8, "default");
    // Zero must win over the default of 6, which is why a missing margin is told by its negative
    // value. The height serves top and bottom, the width left and right.
    fMaker.fFrameMarginHeight = 0;
    fMaker.fFrameMarginWidth = 3;
    t = Run(THTMLPageMaker_BodyStyle, "body");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_TOP, 0, "frame");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_BOTTOM, 0, "frame");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_RIGHT, 3, "frame");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_LEFT, 3, "frame");
}

TEST_F(PageMakerStyleTest, BodyAttributes)
{
    fTree->Build("<body topmargin=0 leftmargin=5x marginheight=10 rightmargin=none bgproperties=FIXED "
                 "background=img/bg.png>x</body>");
    int32_t result = 0;
    // Passing result turns off the check inside Run, so the return value is tested on the next
    // line.
    const Tuples t = Run(THTMLPageMaker_BodyAttributes, "body", {}, &result);
    EXPECT_EQ(result, 1);
    // topmargin=0 and marginheight=10 both aim at the top margin; the expected 10 shows which one
    // prevails.
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_TOP, 10, "marginheight wins");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_BOTTOM, 10, "marginheight");
    ExpectPx(t, TOVA_STYLE_NAME_MARGIN_LEFT, 5, "leading number");
    // "none" has no leading number, so no tuple may be written; "5x" above still reads as 5.
    EXPECT_EQ(t.count(TOVA_STYLE_NAME_MARGIN_RIGHT), 0u);
    EXPECT_EQ(t.at(TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT).fEnum, TOVA_STYLE_ENUM_FIXED);
    const TFixedString url{t.at(TOVA_STYLE_NAME_BACKGROUND_IMAGE).uObject.fHandle};
    // The characters start after a header of TOVA_FIXED_STRING_HEADER bytes, so the locked address
    // has to be moved on by that much. The pointer is used between lock and unlock only.
    const char* text = static_cast<const char*>(tova2::tova_std_handle_lock(url)) + TOVA_FIXED_STRING_HEADER;
    // The string is built from the stored length and so does not rely on a terminator. The
    // relative path must come out resolved against fBase.
    EXPECT_EQ(std::string(text, size_t(TFixedString_Length(url))), "http://example.test/dir/img/bg.png");
    tova2::tova_std_handle_unlock(url);
}

TEST_F(PageMakerStyleTest, BodyBackgroundOutOfMemoryReturnsZero)
{
    fTree->Build("<body background=bg.png>x</body>");
    const THTMLElementData data{&fTree->fOutline, fTree->Nth("body")};
    TElementStyleEdit edit{};
    tova_pix ref = 0;
    ASSERT_TRUE(TElementStyle_BeginEdit(&edit, &fStore, &ref, tova_pix_nil));
    int32_t result = 1;
    // The first callback tells whether the attempt succeeded, the second checks that a failed one
    // returned 0. All attempts write to the same open edit.
    const int failures = Tova2FailEachAllocation(
        [&] { return (result = THTMLPageMaker_BodyAttributes(&fMaker, &data, nullptr, &edit)) == 1; },
        [&] { EXPECT_EQ(result, 0); });
    // Without at least one failed attempt the check for 0 would never have run.
    EXPECT_GT(failures, 0);
    // Once an attempt has succeeded, the image tuple must be in the edit in spite of the failures
    // before it.
    EXPECT_NE(TElementStyle_FindEditTuple(&edit, TOVA_STYLE_NAME_BACKGROUND_IMAGE), nullptr);
    TElementStyle_AbortEdit(&edit);
}

TEST_F(PageMakerStyleTest, ButtonBorderFollowsThePress)
{
    fTree->Build("<button>b</button>");
    struct Case {
        THTMLElementMake fMake;
        uint8_t fBorder;
    } cases[] = {
        {{tova_false, tova_false, 0}, TOVA_STYLE_ENUM_OUTSET},
        {{tova_true, tova_true, TOVA_MAKE_TARGET_BUTTON}, TOVA_STYLE_ENUM_OUTSET},
        {{tova_true, tova_true, TOVA_MAKE_TARGET_BUTTON | TOVA_MAKE_TARGET_PRESSED}, TOVA_STYLE_ENUM_INSET},
    };
    // The pressed flag alone turns outset into inset; a button target without it looks the same as
    // no make data at all.
    for (const Case& c : cases) {
        const Tuples t = Run(THTMLPageMaker_ButtonStyle, "button", c.fMake);
        // The ids of one border property follow each other in the order top, right, bottom, left,
        // so base id plus side reaches all four. Renumbering the ids would break this loop.
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(t.at(TOVA_STYLE_NAME_BORDER_TOP_STYLE + side).fEnum, c.fBorder);
            EXPECT_EQ(t.at(TOVA_STYLE_NAME_BORDER_TOP_COLOR + side).uObject.fColor, 0xC0C0C0u);
            ExpectPx(t, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, 2, "border");
        }
        ExpectPx(t, TOVA_STYLE_NAME_PADDING_LEFT, 16, "padding");
        ExpectPx(t, TOVA_STYLE_NAME_PADDING_TOP, 2, "padding");
        EXPECT_EQ(t.at(TOVA_STYLE_NAME_BACKGROUND_COLOR).uObject.fColor, SystemColor("ButtonFace"));
        EXPECT_EQ(t.at(TOVA_STYLE_NAME_FONT_SIZE).uObject.fInteger, -6);
        EXPECT_EQ(t.at(TOVA_STYLE_NAME_FONT_WEIGHT).fEnum, TOVA_STYLE_ENUM_400);
        EXPECT_EQ(t.at(TOVA_STYLE_NAME_OVERFLOW).fEnum, TOVA_STYLE_ENUM_HIDDEN);
        EXPECT_EQ(t.at(TOVA_STYLE_NAME_TEXT_ALIGN).fEnum, TOVA_STYLE_ENUM_CENTER);
    }
    // The watcher is created after the loop, so it covers just the next call, whose target flags
    // are 0 and lack the button bit. That call must raise the assert.
    TovaExpectAsserts asserts;
    Run(THTMLPageMaker_ButtonStyle, "button", {tova_true, tova_true, 0});
    EXPECT_TRUE(asserts.Saw("evt->fEventTargetFlag & TOVA_PAGEEVENT_TARGET_BUTTON"));
}

TEST_F(PageMakerStyleTest, ButtonTextColourFollowsDisabled)
{
    fTree->Build("<button disabled>a</button><button>b</button>");
    // Run takes the first button, the disabled one, and fSystemColors is not set yet, so the
    // table's own GrayText is expected.
    EXPECT_EQ(Run(THTMLPageMaker_ButtonAttributes, "button").at(TOVA_STYLE_NAME_COLOR).uObject.fColor,
              SystemColor("GrayText"));
    const THTMLElementData data{&fTree->fOutline, fTree->Nth("button", 1)};
    TElementStyleEdit edit{};
    tova_pix ref = 0;
    ASSERT_TRUE(TElementStyle_BeginEdit(&edit, &fStore, &ref, tova_pix_nil));
    uint32_t table[28] = {};
    // Entry i gets the colour 0x010101 * i, for example 0x020202 for entry 2, so a look-up at a
    // wrong index gives a wrong colour.
    for (uint32_t i = 0; i < 28; ++i)
        table[i] = 0x010101u * i;
    // fMaker keeps a pointer to this local array, so the array has to stay in scope for the call
    // below.
    fMaker.fSystemColors = table;
    THTMLPageMaker_ButtonAttributes(&fMaker, &data, nullptr, &edit);
    // The caller's table is indexed by the token id of the colour name; 10 is the length of
    // "ButtonText".
    EXPECT_EQ(TElementStyle_FindEditTuple(&edit, TOVA_STYLE_NAME_COLOR)->uObject.fColor,
              table[TCSSSystemColor_Find("ButtonText", 10)->fToken.fID]);
    TElementStyle_AbortEdit(&edit);
}

TEST_F(PageMakerStyleTest, BasefontSizeSetsTheBaseSize)
{
    fTree->Build("<basefont size=9/><basefont size=0/><basefont size=x/><basefont size=\"4 \"/>");
    // Sizes are held to 1 through 7: 9 comes down to 7 and 0 goes up to 1. After "x" the size is
    // 1, and "4 " reads as 4 in spite of the blank.
    const int32_t want[] = {7, 1, 1, 4};
    for (int n = 0; n < 4; ++n) {
        const THTMLElementData data{&fTree->fOutline, fTree->Nth("basefont", n)};
        // No edit is passed, because the size goes into the maker's fBaseFontSize and not into a
        // style.
        EXPECT_EQ(THTMLPageMaker_BasefontAttributes(&fMaker, &data, nullptr, nullptr), 1);
        EXPECT_EQ(fMaker.fBaseFontSize, want[n]) << n;
    }
}

TEST_F(PageMakerStyleTest, AppletSizesInPercentOrPixels)
{
    fTree->Build("<applet width=50% height=50px>a</applet>");
    const Tuples t = Run(THTMLPageMaker_AppletAttributes, "applet");
    // The percentage stays a percentage: the number 50 is kept with its unit and not turned into
    // pixels. "50px" is read as 50 in pixels.
    EXPECT_EQ(t.at(TOVA_STYLE_NAME_WIDTH).fFlag & TOVA_STYLE_UNITMASK, TOVA_STYLE_UNIT_PERCENT);
    EXPECT_EQ(t.at(TOVA_STYLE_NAME_WIDTH).uObject.fInteger, 50);
    ExpectPx(t, TOVA_STYLE_NAME_HEIGHT, 50, "height");
}

TEST_F(PageMakerStyleTest, LinkStyleOnlyForLinks)
{
    fTree->Build("<a>x</a>");
    struct Case {
        THTMLElementMake fMake;
        bool fUnderlined;
    } cases[] = {
        {{tova_false, tova_false, 0}, false},
        {{tova_true, tova_false, 0}, false},
        {{tova_true, tova_true, TOVA_MAKE_TARGET_LINK}, true},
        {{tova_true, tova_true, TOVA_MAKE_TARGET_VISITED_LINK}, true},
        {{tova_true, tova_true, TOVA_MAKE_TARGET_BUTTON}, false},
    };
    // The underline appears for link and visited link targets and for no other make data here, so
    // a plain anchor or a button target leaves the tuple out.
    for (const Case& c : cases)
        EXPECT_EQ(Run(THTMLPageMaker_AnchorStyle, "a", c.fMake).count(TOVA_STYLE_NAME_TEXT_DECORATION), c.fUnderlined ? 1u : 0u);
    // Without a layout item the caller's fallback decides.
    const THTMLElementStyleProc proc = [](THTMLPageMaker* maker, const THTMLElementData* d,
                                          const THTMLElementMake* m, TElementStyleEdit* e) {
        return THTMLPageMaker_LinkStyle(maker, d, m, e, tova_true);
    };
    EXPECT_EQ(Run(proc, "a", {tova_false, tova_false, 0}).count(TOVA_STYLE_NAME_TEXT_DECORATION), 1u);
    // Once the first make value is true, the fallback no longer counts, and the anchor without a
    // link target stays plain.
    EXPECT_EQ(Run(proc, "a", {tova_true, tova_false, 0}).count(TOVA_STYLE_NAME_TEXT_DECORATION), 0u);
}

TEST_F(PageMakerStyleTest, BodyColourRulesReachTheCascade)
{
    fTree->Build("<body alink=#00ff00 link=red text=blue bgcolor="" vlink=#123456><a>x</a>"
                 "</body>");
    fMaker.fPresetTextColor = 0x111111;
    ASSERT_TRUE(THTMLPageMaker_BodyColorRules(&fMaker, &fTree->fOutline, fTree->Nth("body")));
    // Returns the colour that wins the cascade: values arrive in order and each colour overwrites
    // the last, so the latest one stays. An element without a look-up result gives
    // TOVA_STYLE_NO_COLOR.
    auto colour = [&](const char* element, uint32_t pseudo) {
        const tova_pix e = fTree->Nth(element);
        const tova_pix result = TCSSParser_LookUp(&fParser, &fTree->fOutline, fBase, e, 0);
        uint32_t out = TOVA_STYLE_NO_COLOR;
        if (!result) return out;
        TCSSLookUpReader reader;
        TCSSLookUpReader_Open(&fParser, result, pseudo, &reader);
        while (const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_false, -1)) {
            // The colour is copied out before Unlocate, which ends the use of t in each round.
            if (t->fName == TOVA_STYLE_NAME_COLOR) out = t->uObject.fColor;
            TCSSLookUpReader_Unlocate(&reader);
        }
        TCSSLookUpReader_Close(&reader);
        return out;
    };
    EXPECT_EQ(colour("body", 0), 0x0000FFu);  // text, later than the preset colour
    EXPECT_EQ(colour("a", 1u << TOVA_CSS_PSEUDO_LINK), 0xFF0000u);
    EXPECT_EQ(colour("a", 1u << TOVA_CSS_PSEUDO_VISITED), 0x123456u);
    // The pseudo argument is a bit set. With link and active both on, both rules match, and the
    // alink colour must come after the link colour to win.
    EXPECT_EQ(colour("a", (1u << TOVA_CSS_PSEUDO_LINK) | (1u << TOVA_CSS_PSEUDO_ACTIVE)), 0x00FF00u);
    // Focus gets the alink colour too, so one attribute serves two pseudo classes.
    EXPECT_EQ(colour("a", (1u << TOVA_CSS_PSEUDO_LINK) | (1u << TOVA_CSS_PSEUDO_FOCUS)), 0x00FF00u);
    const tova_pix body = TCSSParser_LookUp(&fParser, &fTree->fOutline, fBase, fTree->Nth("body"), 0);
    TCSSLookUpReader reader;
    TCSSLookUpReader_Open(&fParser, body, 0, &reader);
    bool background = false;
    while (const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_false, -1)) {
        background |= t->fName == TOVA_STYLE_NAME_BACKGROUND_COLOR;
        TCSSLookUpReader_Unlocate(&reader);
    }
    TCSSLookUpReader_Close(&reader);
    EXPECT_FALSE(background);
}

TEST_F(PageMakerStyleTest, LinkOnlyColoursOnlyALink)
{
    fTree->Build("<body link=red bgcolor=#fffffe><a>x</a></body>");
    ASSERT_TRUE(THTMLPageMaker_BodyColorRules(&fMaker, &fTree->fOutline, fTree->Nth("body")));
    const tova_pix body = TCSSParser_LookUp(&fParser, &fTree->fOutline, fBase, fTree->Nth("body"), 0);
    TCSSLookUpReader reader;
    TCSSLookUpReader_Open(&fParser, body, 0, &reader);
    // Asking for the author origin skips values of other origins, so the first value must already
    // be the one from bgcolor.
    const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_false, TOVA_CSS_ORIGIN_AUTHOR);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->fName, TOVA_STYLE_NAME_BACKGROUND_COLOR);
    // The value is read before the reader closes, as t points at what the reader has located.
    EXPECT_EQ(t->uObject.fColor, 0xFFFFFEu);
    TCSSLookUpReader_Close(&reader);
    const tova_pix a = TCSSParser_LookUp(&fParser, &fTree->fOutline, fBase, fTree->Nth("a"), 0);
    // Only link was given, so a link rule must exist while the active and focus rules, which come
    // from alink, must not.
    EXPECT_TRUE(TCSSLookUpResult_HasPseudo(&fParser, a, TOVA_CSS_PSEUDO_LINK));
    EXPECT_FALSE(TCSSLookUpResult_HasPseudo(&fParser, a, TOVA_CSS_PSEUDO_ACTIVE));
    EXPECT_FALSE(TCSSLookUpResult_HasPseudo(&fParser, a, TOVA_CSS_PSEUDO_FOCUS));
}

}  // namespace
}  // namespace tova2::css_test
