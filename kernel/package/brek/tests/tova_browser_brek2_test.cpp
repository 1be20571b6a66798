// The brek2 form of the operator package: its dialect, references, style
// subset, limits and hooks against the package's own on the newest handsets.
#include "sk3atx_host_test.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brek_flash_host_test_support.h"
#include "generation.h"
#include "htmlparse_support.h"
#include "package/brek/tova_browser_brek2.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/netdoc/tova_cdata.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tests/tova_outline_fixture.h"

namespace {

TKernelGeneration Brek2Record()
{
    TKernelGeneration record{};
    record.fVersionId = 171;
    record.fOperatorPackageBrek2 = true;
    return record;
}

TEST(Brek2DialectTest, TheDialectHasNoNxbAndKeepsTheOtherTokens)
{
    const TKernelGeneration brek2 = Brek2Record();
    const struct {
        const char* fName;
        int32_t fMaster;
        int32_t fBrek2;
    } rows[] = {
        {"nxstyle", kBrekAttr_First, kBrekAttr_First},
        {"CTI", kBrekAttr_First + 1, kBrekAttr_First + 1},
        {"nxmph", kBrekAttr_First + 16, kBrekAttr_First + 16},
        {"nxb", kBrekAttr_First + 17, -1},
        {"nxbb", -1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const auto length = int32_t(std::strlen(row.fName));
        EXPECT_EQ(TBrekAttr_Token(row.fName, length), row.fMaster);
        {
            TKernelGenerationStandIn standIn(brek2);
            EXPECT_EQ(TBrekAttr_Token(row.fName, length), row.fBrek2);
            EXPECT_EQ(TBrekAttr_Find(row.fName, length) != nullptr, row.fBrek2 >= 0);
        }
    }
    EXPECT_STREQ(TBrekAttr_Name(kBrekAttr_First + 17), "nxb");
    TKernelGenerationStandIn standIn(brek2);
    EXPECT_EQ(TBrekAttr_Name(kBrekAttr_First + 17), nullptr);
    EXPECT_STREQ(TBrekAttr_Name(kBrekAttr_First + 16), "nxmph");
}

// A page's decimal references above 255, as the brek2 parser writes them
// and as the package's own writes them.
class Brek2ReferenceTest : public BrowserTest {
protected:
    std::string Text(bool brek2, const std::string& html, int32_t charset)
    {
        HTMLParseHarness page;
        if (brek2) page.ParserClass()->fBase.fPreStart = [](TContentParser* self) {
            TextHTMLParser_PreStart(self);
            self->fFormatter.fFormatHook = TBrowser_BREK2_NumericCharRef;
        };
        HTMLParseOptions options;
        options.fCharSet = charset;
        EXPECT_TRUE(page.Parse(html, options)) << html;
        return page.Dump(false);
    }
};

TEST_F(Brek2ReferenceTest, ADecimalReferenceAbove255IsAShiftJISCodeOrTheIdeographicSpace)
{
    const int32_t sjis = TOVA_CHARSET_SHIFT_JIS;
    const int32_t utf8 = TOVA_CHARSET_UTF_8;
    const struct {
        const char* fName;
        const char* fHTML;
        int32_t fCharset;
        const char* fBrek2;  // the same page written without references
    } rows[] = {
        {"an unassigned code in Shift_JIS", "<p>a&#63921;b</p>", sjis, "<p>a\x81\x40" "b</p>"},
        {"the last unassigned code", "<p>a&#63996;b</p>", sjis, "<p>a\x81\x40" "b</p>"},
        {"the single one", "<p>a&#63871;b</p>", sjis, "<p>a\x81\x40" "b</p>"},
        {"a pictogram's code", "<p>a&#63647;b</p>", sjis, "<p>a\xF8\x9F" "b</p>"},
        {"a kana's code", "<p>a&#33440;b</p>", sjis, "<p>a\x82\xA0" "b</p>"},
        {"any value in UTF-8", "<p>a&#12354;b</p>", utf8, "<p>a\xE3\x80\x80" "b</p>"},
        {"a hexadecimal reference", "<p>a&#x3042;b</p>", utf8, "<p>a\xE3\x81\x82" "b</p>"},
        {"255 and below", "<p>a&#233;&amp;b</p>", utf8, "<p>a\xC3\xA9&amp;b</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(Text(true, row.fHTML, row.fCharset), Text(false, row.fBrek2, row.fCharset));
    }
    // The package's own parser reads the value as a character.
    EXPECT_EQ(Text(false, "<p>a&#12354;b</p>", utf8), Text(false, "<p>a\xE3\x81\x82" "b</p>", utf8));
}

TEST(Brek2ReferenceValueTest, OnlyDecimalValuesOfTwoBytesAbove255AreTaken)
{
    const struct {
        const char* fName;
        int32_t fValue;
    } rows[] = {
        {"#256", 256}, {"#65535", 65535}, {"#65536", -1}, {"#255", -1},         {"#x3042", -1},
        {"#", -1},     {"amp", -1},       {"#12a", -1},   {"#0000000300", 300},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TBrowser_BREK2_DecimalReference(row.fName, int32_t(std::strlen(row.fName))), row.fValue)
            << row.fName;
    for (const auto& [value, code] : {std::pair{63920, 63920}, {63921, 33088}, {63996, 33088}, {63997, 63997},
                                      {63870, 63870}, {63871, 33088}, {63872, 63872}})
        EXPECT_EQ(TBrowser_BREK2_ShiftJISReference(value), code) << value;
}

TEST(Brek2ObjectTest, AnObjectHigherThanThreeDisplaysIsHeldTo300Percent)
{
    const struct {
        const char* fValue;
        int32_t fDisplay;
        bool fTooLarge;
    } rows[] = {
        {"1000", 200, true}, {"600", 200, false}, {"601px", 200, true}, {"300%", 200, false},
        {"301%", 200, true}, {"x1000", 200, false}, {" 1000", 200, false}, {"99999999999999999999", 200, true},
        {"1000", 0, false},  {"", 200, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(bool(TBrowser_BREK2_ObjectHeightTooLarge(row.fValue, int32_t(std::strlen(row.fValue)),
                                                           row.fDisplay)),
                  row.fTooLarge)
            << row.fValue << " on " << row.fDisplay;
}

TStyleTuple Keyword(uint8_t style)
{
    TStyleTuple t{};
    t.fType = TOVA_STYLE_TUPLE_ENUM;
    t.fEnum = style;
    return t;
}

TStyleTuple Pixels(int32_t word)
{
    TStyleTuple t{};
    t.fType = TOVA_STYLE_TUPLE_INTEGER;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.fFlag = TOVA_STYLE_UNIT_PX;
    std::memcpy(t.fPayload, &word, sizeof word);
    return t;
}

TEST(Brek2StyleTest, TheSubsetKeepsOnlyTheHandsetsPropertiesAndValues)
{
    const TStyleTuple px20 = Pixels(20);
    const TStyleTuple small = Pixels(-2);  // a size keyword, as a step of the scale
    const TStyleTuple larger = Keyword(TOVA_STYLE_ENUM_LARGER);
    const TStyleTuple left = Keyword(TOVA_STYLE_ENUM_LEFT);
    const TStyleTuple top = Keyword(TOVA_STYLE_ENUM_TOP);
    const TStyleTuple baseline = Keyword(TOVA_STYLE_ENUM_BASELINE);
    const TStyleTuple inherit = Keyword(TOVA_STYLE_ENUM_INHERIT);
    TStyleTuple blink{}, underline{};
    blink.fType = underline.fType = TOVA_STYLE_TUPLE_BITFLAG;
    blink.fEnum = underline.fEnum = TOVA_STYLE_ENUM_ANON;
    TStyleTuple_SetWord(&blink, 0, TOVA_STYLE_TEXTDECOR_BLINK | TOVA_STYLE_TEXTDECOR_UNDERLINE);
    TStyleTuple_SetWord(&underline, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE);
    const struct {
        const char* fName;
        const char* fElement;
        int32_t fProperty;
        const TStyleTuple* fValue;
        bool fFromAttribute;
        bool fKept;
    } rows[] = {
        {"a length font size for div", "div", TOVA_TKID_CSSP_font_size, &px20, false, false},
        {"the relative larger for div", "div", TOVA_TKID_CSSP_font_size, &larger, false, true},
        {"a size keyword for span", "SPAN", TOVA_TKID_CSSP_font_size, &small, false, true},
        {"any font size for p", "p", TOVA_TKID_CSSP_font_size, &larger, false, false},
        {"a listed value", "div", TOVA_TKID_CSSP_clear, &left, false, true},
        {"a value not listed", "div", TOVA_TKID_CSSP_clear, &top, false, false},
        {"inherit", "div", TOVA_TKID_CSSP_color, &inherit, false, false},
        {"a property not listed", "div", TOVA_TKID_CSSP_margin_top, &px20, false, false},
        {"a presentational value", "div", TOVA_TKID_CSSP_clear, &top, true, true},
        {"baseline in a cell", "td", TOVA_TKID_CSSP_vertical_align, &baseline, false, true},
        {"baseline in an image", "img", TOVA_TKID_CSSP_vertical_align, &baseline, false, false},
        {"a margin of an image", "img", TOVA_TKID_CSSP_margin_left, &px20, false, true},
        {"a blinking span", "span", TOVA_TKID_CSSP_text_decoration, &blink, false, true},
        {"an underlined span", "span", TOVA_TKID_CSSP_text_decoration, &underline, false, false},
        {"a decoration of no flags", "div", TOVA_TKID_CSSP_text_decoration, &left, false, false},
        {"an element without an entry", "em", TOVA_TKID_CSSP_color, &left, false, false},
        {"the shorthand slot of no entry", "a", TOVA_TKID_CSSP_background, nullptr, false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(bool(TBrowser_BREK2_AcceptDeclaration(row.fElement, int32_t(std::strlen(row.fElement)),
                                                        row.fProperty, row.fValue, row.fFromAttribute)),
                  row.fKept)
            << row.fName;
}

// A page's sheet looked up for its elements through the brek2 rule filter,
// on the started kernel's tank.
class Brek2SheetTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fRoot = OpenBuiltinOutline(&fSchema, &fEnv, &fTree);
        ASSERT_NE(fRoot, tova_pix_nil);
        TCSSParserClass_InitializeForDepot(&fClass, nullptr);
        fClass.RuleFilter = TBrowser_BREK2_FilterDeclaration;
        fOwner.fMediaTypes = 1u << 7;  // screen
        fOwner.fMediaGroups = CSSMedia_GroupsOfTypes(fOwner.fMediaTypes);
        fOwner.fOwnParser = &fParser;
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fClass, &fOwner));
    }
    void TearDown() override
    {
        TCSSParser_Finalize(&fParser);
        TPageOutline_Tidy(&fTree);
        TOutlineEnv_Finalize(&fEnv);
        BrowserTest::TearDown();
    }
    tova_pix El(const char* tag, const char* style = nullptr)
    {
        tova_pix list = 0;
        if (style) {
            TOutlineAttrBuilder b;
            EXPECT_TRUE(TOutlineAttrBuilder_Begin(&b, &fTree, 1));
            EXPECT_TRUE(TOutlineAttrBuilder_AddHTML(&b, HTMLAttribute_Find("style", 5), "style", 5, style,
                                                    int32_t(std::strlen(style))));
            TOutlineAttrBuilder_End(&b, &list);
        }
        const tova_pix pix =
            TPageOutline_NewHTMLElement(&fTree, HTMLElement_Find(tag, int32_t(std::strlen(tag))), nullptr, 0, list, 0);
        TTree_ChainChildBefore(&fTree.fTree, fRoot, 0, pix);
        return pix;
    }
    void Sheet(const std::string& text)
    {
        TCSSSheetSource sheet{};
        sheet.fText = text.data();
        sheet.fLength = int32_t(text.size());
        sheet.fCharset = TOVA_CHARSET_US_ASCII;
        TCSSParser_ParseDocumentSheet(&fParser, &sheet);
    }
    // The style names the element's lookup hands out, in the order of the names' ids.
    std::string Applied(tova_pix element)
    {
        tova_pix result = 0;
        EXPECT_TRUE(TCSSLookup_LookUpElement(&fParser, &fTree, tova_handle_nil, element, 0, &result));
        std::set<int32_t> names;
        if (result) {
            TCSSLookup lookup;
            TCSSLookup_Begin(&fParser.fDict, result, 0, &lookup);
            while (const TStyleTuple* t = TCSSLookup_NextDeclaration(&lookup, tova_false, -1))
                names.insert(t->fName);
            TCSSLookup_End(&lookup);
        }
        std::string text;
        for (const int32_t name : names) text += (text.empty() ? "" : " ") + std::to_string(name);
        return text;
    }
    TxxMLSchema fSchema{};
    TOutlineEnv fEnv{};
    TPageOutline fTree{};
    tova_pix fRoot = 0;
    TCSSParserClass fClass{};
    TCSSParserOwner fOwner{};
    TCSSParser fParser{};
};

TEST_F(Brek2SheetTest, AuthorRulesKeepOnlyTheSubset)
{
    const std::string color = std::to_string(TOVA_STYLE_NAME_COLOR);
    const std::string size = std::to_string(TOVA_STYLE_NAME_FONT_SIZE);
    const struct {
        const char* fName;
        const char* fSheet;
        const char* fElement;
        const char* fStyle;
        std::string fApplied;
    } rows[] = {
        {"a div's pixel size", "div { font-size: 20px }", "div", nullptr, ""},
        {"a div's relative size and colour", "div { font-size: larger; color: red }", "div", nullptr,
         color + " " + size},
        {"a paragraph's colour", "p { color: red }", "p", nullptr, ""},
        {"the style attribute's pixel size", "", "div", "font-size: 20px", ""},
        {"the style attribute's colour", "", "span", "color: red", color},
        {"the first rule of a sheet, checked", "div { font-size: 20px; color: red }", "div", nullptr, color},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TCSSDict_Clear(&fParser.fDict);
        Sheet(row.fSheet);
        EXPECT_EQ(Applied(El(row.fElement, row.fStyle)), row.fApplied);
    }
}

// A started kernel whose root pane loads pages from files.
class PageLoadTest : public BrowserTest {
public:
    TBrowser* Browser() { return GetBrowserGlue()->fBrowser; }
    void Load(const std::string& url)
    {
        host.Clear();
        SetLocation(url.c_str());
        for (int32_t round = 0; round < 50 && host.Of(9).empty(); ++round) BrowserTest_RunUntilIdle();
        ASSERT_FALSE(host.Of(9).empty()) << url;
    }
    // An attribute of the element of the id on the root pane's page.
    std::string Attribute(const char* id, const char* name)
    {
        TBrowserPane* pane = GetGlueBrowserRootPane();
        const tova_pix element = TBrowserPane_GetElementById(pane, id, int32_t(std::strlen(id)), nullptr);
        TString value = tova_vhandle_nil;
        if (!element ||
            TBrowserPane_ElementAttrValue(pane, element, name, int32_t(std::strlen(name)), -1, -1, &value) != 1 ||
            !value)
            return "(none)";
        std::string text;
        {
            TovaLocked<const char, TString> locked(value);
            text.assign(locked.get(), size_t(TString_Length(value)));
        }
        tova_std_vhandle_free(value);
        return text;
    }
    TempPages fPages{"brek2"};
};

// An animation object's height on a page of a display 200 pixels high.
// The started kernel's browser, set up by the package's brek2 form.
class Brek2SetUpTest : public PageLoadTest {
protected:
    void SetUp() override
    {
        fStandIn = std::make_unique<TKernelGenerationStandIn>(fRecord);
        BrowserTest::SetUp();
    }
    void TearDown() override
    {
        BrowserTest::TearDown();
        fStandIn.reset();
    }
    const TKernelGeneration fRecord = Brek2Record();
    std::unique_ptr<TKernelGenerationStandIn> fStandIn;
};

int32_t Limit(TBrowser* browser, int32_t mime)
{
    const TContentClass& contents = browser->fContentClass;
    for (int32_t i = 0; i < contents.fSizeLimitCount; ++i)
        if (contents.fSizeLimitList[i].fType == mime) return contents.fSizeLimitList[i].fMax;
    return -1;
}

TEST_F(Brek2SetUpTest, APageOf150000BytesIsOverTheLimitOfBrek2Only)
{
    constexpr int32_t kPage = 150000;
    EXPECT_LT(Limit(Browser(), TOVA_MIMEID_TEXT_HTML), kPage);
    const struct {
        int32_t fMime;
        int32_t fBytes;
    } rows[] = {
        {10, 102400},    {11, 102400},     {12, 102400},     {13, -1},         {14, 102400},     {15, 102400},
        {16, -1},        {50, 102400},     {51, -1},         {68, 10485760},   {69, -1},         {45, 102400},       {17, -1},
        {10003, 10240},  {10016, 204800},  {10019, 30720},   {10024, 2048},      {10027, 51200},
        {70, 10485760},  {10021, 5242880}, {10034, 1048576}, {10033, -1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TBrowser_BREK2_ContentSizeLimit(row.fMime), row.fBytes) << row.fMime;
        EXPECT_EQ(Limit(Browser(), row.fMime), row.fBytes) << row.fMime;
    }
    EXPECT_EQ(OperatorGlue_ApplyFlashDispMode(GetBrowserGlue()), 0);
    EXPECT_EQ(Limit(Browser(), TOVA_MIMEID_FLASH), 102400) << "outside display mode 4";
    const TBrowserPageClasses* classes = Browser()->fPageClasses;
    EXPECT_EQ(classes->fCSSClass.RuleFilter, TBrowser_BREK2_FilterDeclaration);
    EXPECT_TRUE(TBrowser_PageDepotClass(Browser())->fLinksStayInWindow) << "no link opens a window";
    EXPECT_EQ(classes->fHTMLParser.fBase.fPreStart != TextHTMLParser_PreStart, true);
}

class Brek2ContentTest : public PageLoadTest {};

// Animation objects on a page of the window's display: on the brek2
// handsets one higher than three displays is held to 300%; the newest
// handsets leave every height as written.
std::string ObjectPage(int32_t display)
{
    const std::string over = std::to_string(3 * display + 1);
    return "<html><body>"
           "<object id=tall type='application/x-shockwave-flash' data='m.swf' height=" + over + "></object>"
           "<object id=fits type='application/x-shockwave-flash' data='m.swf' height=" + std::to_string(3 * display) +
           "></object>"
           "<object id=percent type='application/x-shockwave-flash' data='m.swf' height='301%'></object>"
           "<object id=picture type='image/gif' data='p.gif' height=" + over + "></object>"
           // The type read last, then an object of no type: only the first is an animation.
           "<object id=typelast data='m.swf' height=" + over + " type='application/x-shockwave-flash'></object>"
           "<object id=notype data='p.gif' height=" + over + "></object>"
           "</body></html>";
}

void ExpectObjectHeights(PageLoadTest* test, TempPages* pages, bool brek2)
{
    // The view is the window's once a page is shown.
    ASSERT_NO_FATAL_FAILURE(test->Load(pages->Add("blank.html", "<html><body>x</body></html>")));
    const int32_t display = TBrowser_BREK2_DisplayHeight(GetGlueBrowserRootPane());
    ASSERT_GT(display, 0);
    ASSERT_NO_FATAL_FAILURE(test->Load(pages->Add("objects.html", ObjectPage(display))));
    const std::string over = std::to_string(3 * display + 1);
    const struct {
        const char* fId;
        std::string fMaster;
        std::string fBrek2;
    } rows[] = {
        {"tall", over, "300%"},
        {"fits", std::to_string(3 * display), std::to_string(3 * display)},
        {"percent", "301%", "300%"},
        {"picture", over, over},
        {"typelast", over, "300%"},
        {"notype", over, over},
    };
    for (const auto& row : rows)
        EXPECT_EQ(test->Attribute(row.fId, "height"), brek2 ? row.fBrek2 : row.fMaster) << row.fId;
}

TEST_F(Brek2SetUpTest, AnAnimationHigherThanThreeDisplaysIsLaidOut300PercentHigh)
{
    ExpectObjectHeights(this, &fPages, true);
}

TEST_F(Brek2ContentTest, TheNewestHandsetsKeepEveryObjectsHeight) { ExpectObjectHeights(this, &fPages, false); }

TEST_F(Brek2ContentTest, TheNewestHandsetsLimitNoPage)
{
    EXPECT_EQ(Limit(Browser(), TOVA_MIMEID_TEXT_HTML), -1);
    EXPECT_EQ(Browser()->fPageClasses->fCSSClass.RuleFilter, TCSSParserClass_DepotRuleFilter);
    EXPECT_FALSE(TBrowser_PageDepotClass(Browser())->fLinksStayInWindow) << "a link may open a window";
}

TEST_F(Brek2ContentTest, AnAnimationIsRefusedForItsStartOrItsVersion)
{
    const struct {
        const char* fName;
        std::string fBytes;
        int32_t fResult;
        int32_t fCode;
    } rows[] = {
        {"version 8", std::string("FWS\x08\x10\0", 6), 1, 0},
        {"compressed, version 1", std::string("CWS\x01", 4), 1, 0},
        {"version 9", std::string("FWS\x09\x10\0", 6), 0, -594},
        {"version 0", std::string("CWS\0", 4), 0, -594},
        {"three bytes", "FWS", 1, 0},
        {"two bytes", "FW", 0, -593},
        {"no animation", "GIF89a", 0, -593},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TURLString address = FixedString_NewCS("http://movie.test/m.swf");
        TContent* content = nullptr;
        ASSERT_EQ(Content_NewForWriting(&Browser()->fContentClass, address, TOVA_MIMEID_FLASH, 0, 0, &content),
                  TOVA_E_OK);
        (void)TFixedString_Delete(address);
        ASSERT_TRUE(TContent_WriteData(content, row.fBytes.data(), int32_t(row.fBytes.size())));
        EXPECT_EQ(TBrowser_BREK2_CheckAnimationContent(content), row.fResult);
        EXPECT_EQ(TContent_ErrorCode(content), row.fCode);
        EXPECT_EQ(bool(TContent_IsAbort(content)), row.fResult == 0);
        TContent_Delete(content);
    }
    EXPECT_EQ(TBrowser_BREK2_CheckAnimationContent(nullptr), 0);
}

TEST_F(Brek2ContentTest, AContentOverItsSizeIsAbortedWith600)
{
    const struct {
        const char* fName;
        int32_t fType;
        int32_t fLength;
        int32_t fResult;
    } rows[] = {
        {"a movie at the limit", TOVA_MIMEID_FLASH, 102400, 1},
        {"a movie over it", TOVA_MIMEID_FLASH, 102401, 0},
        {"an operator viewer content at its limit", kBrekMIME_PDFViewer1, 102400, 1},
        {"one over it", kBrekMIME_PDFViewer1, 102401, 0},
        {"a PDF of 3 MB announced", TOVA_MIMEID_PDF, -3000000, 0},
        {"a PDF of 2 MB announced", TOVA_MIMEID_PDF, -2097152, 1},
        {"a page of any length", TOVA_MIMEID_TEXT_HTML, 300000, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TURLString address = FixedString_NewCS("http://big.test/c");
        TContent* content = nullptr;
        ASSERT_EQ(Content_NewForWriting(&Browser()->fContentClass, address, row.fType, 0, 0, &content), TOVA_E_OK);
        (void)TFixedString_Delete(address);
        // A negative length is announced, not written.
        if (row.fLength < 0)
            content->fContentSpec->fCoreSpec->fContentLength = -row.fLength;
        else {
            const std::string bytes(size_t(row.fLength), 'x');
            ASSERT_TRUE(TContent_WriteData(content, bytes.data(), row.fLength));
        }
        EXPECT_EQ(TBrowser_BREK2_CheckContentSize(content), row.fResult);
        EXPECT_EQ(TContent_ErrorCode(content), row.fResult ? 0 : -600);
        TContent_Delete(content);
    }
    EXPECT_EQ(TBrowser_BREK2_CheckContentSize(nullptr), 0);
}

TEST(Brek2ColourTest, AColourIsANameOrSixHexDigits)
{
    const struct {
        const char* fValue;
        bool fColour;
    } rows[] = {
        {"red", true},       {" #00aaFF ", true}, {"#00aaf", false}, {"#00aaff0", false}, {"#00aagg", false},
        {"00aaff", false},   {"nocolour", false}, {"", false},       {"  ", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(bool(TBrowser_BREK2_IsColorValue(row.fValue, int32_t(std::strlen(row.fValue)))), row.fColour)
            << "'" << row.fValue << "'";
    EXPECT_FALSE(TBrowser_BREK2_IsColorValue(nullptr, 3));
}

// The host's animation limit holds for each page alone on the brek2
// handsets; the newest count the browser's other pages against it.
TEST_F(FlashHostTest, TheAnimationLimitHoldsPerPageOnBrek2)
{
    TBrowser* browser = GetBrowserGlue()->fBrowser;
    TBrowserPane* page = GetGlueBrowserRootPane();
    // Another window whose page shows one animation.
    TBrowserWindow other{};
    other.fBrowserNext = browser->fWindows->fBrowserNext;
    browser->fWindows->fBrowserNext = &other;
    ASSERT_TRUE(TBrowser_BREK_SetPaneParam(browser, &other.fRootPane, kBrekParam_AnimationCount, 1));
    TBrowser_BREK_SetFlashNum(browser, 2);
    Movie movie(page);
    const TKernelGeneration brek2 = Brek2Record();
    const struct {
        const char* fName;
        const TKernelGeneration* fRecord;
        int32_t fSecond;  // what the page's second animation is told
    } rows[] = {
        {"the newest", nullptr, 1},
        {"brek2", &brek2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        std::unique_ptr<TKernelGenerationStandIn> standIn;
        if (row.fRecord) standIn = std::make_unique<TKernelGenerationStandIn>(*row.fRecord);
        ASSERT_EQ(TBrowser_BREK2_ResetObjectCount(browser, page), 1);
        EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 0) << "the first";
        EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), row.fSecond) << "the second";
        EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 1) << "the third";
    }
    // The next page starts counting again.
    TKernelGenerationStandIn standIn(brek2);
    EXPECT_EQ(TBrowser_BREK2_ResetObjectCount(nullptr, page), 0);
    EXPECT_EQ(TBrowser_BREK2_ResetObjectCount(browser, nullptr), 0);
    ASSERT_EQ(TBrowser_BREK2_ResetObjectCount(browser, page), 1);
    EXPECT_EQ(TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1), 0);
    EXPECT_EQ(TFlashLitePlugin_BREK_CountPlayback(&movie.fInstance), 0);
    TBrowser_BREK_SetFlashNum(browser, 1);
    browser->fWindows->fBrowserNext = other.fBrowserNext;
}

TEST(Brek2PDFTest, ViewerEventsMapToThePluginsStatusCodes)
{
    const struct {
        int32_t fClass;
        int32_t fCode;
        int32_t fStatus;
    } rows[] = {
        {1, 17, 32}, {1, 18, 33}, {1, 19, 34}, {1, 20, 35}, {1, 0, 35},  {0, 1, 36},  {0, 13, 48},
        {0, 14, 49}, {0, 16, 49}, {0, 17, 50}, {0, 0, 50},  {2, 1, -1},  {-1, 17, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TPDFViewer_BREK2_EventStatus(row.fClass, row.fCode), row.fStatus)
            << row.fClass << "/" << row.fCode;
}

TEST_F(Brek2ContentTest, PicturesAreDoneWholeOrByTheirStructureAndMoviesWhenEnded)
{
    const std::string gif = std::string("GIF89a\x01\0\x01\0\x80\0\0", 13) + ";";
    const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10\xFF\xD9", 8);
    const struct {
        const char* fName;
        int32_t fType;
        std::string fBytes;
        int32_t fAnnounced;  // -1 unknown
        bool fEnded;
        bool fDone;
    } rows[] = {
        {"a GIF with its trailer", TOVA_MIMEID_GIF, gif, -1, false, true},
        {"a GIF cut short", TOVA_MIMEID_GIF, gif.substr(0, 10), -1, false, false},
        {"a GIF87a with its trailer", TOVA_MIMEID_GIF, "GIF87a\x01;", -1, false, true},
        {"a JPEG with its end marker", TOVA_MIMEID_JPEG, jpeg, -1, false, true},
        {"a JPEG cut short", TOVA_MIMEID_JPEG, jpeg.substr(0, 6), -1, false, false},
        {"all announced bytes of a broken picture", TOVA_MIMEID_JPEG, "broken", 6, false, true},
        {"part of the announced bytes of a broken picture", TOVA_MIMEID_JPEG, "broken", 100, false, false},
        {"an announced empty picture", TOVA_MIMEID_GIF, "", 0, false, true},
        {"an operator picture", kBrekMIME_Image, gif, -1, false, true},
        {"a PNG is no GIF or JPEG", TOVA_MIMEID_PNG, "\x89PNG....", -1, true, false},
        {"GIF data under the PNG type", TOVA_MIMEID_PNG, gif, -1, false, true},
        {"a movie still arriving", TOVA_MIMEID_FLASH, "FWS\x08", 4, false, false},
        {"a movie ended", TOVA_MIMEID_FLASH, "FWS\x08", -1, true, true},
        {"an empty movie ended", TOVA_MIMEID_FLASH, "", -1, true, false},
        {"a page of GIF bytes", TOVA_MIMEID_TEXT_HTML, gif, -1, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TURLString address = FixedString_NewCS("http://pic.test/p");
        TContent* content = nullptr;
        ASSERT_EQ(Content_NewForWriting(&Browser()->fContentClass, address, row.fType, 0, 0, &content), TOVA_E_OK);
        (void)TFixedString_Delete(address);
        if (!row.fBytes.empty()) {
            ASSERT_TRUE(TContent_WriteData(content, row.fBytes.data(), int32_t(row.fBytes.size())));
        }
        if (row.fAnnounced >= 0)
            content->fContentSpec->fCoreSpec->fContentLength = row.fAnnounced;
        if (row.fEnded)
            TContent_EndWrite(content);
        EXPECT_EQ(bool(TBrowser_BREK2_ImageDataDone(content)), row.fDone);
        TContent_Delete(content);
    }
    EXPECT_FALSE(TBrowser_BREK2_ImageDataDone(nullptr));
}

TEST_F(Brek2ContentTest, AViewerEventReachesTheViewersHostAsItsStatusCode)
{
    ASSERT_TRUE(TPDFPlugin_ClassInit());
    static std::vector<int32_t> codes;
    codes.clear();
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, [](void*, TPDFUtil*, const TPDFUtilMessage* message) {
        codes.push_back(message->fCode);
        return 0;
    });
    ASSERT_NE(viewer, nullptr);
    TPDFViewer_BREK2_Event(viewer, 1, 18);
    TPDFViewer_BREK2_Event(viewer, 2, 18);  // another class: ignored
    TPDFViewer_BREK2_Event(viewer, 0, 15);
    TPDFViewer_BREK2_Event(nullptr, 0, 15);
    EXPECT_EQ(codes, (std::vector<int32_t>{33, 49}));
    TPDFUtil_Delete(viewer);
    TPDFPlugin_ClassFin();
}

TEST(Brek2MultiContentTest, OnlyKind2AndKind3WithSubKind1AreTaken)
{
    const struct {
        int32_t fKind;
        int32_t fSubKind;
        int32_t fResult;
    } rows[] = {{2, 0, 0}, {2, 3, 0}, {3, 1, 0}, {3, 2, -8}, {3, 3, -8}, {1, 1, -8}, {4, 1, -8}};
    for (const auto& row : rows)
        EXPECT_EQ(TMultiContentBREK2_Accept(row.fKind, row.fSubKind), row.fResult)
            << row.fKind << "/" << row.fSubKind;
}

}  // namespace
