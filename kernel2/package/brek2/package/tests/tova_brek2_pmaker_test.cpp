// The operator's element rules over pages the real parser and page maker make.
#include "package/brek2/package/tova_brek2_pmaker.h"

#include <string>

#include <gtest/gtest.h>

#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"

namespace tova2 {
namespace {

// The document tree as text: elements by name with their children in
// parentheses, texts quoted, attributes named in `show` in brackets.
std::string Outline(Page& page, tova_pix pix, const std::string& show)
{
    TPageOutline* outline = &page.fOutline;
    TTree* tree = &outline->fTree;
    std::string out;
    if (TPageOutline_KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_TEXT) {
        TOutlineText text;
        std::memcpy(&text, TTree_LockItem(tree, pix), sizeof text);
        TTree_UnlockItem(tree, pix);
        const char* bytes = TPageOutline_LockText(outline);
        out = "'" + std::string(bytes + text.fOffset, size_t(text.fLength)) + "'";
        TPageOutline_UnlockText(outline);
        return out;
    }
    if (TPageOutline_KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT) {
        out = TOutlineItem_GetHTMLElementInfo(outline, pix)->fToken.fName;
        if (!show.empty()) {
            int32_t offset = -1, length = 0;
            if (TOutlineItem_FindAttr(outline, pix, show.c_str(), int32_t(show.size()), -1, cTova_LangAnonymous, &offset,
                                      &length)) {
                const char* bytes = TPageOutline_LockText(outline);
                out += "[" + std::string(offset >= 0 ? bytes + offset : "", size_t(offset >= 0 ? length : 0)) + "]";
                TPageOutline_UnlockText(outline);
            }
        }
    }
    tova_pix child = TTree_FirstChild(tree, pix);
    if (!child) return out;
    out += "(";
    for (; child; child = TTree_Next(tree, child))
        out += Outline(page, child, show) + (TTree_Next(tree, child) ? " " : "");
    return out + ")";
}

class Brek2PageMakerTest : public PageMakerTest {
protected:
    void SetUp() override
    {
        PageMakerTest::SetUp();
        Hook(fPage);
    }
    void TearDown() override
    {
        Unhook(fPage);
        PageMakerTest::TearDown();
    }
    static void Hook(Page& page)
    {
        ASSERT_TRUE(TBrowser_BREK2_HookPageMaker(&page.fClass));
        // The operator's types the object rules read.
        ASSERT_TRUE(TTree_Init(&page.fBrowser->fMIMETree));
        ASSERT_TRUE(MIMEInfo_Init(&page.fBrowser->fMIMEInfo, &page.fBrowser->fMIMETree));
        ASSERT_EQ(MIMEInfo_RegisterWithFlag(&page.fBrowser->fMIMEInfo, "application/x-jam", "jam",
                                            TOVA_BREK2_MIME_JAM, 0),
                  TOVA_BREK2_MIME_JAM);
    }
    static void Unhook(Page& page)
    {
        TBrowser_BREK2_UnhookPageMaker(&page.fClass);
        MIMEInfo_Finalize(&page.fBrowser->fMIMEInfo);
        TSpecArray_Release(&page.fBrowser->fMIMETree.fBag.fNode);
        page.fBrowser->fMIMEInfo = MIMEInfo{};
    }
    // The body of the page once made.
    std::string Body(const std::string& html, const std::string& show = "")
    {
        EXPECT_EQ(fPage.Make(html), TOVA_PAGEMAKER_DONE) << html;
        const tova_pix body = fPage.Element("body");
        return body ? Outline(fPage, body, show) : "";
    }
    // The body of a fresh page whose first `a` has "cti" (the operator's
    // dialect gives the parser the attribute; the plain HTML one drops it).
    std::string CallLink(const std::string& html, const char* cti)
    {
        Unhook(fPage);
        EXPECT_TRUE(Fresh());
        Hook(fPage);
        EXPECT_TRUE(fPage.Parse(html));
        TAttrName name{};
        EXPECT_TRUE(TAttrName_InitText(&name, cTova_LangAnonymous, "cti", 3));
        EXPECT_TRUE(TOutlineItem_SetAttr(&fPage.fOutline, fPage.Element("a"), &name, cti, int32_t(std::strlen(cti)),
                                         tova_false));
        TAttrName_Tidy(&name);
        EXPECT_TRUE(fPage.Start());
        int32_t result = TOVA_PAGEMAKER_MORE;
        for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
            result = TPageMaker_Progress(&fPage.fMaker);
        EXPECT_EQ(result, TOVA_PAGEMAKER_DONE);
        const tova_pix body = fPage.Element("body");
        return body ? Outline(fPage, body, "href") : "";
    }
    // The body of a fresh page.
    std::string FreshBody(const std::string& html, const std::string& show = "")
    {
        Unhook(fPage);
        EXPECT_TRUE(Fresh());
        Hook(fPage);
        return Body(html, show);
    }
};

TEST_F(Brek2PageMakerTest, NestingRulesUnwrapOrDropWhatTheHandsetRefuses)
{
    struct Row {
        const char* html;
        const char* body;
    };
    const Row rows[] = {
        // A paragraph in a marquee scrolls with it, without its break.
        {"<body><marquee><p>x</p></marquee>", "body(marquee('x' >IGNORED<))"},
        {"<body><marquee><a href=u>l</a></marquee>", "body(marquee('l' >IGNORED<))"},
        {"<body><a href=u><marquee>m</marquee></a>", "body(a('m' >IGNORED<))"},
        {"<body><marquee>a<marquee>b</marquee></marquee>", "body(marquee('a' 'b' >IGNORED<))"},
        {"<body><blink>a<blink>b</blink></blink>", "body(blink('a' 'b' >IGNORED<))"},
        // Outside a marquee the same elements stay.
        {"<body><p>x</p><a href=u>l</a>", "body(p('x') a('l'))"},
        {"<body><input><textarea>t</textarea>", "body(>REMOVED< >REMOVED<)"},
        {"<body><select><option>o</select>", "body(>REMOVED<)"},
        {"<body><form>f</form>", "body('f' _end-form >IGNORED<)"},
        {"<body><marquee><form action=x><input></form></marquee>", "body(marquee(form(>IGNORED< _end-form)))"},
        {"<body><marquee><form action=x>f</form></marquee>", "body(marquee('f' _end-form >IGNORED<))"},
        {"<body><object declare type=application/x-jam data=http://h/a.jam><img src=b.gif>t</object>",
         "body(object(>REMOVED< 't'))"},
        {"<body><hr>", "body(div(hr))"},
        {"<body><marquee><hr></marquee>", "body(marquee(>IGNORED<))"},
    };
    for (const Row& row : rows) EXPECT_EQ(FreshBody(row.html), row.body) << row.html;
}

TEST_F(Brek2PageMakerTest, ATableInsideALinkIsUnwrappedIntoTheLink)
{
    const std::string body = Body("<body><a href=u><table><tr><td>t</td></tr></table></a>");
    EXPECT_EQ(body.rfind("body(a('t' ", 0), 0u) << body;
    EXPECT_EQ(body.find("table"), std::string::npos) << body;
    EXPECT_EQ(body.find("td"), std::string::npos) << body;
}

TEST_F(Brek2PageMakerTest, ObjectsAreKeptByTheirTypeDeclarationAndData)
{
    struct Row {
        const char* html;
        const char* body;
    };
    const Row rows[] = {
        {"<body><object type=application/x-jam data=http://h/a.jam>", "body(>REMOVED<)"},
        {"<body><object declare type=application/x-jam data=http://h/a.jam>", "body(object)"},
        {"<body><object declare type=' application/x-jam ' data=a.jam>", "body(object)"},
        {"<body><object declare type=application/x-jam data=ftp://h/a.jam>", "body(>REMOVED<)"},
        {"<body><object declare type=application/x-jam>", "body(>REMOVED<)"},
        {"<body><object data=a.swf type=application/x-shockwave-flash declare>", "body(object)"},
        {"<body><object data=a.pdf type=application/pdf>", "body(>REMOVED<)"},
        {"<body><object data=a.gif>", "body(>REMOVED<)"},
        {"<body><object data=a.gif type=''>", "body(>REMOVED<)"},
        {"<body><object type=text/x-unknown data=a>", "body(>REMOVED<)"},
    };
    for (const Row& row : rows) EXPECT_EQ(FreshBody(row.html), row.body) << row.html;
}

TEST_F(Brek2PageMakerTest, ACallAttributeBecomesATelephoneLink)
{
    struct Row {
        const char* html;
        const char* cti;
        const char* body;
    };
    const Row rows[] = {
        {"<body><a>c</a>", "0312345678", "body(a[tel:0312345678]('c'))"},
        {"<body><a href=x>c</a>", " 0312345678 ", "body(a[tel:0312345678]('c'))"},
        {"<body><a href=x>c</a>", "tel:0312345678/123", "body(a[tel:0312345678/123]('c'))"},
        {"<body><a href=x>c</a>", "TEL:0312345678", "body(a[TEL:0312345678]('c'))"},
        {"<body><a href=x>c</a>", "12", "body(a[x]('c'))"},
        {"<body><a href=x>c</a>", "tel-av:0312345678", "body(a[x]('c'))"},
    };
    for (const Row& row : rows) EXPECT_EQ(CallLink(row.html, row.cti), row.body) << row.cti;
    CallLink("<body><a href=x>c</a>", "12");
    int32_t offset = 0, length = 0;
    EXPECT_FALSE(TOutlineItem_FindAttr(&fPage.fOutline, fPage.Element("a"), "cti", 3, -1, cTova_LangAnonymous,
                                       &offset, &length))
        << "an invalid number loses the attribute";
}

TEST_F(Brek2PageMakerTest, ALinkAroundAFormControlIsNoLink)
{
    EXPECT_EQ(FreshBody("<body><form action=f><a href=x><input></a><a href=y>t</a></form>", "href"),
              "body(form(a(input) a[y]('t') _end-form))");
}

TEST_F(Brek2PageMakerTest, TheHookWrapsAClassOnceAndGivesItsProceduresBack)
{
    THTMLPageMakerClass cls;
    THTMLPageMaker_InitClass(&cls, nullptr);
    const TPageMakerPassProc start = cls.fLoadPass.fElementEnter;
    EXPECT_EQ(TBrowser_BREK2_HookPageMaker(&cls), tova_true);
    EXPECT_EQ(TBrowser_BREK2_HookPageMaker(&cls), tova_false) << "wrapped twice, the standard would be lost";
    EXPECT_EQ(cls.fLoadPass.fElementEnter, &TBrowser_BREK2_ElementStart);
    THTMLPageMakerClass third;
    THTMLPageMaker_InitClass(&third, nullptr);
    EXPECT_EQ(TBrowser_BREK2_HookPageMaker(&third), tova_false) << "room for the HTML and viewer classes only";
    TBrowser_BREK2_UnhookPageMaker(&cls);
    EXPECT_EQ(cls.fLoadPass.fElementEnter, start);
    EXPECT_EQ(cls.fLoadPass.fElementLeave, nullptr);
}

TEST_F(Brek2PageMakerTest, OutOfMemoryWhileMarkingLeavesNothingBehind)
{
    Unhook(fPage);
    const int32_t failures = Tova2FailEachAllocation(
        [&] {
            Page page;
            bool made = page.Open();
            if (made) {
                made = TBrowser_BREK2_HookPageMaker(&page.fClass) &&
                       page.Make("<body><marquee><p>x</p><form action=f>y</form></marquee><a cti=0312345678>c</a>"
                                 "<hr><select><option>o</select>") == TOVA_PAGEMAKER_DONE;
                TBrowser_BREK2_UnhookPageMaker(&page.fClass);
            }
            page.Close();
            return made;
        },
        [] {}, [] {});
    EXPECT_GT(failures, 20);
    Hook(fPage);
}

}  // namespace
}  // namespace tova2
