// Fuzz target of the style-sheet parser: a text read as an author sheet (in
// the import pass or in full) and as the declarations of a style attribute,
// strict or lenient; then every property of what the attribute stored is
// written back as CSS text.
//
// Input: one option byte (bit 0 lenient, bit 1 the import pass, bits 6-7 the
// character set: US-ASCII, Shift_JIS, UTF-8), then the text. The readings must
// end inside the text, every text must be made (the tank is large), and the
// tank must be as before when the parser is gone. A failure or a leak aborts.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_css_common.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_csstext.h"

namespace {

void Check(bool ok, const char* what) { CSSFuzz_Check(ok, "css parser", what); }

int32_t Import(TCSSParserOwner*, int32_t, void*, TURLString, uint32_t, uint32_t) { return 0; }


void CheckText(TString text)
{
    Check(text != tova_vhandle_nil, "a text was not made");
    Check(TString_Length(text) >= 0, "text length");
    tova_std_vhandle_free(text);
}

// Every property of a declaration list as text, and the whole list.
void WriteBack(TCSSParser* p, tova_pix list)
{
    int32_t count = 0;
    for (tova_pix d = list; d; ++count) {
        TCSSDecl decl;
        TCSSDict_Read(&p->fDict, d, &decl, int32_t(sizeof(decl)));
        d = decl.fNextDecl;
    }
    const int32_t bytes = int32_t(sizeof(TCSSCascade) + sizeof(TCSSCascadeEntry) * size_t(count));
    auto* cascade = static_cast<TCSSCascade*>(tova_std_memory_alloc(bytes));
    Check(cascade != nullptr, "cascade");
    memset(cascade, 0, size_t(bytes));
    for (tova_pix d = list; d;) {
        TCSSDecl decl;
        TCSSDict_Read(&p->fDict, d, &decl, int32_t(sizeof(decl)));
        cascade->fEntries[cascade->fCount++].fDecl = d;
        d = decl.fNextDecl;
    }
    CheckText(TCSSDict_DeclarationsText(&p->fDict, cascade));
    for (int32_t property = 0; property < TOVA_CSS_PROPERTY_COUNT; ++property)
        CheckText(TCSSDict_PropertyText(&p->fDict, cascade, property, TCSSParser_LenientFontScale(p)));
    tova_std_memory_free(cascade);
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!CSSFuzz_Start() || size < 1 || size > 16384) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t charset = CSSFuzz_CharSet(data[0]);

    const TTankUsage before = CSSFuzz_Usage();
    {
        static TCSSParserClass klass;
        TCSSParserOwner owner{};
        owner.fRequestImport = Import;
        static TCSSParser parser;
        Check(CSSFuzz_StartParser(&parser, &klass, &owner, charset, (data[0] & 1) != 0), "parser");

        TCSSSheetSource sheet{};
        sheet.fText = text;
        sheet.fLength = length;
        sheet.fCharset = charset;
        sheet.fImportPass = (data[0] & 2) != 0;
        sheet.fBaseURL = FixedString_NewCS("http://h/s/");
        Check(sheet.fBaseURL != tova_handle_nil, "base URL");
        TCSSParser_ParseDocumentSheet(&parser, &sheet);
        Check(parser.fRest == 0 && parser.fCursor == nullptr, "the sheet's text is let go");

        parser.fBaseURL = sheet.fBaseURL;
        const tova_pix list = CSSFuzz_ReadAttribute(&parser, text, length);
        WriteBack(&parser, list);
        TCSSParser_FreeDeclList(&parser, list);
        parser.fBaseURL = tova_handle_nil;
        TFixedString_AddRefCount(sheet.fBaseURL, -1);
        TCSSParser_Finalize(&parser);
    }
    CSSFuzz_CheckUsage(before);
    return 0;
}
