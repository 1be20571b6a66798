// CSS parser: life cycle, the sheet grammar (statements, at-rules, rulesets,
// selectors) and the declaration reader.
#include "tova/libwww/css/tova_cssparser.h"

#include <cstring>
#include <initializer_list>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

constexpr uint32_t kSpace = TOVA_CTYPE_SPACE;

void Error(TCSSParser* p, const char* construct, const char* message)
{
    TCSSParser_ReportError(p, "Parse", construct, message);
}
void Trace(TCSSParser* p, const char* construct, const char* what)
{
    TCSSParser_Trace(p, construct, what, nullptr, -1);
}
void TraceText(TCSSParser* p, const char* construct, const char* what, const char* text, int32_t length)
{
    TCSSParser_Trace(p, construct, what, text ? text : "", text ? length : 0);
}

void Notify(TCSSParser* p, int32_t code, uintptr_t a = 0, uintptr_t b = 0)
{
    if (p->fClass && p->fClass->Notify) p->fClass->Notify(p, code, a, b);
}

bool More(TCSSParser* p) { return TCSSParser_ParseChar(p, TOVA_CSS_SCAN_MORE, nullptr, 0, 0) != 0; }

bool Test(TCSSParser* p, uint8_t c) { return TCSSParser_ParseChar(p, TOVA_CSS_SCAN_TEST, nullptr, c, 0) != 0; }
bool Expect(TCSSParser* p, uint8_t c) { return TCSSParser_ParseChar(p, TOVA_CSS_SCAN_EXPECT, nullptr, c, 0) != 0; }
void SkipSpace(TCSSParser* p) { TCSSParser_ParseChar(p, TOVA_CSS_SCAN_SKIP, nullptr, 0, kSpace); }
bool IsSpaceByte(uint8_t b) { return (tova_ctype_table[b] & kSpace) != 0; }

// Consumes significant bytes up to (not including) one of `stops`; true when one was reached.
bool SkipTo(TCSSParser* p, const char* stops, bool skip_strings)
{
    uint8_t c = 0;
    while (TCSSParser_NextSignificantChar(p, skip_strings ? tova_true : tova_false, &c)) {
        if (strchr(stops, c)) return true;
        TCSSParser_Advance(p, 1);
    }
    return false;
}

uint32_t OwnerMediaTypes(const TCSSParser* p) { return p->fOwner ? p->fOwner->fMediaTypes : 1u; }
uint32_t OwnerMediaGroups(const TCSSParser* p) { return p->fOwner ? p->fOwner->fMediaGroups : 0x1FFu; }
uint32_t OwnerSettings(const TCSSParser* p) { return p->fOwner ? p->fOwner->fSettings : 0u; }

const TToken* AtRule(int32_t id) { return CSSKeyword_AtRuleById(id); }

// ---- Records ---------------------------------------------------------------------------------

template <typename T>
T Get(TCSSParser* p, tova_pix pix)
{
    T r;
    TCSSDict_Read(TCSSParser_Dict(p), pix, &r, int32_t(sizeof(T)));
    return r;
}
template <typename T>
void Put(TCSSParser* p, tova_pix pix, const T& r)
{
    TCSSDict_Write(TCSSParser_Dict(p), pix, &r, int32_t(sizeof(T)));
}
template <typename T>
tova_pix New(TCSSParser* p, const T& r)
{
    const tova_pix pix = TCSSDict_NewRecord(TCSSParser_Dict(p), int32_t(sizeof(T)));
    if (pix) Put(p, pix, r);
    return pix;
}

void FreeSelector(TCSSParser* p, tova_pix selector)
{
    auto s = Get<TCSSSelector>(p, selector);
    s.fNextSel = 0;
    s.fDeclList = 0;
    Put(p, selector, s);
    TCSSDict_FreeSelectors(TCSSParser_Dict(p), selector);
}

void FreeSelectorGroup(TCSSParser* p, tova_pix group)
{
    while (group) {
        const tova_pix next = Get<TCSSSelector>(p, group).fNextSel;
        FreeSelector(p, group);
        group = next;
    }
}

// ---- Simple selectors -------------------------------------------------------------------------
// Each answers 0 (linked into the compound), -1 (syntax error) or -6 (memory).

struct Counts {
    int32_t fIds;
    int32_t fClasses;
    int32_t fAttrs;
};

int32_t LinkSimple(TCSSParser* p, TCSSPreciseSelectorInfo* info, tova_pix* io_simples, const char* construct)
{
    info->fNextPrecSelInfo = *io_simples;
    const tova_pix pix = New(p, *info);
    if (!pix) {
        Error(p, construct, "no memory");
        return TOVA_E_NOMEM;
    }
    *io_simples = pix;
    return 0;
}

// An id or class selector of the name read, its name stored, linked in.
int32_t LinkNamed(TCSSParser* p, uint32_t type, const TCSSToken* name, tova_pix* io_simples, const char* construct)
{
    TCSSPreciseSelectorInfo info;
    TCSSPreciseSelectorInfo_Init(&info);
    info.fType = type;
    const TFixedString fs = TCSSParser_LexStoreName(p, name, &info.fVal[0], &info.fVal[1]);
    if (!fs) {
        Error(p, construct, "no memory");
        return TOVA_E_NOMEM;
    }
    info.fVal[2] = fs.fId;
    return LinkSimple(p, &info, io_simples, construct);
}

int32_t ParseSelectorId(TCSSParser* p, tova_pix* io_simples, Counts* counts)
{
    TCSSToken name{};
    if (!TCSSParser_LexTokenHash(p, &name)) {
        Error(p, "SelectorId", "no id string");
        return -1;
    }
    TraceText(p, "Selector", "id", name.fText, name.fLength);
    const int32_t r = LinkNamed(p, TOVA_CSS_SEL_ID, &name, io_simples, "SelectorId");
    if (r == 0) ++counts->fIds;
    return r;
}

int32_t ParseSelectorClass(TCSSParser* p, tova_pix* io_simples, Counts* counts)
{
    TCSSToken name{};
    if (!TCSSParser_LexTokenIdent(p, &name)) {
        Error(p, "SelectorClass", "class name is required");
        return -1;
    }
    TraceText(p, "Selector", "class", name.fText, name.fLength);
    const int32_t r = LinkNamed(p, TOVA_CSS_SEL_CLASS, &name, io_simples, "SelectorClass");
    if (r == 0) ++counts->fClasses;
    return r;
}

int32_t ParseSelectorAttr(TCSSParser* p, tova_pix* io_simples, Counts* counts)
{
    SkipSpace(p);
    TCSSToken name{};
    if (!TCSSParser_LexTokenIdent(p, &name)) {
        Error(p, "SelectorAttr", "no attr");
        return -1;
    }
    TraceText(p, "Selector", "attr(name)", name.fText, name.fLength);
    TCSSPreciseSelectorInfo info;
    TCSSPreciseSelectorInfo_Init(&info);
    // The name is copied before the operator is read: a later identifier may reuse the scratch block.
    if (!TCSSParser_LexStoreString(p, &name, &info.fVal[0], &info.fVal[1])) {
        Error(p, "SelectorAttr", "no memory");
        return TOVA_E_NOMEM;
    }
    SkipSpace(p);
    if (TCSSParser_LexChar(p, '=')) {
        info.fType = TOVA_CSS_SEL_ATTR_EQUAL;
        Trace(p, "Selector", "attr(operator =)");
    } else if (TCSSParser_LexPrefix(p, "~=", 2)) {
        info.fType = TOVA_CSS_SEL_ATTR_INCLUDE;
        Trace(p, "Selector", "attr(operator ~=)");
    } else if (TCSSParser_LexPrefix(p, "|=", 2)) {
        info.fType = TOVA_CSS_SEL_ATTR_DASHMATCH;
        Trace(p, "Selector", "attr(operator |=)");
    } else if (TCSSParser_LexChar(p, ']')) {
        info.fType = TOVA_CSS_SEL_ATTR;
        Trace(p, "Selector", "attr(operator none)");
        const int32_t r = LinkSimple(p, &info, io_simples, "SelectorAttr");
        if (r == 0) ++counts->fAttrs;
        return r;
    } else {
        Error(p, "SelectorAttr", "invalid operator");
        return -1;
    }
    SkipSpace(p);
    TCSSToken value{};
    if (TCSSParser_LexTokenIdent(p, &value) || TCSSParser_LexTokenString(p, &value)) {
        TraceText(p, "Selector", "attr(token or string value)", value.fText, value.fLength);
        if (!TCSSParser_LexStoreString(p, &value, &info.fVal[2], &info.fVal[3])) {
            Error(p, "SelectorAttr", "no memory");
            return TOVA_E_NOMEM;
        }
    }
    SkipSpace(p);
    if (!TCSSParser_LexChar(p, ']')) {
        Error(p, "SelectorAttr", "] is required");
        return -1;
    }
    const int32_t r = LinkSimple(p, &info, io_simples, "SelectorAttr");
    if (r == 0) ++counts->fAttrs;
    return r;
}

int32_t ParseSelectorPseudo(TCSSParser* p, tova_pix* io_simples, Counts* counts, bool* out_element)
{
    const bool doubled = TCSSParser_LexChar(p, ':') != 0;
    const TToken* token = TCSSParser_LexKeyword(p, TOVA_CSS_LEX_PSEUDO);
    const auto* entry = reinterpret_cast<const TCSSPseudoEntry*>(token);
    bool accepted = false;
    if (entry) {
        switch (entry->fKind) {
        case TOVA_CSS_PSEUDO_ELEMENT: accepted = true; break;
        case TOVA_CSS_PSEUDO_ELEMENT_ONLY: accepted = doubled; break;
        default: accepted = !doubled; break;
        }
    }
    if (!accepted) {
        Error(p, "SelectorPseudo", "no func, nor indent, unknown pseudo");
        return -1;
    }
    const int32_t id = entry->fToken.fID;
    p->fPseudoMask |= 1u << id;
    if (entry->fKind == TOVA_CSS_PSEUDO_ELEMENT || entry->fKind == TOVA_CSS_PSEUDO_ELEMENT_ONLY) *out_element = true;
    TCSSPreciseSelectorInfo info;
    TCSSPreciseSelectorInfo_Init(&info);
    info.fVal[0] = uint32_t(id);
    if (id == TOVA_CSS_PSEUDO_LANG && TCSSParser_LexChar(p, '(')) {
        TraceText(p, "SelectorPseudo", "pseudo(function name)", "lang", 4);
        info.fType = TOVA_CSS_SEL_PSEUDO_FUNC;
        SkipSpace(p);
        TCSSToken arg{};
        if (!TCSSParser_LexTokenIdent(p, &arg)) {
            Error(p, "SelectorPseudo", "no function argument");
            return -1;
        }
        TraceText(p, "Selector", "pseudo(function args)", arg.fText, arg.fLength);
        if (!TCSSParser_LexStoreString(p, &arg, &info.fVal[2], &info.fVal[3])) {
            Error(p, "SelectorPseudo", "no memory");
            return TOVA_E_NOMEM;
        }
        SkipSpace(p);
        if (!TCSSParser_LexChar(p, ')')) {
            Error(p, "SelectorPseudo", ") is required");
            return -1;
        }
    } else {
        info.fType = TOVA_CSS_SEL_PSEUDO;
        TraceText(p, "SelectorPseudo", "pseudo", CSSToken_PseudoName(entry),
                  int32_t(strlen(CSSToken_PseudoName(entry))));
    }
    const int32_t r = LinkSimple(p, &info, io_simples, "SelectorPseudo");
    if (r == 0) ++counts->fAttrs;
    return r;
}

// ---- Selectors ----------------------------------------------------------------------------------

// The element part of a compound: 1 with a key, 2 universal, 0 omitted, -1 an
// unknown name skipped up to the next "," or "{", -2 a "}" met first.
int32_t ParseElement(TCSSParser* p, uint32_t* out_key, bool* out_named)
{
    *out_key = 0;
    *out_named = false;
    if (Test(p, '*')) {
        TCSSParser_Advance(p, 1);
        Trace(p, "Selector", "selector *");
        return 2;
    }
    TCSSToken name{};
    if (!TCSSParser_LexTokenIdent(p, &name)) {
        Trace(p, "Selector", "no selector");
        return 0;
    }
    const THTMLElementInfo* element = HTMLElement_Find(name.fText, name.fLength);
    const TCSSElementFilterProc filter = p->fClass ? p->fClass->ElementFilter : nullptr;
    if (element && (!filter || filter(p, name.fText, name.fLength))) {
        *out_key = TCSSParser_ElementKey(element->fToken.fID);
        *out_named = true;
        TraceText(p, "Selector", "selector", name.fText, name.fLength);
        return 1;
    }
    Error(p, "Selector", "invalid selector, skip this selector");
    uint8_t c = 0;
    while (TCSSParser_NextSignificantChar(p, tova_false, &c)) {
        if (c == ',' || c == '{') return -1;
        if (c == '}') return -2;
        TCSSParser_Advance(p, 1);
    }
    return -1;
}

int32_t ParseSelector(TCSSParser* p, uint32_t* io_ancestors, tova_pix* out_compounds, uint32_t* out_flags)
{
    int32_t result = 0;
    *out_compounds = 0;
    *out_flags = 0;
    uint32_t remembered = *io_ancestors;
    if (!More(p)) return 0;
    for (;;) {
        uint32_t key = 0;
        bool named = false;
        Counts counts{0, 0, 0};
        int32_t element = ParseElement(p, &key, &named);
        if (element == -2) return -1;
        if (element == -1) {
            result = -1;
            ParseElement(p, &key, &named);
            key = 0;
            named = false;
        }
        tova_pix simples = 0;
        bool pseudo_element = false;
        int32_t simple_count = 0;
        for (;;) {
            uint8_t c = 0;
            if (!TCSSParser_NextSignificantChar(p, tova_false, &c)) break;
            if (c != '#' && c != '.' && c != '[' && c != ':') break;
            const bool after_element = pseudo_element;
            int32_t r;
            if (c == '#') {
                r = ParseSelectorId(p, &simples, &counts);
            } else {
                TCSSParser_Advance(p, 1);
                if (c == '.')
                    r = ParseSelectorClass(p, &simples, &counts);
                else if (c == '[')
                    r = ParseSelectorAttr(p, &simples, &counts);
                else
                    r = ParseSelectorPseudo(p, &simples, &counts, &pseudo_element);
            }
            if (r == TOVA_E_NOMEM) {
                TCSSDict_FreePreciseInfos(TCSSParser_Dict(p), simples);
                TCSSDict_FreePreciseSelectors(TCSSParser_Dict(p), *out_compounds);
                *out_compounds = 0;
                return TOVA_E_NOMEM;
            }
            if (r != 0 || after_element) result = -1;
            if (r == 0) ++simple_count;
        }
        const bool empty = element == 0 && simple_count == 0;
        if (result == 0 && empty) {
            Error(p, "Selector", "no selector, no id, no class, no attr");
            result = -1;
        }
        if (!More(p)) result = -1;
        // The combinator after this compound.
        int32_t combinator = -1;
        const bool space = p->fRest > 0 && IsSpaceByte(uint8_t(p->fCursor[0]));
        if (Test(p, '+')) {
            Expect(p, '+');
            combinator = TOVA_CSS_COMBINATOR_SIBLING;
            Trace(p, "Selector", "combinator '+' ");
        } else if (Test(p, '>')) {
            Expect(p, '>');
            combinator = TOVA_CSS_COMBINATOR_CHILD;
            Trace(p, "Selector", "combinator '>' ");
        } else if (space) {
            combinator = TOVA_CSS_COMBINATOR_DESCENDANT;
            Trace(p, "Selector", "combinator ' ' ");
            SkipSpace(p);
        }
        if (result == 0) {
            TCSSPreciseSelector compound;
            TCSSPreciseSelector_Init(&compound);
            compound.fSelId = key;
            compound.fSelKind = TOVA_CSS_SELKIND_TOKEN;
            compound.fCombinator = uint8_t(combinator < 0 ? 0 : combinator);
            compound.fCompoundFlags = uint16_t((counts.fIds > 0 ? 1 : 0) | (counts.fClasses > 0 ? 2 : 0));
            compound.fPrecSelInfo = simples;
            compound.fNextPrecSel = *out_compounds;
            const tova_pix pix = New(p, compound);
            if (!pix) {
                Error(p, "Selector", "no memory");
                TCSSDict_FreePreciseInfos(TCSSParser_Dict(p), simples);
                TCSSDict_FreePreciseSelectors(TCSSParser_Dict(p), *out_compounds);
                *out_compounds = 0;
                return TOVA_E_NOMEM;
            }
            *out_compounds = pix;
            simples = 0;
            TCSSParser_AddSpecificity(&p->fCurSpecificity, counts.fIds, counts.fClasses + counts.fAttrs,
                                      named ? 1 : 0);
            if (combinator != TOVA_CSS_COMBINATOR_SIBLING) {
                remembered = *io_ancestors;
                if (*io_ancestors != 0xFFFFFFFFu) {
                    const int32_t token = named ? int32_t(key) - 1 : 1;
                    *io_ancestors |= 1u << (token % 32);
                }
            }
        } else {
            TCSSDict_FreePreciseInfos(TCSSParser_Dict(p), simples);
        }
        if (Test(p, ',') || Test(p, '{')) {
            // The subject's own bit never stays.
            *io_ancestors = remembered;
            if (result == 0) *out_flags |= (counts.fIds > 0 ? 1u : 0u) | (counts.fClasses > 0 ? 2u : 0u);
            return result;
        }
        if (combinator < 0) {
            Error(p, "Selector", "multiple selectors without combinator");
            result = -1;
        }
        // Another compound follows, so the dynamic states named so far are an ancestor's (or a sibling's).
        p->fPseudoMask = (p->fPseudoMask & ~TOVA_CSS_STATE_DYNAMIC) |
                         ((p->fPseudoMask & TOVA_CSS_STATE_DYNAMIC) << TOVA_CSS_STATE_ANCESTOR_SHIFT);
        if (!named) *io_ancestors = remembered = 0xFFFFFFFFu;
        if (empty && combinator < 0) TCSSParser_Advance(p, 1);
        *out_flags |= (counts.fIds > 0 ? 4u : 0u) | (counts.fClasses > 0 ? 8u : 0u);
        if (!More(p)) return result;
    }
}

// The selector group before a declaration block: a chain of selector records
// linked through fNextSel, the last read first; 0 when any selector failed.
tova_pix ParseSelectorGroup(TCSSParser* p)
{
    tova_pix group = 0;
    bool failed = false;
    for (;;) {
        TCSSParser_SetOrigin(&p->fCurSpecificity, p->fOrigin);
        p->fPseudoMask = 0;
        uint32_t ancestors = 0, flags = 0;
        tova_pix compounds = 0;
        const int32_t r = ParseSelector(p, &ancestors, &compounds, &flags);
        if (r != 0) {
            failed = true;
            TCSSDict_FreePreciseSelectors(TCSSParser_Dict(p), compounds);
            if (r == TOVA_E_NOMEM) break;
        } else if (compounds) {
            const TCSSSelectorFilterProc filter = p->fClass ? p->fClass->SelectorFilter : nullptr;
            if (filter && !filter(TCSSParser_Dict(p), p->fOrigin, compounds)) {
                TCSSDict_FreePreciseSelectors(TCSSParser_Dict(p), compounds);
                break;
            }
            TCSSSelector s;
            TCSSSelector_Init(&s);
            s.fSpecificity = p->fCurSpecificity;
            s.fPseudo = p->fPseudoMask;
            s.fPedigree = ancestors;
            s.fSelFlags = flags;
            s.fPrecSel = compounds;
            s.fNextSel = group;
            const tova_pix pix = New(p, s);
            if (!pix) {
                Error(p, "Selector", "no memory");
                TCSSDict_FreePreciseSelectors(TCSSParser_Dict(p), compounds);
                failed = true;
                break;
            }
            group = pix;
        }
        if (!Expect(p, ',')) break;
    }
    if (failed) {
        FreeSelectorGroup(p, group);
        group = 0;
    }
    return group;
}

// ---- At-rules -----------------------------------------------------------------------------------

void ParseAtKeyword(TCSSParser* p)
{
    int32_t depth = 0;
    uint8_t c = 0;
    while (TCSSParser_NextSignificantChar(p, tova_true, &c)) {
        TCSSParser_Advance(p, 1);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth > 0 && --depth == 0) return;
        } else if (c == ';' && depth == 0) {
            return;
        }
    }
    Error(p, "AtKeyword", "';' or '}' is required");
}

bool ParseCharset(TCSSParser* p)
{
    if (!TCSSParser_LexAtKeyword(p, AtRule(TOVA_CSS_AT_CHARSET))) return false;
    SkipSpace(p);
    TCSSToken name{};
    if (!TCSSParser_LexTokenString(p, &name)) {
        ParseAtKeyword(p);
        return true;
    }
    TraceText(p, "Charset", "STRING", name.fText, name.fLength);
    if (!Expect(p, ';')) Error(p, "Charset", "string and ';' is required");
    return true;
}

}  // namespace

tova_bool TCSSParser_ParseMediaList(TCSSParser* p, uint8_t terminator, uint32_t* out_mask)
{
    uint32_t mask = 0;
    for (;;) {
        SkipSpace(p);
        if (!More(p) || Test(p, terminator)) break;
        const char* at = p->fCursor;
        TCSSToken name{};
        const bool have_name = TCSSParser_LexTokenIdent(p, &name) != 0;
        const TCSSMediaKeyword* media = have_name ? CSSKeyword_FindMedia(name.fText, name.fLength) : nullptr;
        if (media) {
            mask |= 1u << (media->fToken.fID % 32);
            TraceText(p, "MediaList", "media", at, int32_t(p->fCursor - at));
            SkipSpace(p);
            if (Expect(p, ',')) continue;
            if (!More(p) || Test(p, terminator)) break;
        }
        Error(p, "MediaList", "unknown media type or delimiter should be ','");
        // One token is passed over: the unknown name just read, else one byte.
        if (!have_name || media) TCSSParser_Advance(p, 1);
    }
    *out_mask = mask;
    return More(p) ? tova_true : tova_false;
}

namespace {

// Answers whether a valid list was read; the bits of the types named.
bool ParseMediaList(TCSSParser* p, uint8_t terminator, uint32_t* out_types)
{
    if (CSSLex_OlderValues(p)) return TCSSParser_ParseMediaList(p, terminator, out_types) != 0;
    uint32_t types = 0;
    bool failed = false;
    for (;;) {
        SkipSpace(p);
        if (!More(p)) {
            *out_types = types;
            return !failed;
        }
        TCSSToken name{};
        const char* at = p->fCursor;
        const bool have_name = TCSSParser_LexTokenIdent(p, &name) != 0;
        const TCSSMediaKeyword* media = have_name ? CSSKeyword_FindMedia(name.fText, name.fLength) : nullptr;
        if (!have_name) {
            Error(p, "MediaList", "media type should not be empty");
            failed = true;
        } else if (media) {
            if (Expect(p, ',')) {
                TraceText(p, "MediaList", "media", at, int32_t(p->fCursor - at));
                types |= 1u << media->fToken.fID;
                continue;
            }
            if (Test(p, terminator)) {
                types |= 1u << media->fToken.fID;
                *out_types = types;
                return !failed;
            }
        }
        // Unknown types are passed over to the next ",".
        uint8_t c = 0;
        for (;;) {
            if (!TCSSParser_NextSignificantChar(p, tova_true, &c)) {
                Error(p, "MediaList", "no terminator of media type list");
                *out_types = types;
                return false;
            }
            if (c == terminator) {
                *out_types = types;
                return !failed;
            }
            TCSSParser_Advance(p, 1);
            if (c == ',') break;
        }
    }
}

bool ParseImport(TCSSParser* p, bool request, TCSSSheetSource* sheet)
{
    if (!TCSSParser_LexAtKeyword(p, AtRule(TOVA_CSS_AT_IMPORT))) return false;
    SkipSpace(p);
    TCSSToken url{};
    const int32_t position = p->fTextStart ? int32_t(p->fCursor - p->fTextStart) : 0;
    if (!TCSSParser_LexTokenString(p, &url) && !TCSSParser_LexTokenURL(p, &url)) {
        ParseAtKeyword(p);
        return true;
    }
    TraceText(p, "Import", "STRING|URI", url.fText, url.fLength);
    uint32_t media = 1;
    bool valid = true;
    SkipSpace(p);
    if (!Test(p, ';')) valid = ParseMediaList(p, ';', &media);
    if (request && sheet && valid && p->fOwner && p->fOwner->fRequestImport) {
        const TURLString absolute = TCSSParser_LexURLValue(p, &url);
        // The dictionary keeps the URL; the owner takes its own reference.
        if (absolute)
            p->fOwner->fRequestImport(p->fOwner, position, sheet->fInclusion, absolute, media,
                                      sheet->fInclusionFlags);
    }
    if (!Expect(p, ';')) Error(p, "Import", "';' is required");
    return true;
}

bool ParseStatement(TCSSParser* p, bool apply, TCSSSheetSource* sheet);

bool ParseMedia(TCSSParser* p, bool apply, TCSSSheetSource* sheet)
{
    if (!TCSSParser_LexAtKeyword(p, AtRule(TOVA_CSS_AT_MEDIA))) return false;
    SkipSpace(p);
    p->fFlags &= ~TOVA_CSS_PARSER_ERROR;
    uint32_t types = 0;
    bool valid;
    if (Test(p, '{')) {
        Error(p, "Media", "at least one media type is required");
        valid = false;
    } else {
        valid = ParseMediaList(p, '{', &types);
        if (valid && sheet) sheet->fMediaSeen |= types;
    }
    if (p->fNesting >= TOVA_CSS_MAX_NESTING && Test(p, '{')) {
        // A block nested this deep is passed over whole, without reading its rules.
        ParseAtKeyword(p);
        return true;
    }
    if (!Expect(p, '{')) {
        Error(p, "Media", "'{' is required");
        return false;
    }
    const bool applies = apply && valid && TCSSParser_MediaMatches(p, types);
    ++p->fNesting;
    bool closed = false;
    while (More(p)) {
        if (Expect(p, '}')) {
            closed = true;
            break;
        }
        const int32_t rest = p->fRest;
        ParseStatement(p, applies, sheet);
        if (p->fRest == rest) TCSSParser_Advance(p, 1);
    }
    --p->fNesting;
    if (!closed) Error(p, "Media", "'}' is required");
    return closed;
}

bool ParsePage(TCSSParser* p)
{
    if (!TCSSParser_LexAtKeyword(p, AtRule(TOVA_CSS_AT_PAGE))) return false;
    SkipSpace(p);
    TCSSToken name{};
    if (TCSSParser_LexTokenIdent(p, &name)) TraceText(p, "Page", "IDENT", name.fText, name.fLength);
    uint32_t pseudo = 0;
    if (Expect(p, ':')) {
        const auto* entry = reinterpret_cast<const TCSSPseudoEntry*>(TCSSParser_LexKeyword(p, TOVA_CSS_LEX_PSEUDO));
        if (entry && entry->fKind == TOVA_CSS_PSEUDO_PAGE) {
            Trace(p, "Page", "pseudo");
            pseudo = 1u << entry->fToken.fID;
        } else {
            Error(p, "Page", "pseudo_class (left, right, first) is required");
        }
    }
    TCSSParser_SetOrigin(&p->fCurSpecificity, p->fOrigin);
    p->fPseudoMask = pseudo;
    tova_pix list = 0;
    TCSSParser_ParseDeclarationList(p, &list);
    TCSSParser_FreeDeclList(p, list);
    return true;
}

bool ParseFontFace(TCSSParser* p)
{
    if (!TCSSParser_LexAtKeyword(p, AtRule(TOVA_CSS_AT_FONT_FACE))) return false;
    SkipSpace(p);
    TCSSParser_SetOrigin(&p->fCurSpecificity, p->fOrigin);
    p->fPseudoMask = 0;
    tova_pix list = 0;
    TCSSParser_ParseDeclarationList(p, &list);
    TCSSParser_FreeDeclList(p, list);
    return true;
}

bool ParseAtRule(TCSSParser* p, bool apply, TCSSSheetSource* sheet)
{
    if (ParseCharset(p) || ParseImport(p, false, sheet) || ParseMedia(p, apply, sheet) || ParsePage(p) ||
        ParseFontFace(p))
        return true;
    if (!TCSSParser_LexChar(p, '@')) return false;
    ParseAtKeyword(p);
    return true;
}

// ---- Rulesets --------------------------------------------------------------------------------------

bool ParseRuleset(TCSSParser* p, bool apply)
{
    if (!More(p)) return false;
    p->fFlags &= ~TOVA_CSS_PARSER_ERROR;
    const tova_pix group = ParseSelectorGroup(p);
    tova_pix decls = 0;
    TCSSParser_ParseDeclarationList(p, &decls);
    if (!apply || !group || !decls) {
        FreeSelectorGroup(p, group);
        TCSSParser_FreeDeclList(p, decls);
        return !(p->fFlags & TOVA_CSS_PARSER_ERROR);
    }
    tova_pix previous = 0;
    for (tova_pix s = group; s;) {
        const tova_pix next = Get<TCSSSelector>(p, s).fNextSel;
        auto record = Get<TCSSSelector>(p, s);
        record.fNextSel = 0;
        Put(p, s, record);
        tova_pix list = 0;
        if (TCSSDict_AddRule(TCSSParser_Dict(p), s, decls, previous, &list))
            previous = list;
        else
            FreeSelector(p, s);
        s = next;
    }
    if (!previous) TCSSParser_FreeDeclList(p, decls);
    return true;
}

bool ParseStatement(TCSSParser* p, bool apply, TCSSSheetSource* sheet)
{
    if (Test(p, '@')) return ParseAtRule(p, apply, sheet);
    return ParseRuleset(p, apply);
}

}  // namespace

// ---- Declarations -----------------------------------------------------------------------------------

const TCSSPropertyEntry* TCSSParser_LookupProperty(TCSSParser* parser)
{
    return reinterpret_cast<const TCSSPropertyEntry*>(TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_PROPERTY));
}

void TCSSParser_FreeDeclList(TCSSParser* parser, tova_pix list)
{
    if (!list) return;
    if (TCSSParser_Dict(parser)->fPrivateValues)
        for (tova_pix d = list; d;) {
            const auto decl = Get<TCSSDecl>(parser, d);
            if (!(decl.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) && decl.fValue)
                TCSSDict_FreeValues(TCSSParser_Dict(parser), decl.fValue);
            d = decl.fNextDecl;
        }
    TCSSDict_FreeDecls(TCSSParser_Dict(parser), list);
}

tova_bool TCSSParser_ParseDeclaration(TCSSParser* parser, tova_pix* io_list)
{
    TCSSParser* p = parser;
    const TCSSPropertyLookupProc lookup = p->fClass && p->fClass->PropertyLookup ? p->fClass->PropertyLookup
                                                                                  : TCSSParser_LookupProperty;
    const TCSSPropertyEntry* property = lookup(p);
    bool ok = false;
    if (!property) {
        Error(p, "Declaration", "no property or unknown property");
    } else if (!Expect(p, ':')) {
        Error(p, "Declaration", "No ':'");
    } else {
        const char* name = CSSToken_PropertyName(property);
        const int32_t length = int32_t(strlen(name));
        if (!(property->fMediaGroups & OwnerMediaGroups(p))) {
            TraceText(p, "Declaration", "property cannot be used in this media group", name, length);
        } else if ((p->fPseudoMask & (1u << TOVA_CSS_PSEUDO_FIRST_LINE)) && !(property->fFlags & TOVA_CSSP_FIRST_LINE)) {
            TraceText(p, "Declaration", "property cannot be used in first-line pseudo", name, length);
        } else if ((p->fPseudoMask & (1u << TOVA_CSS_PSEUDO_FIRST_LETTER)) &&
                   !(property->fFlags & TOVA_CSSP_FIRST_LETTER)) {
            TraceText(p, "Declaration", "property cannot be used in first-letter pseudo", name, length);
        } else {
            TraceText(p, "Declaration", "property", name, length);
            const int32_t id = property->fToken.fID;
            TCSSValueParserProc reader =
                p->fClass && p->fClass->fValueParsers && p->fClass->fValueParsers[id] ? p->fClass->fValueParsers[id]
                                                                                      : TCSSParser_ParseGenericProperty;
            if (CSSLex_OlderValues(p)) {
                if (id == TOVA_TKID_CSSP_content) reader = TCSSPropVal_Content;
                if (id == TOVA_TKID_CSSP_cursor) reader = TCSSPropVal_Cursor;
                if (id == TOVA_TKID_CSSP_outline) reader = TCSSPropVal_Outline;
            }
            if (reader(p, id, io_list)) {
                SkipSpace(p);
                return tova_true;
            }
            Error(p, "Declaration", "Prop value parse error");
        }
    }
    SkipTo(p, ";}", true);
    return ok ? tova_true : tova_false;
}

// The BREK08-2nd handsets take no value of these: the declaration is dropped.
tova_bool TCSSPropVal_Content(TCSSParser*, int32_t in_prop_id, tova_pix*)
{
    TOVA_ASSERT_MSG(in_prop_id == TOVA_TKID_CSSP_content, "in_prop_id == TOVA_TKID_CSSP_content");
    return tova_false;
}

tova_bool TCSSPropVal_Cursor(TCSSParser*, int32_t in_prop_id, tova_pix*)
{
    TOVA_ASSERT_MSG(in_prop_id == TOVA_TKID_CSSP_cursor, "in_prop_id == TOVA_TKID_CSSP_cursor");
    return tova_false;
}

tova_bool TCSSPropVal_Outline(TCSSParser*, int32_t in_prop_id, tova_pix*)
{
    TOVA_ASSERT_MSG(in_prop_id == TOVA_TKID_CSSP_outline, "in_prop_id == TOVA_TKID_CSSP_outline");
    return tova_false;
}

void TCSSParser_ParseDeclarationList(TCSSParser* parser, tova_pix* io_list)
{
    if (!Expect(parser, '{')) {
        Error(parser, "DeclarationList", "'{' is required");
        return;
    }
    while (More(parser) && !Test(parser, '}')) {
        if (Expect(parser, ';')) continue;
        const int32_t rest = parser->fRest;
        TCSSParser_ParseDeclaration(parser, io_list);
        if (parser->fRest == rest && !Test(parser, ';') && !Test(parser, '}')) TCSSParser_Advance(parser, 1);
    }
    if (!Expect(parser, '}')) Error(parser, "DeclarationList", "'}' is required");
}

// ---- Sheets -------------------------------------------------------------------------------------------

void TCSSParser_SetText(TCSSParser* parser, const char* text, int32_t length, int32_t charset)
{
    parser->fTextStart = parser->fCursor = text;
    parser->fRest = text ? length : 0;
    parser->fCharset = charset;
}

tova_bool TCSSParser_MediaMatches(const TCSSParser* parser, uint32_t media_types)
{
    const uint32_t document = OwnerMediaTypes(parser);
    return (media_types & document) || (media_types & 1u) || (document & 1u);
}

void TCSSParser_ParseStyleSheet(TCSSParser* parser, TCSSSheetSource* sheet)
{
    TCSSParser* p = parser;
    const bool import_pass = sheet && sheet->fImportPass;
    p->fNesting = 0;
    SkipSpace(p);
    ParseCharset(p);
    for (;;) {
        TCSSParser_LexSkipMarkers(p);
        if (!ParseImport(p, import_pass, sheet)) break;
    }
    if (import_pass) return;
    while (More(p)) {
        const int32_t rest = p->fRest;
        TCSSParser_LexSkipMarkers(p);
        const int32_t before_statement = p->fRest;
        if (ParseStatement(p, true, sheet)) continue;
        Error(p, "StyleSheet", "ruleset, @media, @page, @font_fase is required");
        if (p->fRest == rest || p->fRest == before_statement) {
            uint8_t c = 0;
            while (TCSSParser_NextSignificantChar(p, tova_true, &c)) {
                TCSSParser_Advance(p, 1);
                if (c == ';' || c == '>' || c == '}' || (tova_ctype_table[c] & (TOVA_CTYPE_CNTRL | TOVA_CTYPE_SP)))
                    break;
            }
            if (p->fRest == rest) TCSSParser_Advance(p, 1);
        }
    }
}

void TCSSParser_ParseDocumentSheet(TCSSParser* parser, TCSSSheetSource* sheet)
{
    Notify(parser, TOVA_CSS_NOTIFY_SHEET_BEGIN, uintptr_t(sheet->fText), uintptr_t(sheet->fLength));
    parser->fBaseURL = sheet->fBaseURL;
    parser->fURLCharset = sheet->fURLCharset;
    TCSSParser_SetText(parser, sheet->fText, sheet->fLength, sheet->fCharset);
    parser->fOrigin = TOVA_CSS_STYLE_TYPE_AUTHOR;
    TCSSParser_ParseStyleSheet(parser, sheet);
    TCSSParser_SetText(parser, nullptr, 0, parser->fCharset);
    parser->fURLCharset = TOVA_CHARSET_UNKNOWN;
    parser->fBaseURL = tova_handle_nil;
    TCSSDict_Dump(TCSSParser_Dict(parser), tova_false);
    Notify(parser, TOVA_CSS_NOTIFY_SHEET_END);
}

// ---- Class and life cycle -----------------------------------------------------------------------------

void TCSSParserClass_InitializeForDepot(TCSSParserClass* klass, TCSSPropertyLookupProc lookup)
{
    memset(klass, 0, sizeof(*klass));
    klass->fDictParam = 96;
    klass->fThickWidth = 6;
    klass->fMediumWidth = 4;
    klass->fThinWidth = 2;
    klass->PropertyLookup = lookup ? lookup : TCSSParser_LookupProperty;
    CSSParser_InstallPropValueParsers(klass);
    klass->fStrictLeniency = 0;
    klass->fLenientLeniency = 0x2d;
    klass->fLookupWords[0] = 2;
    klass->fLookupWords[1] = 1;
    klass->fLookupWords[2] = 1;
    klass->fLookupWords[3] = 0;
    klass->RuleFilter = TCSSParserClass_DepotRuleFilter;
}

namespace {

tova_bool ReplaceSheet(TString* slot, const char* text, int32_t length)
{
    TString copy = tova_vhandle_nil;
    if (text) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        copy = String_NewSS(text, length);
        if (!copy) return tova_false;
    }
    if (*slot) tova_std_vhandle_free(*slot);
    *slot = copy;
    return tova_true;
}

void ReadBuiltInSheet(TCSSParser* p, TString sheet, int32_t origin)
{
    if (!sheet) return;
    p->fOrigin = origin;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(sheet));
    TCSSParser_SetText(p, text, TString_Length(sheet), p->fCharset);
    Notify(p, TOVA_CSS_NOTIFY_SHEET_BEGIN, uintptr_t(text), uintptr_t(TString_Length(sheet)));
    // The sheet stays locked while it is read: the reading allocates.
    TCSSParser_ParseStyleSheet(p, nullptr);
    TCSSParser_SetText(p, nullptr, 0, p->fCharset);
    tova_std_vhandle_unlock(sheet);
    Notify(p, TOVA_CSS_NOTIFY_SHEET_END);
}

void CopyClassParams(TCSSParser* p)
{
    const TCSSParserClass* k = p->fClass;
    p->fDictParam = k ? k->fDictParam : 0;
    p->fThickWidth = k ? k->fThickWidth : 6;
    p->fMediumWidth = k ? k->fMediumWidth : 4;
    p->fThinWidth = k ? k->fThinWidth : 2;
}

}  // namespace

tova_bool TCSSParserClass_SetDefaultSheet(TCSSParserClass* klass, const char* text, int32_t length)
{
    return ReplaceSheet(&klass->fDefaultSheet, text, length);
}

tova_bool TCSSParserClass_SetUserSheet(TCSSParserClass* klass, const char* text, int32_t length)
{
    return ReplaceSheet(&klass->fUserSheet, text, length);
}

void TCSSParserClass_FreeSheets(TCSSParserClass* klass)
{
    ReplaceSheet(&klass->fDefaultSheet, nullptr, 0);
    ReplaceSheet(&klass->fUserSheet, nullptr, 0);
}

void TCSSParserClass_SetHooks(TCSSParserClass* klass, TCSSDictPrintProc debug_print, TCSSNotifyProc notify)
{
    klass->DebugPrint = debug_print;
    klass->Notify = notify;
}

void TCSSParserClass_SetDictParams(TCSSParserClass* klass, const uint8_t params[8])
{
    int16_t words[4];
    memcpy(words, params, 8);
    klass->fDictParam = words[0];
    klass->fThickWidth = words[1];
    klass->fMediumWidth = words[2];
    klass->fThinWidth = words[3];
}

tova_bool TCSSParserClass_DepotRuleFilter(TCSSDict* dict, tova_pix decl, uint32_t, TPageOutline*, tova_pix)
{
    const TCSSParser* parser = dict->fOwner;
    const TCSSParserOwner* owner = parser ? parser->fOwner : nullptr;
    if (!owner || owner->fOwnParser != parser) return tova_true;
    TCSSDecl d;
    TCSSDict_Read(dict, decl, &d, int32_t(sizeof(d)));
    const uint32_t origin = (d.fSpecificity >> 24) & 15;
    const bool author = origin == TOVA_CSS_STYLE_TYPE_AUTHOR || origin == TOVA_CSS_STYLE_TYPE_STYLEATTR;
    if (!author) return tova_true;
    if (owner->fSettings & TOVA_CSS_OWNER_AUTHOR_STYLES_OFF) return tova_false;
    if ((owner->fSettings & TOVA_CSS_OWNER_IGNORE_DISPLAY_NONE) && d.fPropId == uint32_t(TOVA_TKID_CSSP_display) &&
        !(d.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) && d.fValue) {
        TCSSValue v;
        TCSSDict_Read(dict, d.fValue, &v, int32_t(sizeof(v)));
        if (v.fTuple.fEnum == TOVA_STYLE_ENUM_NONE) return tova_false;
    }
    return tova_true;
}

void TCSSParser_SelectLeniency(TCSSParser* parser, tova_bool lenient)
{
    const TCSSParserClass* k = parser->fClass;
    if (lenient) {
        parser->fFlags |= TOVA_CSS_PARSER_LENIENT;
        parser->fLeniency = k ? k->fLenientLeniency : 0x2d;
    } else {
        parser->fFlags &= ~TOVA_CSS_PARSER_LENIENT;
        parser->fLeniency = k ? k->fStrictLeniency : 0;
    }
}

tova_bool TCSSParser_Initialize(TCSSParser* parser, const TCSSParserClass* klass, TCSSParserOwner* owner)
{
    memset(parser, 0, sizeof(*parser));
    parser->fURLCharset = TOVA_CHARSET_UNKNOWN;
    parser->fClass = klass;
    parser->fOwner = owner;
    CopyClassParams(parser);
    TCSSParser_SelectLeniency(parser, !(klass && (klass->fClassFlags & TOVA_CSS_CLASS_START_STRICT)));
    Notify(parser, TOVA_CSS_NOTIFY_INITIALIZED);
    if (!TCSSDict_Initialize(&parser->fDict, parser, tova_false)) return tova_false;
    parser->fDict.fPrivateValues = klass && (klass->fClassFlags & TOVA_CSS_CLASS_PRIVATE_VALUES);
    parser->fDict.fDeclFilter = klass ? klass->RuleFilter : nullptr;
    parser->fDebugPrint = klass ? klass->DebugPrint : nullptr;
    parser->fDict.fDictPrint = parser->fDebugPrint;
    return tova_true;
}

void TCSSParser_Finalize(TCSSParser* parser)
{
    TCSSDict_Finalize(&parser->fDict);
    if (parser->fIdentBuf) tova_std_memory_free(parser->fIdentBuf);
    parser->fIdentBuf = nullptr;
    Notify(parser, TOVA_CSS_NOTIFY_FINALIZE);
}

void TCSSParser_BindDictionary(TCSSParser* parser, TCSSDict* dict) { parser->fTarget = dict; }

tova_bool TCSSParser_Restart(TCSSParser* parser)
{
    CopyClassParams(parser);
    if (parser->fIdentBuf) tova_std_memory_free(parser->fIdentBuf);
    parser->fIdentBuf = nullptr;
    parser->fFlags &= ~TOVA_CSS_PARSER_ERROR;
    parser->fBaseURL = tova_handle_nil;
    TCSSParser_SetText(parser, nullptr, 0, 0);
    parser->fOrigin = 0;
    parser->fPseudoMask = 0;
    parser->fCurSpecificity = 0;
    parser->fDeclCount = 0;
    Notify(parser, TOVA_CSS_NOTIFY_RESTARTED);
    TCSSDict_Clear(TCSSParser_Dict(parser));
    return TCSSParser_LoadDefaultSheets(parser);
}

tova_bool TCSSParser_LoadDefaultSheets(TCSSParser* parser)
{
    const TCSSPropertyEntry* color = CSSToken_PropertyById(TOVA_TKID_CSSP_color);
    const int32_t a = HTMLElement_Find("a", 1)->fToken.fID;
    for (const int32_t pseudo : {TOVA_CSS_PSEUDO_LINK, TOVA_CSS_PSEUDO_VISITED}) {
        TCSSPreciseSelectorInfo simple;
        TCSSPreciseSelectorInfo_Init(&simple);
        simple.fType = TOVA_CSS_SEL_PSEUDO;
        simple.fVal[0] = uint32_t(pseudo);
        TStyleTuple blue;
        memset(&blue, 0, sizeof(blue));
        blue.fName = TOVA_STYLE_NAME_COLOR;
        blue.fType = TOVA_STYLE_TUPLE_COLOR;
        blue.fFlag = TOVA_STYLE_COLOR_HEX6;
        blue.fEnum = TOVA_STYLE_ENUM_ANON;
        TStyleTuple_SetWord(&blue, 0, 0x0000FF);
        if (!TCSSParser_AddPresentationalRule(parser, TCSSParser_ElementKey(a), &simple, color, &blue, 0))
            return tova_false;
    }
    const TCSSParserClass* k = parser->fClass;
    const uint32_t settings = OwnerSettings(parser);
    if (k && !(settings & TOVA_CSS_OWNER_NO_DEFAULT_SHEET)) ReadBuiltInSheet(parser, k->fDefaultSheet, 0);
    if (k && !(settings & TOVA_CSS_OWNER_NO_USER_SHEET)) ReadBuiltInSheet(parser, k->fUserSheet, 1);
    return tova_true;
}
