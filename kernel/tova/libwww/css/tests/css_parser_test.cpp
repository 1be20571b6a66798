// CSS parser and property values: what a declaration stores, and what the
// sheet grammar keeps, drops and requests.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

std::string gPrinted;
int Print(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    gPrinted += text;
    return n;
}

struct Import {
    uint32_t fMedia;
    std::string fURL;
};
std::vector<Import> gImports;
int32_t RecordImport(TCSSParserOwner*, int32_t, void*, TURLString url, uint32_t media, uint32_t)
{
    const char* text = static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT;
    gImports.push_back({media, text});
    tova_std_handle_unlock(url);
    return 0;
}

class CSSParserValueTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TCSSParserClass_InitializeForDepot(&fClass, nullptr);
        TCSSParserClass_SetHooks(&fClass, Print, nullptr);
        fOwner.fMediaTypes = 1u << 7;
        fOwner.fMediaGroups = CSSMedia_GroupsOfTypes(fOwner.fMediaTypes);
        fOwner.fRequestImport = RecordImport;
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fClass, &fOwner));
        gPrinted.clear();
        gImports.clear();
    }
    void TearDown() override
    {
        TCSSParser_Finalize(&fParser);
        TovaTankTest::TearDown();
    }

    // The tuple a declaration block stores for its newest declaration; false when none.
    bool Declare(const std::string& block, bool lenient, TStyleTuple* out, uint16_t* out_flag = nullptr)
    {
        TCSSParser_SelectLeniency(&fParser, lenient ? tova_true : tova_false);
        fText = "{ " + block + " }";
        TCSSParser_SetText(&fParser, fText.data(), int32_t(fText.size()), TOVA_CHARSET_US_ASCII);
        fParser.fOrigin = TOVA_CSS_ORIGIN_AUTHOR_SHEET;
        fParser.fCurSpecificity = 0x02000001;
        tova_pix list = 0;
        TCSSParser_ParseDeclarationList(&fParser, &list);
        if (!list) return false;
        TCSSDecl decl;
        TCSSDict_Read(&fParser.fDict, list, &decl, int32_t(sizeof(decl)));
        if (out_flag) *out_flag = decl.fFlag;
        TCSSValue value;
        TCSSDict_Read(&fParser.fDict, decl.fValue, &value, int32_t(sizeof(value)));
        *out = value.fTuple;
        TCSSParser_FreeDeclList(&fParser, list);
        return true;
    }
    int32_t Rules(uint32_t element_key)
    {
        TCSSRuleEntry probe{element_key, TOVA_CSS_SELKIND_TOKEN, 0, 0};
        int32_t bucket = 0;
        const tova_pix entry = tova_pix(THashTable_Find(&fParser.fDict.fRuleTable, &probe, &bucket));
        if (!entry) return 0;
        TCSSRuleEntry r;
        TCSSDict_Read(&fParser.fDict, entry, &r, int32_t(sizeof(r)));
        int32_t n = 0;
        for (tova_pix s = r.fSel; s; ++n) {
            TCSSSelector sel;
            TCSSDict_Read(&fParser.fDict, s, &sel, int32_t(sizeof(sel)));
            fLastSpecificity = sel.fSpecificity;
            s = sel.fNextSel;
        }
        return n;
    }
    void Sheet(const std::string& text, bool import_pass = false)
    {
        fText = text;
        TCSSSheetSource sheet{};
        sheet.fText = fText.data();
        sheet.fLength = int32_t(fText.size());
        sheet.fCharset = TOVA_CHARSET_US_ASCII;
        sheet.fImportPass = import_pass;
        const TURLString base = FixedString_NewCS("http://h/s/");
        sheet.fBaseURL = base;
        TCSSParser_ParseDocumentSheet(&fParser, &sheet);
        TFixedString_AddRefCount(base, -1);
    }
    static uint32_t Key(const char* tag) { return TCSSParser_ElementKey(HTMLElementInfo_Get(tag, int32_t(strlen(tag)))->fToken.fID); }

    TCSSParserClass fClass{};
    TCSSParserOwner fOwner{};
    TCSSParser fParser{};
    std::string fText;
    uint32_t fLastSpecificity = 0;
};

TEST_F(CSSParserValueTest, PropertyValues)
{
    struct Row {
        const char* name;
        const char* decl;
        bool lenient;
        bool stored;
        uint8_t type, flag, style_enum;
        int32_t word;
    } rows[] = {
        {"width 0", "width: 0", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 0},
        {"unitless 10 strict", "width: 10", false, false, 0, 0, 0, 0},
        {"unitless 10 lenient", "width: 10", true, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 10},
        {"negative width", "width: -5px", false, false, 0, 0, 0, 0},
        {"negative margin", "margin-left: -5px", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, -5},
        {"fraction of px dropped", "width: 1.9px", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 1},
        {"percentage", "width: 50%", false, true, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_PERCENT, 207, 50000},
        {"inch font size", "font-size: 1in", false, true, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_PT, 207, 72000},
        {"medium strict", "font-size: medium", false, true, TOVA_STYLE_TUPLE_INTEGER, 0, 207, -5},
        {"medium lenient", "font-size: medium", true, true, TOVA_STYLE_TUPLE_INTEGER, 0, 207, -4},
        {"larger keeps its keyword", "font-size: larger", false, true, TOVA_STYLE_TUPLE_INTEGER, 5, 73, 0},
        {"weight 700", "font-weight: 700", false, true, TOVA_STYLE_TUPLE_ENUM, 0, 6, 0},
        {"weight 450", "font-weight: 450", false, false, 0, 0, 0, 0},
        {"named colour", "color: red", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HTML, 207, 115},
        {"three digits", "color: #f00", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HEX3, 207, 0xFF0000},
        {"rgb percentages", "color: rgb(100%, 0%, 50%)", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_RGB,
         207, 0xFF0080},
        {"rgb clamps", "color: rgb(300 -5 10)", false, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_RGB, 207,
         0xFF000A},
        {"transparent text refused", "color: transparent", false, false, 0, 0, 0, 0},
        {"transparent background", "background-color: transparent", false, true, TOVA_STYLE_TUPLE_COLOR,
         TOVA_STYLE_COLOR_HEX6, 207, int32_t(0xFF000000u)},
        {"bare hex strict", "color: ff0000", false, false, 0, 0, 0, 0},
        {"bare hex lenient", "color: ff0000", true, true, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HEX6, 207,
         0xFF0000},
        {"thick border", "border-top-width: thick", false, true, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 207, 6},
        {"keyword", "display: none", false, true, TOVA_STYLE_TUPLE_ENUM, 0, TOVA_STYLE_ENUM_NONE, 0},
        {"unsupported", "orphans: 2", false, false, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TStyleTuple t{};
        ASSERT_EQ(Declare(r.decl, r.lenient, &t), r.stored);
        if (!r.stored) continue;
        EXPECT_EQ(t.fType, r.type);
        EXPECT_EQ(t.fFlag & 7, r.flag);
        EXPECT_EQ(t.fEnum, r.style_enum);
        if (r.type != TOVA_STYLE_TUPLE_ENUM) {
            EXPECT_EQ(TStyleTuple_Word(&t, 0), r.word);
        }
    }
    EXPECT_NE(gPrinted.find("Property orphans is not supported yet"), std::string::npos);
}

TEST_F(CSSParserValueTest, ImportanceAndReplacement)
{
    TStyleTuple t{};
    uint16_t flag = 0;
    ASSERT_TRUE(Declare("color: red; color: blue", false, &t));
    EXPECT_EQ(TStyleTuple_Word(&t, 0), CSSKeyword_FindColor("blue", 4)->fToken.fID);
    ASSERT_TRUE(Declare("color: red !important; color: blue", false, &t, &flag));
    EXPECT_EQ(TStyleTuple_Word(&t, 0), 115) << "a normal declaration never replaces an important one";
    ASSERT_TRUE(Declare("color: red ! important", false, &t, &flag));
    EXPECT_EQ(flag & TOVA_CSS_DECL_IMPORTANT, TOVA_CSS_DECL_IMPORTANT);
    gPrinted.clear();
    EXPECT_FALSE(Declare("color: red !IMPORTANT", false, &t));
    EXPECT_NE(gPrinted.find("no \"important\" after '!'"), std::string::npos);
}

TEST_F(CSSParserValueTest, SheetGrammar)
{
    Sheet("h1, foo, h2 { color: red } a::link { color: red } a::before { color: blue } p:first { color: blue }");
    EXPECT_EQ(Rules(Key("h1")), 0) << "an unknown element drops the whole group";
    EXPECT_EQ(Rules(Key("h2")), 0);
    EXPECT_NE(gPrinted.find("no func, nor indent, unknown pseudo"), std::string::npos);
    EXPECT_EQ(Rules(Key("p")), 1) << "page pseudo-classes are read in ordinary selectors";
    EXPECT_EQ(Rules(Key("a")), 1) << "a::before";

    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    Sheet("@media print { p { color: red } } @media screen, foo { em { color: red } } @foo bar { x: y } "
          "div { color: red }");
    EXPECT_EQ(Rules(Key("p")), 0) << "print rules are read, not stored, on a screen";
    EXPECT_EQ(Rules(Key("em")), 1);
    EXPECT_EQ(Rules(Key("div")), 1) << "an unknown at-rule is skipped";

    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    Sheet("#a.b[c~=d]:hover { color: red }");
    EXPECT_EQ(Rules(0), 1);
    EXPECT_EQ(fLastSpecificity, 0x02000000u + 0x10300u);

    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    gPrinted.clear();
    Sheet("p { color: red");
    EXPECT_EQ(Rules(Key("p")), 1) << "a sheet ending inside its rule keeps the declaration";
    EXPECT_NE(gPrinted.find("'}' is required"), std::string::npos);
}

TEST_F(CSSParserValueTest, ImportsAndNesting)
{
    Sheet("@import url(a.css) print; p { color: red } @import 'b.css';", true);
    ASSERT_EQ(gImports.size(), 1u) << "only the imports before the first rule, in the import pass";
    EXPECT_EQ(gImports[0].fMedia, 0x20u);
    EXPECT_EQ(gImports[0].fURL, "http://h/s/a.css");
    gImports.clear();
    Sheet("@import url(a.css) print;", false);
    EXPECT_TRUE(gImports.empty()) << "the full reading requests nothing";

    // A hostile depth of @media blocks is passed over, not recursed into.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "@media all {";
    deep += "p { color: red }";
    for (int i = 0; i < 5000; ++i) deep += "}";
    deep += " em { color: blue }";
    gPrinted.clear();
    Sheet(deep);
    EXPECT_EQ(Rules(Key("em")), 1) << "the rules after the deep block are read" << gPrinted.substr(0, 2000);
}

}  // namespace
