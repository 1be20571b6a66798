// Character and entity references: the HTML entity table, the resolvers and
// the expander that writes references and whole texts in a target set.
#include <iterator>

#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"

namespace tova2 {

namespace {

// The first line's table: the same names, code points and no-semicolon flags.
struct EntityRow {
    const char* fName;
    uint32_t fCode;
    // Bit 0 lets the name stand without its semicolon; HTMLEntity_Resolve tests no other bit.
    uint32_t fFlag;
};
constexpr EntityRow kEntityRows[] = {
#include "kernel/tova/libwww/netdoc/tova_html_entities.inc"
};
// The loops below run over rows, names and entries up to this one constant, so a row added to or
// lost from the included list has to stop the build.
static_assert(std::size(kEntityRows) == TOVA_HTML_ENTITY_COUNT);

// Wraps the array so that the lambda below can return it by value, which the language does not
// allow for a plain array.
struct EntityNames {
    const char* v[TOVA_HTML_ENTITY_COUNT];
};
constexpr EntityNames kEntityNames = [] {
    EntityNames names{};
    for (int32_t i = 0; i < TOVA_HTML_ENTITY_COUNT; ++i)
        names.v[i] = kEntityRows[i].fName;
    return names;
}();

// Lays the lookup table out at compile time, then fills in what the names do not carry. Entry i
// takes its code and flags from row i, so the layout has to keep its entries in the order of the
// names.
constexpr auto kEntityData = [] {
    auto data = TTokenTable_LayOut<256, false, THTMLEntity>(kEntityNames.v);
    for (int32_t i = 0; i < TOVA_HTML_ENTITY_COUNT; ++i) {
        data.fEntries[i].fCode = kEntityRows[i].fCode;
        data.fEntries[i].fFlags = kEntityRows[i].fFlag;
    }
    return data;
}();

// 0xA0 is not white here, so a no-break space is not dropped after white space, and white space
// that follows it stays too.
constexpr bool IsWhiteCode(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

const TTokenTable cTova_HTMLEntityTokens = TTokenTable_Of(kEntityData);

const THTMLEntity* HTMLEntity_Lookup(const char* name, int32_t length)
{
    // The cast holds only while THTMLEntity begins with the entry record that the table lookup
    // returns.
    return reinterpret_cast<const THTMLEntity*>(TToken_LookupSS(&cTova_HTMLEntityTokens, name, length));
}

// Takes the same arguments as the fEntity call in TRefExpander_Resolve, so it can serve as that
// hook. *out_code is written only on success.
tova_bool HTMLEntity_Resolve(TRefExpander*, const char* name, int32_t length, tova_bool terminated,
                             uint32_t* out_code, uint32_t)
{
    if (length <= 0 || name[0] == '#')
        return tova_false;
    const THTMLEntity* entity = HTMLEntity_Lookup(name, length);
    // Without its semicolon a name resolves only when its row has bit 0 set; otherwise the caller
    // sees it as unknown.
    if (!entity || (!terminated && !(entity->fFlags & 1)))
        return tova_false;
    *out_code = entity->fCode;
    return tova_true;
}

// ---- Templates and expanders -----------------------------------------------------------

void TRefExpander_InitTemplate(TRefExpanderTemplate* tmpl, void* user, TRefEncodeProc encode)
{
    *tmpl = TRefExpanderTemplate{};
    tmpl->fUser = user;
    tmpl->fEncode = encode;
    // The flags of contexts 0 to 4 go to fWords[1] to fWords[5], the same shift by one that
    // TRefExpander_ContextFlags applies when it reads them.
    constexpr uint32_t kContexts[5] = {0x48, 0, 0x8, 0x180, 0x180};
    for (int32_t i = 0; i < 5; ++i)
        tmpl->fWords[1 + i] = kContexts[i];
}

const TRefExpanderTemplate* TRefExpander_DefaultTemplate()
{
    // Built once, at the first call, and static because expanders keep the pointer returned here.
    static const TRefExpanderTemplate tmpl = [] {
        TRefExpanderTemplate t;
        TRefExpander_InitTemplate(&t, nullptr, nullptr);
        return t;
    }();
    return &tmpl;
}

// The template is kept by pointer, since encoding looks up its encoder there, and must outlive the
// expander. Its five context words are copied, so changing them later in the template does not
// reach this expander. Words after the fifth start at 0.
void TRefExpander_Init(TRefExpander* expander, const TRefExpanderTemplate* tmpl, void* owner)
{
    *expander = TRefExpander{};
    expander->fTemplate = tmpl ? tmpl : TRefExpander_DefaultTemplate();
    for (int32_t i = 1; i <= TOVA_REF_WORDS; ++i)
        expander->fWords[i] = i <= 5 ? expander->fTemplate->fWords[i] : 0;
    expander->fOwner = owner;
}

uint32_t TRefExpander_ContextFlags(const TRefExpander* expander, int32_t context)
{
    return context >= 0 && context < 5 ? expander->fWords[1 + context] : 0;
}

tova_bool TRefExpander_Resolve(TRefExpander* expander, const char* name, int32_t length, tova_bool terminated,
                               uint32_t* out_code, uint32_t flags)
{
    if (!terminated && (flags & TOVA_REF_NEED_SEMICOLON))
        return tova_false;
    uint32_t code = 0;
    // The built-in names come first, so the fEntity hook is asked only for what they do not
    // resolve and cannot redefine them.
    if (!XXMLRecogniser_ResolveBuiltin(name, length, &code) &&
        !(expander->fEntity && expander->fEntity(expander, name, length, terminated, &code, flags)))
        return tova_false;
    if (code == 0 && !(flags & TOVA_REF_ALLOW_ZERO))
        return tova_false;
    // No character has such a code, and a lone surrogate half has none either.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return tova_false;
    *out_code = code;
    return tova_true;
}

namespace {

// The code in UTF-16BE, converted to `charset`.
int32_t WriteCode(char* out, uint32_t code, int32_t charset)
{
    char units[4];
    int32_t n = 0;
    // Codes above 0xFFFF become a surrogate pair. 0x1F600 leaves v = 0xF600, so hi is 0xD83D and
    // lo is 0xDE00, and the bytes are D8 3D DE 00.
    if (code > 0xFFFF) {
        const uint32_t v = code - 0x10000;
        const uint32_t hi = 0xD800 + (v >> 10);
        const uint32_t lo = 0xDC00 + (v & 0x3FF);
        units[0] = char(hi >> 8);
        units[1] = char(hi);
        units[2] = char(lo >> 8);
        units[3] = char(lo);
        n = 4;
    } else {
        units[0] = char(code >> 8);
        units[1] = char(code);
        n = 2;
    }
    if (charset == TOVA_CHARSET_UTF_16BE) {
        if (out)
            tova_mem_copy(out, units, n);
        return n;
    }
    // Converted into room of its own: a measuring call of the converter
    // answers the most a character may take, not what this one takes.
    char bytes[16];
    int32_t length = n;
    const int32_t needed = CharSet_TranscodeSS(nullptr, units, &length, charset, TOVA_CHARSET_UTF_16BE);
    // The converter is not told how much room it has, so its upper bound must fit into bytes
    // before the real call is made.
    if (needed <= 0 || needed > int32_t(sizeof(bytes)))
        return 0;
    // The call above may have changed length, which goes in as the bytes offered and comes back as
    // the bytes taken; less than n taken counts as failure.
    length = n;
    const int32_t written = CharSet_TranscodeSS(bytes, units, &length, charset, TOVA_CHARSET_UTF_16BE);
    if (written <= 0 || length != n)
        return 0;
    if (out)
        tova_mem_copy(out, bytes, written);
    return written;
}

// Reads a code from 0x80 to 0x9F as a Windows-1252 byte: 0x80 gives 0x20AC, the euro sign. A byte
// that the converter cannot map, or maps to zero, keeps its code.
uint32_t FromCP1252(uint32_t code)
{
    char byte = char(code);
    char units[2];
    int32_t length = 1;
    if (CharSet_TranscodeSS(units, &byte, &length, TOVA_CHARSET_UTF_16BE, TOVA_CHARSET_WINDOWS_1252) != 2)
        return code;
    const uint32_t mapped = uint32_t(uint8_t(units[0])) << 8 | uint8_t(units[1]);
    return mapped ? mapped : code;
}

}  // namespace

int32_t TRefExpander_Encode(TRefExpander* expander, char* out, uint32_t code, int32_t charset, uint32_t flags)
{
    const TRefExpanderTemplate* tmpl = expander->fTemplate;
    int32_t bytes = 0;
    // A template encoder that answers true replaces everything below, the update of fLastWhite
    // included.
    if (tmpl && tmpl->fEncode && tmpl->fEncode(tmpl->fUser, out, code, charset, flags, &bytes))
        return bytes;
    // This has to precede the control test: with both flags set, 0x80 becomes the euro sign here,
    // while the test below would make it a space.
    if (code >= 0x80 && code <= 0x9F && (flags & TOVA_REF_CP1252))
        code = FromCP1252(code);
    if (code == '\t' || code == '\n' || code == '\r') {
        if ((flags & TOVA_REF_BREAKS_TO_SPACE) && !(code == '\t' && (flags & TOVA_REF_KEEP_TAB)))
            code = ' ';
    } else if ((code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)) &&
               (flags & TOVA_REF_CONTROLS_TO_SPACE)) {
        code = ' ';
    }
    bool single_byte = false;
    // A no-break space ends in one of three ways: as a plain space, as the bare byte 0xA0, or, for
    // the langsets excluded below, converted like other codes.
    if (code == 0xA0) {
        const int32_t langset = CharSetInfo_GetLangSet(charset);
        if (flags & TOVA_REF_NBSP_TO_SPACE)
            code = ' ';
        else if (langset != TOVA_I18N_LANGSET_WESTERN && langset != 15) {
            if (flags & TOVA_REF_NBSP_AS_BYTE)
                single_byte = true;
            else
                code = ' ';
        }
    }
    // Judged after the replacements above, so a control or no-break space that became a space
    // counts as white.
    const bool white = IsWhiteCode(code);
    // 0 means resolved but nothing to write; a negative result would make TRefExpander_ExpandText
    // copy the reference as text.
    if (white && (flags & TOVA_REF_DROP_WHITE_AFTER_WHITE) && expander->fLastWhite)
        return 0;
    if (single_byte) {
        if (out)
            out[0] = char(0xA0);
        bytes = 1;
    } else {
        bytes = WriteCode(out, code, charset);
    }
    if (bytes > 0)
        expander->fLastWhite = white ? tova_true : tova_false;
    return bytes;
}

// Answers the bytes written, or needed when out is nil, and -1 for a reference that does not
// resolve. An fExpand hook takes over the whole job.
int32_t TRefExpander_Expand(TRefExpander* expander, char* out, const char* name, int32_t length,
                            tova_bool terminated, int32_t charset, uint32_t flags)
{
    if (expander->fExpand)
        return expander->fExpand(expander, out, name, length, terminated, charset, flags);
    uint32_t code = 0;
    if (!TRefExpander_Resolve(expander, name, length, terminated, &code, flags))
        return -1;
    return TRefExpander_Encode(expander, out, code, charset, flags);
}

namespace {

// A text piece with the white-space flags, into `out` (nil: measured).
int32_t CopyPiece(TRefExpander* expander, char* out, const char* text, int32_t length, uint32_t flags)
{
    int32_t n = 0;
    // With breaks turned to spaces and repeated white space dropped, "a", CR, LF, space, "b" comes
    // out as "a b". Bytes from 0x80 pass unchanged, as they may belong to multibyte characters.
    for (int32_t i = 0; i < length; ++i) {
        uint8_t c = uint8_t(text[i]);
        if (c == '\t' || c == '\n' || c == '\r') {
            if ((flags & TOVA_REF_BREAKS_TO_SPACE) && !(c == '\t' && (flags & TOVA_REF_KEEP_TAB)))
                c = ' ';
        } else if ((c < 0x20 || c == 0x7F) && (flags & TOVA_REF_CONTROLS_TO_SPACE)) {
            c = ' ';
        }
        const bool white = IsWhiteCode(c);
        if (white && (flags & TOVA_REF_DROP_WHITE_AFTER_WHITE) && expander->fLastWhite)
            continue;
        expander->fLastWhite = white ? tova_true : tova_false;
        if (out)
            out[n] = char(c);
        ++n;
    }
    return n;
}

// The same converted between the sets; a negative result on failure.
int32_t ConvertPiece(TRefExpander* expander, char* out, const char* text, int32_t length, int32_t source,
                     int32_t target, uint32_t flags)
{
    if (source == target || source < 0 || target < 0)
        return CopyPiece(expander, out, text, length, flags);
    // CopyPiece never writes more than it reads, so length bytes are enough.
    char* temp = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (!temp)
        return TOVA_E_NOMEM;
    // Runs once even when measuring, because it changes fLastWhite; both conversions below then
    // work from temp.
    const int32_t n = CopyPiece(expander, temp, text, length, flags);
    int32_t consumed = n;
    int32_t written = n > 0 ? CharSet_TranscodeSS(nullptr, temp, &consumed, target, source) : 0;
    if (written > 0) {
        // Measured exactly by converting into room of the most it may take.
        char* room = out ? out : static_cast<char*>(tova_std_memory_alloc(written));
        consumed = n;
        written = room ? CharSet_TranscodeSS(room, temp, &consumed, target, source) : TOVA_E_NOMEM;
        if (!out && room)
            tova_std_memory_free(room);
    }
    tova_std_memory_free(temp);
    return written < 0 ? (written == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_INVAL) : written;
}

}  // namespace

int32_t TRefExpander_ExpandText(TRefExpander* expander, char* out, const char* text, int32_t length,
                                int32_t source, int32_t target, uint32_t flags)
{
    const bool xml = (flags & TOVA_REF_XML_SYNTAX) != 0;
    uint32_t mode = TOVA_XXML_MODE_REPLACEABLE;
    if (xml)
        mode |= TOVA_XXML_MODE_XML | TOVA_XXML_MODE_STRICT;
    if (flags & TOVA_REF_HTML_SYNTAX)
        mode |= TOVA_XXML_MODE_HTML;
    // Starting afresh makes a measuring call and the writing call after it drop the same white
    // space. Within one call the state carries over from piece to piece.
    expander->fLastWhite = tova_false;
    int32_t total = 0;
    TXXMLInput input{text, length, tova_true};
    while (input.fLength > 0) {
        TXXMLToken token;
        uint32_t state = 0;
        int32_t error = 0;
        // A token of no length would keep the loop from advancing. XML fails as a whole here,
        // while other text ends with what was written so far.
        if (XXMLRecogniser_Next(mode, &input, &token, &state, &error) != TOVA_XXML_OK || token.fWhole.len <= 0)
            return xml ? TOVA_E_INVAL : total;
        char* at = out ? out + total : nullptr;
        int32_t n = -1;
        if (token.fKind == TOVA_XXML_TOKEN_REFERENCE) {
            const tova_bool terminated = token.fWhole.s[token.fWhole.len - 1] == ';' ? tova_true : tova_false;
            n = TRefExpander_Expand(expander, at, token.fName.s, token.fName.len, terminated, target, flags);
            if (n < 0 && xml)
                return TOVA_E_INVAL;
        }
        // Reached by plain text and, outside XML, by references that did not resolve: "&nosuch;"
        // then appears in the output as it stood.
        if (n < 0)
            n = ConvertPiece(expander, at, token.fWhole.s, token.fWhole.len, source, target, flags);
        if (n < 0)
            return n;
        total += n;
        input.fText += token.fWhole.len;
        input.fLength -= token.fWhole.len;
    }
    return total;
}

}  // namespace tova2
