// HTML parser: the DOCTYPE modes, the charset switch and the namespace
// declarations of tags.
#include "tova/libwww/netdoc/tova_html_parser.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/netdoc/tova_html_parser_internal.h"

using namespace tova_html_parser;

// ---- DOCTYPE ----------------------------------------------------------------------------------

namespace {

// Returns a pointer into text at the first match, or null. The search is bounded by length, so
// text needs no terminator, and a word longer than text never enters the loop.
const char* FindNoCase(const char* text, int32_t length, const char* word)
{
    const int32_t n = int32_t(strlen(word));
    for (int32_t i = 0; i + n <= length; ++i)
        if (tova_ss_istreq_ss(text + i, n, word, n))
            return text + i;
    return nullptr;
}

// Collects findings over the quoted strings of one declaration, so a public and a system
// identifier can each add their part. fVersion stays -1 until a version is read; 0 means the
// language name ran straight into a slash or the end.
struct QuotedScan {
    bool fXHTML = false;
    bool fHTML = false;
    bool fSystem = false;
    bool fTransitional = false;
    int32_t fVersion = -1;
};

void ExamineIdentifier(const char* text, int32_t length, QuotedScan* out)
{
    // A string holding a URL counts only as the system identifier. Returning here keeps words
    // inside the address from setting a language or version.
    if (FindNoCase(text, length, "http://")) {
        out->fSystem = true;
        return;
    }
    // The leading space is part of the match, so " html" cannot match inside " xhtml", and word
    // counts the space as well.
    const char* found = FindNoCase(text, length, " xhtml");
    int32_t word = 6;
    if (found) {
        out->fXHTML = true;
    } else {
        found = FindNoCase(text, length, " html");
        word = 5;
        if (!found)
            return;
        out->fHTML = true;
    }
    const char* p = found + word;
    const char* e = text + length;
    // Only the part up to the next slash is read. In "-//W3C//DTD HTML 4.01 Transitional//EN" that
    // is " 4.01 Transitional", which gives version 4 and the transitional flag.
    const char* slash = p;
    while (slash < e && *slash != '/')
        ++slash;
    if (p == slash) {
        out->fVersion = 0;
        return;
    }
    // A name that runs on, as in " html5", leaves fVersion at -1, which the caller treats
    // differently from 0.
    if (!IsSpace(uint8_t(*p)))
        return;
    while (p < slash) {
        while (p < slash && IsSpace(uint8_t(*p)))
            ++p;
        const char* w = p;
        while (p < slash && !IsSpace(uint8_t(*p)))
            ++p;
        const int32_t n = int32_t(p - w);
        if (n <= 0)
            continue;
        if (tova_ctype_table[uint8_t(*w)] & TOVA_CTYPE_DIGIT) {
            // Only 4 is told apart from the others: a longer number stays some
            // other version instead of wrapping round to one.
            int32_t version = 0;
            // Digits are read up to the first other character, so "4.01" gives 4 and "3.2" gives
            // 3.
            for (const char* d = w; d < p && (tova_ctype_table[uint8_t(*d)] & TOVA_CTYPE_DIGIT); ++d)
                version = version < 100000 ? version * 10 + (*d - '0') : version;
            out->fVersion = version;
        } else if (tova_ss_istreq_cs(w, n, "transitional") || tova_ss_istreq_cs(w, n, "frameset")) {
            out->fTransitional = true;
        }
    }
}

}  // namespace

// The document mode of a DOCTYPE's raw text: 0 quirks, 1 almost standards, 2 standards.
int32_t TextHTMLParser_DoctypeMode(const char* text, int32_t length)
{
    // Ten characters are the nine of "<!DOCTYPE" plus the closing ">". The length test comes
    // first, so that the last character can be read; text that fails any test gets standards mode.
    if (length < 10 || !tova_ss_iprefix_cs(text, length, "<!DOCTYPE") || text[length - 1] != '>')
        return 2;
    QuotedScan scan;
    const char* p = text + 9;
    const char* e = text + length - 1;
    while (p < e) {
        if (*p != '"' && *p != '\'') {
            ++p;
            continue;
        }
        const char quote = *p++;
        const char* start = p;
        // Only the same quote character closes the string, so an apostrophe inside double quotes
        // is content. A string without its closing quote is not examined, but earlier findings
        // still count.
        while (p < e && *p != quote)
            ++p;
        if (p >= e)
            break;
        ExamineIdentifier(start, int32_t(p - start), &scan);
        ++p;
    }
    // XHTML is decided first and without regard to its version: transitional or frameset gives
    // almost standards, anything else standards.
    if (scan.fXHTML)
        return scan.fTransitional ? 1 : 2;
    if (scan.fHTML) {
        // For HTML 4 transitional or frameset the URL decides: with one the mode is 1, without one
        // 0. Other HTML 4 identifiers give 2.
        if (scan.fVersion == 4)
            return scan.fTransitional ? (scan.fSystem ? 1 : 0) : 2;
        if (scan.fVersion < 0)
            return 2;
        // Reached for versions such as 3.2, and for 0 from an identifier like "-//IETF//DTD
        // HTML//EN".
        return 0;
    }
    // A plain "<!DOCTYPE html>" has no quoted string, so neither language flag is set and it ends
    // here.
    return 2;
}

namespace tova_html_parser {

void ApplyDocMode(TTextHTMLParser* parser, int32_t mode)
{
    // Pane option values 1 to 3 override the document's own mode with 0 to 2; any other value
    // keeps the mode passed in.
    switch (TextHTMLParser_PaneOption(parser, 13)) {
    case 1:
        mode = 0;
        break;
    case 2:
        mode = 1;
        break;
    case 3:
        mode = 2;
        break;
    default:
        break;
    }
    parser->fDocMode = mode;
    if (mode == 0)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_QUIRKS;
    else
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_QUIRKS;
    // Almost standards mode passes false for both arguments, since it is neither full standards
    // nor quirks.
    TPageOutline_SetDocMode(Outline(parser), mode == 2 ? tova_true : tova_false, mode == 0 ? tova_true : tova_false);
}

bool HandleDoctype(TTextHTMLParser* parser, const TXXMLToken* token)
{
    // Once a start tag has been seen, a DOCTYPE changes neither the mode nor the tree, and that
    // counts as success. False is returned only when memory runs out.
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_SEENSTARTTAG)
        return true;
    ApplyDocMode(parser, TextHTMLParser_DoctypeMode(token->fBase.fWhole.s, token->fBase.fWhole.len));
    // The tree keeps the first declaration's names; a later one is refused
    // there and the parse goes on.
    return TPageOutline_SetDocType(Outline(parser), token->fName.s, token->fName.len, token->fData.s, token->fData.len,
                                   token->fSystemID.s, token->fSystemID.len) != TOVA_E_NOMEM;
}

}  // namespace tova_html_parser

// ---- Charset switch ---------------------------------------------------------------------------

tova_bool TextHTMLParser_SwitchCharSet(TTextHTMLParser* parser, int32_t charset)
{
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_CHARSETFIXED)
        return tova_false;
    // Set before the change is tried, so a failed attempt also uses up the single switch. The
    // restart and rewind flags below are set only after the change succeeded.
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_CHARSETFIXED;
    if (!TContentParser_ChangeCharSet(&parser->fBase, charset))
        return tova_false;
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_RESTART | TOVA_HTML_PARSER_FLAG_BREAK;
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser))
        doc->fFlag |= TOVA_NETDOC_REWIND;
    return tova_true;
}

void TextHTMLParser_MarkTreeReady(TTextHTMLParser* parser)
{
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_TREEREADY;
    TPageOutline* outline = Outline(parser);
    if (outline->fFlag & TOVA_OUTLINE_DOCTREEREADY)
        return;
    // A negative value means no charset has been chosen yet, so the parser's own one is filled in
    // before it is applied. The outline flag checked above makes this happen once per outline.
    if (parser->fBase.fCharSetState.fCharSet < 0)
        TCharSetState_SetCharSet(&parser->fBase.fCharSetState, TextHTMLParser_CharSet(parser));
    TContentParser_ApplyCharSet(&parser->fBase);
    outline->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
}

void TextHTMLParser_TellFrameMode(TTextHTMLParser* parser, bool frameset)
{
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser); doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE)) {
        // A speculative parse must leave the pane alone. The flag records only that a call is
        // pending, not which frame mode was asked for.
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_PANEPENDING;
        return;
    }
    if (TBrowserPane* pane = TextHTMLParser_Pane(parser))
        (void)TBrowserPane_SetFrameMode(pane, frameset ? 1 : 0);
}

// ---- Namespaces -------------------------------------------------------------------------------

namespace {

// The record must be out of the parser's list, or never linked into it, before this call, because
// both strings and the record itself go.
void FreeDeclaration(THTMLNamespaceDecl* decl)
{
    tova_std_memory_free(decl->fPrefix);
    tova_std_memory_free(decl->fURI);
    tova_std_memory_free(decl);
}

}  // namespace

namespace tova_html_parser {

void DropOwnedDeclarations(TTextHTMLParser* parser, tova_pix owner)
{
    // Declarations of elements that are closed now were owned by their children;
    // the ones owned by the new current node stay until it closes in turn.
    TPageOutline* outline = Outline(parser);
    // Holding the address of the link lets the first record be removed like any other. After a
    // removal link stays put, as it already refers to the next record.
    THTMLNamespaceDecl** link = &parser->fNamespaces;
    while (*link) {
        THTMLNamespaceDecl* decl = *link;
        // Records without an owner are kept because their tag has been scanned but its element not
        // yet assigned by OwnDeclarations.
        const bool open = decl->fOwner == owner || decl->fOwner == tova_pix_nil ||
                          TTree_IsDescendant(&outline->fTree, owner, decl->fOwner) || decl->fOwner == TPageOutline_Root(outline);
        if (open) {
            link = &decl->fNext;
            continue;
        }
        *link = decl->fNext;
        FreeDeclaration(decl);
    }
}

void DropAllDeclarations(TTextHTMLParser* parser)
{
    while (THTMLNamespaceDecl* decl = parser->fNamespaces) {
        // The head moves on before the record is freed, since fNext cannot be read afterwards. The
        // list ends up empty, so a repeated call does nothing.
        parser->fNamespaces = decl->fNext;
        FreeDeclaration(decl);
    }
}

}  // namespace tova_html_parser

namespace {

// The caller owns the terminated copy. Zero length still yields an allocated empty string, so null
// means only that memory ran out.
char* CopyText(const char* text, int32_t length)
{
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy == nullptr)
        return nullptr;
    if (length > 0)
        memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

}  // namespace

namespace tova_html_parser {

// Records the tag's xmlns declarations, without owner yet.
bool RecordDeclarations(TTextHTMLParser* parser, const TXXMLToken* token)
{
    TXXMLAttrScan scan;
    scan.fCursor = token->fData;
    while (scan.fCursor.len > 0) {
        // The length before the scan guards against a step that consumes nothing, which would
        // otherwise loop forever. Stopping early is not a failure: declarations found so far stay
        // recorded.
        const int32_t before = scan.fCursor.len;
        if (XXMLTokenizer_ScanAttribute(&scan, tova_true, parser->fTokenizer.fFlags & ~uint32_t(TOVA_XXML_F_ERRORS),
                                        nullptr, nullptr) != TOVA_XXML_ATTR_OK ||
            scan.fCursor.len >= before)
            break;
        if (scan.fName.len <= 0 || !IsXmlnsName(scan.fName.s, scan.fName.len))
            continue;
        // Six is the length of "xmlns:", so "xmlns:v" gives the prefix "v", while plain "xmlns"
        // gives an empty one.
        const char* prefix = scan.fName.len > 6 ? scan.fName.s + 6 : "";
        const int32_t prefix_length = scan.fName.len > 6 ? scan.fName.len - 6 : 0;
        // Nothing here sets fOwner; the zeroed record has to compare equal to tova_pix_nil for
        // OwnDeclarations to claim it.
        auto* decl = static_cast<THTMLNamespaceDecl*>(tova_std_memory_zeroalloc(sizeof(THTMLNamespaceDecl)));
        if (decl == nullptr)
            return false;
        decl->fPrefix = CopyText(prefix, prefix_length);
        decl->fURI = CopyText(scan.fValue.s ? scan.fValue.s : "", scan.fValue.s ? scan.fValue.len : 0);
        if (!decl->fPrefix || !decl->fURI) {
            FreeDeclaration(decl);
            return false;
        }
        // Adding at the front makes ResolvePrefix meet the newest declaration first, so an inner
        // element's prefix hides the same prefix further out.
        decl->fNext = parser->fNamespaces;
        parser->fNamespaces = decl;
    }
    return true;
}

// Call this once the tag's element exists and before the next tag is recorded; otherwise
// declarations of two tags would get the same owner.
void OwnDeclarations(TTextHTMLParser* parser, tova_pix owner)
{
    for (THTMLNamespaceDecl* decl = parser->fNamespaces; decl; decl = decl->fNext)
        if (decl->fOwner == tova_pix_nil)
            decl->fOwner = owner;
}

// The language of a prefixed name; the default one without a prefix or for an unknown prefix.
const TxxMLInfo* ResolvePrefix(TTextHTMLParser* parser, const char* name, int32_t length)
{
    const TxxMLInfo* fallback = parser->fCurrentMLInfo;
    int32_t colon = -1;
    for (int32_t i = 0; i < length; ++i)
        if (name[i] == ':') {
            colon = i;
            break;
        }
    // Covers both no colon and a colon in first place, where the prefix would be empty.
    // Declarations with an empty prefix therefore never match below.
    if (colon <= 0)
        return fallback;
    // Prefixes are compared case-sensitively in XHTML and without regard to case otherwise.
    const bool exact = (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) != 0;
    for (const THTMLNamespaceDecl* decl = parser->fNamespaces; decl; decl = decl->fNext) {
        const bool same = exact ? tova_ss_streq_cs(name, colon, decl->fPrefix) : tova_ss_istreq_cs(name, colon, decl->fPrefix);
        if (!same)
            continue;
        const TxxMLInfo* info = nullptr;
        TContentParser_DetectML(&parser->fBase, decl->fURI, int32_t(strlen(decl->fURI)), tova_true, &info);
        // The first matching prefix settles the result. If its URI names no known language the
        // default is used, and older declarations of that prefix are not tried.
        return info ? info : fallback;
    }
    return fallback;
}

}  // namespace tova_html_parser
