// Page styles: the records, their title and media selection, loading and the
// two-pass step that parses the page's sheets in document order.
#include "tova/libwww/depot/tova_depot_pagestyle.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

TTree* Tree(TPageDepot* depot) { return &depot->fTree; }
const TPageStyleSelection& Selection(const TPageDepot* depot) { return depot->fStyleSelection; }

TPageStyle Read(TPageDepot* depot, tova_pix style) { return TTree_ReadItem<TPageStyle>(Tree(depot), style); }
void Write(TPageDepot* depot, tova_pix style, const TPageStyle& record) { TTree_WriteItem(Tree(depot), style, record); }

uint32_t Source(const TPageStyle& s) { return s.fPageStyleFlag & TOVA_PAGESTYLE_SRC_MASK; }

bool SameTitle(TFixedString a, TFixedString b)
{
    if (!a || !b)
        return !a && !b;
    if (a == b)
        return true;
    const int32_t length = TFixedString_Length(b);
    const char* text = static_cast<const char*>(tova_std_handle_lock(b)) + TOVA_FIXEDSTRING_TEXT;
    const bool same = TFixedString_IsEqualSS(a, text, length) != 0;
    tova_std_handle_unlock(b);
    return same;
}

void Keep(TFixedString* slot, TFixedString value)
{
    if (*slot)
        TFixedString_AddRefCount(*slot, -1);
    *slot = value ? FixedString_NewFS(value) : tova_handle_nil;
}

// Whether a style applies by its title and the pane's selection bits.
bool AppliesByTitle(TPageDepot* depot, const TPageStyle& s)
{
    uint32_t untitled = 0x40, selected = 0x80, other = 0x100;
    if (Source(s) == TOVA_PAGESTYLE_SRC_LINKED) {
        const bool alternate = (s.fPageStyleFlag & TOVA_PAGESTYLE_ALTERNATE) != 0;
        untitled = alternate ? 0x8 : 0x1;
        selected = alternate ? 0x10 : 0x2;
        other = alternate ? 0x20 : 0x4;
    }
    TPageStyleSelection& pane = depot->fStyleSelection;
    if (!s.fTitle)
        return (pane.fTitleBits & untitled) != 0;
    const bool may_prefer = Source(s) == TOVA_PAGESTYLE_SRC_EMBEDDED || !(s.fPageStyleFlag & TOVA_PAGESTYLE_ALTERNATE);
    const uint32_t titled = pane.fTitleBits & (selected | other);
    if (may_prefer && !pane.fPreferred && (titled == selected || titled == other))
        Keep(&pane.fPreferred, s.fTitle);
    if (titled == (selected | other))
        return true;
    const TFixedString chosen = pane.fSelected ? pane.fSelected : pane.fPreferred;
    return SameTitle(s.fTitle, chosen) ? (pane.fTitleBits & selected) != 0 : (pane.fTitleBits & other) != 0;
}

bool MediaAccepted(TPageDepot* depot, uint32_t media)
{
    const uint32_t pane = Selection(depot).fMedia;
    return (media & 1) || pane == 0 || (pane & 1) || (media & pane) != 0;
}

bool SourceOff(TPageDepot* depot, const TPageStyle& s)
{
    const uint32_t options = Selection(depot).fOptions;
    switch (Source(s)) {
    case TOVA_PAGESTYLE_SRC_LINKED: return (options & TOVA_PAGESTYLE_OPT_LINKED_OFF) != 0;
    case TOVA_PAGESTYLE_SRC_IMPORTED: return (options & TOVA_PAGESTYLE_OPT_IMPORTED_OFF) != 0;
    default: return (options & TOVA_PAGESTYLE_OPT_EMBEDDED_OFF) != 0;
    }
}

tova_pix NewStyle(TPageDepot* depot, uint32_t flags, tova_pix element, TFixedString url, uint32_t media,
                  TFixedString title)
{
    const tova_pix pix = TTree_NewZeroItem(Tree(depot), int32_t(sizeof(TPageStyle)));
    if (pix == tova_pix_nil)
        return tova_pix_nil;
    TPageStyle s{};
    s.fPageStyleFlag = flags;
    s.fElement = element;
    s.fMedia = media;
    s.fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    s.fTitle = title ? FixedString_NewFS(title) : tova_handle_nil;
    Write(depot, pix, s);
    return pix;
}

// Whether a style's sheet is still to be loaded or still loads.
bool Loading(TPageDepot* depot, const TPageStyle& s)
{
    if (!(s.fPageStyleFlag & TOVA_PAGESTYLE_APPLIES) || (s.fPageStyleFlag & TOVA_PAGESTYLE_DISABLED))
        return false;
    if (s.fStyleState == TOVA_PAGESTYLE_STATE_LOAD)
        return Source(s) != TOVA_PAGESTYLE_SRC_EMBEDDED;
    if (s.fStyleState != TOVA_PAGESTYLE_STATE_WAIT_IMPORT || Source(s) == TOVA_PAGESTYLE_SRC_EMBEDDED)
        return false;
    return s.fInclusion != tova_pix_nil && !TPageDepot_IsInclusionReady(depot, s.fInclusion);
}

// 0, or -6 out of memory.
int32_t Load(TPageDepot* depot, tova_pix pix)
{
    TPageStyle s = Read(depot, pix);
    tova_pix inclusion = tova_pix_nil;
    const int32_t requested = TPageDepot_RequestStyleOrScript(depot, s.fURL, 20, &inclusion);
    s = Read(depot, pix);
    if (requested == 0 && inclusion != tova_pix_nil) {
        s.fInclusion = inclusion;
        s.fStyleState = TOVA_PAGESTYLE_STATE_WAIT_IMPORT;
    } else {
        s.fInclusion = tova_pix_nil;
        s.fStyleState = TOVA_PAGESTYLE_STATE_NONE;
    }
    Write(depot, pix, s);
    return requested == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
}

// A loaded sheet's character set as the sniffer reads it from the response,
// its byte order mark or its bytes; the document's without a sniffer.
int32_t SheetCharset(TPageDepot* depot, TContent* content)
{
    return TContentSniffer_WholeContentCharSet(Selection(depot).fSniffer, content,
                                               TPageDepot_DocumentCharset(depot, 1));
}

// The bytes copied into a new block; their count, or -1 without memory.
int32_t CopyBytes(const char* text, int32_t length, char** out_copy)
{
    *out_copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (*out_copy == nullptr)
        return -1;
    memcpy(*out_copy, text, size_t(length));
    return length;
}

// Whether the parser can step through a text of the set: it reads ASCII
// bytes as the sheet's syntax and steps over the characters of the set. The
// bytes of a set that shifts through escapes (ISO-2022-JP) are ASCII's, braces,
// quotes and backslashes among them, and those of UTF-16 or UCS hold them.
bool ParsedAsItCame(int32_t charset)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    return !info || !(info->fFlags & (TOVA_CHARSET_FLAG_ISO2022 | TOVA_CHARSET_FLAG_NOT_ASCII_SAFE));
}

// A loaded sheet's text: as it came, or, in a set the parser cannot step
// through, in the set the page's own texts are held in, as a style element's
// text is. A set the converter has no way from is read as it came. The count,
// or -1 without memory.
int32_t CopyInDocumentSet(TPageDepot* depot, const char* text, int32_t length, int32_t* io_charset, char** out_copy)
{
    const int32_t document = TPageDepot_DocumentCharset(depot, 1);
    if (ParsedAsItCame(*io_charset) || *io_charset == document || length == 0 ||
        !CharSet_HasRoute(document, *io_charset))
        return CopyBytes(text, length, out_copy);
    TTextSlice measure{text, length};
    const int32_t room = CharSet_ConvertSS(nullptr, &measure, document, *io_charset);
    if (room < 0)
        return -1;
    *out_copy = static_cast<char*>(tova_std_memory_alloc(room + 1));
    if (*out_copy == nullptr)
        return -1;
    TTextSlice span{text, length};
    const int32_t written = CharSet_ConvertSS(*out_copy, &span, document, *io_charset);
    if (written < 0) {
        tova_std_memory_free(*out_copy);
        *out_copy = nullptr;
        return -1;
    }
    *io_charset = document;
    return written;
}

// A loaded sheet's text, copied out: the parser may allocate. -5 when there is
// none, TOVA_E_NOTSUPPORTED for content that the class refuses to read as a sheet.
int32_t SheetText(TPageDepot* depot, const TPageStyle& s, char** out_text, int32_t* out_length,
                  int32_t* out_charset)
{
    *out_text = nullptr;
    *out_length = 0;
    *out_charset = TPageDepot_DocumentCharset(depot, 1);
    const char* text = nullptr;
    int32_t length = 0;
    TContent* content = nullptr;
    if (Source(s) == TOVA_PAGESTYLE_SRC_EMBEDDED) {
        const TPageStyleSelection& pane = Selection(depot);
        if (!pane.fText || !pane.fText(pane.fUser, depot, s.fElement, &text, &length))
            return TOVA_E_NOTFOUND;
    } else {
        content = s.fInclusion ? TPageDepot_InclusionContent(depot, s.fInclusion) : nullptr;
        const TContentSpec* spec = content ? TContent_ContentSpec(content) : nullptr;
        const TContentCoreSpec* core = spec ? spec->fCoreSpec : nullptr;
        if (core == nullptr || !core->fContent)
            return TOVA_E_NOTFOUND;
        // A class that reads only style-sheet types takes no image or script for
        // one: the type is the one the content came with, not the one asked for.
        const int32_t type = core->fContentType;
        if (depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_CSS_TYPES_ONLY) &&
            type != TOVA_MIMEID_TEXT_PLAIN && type != TOVA_MIMEID_TEXT_CSS)
            return TOVA_E_NOTSUPPORTED;
        *out_charset = SheetCharset(depot, content);
        length = core->fCurrentLength;
        text = static_cast<const char*>(tova_std_vhandle_lock(core->fContent));
    }
    // Left in, a byte-order mark would join the first selector and lose its rule.
    const int32_t mark = CharSet_ByteOrderMarkLength(text, length, *out_charset);
    text += mark;
    length -= mark;
    char* copy = nullptr;
    const int32_t made =
        content ? CopyInDocumentSet(depot, text, length, out_charset, &copy) : CopyBytes(text, length, &copy);
    if (content)
        tova_std_vhandle_unlock(TContent_ContentSpec(content)->fCoreSpec->fContent);
    if (made < 0)
        return TOVA_E_NOMEM;
    *out_text = copy;
    *out_length = made;
    return 0;
}

// Once the page's layout began (or with style changes forced) the elements
// hold matches into the dictionary: what applies changes without a reset,
// and the layout restyles the page.
bool LayoutHoldsMatches(TPageDepot* depot)
{
    if (depot->fFlag & TOVA_DEPOT_FORCE_STYLE_CHANGES)
        return true;
    const TPageLayout* layout = depot->fPane ? TBrowserPane_PageLayout(depot->fPane) : nullptr;
    return layout && (layout->fEditor.fEditorFlag & TOVA_EDITOR_ROOTBOXCREATED);
}

// A sheet finished after the page's layout began changes what is laid out:
// the page maker restyles the page once it is made. While the page waits for
// its sheets as a whole, their end restyles it instead.
void NoteChange(TPageDepot* depot)
{
    if (!(depot->fStyleFlag & TOVA_DEPOT_STYLES_PENDING) && LayoutHoldsMatches(depot))
        depot->fStyleFlag |= TOVA_DEPOT_STYLE_RESTYLE;
}

// One of a sheet's two parser calls; the second reports a change.
int32_t Parse(TPageDepot* depot, tova_pix pix, bool first_part)
{
    TPageStyle s = Read(depot, pix);
    if (!first_part)
        NoteChange(depot);
    // A whole style element's first call read it all, unless it imports: its
    // rules then come after the sheets it imports.
    if (!first_part && (s.fPageStyleFlag & TOVA_PAGESTYLE_COMPLETE) && Source(s) == TOVA_PAGESTYLE_SRC_EMBEDDED &&
        TTree_FirstChild(Tree(depot), pix) == tova_pix_nil) {
        s.fStyleState = TOVA_PAGESTYLE_STATE_DONE;
        Write(depot, pix, s);
        return 0;
    }
    char* text = nullptr;
    int32_t length = 0, charset = 0;
    const int32_t got = SheetText(depot, s, &text, &length, &charset);
    if (got == TOVA_E_NOMEM) {
        s.fStyleState = TOVA_PAGESTYLE_STATE_NONE;
        Write(depot, pix, s);
        return TOVA_E_NOMEM;
    }
    if (got == TOVA_E_NOTSUPPORTED) {
        s.fStyleState = TOVA_PAGESTYLE_STATE_DONE;
        Write(depot, pix, s);
        return 0;
    }
    int32_t result = 0;
    uint32_t rule_media = 0;
    const TPageStyleSelection& pane = Selection(depot);
    if (got == 0 && pane.fParse)
        result = pane.fParse(pane.fUser, depot, pix, text, length, charset, first_part ? tova_true : tova_false,
                             &rule_media);
    if (text)
        tova_std_memory_free(text);
    s = Read(depot, pix);
    s.fRuleMedia |= rule_media;
    s.fStyleState = first_part ? TOVA_PAGESTYLE_STATE_IMPORTS_OPEN : TOVA_PAGESTYLE_STATE_DONE;
    Write(depot, pix, s);
    return result == TOVA_E_WOULDBLOCK ? 0 : result;
}

bool BudgetOver(TPageDepot* depot, uint32_t start)
{
    const int32_t budget = Selection(depot).fBudget;
    return budget >= 0 && TPageDepot_TickDiff(tovaGetTickCountPeer(), start) >= budget;
}

bool Applying(const TPageStyle& s)
{
    return (s.fPageStyleFlag & TOVA_PAGESTYLE_APPLIES) && !(s.fPageStyleFlag & TOVA_PAGESTYLE_DISABLED);
}

// The plain step's answer when a sheet still loading held it: no step before
// that sheet moves on finds more to parse.
constexpr int32_t kBlockedByLoad = 1;

// The plain step: -2 when out of time, kBlockedByLoad, 0 when every applying
// sheet is parsed, or an error.
int32_t PlainStep(TPageDepot* depot)
{
    const uint32_t start = tovaGetTickCountPeer();
    TTree* tree = Tree(depot);
    const tova_pix root = depot->fPageStyleRoot;
    bool noted = false;
    // First pass: load, and give each ready sheet its first parse, in order.
    // A sheet that still loads holds back the parsing of every later one, not
    // their loading: the sheets behind it are asked for at once.
    bool blocked = false;
    for (tova_pix at = TTree_FirstChild(tree, root); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, root)) {
        TPageStyle s = Read(depot, at);
        s.fPageStyleFlag |= TOVA_PAGESTYLE_VISITED;
        Write(depot, at, s);
        if (!Applying(s))
            continue;
        if (s.fStyleState == TOVA_PAGESTYLE_STATE_LOAD && Source(s) != TOVA_PAGESTYLE_SRC_EMBEDDED) {
            if (Load(depot, at) == TOVA_E_NOMEM)
                return TOVA_E_NOMEM;
            s = Read(depot, at);
        }
        blocked = blocked || Loading(depot, s);
        if (blocked)
            continue;
        if (s.fStyleState == TOVA_PAGESTYLE_STATE_WAIT_IMPORT) {
            const int32_t parsed = Parse(depot, at, true);
            if (parsed != 0)
                return parsed;
            if (BudgetOver(depot, start))
                return TOVA_E_WOULDBLOCK;
        }
        noted = noted || Read(depot, at).fStyleState == TOVA_PAGESTYLE_STATE_IMPORTS_OPEN;
    }
    const int32_t first = blocked ? kBlockedByLoad : 0;
    if (!noted)
        return first;
    // Second pass: a sheet's second call comes after its imports are done.
    tova_pix at = TTree_FirstChild(tree, root);
    while (at != tova_pix_nil) {
        tova_pix child = TTree_FirstChild(tree, at);
        if (child != tova_pix_nil) {
            at = child;
            continue;
        }
        // Leave items until one has a next sibling.
        for (;;) {
            const TPageStyle s = Read(depot, at);
            if (Applying(s)) {
                if (Loading(depot, s))
                    return kBlockedByLoad;
                if (s.fStyleState == TOVA_PAGESTYLE_STATE_IMPORTS_OPEN) {
                    const int32_t parsed = Parse(depot, at, false);
                    if (parsed != 0)
                        return parsed;
                    if (BudgetOver(depot, start))
                        return TOVA_E_WOULDBLOCK;
                }
            }
            const tova_pix next = TTree_Next(tree, at);
            if (next != tova_pix_nil) {
                at = next;
                break;
            }
            at = TTree_Parent(tree, at);
            if (at == root || at == tova_pix_nil)
                return first;
        }
    }
    return first;
}

void EvaluateAll(TPageDepot* depot, tova_pix root)
{
    TTree* tree = Tree(depot);
    for (tova_pix top = TTree_FirstChild(tree, root); top != tova_pix_nil; top = TTree_Next(tree, top)) {
        TPageDepot_RefreshPageStyle(depot, top, tova_true);
        for (tova_pix at = TTree_FirstChild(tree, top); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, top))
            TPageDepot_RefreshPageStyle(depot, at, tova_false);
    }
}

void ReleaseNames(TPageDepot* depot, tova_pix root)
{
    if (root == tova_pix_nil)
        return;
    TTree* tree = Tree(depot);
    for (tova_pix at = TTree_FirstChild(tree, root); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, root)) {
        TPageStyle s = Read(depot, at);
        if (s.fURL)
            TFixedString_AddRefCount(s.fURL, -1);
        if (s.fTitle)
            TFixedString_AddRefCount(s.fTitle, -1);
        s.fURL = s.fTitle = tova_handle_nil;
        Write(depot, at, s);
    }
}

}  // namespace

TPageStyle TPageDepot_ReadPageStyle(TPageDepot* depot, tova_pix style) { return Read(depot, style); }

void TPageDepot_RefreshPageStyle(TPageDepot* depot, tova_pix style, tova_bool recompute)
{
    TPageStyle s = Read(depot, style);
    TOVA_ASSERT_MSG(Source(s) <= TOVA_PAGESTYLE_SRC_IMPORTED, "a page style of no source");
    s.fStyleState = TOVA_PAGESTYLE_STATE_NONE;
    s.fPageStyleFlag &= ~(TOVA_PAGESTYLE_VISITED | TOVA_PAGESTYLE_COMPLETE);
    if (!recompute) {
        s.fPageStyleFlag &= ~TOVA_PAGESTYLE_APPLIES;
        Write(depot, style, s);
        return;
    }
    if (Source(s) != TOVA_PAGESTYLE_SRC_IMPORTED) {
        if (AppliesByTitle(depot, s))
            s.fPageStyleFlag |= TOVA_PAGESTYLE_APPLIES;
        else
            s.fPageStyleFlag &= ~TOVA_PAGESTYLE_APPLIES;
    }
    if ((s.fPageStyleFlag & TOVA_PAGESTYLE_APPLIES) && MediaAccepted(depot, s.fMedia) && !SourceOff(depot, s))
        s.fStyleState = Source(s) == TOVA_PAGESTYLE_SRC_EMBEDDED ? TOVA_PAGESTYLE_STATE_WAIT_IMPORT
                                                                 : TOVA_PAGESTYLE_STATE_LOAD;
    Write(depot, style, s);
}

namespace {

// A new style of the page's document order, or loose while its element is
// outside the document (made by a script, or in a fragment not yet placed).
void ChainNewStyle(TPageDepot* depot, tova_pix style, tova_pix element)
{
    TPageOutline* document = depot->fPane ? TBrowserPane_Outline(depot->fPane) : nullptr;
    const tova_pix root = document ? TPageOutline_Root(document) : tova_pix_nil;
    const bool loose = element != tova_pix_nil && root != tova_pix_nil && !TPageOutline_IsAncestorOf(document, root, element);
    TTree_ChainChildBefore(Tree(depot), loose ? depot->fLooseStyleRoot : depot->fPageStyleRoot, tova_pix_nil, style);
}

// An element's own sheet, embedded or linked, chained in the element's place.
int32_t AddElementStyle(TPageDepot* depot, tova_pix element, uint32_t source, TFixedString url, uint32_t media,
                        TFixedString title, uint32_t flags, tova_pix* out_style)
{
    *out_style = tova_pix_nil;
    // A depot that was never started keeps no page styles.
    if (depot->fPageStyleRoot == tova_pix_nil)
        return 0;
    *out_style = NewStyle(depot, (flags & ~TOVA_PAGESTYLE_SRC_MASK) | source, element, url, media, title);
    if (*out_style == tova_pix_nil)
        return TOVA_E_NOMEM;
    TPageDepot_RefreshPageStyle(depot, *out_style, tova_true);
    ChainNewStyle(depot, *out_style, element);
    return 0;
}

}  // namespace

int32_t TPageDepot_AddEmbeddedStyle(TPageDepot* depot, tova_pix element, uint32_t media, TFixedString title,
                                    uint32_t flags, tova_pix* out_style)
{
    // A style element's sheet is the document's own: its URL is what an
    // import of the page itself is known by.
    // Its relative URLs resolve against it too: the base, else the content's own URL.
    const TNetDoc* doc = depot->fPane && depot->fPane->fParts ? depot->fPane->fParts->fNetDocs.fCurrent : nullptr;
    TURLString url = doc && doc->fBaseURL ? doc->fBaseURL : (doc && doc->fContent ? TContent_URL(doc->fContent)
                                                                                    : tova_handle_nil);
    if (!url && depot->fPane)
        url = TURLString{TBrowserPane_DocURL(depot->fPane)};
    return AddElementStyle(depot, element, TOVA_PAGESTYLE_SRC_EMBEDDED, url, media, title, flags, out_style);
}

int32_t TPageDepot_AddLinkedStyle(TPageDepot* depot, tova_pix element, TFixedString url, uint32_t media,
                                  TFixedString title, uint32_t flags, tova_pix* out_style)
{
    return AddElementStyle(depot, element, TOVA_PAGESTYLE_SRC_LINKED, url, media, title, flags, out_style);
}

namespace {

// Deeper imports than a handset page has any use for, and more imported
// sheets in one page, are refused as cycles are.
constexpr int32_t kImportDepthLimit = 16;
constexpr int32_t kImportedStyleLimit = 256;

int32_t ImportedStyles(TPageDepot* depot)
{
    TTree* tree = Tree(depot);
    const tova_pix root = depot->fPageStyleRoot;
    int32_t count = 0;
    for (tova_pix at = TTree_FirstChild(tree, root); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, root))
        count += Source(Read(depot, at)) == TOVA_PAGESTYLE_SRC_IMPORTED ? 1 : 0;
    return count;
}

}  // namespace

int32_t TPageDepot_AddImportedStyle(TPageDepot* depot, tova_pix parent, tova_pix position, TFixedString url,
                                    uint32_t media, uint32_t flags, tova_pix* out_style)
{
    *out_style = tova_pix_nil;
    TTree* tree = Tree(depot);
    // An import of the sheet itself or of a sheet that imports it would never
    // end, nor would a server's answer that imports a new URL every time.
    int32_t depth = 0;
    for (tova_pix at = parent; at != tova_pix_nil && at != depot->fPageStyleRoot; at = TTree_Parent(tree, at)) {
        if (SameTitle(Read(depot, at).fURL, url) || ++depth > kImportDepthLimit)
            return TOVA_E_INVAL;
    }
    for (tova_pix child = TTree_FirstChild(tree, parent); child != tova_pix_nil; child = TTree_Next(tree, child)) {
        const TPageStyle s = Read(depot, child);
        if (Source(s) == TOVA_PAGESTYLE_SRC_IMPORTED && s.fElement == position &&
            s.fStyleState == TOVA_PAGESTYLE_STATE_NONE) {
            TPageStyle again = s;
            again.fPageStyleFlag = (flags & ~TOVA_PAGESTYLE_SRC_MASK) | TOVA_PAGESTYLE_SRC_IMPORTED;
            Write(depot, child, again);
            TPageDepot_RefreshPageStyle(depot, child, tova_true);
            *out_style = child;
            return 0;
        }
    }
    // Sheets that each import several new ones would still load without end.
    if (ImportedStyles(depot) >= kImportedStyleLimit)
        return TOVA_E_INVAL;
    const tova_pix made =
        NewStyle(depot, (flags & ~TOVA_PAGESTYLE_SRC_MASK) | TOVA_PAGESTYLE_SRC_IMPORTED, position, url, media,
                 tova_handle_nil);
    if (made == tova_pix_nil)
        return TOVA_E_NOMEM;
    TPageDepot_RefreshPageStyle(depot, made, tova_true);
    TTree_ChainChildBefore(tree, parent, tova_pix_nil, made);
    *out_style = made;
    return 0;
}

void TPageDepot_MarkStyleComplete(TPageDepot* depot, tova_pix style)
{
    TPageStyle s = Read(depot, style);
    s.fPageStyleFlag |= TOVA_PAGESTYLE_COMPLETE;
    Write(depot, style, s);
}

void TPageDepot_ChainLooseStyle(TPageDepot* depot, tova_pix style)
{
    if (TTree_Parent(Tree(depot), style) != tova_pix_nil)
        TTree_Unchain(Tree(depot), style);
    TTree_ChainChildBefore(Tree(depot), depot->fLooseStyleRoot, tova_pix_nil, style);
}

void TPageDepot_DetachPageStyle(TPageDepot* depot, tova_pix style)
{
    TPageStyle s = Read(depot, style);
    s.fElement = tova_pix_nil;
    Write(depot, style, s);
    TPageDepot_ChainLooseStyle(depot, style);
}

tova_pix TPageDepot_FindElementStyle(TPageDepot* depot, tova_pix element)
{
    TTree* tree = Tree(depot);
    if (element == tova_pix_nil)
        return tova_pix_nil;
    for (const tova_pix root : {depot->fPageStyleRoot, depot->fLooseStyleRoot}) {
        for (tova_pix at = root ? TTree_FirstChild(tree, root) : tova_pix_nil; at; at = TTree_Next(tree, at))
            if (Read(depot, at).fElement == element)
                return at;
    }
    return tova_pix_nil;
}

void TPageDepot_PlacePageStyle(TPageDepot* depot, tova_pix style, tova_pix next)
{
    TTree* tree = Tree(depot);
    if (TTree_Parent(tree, style) != tova_pix_nil)
        TTree_Unchain(tree, style);
    TTree_ChainChildBefore(tree, depot->fPageStyleRoot, next, style);
    TPageDepot_MarkStyleComplete(depot, style);
    depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
}

void TPageDepot_LoosenPageStyle(TPageDepot* depot, tova_pix style)
{
    TPageDepot_ChainLooseStyle(depot, style);
    depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
}

tova_bool TPageDepot_PageStyleEquals(TPageDepot* depot, tova_pix style, tova_pix element, TFixedString url,
                                     uint32_t media, TFixedString title, uint32_t flags)
{
    constexpr uint32_t kIgnored = TOVA_PAGESTYLE_VISITED | TOVA_PAGESTYLE_APPLIES;
    const TPageStyle s = Read(depot, style);
    const bool same = (s.fPageStyleFlag & ~kIgnored) == (flags & ~kIgnored) && s.fElement == element &&
                      SameTitle(s.fURL, url) && s.fMedia == media && SameTitle(s.fTitle, title);
    return same ? tova_true : tova_false;
}

int32_t TPageDepot_StyleReady(TPageDepot* depot, tova_pix style)
{
    const TPageStyle s = Read(depot, style);
    TOVA_ASSERT_MSG(s.fStyleState <= TOVA_PAGESTYLE_STATE_DONE, "a page style of no state");
    if (!Applying(s) || (depot->fFlag & TOVA_DEPOT_PAGE_STYLES_OFF))
        return 0;
    if (Loading(depot, s) || s.fStyleState == TOVA_PAGESTYLE_STATE_IMPORTS_OPEN)
        return TOVA_E_WOULDBLOCK;
    if (s.fStyleState == TOVA_PAGESTYLE_STATE_WAIT_IMPORT)
        return TOVA_E_IOSLEEP;
    return 0;
}

int32_t TPageDepot_AllStylesReady(TPageDepot* depot, tova_bool skip_disabled)
{
    TTree* tree = Tree(depot);
    const tova_pix root = depot->fPageStyleRoot;
    int32_t answer = 0;
    if (depot->fFlag & TOVA_DEPOT_PAGE_STYLES_OFF)
        return 0;
    for (tova_pix at = TTree_FirstChild(tree, root); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, root)) {
        if (!skip_disabled && (Read(depot, at).fPageStyleFlag & TOVA_PAGESTYLE_DISABLED))
            continue;
        const int32_t ready = TPageDepot_StyleReady(depot, at);
        if (ready == TOVA_E_IOSLEEP)
            return ready;
        if (ready != 0)
            answer = ready;
    }
    return answer;
}

namespace {

// The media a style narrows to, walking up to its top-level sheet.
uint32_t EffectiveMedia(TPageDepot* depot, tova_pix style)
{
    uint32_t media = 1;
    for (tova_pix at = style; at != tova_pix_nil && at != depot->fPageStyleRoot; at = TTree_Parent(Tree(depot), at)) {
        const uint32_t own = Read(depot, at).fMedia;
        if (own & 1)
            continue;
        media = (media & 1) ? own : (media & own);
    }
    return media;
}

// The media every applying style asks for, with the media of the rules parsed so far.
uint32_t CollectMedia(TPageDepot* depot)
{
    TTree* tree = Tree(depot);
    const tova_pix root = depot->fPageStyleRoot;
    uint32_t media = 0;
    for (tova_pix at = TTree_FirstChild(tree, root); at != tova_pix_nil; at = TTree_NextInOrder(tree, at, root)) {
        TPageStyle s = Read(depot, at);
        s.fPageStyleFlag |= TOVA_PAGESTYLE_VISITED;
        Write(depot, at, s);
        if (!Applying(s) && Source(s) != TOVA_PAGESTYLE_SRC_IMPORTED)
            continue;
        if (SourceOff(depot, s))
            continue;
        media |= EffectiveMedia(depot, at);
        if (s.fStyleState == TOVA_PAGESTYLE_STATE_DONE)
            media |= s.fRuleMedia;
    }
    return media;
}

// The dictionary back to the default sheets; false without memory.
bool ResetDictionary(TPageDepot* depot)
{
    TCSSParser* parser = Selection(depot).fParser;
    return parser == nullptr || TCSSParser_Restart(parser);
}

// Every style evaluated again over a reset dictionary, with page styles on.
bool Reevaluate(TPageDepot* depot)
{
    if (!ResetDictionary(depot))
        return false;
    depot->fStyleFlag &= ~(TOVA_DEPOT_STYLE_RESTYLE | TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    depot->fFlag &= ~uint32_t(TOVA_DEPOT_PAGE_STYLES_OFF);
    EvaluateAll(depot, depot->fPageStyleRoot);
    return true;
}

// A change of the pane's media re-evaluates the styles when a sheet asks for a medium
// that is newly current: 1 when it did, 0 when not, -6 without memory.
int32_t ApplyMediaChange(TPageDepot* depot)
{
    if (LayoutHoldsMatches(depot))
        return 0;
    TPageStyleSelection& pane = depot->fStyleSelection;
    const uint32_t fresh = pane.fMedia & ~pane.fEvaluatedMedia;
    const uint32_t wanted = CollectMedia(depot);
    pane.fEvaluatedMedia = pane.fMedia;
    if (!(wanted & fresh))
        return 0;
    // The sheets' own media queries are read with the pane's media.
    if (TCSSParser* parser = pane.fParser; parser && parser->fOwner) {
        parser->fOwner->fMediaTypes = pane.fMedia;
        parser->fOwner->fMediaGroups = CSSMedia_GroupsOfTypes(pane.fMedia);
    }
    return Reevaluate(depot) ? 1 : TOVA_E_NOMEM;
}

}  // namespace

tova_bool TPageDepot_LeaveOutDefaultSheet(TPageDepot* depot)
{
    TCSSParser* parser = Selection(depot).fParser;
    TCSSParserOwner* owner = parser ? parser->fOwner : nullptr;
    if (!owner || (owner->fSettings & TOVA_CSS_OWNER_NO_DEFAULT_SHEET))
        return tova_true;
    owner->fSettings |= TOVA_CSS_OWNER_NO_DEFAULT_SHEET;
    // Boxes laid out hold matches into the dictionary: it is read again only
    // before the first of them.
    if (LayoutHoldsMatches(depot))
        return tova_true;
    if (!ResetDictionary(depot))
        return tova_false;
    EvaluateAll(depot, depot->fPageStyleRoot);
    return tova_true;
}

int32_t TPageDepot_StyleStep(TPageDepot* depot)
{
    if (depot->fPageStyleRoot == tova_pix_nil || (depot->fFlag & TOVA_DEPOT_PAGE_STYLES_OFF))
        return 1;
    const TPageStyleSelection& pane = Selection(depot);
    if (pane.fMedia && pane.fMedia != pane.fEvaluatedMedia) {
        const int32_t changed = ApplyMediaChange(depot);
        if (changed != 0)
            return changed == 1 ? 0 : 3;
    }
    const int32_t result = PlainStep(depot);
    if (result == TOVA_E_NOMEM)
        return 3;
    if (result == TOVA_E_WOULDBLOCK)
        return 0;
    if (result == kBlockedByLoad)
        return TOVA_DEPOT_STYLE_STEP_WAITING;
    return TPageDepot_AllStylesReady(depot, tova_true) == 0 ? 1 : 0;
}

int32_t TPageDepot_ReevaluatePageStyles(TPageDepot* depot)
{
    if (!Reevaluate(depot))
        return TOVA_E_NOMEM;
    const int32_t step = TPageDepot_StyleStep(depot);
    return step == 3 ? TOVA_E_NOMEM : step;
}

void TPageDepot_TidyPageStyles(TPageDepot* depot)
{
    ReleaseNames(depot, depot->fPageStyleRoot);
    ReleaseNames(depot, depot->fLooseStyleRoot);
    // The preferred title is the page's; the user's selection stays with the pane.
    Keep(&depot->fStyleSelection.fPreferred, tova_handle_nil);
}

tova_pix TPageDepot_FindStyleAfter(TPageDepot* depot, TPageOutline* document, tova_pix node)
{
    TTree* tree = Tree(depot);
    if (depot->fPageStyleRoot == tova_pix_nil || document == nullptr || node == tova_pix_nil)
        return tova_pix_nil;
    for (tova_pix at = TTree_FirstChild(tree, depot->fPageStyleRoot); at; at = TTree_Next(tree, at)) {
        const TPageStyle s = Read(depot, at);
        TOVA_ASSERT_MSG(Source(s) != TOVA_PAGESTYLE_SRC_IMPORTED, "an imported style at the top of the page's");
        if (s.fElement == tova_pix_nil)
            continue;
        const int32_t order = TTree_CompareOrder(&document->fTree, node, TOVA_DOWN, s.fElement, TOVA_DOWN);
        TOVA_ASSERT_MSG(order != TOVA_TREE_ORDER_NONE, "a page style of another document");
        if (order == TOVA_TREE_ORDER_FIRST || order == TOVA_TREE_ORDER_SAME)
            return at;
    }
    return tova_pix_nil;
}

tova_bool TPageDepot_QueryStyles(TPageDepot* depot, TPageOutline* document, TURLString base, tova_pix element,
                                 tova_pix* out_result)
{
    *out_result = tova_pix_nil;
    TCSSParser* parser = Selection(depot).fParser;
    if (parser == nullptr || document == nullptr)
        return tova_true;
    const TURLString against = base ? base : TURLString{TBrowserPane_DocURL(depot->fPane)};
    TCSSLookup_FollowDocumentMode(parser, document);
    return TCSSLookup_LookUpElement(parser, document, against, element, tova_pix_nil, out_result);
}

int32_t TPageDepot_StylePropertyText(TPageDepot* depot, TPageOutline* document, TURLString base, tova_pix element,
                                     int32_t property, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    TCSSParser* parser = Selection(depot).fParser;
    if (parser == nullptr || document == nullptr) {
        *out_text = String_NewSS(nullptr, 0);
        return *out_text ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    const TURLString against = base ? base : TURLString{TBrowserPane_DocURL(depot->fPane)};
    TCSSLookup_FollowDocumentMode(parser, document);
    return TCSSLookup_ElementPropertyText(parser, document, against, element, property, out_text);
}

tova_bool TPageDepot_LookupStyles(TPageDepot* depot, tova_pix result, uint32_t state, TCSSLookup* out_lookup)
{
    if (!depot->fDictUp || result == tova_pix_nil)
        return tova_false;
    TCSSLookup_Begin(&depot->fStyleDict, result, state, out_lookup);
    return tova_true;
}

void TPageDepot_EndLookupStyles(TPageDepot*, TCSSLookup* lookup) { TCSSLookup_End(lookup); }

// The writer's user word is the element's link state, which selects the rules of
// the :link, :visited and dynamic pseudo-classes (and pseudo-elements) that apply.
void TPageDepot_ApplyPageStyles(TPageDepot* depot, TStyleWriter* writer, tova_pix result, int32_t origin)
{
    TCSSLookup_ApplyOrigin(&depot->fStyleDict, result, writer->fUser, writer, origin);
}

void TPageDepot_ApplyPageStylesInRange(TPageDepot* depot, TStyleWriter* writer, tova_pix result, int32_t low,
                                       int32_t high)
{
    TCSSLookup_ApplyInRange(&depot->fStyleDict, result, writer->fUser, writer, low, high);
}
