// Fuzz target of the element style store: two style attributes from the input
// become a parent's and a child's stored styles, as the page maker writes
// them; the child's computed style inherits from the parent's and merges its
// own; every typed getter reads both, an edit re-interns them with a font, and
// the dictionary writes its dump of the declarations.
//
// Input: one option byte (bit 0 lenient, bit 1 border colours from the
// defaults, bits 6-7 the character set: US-ASCII, Shift_JIS, UTF-8), then the
// parent's declarations up to the first NUL byte, then the child's. A failed
// check aborts; the tank must be as before once the styles and the parser are
// gone.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_css_common.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_style.h"

namespace {

void Check(bool ok, const char* what) { CSSFuzz_Check(ok, "style store", what); }

// The dump's lines are formatted, so that every argument is read, and dropped.
int Print(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    return n;
}


// The declarations' values written in turn, with the origins a page maker
// uses, into the style of `out` over `parent`.
void WriteStyle(TCSSParser* p, TElementStyleStore* store, tova_pix list, TElementStyleRef* out,
                const TElementStyleRef* parent)
{
    TStyleWriter w;
    if (!TStyleWriter_Begin(&w, store, out, parent, TOVA_STYLE_ORIGIN_STYLE_ATTR)) return;
    uint8_t origin = 0;
    for (tova_pix d = list; d;) {
        TCSSDecl decl;
        TCSSDict_Read(&p->fDict, d, &decl, int32_t(sizeof(decl)));
        d = decl.fNextDecl;
        if (!decl.fValue) continue;
        TCSSValue value;
        TCSSDict_Read(&p->fDict, decl.fValue, &value, int32_t(sizeof(value)));
        if (value.fTuple.fName >= TOVA_STYLE_NAME_COUNT) continue;
        origin = uint8_t(origin + 32);
        TStyleWriter_CopyTuple(&w, &value.fTuple, origin);
    }
    (void)TStyleWriter_End(&w);
}

// Every typed getter over one style.
void ReadStyle(TElementStyleStore* store, const TElementStyleRef* ref)
{
    TStyleReader r;
    TStyleReader_Lock(&r, ref, store);
    int32_t a, b, c, unit;
    int32_t four[4], units[4];
    uint32_t colours[4], colour;
    tova_bool autos[4];
    uint8_t flag;
    TFixedString string;
    TStyleFontKey key;
    for (int32_t name = 0; name < TOVA_STYLE_NAME_COUNT; ++name) {
        (void)TStyleReader_IsInherit(&r, name);
        (void)TStyleReader_GetEnumValue(&r, name, &a, &unit);
        (void)TStyleReader_GetPairComponent(&r, name, name & 1, &a, &b, &unit);
        uint32_t word;
        (void)TStyleReader_GetEnum(&r, name, &a, &word);
        (void)TStyleReader_GetValue(&r, name, &a, &b, &unit);
    }
    (void)TStyleReader_Display(&r);
    (void)TStyleReader_DisplayWithFlag(&r, &flag);
    (void)TStyleReader_Float(&r);
    (void)TStyleReader_Position(&r);
    (void)TStyleReader_BackgroundAttachment(&r);
    (void)TStyleReader_BackgroundColor(&r);
    (void)TStyleReader_BackgroundImage(&r);
    (void)TStyleReader_BackgroundPosition(&r, 0, &unit);
    (void)TStyleReader_BackgroundPosition(&r, 1, &unit);
    (void)TStyleReader_BackgroundRepeat(&r);
    (void)TStyleReader_BorderCollapse(&r);
    TStyleReader_BorderSpacing(&r, &a, &b);
    (void)TStyleReader_BoxSizing(&r, 0);
    (void)TStyleReader_CaptionSide(&r);
    (void)TStyleReader_Clear(&r);
    (void)TStyleReader_Clip(&r, four, units, autos);
    (void)TStyleReader_Color(&r);
    (void)TStyleReader_Content(&r);
    (void)TStyleReader_Cursor(&r);
    (void)TStyleReader_EmptyCells(&r);
    (void)TStyleReader_HeightValue(&r, &unit);
    TStyleReader_LineHeight(&r, 16, &a, &b, &c);
    TStyleReader_LineHeight(&r, -1, &a, &b, &c);
    (void)TStyleReader_ListStyleImage(&r);
    (void)TStyleReader_ListStylePosition(&r);
    (void)TStyleReader_ListStyleType(&r);
    (void)TStyleReader_MaxHeight(&r, &unit);
    (void)TStyleReader_MaxWidth(&r, &unit);
    (void)TStyleReader_MinHeight(&r, &unit);
    (void)TStyleReader_MinWidth(&r, &unit);
    (void)TStyleReader_OutlineColor(&r, &colour);
    (void)TStyleReader_Overflow(&r);
    (void)TStyleReader_TableLayout(&r);
    (void)TStyleReader_TextAlign(&r);
    (void)TStyleReader_TextIndent(&r, &unit);
    (void)TStyleReader_Visibility(&r);
    (void)TStyleReader_WhiteSpace(&r);
    (void)TStyleReader_WidthValue(&r, &unit);
    (void)TStyleReader_LineColor(&r, &colour);
    (void)TStyleReader_ZIndex(&r, &a);
    (void)TStyleReader_MarqueeStyle(&r);
    (void)TStyleReader_MarqueeLoop(&r);
    (void)TStyleReader_MarqueeDirection(&r);
    (void)TStyleReader_MarqueeSpeed(&r);
    (void)TStyleReader_AccessKey(&r, &string);
    (void)TStyleReader_InputFormat(&r);
    (void)TStyleReader_InputRequired(&r);
    (void)TStyleReader_VerticalAlign(&r, &a, &unit);
    (void)TStyleReader_CellVerticalAlign(&r);
    (void)TStyleReader_HorizontalOffset(&r, &unit);
    (void)TStyleReader_VerticalOffset(&r, &unit);
    (void)TStyleReader_DecorationFlags(&r);
    TStyleReader_BorderColors(&r, colours);
    TStyleReader_BorderStyles(&r, four);
    TStyleReader_BorderWidths(&r, four, 256);
    TStyleReader_BorderWidths(&r, four, 384);
    TStyleReader_CellBorderWidths(&r, 0x7E, four, units);
    (void)TStyleReader_OutlineStyle(&r);
    (void)TStyleReader_OutlineWidth(&r);
    (void)TStyleReader_OutlineOffset(&r);
    (void)TStyleReader_LetterSpacing(&r);
    (void)TStyleReader_WordSpacing(&r);
    (void)TStyleReader_Direction(&r);
    (void)TStyleReader_UnicodeBidi(&r);
    TStyleReader_Font(&r, &string, &key, &a);
    Check(a >= 0, "a fractional font size below 0");
    TStyleReader_Unlock(&r);
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!CSSFuzz_Start() || size < 1 || size > 16384) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t charset = CSSFuzz_CharSet(data[0]);
    int32_t first = 0;
    while (first < length && text[first] != 0) ++first;

    const TTankUsage before = CSSFuzz_Usage();
    {
        static TCSSParserClass klass;
        TCSSParserOwner owner{};
        static TCSSParser parser;
        Check(CSSFuzz_StartParser(&parser, &klass, &owner, charset, (data[0] & 1) != 0), "parser");
        parser.fBaseURL = FixedString_NewCS("http://h/s/");
        Check(parser.fBaseURL != tova_handle_nil, "base URL");
        const tova_pix parent_list = CSSFuzz_ReadAttribute(&parser, text, first);
        const tova_pix child_list =
            first < length ? CSSFuzz_ReadAttribute(&parser, text + first + 1, length - first - 1) : tova_pix_nil;

        static TElementStyleStore store;
        Check(ElementStyle_InitializeStore(&store, &parser, nullptr) != 0, "store");
        if (data[0] & 2) store.fStoreFlags |= 1;
        TElementStyleRef parent = 0, specified = 0, computed = 0, none = 0;
        WriteStyle(&parser, &store, parent_list, &parent, &none);
        WriteStyle(&parser, &store, child_list, &specified, &parent);

        // The layout's computation of a box style from its parent's.
        TStyleWriter w;
        if (TStyleWriter_Begin(&w, &store, &computed, &parent, TOVA_STYLE_ORIGIN_CODE)) {
            TStyleWriter_InheritAll(&w);
            TStyleWriter_MergeStyle(&w, &specified);
            (void)TStyleWriter_End(&w);
        }
        for (const TElementStyleRef* ref : {&parent, &specified, &computed}) ReadStyle(&store, ref);

        TStyleEdit edit;
        TStyleEdit_Open(&edit, &computed, &store);
        edit.fRead.fFont = 7;
        (void)TStyleEdit_Commit(&edit);
        ReadStyle(&store, &computed);

        // A second writer over the computed style takes every name back from the parent.
        if (TStyleWriter_Begin(&w, &store, &computed, &parent, TOVA_STYLE_ORIGIN_CODE)) {
            TStyleReader r;
            TStyleReader_Lock(&r, &parent, &store);
            for (int32_t name = 0; name < TOVA_STYLE_NAME_COUNT; name += 3) TStyleWriter_TakeFrom(&w, name, &r);
            TStyleReader_Unlock(&r);
            for (int32_t name = 1; name < TOVA_STYLE_NAME_COUNT; name += 5) TStyleWriter_RemoveTuple(&w, name);
            (void)TStyleWriter_End(&w);
        }
        ReadStyle(&store, &computed);

        parser.fDict.fDictPrint = Print;
        TCSSDict_DumpDeclarationList(&parser.fDict, parent_list);
        TCSSDict_DumpDeclarationList(&parser.fDict, child_list);
        TCSSDict_Dump(&parser.fDict, tova_true);
        parser.fDict.fDictPrint = nullptr;

        for (TElementStyleRef* ref : {&computed, &specified, &parent}) TElementStyleRef_Release(ref, &store);
        Check(ElementStyle_StoredCount(&store) == 0, "a stored style outlived its references");
        ElementStyle_FinalizeStore(&store);
        TCSSParser_FreeDeclList(&parser, parent_list);
        TCSSParser_FreeDeclList(&parser, child_list);
        TFixedString_AddRefCount(parser.fBaseURL, -1);
        parser.fBaseURL = tova_handle_nil;
        TCSSParser_Finalize(&parser);
    }
    CSSFuzz_CheckUsage(before);
    return 0;
}
