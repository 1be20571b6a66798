// Shared fixtures of the lexer, parser, lookup and dictionary tests: a tank
// and a bare parser, or a parser of the page depot's class; debug prints and
// import requests are captured.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

// A style tuple of the fields, the value its first word.
inline TStyleTuple Tuple(uint8_t name, uint8_t type, uint8_t flag, int32_t word = 0, uint8_t style_enum = TOVA_STYLE_ENUM_ANON)
{
    TStyleTuple t{};
    t.fName = name;
    t.fType = type;
    t.fFlag = flag;
    t.fEnum = style_enum;
    TStyleTuple_SetWord(&t, 0, word);
    return t;
}

inline std::string& CSSPrinted()
{
    static std::string printed;
    return printed;
}

inline int CSSCapturePrint(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    CSSPrinted() += text;
    return n;
}

class CSSParserTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        memset(&fParser, 0, sizeof(fParser));
        ASSERT_TRUE(TCSSDict_Initialize(&fParser.fDict, &fParser, tova_false));
        fParser.fDebugPrint = CSSCapturePrint;
        fParser.fCharset = TOVA_CHARSET_US_ASCII;
        CSSPrinted().clear();
    }
    void TearDown() override
    {
        if (fParser.fIdentBuf) tova_std_memory_free(fParser.fIdentBuf);
        TCSSDict_Finalize(&fParser.fDict);
        TovaTankTest::TearDown();
    }

    // Points the parser at a text (kept alive by the fixture) with the given lexer flags.
    void Text(const std::string& text, uint32_t leniency = 0, uint32_t specificity = 0x02000000)
    {
        fText = text;
        fParser.fTextStart = fParser.fCursor = fText.data();
        fParser.fRest = int32_t(fText.size());
        fParser.fLeniency = leniency;
        fParser.fCurSpecificity = specificity;
        fParser.fFlags = 0;
    }
    std::string Rest() const { return std::string(fParser.fCursor, size_t(fParser.fRest > 0 ? fParser.fRest : 0)); }
    static std::string Str(const TCSSToken& t) { return std::string(t.fText, size_t(t.fLength)); }

    TCSSParser fParser;
    std::string fText;
};

struct CSSImport {
    uint32_t fMedia;
    std::string fURL;
};
inline std::vector<CSSImport>& CSSImports()
{
    static std::vector<CSSImport> imports;
    return imports;
}
inline int32_t CSSRecordImport(TCSSParserOwner*, int32_t, void*, TURLString url, uint32_t media, uint32_t)
{
    const char* text = static_cast<const char*>(tova_std_handle_lock(url)) + TOVA_FIXEDSTRING_TEXT;
    CSSImports().push_back({media, text});
    tova_std_handle_unlock(url);
    return 0;
}

// A stored declaration with a copy of its value.
struct CSSStoredDecl {
    TCSSDecl fDecl;
    TStyleTuple fTuple;  // zero for a shorthand default
};

class CSSParserValueTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TCSSParserClass_InitializeForDepot(&fClass, nullptr);
        TCSSParserClass_SetHooks(&fClass, CSSCapturePrint, nullptr);
        fOwner.fMediaTypes = 1u << 7;
        fOwner.fMediaGroups = CSSMedia_GroupsOfTypes(fOwner.fMediaTypes);
        fOwner.fRequestImport = CSSRecordImport;
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fClass, &fOwner));
        CSSPrinted().clear();
        CSSImports().clear();
    }
    void TearDown() override
    {
        TCSSParser_Finalize(&fParser);
        TovaTankTest::TearDown();
    }

    // Reads a declaration block at the parser's current leniency; the
    // declarations in the order they were stored. With `out_list` the caller
    // takes the list, else it is freed.
    std::vector<CSSStoredDecl> Block(const std::string& block, tova_pix* out_list = nullptr)
    {
        fText = "{ " + block + " }";
        TCSSParser_SetText(&fParser, fText.data(), int32_t(fText.size()), TOVA_CHARSET_US_ASCII);
        fParser.fOrigin = TOVA_CSS_STYLE_TYPE_AUTHOR;
        fParser.fCurSpecificity = 0x02000001;
        tova_pix list = 0;
        TCSSParser_ParseDeclarationList(&fParser, &list);
        std::vector<CSSStoredDecl> stored;
        for (tova_pix d = list; d;) {
            CSSStoredDecl s{};
            TCSSDict_Read(&fParser.fDict, d, &s.fDecl, int32_t(sizeof(s.fDecl)));
            if (!(s.fDecl.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) && s.fDecl.fValue) {
                TCSSValue value;
                TCSSDict_Read(&fParser.fDict, s.fDecl.fValue, &value, int32_t(sizeof(value)));
                s.fTuple = value.fTuple;
            }
            stored.insert(stored.begin(), s);
            d = s.fDecl.fNextDecl;
        }
        if (out_list)
            *out_list = list;
        else
            TCSSParser_FreeDeclList(&fParser, list);
        return stored;
    }
    // The tuple a declaration block stores for its newest declaration; false when none.
    bool Declare(const std::string& block, bool lenient, TStyleTuple* out, uint16_t* out_flag = nullptr)
    {
        TCSSParser_SelectLeniency(&fParser, lenient ? tova_true : tova_false);
        const std::vector<CSSStoredDecl> stored = Block(block);
        if (stored.empty()) return false;
        if (out_flag) *out_flag = stored.back().fDecl.fFlag;
        *out = stored.back().fTuple;
        return true;
    }
    // The selectors stored for an element, in the dictionary's order.
    std::vector<TCSSSelector> Selectors(uint32_t element_key)
    {
        std::vector<TCSSSelector> out;
        TCSSRuleEntry probe{element_key, TOVA_CSS_SELKIND_TOKEN, 0, 0};
        int32_t bucket = 0;
        const tova_pix entry = tova_pix(THashTable_Find(&fParser.fDict.fRuleTable, &probe, &bucket));
        if (!entry) return out;
        TCSSRuleEntry r;
        TCSSDict_Read(&fParser.fDict, entry, &r, int32_t(sizeof(r)));
        for (tova_pix s = r.fSel; s;) {
            TCSSSelector sel;
            TCSSDict_Read(&fParser.fDict, s, &sel, int32_t(sizeof(sel)));
            out.push_back(sel);
            s = sel.fNextSel;
        }
        return out;
    }
    // The selectors of an element after reading one sheet on a restarted parser.
    std::vector<TCSSSelector> SelectorsAlone(const std::string& sheet, const char* tag)
    {
        EXPECT_TRUE(TCSSParser_Restart(&fParser));
        CSSPrinted().clear();
        Sheet(sheet);
        return Selectors(Key(tag));
    }
    int32_t Rules(uint32_t element_key)
    {
        const std::vector<TCSSSelector> selectors = Selectors(element_key);
        if (!selectors.empty()) fLastSpecificity = selectors.back().fSpecificity;
        return int32_t(selectors.size());
    }
    // A selector's compounds from the subject leftwards: (element key,
    // combinator to its right, compound flags).
    std::vector<std::tuple<uint32_t, uint8_t, uint16_t>> Compounds(const TCSSSelector& sel)
    {
        std::vector<std::tuple<uint32_t, uint8_t, uint16_t>> out;
        for (tova_pix c = sel.fPrecSel; c;) {
            TCSSPreciseSelector compound;
            TCSSDict_Read(&fParser.fDict, c, &compound, int32_t(sizeof(compound)));
            out.emplace_back(compound.fSelId, compound.fCombinator, compound.fCompoundFlags);
            c = compound.fNextPrecSel;
        }
        return out;
    }
    // The property names a selector's first rule declares, oldest first.
    std::vector<std::string> Declared(const TCSSSelector& sel)
    {
        std::vector<std::string> out;
        if (!sel.fDeclList) return out;
        TCSSDeclList rule;
        TCSSDict_Read(&fParser.fDict, sel.fDeclList, &rule, int32_t(sizeof(rule)));
        for (tova_pix d = rule.fDecl; d;) {
            TCSSDecl decl;
            TCSSDict_Read(&fParser.fDict, d, &decl, int32_t(sizeof(decl)));
            out.insert(out.begin(), CSSToken_PropertyName(CSSToken_PropertyById(int32_t(decl.fPropId))));
            d = decl.fNextDecl;
        }
        return out;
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
    static uint32_t Key(const char* tag) { return TCSSParser_ElementKey(HTMLElement_Find(tag, int32_t(strlen(tag)))->fToken.fID); }

    TCSSParserClass fClass{};
    TCSSParserOwner fOwner{};
    TCSSParser fParser{};
    std::string fText;
    uint32_t fLastSpecificity = 0;
};
