// The style-sheet parser: settings, set-up and tidy, and the recursive-descent
// grammar with its values, colours and recovery.
#include "tova/libwww/css/tova_cssparser.h"

#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/css/tova_css_values.h"
#include "tova/libwww/css/tova_css_reading.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

using namespace css_reading;

namespace {

// Reports a stage to the settings' hook, if one is set. The stages used here are 0 when set-up
// begins, 1 before a sheet's text with its span in `a`, 2 after a sheet or a rule made by AddRule,
// and 5 after tidying.
void Progress(TCSSParser* p, int32_t stage, const void* a, const void* b)
{
    // The hook is read through fSettings at the moment of the call, so the settings object must
    // stay alive for as long as the parser, tidying included.
    if (p->fSettings && p->fSettings->fProgressProc) p->fSettings->fProgressProc(p, stage, a, b);
}

const TToken* At(int32_t id) { return TCSSAtKeyword_ById(id); }

}  // namespace

// ---- Specificity --------------------------------------------------------------------------

uint32_t TCSSSpecificity_Init(int32_t origin) { return uint32_t(origin) << 24; }

// Packs a weight into one integer so that plain comparison orders it: the origin from bit 24, ids
// from bit 16, classes from bit 8, element names from bit 0. One id, two classes and one name add
// 0x10201. Being a sum, it can be called once per compound on a running value, as ParseSelector
// does.
uint32_t TCSSSpecificity_Add(uint32_t specificity, uint32_t ids, uint32_t classes, uint32_t elements)
{
    return specificity + ids * 0x10000u + (classes & 0xFFFFFFu) * 0x100u + elements;
}

// ---- Settings -----------------------------------------------------------------------------

void TCSSParserSettings_Initialize(TCSSParserSettings* settings, uint32_t media_types,
                                   const TToken* (*property_lookup_proc)(TCSSParser*))
{
    // Clearing first makes both sheet handles nil, which SetSheet and Finalize test before they
    // free, and leaves the hooks not set here nil as well.
    std::memset(settings, 0, sizeof *settings);
    TCSSParserSettings_SetMediaTypes(settings, media_types);
    settings->fDPI = 96;
    settings->fThickWidth = 6;
    settings->fMediumWidth = 4;
    settings->fThinWidth = 2;
    settings->fPropertyLookupProc = property_lookup_proc;
}

// Frees the two sheets and sets their handles to nil, so a second call finds nothing to free. The
// settings structure itself belongs to the caller.
void TCSSParserSettings_Finalize(TCSSParserSettings* settings)
{
    if (settings->fDefaultStyleSheet) tova_std_vhandle_free(settings->fDefaultStyleSheet);
    if (settings->fUserStyleSheet) tova_std_vhandle_free(settings->fUserStyleSheet);
    settings->fDefaultStyleSheet = settings->fUserStyleSheet = TString{};
}

// The groups are derived from the types, so a change of media goes through here; writing
// fMediaTypes alone would leave fMediaGroups describing the former types.
void TCSSParserSettings_SetMediaTypes(TCSSParserSettings* settings, uint32_t media_types)
{
    settings->fMediaTypes = media_types;
    settings->fMediaGroups = TCSSMedia_GroupsOfTypes(media_types);
}

namespace {

tova_bool SetSheet(TString* field, const char* text, int32_t length)
{
    // The new string is made before the old one is released, so when memory fails the field still
    // holds the previous sheet.
    const TString s = String_NewSS(text, length);
    if (!s) return tova_false;
    if (*field) tova_std_vhandle_free(*field);
    *field = s;
    return tova_true;
}

}  // namespace

tova_bool TCSSParserSettings_SetDefaultStyleSheet(TCSSParserSettings* settings, const char* text, int32_t length)
{
    return SetSheet(&settings->fDefaultStyleSheet, text, length);
}

tova_bool TCSSParserSettings_SetUserStyleSheet(TCSSParserSettings* settings, const char* text, int32_t length)
{
    return SetSheet(&settings->fUserStyleSheet, text, length);
}

tova_bool TCSSParserSettings_MediaMatches(const TCSSParserSettings* settings, uint32_t media_types)
{
    // Bit 0 on either side matches whatever the other side holds. With settings 0x4, a request of
    // 0x6 matches through bit 2, 0x1 matches through bit 0, and 0x2 does not match.
    return (media_types & settings->fMediaTypes) || (media_types & 1u) || (settings->fMediaTypes & 1u) ? tova_true
                                                                                                       : tova_false;
}

// ---- Set-up, texts and tidy ---------------------------------------------------------------

namespace {

// Points the parser at one text and runs the grammar over it. The text is read in place, so the
// caller keeps it valid until this returns. fOrigin is left as set, so a later AddRule with a
// negative specificity takes the origin of the sheet parsed last.
void ParseSheetText(TCSSParser* parser, const char* text, int32_t length, int32_t origin, int32_t charset,
                    bool dump = false)
{
    const TCSSSpan span{text, length};
    Progress(parser, 1, &span, nullptr);
    parser->fTextStart = parser->fText = text;
    parser->fRemain = length;
    parser->fCharSet = charset;
    parser->fOrigin = origin;
    TCSSParser_ParseStyleSheet(parser);
    // The text belongs to the caller, so the parser lets go of its pointers before the caller can
    // release or unlock it.
    parser->fTextStart = parser->fText = nullptr;
    parser->fRemain = 0;
    if (dump) TCSSDict_Dump(&parser->fDict, tova_false);
    Progress(parser, 2, nullptr, nullptr);
}

// Parses a sheet held in a string handle; a nil handle means no sheet and is skipped. The lock
// spans the whole parse because the grammar works directly on the locked bytes.
void ParseSheetString(TCSSParser* parser, TString sheet, int32_t origin)
{
    if (!sheet) return;
    const int32_t length = TString_Length(sheet);
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(sheet));
    ParseSheetText(parser, text, length, origin, 0);
    tova_std_vhandle_unlock(sheet);
}

}  // namespace

// Builds the dictionary, enters the two built-in link rules, then reads the default and the user
// sheet, in that order. False means the dictionary could not be set up or a built-in rule could
// not be stored; problems in the two sheets are not reported through the result.
tova_bool TCSSParser_Initialize(TCSSParser* parser, const TCSSParserSettings* settings, const TCSSParserOwner* owner)
{
    std::memset(parser, 0, sizeof *parser);
    parser->fSettings = settings;
    parser->fOwner = owner;
    // These measures are copied, so changing them in the settings later does not reach this
    // parser. The media types, by contrast, are read from the settings during parsing.
    parser->fDPI = settings->fDPI;
    parser->fThickWidth = settings->fThickWidth;
    parser->fMediumWidth = settings->fMediumWidth;
    parser->fThinWidth = settings->fThinWidth;
    const bool xml = owner && owner->fXML;
    // The XML mode lives in the error flags beside the syntax bit, and ParseSelector reads it from
    // there. Code that resets errors must therefore clear the syntax bit alone; zeroing the word
    // would turn an XML parser into an HTML one.
    if (xml) parser->fErrorFlags |= TOVA_CSS_ERROR_XML;
    Progress(parser, 0, nullptr, nullptr);
    if (!TCSSDict_Setup(&parser->fDict, settings, xml ? tova_true : tova_false)) return tova_false;
    const TElementInfo* a = xml ? nullptr : HTMLElementInfo_Find("a", 1);
    // In an XML document, or when the table has no such element, the link rules are filed under
    // any element, and their pseudo-class alone decides what they fit.
    const int32_t a_id = a ? a->fToken.fID : TOVA_CSS_ANY_ELEMENT;
    const TToken* color = TCSSTables_Lookup(TOVA_CSS_LEX_PROPERTY, "color", 5);
    for (int32_t pseudo : {int32_t(TOVA_CSS_PSEUDO_LINK), int32_t(TOVA_CSS_PSEUDO_VISITED)}) {
        TCSSSimpleSelector simple{};
        simple.fType = TOVA_CSS_SIMPLE_PSEUDO;
        simple.fFirst.fOffset = uint32_t(pseudo);
        TStyleTuple value{};
        value.fType = TOVA_STYLE_TUPLE_COLOR;
        value.fEnum = TOVA_STYLE_ENUM_ANON;
        value.uObject.fInteger = 0x0000FF;
        // An explicit weight of 0 puts no origin, id, class or name into the key, where a negative
        // argument would have had the weight computed.
        if (!TCSSParser_AddRule(parser, a_id, &simple, color->fID, &value, 0)) {
            TCSSDict_Tidy(&parser->fDict);
            return tova_false;
        }
    }
    const uint32_t switches = owner ? owner->fStyleSwitches : 0;
    // The page's owner can switch off either sheet separately; without an owner the switches are 0
    // and both are read.
    if (!(switches & TOVA_CSS_PAGE_IGNORE_DEFAULT))
        ParseSheetString(parser, settings->fDefaultStyleSheet, TOVA_CSS_ORIGIN_DEFAULT);
    if (!(switches & TOVA_CSS_PAGE_IGNORE_USER))
        ParseSheetString(parser, settings->fUserStyleSheet, TOVA_CSS_ORIGIN_USER);
    return tova_true;
}

// Parses a sheet of the page itself under the author origin. It needs an initialized parser and
// can be called once for each sheet, adding to the same dictionary; this path also dumps the
// dictionary afterwards.
void TCSSParser_ParseText(TCSSParser* parser, TURLString base, const TCSSSpan* span, int32_t charset)
{
    parser->fBase = base;
    ParseSheetText(parser, span->fText, span->fLength, TOVA_CSS_ORIGIN_AUTHOR, charset, true);
}

// Releases what the parser gathered: the dictionary and the buffer for unescaped text. The
// settings and the owner are not touched.
void TCSSParser_Tidy(TCSSParser* parser)
{
    TCSSDict_Tidy(&parser->fDict);
    if (parser->fEscapedText) tova_std_memory_free(parser->fEscapedText);
    parser->fEscapedText = nullptr;
    Progress(parser, 5, nullptr, nullptr);
}

// Has the signature of the settings' property lookup hook, so it can be handed to
// TCSSParserSettings_Initialize as that hook.
const TToken* TCSSParser_LookupProperty(TCSSParser* parser) { return TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_PROPERTY); }

// Enters a rule of one compound and one declaration without going through text. The declaration is
// built first, then the simple selector, compound and selector records, and finally all are handed
// to the dictionary. A failure on the way releases what was allocated and returns false.
tova_bool TCSSParser_AddRule(TCSSParser* parser, int32_t element_id, const TCSSSimpleSelector* simple,
                             int32_t property_id, const TStyleTuple* value, int32_t specificity)
{
    uint32_t weight = uint32_t(specificity);
    // A negative specificity asks for a computed weight: the current origin, plus one id or one
    // class for the simple selector, plus one if an element is named. A class test on a named
    // element gives 0x101 above the origin.
    if (specificity < 0) {
        weight = TCSSSpecificity_Init(parser->fOrigin);
        const bool id = simple && simple->fType == TOVA_CSS_SIMPLE_ID;
        weight = TCSSSpecificity_Add(weight, id ? 1 : 0, simple && !id ? 1 : 0, element_id != TOVA_CSS_ANY_ELEMENT ? 1 : 0);
    }
    parser->fSpecificity = weight;
    parser->fPseudo = 0;
    // The mask has one bit per pseudo-class, taken from the id that a pseudo selector carries in
    // fFirst.fOffset. An id of 3 gives 0x8; other simple selectors leave the mask 0, which means
    // no condition.
    if (simple && (simple->fType == TOVA_CSS_SIMPLE_PSEUDO || simple->fType == TOVA_CSS_SIMPLE_PSEUDO_FUNC))
        parser->fPseudo = 1u << simple->fFirst.fOffset;

    TCSSDecl decl{};
    TStyleTuple tuple{};
    TCSSDecl_Init(&decl, property_id);
    TCSSValue_Init(&decl, &tuple);
    std::memcpy(&tuple, value, sizeof tuple);
    // The value was given by the caller, so the declaration must not carry the mark of a default
    // one.
    decl.fFlag &= uint16_t(~TOVA_CSS_DECL_DEFAULT);
    tova_pix list = 0;
    if (!TCSSParser_ParseAllocDecl(parser, &decl, &tuple, &list) || !list) return tova_false;
    int16_t order = 0;
    TVarBag_CopyOut(&parser->fDict.fBag, list, offsetof(TCSSDecl, fOrder), sizeof order, &order);
    // Moves the source order to the low end, an order of 3 becoming -32764. Lookup results are
    // sorted by key and then by order, so at equal weight such a rule comes before declarations
    // with ordinary orders and loses to them.
    order = int16_t(order - 32767);
    TVarBag_CopyIn(&parser->fDict.fBag, list, offsetof(TCSSDecl, fOrder), sizeof order, &order);

    TCSSDict* dict = &parser->fDict;
    // The three records are allocated before any is filled, so one test covers all three failures
    // and no half-linked selector has to be taken apart.
    const tova_pix simple_item = simple ? TCSSDict_Alloc(dict, sizeof(TCSSSimpleSelector)) : 0;
    const tova_pix compound = TCSSDict_Alloc(dict, sizeof(TCSSCompound));
    const tova_pix selector = TCSSDict_Alloc(dict, sizeof(TCSSSelector));
    if ((simple && !simple_item) || !compound || !selector) {
        TCSSDict_Free(dict, simple_item);
        TCSSDict_Free(dict, compound);
        TCSSDict_Free(dict, selector);
        TCSSDict_FreeDeclarations(dict, list);
        return tova_false;
    }
    if (simple) {
        TCSSSimpleSelector s = *simple;
        // The caller's copy may hold any link; the stored one is the sole item of its list and
        // must end it.
        s.fNextPrecSelInfo = 0;
        TVarBag_CopyIn(&dict->fBag, simple_item, 0, sizeof s, &s);
    }
    const TCSSCompound c{element_id, TOVA_CSS_SEL_HTML, TOVA_CSS_COMBINATOR_DESCENDANT, simple_item, 0};
    TVarBag_CopyIn(&dict->fBag, compound, 0, sizeof c, &c);
    TCSSSelector sel{};
    sel.fSpecificity = weight;
    sel.fPseudo = parser->fPseudo;
    sel.fPrecSel = compound;
    TVarBag_CopyIn(&dict->fBag, selector, 0, sizeof sel, &sel);
    // Until this succeeds the selector and the list still belong to this function. From the
    // selector record, FreeSelectors is given the whole chain to release, so the parts are not
    // freed one by one here.
    if (!TCSSDict_AddRule(parser, selector, list, element_id, TOVA_CSS_SEL_HTML)) {
        TCSSDict_FreeSelectors(dict, selector);
        TCSSDict_FreeDeclarations(dict, list);
        return tova_false;
    }
    Progress(parser, 2, nullptr, nullptr);
    return tova_true;
}

// ---- Style sheet and at-rules -------------------------------------------------------------

tova_bool TCSSParser_ParseStyleSheet(TCSSParser* parser)
{
    TCSSParser_SkipWhite(parser);
    TCSSParser_ParseCharset(parser);
    // Leading imports are taken in a row, with markup delimiters skipped before each. The loop
    // ends at the first thing that is not a complete import.
    do {
        TCSSParser_SkipMarkupDelimiters(parser);
    } while (TCSSParser_ParseImport(parser));
    while (AnyLeft(parser)) {
        // The mark is taken before the delimiters are skipped, so that skipping them counts as
        // progress too.
        const Mark start = Save(parser);
        TCSSParser_SkipMarkupDelimiters(parser);
        if (!AnyLeft(parser)) break;
        // The first parser that succeeds ends the round. One that fails after reading part of its
        // rule does not go back, so the next one tries from where it stopped.
        if (TCSSParser_ParseMedia(parser) || TCSSParser_ParsePage(parser) || TCSSParser_ParseFontFace(parser) ||
            TCSSParser_ParseRuleset(parser, tova_false) || TCSSParser_ParseImport(parser))
            continue;
        TCSSParser_ParseError(parser, "StyleSheet", "ruleset, @media, @page, @font_fase is required");
        // If a failed attempt still read something, the new position gets a fresh try; the
        // skipping below is for a position where nothing could be read.
        if (Moved(parser, start)) continue;
        while (parser->fRemain > 0) {
            TCSSParser_ParseChar(parser, TOVA_CSS_CHAR_PEEK, nullptr, 0, 0);
            if (parser->fRemain <= 0) break;
            const uint8_t b = uint8_t(*parser->fText);
            parser->fText++;
            parser->fRemain--;
            // Skipping stops just after a byte that may separate two constructs. From "%%; p {}"
            // the loop drops "%%;" and the next round starts at the space before p.
            if (b == ';' || b == '>' || b == '}' || TCSSClass_Is(b, TOVA_CSS_CLASS_SPACE | TOVA_CSS_CLASS_CONTROL)) break;
        }
        // Each round has to use up at least one byte, or the outer loop would never end.
        if (!Moved(parser, start) && parser->fRemain > 0) {
            parser->fText++;
            parser->fRemain--;
        }
    }
    return tova_true;
}

tova_bool TCSSParser_ParseCharset(TCSSParser* parser)
{
    if (!TCSSParser_LexAtKeyword(parser, At(TOVA_CSS_AT_CHARSET))) return tova_false;
    TCSSParser_SkipWhite(parser);
    TCSSSpan name{};
    if (!TCSSParser_LexTokenString(parser, &name) || !Accept(parser, ';')) {
        TCSSParser_ParseError(parser, "Charset", "string and ';' is required");
        return tova_false;
    }
    return tova_true;
}

// Reads an import, its target being a quoted string or a URL token, with an optional media list. A
// missing ';' is reported but still gives true, so the run of leading imports goes on. A bad
// target gives false with the keyword already consumed.
tova_bool TCSSParser_ParseImport(TCSSParser* parser)
{
    if (!TCSSParser_LexAtKeyword(parser, At(TOVA_CSS_AT_IMPORT))) return tova_false;
    TCSSParser_SkipWhite(parser);
    TCSSSpan target{};
    const uint8_t c = TCSSParser_PeekChar(parser);
    if (!((c == '"' || c == '\'') ? TCSSParser_LexTokenString(parser, &target)
                                   : TCSSParser_LexTokenURL(parser, &target)))
        return tova_false;
    TCSSParser_SkipWhite(parser);
    tova_bool applies = tova_false;
    TCSSParser_ParseMediaList(parser, ';', &applies);
    // The imported sheet is not fetched.
    if (!Accept(parser, ';')) TCSSParser_ParseError(parser, "Import", "';' is required");
    return tova_true;
}

// Reads media types separated by commas up to, but not including, the terminator, which the caller
// accepts. The result says whether a type was named, and `out_applies` whether at least one of
// them fits the settings.
tova_bool TCSSParser_ParseMediaList(TCSSParser* parser, uint8_t terminator, tova_bool* out_applies)
{
    *out_applies = tova_false;
    // An empty list gives false with `out_applies` false. ParseImport ignores that result, while
    // ParseMedia reports it as an error.
    if (Look(parser, terminator)) return tova_false;
    bool any = false;
    while (AnyLeft(parser)) {
        TCSSParser_SkipWhite(parser);
        const TToken* type = TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_MEDIA);
        if (type) {
            any = true;
            // A type's id is its bit number in the settings' mask. With a mask of 0x4, the type of
            // id 2 applies and that of id 1 does not; id 0, or bit 0 in the mask, fits everything.
            // One fitting type is enough, and later ones do not undo it.
            if ((parser->fSettings->fMediaTypes >> type->fID & 1u) || (parser->fSettings->fMediaTypes & 1u) ||
                type->fID == 0)
                *out_applies = tova_true;
            if (Accept(parser, ',')) continue;
            if (Look(parser, terminator)) return tova_true;
        }
        TCSSParser_ParseError(parser, "MediaList", "unknown media type or delimiter should be ','");
        if (parser->fRemain > 0) {
            parser->fText++;
            parser->fRemain--;
        }
    }
    return any ? tova_true : tova_false;
}

// Reads a media block with its rulesets. False means that the keyword is absent or that the
// block's own syntax, its list or braces, was at fault; rulesets already stored from the block
// stay in the dictionary.
tova_bool TCSSParser_ParseMedia(TCSSParser* parser)
{
    if (!TCSSParser_LexAtKeyword(parser, At(TOVA_CSS_AT_MEDIA))) return tova_false;
    TCSSParser_SkipWhite(parser);
    // The syntax bit doubles as this function's result, so an error left from an earlier rule must
    // be cleared before the list is read.
    parser->fErrorFlags &= ~TOVA_CSS_ERROR_SYNTAX;
    tova_bool applies = tova_false;
    if (!TCSSParser_ParseMediaList(parser, '{', &applies))
        TCSSParser_ParseError(parser, "Media", "at least one media type is required");
    if (!Accept(parser, '{')) {
        TCSSParser_ParseError(parser, "Media", "'{' is required");
    } else {
        const uint32_t before = parser->fErrorFlags;
        // In a block for other media the rulesets are still parsed, so that the matching '}' is
        // found, but they are told not to store. The loop also ends at a ruleset that fails, and
        // the '}' test then decides about the block.
        while (AnyLeft(parser) && !Look(parser, '}') && TCSSParser_ParseRuleset(parser, applies ? tova_false : tova_true)) {
        }
        // A ruleset's own errors do not fail the block: each ruleset clears the bit.
        parser->fErrorFlags = (parser->fErrorFlags & ~TOVA_CSS_ERROR_SYNTAX) | (before & TOVA_CSS_ERROR_SYNTAX);
        if (!Accept(parser, '}')) TCSSParser_ParseError(parser, "Media", "'}' is required");
    }
    return (parser->fErrorFlags & TOVA_CSS_ERROR_SYNTAX) ? tova_false : tova_true;
}

namespace {

// Reads a declaration block only to get past it: the list is built as for a ruleset and then
// freed, so nothing reaches the dictionary.
void ParseDiscardedBlock(TCSSParser* parser)
{
    tova_pix list = 0;
    TCSSParser_ParseDeclarationList(parser, &list);
    TCSSDict_FreeDeclarations(&parser->fDict, list);
}

}  // namespace

tova_bool TCSSParser_ParsePage(TCSSParser* parser)
{
    if (!TCSSParser_LexAtKeyword(parser, At(TOVA_CSS_AT_PAGE))) return tova_false;
    TCSSParser_SkipWhite(parser);
    // Declarations are parsed against the parser's current weight and pseudo mask. Both are reset
    // here so that the block does not inherit those of the selector read last.
    parser->fSpecificity = TCSSSpecificity_Init(parser->fOrigin);
    parser->fPseudo = 0;
    TCSSSpan name{};
    uint32_t flags = 0;
    if (TCSSParser_LexNameChars(parser, 1, &name, &flags)) TCSSParser_TraceSpan(parser, "Page", "IDENT", &name);
    if (TCSSParser_AcceptChar(parser, ':')) {
        // The cast relies on the pseudo-class table's records beginning with their token. The
        // lookup covers the whole table, so the kind test below is needed to refuse pseudo-classes
        // that do not belong to pages.
        const auto* pseudo = reinterpret_cast<const TCSSPseudoKeyword*>(TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_PSEUDO));
        if (pseudo && pseudo->fKind == 2) parser->fPseudo = 1u << pseudo->fToken.fID;
        else TCSSParser_ParseError(parser, "Page", "pseudo_class (left, right, first) is required");
    }
    TCSSParser_SkipWhite(parser);
    ParseDiscardedBlock(parser);
    parser->fPseudo = 0;
    return tova_true;
}

// Like a page rule, the block is parsed under a bare origin weight and then discarded; once the
// keyword is seen the result is true whatever the block holds.
tova_bool TCSSParser_ParseFontFace(TCSSParser* parser)
{
    if (!TCSSParser_LexAtKeyword(parser, At(TOVA_CSS_AT_FONT_FACE))) return tova_false;
    TCSSParser_SkipWhite(parser);
    parser->fSpecificity = TCSSSpecificity_Init(parser->fOrigin);
    parser->fPseudo = 0;
    ParseDiscardedBlock(parser);
    return tova_true;
}

// ---- Rulesets and selectors ---------------------------------------------------------------

tova_bool TCSSParser_ParseRuleset(TCSSParser* parser, tova_bool do_not_store)
{
    if (!AnyLeft(parser)) return tova_false;
    parser->fErrorFlags &= ~TOVA_CSS_ERROR_SYNTAX;
    TCSSDict* dict = &parser->fDict;
    const tova_pix selectors = TCSSParser_ParseSelectorList(parser);
    tova_pix decls = 0;
    // The block is read even when no selector survived, because this is what moves the parser past
    // it to the next rule.
    TCSSParser_ParseDeclarationList(parser, &decls);
    // Without storing, true means just that no syntax error was met. A rule with an empty block,
    // or one in a block for other media, thus counts as read and the caller goes on.
    if (do_not_store || !selectors || !decls) {
        TCSSDict_FreeSelectors(dict, selectors);
        TCSSDict_FreeDeclarations(dict, decls);
        return (parser->fErrorFlags & TOVA_CSS_ERROR_SYNTAX) ? tova_false : tova_true;
    }
    bool added = false;
    for (tova_pix s = selectors; s;) {
        TCSSSelector record{};
        TVarBag_CopyOut(&dict->fBag, s, 0, sizeof record, &record);
        TCSSCompound subject{};
        // The chain starts at its rightmost compound, so the first record is the subject. Its
        // element and kind choose the dictionary entry: "div p" is filed under p.
        TVarBag_CopyOut(&dict->fBag, record.fPrecSel, 0, sizeof subject, &subject);
        // The link is saved and cleared before the selector is handed over. Otherwise freeing a
        // refused selector would take the rest of the list with it, and an accepted one would
        // still be tied to its neighbours.
        const tova_pix next = record.fNextSel;
        record.fNextSel = 0;
        TVarBag_CopyIn(&dict->fBag, s, 0, sizeof record, &record);
        if (TCSSDict_AddRule(parser, s, decls, subject.fSelId, subject.fKind)) added = true;
        else TCSSDict_FreeSelectors(dict, s);
        s = next;
    }
    if (!added) TCSSDict_FreeDeclarations(dict, decls);
    return tova_true;
}

// Parses selectors separated by commas and puts each at the head of the list, so "h1, h2" comes
// back as h2, h1. Nil means that none could be kept.
tova_pix TCSSParser_ParseSelectorList(TCSSParser* parser)
{
    TCSSDict* dict = &parser->fDict;
    tova_pix list = 0;
    do {
        // ParseSelector adds to the weight and mask held in the parser, so both start afresh for
        // each selector; otherwise h2 in "#x, h2" would inherit the weight of the id.
        parser->fSpecificity = TCSSSpecificity_Init(parser->fOrigin);
        parser->fPseudo = 0;
        uint32_t pedigree = 0;
        const tova_pix chain = TCSSParser_ParseSelector(parser, &pedigree);
        // In this loop `continue` goes to the comma test, so a bad selector is dropped alone and
        // the ones after the comma are still read.
        if (!chain) continue;
        const TCSSSelectorFilterProc filter = parser->fSettings->fSelectorFilterProc;
        const tova_pix record = filter && !filter(dict, parser->fOrigin, chain) ? 0 : TCSSDict_Alloc(dict, sizeof(TCSSSelector));
        if (!record) {
            // No selector record refers to the chain yet, so it has to be freed directly.
            TCSSDict_FreeCompounds(dict, chain);
            break;
        }
        TCSSSelector s{};
        s.fSpecificity = parser->fSpecificity;
        s.fPseudo = parser->fPseudo;
        s.fPedigree = pedigree;
        s.fPrecSel = chain;
        s.fNextSel = list;
        TVarBag_CopyIn(&dict->fBag, record, 0, sizeof s, &s);
        list = record;
    } while (Accept(parser, ','));
    return list;
}

namespace {

// Puts a simple selector at the head of a compound's list; false when memory fails.
bool PushSimple(TCSSParser* parser, const TCSSSimpleSelector& simple, tova_pix* io_head)
{
    // The old head is written into the new item as its link, so the list runs backwards: ".a.b" is
    // stored as b, a. On failure the head is unchanged and the caller's list stays whole.
    const tova_pix item = TCSSDict_Alloc(&parser->fDict, sizeof(TCSSSimpleSelector));
    if (!item) return false;
    TCSSSimpleSelector s = simple;
    s.fNextPrecSelInfo = *io_head;
    TVarBag_CopyIn(&parser->fDict.fBag, item, 0, sizeof s, &s);
    *io_head = item;
    return true;
}

bool StoreText(TCSSParser* parser, const TCSSSpan& span, TCSSTextRef* out)
{
    return TCSSParser_SpanToSelectorText(parser, &span, out) != 0;
}

}  // namespace

tova_bool TCSSParser_ParseSelectorId(TCSSParser* parser, tova_pix* io_simple)
{
    TCSSSpan span{};
    if (!TCSSParser_LexTokenHash(parser, &span)) {
        TCSSParser_ParseError(parser, "SelectorId", "no id string");
        return tova_false;
    }
    TCSSSimpleSelector s{};
    s.fType = TOVA_CSS_SIMPLE_ID;
    if (!StoreText(parser, span, &s.fFirst) || !PushSimple(parser, s, io_simple)) {
        TCSSParser_ParseError(parser, "SelectorId", "no memory");
        return tova_false;
    }
    return tova_true;
}

// A class is stored as an attribute test on "class" that looks for one whole word, so ".note"
// becomes the same record as "[class~=note]" and matching needs no separate case.
tova_bool TCSSParser_ParseSelectorClass(TCSSParser* parser, tova_pix* io_simple)
{
    TCSSParser_AcceptChar(parser, '.');
    TCSSSpan span{};
    uint32_t flags = 0;
    // Bit 0 of the flags says that the name contains escapes. The span then still shows the raw
    // source text and must be unescaped before it is stored or compared.
    if (!TCSSParser_LexNameChars(parser, 1, &span, &flags) || ((flags & 1) && !TCSSParser_UnescapedSpan(parser, &span))) {
        TCSSParser_ParseError(parser, "SelectorClass", "class name is required");
        return tova_false;
    }
    TCSSSimpleSelector s{};
    s.fType = TOVA_CSS_SIMPLE_ATTR_INCLUDE;
    const TCSSSpan name{"class", 5};
    if (!StoreText(parser, name, &s.fFirst) || !StoreText(parser, span, &s.fSecond) || !PushSimple(parser, s, io_simple)) {
        TCSSParser_ParseError(parser, "SelectorClass", "no memory");
        return tova_false;
    }
    return tova_true;
}

// Reads the four attribute forms: presence alone, '=', '~=' and '|='. The simple selector is
// pushed once the closing bracket has been seen, so a broken form adds nothing to the compound.
tova_bool TCSSParser_ParseSelectorAttr(TCSSParser* parser, tova_pix* io_simple)
{
    TCSSParser_AcceptChar(parser, '[');
    TCSSParser_SkipWhite(parser);
    TCSSSpan name{};
    uint32_t flags = 0;
    if (!TCSSParser_LexNameChars(parser, 1, &name, &flags) || ((flags & 1) && !TCSSParser_UnescapedSpan(parser, &name))) {
        TCSSParser_ParseError(parser, "SelectorAttr", "no attr");
        return tova_false;
    }
    TCSSSimpleSelector s{};
    if (!StoreText(parser, name, &s.fFirst)) {
        TCSSParser_ParseError(parser, "SelectorAttr", "no memory");
        return tova_false;
    }
    TCSSParser_SkipWhite(parser);
    if (TCSSParser_AcceptChar(parser, ']')) {
        s.fType = TOVA_CSS_SIMPLE_ATTR;
    } else {
        if (TCSSParser_AcceptChar(parser, '=')) {
            s.fType = TOVA_CSS_SIMPLE_ATTR_EQUAL;
            TCSSParser_Trace(parser, "SelectorAttr", "attr(operator =)");
        } else if (TCSSParser_LexMatchText(parser, "~=", 2, tova_true)) {
            s.fType = TOVA_CSS_SIMPLE_ATTR_INCLUDE;
        } else if (TCSSParser_LexMatchText(parser, "|=", 2, tova_true)) {
            s.fType = TOVA_CSS_SIMPLE_ATTR_DASH;
        } else {
            TCSSParser_ParseError(parser, "SelectorAttr", "invalid operator");
            return tova_false;
        }
        TCSSParser_SkipWhite(parser);
        TCSSSpan value{};
        const uint8_t q = TCSSParser_PeekChar(parser);
        const bool quoted = q == '"' || q == '\'';
        // A quoted value is read as a string; without quotes it must be an identifier, so
        // "[type=text]" is accepted.
        if (!(quoted ? TCSSParser_LexTokenString(parser, &value) : TCSSParser_LexIdent(parser, &value))) {
            TCSSParser_ParseError(parser, "SelectorAttr", "] is required");
            return tova_false;
        }
        if (!StoreText(parser, value, &s.fSecond)) {
            TCSSParser_ParseError(parser, "SelectorAttr", "no memory");
            return tova_false;
        }
        TCSSParser_SkipWhite(parser);
        if (!TCSSParser_AcceptChar(parser, ']')) {
            TCSSParser_ParseError(parser, "SelectorAttr", "] is required");
            return tova_false;
        }
    }
    if (!PushSimple(parser, s, io_simple)) {
        TCSSParser_ParseError(parser, "SelectorAttr", "no memory");
        return tova_false;
    }
    return tova_true;
}

// Reads a pseudo-class, records it as a simple selector and adds its bit to the selector's mask.
// An unknown name fails the whole selector.
tova_bool TCSSParser_ParseSelectorPseudo(TCSSParser* parser, tova_pix* io_simple)
{
    TCSSParser_AcceptChar(parser, ':');
    TCSSSpan name{};
    uint32_t flags = 0;
    const TCSSPseudoKeyword* pseudo = nullptr;
    if (TCSSParser_LexNameChars(parser, 1, &name, &flags) && (!(flags & 1) || TCSSParser_UnescapedSpan(parser, &name)))
        pseudo = TCSSPseudo_Find(name.fText, name.fLength);
    if (!pseudo) {
        TCSSParser_ParseError(parser, "SelectorPseudo", "no func, nor indent, unknown pseudo");
        return tova_false;
    }
    // The bits add up over the selector, whichever compound they stand in: "a:link:hover" sets
    // both, and so does "a:link b:hover". The shift needs ids below 32.
    parser->fPseudo |= 1u << pseudo->fToken.fID;
    TCSSSimpleSelector s{};
    s.fType = TOVA_CSS_SIMPLE_PSEUDO;
    s.fFirst.fOffset = uint32_t(pseudo->fToken.fID);
    // Only the language pseudo-class takes an argument, which must be an identifier. Without the
    // bracket it is kept as a plain pseudo-class.
    if (pseudo->fToken.fID == TOVA_CSS_PSEUDO_LANG && TCSSParser_AcceptChar(parser, '(')) {
        s.fType = TOVA_CSS_SIMPLE_PSEUDO_FUNC;
        TCSSParser_SkipWhite(parser);
        TCSSSpan arg{};
        if (!TCSSParser_LexIdent(parser, &arg)) {
            TCSSParser_ParseError(parser, "SelectorPseudo", "no function argument");
            return tova_false;
        }
        if (!StoreText(parser, arg, &s.fSecond)) {
            TCSSParser_ParseError(parser, "SelectorPseudo", "no memory");
            return tova_false;
        }
        TCSSParser_SkipWhite(parser);
        if (!TCSSParser_AcceptChar(parser, ')')) {
            TCSSParser_ParseError(parser, "SelectorPseudo", ") is required");
            return tova_false;
        }
    }
    if (!PushSimple(parser, s, io_simple)) {
        TCSSParser_ParseError(parser, "SelectorPseudo", "no memory");
        return tova_false;
    }
    return tova_true;
}

// Reads one selector from left to right and returns its compounds linked from right to left. In
// "ul > li em" the head is em, followed by li and ul, so matching can start at the subject and
// walk outwards. Weight and pseudo mask are left in the parser, the ancestor bits in
// `out_pedigree`; nil means that the selector was rejected and freed.
tova_pix TCSSParser_ParseSelector(TCSSParser* parser, uint32_t* out_pedigree)
{
    TCSSDict* dict = &parser->fDict;
    const bool xml = (parser->fErrorFlags & TOVA_CSS_ERROR_XML) != 0;
    tova_pix chain = 0;
    uint32_t pedigree = 0;
    bool open_ended = false;  // a compound named no element: ancestors can be anything
    uint32_t subject_bit = 0;
    // Captures by reference, so it frees the chain as it stands at the moment of failure,
    // including a compound linked just before.
    auto drop = [&]() {
        TCSSDict_FreeCompounds(dict, chain);
        return tova_pix{0};
    };
    TCSSParser_SkipWhite(parser);
    for (;;) {
        // The id for a compound that names no element, written "*" or left out; it differs between
        // the two document kinds.
        int32_t sel_id = xml ? 0 : TOVA_CSS_ANY_ELEMENT;
        bool named = false;
        uint32_t bit = 0;
        TCSSSpan name{};
        uint32_t flags = 0;
        const bool star = TCSSParser_AcceptChar(parser, '*');
        if (star) {
            TCSSParser_Trace(parser, "Selector", "selector *");
        } else if (TCSSParser_LexNameChars(parser, 1, &name, &flags)) {
            if ((flags & 1) && !TCSSParser_UnescapedSpan(parser, &name)) {
                TCSSParser_ParseError(parser, "Selector", "no memory");
                return drop();
            }
            if (xml) {
                TCSSParser_Trace(parser, "Selector", "XML selector");
                // Registered, the name is released with the dictionary whether the selector is kept or not.
                const TFixedString s = FixedString_NewSS(name.fText, name.fLength);
                if (!s || !TCSSDict_RegisterResource(dict, s.fId, TOVA_CSS_RESOURCE_STRING)) {
                    TCSSParser_ParseError(parser, "Selector", "no memory");
                    return drop();
                }
                sel_id = int32_t(s.fId);
                // Folds the name's hash onto one of 32 bits, the XML counterpart of the element id
                // used below. Different names can share a bit, so a set bit hints at a name and
                // does not prove it.
                bit = 1u << (uint32_t(TFixedString_HashCode(s)) & 31);
            } else {
                const TElementInfo* info = HTMLElementInfo_Find(name.fText, name.fLength);
                const TCSSElementNameProc accept = parser->fSettings->fElementNameProc;
                // An HTML name must be in the element table, and the settings' hook, if set, can
                // refuse it as well. Either way the whole selector goes, not just this compound.
                if (!info || (accept && !accept(parser, name.fText, name.fLength))) {
                    TCSSParser_ParseError(parser, "Selector", "invalid selector, skip this selector");
                    // Moves to a character that ends a selector, so that ParseSelectorList can see
                    // a comma there and go on with the next one.
                    while (parser->fRemain > 0 && !TCSSClass_Is(uint8_t(*parser->fText), TOVA_CSS_CLASS_SELECTOR_END))
                        TCSSParser_ParseChar(parser, TOVA_CSS_CHAR_SKIP_UNTIL, nullptr, 0, TOVA_CSS_CLASS_SELECTOR_END);
                    return drop();
                }
                sel_id = info->fToken.fID;
                // Element ids are folded in the same way: id 37 gives bit 5, as does id 5.
                bit = 1u << (uint32_t(sel_id) & 31);
            }
            named = true;
        } else {
            TCSSParser_Trace(parser, "Selector", "no selector");
        }
        // The compound's record first, so that a failure below frees its name with it.
        const tova_pix compound = TCSSDict_Alloc(dict, sizeof(TCSSCompound));
        if (!compound) {
            TCSSParser_ParseError(parser, "Selector", "no memory");
            return drop();
        }
        // The last field links to the compound read before, the one on the left, and this record
        // then becomes the new head.
        TCSSCompound c{sel_id, uint16_t(xml ? TOVA_CSS_SEL_XML : TOVA_CSS_SEL_HTML), TOVA_CSS_COMBINATOR_DESCENDANT, 0,
                       chain};
        TVarBag_CopyIn(&dict->fBag, compound, 0, sizeof c, &c);
        chain = compound;
        uint32_t ids = 0;
        uint32_t classes = 0;
        bool ok = true;
        while (ok && parser->fRemain > 0 && TCSSClass_Is(uint8_t(*parser->fText), TOVA_CSS_CLASS_SIMPLE_START)) {
            switch (*parser->fText) {
            case '#': ok = TCSSParser_ParseSelectorId(parser, &c.fPrecSelInfo); ++ids; break;
            case '.': ok = TCSSParser_ParseSelectorClass(parser, &c.fPrecSelInfo); ++classes; break;
            case '[': ok = TCSSParser_ParseSelectorAttr(parser, &c.fPrecSelInfo); ++classes; break;
            default: ok = TCSSParser_ParseSelectorPseudo(parser, &c.fPrecSelInfo); ++classes; break;
            }
            // Written back after each simple selector, failed ones included, because the stored
            // record is what a drop frees from; a list head kept only in `c` would be lost.
            TVarBag_CopyIn(&dict->fBag, compound, 0, sizeof c, &c);
        }
        if (!ok) return drop();
        // A compound must say something: a name, '*' or a simple selector. This is also what ends
        // the loop at a character that can start none of them, such as the ';' in "p ;".
        if (!named && !star && !c.fPrecSelInfo) {
            TCSSParser_ParseError(parser, "Selector", "no selector, no id, no class, no attr");
            return drop();
        }
        // '*' adds nothing, a name adds one. "div p.note" ends at 0x102 above the origin: two
        // names and one class.
        parser->fSpecificity = TCSSSpecificity_Add(parser->fSpecificity, ids, classes, named ? 1 : 0);
        TCSSParser_SkipWhite(parser);
        // White space has already been skipped, so with neither sign present the next compound is
        // taken as a descendant.
        uint16_t combinator = TOVA_CSS_COMBINATOR_DESCENDANT;
        if (TCSSParser_AcceptChar(parser, '+')) {
            combinator = TOVA_CSS_COMBINATOR_SIBLING;
            TCSSParser_Trace(parser, "Selector", "combinator + ");
        } else if (TCSSParser_AcceptChar(parser, '>')) {
            combinator = TOVA_CSS_COMBINATOR_CHILD;
            TCSSParser_Trace(parser, "Selector", "combinator >");
        }
        TCSSParser_SkipWhite(parser);
        // An element followed by '+' is a sibling of what comes next and not its ancestor, so its
        // bit is left out.
        if (combinator != TOVA_CSS_COMBINATOR_SIBLING) pedigree |= bit;
        // Tests the flag before this compound can set it, so only compounds further left count.
        // ".x" alone keeps a pedigree of 0, while ".x p" gets all bits except the one of p.
        if (open_ended) pedigree = 0xFFFFFFFFu;
        if (!named) open_ended = true;
        subject_bit = bit;
        const uint8_t next = TCSSParser_PeekChar(parser);
        if (parser->fRemain <= 0 || next == ',' || next == '{') {
            // The pedigree names ancestors only.
            *out_pedigree = pedigree & ~subject_bit;
            return chain;
        }
        // The combinator joins this compound to the one on its right.
        TCSSCompound cur{};
        TVarBag_CopyOut(&dict->fBag, compound, 0, sizeof cur, &cur);
        // The sign is known only after the compound has been stored, so the record is updated: in
        // "ul > li" the child combinator sits on ul, not on li.
        cur.fCombinator = combinator;
        TVarBag_CopyIn(&dict->fBag, compound, 0, sizeof cur, &cur);
    }
}

}  // namespace tova2
