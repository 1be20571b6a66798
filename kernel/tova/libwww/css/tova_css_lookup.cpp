// Style-sheet rule lookup: the lookup context, selector matching against the
// document tree, the style attribute, the cascade order, shared results and
// the running lookup.
#include "tova/libwww/css/tova_css_lookup.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_csstext.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_outline.h"

// ---- Lookup context -----------------------------------------------------------------------------------

const uint8_t cTova_CSSOriginToElementStyleOrigin[4] = {TOVA_STYLE_ORIGIN_DEFAULT, TOVA_STYLE_ORIGIN_USER,
                                                        TOVA_STYLE_ORIGIN_AUTHOR, TOVA_STYLE_ORIGIN_STYLE_ATTR};

void TCSSLookupContext_Initialize(TCSSLookupContext* context, TCSSDict* dict)
{
    context->fDict = dict;
    context->fCascade = nullptr;
    context->fWork1 = nullptr;
    context->fWork2 = nullptr;
    context->fChain = nullptr;
}

void TCSSLookupContext_Tidy(TCSSLookupContext* context)
{
    if (!context->fCascade) return;
    TCSSDict* d = context->fDict;
    tova_std_vhandle_unlock(d->fCascade);
    tova_std_vhandle_unlock(d->fWork3);
    tova_std_vhandle_unlock(d->fWork1);
    tova_std_vhandle_unlock(d->fWork2);
}

namespace {

// A style attribute ranks as one id selector of its own origin.
constexpr uint32_t kStyleAttrSpecificity = (uint32_t(TOVA_CSS_STYLE_TYPE_STYLEATTR) << 24) | 0x10000u;

uint8_t StyleNameOf(uint32_t property)
{
    const TCSSPropertyEntry* p = CSSToken_PropertyById(int32_t(property));
    return p ? p->fStyleName : uint8_t(TOVA_STYLE_NAME_ANON);
}

void LockBlocks(TCSSLookupContext* c)
{
    TCSSDict* d = c->fDict;
    c->fCascade = static_cast<TCSSCascade*>(tova_std_vhandle_lock(d->fCascade));
    c->fChain = static_cast<int32_t*>(tova_std_vhandle_lock(d->fWork3));
    c->fWork1 = static_cast<TCSSCascadeEntry*>(tova_std_vhandle_lock(d->fWork1));
    c->fWork2 = static_cast<TCSSCascadeEntry*>(tova_std_vhandle_lock(d->fWork2));
    c->fCascade->fCount = 0;
    c->fCascade->fOriginMask = 0;
    memset(&c->fCascade->fEntries[0], 0, sizeof(TCSSCascadeEntry));
    for (int32_t& i : c->fStartIndex) i = -1;
}

bool Before(const TCSSCascadeEntry& a, const TCSSCascadeEntry& b)
{
    return a.fWeight < b.fWeight || (a.fWeight == b.fWeight && a.fOrder < b.fOrder);
}

}  // namespace

int32_t TCSSLookup_AddDeclarations(TCSSLookupContext* context, tova_pix first, uint32_t origin, int32_t weight,
                                  TPageOutline* tree, tova_pix item)
{
    if (!context->fCascade) LockBlocks(context);
    TCSSDict* dict = context->fDict;
    TCSSCascade* cascade = context->fCascade;
    const int32_t capacity = dict->fWorkEntries;
    for (tova_pix d = first; d;) {
        TCSSDecl decl;
        TCSSDict_Read(dict, d, &decl, int32_t(sizeof(decl)));
        const tova_pix pix = d;
        d = decl.fNextDecl;
        const uint8_t name = StyleNameOf(decl.fPropId);
        if (name >= TOVA_STYLE_NAME_COUNT) continue;
        if (dict->fDeclFilter && !dict->fDeclFilter(dict, pix, origin, tree, item)) continue;
        const int32_t w = weight < 0 ? int32_t(decl.fSpecificity)
                                     : int32_t(uint32_t(weight) | (decl.fSpecificity & 0x70000000u));
        const TCSSCascadeEntry entry{pix, origin, w, decl.fOrder};
        int32_t last = -1;
        bool placed = false;
        for (int32_t i = context->fStartIndex[name]; i >= 0; i = context->fChain[i]) {
            last = i;
            TCSSCascadeEntry& e = cascade->fEntries[i];
            if (e.fOrigin != origin) continue;
            TCSSDecl other;
            TCSSDict_Read(dict, e.fDecl, &other, int32_t(sizeof(other)));
            TOVA_ASSERT_MSG(StyleNameOf(other.fPropId) == name, "an entry on the chain of another style name");
            if (!Before(entry, e)) e = entry;
            placed = true;
            break;
        }
        if (placed) continue;
        if (cascade->fCount >= capacity) return 1;  // a full collector ignores the rest
        const int32_t at = cascade->fCount++;
        cascade->fEntries[at] = entry;
        context->fChain[at] = -1;
        if (last >= 0) {
            context->fChain[last] = at;
        } else {
            TOVA_ASSERT_MSG(context->fStartIndex[name] < 0, "a chain start set twice");
            context->fStartIndex[name] = at;
        }
        cascade->fOriginMask |= origin;
    }
    return 1;
}

void TCSSLookup_SortEntries(TCSSLookupContext* context)
{
    if (!context->fCascade) return;
    TCSSCascade* cascade = context->fCascade;
    const int32_t n = cascade->fCount;
    TCSSCascadeEntry* from = context->fWork1;
    TCSSCascadeEntry* to = context->fWork2;
    memcpy(from, cascade->fEntries, size_t(n) * sizeof(TCSSCascadeEntry));
    // Bottom-up merge: equal entries keep their collection order.
    for (int32_t width = 1; width < n; width *= 2) {
        for (int32_t lo = 0; lo < n; lo += 2 * width) {
            const int32_t mid = lo + width < n ? lo + width : n;
            const int32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            int32_t a = lo, b = mid, o = lo;
            while (a < mid && b < hi) to[o++] = Before(from[b], from[a]) ? from[b++] : from[a++];
            while (a < mid) to[o++] = from[a++];
            while (b < hi) to[o++] = from[b++];
        }
        TCSSCascadeEntry* t = from;
        from = to;
        to = t;
    }
    memcpy(cascade->fEntries, from, size_t(n) * sizeof(TCSSCascadeEntry));
}

// ---- Matching ------------------------------------------------------------------------------------------

namespace {

struct Match {
    TCSSDict* fDict;
    TPageOutline* fTree;
    const char* fContent;  // the tree's content string, locked while rules are matched
    const char* fPool;     // the dictionary's text pool, locked likewise
    bool fFoldNames;       // ids and classes compared ignoring case
    const TCSSParserOwner* fOwner;
    bool fAncestorStates;  // the dynamic states of compounds left of the subject are asked of their elements
};

bool IsElement(TPageOutline* tree, tova_pix item)
{
    const int32_t t = TPageOutline_ItemTypeID(tree, item);
    return t == TOVA_OUTLINE_TYPEID_ELEMENT || t == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

tova_pix ParentElement(TPageOutline* tree, tova_pix item)
{
    const tova_pix parent = TTree_Parent(&tree->fTree, item);
    return parent && IsElement(tree, parent) ? parent : 0;
}

tova_pix PreviousElement(TPageOutline* tree, tova_pix item)
{
    for (tova_pix s = TTree_Prev(&tree->fTree, item); s; s = TTree_Prev(&tree->fTree, s))
        if (IsElement(tree, s)) return s;
    return 0;
}

bool IsPlainAscii(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (uint8_t(text[i]) - 0x20u >= 0x5Fu) return false;
    return true;
}

// An attribute's value in the sheet's set: the set of the tree's texts.
using AttrValue = TOutlineValueText;

// False when the element has no such attribute, or when its value cannot be
// had in the sheet's set (memory ran out): a byte compare across sets never matches soundly.
bool Attribute(const Match& m, tova_pix element, const char* name, int32_t length, AttrValue& out,
               int32_t* out_kind = nullptr)
{
    int32_t offset = 0, value_length = 0;
    const tova_pix attrs = TPageOutline_AttrListPix(m.fTree, element);
    if (!attrs) return false;
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&m.fTree->fTree, element));
    const tova_bool found = TPageOutline_FindAttribute(m.fTree, attrs, name, length, -1, &offset, &value_length, item,
                                                       m.fContent, out_kind);
    TTree_UnlockItem(&m.fTree->fTree, element);
    if (!found) return false;
    return out.ToTexts(m.fTree, offset >= 0 ? m.fContent + offset : "", offset >= 0 ? value_length : 0);
}

bool Equal(const char* a, int32_t a_length, const char* b, int32_t b_length, bool fold)
{
    return fold ? tova_ss_istreq_ss(a, a_length, b, b_length) != 0 : tova_ss_streq_ss(a, a_length, b, b_length) != 0;
}

bool IsWhite(char c) { return (tova_ctype_table[uint8_t(c)] & TOVA_CTYPE_SPACE) != 0; }

// Whether a white-space-separated word of the text equals the word.
bool HasWord(const char* text, int32_t length, const char* word, int32_t word_length, bool fold)
{
    for (int32_t i = 0; i < length;) {
        while (i < length && IsWhite(text[i])) ++i;
        int32_t j = i;
        while (j < length && !IsWhite(text[j])) ++j;
        if (j > i && Equal(text + i, j - i, word, word_length, fold)) return true;
        i = j;
    }
    return false;
}

bool LangMatches(const char* value, int32_t length, const char* x, int32_t x_length)
{
    if (tova_ss_istreq_ss(value, length, x, x_length)) return true;
    return length > x_length && value[x_length] == '-' && tova_ss_iprefix_ss(value, length, x, x_length);
}

bool MatchLang(const Match& m, tova_pix element, const char* x, int32_t x_length)
{
    for (tova_pix e = element; e; e = ParentElement(m.fTree, e)) {
        AttrValue v;
        if (Attribute(m, e, "lang", 4, v)) return LangMatches(v.fText, v.fLength, x, x_length);
    }
    const TFixedString languages = m.fTree->fContentLanguage;
    if (!languages) return false;
    const char* list = static_cast<const char*>(tova_std_handle_lock(languages)) + TOVA_FIXEDSTRING_TEXT;
    const int32_t total = TFixedString_Length(languages);
    bool found = false;
    for (int32_t i = 0; i < total && !found;) {
        int32_t j = i;
        while (j < total && list[j] != ',') ++j;
        const char* item = list + i;
        int32_t n = j - i;
        tova_ss_trim(&item, &n);
        found = n > 0 && LangMatches(item, n, x, x_length);
        i = j + 1;
    }
    tova_std_handle_unlock(languages);
    return found;
}

bool MatchSimple(const Match& m, const TCSSPreciseSelectorInfo& s, tova_pix element, bool subject)
{
    const char* a = m.fPool ? m.fPool + s.fVal[0] : "";
    const int32_t a_length = m.fPool ? int32_t(s.fVal[1]) : 0;
    AttrValue v;
    switch (s.fType) {
    case TOVA_CSS_SEL_NONE:
        return true;
    case TOVA_CSS_SEL_ID:
        return Attribute(m, element, "id", 2, v) && Equal(v.fText, v.fLength, a, a_length, m.fFoldNames);
    case TOVA_CSS_SEL_CLASS:
        return Attribute(m, element, "class", 5, v) && HasWord(v.fText, v.fLength, a, a_length, m.fFoldNames);
    case TOVA_CSS_SEL_ATTR:
        return Attribute(m, element, a, a_length, v);
    case TOVA_CSS_SEL_ATTR_EQUAL:
    case TOVA_CSS_SEL_ATTR_INCLUDE:
    case TOVA_CSS_SEL_ATTR_DASHMATCH: {
        int32_t kind = TOVA_HTML_VALUE_TEXT;
        if (!Attribute(m, element, a, a_length, v, &kind)) return false;
        const char* t = v.fText;
        const int32_t n = v.fLength;
        const bool fold = kind == TOVA_HTML_VALUE_KEYWORD || (kind == TOVA_HTML_VALUE_IDREF && m.fFoldNames);
        const char* w = m.fPool ? m.fPool + s.fVal[2] : "";
        const int32_t w_length = m.fPool ? int32_t(s.fVal[3]) : 0;
        if (s.fType == TOVA_CSS_SEL_ATTR_EQUAL) return Equal(t, n, w, w_length, fold);
        if (s.fType == TOVA_CSS_SEL_ATTR_INCLUDE) return HasWord(t, n, w, w_length, fold);
        return Equal(t, n, w, w_length, fold) ||
               (n > w_length && t[w_length] == '-' && Equal(t, w_length, w, w_length, fold));
    }
    case TOVA_CSS_SEL_PSEUDO:
        switch (int32_t(s.fVal[0])) {
        case TOVA_CSS_PSEUDO_FIRST_CHILD:
            return ParentElement(m.fTree, element) != 0 && PreviousElement(m.fTree, element) == 0;
        case TOVA_CSS_PSEUDO_LINK:
        case TOVA_CSS_PSEUDO_VISITED: {
            const int32_t token = TPageOutline_HTMLToken(m.fTree, element);
            return token < 0 || token == TOVA_HTML_TAG_A;
        }
        case TOVA_CSS_PSEUDO_HOVER:
        case TOVA_CSS_PSEUDO_ACTIVE:
        case TOVA_CSS_PSEUDO_FOCUS:
            // The subject's state is asked of the state the element is styled in when
            // the rule applies; another compound's, of its own element.
            if (subject || !m.fAncestorStates) return true;
            return m.fOwner && m.fOwner->fElementState &&
                   (m.fOwner->fElementState(m.fOwner, m.fTree, element) & (1u << s.fVal[0])) != 0;
        default:
            return subject;
        }
    case TOVA_CSS_SEL_PSEUDO_FUNC:
        return s.fVal[0] == uint32_t(TOVA_CSS_PSEUDO_LANG) && m.fPool &&
               MatchLang(m, element, m.fPool + s.fVal[2], int32_t(s.fVal[3]));
    default:
        TOVA_ASSERT_MSG(false, "unrecognised simple selector type");
        return false;
    }
}

bool MatchCompound(const Match& m, const TCSSPreciseSelector& c, tova_pix element, bool subject)
{
    if (c.fSelId) {
        const int32_t token = TPageOutline_HTMLToken(m.fTree, element);
        if (TCSSParser_ElementKey(token) != c.fSelId) return false;
    }
    for (tova_pix i = c.fPrecSelInfo; i;) {
        TCSSPreciseSelectorInfo s;
        TCSSDict_Read(m.fDict, i, &s, int32_t(sizeof(s)));
        if (!MatchSimple(m, s, element, subject)) return false;
        i = s.fNextPrecSelInfo;
    }
    return true;
}

// A chain is matched right to left without recursion, so that no length of
// selector and no number of siblings can exhaust the stack. Only the latest
// descendant step is ever retried one ancestor higher: when a descendant step
// finds no ancestor for the rest of the chain, every element further up has
// only fewer ancestors to offer (a sibling has the same ones), so the steps to
// its right need not try higher elements. Without this a chain of many
// descendant steps on a deep tree tries every way of placing its compounds on
// the ancestors.
bool MatchChain(const Match& m, tova_pix compound, tova_pix element, bool subject)
{
    tova_pix retry_compound = 0;  // the compound of the latest descendant step
    tova_pix retry_element = 0;   // the ancestor it was tried on last
    for (;;) {
        TCSSPreciseSelector c;
        TCSSDict_Read(m.fDict, compound, &c, int32_t(sizeof(c)));
        tova_pix next = 0;
        if (MatchCompound(m, c, element, subject)) {
            if (!c.fNextPrecSel) return true;
            TCSSPreciseSelector left;
            TCSSDict_Read(m.fDict, c.fNextPrecSel, &left, int32_t(sizeof(left)));
            switch (left.fCombinator) {
            case TOVA_CSS_COMBINATOR_SIBLING:
                next = PreviousElement(m.fTree, element);
                break;
            case TOVA_CSS_COMBINATOR_CHILD:
                next = ParentElement(m.fTree, element);
                if (!next) return false;  // nothing above can offer a parent either
                break;
            default:
                next = ParentElement(m.fTree, element);
                if (!next) return false;
                retry_compound = c.fNextPrecSel;
                retry_element = next;
                break;
            }
        }
        if (next) {
            compound = c.fNextPrecSel;
            element = next;
        } else {
            if (!retry_compound) return false;
            retry_element = ParentElement(m.fTree, retry_element);
            if (!retry_element) return false;
            compound = retry_compound;
            element = retry_element;
        }
        subject = false;
    }
}

// The id/class index: every id or class that a compound left of the subject
// needs must be on one of the element's ancestors. Only descendant and child
// chains are checked; a "+" in the chain leaves the decision to the match.
bool PassesIndexCheck(const Match& m, const TCSSSelector& s, tova_pix element)
{
    if (!(s.fSelFlags & 12u) || !m.fPool) return true;
    TCSSPreciseSelector key;
    TCSSDict_Read(m.fDict, s.fPrecSel, &key, int32_t(sizeof(key)));
    for (tova_pix c = key.fNextPrecSel; c;) {
        TCSSPreciseSelector left;
        TCSSDict_Read(m.fDict, c, &left, int32_t(sizeof(left)));
        if (left.fCombinator == TOVA_CSS_COMBINATOR_SIBLING) return true;
        c = left.fNextPrecSel;
    }
    for (tova_pix c = key.fNextPrecSel; c;) {
        TCSSPreciseSelector left;
        TCSSDict_Read(m.fDict, c, &left, int32_t(sizeof(left)));
        for (tova_pix i = left.fPrecSelInfo; i;) {
            TCSSPreciseSelectorInfo info;
            TCSSDict_Read(m.fDict, i, &info, int32_t(sizeof(info)));
            i = info.fNextPrecSelInfo;
            const bool id = info.fType == TOVA_CSS_SEL_ID;
            if (!id && info.fType != TOVA_CSS_SEL_CLASS) continue;
            if (!(id ? m.fTree->fIdList : m.fTree->fClassList)) continue;  // the tree keeps no index
            // The index holds the page's bytes: a name beyond ASCII is left to the match.
            if (TPageOutline_ValuesInOtherSet(m.fTree) && !IsPlainAscii(m.fPool + info.fVal[0], int32_t(info.fVal[1])))
                continue;
            TOutlineHashTable* table = id ? (m.fFoldNames ? &m.fTree->fIdTableNoCase : &m.fTree->fIdTable)
                                          : (m.fFoldNames ? &m.fTree->fClassTableNoCase : &m.fTree->fClassTable);
            const tova_pix list =
                TPageOutline_FindIdClassList(m.fTree, table, m.fPool + info.fVal[0], int32_t(info.fVal[1]));
            tova_pix found = 0;
            if (!list || !TPageOutline_NextIdClassElement(m.fTree, list, m.fFoldNames ? tova_false : tova_true, 0,
                                                          element, 4, id ? 1u : 4u, 0, &found))
                return false;
        }
        c = left.fNextPrecSel;
    }
    return true;
}

// The cheap filters of an element: its id hash, class bits and ancestor types.
struct ElementKeys {
    bool fHasId;
    uint32_t fIdNibble;
    uint32_t fClassBits;
    uint32_t fAncestors;
};

ElementKeys KeysOf(const Match& m, tova_pix element, bool with_ancestors)
{
    ElementKeys k{false, 0, 0, 0};
    AttrValue id;
    if (Attribute(m, element, "id", 2, id)) {
        k.fHasId = true;
        k.fIdNibble = uint32_t(tova_ss_ihash(id.fText, id.fLength)) & 15u;
    }
    AttrValue classes;
    if (Attribute(m, element, "class", 5, classes)) {
        const char* v = classes.fText;
        const int32_t n = classes.fLength;
        for (int32_t i = 0; i < n;) {
            while (i < n && IsWhite(v[i])) ++i;
            int32_t j = i;
            while (j < n && !IsWhite(v[j])) ++j;
            if (j > i) k.fClassBits |= 1u << (uint32_t(tova_ss_ihash(v + i, j - i)) % 28u);
            i = j;
        }
    }
    if (with_ancestors)
        for (tova_pix a = ParentElement(m.fTree, element); a; a = ParentElement(m.fTree, a)) {
            const int32_t token = TPageOutline_HTMLToken(m.fTree, a);
            if (token >= 0) k.fAncestors |= 1u << (token % 32);
        }
    return k;
}

bool PassesFilters(const Match& m, const TCSSSelector& s, const ElementKeys& k)
{
    if (s.fSelFlags & 1u) {
        if (!k.fHasId || (s.fKeyMask >> 28) != k.fIdNibble) return false;
    }
    if ((s.fSelFlags & 2u) && (s.fKeyMask & 0x0FFFFFFFu & ~k.fClassBits)) return false;
    if (s.fPedigree && (m.fDict->fDictFlags & TOVA_CSS_DICT_HAS_ANCESTORS) && !(s.fPedigree & k.fAncestors))
        return false;
    return true;
}

void CollectBucket(TCSSLookupContext* context, const Match& m, tova_pix entry, tova_pix element,
                   const ElementKeys& keys)
{
    if (!entry) return;
    TCSSRuleEntry r;
    TCSSDict_Read(m.fDict, entry, &r, int32_t(sizeof(r)));
    for (tova_pix sp = r.fSel; sp;) {
        TCSSSelector s;
        TCSSDict_Read(m.fDict, sp, &s, int32_t(sizeof(s)));
        sp = s.fNextSel;
        if (!PassesFilters(m, s, keys) || !PassesIndexCheck(m, s, element) || !MatchChain(m, s.fPrecSel, element, true))
            continue;
        // A rule that names an ancestor's state is kept whether that state holds now or
        // not, so that the element is looked up again when it changes.
        uint32_t needs = s.fPseudo;
        if (needs & TOVA_CSS_STATE_ANCESTOR_DYNAMIC) {
            Match strict = m;
            strict.fAncestorStates = true;
            if (!MatchChain(strict, s.fPrecSel, element, true)) needs |= TOVA_CSS_STATE_BLOCKED;
        }
        for (tova_pix l = s.fDeclList; l;) {
            TCSSDeclList list;
            TCSSDict_Read(m.fDict, l, &list, int32_t(sizeof(list)));
            TCSSLookup_AddDeclarations(context, list.fDecl, needs, int32_t(s.fSpecificity), m.fTree, element);
            l = list.fNextDeclList;
        }
    }
}

tova_pix FindRuleEntry(TCSSDict* dict, uint32_t key)
{
    TCSSRuleEntry probe{key, TOVA_CSS_SELKIND_TOKEN, 0, 0};
    int32_t bucket = 0;
    return tova_pix(THashTable_Find(&dict->fRuleTable, &probe, &bucket));
}

// The value that stands for a shorthand default of a style name: "use the initial value".
tova_pix DefaultValue(TCSSDict* dict, uint8_t name)
{
    TCSSValue v;
    memset(&v, 0, sizeof(v));
    v.fTuple.fName = name;
    v.fTuple.fType = TOVA_STYLE_TUPLE_ENUM;
    v.fTuple.fEnum = TOVA_STYLE_ENUM_UNDEFINED;
    return TCSSDict_InternValue(dict, &v);
}

// The sorted cascade as a shared result; false without memory.
bool StoreResult(TCSSLookupContext* context, tova_pix* out_result)
{
    *out_result = 0;
    if (!context->fCascade) return true;
    TCSSDict* dict = context->fDict;
    TCSSCascade* cascade = context->fCascade;
    // The triples are built in the second work buffer, which the sort no longer needs.
    uint32_t* words = reinterpret_cast<uint32_t*>(context->fWork2);
    int32_t count = 0;
    uint32_t mask = 0;
    for (int32_t i = 0; i < cascade->fCount; ++i) {
        const TCSSCascadeEntry e = cascade->fEntries[i];
        TCSSDecl decl;
        TCSSDict_Read(dict, e.fDecl, &decl, int32_t(sizeof(decl)));
        if (decl.fFlag & 4u) continue;  // deleted
        tova_pix value = decl.fValue;
        if ((decl.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) || !value) {
            value = DefaultValue(dict, StyleNameOf(decl.fPropId));
            if (!value) return false;
        }
        words[3 * count] = value;
        words[3 * count + 1] = e.fOrigin;
        words[3 * count + 2] = uint32_t(e.fWeight);
        mask |= e.fOrigin;
        ++count;
    }
    if (!count) return true;
    *out_result = TCSSDict_InternMatchList(dict, mask, words, count);
    return *out_result != 0;
}

}  // namespace

// ---- The style attribute ---------------------------------------------------------------------------

tova_bool TCSSLookup_ParseStyleAttr(TCSSParser* parser, const char* text, int32_t length, TURLString base,
                                    TCSSLookupContext* context, TPageOutline* tree, tova_pix element,
                                    tova_pix* io_lists, int32_t* io_list_count, int32_t max_lists)
{
    TCSSParser* p = parser;
    const int32_t origin = p->fOrigin;
    const uint32_t specificity = p->fCurSpecificity, pseudo = p->fPseudoMask;
    const TURLString saved_base = p->fBaseURL;
    const char *saved_start = p->fTextStart, *saved_cursor = p->fCursor;
    const int32_t saved_rest = p->fRest;
    p->fBaseURL = base;
    TCSSParser_SetText(p, text, length, p->fCharset);
    p->fOrigin = TOVA_CSS_STYLE_TYPE_STYLEATTR;
    p->fCurSpecificity = kStyleAttrSpecificity;
    p->fPseudoMask = 0;
    // The attribute is read again at every lookup of its element and its
    // declarations live for one lookup: they take no order numbers from the
    // sheets, which would run out on a page that restyles long enough.
    const int32_t decl_count = p->fDeclCount;
    p->fDeclCount += 10000;
    // Plain declarations go to the first list; each block gets one of its own,
    // collected with its state as soon as it is read.
    if (*io_list_count == 0) io_lists[(*io_list_count)++] = 0;
    while (p->fRest > 0) {
        // A comment stands where a space may, and hides no declaration after it.
        TCSSParser_SkipSpace(p);
        if (p->fRest <= 0) break;
        const uint8_t c = uint8_t(p->fCursor[0]);
        const int32_t rest = p->fRest;
        if (c == '"') break;
        if (c == ';' || c == '}') {
            TCSSParser_Advance(p, 1);
            continue;
        }
        if (c == '{') {
            if (*io_list_count < max_lists) {
                tova_pix* list = &io_lists[(*io_list_count)++];
                TCSSParser_ParseDeclarationList(p, list);
                if (context) TCSSLookup_AddDeclarations(context, *list, p->fPseudoMask, -1, tree, element);
            } else {
                // With no list left, the block's declarations would join the
                // plain ones and apply without their state: they are dropped.
                tova_pix dropped = 0;
                TCSSParser_ParseDeclarationList(p, &dropped);
                TCSSParser_FreeDeclList(p, dropped);
            }
            p->fCurSpecificity = kStyleAttrSpecificity;
            p->fPseudoMask = 0;
        } else if (c == ':') {
            TCSSParser_Advance(p, 1);
            const auto* entry =
                reinterpret_cast<const TCSSPseudoEntry*>(TCSSParser_LexKeyword(p, TOVA_CSS_LEX_PSEUDO));
            if (entry) {
                TCSSParser_AddSpecificity(&p->fCurSpecificity, 0, 1, 0);
                p->fPseudoMask |= 1u << entry->fToken.fID;
            }
        } else {
            TCSSParser_ParseDeclaration(p, &io_lists[0]);
        }
        if (p->fRest == rest) TCSSParser_Advance(p, 1);
    }
    p->fDeclCount = decl_count;
    if (p->fClass && p->fClass->Notify)
        p->fClass->Notify(p, TOVA_CSS_NOTIFY_STYLE_ATTRIBUTE, uintptr_t(io_lists[0]), 0);
    p->fOrigin = origin;
    p->fCurSpecificity = specificity;
    p->fPseudoMask = pseudo;
    p->fBaseURL = saved_base;
    p->fTextStart = saved_start;
    p->fCursor = saved_cursor;
    p->fRest = saved_rest;
    return tova_true;
}

int32_t TCSSLookup_StyleAttributeSet(const TCSSParser* parser, const TPageOutline* tree)
{
    const int32_t texts = TPageOutline_TextSet(tree);
    return texts >= 0 ? texts : parser->fCharset;
}

tova_bool TCSSLookup_ReadStyleAttribute(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                                        TCSSLookupContext* context, tova_pix* io_lists, int32_t* io_list_count,
                                        int32_t max_lists)
{
    int32_t offset = 0, length = 0;
    if (!TPageOutline_GetAttribute(tree, element, "style", 5, -1, &offset, &length) || offset < 0 || length <= 0)
        return tova_true;
    // The value is copied out of the tree first: reading it allocates.
    // It is made the sheet's set, as the values that selectors compare, and
    // read in it: the parser holds the set of the sheet it read last.
    const int32_t stored = tree->fCharSet >= 0 ? TPageOutline_ValueSet(tree) : parser->fCharset;
    const int32_t read_in = TCSSLookup_StyleAttributeSet(parser, tree);
    const char* content = TPageOutline_LockContent(tree);
    TString decoded = WWWUtil_DecodeToString(content + offset, length, nullptr, read_in, stored, 11);
    if (!decoded) decoded = String_NewSS(content + offset, length);
    TPageOutline_UnlockContent(tree);
    if (!decoded) return tova_false;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(decoded));
    const int32_t sheet_set = parser->fCharset;
    parser->fCharset = read_in;
    TCSSLookup_ParseStyleAttr(parser, text, TString_Length(decoded), base, context, tree, element, io_lists,
                              io_list_count, max_lists);
    parser->fCharset = sheet_set;
    tova_std_vhandle_unlock(decoded);
    tova_std_vhandle_free(decoded);
    return tova_true;
}

// ---- Looking up an element ---------------------------------------------------------------------------

namespace {

constexpr int32_t kMaxAttrLists = 16;

// The rules of the dictionary that match the element, then its style
// attribute, sorted in cascade order into the context; the attribute's
// declaration lists go to `lists` for the caller to free. False when
// memory ran out.
bool CollectElement(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                    TCSSLookupContext* context, tova_pix (&lists)[kMaxAttrLists], int32_t* list_count)
{
    TCSSDict* dict = TCSSParser_Dict(parser);
    // Matching allocates nothing, so the tree's text and the pool stay locked for it.
    const tova_pix universal = FindRuleEntry(dict, 0);
    const tova_pix own = FindRuleEntry(dict, TCSSParser_ElementKey(TPageOutline_HTMLToken(tree, element)));
    if (universal || own) {
        Match m{dict, tree, TPageOutline_LockContent(tree),
                dict->fStringPool ? static_cast<const char*>(tova_std_vhandle_lock(dict->fStringPool)) : nullptr,
                (parser->fLeniency & TOVA_CSS_LENIENT_FOLD_NAMES) != 0, parser->fOwner, false};
        const ElementKeys keys = KeysOf(m, element, (dict->fDictFlags & TOVA_CSS_DICT_HAS_ANCESTORS) != 0);
        CollectBucket(context, m, universal, element, keys);
        if (own != universal) CollectBucket(context, m, own, element, keys);
        if (m.fPool) tova_std_vhandle_unlock(dict->fStringPool);
        TPageOutline_UnlockContent(tree);
    }
    const TCSSParserOwner* owner = parser->fOwner;
    bool ok = true;
    if (!(owner && (owner->fSettings & TOVA_CSS_OWNER_NO_STYLE_ATTRIBUTES))) {
        ok = TCSSLookup_ReadStyleAttribute(parser, tree, base, element, context, lists, list_count, kMaxAttrLists) != 0;
        if (ok && *list_count > 0) TCSSLookup_AddDeclarations(context, lists[0], 0, -1, tree, element);
    }
    if (ok) TCSSLookup_SortEntries(context);
    return ok;
}

}  // namespace

void TCSSLookup_FollowDocumentMode(TCSSParser* parser, const TPageOutline* tree)
{
    TCSSParser_SelectLeniency(parser, tree && (tree->fFlag & TOVA_OUTLINE_QUIRKSMODE) ? tova_true : tova_false);
}

tova_bool TCSSLookup_LookUpElement(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                                   tova_pix attributes, tova_pix* out_result)
{
    (void)attributes;
    *out_result = 0;
    TCSSLookupContext context;
    TCSSLookupContext_Initialize(&context, TCSSParser_Dict(parser));
    tova_pix lists[kMaxAttrLists] = {};
    int32_t list_count = 0;
    bool ok = CollectElement(parser, tree, base, element, &context, lists, &list_count);
    if (ok) {
        ok = StoreResult(&context, out_result);
        if (ok && *out_result && parser->fClass && parser->fClass->Notify)
            parser->fClass->Notify(parser, TOVA_CSS_NOTIFY_LOOKUP_RESULT, uintptr_t(*out_result), 0);
    }
    TCSSLookupContext_Tidy(&context);
    for (int32_t i = 0; i < list_count; ++i) TCSSParser_FreeDeclList(parser, lists[i]);
    if (!ok) *out_result = 0;
    return ok ? tova_true : tova_false;
}

int32_t TCSSLookup_ElementPropertyText(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                                       int32_t property, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    TCSSLookupContext context;
    TCSSLookupContext_Initialize(&context, TCSSParser_Dict(parser));
    tova_pix lists[kMaxAttrLists] = {};
    int32_t list_count = 0;
    const bool collected = CollectElement(parser, tree, base, element, &context, lists, &list_count);
    if (collected && context.fCascade) {
        // What applies to the element as it stands: rules of its dynamic
        // states, of a link state it is not in, of its generated content, of
        // its first line or letter (they style only that part) or blocked by
        // its ancestors' are left out.
        constexpr uint32_t kNotNow = TOVA_CSS_STATE_DYNAMIC | TOVA_CSS_STATE_ANCESTOR_DYNAMIC | TOVA_CSS_STATE_AFTER |
                                     TOVA_CSS_STATE_BEFORE | (1u << TOVA_CSS_PSEUDO_FIRST_LETTER) |
                                     (1u << TOVA_CSS_PSEUDO_FIRST_LINE) | TOVA_CSS_STATE_BLOCKED;
        constexpr uint32_t kLinkStates = (1u << TOVA_CSS_PSEUDO_LINK) | (1u << TOVA_CSS_PSEUDO_VISITED);
        const TCSSParserOwner* owner = parser->fOwner;
        const uint32_t not_now =
            kNotNow | (owner && owner->fLinkState ? kLinkStates & ~owner->fLinkState(owner, tree, element) : 0u);
        TCSSCascade* cascade = context.fCascade;
        int32_t kept = 0;
        for (int32_t i = 0; i < cascade->fCount; ++i)
            if (!(cascade->fEntries[i].fOrigin & not_now)) cascade->fEntries[kept++] = cascade->fEntries[i];
        cascade->fCount = kept;
        // The page's dictionary has no parser of its own to tell the scale
        // its sizes were read on: the one that read them tells it.
        *out_text = TCSSDict_PropertyText(TCSSParser_Dict(parser), cascade, property,
                                          TCSSParser_LenientFontScale(parser));
    } else if (collected) {
        *out_text = String_NewSS(nullptr, 0);
    }
    TCSSLookupContext_Tidy(&context);
    for (int32_t i = 0; i < list_count; ++i) TCSSParser_FreeDeclList(parser, lists[i]);
    return *out_text ? TOVA_E_OK : TOVA_E_NOMEM;
}

// ---- Running lookup -----------------------------------------------------------------------------------

void TCSSLookup_Begin(TCSSDict* dict, tova_pix result, uint32_t state, TCSSLookup* lookup)
{
    TOVA_ASSERT_MSG(result != 0, "a running lookup needs a result");
    lookup->fDict = dict;
    // First-child and lang are decided while matching.
    lookup->fState = state | 1u | (1u << TOVA_CSS_PSEUDO_LANG);
    lookup->fResult = result;
    lookup->fLocated = nullptr;
    lookup->fCount = 0;
    lookup->fIndex = -1;
    lookup->fValue = 0;
    lookup->fSpecificity = 0;
    memset(lookup->fBest, 0, sizeof(lookup->fBest));
    if (!result) return;
    const auto* head = static_cast<const TCSSMatchListHead*>(TVarBag_LockItem(&dict->fBag, result));
    lookup->fCount = head->fCount;
    lookup->fLocated = reinterpret_cast<const uint32_t*>(head + 1);
}

namespace {

const TStyleTuple* Next(TCSSLookup* lookup, int32_t low, int32_t high, bool whole_byte, int32_t* out_origin)
{
    if (lookup->fValue) TCSSLookup_UnlockDeclaration(lookup);
    const uint32_t state = lookup->fState;
    TOVA_ASSERT_MSG((state & (TOVA_CSS_STATE_AFTER | TOVA_CSS_STATE_BEFORE)) !=
                        (TOVA_CSS_STATE_AFTER | TOVA_CSS_STATE_BEFORE),
                    "before and after at once");
    while (lookup->fLocated && ++lookup->fIndex < lookup->fCount) {
        const uint32_t* w = lookup->fLocated + 3 * lookup->fIndex;
        const uint32_t needs = w[1], spec = w[2];
        if ((state & TOVA_CSS_STATE_BEFORE) && !(needs & TOVA_CSS_STATE_BEFORE)) continue;
        if (!(state & TOVA_CSS_STATE_BEFORE) && (state & TOVA_CSS_STATE_AFTER) && !(needs & TOVA_CSS_STATE_AFTER))
            continue;
        if (needs & ~state & ~TOVA_CSS_STATE_ANCESTOR_DYNAMIC) continue;
        const int32_t top = whole_byte ? int32_t(spec >> 24) : int32_t((spec >> 24) & 15);
        if (whole_byte ? (top < low || top > high) : (low >= 0 && top != low)) continue;
        auto* value = static_cast<TCSSValue*>(TVarBag_LockItem(&lookup->fDict->fBag, w[0]));
        const uint8_t name = value->fTuple.fName;
        if (name < TOVA_STYLE_NAME_COUNT) {
            if (spec < lookup->fBest[name]) {
                TVarBag_UnlockItem(&lookup->fDict->fBag, w[0]);
                continue;
            }
            lookup->fBest[name] = spec;
        }
        lookup->fValue = w[0];
        lookup->fSpecificity = spec;
        if (out_origin) *out_origin = int32_t((spec >> 24) & 15);
        return &value->fTuple;
    }
    return nullptr;
}

}  // namespace

const TStyleTuple* TCSSLookup_NextDeclaration(TCSSLookup* lookup, tova_bool, int32_t origin)
{
    if (origin > 15) origin = 16;  // no origin nibble is above 15: nothing is handed out
    return Next(lookup, origin, origin, false, nullptr);
}

const TStyleTuple* TCSSLookup_NextDeclarationInRange(TCSSLookup* lookup, int32_t low, int32_t high,
                                                     int32_t* out_origin)
{
    return Next(lookup, low, high, true, out_origin);
}

void TCSSLookup_UnlockDeclaration(TCSSLookup* lookup)
{
    if (!lookup->fValue) return;
    TVarBag_UnlockItem(&lookup->fDict->fBag, lookup->fValue);
    lookup->fValue = 0;
}

void TCSSLookup_UnlocateDeclaration(TCSSLookup* lookup) { TCSSLookup_UnlockDeclaration(lookup); }

void TCSSLookup_End(TCSSLookup* lookup)
{
    TCSSLookup_UnlockDeclaration(lookup);
    if (lookup->fLocated) TVarBag_UnlockItem(&lookup->fDict->fBag, lookup->fResult);
    lookup->fLocated = nullptr;
}

namespace {

// A shorthand's left-out part asks for the name's initial value, so it stands in
// for whatever the element held: a built-in value of another tuple size too,
// which the writer would refuse to overwrite in place. A final value stays.
void ApplyValue(TStyleWriter* writer, const TStyleTuple* tuple, uint8_t origin)
{
    const TStyleTuple* held = TStyleWriter_FindTuple(writer, tuple->fName);
    if (held && tuple->fEnum == TOVA_STYLE_ENUM_UNDEFINED && TStyleTuple_Size(held) != TStyleTuple_Size(tuple)) {
        if (held->fFlag & TOVA_STYLE_FLAG_FINAL) return;
        TStyleWriter_RemoveTuple(writer, tuple->fName);
    }
    (void)TStyleWriter_CopyTuple(writer, tuple, origin);
}

}  // namespace

void TCSSLookup_ApplyInRange(TCSSDict* dict, tova_pix result, uint32_t state, TStyleWriter* writer, int32_t low,
                             int32_t high)
{
    if (!result) return;
    TCSSLookup lookup;
    TCSSLookup_Begin(dict, result, state, &lookup);
    int32_t origin = 0;
    while (const TStyleTuple* tuple = TCSSLookup_NextDeclarationInRange(&lookup, low, high, &origin)) {
        TOVA_ASSERT_MSG(origin >= 0 && origin < 4, "a sheet origin of the origin table");
        if (tuple->fName != TOVA_STYLE_NAME_ANON && origin >= 0 && origin < 4)
            ApplyValue(writer, tuple, cTova_CSSOriginToElementStyleOrigin[origin]);
    }
    TCSSLookup_End(&lookup);
}

void TCSSLookup_ApplyOrigin(TCSSDict* dict, tova_pix result, uint32_t state, TStyleWriter* writer, int32_t origin)
{
    if (!result) return;
    TCSSLookup lookup;
    TCSSLookup_Begin(dict, result, state, &lookup);
    while (const TStyleTuple* tuple = TCSSLookup_NextDeclaration(&lookup, tova_true, origin))
        if (tuple->fName != TOVA_STYLE_NAME_ANON) ApplyValue(writer, tuple, writer->fOrigin);
    TCSSLookup_End(&lookup);
}

tova_bool TCSSLookup_HasStateEntry(TCSSDict* dict, tova_pix result, uint32_t mask)
{
    if (!result) return tova_false;
    TCSSMatchListHead head;
    TCSSDict_Read(dict, result, &head, int32_t(sizeof(head)));
    for (int32_t i = 0; i < head.fCount; ++i) {
        uint32_t needs = 0;
        TVarBag_CopyOut(&dict->fBag, result, int32_t(sizeof(head)) + 12 * i + 4, 4, &needs);
        if ((needs & mask) == mask) return tova_true;
    }
    return tova_false;
}

tova_bool TCSSLookup_DependsOnState(TCSSDict* dict, tova_pix result, int32_t state)
{
    if (!result || state < 0 || state > 31) return tova_false;
    TCSSMatchListHead head;
    TCSSDict_Read(dict, result, &head, int32_t(sizeof(head)));
    return (head.fHeader & (1u << state)) ? tova_true : tova_false;
}
