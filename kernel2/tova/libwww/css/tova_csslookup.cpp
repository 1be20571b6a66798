// The cascade lookup of one element and the reader of its result.
#include "tova/libwww/css/tova_csslookup.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/css/tova_cssdict.h"

namespace tova2 {

namespace {

// Finds the declarations that apply to one element and stores them as a shared, ordered result
// that a reader steps through. TCSSParser_LookUp gathers the element's id, class and ancestors
// into a match context, tries the universal rules and those filed under the element, then parses
// the style attribute. Matching selectors feed their declarations to an accumulator, which keeps
// one winner per property and pseudo mask, sorted by rising rank. Shorthand defaults are then
// dropped, declaration handles are replaced by value handles, and the result is interned. The id,
// class and selector text are pointers into locked buffers, so matching must finish before those
// are unlocked.
bool IsWhite(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Narrows the span in place and copies nothing, so the result still points into the caller's
// buffer. A span of white space alone ends with length 0.
void Strip(const char** text, int32_t* length)
{
    while (*length > 0 && IsWhite(uint8_t(**text))) {
        ++*text;
        --*length;
    }
    while (*length > 0 && IsWhite(uint8_t((*text)[*length - 1])))
        --*length;
}

bool HasWhite(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (IsWhite(uint8_t(text[i]))) return true;
    return false;
}

void Message(TCSSDict* dict, const char* format, const char* a, uint32_t b)
{
    if (dict->fMessageProc) dict->fMessageProc(format, a, b);
}

void Progress(TCSSParser* p, int32_t stage, const void* a, const void* b)
{
    if (p->fSettings && p->fSettings->fProgressProc) p->fSettings->fProgressProc(p, stage, a, b);
}

// An attribute of an element by name, ignoring ASCII case, its value read in
// place (the text buffer is locked by the caller's reader).
bool FindAttrIn(TPageOutline* tree, tova_pix list, const char* name, int32_t name_length, const char** out_value,
                int32_t* out_length)
{
    TAttrListReader reader;
    // When Begin fails there is no reader to end; after it succeeds, every path goes through the
    // End below.
    if (!TAttrListReader_Begin(&reader, tree, list)) return false;
    bool found = false;
    const TAttrName* attr = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (!found && TAttrListReader_Next(&reader, &attr, &value, &length)) {
        if (!TAttrName_IsSet(attr)) continue;
        const char* text = nullptr;
        int32_t text_length = 0;
        if (!TAttrName_LockText(attr, &text, &text_length)) continue;
        // The first attribute with the name wins, since the loop stops once found is set, and
        // value and length still hold that attribute's data.
        found = tova_ss_iequal_ss(text, text_length, name, name_length) != 0;
        TAttrName_UnlockText(attr);
    }
    if (found) {
        // The value stays where it is: the caller holds the text buffer locked.
        *out_value = value ? value : "";
        *out_length = value ? length : 0;
    }
    TAttrListReader_End(&reader);
    return found;
}

bool FindAttr(TPageOutline* tree, tova_pix element, const char* name, int32_t name_length, const char** out_value,
              int32_t* out_length)
{
    return FindAttrIn(tree, TPageOutline_AttrListOf(tree, element), name, name_length, out_value, out_length);
}

// Points into the selector-text buffer that LookUp locked. The text is used with the reference's
// length, not up to a NUL.
const char* SelectorText(const TCSSMatchContext* context, const TCSSTextRef& ref)
{
    return context->fSelectorText ? context->fSelectorText + ref.fOffset : "";
}

bool IsElement(TPageOutline* tree, tova_pix item) { return TPageOutline_KindOf(tree, item) == TOVA_OUTLINE_TYPEID_ELEMENT; }

tova_pix PreviousElement(TPageOutline* tree, tova_pix item)
{
    const tova_pix parent = TTree_Parent(&tree->fTree, item);
    // The walk is bounded by the parent's first child, here and in the loop, and so does not
    // depend on what TTree_Prev answers for a first child. Items that are not elements, such as
    // text, are stepped over.
    if (!parent || TTree_FirstChild(&tree->fTree, parent) == item) return tova_pix_nil;
    for (tova_pix p = TTree_Prev(&tree->fTree, item); p; p = TTree_Prev(&tree->fTree, p)) {
        if (IsElement(tree, p)) return p;
        if (TTree_FirstChild(&tree->fTree, parent) == p) break;
    }
    return tova_pix_nil;
}

// The parent an ancestor walk may move to: nil at the tree's root.
tova_pix ParentOf(const TCSSMatchContext* context, tova_pix item)
{
    const tova_pix parent = TTree_Parent(&context->fTree->fTree, item);
    if (!parent || parent == context->fRoot || !IsElement(context->fTree, parent)) return tova_pix_nil;
    return parent;
}

// Id and class in the context describe only the subject. Clearing them together with fOnSubject
// makes MatchSimple read the attributes of the new element. The subject, the ancestor mask and the
// text pointers stay as they are.
void MoveTo(TCSSMatchContext* context, tova_pix element)
{
    context->fElement = element;
    context->fId = context->fClass = nullptr;
    context->fIdLength = context->fClassLength = 0;
    context->fClassWords = tova_false;
    context->fOnSubject = tova_false;
}

bool ElementIdMatches(const TCSSCompound& compound, TPageOutline* tree, tova_pix element)
{
    if (compound.fSelId == TOVA_CSS_ANY_ELEMENT) return true;
    // The id of any other kind is not an HTML element number, so comparing it with a token id
    // would mean nothing.
    if (compound.fKind != TOVA_CSS_SEL_HTML) return false;
    return TOutlineItem_GetHTMLElementInfo(tree, element)->fToken.fID == compound.fSelId;
}

TCSSLookUpEntry* Entries(TCSSAccumulator* accumulator) { return accumulator->fBlock->fEntries; }

// Leaves fValue zero, since a shorthand default carries none. Code that needs the value reads it
// separately, after the defaults are gone.
TCSSDecl ReadDecl(TCSSDict* dict, tova_pix decl)
{
    TCSSDecl d{};
    TVarBag_CopyOut(&dict->fBag, decl, 0, TOVA_CSS_DECL_SIZE_NO_VALUE, &d);
    return d;
}

// Tells whether an existing entry stays in front of a new one: a lower key does, and on equal keys
// the one whose order is not higher.
bool LowerOrSame(const TCSSLookUpEntry& a, uint32_t key, int32_t order)
{
    return a.fKey < key || (a.fKey == key && a.fOrder <= order);
}

}  // namespace

// ---- Keys -----------------------------------------------------------------------------------

uint32_t TCSSLookUp_Key(uint16_t, uint32_t specificity)
{
    // An important declaration already carries its rank in the top nibble
    // (default 3, author 4, user 5): user important over author important over
    // everything normal. Folding the origin into that nibble as well would
    // rank author important above user important.
    return specificity;
}

// ---- Matching -------------------------------------------------------------------------------

tova_bool TCSSLookUp_HasEntry(TCSSDict* dict, const TElementInfo* element)
{
    // A null element asks for the universal rules.
    const int32_t id = element ? element->fToken.fID : TOVA_CSS_ANY_ELEMENT;
    // An element whose own id is the wildcard would find the universal rules again. Answering
    // false keeps LookUp from matching those twice.
    if (element && id == TOVA_CSS_ANY_ELEMENT) return tova_false;
    return TCSSDict_FindRuleEntry(dict, id, TOVA_CSS_SEL_HTML) ? tova_true : tova_false;
}

// Compares a wanted word with the pieces of a value, ignoring case. A '-' separator splits at
// dashes; any other splits at white space. Without all_words only the first piece is tried: "en"
// matches "en-US" there, but "us" does not. With all_words and a space, "b" is found in "a b c" on
// the second round.
tova_bool TCSSLookUp_MatchWord(const char* wanted, int32_t wanted_length, const char* value, int32_t length,
                               uint8_t separator, tova_bool all_words)
{
    const bool dash = separator == '-';
    const char* end = value + length;
    const char* p = value;
    for (;;) {
        const char* cut = p;
        while (cut < end && !(dash ? *cut == '-' : IsWhite(uint8_t(*cut))))
            ++cut;
        const char* piece = p;
        int32_t piece_length = int32_t(cut - p);
        Strip(&piece, &piece_length);
        // An empty piece between two separators is passed over, but one that reaches the end is
        // still compared, so an empty value can be held against an empty wanted word.
        if ((piece_length > 0 || cut == end) && tova_ss_iequal_ss(piece, piece_length, wanted, wanted_length))
            return tova_true;
        if (cut >= end || !all_words) return tova_false;
        p = cut + 1;
    }
}

// All simple selectors of a compound must hold, so the first that fails ends the test. A nil list
// answers true, which is how a bare element name matches.
tova_bool TCSSLookUp_MatchSimple(TCSSDict* dict, tova_pix simple, const TCSSMatchContext* context)
{
    TPageOutline* tree = context->fTree;
    for (tova_pix p = simple; p;) {
        TCSSSimpleSelector s{};
        TVarBag_CopyOut(&dict->fBag, p, 0, sizeof s, &s);
        p = s.fNextPrecSelInfo;
        switch (s.fType) {
        case TOVA_CSS_SIMPLE_PSEUDO: {
            const int32_t id = int32_t(s.fFirst.fOffset);
            // First-child is decided here from the tree, and the page pseudo-classes never fit an
            // element. Other pseudo-classes pass: their bits travel in the selector's mask into
            // the result, where the reader decides whether they apply.
            if (id == TOVA_CSS_PSEUDO_FIRST_CHILD) {
                if (PreviousElement(tree, context->fElement)) return tova_false;
            } else if (id == TOVA_CSS_PSEUDO_FIRST || id == TOVA_CSS_PSEUDO_LEFT || id == TOVA_CSS_PSEUDO_RIGHT) {
                return tova_false;
            }
            break;
        }
        case TOVA_CSS_SIMPLE_PSEUDO_FUNC: return tova_false;
        case TOVA_CSS_SIMPLE_ID: {
            const char* id = context->fId;
            int32_t id_length = context->fIdLength;
            // On the subject the id was already taken from the attribute list given to LookUp,
            // which may replace the element's own, so a missing one means no match and is not
            // looked up again. On any other element it is read and stripped here.
            if (!context->fOnSubject || !id) {
                if (context->fOnSubject || !FindAttr(tree, context->fElement, "id", 2, &id, &id_length))
                    return tova_false;
                Strip(&id, &id_length);
            }
            if (!tova_ss_iequal_ss(id, id_length, SelectorText(context, s.fFirst), int32_t(s.fFirst.fLength)))
                return tova_false;
            break;
        }
        case TOVA_CSS_SIMPLE_ATTR:
        case TOVA_CSS_SIMPLE_ATTR_EQUAL:
        case TOVA_CSS_SIMPLE_ATTR_INCLUDE:
        case TOVA_CSS_SIMPLE_ATTR_DASH: {
            const char* name = SelectorText(context, s.fFirst);
            const int32_t name_length = int32_t(s.fFirst.fLength);
            const bool is_class = tova_ss_iequal_ss(name, name_length, "class", 5) != 0;
            const char* value = nullptr;
            int32_t length = 0;
            bool words = true;
            // The class of the subject also comes from the context, already stripped, along with
            // the note of whether it holds more than one word.
            if (is_class && context->fOnSubject) {
                if (!context->fClass) return tova_false;
                value = context->fClass;
                length = context->fClassLength;
                words = context->fClassWords != 0;
            } else {
                if (!FindAttr(tree, context->fElement, name, name_length, &value, &length)) return tova_false;
                if (is_class || tova_ss_iequal_ss(name, name_length, "id", 2)) {
                    Strip(&value, &length);
                    // Only a class without inner white space lets the word test below become one
                    // plain comparison. Attributes other than class keep the full word search.
                    words = !is_class || HasWhite(value, length);
                }
            }
            const char* wanted = SelectorText(context, s.fSecond);
            const int32_t wanted_length = int32_t(s.fSecond.fLength);
            bool ok = true;
            // A plain attribute test sets no further condition, since finding the attribute was
            // enough.
            if (s.fType == TOVA_CSS_SIMPLE_ATTR_EQUAL)
                ok = tova_ss_iequal_ss(value, length, wanted, wanted_length) != 0;
            else if (s.fType == TOVA_CSS_SIMPLE_ATTR_INCLUDE)
                ok = words ? TCSSLookUp_MatchWord(wanted, wanted_length, value, length, ' ', tova_true) != 0
                           : tova_ss_iequal_ss(value, length, wanted, wanted_length) != 0;
            else if (s.fType == TOVA_CSS_SIMPLE_ATTR_DASH)
                ok = TCSSLookUp_MatchWord(wanted, wanted_length, value, length, '-', tova_false) != 0;
            if (!ok) return tova_false;
            break;
        }
        default: return tova_false;
        }
    }
    return tova_true;
}

tova_bool TCSSLookUp_MatchChain(TCSSDict* dict, tova_pix compound, tova_pix decl_lists, uint32_t pseudo,
                                TCSSAccumulator* accumulator, const TCSSMatchContext* context)
{
    // Works on a copy, because the walk moves to other elements while the caller goes on to use
    // its context for the next selector.
    TCSSMatchContext at = *context;
    // The subject compound fits the element itself or nothing: an ancestor
    // that fits it does not make the element match.
    bool strict = true;
    // The chain starts with the subject compound and runs leftwards. For "div > p em" it holds em,
    // p, div. The element must be an em; then its ancestors are tried upwards until one is a p;
    // then the parent of that p must be a div.
    TCSSCompound c{};
    TVarBag_CopyOut(&dict->fBag, compound, 0, sizeof c, &c);
    for (;;) {
        const bool fits = ElementIdMatches(c, at.fTree, at.fElement) && TCSSLookUp_MatchSimple(dict, c.fPrecSelInfo, &at);
        tova_pix next = at.fElement;
        if (fits) {
            if (!c.fNextPrecSel) break;
            TVarBag_CopyOut(&dict->fBag, c.fNextPrecSel, 0, sizeof c, &c);
            // The combinator read here is that of the compound just loaded and says where to look
            // for it. Sibling and child allow only one candidate, so a miss there is final; a
            // descendant may be sought further up.
            if (c.fCombinator == TOVA_CSS_COMBINATOR_SIBLING) {
                next = PreviousElement(at.fTree, at.fElement);
                strict = true;
            } else {
                next = ParentOf(&at, at.fElement);
                strict = c.fCombinator == TOVA_CSS_COMBINATOR_CHILD;
            }
        } else {
            // A descendant compound that does not fit this ancestor is tried on the next one, with
            // the same compound still loaded, until ParentOf runs out.
            if (strict) return tova_false;
            next = ParentOf(&at, at.fElement);
        }
        if (!next) return tova_false;
        MoveTo(&at, next);
    }
    // Reached only when the whole chain fits. The declarations are credited to the subject, not to
    // the ancestor or sibling where the walk ended.
    for (tova_pix n = decl_lists; n;) {
        TCSSDeclList list{};
        TVarBag_CopyOut(&dict->fBag, n, 0, sizeof list, &list);
        TCSSLookUp_Accumulate(accumulator, dict, list.fDecl, pseudo, context->fTree, context->fSubject);
        n = list.fNextDeclList;
    }
    return tova_true;
}

// Tries the selectors filed under one element id, or under the wildcard for a null element. Cheap
// mask tests come first, so that most of the work of walking a chain is spent on selectors that
// could fit.
void TCSSLookUp_MatchEntry(TCSSDict* dict, const TElementInfo* element, TCSSMatchContext* context,
                           TCSSAccumulator* accumulator)
{
    const int32_t id = element ? element->fToken.fID : TOVA_CSS_ANY_ELEMENT;
    const tova_pix entry = TCSSDict_FindRuleEntry(dict, id, TOVA_CSS_SEL_HTML);
    if (!entry) return;
    uint32_t words = 0;
    if (context->fClass)
        words = 1u << (uint32_t(tova_ss_ihashcode(context->fClass, context->fClassLength)) % 31);
    TCSSRuleEntry e{};
    TVarBag_CopyOut(&dict->fBag, entry, 0, sizeof e, &e);
    for (tova_pix sel = e.fSel; sel;) {
        TCSSSelector s{};
        TVarBag_CopyOut(&dict->fBag, sel, 0, sizeof s, &s);
        sel = s.fNextSel;
        if (s.fClassFilter & 0x7FFFFFFFu) {
            // The mask was made from the whole class text, so it can be compared only when that
            // text is a single word. With several words the selector goes on to the full match.
            if (!context->fClass || (!context->fClassWords && !(s.fClassFilter & words))) continue;
        }
        if ((s.fClassFilter & 0x80000000u) && !context->fId) continue;
        // At least one ancestor bit must be shared. Bits can be shared by different elements, so
        // passing here proves nothing and the chain is still walked.
        if (s.fPedigree && !(s.fPedigree & context->fAncestors)) continue;
        TCSSLookUp_MatchChain(dict, s.fPrecSel, s.fDeclList, s.fPseudo, accumulator, context);
    }
}

// ---- Accumulating ---------------------------------------------------------------------------

void TCSSLookUp_Accumulate(TCSSAccumulator* accumulator, TCSSDict* dict, tova_pix decl_list, uint32_t pseudo,
                           TPageOutline* tree, tova_pix element)
{
    const TCSSMatchFilterProc filter = dict->fSettings ? dict->fSettings->fMatchFilterProc : nullptr;
    // A failed allocation sets fFailed, which also turns later calls for the same element into
    // no-ops.
    for (tova_pix d = decl_list; d && !accumulator->fFailed;) {
        const TCSSDecl decl = ReadDecl(dict, d);
        const tova_pix current = d;
        d = decl.fNextDecl;
        if (filter && !filter(dict, &decl, pseudo, tree, element)) continue;
        // The block is made on the first declaration that passes the filter, so a null block later
        // means that nothing applied.
        if (!accumulator->fBlock) {
            accumulator->fBlock = static_cast<TCSSLookUpResult*>(tova_std_memory_alloc(TOVA_CSS_ACCUMULATOR_BYTES));
            if (!accumulator->fBlock) {
                accumulator->fFailed = tova_true;
                return;
            }
            accumulator->fBlock->fHashNext = 0;
            accumulator->fBlock->fCount = 0;
        }
        TCSSLookUpEntry* entries = Entries(accumulator);
        // A reference into the block, so every change below updates the stored count itself.
        int32_t& count = accumulator->fBlock->fCount;
        const int32_t order = decl.fOrder;
        bool skip = false;
        for (int32_t i = 0; i < count; ++i) {
            // Declarations compete only under the same pseudo mask. A value for one state must not
            // push out the plain value of the property, as the reader picks between them later.
            if (entries[i].fPseudo != pseudo) continue;
            const TCSSDecl old = ReadDecl(dict, entries[i].fDecl);
            if (old.fPropId != decl.fPropId) continue;
            const int32_t old_spec = int32_t(old.fSpecificity);
            const int32_t new_spec = int32_t(decl.fSpecificity);
            // Higher specificity wins, and on a tie the later order. A full tie keeps the entry
            // already there. The loser is removed before the capacity check, so a full block can
            // still have an entry replaced.
            if (old_spec < new_spec || (old_spec == new_spec && old.fOrder < decl.fOrder)) {
                std::memmove(&entries[i], &entries[i + 1], sizeof(TCSSLookUpEntry) * size_t(count - i - 1));
                --count;
            } else {
                skip = true;
            }
            break;
        }
        if (skip) continue;
        // With the block full, the rest of this list is given up, replacements included.
        if (count >= TOVA_CSS_LOOKUP_MAX_ENTRIES) return;
        const uint32_t key = TCSSLookUp_Key(decl.fFlag, decl.fSpecificity);
        // Finds the place from the back, so that entries rise by key and then by order. With
        // (10,1), (20,1), (20,3) stored, a new (20,2) passes over (20,3), stops behind (20,1) and
        // goes in at index 2.
        int32_t at = count;
        while (at > 0 && !LowerOrSame(entries[at - 1], key, order))
            --at;
        std::memmove(&entries[at + 1], &entries[at], sizeof(TCSSLookUpEntry) * size_t(count - at));
        entries[at] = TCSSLookUpEntry{current, pseudo, key, order};
        ++count;
    }
}

// Run once everything has been accumulated. A shorthand's default must first compete, so that it
// can push out a weaker or earlier declaration of its property; taking it out afterwards leaves
// the property unset instead of bringing the old value back. Kept entries move down in place and
// stay sorted.
void TCSSLookUp_DropDefaults(TCSSAccumulator* accumulator, TCSSDict* dict)
{
    if (!accumulator->fBlock) return;
    TCSSLookUpEntry* entries = Entries(accumulator);
    int32_t kept = 0;
    for (int32_t i = 0; i < accumulator->fBlock->fCount; ++i)
        if (!(ReadDecl(dict, entries[i].fDecl).fFlag & TOVA_CSS_DECL_DEFAULT)) entries[kept++] = entries[i];
    accumulator->fBlock->fCount = kept;
}

// ---- The style attribute --------------------------------------------------------------------

tova_pix TCSSParser_ParseStyleAttribute(TCSSParser* parser, TURLString base, TPageOutline* tree, tova_pix element,
                                        tova_pix attributes, TCSSStyleBlocks* out_blocks)
{
    // Cleared before any early return, so the caller can loop over the blocks even when there is
    // no style attribute.
    if (out_blocks) out_blocks->fCount = 0;
    const char* raw = nullptr;
    int32_t raw_length = 0;
    const tova_pix attrs = attributes ? attributes : TPageOutline_AttrListOf(tree, element);
    if (!FindAttrIn(tree, attrs, "style", 5, &raw, &raw_length)) return tova_pix_nil;
    // Decoding yields a separate NUL-terminated text, freed at the end, so the parser does not run
    // over the page's own buffer.
    char* text = WWWUtil_DecodeAttrCS(raw, raw_length, nullptr, tree->fCharSet, tree->fCharSet, 8);
    if (!text) return tova_pix_nil;
    const int32_t length = int32_t(std::strlen(text));

    // The parser is borrowed and may be in the middle of other text, so its position, origin,
    // specificity, pseudo mask, base and character set are saved here and put back after the loop.
    // A return added in between would leave it pointing into freed text.
    const char* saved_start = parser->fTextStart;
    const char* saved_text = parser->fText;
    const int32_t saved_remain = parser->fRemain;
    const int32_t saved_origin = parser->fOrigin;
    const uint32_t saved_specificity = parser->fSpecificity;
    const uint32_t saved_pseudo = parser->fPseudo;
    const TURLString saved_base = parser->fBase;
    const int32_t saved_charset = parser->fCharSet;

    // Ranks a style attribute like one author selector with a single count in the first of the
    // three specificity places.
    const uint32_t base_specificity = TCSSSpecificity_Add(TCSSSpecificity_Init(TOVA_CSS_ORIGIN_AUTHOR), 1, 0, 0);
    parser->fTextStart = parser->fText = text;
    parser->fRemain = length;
    parser->fOrigin = TOVA_CSS_ORIGIN_AUTHOR;
    parser->fSpecificity = base_specificity;
    parser->fPseudo = 0;
    parser->fBase = base;
    parser->fCharSet = tree->fCharSet < 0 ? 0 : tree->fCharSet;
    // Raised only for this parse, and lowered below by the same amount rather than restored, so
    // any counting done meanwhile is kept.
    parser->fDeclCounter += 10000;

    tova_pix list = tova_pix_nil;
    while (parser->fRemain > 0) {
        const char* before = parser->fText;
        TCSSParser_SkipWhite(parser);
        if (parser->fRemain <= 0) break;
        const uint8_t c = TCSSParser_PeekChar(parser);
        // A double quote where a declaration would start ends the parse; what was read before it
        // is kept.
        if (c == '"') break;
        if (c == ';') {
            TCSSParser_AcceptChar(parser, ';');
        } else if (c == '{') {
            // A block's declarations hold only under its pseudo-classes.
            const bool apart = out_blocks && parser->fPseudo && out_blocks->fCount < TOVA_CSS_STYLE_BLOCKS;
            tova_pix block = tova_pix_nil;
            TCSSParser_ParseDeclarationList(parser, apart ? &block : &list);
            // In "color: red; :hover { color: blue }" the red goes to the main list, while the
            // block becomes a list of its own with the mask collected from ":hover". A block with
            // no pseudo-class before it adds to the main list.
            if (apart && block) out_blocks->fBlocks[out_blocks->fCount++] = TCSSStyleBlock{block, parser->fPseudo};
            parser->fSpecificity = base_specificity;
            parser->fPseudo = 0;
        } else if (c == ':') {
            TCSSParser_AcceptChar(parser, ':');
            TCSSSpan name{};
            uint32_t flags = 0;
            if (TCSSParser_LexNameChars(parser, 1, &name, &flags) &&
                (!(flags & 1) || TCSSParser_UnescapedSpan(parser, &name)))
                if (const TCSSPseudoKeyword* pseudo = TCSSPseudo_Find(name.fText, name.fLength)) {
                    // Several pseudo-classes before a block add up, in rank and in the mask. Both
                    // are reset once the block has been read, so they do not spread to what
                    // follows.
                    parser->fSpecificity = TCSSSpecificity_Add(parser->fSpecificity, 0, 1, 0);
                    parser->fPseudo |= 1u << pseudo->fToken.fID;
                }
        } else {
            TCSSParser_ParseDeclaration(parser, &list);
        }
        // Guarantees progress: if nothing was consumed in this round, one character is dropped, so
        // malformed text cannot keep the loop running forever.
        if (parser->fText == before && parser->fRemain > 0) {
            ++parser->fText;
            --parser->fRemain;
        }
    }

    parser->fDeclCounter -= 10000;
    parser->fTextStart = saved_start;
    parser->fText = saved_text;
    parser->fRemain = saved_remain;
    parser->fOrigin = saved_origin;
    parser->fSpecificity = saved_specificity;
    parser->fPseudo = saved_pseudo;
    parser->fBase = saved_base;
    parser->fCharSet = saved_charset;
    tova_std_memory_free(text);

    const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(tree, element);
    Progress(parser, 3, info->fToken.fName, &list);
    return list;
}

// ---- The lookup -----------------------------------------------------------------------------

tova_pix TCSSParser_LookUp(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                           tova_pix attributes)
{
    TCSSDict* dict = &parser->fDict;
    // Only elements have declarations; a text or the root has no result.
    if (!element || TPageOutline_KindOf(tree, element) != TOVA_OUTLINE_TYPEID_ELEMENT) return tova_pix_nil;
    const TElementInfo* info = TOutlineItem_GetHTMLElementInfo(tree, element);
    TCSSMatchContext context{};
    context.fTree = tree;
    context.fRoot = tree->fTree.fRootPix;
    context.fElement = context.fSubject = element;
    context.fOnSubject = tova_true;
    // The item, the page text and the selector text stay locked while the context points into
    // them. The unlocks further down undo this in reverse order.
    TTree_LockItem(&tree->fTree, element);
    context.fText = TPageOutline_LockText(tree);
    context.fSelectorText =
        dict->fSelectorText ? static_cast<const char*>(tova_std_vhandle_lock(dict->fSelectorText)) : nullptr;

    TCSSAccumulator accumulator{};
    // Without rules for this element or for the wildcard, the attribute and ancestor scans are
    // skipped, and only the style attribute can contribute.
    const bool own = info->fToken.fID != TOVA_CSS_ANY_ELEMENT && TCSSLookUp_HasEntry(dict, info);
    if (own || TCSSLookUp_HasEntry(dict, nullptr)) {
        // A list passed in stands in for the element's own attributes.
        const tova_pix list = attributes ? attributes : TPageOutline_AttrListOf(tree, element);
        if (FindAttrIn(tree, list, "id", 2, &context.fId, &context.fIdLength)) Strip(&context.fId, &context.fIdLength);
        if (FindAttrIn(tree, list, "class", 5, &context.fClass, &context.fClassLength)) {
            Strip(&context.fClass, &context.fClassLength);
            context.fClassWords = HasWhite(context.fClass, context.fClassLength) ? tova_true : tova_false;
        }
        // The ancestor mask is built only if the dictionary's flag asks for it, as it costs a walk
        // up to the root.
        if (dict->fFlags & TOVA_CSS_DICT_PEDIGREE)
            for (tova_pix p = ParentOf(&context, element); p; p = ParentOf(&context, p)) {
                const int32_t id = TOutlineItem_GetHTMLElementInfo(tree, p)->fToken.fID;
                // Ids are folded into 32 bits: id 35 sets bit 35 & 31 = 3. Elements with the
                // wildcard id share bit 1.
                context.fAncestors |= id == TOVA_CSS_ANY_ELEMENT ? 2u : 1u << (uint32_t(id) & 31);
            }
        TCSSLookUp_MatchEntry(dict, nullptr, &context, &accumulator);
        if (own) TCSSLookUp_MatchEntry(dict, info, &context, &accumulator);
    }
    tova_pix style_list = tova_pix_nil;
    TCSSStyleBlocks blocks{};
    const uint32_t switches = parser->fOwner ? parser->fOwner->fStyleSwitches : 0;
    if (!(switches & TOVA_CSS_PAGE_IGNORE_STYLE_ATTR)) {
        style_list = TCSSParser_ParseStyleAttribute(parser, base, tree, element, attributes, &blocks);
        TCSSLookUp_Accumulate(&accumulator, dict, style_list, 0, tree, element);
        // Each block is accumulated under its own mask, so it competes only with declarations for
        // the same pseudo-classes.
        for (int32_t i = 0; i < blocks.fCount; ++i)
            TCSSLookUp_Accumulate(&accumulator, dict, blocks.fBlocks[i].fList, blocks.fBlocks[i].fPseudo, tree, element);
    }

    if (context.fSelectorText) tova_std_vhandle_unlock(dict->fSelectorText);
    TPageOutline_UnlockText(tree);
    TTree_UnlockItem(&tree->fTree, element);

    tova_pix result = tova_pix_nil;
    if (accumulator.fBlock) {
        // Must come before the values are read below, since a default declaration has none.
        TCSSLookUp_DropDefaults(&accumulator, dict);
        TCSSLookUpResult* block = accumulator.fBlock;
        if (block->fCount > 0) {
            for (int32_t i = 0; i < block->fCount; ++i) {
                tova_pix value = 0;
                TVarBag_CopyOut(&dict->fBag, block->fEntries[i].fDecl, offsetof(TCSSDecl, fValue), sizeof value,
                                &value);
                // From here on fDecl holds a value handle, which is what the reader expects.
                // Elements with the same values can then share one stored result even if different
                // declarations supplied them.
                block->fEntries[i].fDecl = value;
            }
            tova_bool made = tova_false;
            result = TCSSDict_InternResult(dict, block->fEntries, block->fCount, &made);
            if (made) Progress(parser, 4, &result, nullptr);
        }
        tova_std_memory_free(block);
    }
    Message(dict, "LookUpResult tag = %s pix = %x", info->fToken.fName, result);
    // The style attribute's declarations exist only for this lookup. They can go now, because the
    // entries were switched to value handles; freeing them before that step would leave entries
    // that refer to freed records.
    TCSSDict_FreeDeclarations(dict, style_list);
    for (int32_t i = 0; i < blocks.fCount; ++i)
        TCSSDict_FreeDeclarations(dict, blocks.fBlocks[i].fList);
    return result;
}

// ---- The reader -----------------------------------------------------------------------------

void TCSSLookUpReader_Open(TCSSParser* parser, tova_pix result, uint32_t pseudo, TCSSLookUpReader* reader)
{
    TOVA_ASSERT_MSG(result != tova_pix_nil, "in_pix");
    std::memset(reader, 0, sizeof *reader);
    reader->fDict = &parser->fDict;
    // Bit 0 is always part of the wanted mask, so an entry that carries it is not turned away for
    // that bit.
    reader->fPseudo = pseudo | 1u;
    reader->fResult = result;
    // NextValue steps the index before reading, so the first call lands on entry 0.
    reader->fIndex = -1;
    // With a nil result fLocked stays null, and NextValue and Close then find nothing to do.
    if (result)
        reader->fLocked = static_cast<const TCSSLookUpResult*>(TVarBag_LockItem(&reader->fDict->fBag, result));
}

// Releases a value the caller still holds, in the way it was obtained, then the result itself.
// Tuple pointers from this reader must not be used afterwards.
void TCSSLookUpReader_Close(TCSSLookUpReader* reader)
{
    if (reader->fValue) {
        if (reader->fValueLocked) TCSSLookUpReader_Unlock(reader);
        else TCSSLookUpReader_Unlocate(reader);
    }
    if (reader->fLocked) TVarBag_UnlockItem(&reader->fDict->fBag, reader->fResult);
    reader->fLocked = nullptr;
}

void TCSSLookUpReader_Unlock(TCSSLookUpReader* reader)
{
    if (!reader->fValue) return;
    TVarBag_UnlockItem(&reader->fDict->fBag, reader->fValue);
    reader->fValue = tova_pix_nil;
}

void TCSSLookUpReader_Unlocate(TCSSLookUpReader* reader)
{
    if (!reader->fValue) return;
    TVarBag_Unlocate(&reader->fDict->fBag, reader->fValue);
    reader->fValue = tova_pix_nil;
}

// Answers the next tuple that applies, or null at the end. Entries come in rising rank, so a
// caller that applies each value over the last ends with the winner. The reader remembers just one
// value, so it must be released with Unlock or Unlocate, matching the lock argument, before the
// next call.
const TStyleTuple* TCSSLookUpReader_NextValue(TCSSLookUpReader* reader, tova_bool lock, int32_t origin)
{
    if (!reader->fLocked) return nullptr;
    TVarBag* bag = &reader->fDict->fBag;
    while (++reader->fIndex < reader->fLocked->fCount) {
        const TCSSLookUpEntry& entry = reader->fLocked->fEntries[reader->fIndex];
        // An entry applies when all its pseudo bits are wanted. With a wanted mask of 3, an entry
        // of 2 passes, while one of 6 gives 6 & 3 = 2 and is skipped. An entry with mask 0 applies
        // in any state.
        if ((entry.fPseudo & reader->fPseudo) != entry.fPseudo) continue;
        // Bits 24 to 27 of the key hold the origin; a negative argument takes every origin.
        if (origin >= 0 && int32_t(entry.fKey >> 24 & 0xF) != origin) continue;
        void* located = lock ? TVarBag_LockItem(bag, entry.fDecl) : TVarBag_Locate(bag, entry.fDecl);
        const TStyleTuple* tuple = &static_cast<const TCSSValue*>(located)->fTuple;
        const int32_t name = tuple->fName;
        // The bound on the name protects the fBest array. An entry ranked below one already handed
        // out for its property is let go again, by the call that matches how it was fetched.
        if (name >= TOVA_CSS_READER_PROPERTIES || entry.fKey < reader->fBest[name]) {
            if (lock) TVarBag_UnlockItem(bag, entry.fDecl);
            else TVarBag_Unlocate(bag, entry.fDecl);
            continue;
        }
        reader->fBest[name] = entry.fKey;
        reader->fKey = entry.fKey;
        reader->fValue = entry.fDecl;
        reader->fValueLocked = lock;
        return tuple;
    }
    return nullptr;
}

// Tells whether any entry depends on the given pseudo-class, without opening a reader.
tova_bool TCSSLookUpResult_HasPseudo(TCSSParser* parser, tova_pix result, int32_t pseudo_id)
{
    // An id outside 0 to 31 has no bit in the mask, and shifting by it would be undefined.
    if (!result || pseudo_id < 0 || pseudo_id > 31) return tova_false;
    TVarBag* bag = &parser->fDict.fBag;
    const auto* r = static_cast<const TCSSLookUpResult*>(TVarBag_Locate(bag, result));
    bool found = false;
    for (int32_t i = 0; i < r->fCount && !found; ++i)
        found = (r->fEntries[i].fPseudo >> pseudo_id & 1u) != 0;
    TVarBag_Unlocate(bag, result);
    return found ? tova_true : tova_false;
}

}  // namespace tova2
