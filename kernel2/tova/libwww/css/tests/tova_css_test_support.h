// A parser over one text with a captured message channel, for the style-sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2::css_test {

// Every message line, each ended by a line feed.
inline std::string gMessages;

// Takes printf arguments, as the settings' message procedure does. A message longer than 1023
// characters is cut to fit the buffer. The line feed is added here, so a test can match text that
// runs over several messages.
inline void CaptureMessage(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gMessages += line;
    gMessages += '\n';
}

// Searches everything captured since gMessages was last cleared. It tells neither how often nor in
// what order messages came.
inline bool Said(const std::string& text) { return gMessages.find(text) != std::string::npos; }

// The parser's reading state over a text, settings at their defaults; the
// dictionary is set up so that tokens can be stored.
class CSSLexTest : public Tova2MemoryTest {
protected:
    // Fills the parser by hand instead of calling TCSSParser_Initialize, so no rules are loaded
    // and no style sheet is parsed. Both structures are zeroed before single fields are set, and
    // the dictionary comes last because it is given the settings.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gMessages.clear();
        std::memset(&fSettings, 0, sizeof fSettings);
        fSettings.fDPI = 96;
        fSettings.fThickWidth = 6;
        fSettings.fMediumWidth = 4;
        fSettings.fThinWidth = 2;
        fSettings.fMessageProc = CaptureMessage;
        std::memset(&fParser, 0, sizeof fParser);
        fParser.fSettings = &fSettings;
        fParser.fDPI = 96;
        fParser.fOrigin = TOVA_CSS_ORIGIN_AUTHOR;
        ASSERT_TRUE(TCSSDict_Setup(&fParser.fDict, &fSettings, tova_false));
    }
    // The escaped text is null unless reading allocated it, thanks to the zeroing in SetUp. It and
    // the dictionary are released before the base fixture is torn down.
    void TearDown() override
    {
        if (fParser.fEscapedText) tova_std_memory_free(fParser.fEscapedText);
        TCSSDict_Tidy(&fParser.fDict);
        Tova2MemoryTest::TearDown();
    }
    // The parser keeps bare pointers into the text, so the text is copied to fText, which must
    // stay unchanged until the next Read. The count leaves out the closing zero byte. The
    // dictionary is kept between calls; the error flags are not.
    void Read(const char* text)
    {
        fText = text;
        fParser.fTextStart = fParser.fText = fText.c_str();
        fParser.fRemain = int32_t(fText.size());
        fParser.fErrorFlags = 0;
    }
    // The count is clamped at 0, because a negative one cast to size_t would ask for a huge
    // string.
    std::string Rest() const { return std::string(fParser.fText, size_t(fParser.fRemain > 0 ? fParser.fRemain : 0)); }

    std::string fText;
    TCSSParserSettings fSettings;
    TCSSParser fParser;
};

// A span is not closed by a zero byte, so its length decides where the string ends.
inline std::string Text(const TCSSSpan& span) { return std::string(span.fText, size_t(span.fLength)); }

// A document tree built from tag text: `<name a=v b="v w">`, `</name>` and
// text between; names outside the tables are kept as text names. Elements
// are numbered in document order for the tests to pick.
class TestTree {
public:
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // doesn't allow.
    TestTree() { EXPECT_TRUE(TPageOutline_Setup(&fOutline, nullptr)); }
    ~TestTree() { TPageOutline_Teardown(&fOutline); }
    // A copy would share the outline's storage and tear it down a second time.
    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    // `open` is a stack of the elements not yet closed, with the root at the bottom; new items go
    // under its top. A closing tag pops the stack without comparing names, so the markup must be
    // properly nested. For `<div><p>a</p></div>` the stack grows to root, div, p and shrinks back
    // to the root.
    void Build(const std::string& markup)
    {
        fRoot = TPageOutline_MakeRoot(&fOutline);
        ASSERT_NE(fRoot, 0u);
        std::vector<tova_pix> open{fRoot};
        size_t i = 0;
        while (i < markup.size()) {
            if (markup[i] != '<') {
                const size_t end = markup.find('<', i);
                // With no further tag `end` is npos; the length is then larger than what is left,
                // and substr takes the rest.
                const std::string text = markup.substr(i, end - i);
                ASSERT_NE(TPageOutline_AddText(&fOutline, open.back(), text.data(), int32_t(text.size()), tova_false,
                                               tova_false), 0u);
                i = end == std::string::npos ? markup.size() : end;
                continue;
            }
            const size_t close = markup.find('>', i);
            std::string tag = markup.substr(i + 1, close - i - 1);
            i = close + 1;
            // `<br/>` gives the tag `br/`. The slash is cut off and the element isn't pushed, so
            // what follows becomes its sibling.
            const bool empty = tag.back() == '/';
            if (empty) tag.pop_back();
            if (tag[0] == '/') {
                open.pop_back();
                continue;
            }
            // Without attributes this is npos: the whole tag is then the name and the loop below
            // is skipped.
            size_t at = tag.find(' ');
            const tova_pix element = Element(tag.substr(0, at));
            ASSERT_NE(element, 0u);
            // Chaining after the present last child keeps siblings in the order of the markup.
            TTree_ChainChildAfter(&fOutline.fTree, open.back(), TTree_LastChild(&fOutline.fTree, open.back()), element);
            fElements.push_back(element);
            while (at != std::string::npos && at < tag.size()) {
                const size_t start = tag.find_first_not_of(' ', at);
                if (start == std::string::npos) break;
                const size_t eq = tag.find('=', start);
                const std::string name = tag.substr(start, eq - start);
                std::string value;
                // A quoted value runs to the next quote and may hold spaces: for `b="v w"` it
                // starts two places after the `=` and `at` moves past the closing quote. An
                // unquoted one ends at the next space or, when there is none, at the end of the
                // tag, where npos also stops the loop.
                if (tag[eq + 1] == '"') {
                    const size_t q = tag.find('"', eq + 2);
                    value = tag.substr(eq + 2, q - eq - 2);
                    at = q + 1;
                } else {
                    at = tag.find(' ', eq);
                    value = tag.substr(eq + 1, at == std::string::npos ? std::string::npos : at - eq - 1);
                }
                SetAttr(element, name, value);
            }
            if (!empty) open.push_back(element);
        }
    }
    // A name in the HTML table becomes a known token, any other a text name of the anonymous
    // language. The temporary name is tidied once the element has been made. SetAttr does the same
    // with the attribute table.
    tova_pix Element(const std::string& name)
    {
        TAttrName n;
        if (const TElementInfo* info = HTMLElementInfo_Find(name.data(), int32_t(name.size())))
            EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, &info->fToken));
        else
            EXPECT_TRUE(TAttrName_InitText(&n, cTova_LangAnonymous, name.data(), int32_t(name.size())));
        const tova_pix element = TPageOutline_MakeElement(&fOutline, &n, tova_pix_nil, -1);
        TAttrName_Tidy(&n);
        return element;
    }
    void SetAttr(tova_pix element, const std::string& name, const std::string& value)
    {
        TAttrName n;
        if (const TToken* entry = HTMLAttributeInfo_Find(name.data(), int32_t(name.size())))
            EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, entry));
        else
            EXPECT_TRUE(TAttrName_InitText(&n, cTova_LangAnonymous, name.data(), int32_t(name.size())));
        EXPECT_TRUE(TOutlineItem_SetAttr(&fOutline, element, &n, value.data(), int32_t(value.size()), tova_false));
        TAttrName_Tidy(&n);
    }
    // The n-th element named `name` in document order.
    tova_pix Nth(const std::string& name, int n = 0)
    {
        for (tova_pix e : fElements) {
            const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(&fOutline, e);
            // A negative id marks a name outside the table. Its own text must then be fetched from
            // the element for the comparison.
            const bool known = info->fToken.fID >= 0;
            // `n` counts down on matches alone: with n = 1 the first match lowers it to 0 and the
            // second is returned.
            if ((known && name == info->fToken.fName) || (!known && name == TextName(e)))
                if (n-- == 0) return e;
        }
        ADD_FAILURE() << "no element " << name;
        return 0;
    }
    std::string TextName(tova_pix e)
    {
        auto* item = static_cast<TOutlineElement*>(TTree_LockItem(&fOutline.fTree, e));
        const char* text = nullptr;
        int32_t length = 0;
        std::string out;
        if (TAttrName_LockText(&item->fName, &text, &length)) {
            // Copied while the name is locked, then the locks are undone in reverse order. The
            // result is empty if the name has no text to lock.
            out.assign(text, size_t(length));
            TAttrName_UnlockText(&item->fName);
        }
        TTree_UnlockItem(&fOutline.fTree, e);
        return out;
    }

    TPageOutline fOutline{};
    tova_pix fRoot = 0;
    // Filled as tags open, which gives document order; Nth relies on it.
    std::vector<tova_pix> fElements;
};

}  // namespace tova2::css_test

#include <vector>

#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2::css_test {

// A stored declaration as the tests read it.
struct StoredDecl {
    std::string fProperty;
    uint16_t fFlag = 0;
    uint32_t fSpecificity = 0;
    int16_t fOrder = 0;
    // This and the tuple stay zero for a shorthand default. Equal handles mean that two
    // declarations share one value record.
    tova_pix fValue = 0;
    TStyleTuple fTuple{};
};

// A parser set up as a page's: screen media, the default settings, the two
// built-in link rules; author sheets parsed with Parse.
class CSSParserTest : public Tova2MemoryTest {
protected:
    // Prepares the settings but starts no parser, so that a test can still change flags or the
    // owner before its first Parse.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gMessages.clear();
        TCSSParserSettings_Initialize(&fSettings, 0x80, TCSSParser_LookupProperty);
        // Set after the defaults have been filled in, so that they can't replace it.
        fSettings.fMessageProc = CaptureMessage;
        fBase = FixedString_NewCS("http://example.test/dir/page.html");
    }
    // The parser goes first, since it was given pointers to the settings and the owner.
    void TearDown() override
    {
        if (fReady) TCSSParser_Tidy(&fParser);
        TCSSParserSettings_Finalize(&fSettings);
        if (fBase) (void)TFixedString_Delete(fBase);
        Tova2MemoryTest::TearDown();
    }
    // Does nothing when a parser is already running, so Parse can call it each time. fReady is set
    // after success alone; a parser that failed to initialise is therefore not tidied.
    void Start()
    {
        if (fReady) return;
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fSettings, &fOwner));
        fReady = true;
    }
    // A new parser of the same settings, the old one tidied.
    void Fresh()
    {
        // Only tidies; the new parser is made by the next Parse or Start. Flags set in between are
        // in place by then, and fSettings itself is not reset.
        if (fReady) TCSSParser_Tidy(&fParser);
        fReady = false;
    }
    // Repeated calls add rules to the same dictionary. Messages are cleared after Start, so Said
    // sees those of this sheet and not those of the start-up.
    void Parse(const char* sheet)
    {
        Start();
        gMessages.clear();
        const TCSSSpan span{sheet, int32_t(std::strlen(sheet))};
        TCSSParser_ParseText(&fParser, fBase, &span, 0);
    }
    TCSSDict* Dict() { return &fParser.fDict; }

    // Gives a copy of a record in the dictionary's bag, so nothing stays locked. With a smaller
    // size the remaining fields are zero.
    template <typename T>
    T Read(tova_pix item, int32_t size = int32_t(sizeof(T)))
    {
        T record{};
        TVarBag_CopyOut(&Dict()->fBag, item, 0, size, &record);
        return record;
    }
    static int32_t ElementId(const char* name)
    {
        if (!*name) return TOVA_CSS_ANY_ELEMENT;
        const TElementInfo* info = HTMLElementInfo_Find(name, int32_t(std::strlen(name)));
        return info ? info->fToken.fID : -2;
    }
    // The selectors filed under an element name ("" for any element), newest first.
    std::vector<tova_pix> Selectors(const char* element)
    {
        std::vector<tova_pix> out;
        const tova_pix entry = TCSSDict_FindRuleEntry(Dict(), ElementId(element), TOVA_CSS_SEL_HTML);
        if (!entry) return out;
        // The head of the chain is the selector filed last. For `p {} p.x {}` the result is p.x,
        // then p.
        for (tova_pix s = Read<TCSSRuleEntry>(entry).fSel; s; s = Read<TCSSSelector>(s).fNextSel)
            out.push_back(s);
        return out;
    }
    // The declarations of a list, newest first.
    std::vector<StoredDecl> Decls(tova_pix list)
    {
        std::vector<StoredDecl> out;
        for (tova_pix d = list; d;) {
            // The value field is left out of this first read because a default has none. The full
            // record is read below once the flag shows that there is a value.
            const TCSSDecl decl = Read<TCSSDecl>(d, TOVA_CSS_DECL_SIZE_NO_VALUE);
            StoredDecl s;
            s.fProperty = TCSSProp_Token(decl.fPropId)->fName;
            s.fFlag = decl.fFlag;
            s.fSpecificity = decl.fSpecificity;
            s.fOrder = decl.fOrder;
            if (!(decl.fFlag & TOVA_CSS_DECL_DEFAULT)) {
                s.fValue = Read<TCSSDecl>(d).fValue;
                s.fTuple = Read<TCSSValue>(s.fValue).fTuple;
            }
            out.push_back(s);
            d = decl.fNextDecl;
        }
        return out;
    }
    // Every declaration of the element's first selector, over all its lists.
    std::vector<StoredDecl> DeclsOf(const char* element)
    {
        std::vector<StoredDecl> out;
        const std::vector<tova_pix> selectors = Selectors(element);
        if (selectors.empty()) return out;
        // Rules with an identical selector share its record and add a list each, so `p { color:
        // red } p { margin-top: 0 }` needs both lists walked. The lists come oldest first,
        // although the declarations inside one are newest first. Only the newest selector is used:
        // after `p {} p.x {}` this reads p.x.
        for (tova_pix n = Read<TCSSSelector>(selectors[0]).fDeclList; n; n = Read<TCSSDeclList>(n).fNextDeclList) {
            const std::vector<StoredDecl> list = Decls(Read<TCSSDeclList>(n).fDecl);
            out.insert(out.end(), list.begin(), list.end());
        }
        return out;
    }
    // The pointer leads into the vector passed in, which must outlive it. With duplicates the
    // first in the vector wins.
    static const StoredDecl* Find(const std::vector<StoredDecl>& decls, const char* property)
    {
        for (const StoredDecl& d : decls)
            if (d.fProperty == property) return &d;
        return nullptr;
    }
    std::string StringOf(const TStyleTuple& t)
    {
        const TFixedString s{uint32_t(t.uObject.fInteger)};
        // The tuple's integer is a string handle, and the characters begin after a header. They
        // are copied out before the unlock.
        const char* text = static_cast<const char*>(tova2::tova_std_handle_lock(s)) + TOVA_FIXED_STRING_HEADER;
        std::string out(text, size_t(TFixedString_Length(s)));
        tova2::tova_std_handle_unlock(s);
        return out;
    }

    TCSSParserSettings fSettings;
    URLSchemeInfo fSchemes{};
    TCSSParserOwner fOwner{0, tova_false, &fSchemes};
    TURLString fBase{};
    TCSSParser fParser;
    // True from a successful initialise to the tidy, which prevents tidying twice or without a
    // parser.
    bool fReady = false;
};

}  // namespace tova2::css_test
