// Fuzz target of the style lookup: an author sheet and a small document tree,
// both from the input; every element is looked up, its declarations handed
// out in each state and every property of its style attribute written back.
//
// Input: one option byte (bit 0 lenient, bit 1 quirks-mode tree, bits 6-7 the
// character set: US-ASCII, Shift_JIS, UTF-8), then the sheet up to the first
// NUL byte, then elements separated by NUL bytes. An element's first byte
// picks its tag (bits 0-2) and its place (bits 3-4: a child of the last
// element, its next sibling, a child of its grandparent or of the root); the
// rest is its attributes, "name=value" separated by 0x01 bytes. A failed check
// aborts; the tank must be as before once the tree and the parser are gone.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_css_common.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/css/tova_csstext.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

void Check(bool ok, const char* what) { CSSFuzz_Check(ok, "css lookup", what); }

constexpr const char* kTags[] = {"div", "p", "a", "span", "ul", "li", "body", "em"};
constexpr int32_t kMaxElements = 64;

struct Page {
    TxxMLSchema fSchema{};
    TOutlineEnv fEnv{};
    TPageOutline fTree{};
    tova_pix fRoot = 0;
    std::vector<tova_pix> fElements;

    bool Start(bool quirks)
    {
        TxxMLSchema_Initialize(&fSchema);
        if (!TxxMLSchema_RegisterBuiltins(&fSchema)) return false;
        TOutlineEnv_Init(&fEnv, &fSchema);
        TPageOutline_SetEnv(&fTree, &fEnv);
        if (!TPageOutline_Initialize(&fTree, nullptr)) return false;
        fRoot = TPageOutline_Reset(&fTree, 10);
        if (quirks) fTree.fFlag |= TOVA_OUTLINE_QUIRKSMODE;
        return fRoot != 0;
    }
    void End()
    {
        TPageOutline_Tidy(&fTree);
        TOutlineEnv_Finalize(&fEnv);
    }

    // One element as its description asks; false when the tree could not take it.
    bool Add(const char* text, size_t length)
    {
        if (length == 0) return true;
        const uint8_t head = uint8_t(text[0]);
        std::vector<std::pair<std::string, std::string>> attrs;
        for (size_t i = 1; i < length;) {
            size_t end = i;
            while (end < length && text[end] != 1) ++end;
            const std::string item(text + i, end - i);
            const size_t eq = item.find('=');
            if (eq != std::string::npos && eq > 0) attrs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
            i = end + 1;
        }
        tova_pix list = 0;
        if (!attrs.empty()) {
            TOutlineAttrBuilder b;
            if (!TOutlineAttrBuilder_Begin(&b, &fTree, int32_t(attrs.size()))) return false;
            for (const auto& [name, value] : attrs) {
                const THTMLAttrInfo* info = HTMLAttribute_Find(name.data(), int32_t(name.size()));
                if (!TOutlineAttrBuilder_AddHTML(&b, info ? info : HTMLAttrInfo_Unknown(), name.data(),
                                                 int32_t(name.size()), value.data(), int32_t(value.size()))) {
                    TOutlineAttrBuilder_End(&b, &list);
                    return false;
                }
            }
            TOutlineAttrBuilder_End(&b, &list);
        }
        const char* tag = kTags[head & 7];
        const THTMLElementInfo* info = HTMLElement_Find(tag, int32_t(strlen(tag)));
        const tova_pix pix = TPageOutline_NewHTMLElement(&fTree, info, nullptr, 0, list, 0);
        if (!pix) return false;
        const tova_pix last = fElements.empty() ? 0 : fElements.back();
        tova_pix parent = fRoot;
        switch ((head >> 3) & 3) {
        case 0: parent = last ? last : fRoot; break;
        case 1: parent = last ? TTree_Parent(&fTree.fTree, last) : fRoot; break;
        case 2: {
            const tova_pix up = last ? TTree_Parent(&fTree.fTree, last) : 0;
            parent = up && up != fRoot ? TTree_Parent(&fTree.fTree, up) : fRoot;
            break;
        }
        default: break;
        }
        TTree_ChainChildBefore(&fTree.fTree, parent ? parent : fRoot, 0, pix);
        fElements.push_back(pix);
        return TPageOutline_IndexIdClass(&fTree, nullptr, pix, TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_CLASS);
    }
};

// Hands out the result's declarations in one state, as a page's styles would.
void HandOut(TCSSDict* dict, tova_pix result, uint32_t state)
{
    TCSSLookup lookup;
    TCSSLookup_Begin(dict, result, state, &lookup);
    while (const TStyleTuple* t = TCSSLookup_NextDeclaration(&lookup, tova_false, -1))
        Check(t->fName < TOVA_STYLE_NAME_COUNT || t->fName == TOVA_STYLE_NAME_ANON, "style name");
    TCSSLookup_End(&lookup);
    TCSSLookup_Begin(dict, result, state, &lookup);
    int32_t origin = -1;
    while (TCSSLookup_NextDeclarationInRange(&lookup, 0, 0x7F, &origin))
        Check(origin >= 0 && origin < 4, "origin of a handed-out declaration");
    TCSSLookup_End(&lookup);
}

}  // namespace

// The tree's neighbours read the clock; a fixed tick keeps the runs alike.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!CSSFuzz_Start() || size < 1 || size > 16384) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const int32_t charset = CSSFuzz_CharSet(data[0]);
    size_t sheet_length = 0;
    while (sheet_length < length && text[sheet_length] != 0) ++sheet_length;

    const TTankUsage before = CSSFuzz_Usage();
    {
        Page page;
        Check(page.Start((data[0] & 2) != 0), "tree");
        for (size_t i = sheet_length + 1; i < length && int32_t(page.fElements.size()) < kMaxElements;) {
            size_t end = i;
            while (end < length && text[end] != 0) ++end;
            Check(page.Add(text + i, end - i), "element");
            i = end + 1;
        }
        static TCSSParserClass klass;
        TCSSParserOwner owner{};
        static TCSSParser parser;
        Check(CSSFuzz_StartParser(&parser, &klass, &owner, charset, (data[0] & 1) != 0), "parser");
        parser.fCharset = charset;
        TCSSSheetSource sheet{};
        sheet.fText = text;
        sheet.fLength = int32_t(sheet_length);
        sheet.fCharset = charset;
        TCSSParser_ParseDocumentSheet(&parser, &sheet);
        TCSSLookup_FollowDocumentMode(&parser, &page.fTree);

        TCSSDict* dict = TCSSParser_Dict(&parser);
        for (const tova_pix element : page.fElements) {
            tova_pix result = 0;
            Check(TCSSLookup_LookUpElement(&parser, &page.fTree, tova_handle_nil, element, 0, &result) != 0,
                  "lookup");
            tova_pix again = 0;
            Check(TCSSLookup_LookUpElement(&parser, &page.fTree, tova_handle_nil, element, 0, &again) != 0 &&
                      again == result,
                  "an equal lookup gives the stored result");
            if (result) {
                for (const uint32_t state : {0u, 1u << TOVA_CSS_PSEUDO_HOVER, 1u << TOVA_CSS_PSEUDO_VISITED, uint32_t(TOVA_CSS_STATE_BEFORE),
                                             uint32_t(TOVA_CSS_STATE_AFTER) | 0x3Fu})
                    HandOut(dict, result, state);
                for (int32_t state = 0; state < 32; ++state) (void)TCSSLookup_DependsOnState(dict, result, state);
            }
            for (int32_t property = 0; property < TOVA_CSS_PROPERTY_COUNT; property += 7) {
                TString out = tova_vhandle_nil;
                Check(TCSSLookup_ElementPropertyText(&parser, &page.fTree, tova_handle_nil, element, property,
                                                     &out) == TOVA_E_OK &&
                          out != tova_vhandle_nil,
                      "property text");
                tova_std_vhandle_free(out);
            }
        }
        TCSSParser_Finalize(&parser);
        page.End();
    }
    CSSFuzz_CheckUsage(before);
    return 0;
}
