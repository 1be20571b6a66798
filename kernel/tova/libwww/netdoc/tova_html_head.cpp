// HTML head and resource elements: base, meta, link, style, title, script and
// the style-sheet processing instruction, and the source of a script when the
// page depot runs it.
#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_sniffer.h"
#include "tova/libwww/netdoc/tova_xml_names.h"

namespace {

TPageOutline* Outline(TTextHTMLParser* parser) { return parser->fBase.fOutline; }

// A partial parse takes other paths in several places below: meta elements are ignored, a new
// style sheet is chained by StoreInclusion, and a script element gets its record but no source to
// run.
bool Partial(const TTextHTMLParser* parser) { return (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL) != 0; }

// Owns the strings it is given.
struct Values {
    TString fHref = tova_vhandle_nil;
    TString fMedia = tova_vhandle_nil;
    TString fRel = tova_vhandle_nil;
    TString fTitle = tova_vhandle_nil;
    TString fType = tova_vhandle_nil;
    TString fContent = tova_vhandle_nil;
    TString fHttpEquiv = tova_vhandle_nil;
    TString fTarget = tova_vhandle_nil;
    TString fSrc = tova_vhandle_nil;
    TString fCharset = tova_vhandle_nil;
    // Every early return in the functions below relies on this to free what was read so far. A
    // copy of a Values would free the same strings twice, so it is handed on by reference, as
    // LinkTo takes it.
    ~Values()
    {
        for (TString s : {fHref, fMedia, fRel, fTitle, fType, fContent, fHttpEquiv, fTarget, fSrc, fCharset})
            if (s)
                tova_std_vhandle_free(s);
    }
};

// False only on lack of memory.
bool Read(TTextHTMLParser* parser, tova_pix element, int32_t token, TString* out)
{
    // A missing attribute is not a failure. The lookup's own result is dropped and only the memory
    // flag counts, so callers tell a present attribute from a missing one by testing the string
    // itself.
    tova_bool nomem = tova_false;
    (void)TextHTMLParser_AttrValue(parser, element, token, out, &nomem);
    return !nomem;
}

// Null when the parser has no class. The callers differ on what that means: a style sheet's type
// is then accepted, while an alternate document is refused because its type can't be confirmed.
const TMIMEInfo* MIMEInfo(TTextHTMLParser* parser)
{
    return parser->fBase.fClass ? parser->fBase.fClass->fMIMEInfo : nullptr;
}

const URLSchemeInfo* Registry(TTextHTMLParser* parser)
{
    return parser->fBase.fClass ? static_cast<const URLSchemeInfo*>(parser->fBase.fClass->fURLModule) : nullptr;
}

// A type is acceptable for a style sheet unless it names a known type other than text/css.
bool StyleTypeAcceptable(TTextHTMLParser* parser, TString type)
{
    if (!type)
        return true;
    TStringText text(type);
    int32_t id = -1;
    int32_t charset = -1;
    const TMIMEInfo* info = MIMEInfo(parser);
    // A missing table, an unparsable type and an unknown type (id below 0) all count as
    // acceptable. Only a type the table knows can be refused, by having another id than text/css.
    if (info == nullptr || !MIMEInfo_ParseContentType(info, text.Text(), text.Length(), &id, &charset) || id < 0)
        return true;
    const int32_t css = MIMEInfo_IDFindByX(info, "text/css", 8, TOVA_MIMEFIND_NAME);
    return id == css;
}

uint32_t MediaSet(TTextHTMLParser* parser, TString media)
{
    // An empty media attribute is handled like a missing one: both fall through to the pane's
    // default set, and to 1 when there is no pane or it has no style sheets.
    if (media) {
        TStringText text(media);
        if (text.Length() > 0)
            return WWWUtil_ParseKeywordSet(text.Text(), text.Length());
    }
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane && pane->fStyleSheets ? pane->fStyleSheets->fDefaultMedia : 1;
}

// Null without a pane, or when the pane keeps no style sheets. The callers then skip the sheet and
// let parsing go on, as this is no error.
TPageStyleSheets* StyleSheets(TTextHTMLParser* parser)
{
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane ? pane->fStyleSheets : nullptr;
}

bool InBody(const TTextHTMLParser* parser) { return (parser->fFlag & TOVA_HTML_PARSER_FLAG_INBODY) != 0; }

// The absolute URL of a value against the document's base; -6 on lack of memory,
// another error when the value gives no URL. The tree keeps a value's
// character references: "&amp;" in a query is one ampersand of the URL.
int32_t MakeURL(TTextHTMLParser* parser, TString value, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    // The base is looked up at the time of the call, so a value is resolved against whatever
    // HTMLHead_Base has stored by then. Without a document the value has no base to lean on.
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    TStringText text(value);
    int32_t charset = -1;
    return WWWUtil_MakeURLFromText(out_url, text.Text(), text.Length(), TextHTMLParser_CharSet(parser),
                                   doc ? doc->fBaseURL : tova_handle_nil, nullptr, Registry(parser), &charset);
}

bool ContainsWord(TString list, const char* word)
{
    if (!list)
        return false;
    TStringText text(list);
    const char* p = text.Text();
    const char* e = p + text.Length();
    // Words are compared whole and without regard to case. In "Alternate  StyleSheet" the loop
    // finds a word of 9 characters, skips both spaces, then finds one of 10; "stylesheets" would
    // not match "stylesheet".
    while (p < e) {
        while (p < e && (tova_ctype_table[uint8_t(*p)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
            ++p;
        const char* w = p;
        while (p < e && !(tova_ctype_table[uint8_t(*p)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
            ++p;
        // White space at the end of the list leaves an empty word here, which must not be
        // compared.
        if (p > w && tova_ss_istreq_cs(w, int32_t(p - w), word))
            return true;
    }
    return false;
}

// A sheet as the page depot keeps it, so that its loading, title selection and
// parsing in page order apply: a linked sheet (url set) or a style element. False
// on lack of memory; nothing without a page depot.
bool AddPageStyle(TTextHTMLParser* parser, tova_pix element, const char* url, int32_t url_length, uint32_t media,
                  const char* title, int32_t title_length, bool alternate)
{
    const TPageStyleSheets* sheets = StyleSheets(parser);
    const TPageStyleRegistrar* to = sheets ? &sheets->fRegistrar : nullptr;
    // A depot that lacks the callback for this kind of sheet is treated like no depot. The answer
    // is true because callers take false as a failure that ends the element.
    if (to == nullptr || to->fDepot == nullptr || (url ? to->fAddLinked == nullptr : to->fAddEmbedded == nullptr))
        return true;
    TFixedString title_string = tova_handle_nil;
    // A null title and an empty one stay apart: null passes a nil handle to the depot, while an
    // empty title passes a string of length 0.
    if (title) {
        title_string = FixedString_NewSS(title, title_length);
        if (!title_string)
            return false;
    }
    int32_t added = 0;
    tova_pix style = tova_pix_nil;
    if (url) {
        const TFixedString url_string = FixedString_NewSS(url, url_length);
        // A failed allocation of the URL string skips the call and becomes an error code, so that
        // the title string is still released on the common path below.
        added = url_string ? to->fAddLinked(to->fDepot, element, url_string, media, title_string,
                                            alternate ? uint32_t(TOVA_PAGESTYLE_ALTERNATE) : 0u, &style)
                           : TOVA_E_NOMEM;
        if (url_string)
            TFixedString_AddRefCount(url_string, -1);
    } else {
        added = to->fAddEmbedded(to->fDepot, element, media, title_string, 0, &style);
        // The parser registers a style element at its end: its text is complete.
        if (added == 0 && style && to->fMarkComplete)
            to->fMarkComplete(to->fDepot, style);
    }
    // The references made here are dropped whether or not the depot took the sheet; the function
    // keeps none past its return.
    if (title_string)
        TFixedString_AddRefCount(title_string, -1);
    return added == 0;
}

void StoreInclusion(TTextHTMLParser* parser, tova_pix element, TPageStyleInclusion* inclusion)
{
    // The element's words are read, changed and written back as a whole, so that the ones not
    // touched here keep their values.
    THTMLElementWords words;
    TextHTMLParser_ReadWords(parser, element, &words);
    words.uStyleElement.fInclusion = reinterpret_cast<uintptr_t>(inclusion);
    TextHTMLParser_WriteWords(parser, element, &words);
    // In a partial parse the inclusion must also be chained to the pane's sheets here. A null
    // inclusion is stored in the element but never chained.
    if (Partial(parser) && inclusion)
        TPageDepot_ChainStyleSheet(StyleSheets(parser), inclusion);
}

}  // namespace

// ---- base -------------------------------------------------------------------------------------

tova_bool HTMLHead_Base(TTextHTMLParser* parser, tova_pix element)
{
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    if (doc == nullptr)
        return tova_true;
    Values values;
    if (!Read(parser, element, TOVA_HTML_ATTR_HREF, &values.fHref) ||
        !Read(parser, element, TOVA_HTML_ATTR_TARGET, &values.fTarget))
        return tova_false;
    // The first href that gives a URL wins. The flag is set only on success, so a base element
    // with an unusable href leaves the next one its chance. The target below has no such guard: a
    // later one replaces an earlier one.
    if (values.fHref && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_HASBASE)) {
        TURLString url = tova_handle_nil;
        const int32_t made = MakeURL(parser, values.fHref, &url);
        // Only lack of memory stops the parser. Any other error drops this href and goes on to the
        // target.
        if (made == TOVA_E_NOMEM)
            return tova_false;
        if (made == 0 && url) {
            // The document holds one reference to its base. The old one is released before the new
            // URL, whose reference passes to the document, takes its place.
            if (doc->fBaseURL)
                TFixedString_AddRefCount(doc->fBaseURL, -1);
            // From here on MakeURL resolves against the new base. Links and scripts handled
            // earlier keep the URLs they were given.
            doc->fBaseURL = url;
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_HASBASE;
        }
    }
    if (values.fTarget) {
        TStringText text(values.fTarget);
        const int32_t charset = TextHTMLParser_CharSet(parser);
        // No text rules of the formatter's contexts: a target is a name. A
        // reference that decodes to nothing (&#0;) stays in it as written.
        TFixedString target = text.Length() > 0
                                  ? WWWUtil_DecodeToFixedString(text.Text(), text.Length(), nullptr, charset, charset, -1)
                                  : FixedString_NewSS("", 0);
        // An empty target attribute gives a string of length 0, not null, and so replaces an
        // earlier target. Null is taken as lack of memory, and the old target is then left in
        // place.
        if (!target)
            return tova_false;
        if (doc->fBaseTarget)
            TFixedString_AddRefCount(doc->fBaseTarget, -1);
        doc->fBaseTarget = target;
    }
    return tova_true;
}

// ---- meta -------------------------------------------------------------------------------------

tova_bool HTMLHead_Meta(TTextHTMLParser* parser, tova_pix element)
{
    TPageOutline* outline = Outline(parser);
    // Once the tree is ready, or when only part of a page is parsed, a meta element no longer
    // changes the character set or the language.
    if (Partial(parser) || TextHTMLParser_TreeReady(parser))
        return tova_true;
    const TContentSniffer* sniffer = &parser->fBase.fSniffer;
    if (sniffer->fExplicitCharSet >= 0)
        return tova_true;
    Values values;
    if (!Read(parser, element, TOVA_HTML_ATTR_HTTP_EQUIV, &values.fHttpEquiv) ||
        !Read(parser, element, TOVA_HTML_ATTR_CONTENT, &values.fContent))
        return tova_false;
    // Either attribute alone says nothing: http-equiv names the header and content gives its
    // value.
    if (!values.fHttpEquiv || !values.fContent)
        return tova_true;
    TStringText kind(values.fHttpEquiv);
    TStringText content(values.fContent);
    if (tova_ss_istreq_cs(kind.Text(), kind.Length(), "content-type")) {
        int32_t type = -1;
        int32_t charset = -1;
        const TMIMEInfo* info = MIMEInfo(parser);
        // "text/html; charset=euc-jp" gives a character set to switch to, if the table knows the
        // name; plain "text/html" leaves charset at -1 and nothing changes. The result of the
        // switch is ignored, so parsing goes on either way.
        if (info && MIMEInfo_ParseContentType(info, content.Text(), content.Length(), &type, &charset) && charset >= 0)
            (void)TextHTMLParser_SwitchCharSet(parser, charset);
        return tova_true;
    }
    // The BREK08-2nd handsets take a page's language from its response alone.
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    if (cls && (cls->fFlags & TOVA_HTML_CLASS_OLDER_TREE))
        return tova_true;
    if (tova_ss_istreq_cs(kind.Text(), kind.Length(), "content-language"))
        return HTMLHead_SetLanguage(outline, content.Text(), content.Length());
    return tova_true;
}

tova_bool HTMLHead_SetLanguage(TPageOutline* outline, const char* text, int32_t length)
{
    // The new string is made before the old one is released, so on lack of memory the outline
    // still holds its former language.
    TFixedString language = FixedString_NewSS(text, length);
    if (!language)
        return tova_false;
    if (outline->fContentLanguage)
        TFixedString_AddRefCount(outline->fContentLanguage, -1);
    outline->fContentLanguage = language;
    return tova_true;
}

// ---- link -------------------------------------------------------------------------------------

namespace {

// Whether a URL names the page itself: scheme, host, port, path and query as
// the content's own URL, whatever place in it either names.
bool IsThePageItself(TTextHTMLParser* parser, TURLString url)
{
    const TContent* content = parser->fBase.fContent;
    if (content == nullptr || !TContent_URL(content))
        return false;
    TURLStringText a(url);
    TURLStringText b(TContent_URL(content));
    // Gives the length up to the first '#', or the full length without one. "/a?q=1#x" and
    // "/a?q=1#y" both count 6 characters and so compare equal, while "/a?q=2" differs.
    const auto document = [](const TURLStringText& text) {
        const char* at = static_cast<const char*>(memchr(text.Text(), '#', size_t(text.Length())));
        return at ? int32_t(at - text.Text()) : text.Length();
    };
    return tova_ss_streq_ss(a.Text(), document(a), b.Text(), document(b)) != 0;
}

// The pane is asked to load the alternate document as its next one; false on
// lack of memory. A request the browser cannot take is let go.
bool RequestAlternate(TTextHTMLParser* parser, TBrowserPane* pane, TURLString url)
{
    TContent* content = parser->fBase.fContent;
    int32_t charset = TextHTMLParser_CharSet(parser);
    // A page in a set of the universal language group has its request made in UTF-8 instead of the
    // page's own set.
    if (CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_UNIVERSAL)
        charset = TOVA_CHARSET_UTF_8;
    TContentRequest request;
    // The page's own URL and content go along with the request when there is a content; otherwise
    // a nil handle stands in for the URL.
    const int32_t made =
        TContentRequest_InitWithURL(&request, TBrowser_ContentClass(TBrowserPane_Browser(pane)), 0,
                                    TOVA_CONTENT_METHOD_GET, content ? TContent_URL(content) : tova_handle_nil, url,
                                    charset, content);
    if (made == TOVA_E_NOMEM)
        return false;
    if (made == 0) {
        // A script URL is no document: the link names a page to show, not code to run.
        if (request.fScheme != TOVA_URLSCHEME_JAVASCRIPT)
            (void)TBrowserPane_RequestLocation(pane, pane, &request, nullptr, nullptr);
        // A request that was set up must be tidied whether it was sent, refused by the pane or
        // skipped as a script URL. One whose setup failed is not touched.
        TContentRequest_Tidy(&request);
    }
    return true;
}

// A link's style sheet or alternate document; false on lack of memory.
bool LinkTo(TTextHTMLParser* parser, tova_pix element, const Values& values, TURLString url)
{
    const bool stylesheet = ContainsWord(values.fRel, "stylesheet");
    const bool alternate = ContainsWord(values.fRel, "alternate");
    bool ok = true;
    // The word "stylesheet" decides first. With rel="alternate stylesheet" the link is a sheet
    // marked as alternate, and even when its type is refused it is not tried as an alternate
    // document.
    if (stylesheet && StyleTypeAcceptable(parser, values.fType)) {
        if (TPageStyleSheets* sheets = StyleSheets(parser)) {
            uint32_t kind = TOVA_PAGEDEPOT_STYLE_SHEET;
            if (alternate)
                kind |= TOVA_PAGEDEPOT_STYLE_ALTERNATE;
            if (InBody(parser))
                kind |= TOVA_PAGEDEPOT_STYLE_IN_BODY;
            TStringText title(values.fTitle);
            TURLStringText url_text(url);
            TPageStyleInclusion* inclusion = nullptr;
            // The sheet is registered twice, with the pane's style sheets and then with the page
            // depot. The element gets its inclusion only when both succeed; a failure of either
            // ends the link with false.
            if (TPageDepot_AddStyleLink(sheets, element, url_text.Text(), url_text.Length(),
                                        MediaSet(parser, values.fMedia), values.fTitle ? title.Text() : nullptr,
                                        title.Length(), kind, &inclusion) != 0 ||
                !AddPageStyle(parser, element, url_text.Text(), url_text.Length(), MediaSet(parser, values.fMedia),
                              values.fTitle ? title.Text() : nullptr, title.Length(), alternate))
                ok = false;
            else
                StoreInclusion(parser, element, inclusion);
        }
    } else if (alternate && !stylesheet && values.fType) {
        // An alternate document for the pane's media, unless it is the page itself.
        TStringText type(values.fType);
        int32_t id = -1;
        int32_t charset = -1;
        const TMIMEInfo* info = MIMEInfo(parser);
        TBrowserPane* pane = TextHTMLParser_Pane(parser);
        // Unlike a style sheet's type, this one must be known and marked as HTML. An unknown type
        // or a missing table means the link is not followed.
        const bool document = info && MIMEInfo_ParseContentType(info, type.Text(), type.Length(), &id, &charset) &&
                              id >= 0 && MIMEInfo_IDTestFlags(info, id, TOVA_MIMEFLAG_HTML) != 0;
        const uint32_t media = MediaSet(parser, values.fMedia);
        // The pane's media and the link's must share a bit: a pane with 4 follows a link with 6,
        // since 4 & 6 is 4, but not one with 1. A pane whose set is exactly 1 follows none. The
        // last test keeps a page that names itself as its alternate from asking for itself again.
        if (document && pane && pane->fMediaSet != 1 && (pane->fMediaSet & media) != 0 &&
            !IsThePageItself(parser, url))
            ok = RequestAlternate(parser, pane, url);
    }
    return ok;
}

}  // namespace

tova_bool HTMLHead_Link(TTextHTMLParser* parser, tova_pix element)
{
    Values values;
    if (!Read(parser, element, TOVA_HTML_ATTR_HREF, &values.fHref) ||
        !Read(parser, element, TOVA_HTML_ATTR_MEDIA, &values.fMedia) ||
        !Read(parser, element, TOVA_HTML_ATTR_REL, &values.fRel) ||
        !Read(parser, element, TOVA_HTML_ATTR_TITLE, &values.fTitle) ||
        !Read(parser, element, TOVA_HTML_ATTR_TYPE, &values.fType))
        return tova_false;
    // Without href there is nothing to load, whatever rel says. An empty href is still passed to
    // MakeURL, which decides whether it gives a URL.
    if (!values.fHref)
        return tova_true;
    TURLString url = tova_handle_nil;
    const int32_t made = MakeURL(parser, values.fHref, &url);
    if (made == TOVA_E_NOMEM)
        return tova_false;
    if (made != 0 || !url)
        return tova_true;
    // LinkTo borrows the URL and does not release it; the one reference made here is dropped right
    // after, on success and failure alike.
    const bool ok = LinkTo(parser, element, values, url);
    TFixedString_AddRefCount(url, -1);
    return ok ? tova_true : tova_false;
}

// ---- style, title, the style-sheet instruction ------------------------------------------------

void HTMLHead_ForgetTree(TTextHTMLParser* parser)
{
    TPageStyleSheets* sheets = StyleSheets(parser);
    TPageScriptContext* scripts = TextHTMLParser_Scripts(parser);
    // With no sheet and no script record on either list the walk could find nothing, so the tree
    // isn't visited at all.
    if ((sheets == nullptr || sheets->fFirst == nullptr) && (scripts == nullptr || scripts->fScripts == nullptr))
        return;
    // The owners are compared as numbers only: a record of another page may
    // name an item that no longer exists.
    TTree* tree = &Outline(parser)->fTree;
    const tova_pix root = TPageOutline_Root(Outline(parser));
    // Each node is checked against both whole lists, so the work grows with the number of nodes
    // times the number of records. The order of nodes doesn't matter, only that each is reached
    // while the tree still stands.
    for (tova_pix at = root; at != tova_pix_nil;) {
        for (TPageStyleInclusion* sheet = sheets ? sheets->fFirst : nullptr; sheet;) {
            // The next record is taken before the removal, since the current one may be gone
            // afterwards. The script loop below does the same.
            TPageStyleInclusion* next = sheet->fNext;
            if (sheet->fOwner == uint32_t(at))
                TPageDepot_RemoveStyleSheet(sheets, sheet);
            sheet = next;
        }
        // The element's own use of its record ends: a record no thread holds goes.
        for (TPageScript* script = scripts ? scripts->fScripts : nullptr; script;) {
            TPageScript* next = script->fNext;
            if (script->fElement == uint32_t(at))
                TPageDepot_ReleasePageScript(scripts, script, TOVA_PAGESCRIPT_NORUN | TOVA_PAGESCRIPT_ENDED);
            script = next;
        }
        tova_pix down = TTree_FirstChild(tree, at);
        // A walk without recursion: first child, else next sibling, else up until an ancestor has
        // one. For a root with children A and B, where A holds A1, it visits root, A, A1 and B,
        // then climbs back to the root, where a nil node ends the outer loop.
        while (down == tova_pix_nil && at != root) {
            down = TTree_Next(tree, at);
            if (down == tova_pix_nil)
                at = TTree_Parent(tree, at);
        }
        at = down;
    }
}

tova_bool HTMLHead_StyleEnd(TTextHTMLParser* parser, tova_pix element)
{
    TPageOutline* outline = Outline(parser);
    // The element's text may lie in several pieces of the tree; they are merged before it is read
    // below as one sheet.
    TPageOutline_MergeTexts(outline, element);
    Values values;
    if (!Read(parser, element, TOVA_HTML_ATTR_MEDIA, &values.fMedia) ||
        !Read(parser, element, TOVA_HTML_ATTR_TITLE, &values.fTitle) ||
        !Read(parser, element, TOVA_HTML_ATTR_TYPE, &values.fType))
        return tova_false;
    TPageStyleSheets* sheets = StyleSheets(parser);
    // A sheet of a refused type gets no inclusion and no depot entry. Its text stays in the tree
    // unused.
    if (sheets == nullptr || !StyleTypeAcceptable(parser, values.fType))
        return tova_true;
    TString text = tova_vhandle_nil;
    const int32_t got = TPageOutline_GetText(outline, element, &text, 0);
    if (got == TOVA_E_NOMEM)
        return tova_false;
    TPageStyleInclusion* inclusion = nullptr;
    int32_t added;
    {
        // The text views live in this inner block so that they are gone before the string under
        // them is freed.
        TStringText sheet(text);
        TStringText title(values.fTitle);
        added = TPageDepot_AddStyleElement(sheets, element, sheet.Text(), sheet.Length(),
                                           MediaSet(parser, values.fMedia), values.fTitle ? title.Text() : nullptr,
                                           title.Length(),
                                           InBody(parser) ? uint32_t(TOVA_PAGEDEPOT_STYLE_IN_BODY) : 0u, &inclusion);
        // The page depot is asked only after the inclusion was made, and its failure is turned
        // into an error code, so that the text is still freed below before the function gives up.
        if (added == 0 && !AddPageStyle(parser, element, nullptr, 0, MediaSet(parser, values.fMedia),
                                        values.fTitle ? title.Text() : nullptr, title.Length(), false))
            added = TOVA_E_NOMEM;
    }
    if (text)
        tova_std_vhandle_free(text);
    if (added != 0)
        return tova_false;
    StoreInclusion(parser, element, inclusion);
    return tova_true;
}

void HTMLHead_TitleEnd(TTextHTMLParser* parser, tova_pix element)
{
    TBrowserPane* pane = TextHTMLParser_Pane(parser);
    // The pane keeps the first title it gets. A later title element ends here, before its text is
    // merged or read.
    if (pane == nullptr || pane->fTitle != nullptr)
        return;
    TPageOutline* outline = Outline(parser);
    TPageOutline_MergeTexts(outline, element);
    TString text = tova_vhandle_nil;
    (void)TPageOutline_GetText(outline, element, &text, TOVA_OUTLINE_TEXT_TRIM | TOVA_OUTLINE_TEXT_COLLAPSE);
    {
        TStringText title(text);
        // The title's text, as every text of the page, is in the archetype set.
        TBrowserPane_SetTitle(pane, title.Text(), title.Length(),
                              outline->fArchCharSet > 0 ? outline->fArchCharSet : outline->fCharSet);
    }
    if (text)
        tova_std_vhandle_free(text);
}

namespace {

// One pseudo-attribute of a style-sheet instruction's data.
bool NextPseudoAttribute(const char** io_text, int32_t* io_length, TTextSlice* out_name, TTextSlice* out_value)
{
    // The caller's text and length move on only when a whole name="value" was read. From '
    // href="a.css" media="tv"' the first call gives href and a.css and leaves ' media="tv"'. On
    // failure they stay as they were, which lets the caller look at what is left, though the name
    // may already have been set.
    const char* p = *io_text;
    const char* e = p + *io_length;
    while (p < e && (tova_ctype_table[uint8_t(*p)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
        ++p;
    if (p >= e)
        return false;
    const char* name = p;
    while (p < e && *p != '=' && !(tova_ctype_table[uint8_t(*p)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
        ++p;
    *out_name = {name, int32_t(p - name)};
    while (p < e && (tova_ctype_table[uint8_t(*p)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
        ++p;
    // White space is allowed on both sides of the equals sign, but a name without one is
    // malformed.
    if (p >= e || *p != '=')
        return false;
    ++p;
    while (p < e && (tova_ctype_table[uint8_t(*p)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
        ++p;
    if (p >= e || (*p != '"' && *p != '\''))
        return false;
    // The value ends at the same kind of quote that opened it, so the other kind may stand inside:
    // "a'b" gives a'b. Both slices point into the caller's text and nothing is copied.
    const char quote = *p++;
    const char* value = p;
    while (p < e && *p != quote)
        ++p;
    if (p >= e)
        return false;
    *out_value = {value, int32_t(p - value)};
    ++p;
    *io_text = p;
    *io_length = int32_t(e - p);
    return true;
}

}  // namespace

tova_bool HTMLHead_StyleSheetPI(TTextHTMLParser* parser, tova_pix item, const char* data, int32_t length)
{
    (void)item;
    // The order matters: found and seen are indexed by it below, with 0 for href, 1 for media, 2
    // for type, 3 for alternate and 4 for title.
    static constexpr const char* kNames[] = {"href", "media", "type", "alternate", "title"};
    TTextSlice found[5] = {};
    bool seen[5] = {};
    const char* p = data;
    int32_t n = length;
    TTextSlice name;
    TTextSlice value;
    // In XHTML the names must match in case; in HTML, HREF counts as href.
    const bool exact = (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) != 0;
    while (n > 0) {
        const char* before = p;
        if (!NextPseudoAttribute(&p, &n, &name, &value)) {
            // Trailing white space ends the data; anything else is malformed.
            bool blank = true;
            // The scan starts where the failed read began, as the cursor was not moved. One
            // character other than white space makes the rest malformed, and the whole instruction
            // is then dropped without an error, including the attributes already read.
            for (const char* q = before; q < data + length; ++q)
                if (!(tova_ctype_table[uint8_t(*q)] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
                    blank = false;
            if (!blank)
                return tova_true;
            break;
        }
        for (int32_t i = 0; i < 5; ++i) {
            const bool same = exact ? tova_ss_streq_cs(name.s, name.len, kNames[i]) != 0
                                    : tova_ss_istreq_cs(name.s, name.len, kNames[i]) != 0;
            if (!same)
                continue;
            // A known name given twice drops the whole instruction. Unknown names are passed over,
            // however often they come.
            if (seen[i])
                return tova_true;
            seen[i] = true;
            found[i] = value;
        }
    }
    if (!seen[0])
        return tova_true;
    // The same rule as StyleTypeAcceptable, applied to a slice of the data: a missing, unparsable
    // or unknown type lets the sheet through, and only a known type other than text/css stops it.
    if (seen[2]) {
        int32_t id = -1;
        int32_t charset = -1;
        const TMIMEInfo* info = MIMEInfo(parser);
        if (info && MIMEInfo_ParseContentType(info, found[2].s, found[2].len, &id, &charset) && id >= 0 &&
            id != MIMEInfo_IDFindByX(info, "text/css", 8, TOVA_MIMEFIND_NAME))
            return tova_true;
    }
    TPageStyleSheets* sheets = StyleSheets(parser);
    if (sheets == nullptr)
        return tova_true;
    // MakeURL takes a string handle, so the slice is copied into one, which is freed as soon as
    // the URL is made.
    TString href = String_NewSS(found[0].s, found[0].len);
    if (!href)
        return tova_false;
    TURLString url = tova_handle_nil;
    const int32_t made = MakeURL(parser, href, &url);
    tova_std_vhandle_free(href);
    if (made == TOVA_E_NOMEM)
        return tova_false;
    if (made != 0 || !url)
        return tova_true;
    uint32_t kind = TOVA_PAGEDEPOT_STYLE_SHEET;
    // Only the value "yes", in any case, makes the sheet an alternate one; "no", an empty value or
    // anything else leaves it a normal sheet.
    if (seen[3] && tova_ss_istreq_cs(found[3].s, found[3].len, "yes"))
        kind |= TOVA_PAGEDEPOT_STYLE_ALTERNATE;
    if (InBody(parser))
        kind |= TOVA_PAGEDEPOT_STYLE_IN_BODY;
    uint32_t media = sheets->fDefaultMedia;
    // An empty media value falls back to the pane's default, as in MediaSet.
    if (seen[1] && found[1].len > 0)
        media = WWWUtil_ParseKeywordSet(found[1].s, found[1].len);
    TPageStyleInclusion* inclusion = nullptr;
    int32_t added;
    {
        TURLStringText url_text(url);
        // The title is a slice of the instruction's data with no terminator of its own, so its
        // length goes with it and the data must stay in place until both calls are done.
        added = TPageDepot_AddStyleLink(sheets, item, url_text.Text(), url_text.Length(), media,
                                        seen[4] ? found[4].s : nullptr, found[4].len, kind, &inclusion);
        if (added == 0 && !AddPageStyle(parser, item, url_text.Text(), url_text.Length(), media,
                                        seen[4] ? found[4].s : nullptr, found[4].len,
                                        (kind & TOVA_PAGEDEPOT_STYLE_ALTERNATE) != 0))
            added = TOVA_E_NOMEM;
    }
    TFixedString_AddRefCount(url, -1);
    return added == 0 ? tova_true : tova_false;
}

// ---- script -----------------------------------------------------------------------------------

tova_bool HTMLHead_ScriptSetUp(TTextHTMLParser* parser, tova_pix element, int32_t offset)
{
    TPageScriptContext* scripts = TextHTMLParser_Scripts(parser);
    if (scripts == nullptr)
        return tova_true;
    // The record is made before any reason not to run is looked at, so the element carries one
    // even when the script is left alone. Such a record keeps no kind, and HTMLHead_StartScript
    // passes it over.
    TPageScript* script = TPageDepot_NewPageScript(scripts, element);
    if (script == nullptr)
        return tova_false;
    THTMLElementWords words;
    TextHTMLParser_ReadWords(parser, element, &words);
    words.uScriptElement.fScript = reinterpret_cast<uintptr_t>(script);
    // HTMLHead_ScriptEnd and HTMLHead_StartScript test the record flag before they use the pointer
    // stored beside it, so the two must be written together.
    words.uScriptElement.fFlags |= TOVA_HTML_SCRIPT_HAS_RECORD | (Partial(parser) ? TOVA_HTML_SCRIPT_FROM_RANGE : 0u);
    TextHTMLParser_WriteWords(parser, element, &words);
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    // No source is set for a script of a partial parse, with scripts switched off, or nested too
    // deep: at a script depth of 3 one is still taken, at 4 it is not.
    if (Partial(parser) || (doc && doc->fScriptDepth > 3) || scripts->fScriptsOff)
        return tova_true;
    // One in another language (its type or language names none of the
    // engine's) keeps its record with nothing to run: it is not fetched, and
    // the page maker, finding the record, leaves it so.
    if (!TPageOutline_IsRunnableScript(Outline(parser), element))
        return tova_true;
    Values values;
    if (!Read(parser, element, TOVA_HTML_ATTR_SRC, &values.fSrc))
        return tova_false;
    // An empty src counts as none, and the element's own text is used. A src that gives no URL, or
    // whose request fails, returns early instead, so the element's text isn't run in its place.
    if (values.fSrc && TString_Length(values.fSrc) > 0) {
        TURLString url = tova_handle_nil;
        const int32_t made = MakeURL(parser, values.fSrc, &url);
        if (made == TOVA_E_NOMEM)
            return tova_false;
        if (made != 0 || !url)
            return tova_true;
        void* inclusion = nullptr;
        int32_t requested;
        {
            TURLStringText url_text(url);
            requested = TPageDepot_RequestScript(scripts, url_text.Text(), url_text.Length(), &inclusion);
        }
        TFixedString_AddRefCount(url, -1);
        if (requested == TOVA_E_NOMEM)
            return tova_false;
        if (requested != 0)
            return tova_true;
        // Kind 2 marks a script from a URL and kind 1 an inline one. HTMLHead_ScriptSource tells
        // them apart by the low two bits of the record's state.
        TPageDepot_SetPageScriptKind(scripts, script, 2, inclusion);
        if (!Read(parser, element, TOVA_HTML_ATTR_CHARSET, &values.fCharset))
            return tova_false;
        if (values.fCharset) {
            TStringText name(values.fCharset);
            // An unknown charset name leaves the record's value unset, and HTMLHead_ScriptSource
            // then works the set out from the content.
            if (const TCharSetInfo* info = CharSetInfo_FindByName(name.Text(), name.Length()))
                script->fSourceCharset = TCharSetInfo_ID(info);
        }
    } else {
        TPageDepot_SetPageScriptLine(scripts, script, TextHTMLParser_LineNumber(parser, parser->fTokenAt));
        TPageDepot_SetPageScriptKind(scripts, script, 1, nullptr);
    }
    // Marks a script met while the parser reads ahead. HTMLHead_ScriptEnd then hands it to
    // TextHTMLParser_PassScript instead of starting it at once.
    if ((parser->fFlag & TOVA_HTML_PARSER_FLAG_SPECULATIVE) && offset >= 0) {
        TextHTMLParser_ReadWords(parser, element, &words);
        words.uScriptElement.fFlags |= TOVA_HTML_SCRIPT_RUN_LATER;
        TextHTMLParser_WriteWords(parser, element, &words);
    }
    return tova_true;
}

tova_bool HTMLHead_ScriptEnd(TTextHTMLParser* parser, tova_pix element)
{
    THTMLElementWords words;
    if (!TextHTMLParser_ReadWords(parser, element, &words) || !(words.uScriptElement.fFlags & TOVA_HTML_SCRIPT_HAS_RECORD))
        return tova_true;
    auto* script = reinterpret_cast<TPageScript*>(words.uScriptElement.fScript);
    if (script == nullptr)
        return tova_true;
    Values values;
    // The fSrc field is only borrowed here, to hold the defer attribute so that it gets freed. Its
    // presence is what counts: defer="false" defers the script too.
    if (!Read(parser, element, TOVA_HTML_ATTR_DEFER, &values.fSrc))
        return tova_false;
    if (values.fSrc) {
        // A deferred script is marked and not pushed on the document's stack here.
        script->fDeferred = tova_true;
        return tova_true;
    }
    if ((words.uScriptElement.fFlags & TOVA_HTML_SCRIPT_RUN_LATER) && !Partial(parser))
        return TextHTMLParser_PassScript(parser, element);
    return HTMLHead_StartScript(parser, element);
}

tova_bool HTMLHead_StartScript(TTextHTMLParser* parser, tova_pix element)
{
    THTMLElementWords words;
    if (!TextHTMLParser_ReadWords(parser, element, &words) || !(words.uScriptElement.fFlags & TOVA_HTML_SCRIPT_HAS_RECORD))
        return tova_true;
    auto* script = reinterpret_cast<TPageScript*>(words.uScriptElement.fScript);
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    if (doc == nullptr || script == nullptr)
        return tova_true;
    // One with no source to run (read in a fragment, left alone) is not
    // stacked: on a page already read nothing would step it, and every
    // script after it would wait behind it.
    if ((script->fState & 3u) == 0)
        return tova_true;
    // Only lack of memory is reported. Any other refusal leaves the script unstarted and the
    // parser goes on.
    const int32_t pushed = TNetDoc_PushScript(doc, element);
    if (pushed == TOVA_E_NOMEM)
        return tova_false;
    if (pushed == 0) {
        // After a successful push the new entry is the top one, at depth - 1. Its page thread is
        // given the record, which links the stacked element to the script it is to run.
        doc->fScriptStack[doc->fScriptDepth - 1].fPageThread->fScriptThread = script;
        ++parser->fStartedScripts;
    }
    return tova_true;
}

int32_t HTMLHead_TrimComment(const char* text, int32_t length)
{
    // Cuts a closing "-->" that hides a script from old browsers and returns the length to keep.
    // "a();\n-->" has 8 characters; the scan back from the mark meets the line break at 4 and
    // returns 5, which drops the last line.
    int32_t end = length;
    while (end > 0 && (tova_ctype_table[uint8_t(text[end - 1])] & (TOVA_CTYPE_SPACE | TOVA_CTYPE_NEWLINE | TOVA_CTYPE_TAB)))
        --end;
    // White space after the mark is skipped for the test only: without a mark the full length
    // comes back, white space included.
    if (end < 3 || memcmp(text + end - 3, "-->", 3) != 0)
        return length;
    for (int32_t i = end - 4; i >= 0; --i) {
        if (text[i] == '\n' || text[i] == '\r')
            return i + 1;
        // A "//" before the mark on its line already makes it a comment of the script, so nothing
        // is cut: "a();\n// -->" keeps all 11 characters. Both slashes must stand before the mark.
        if (i + 1 < end - 3 && text[i] == '/' && text[i + 1] == '/')
            return length;
        // A "<!--" later than the first character and on the mark's line also keeps the text
        // whole. One at the very start is not tested, so a text of the single line "<!-- x -->"
        // runs on to the return of 0.
        if (i > 0 && i + 4 <= end - 3 && memcmp(text + i, "<!--", 4) == 0)
            return length;
    }
    // The text is a single line that ends in the mark, so nothing of it is left to run.
    return 0;
}

namespace {

// The set a page's scripts run in: the document tree's, in which the tree
// keeps its texts (an inline script's among them) and in which a script
// reads and writes them. A page in another set (UTF-8, EUC-JP, ISO-2022-JP)
// would otherwise have its scripts count and compare those texts by the
// wrong rule: three characters read as five or six.
int32_t ScriptCharSet(const TTextHTMLParser* parser)
{
    return TCharSetState_ArchCharSet(&parser->fBase.fCharSetState);
}

// An external script's text turned from its own character set into the
// tree's and handed to the engine.
int32_t RunConverted(TPageScriptContext* scripts, const char* text, int32_t length, int32_t from, int32_t to,
                     TJSThread** out_state)
{
    TTextSlice span{text, length};
    // The first pass has no output buffer and only measures; the second one writes. A negative
    // size is reported as lack of memory.
    const int32_t need = CharSet_ConvertSS(nullptr, &span, to, from);
    if (need < 0)
        return TOVA_E_NOMEM;
    char* converted = nullptr;
    if (need > 0) {
        TovaMemoryFromScope from_scope(TOVA_MEMFROM_TPAGEDEPOT);
        converted = static_cast<char*>(tova_std_memory_alloc(need));
        if (converted == nullptr)
            return TOVA_E_NOMEM;
    }
    // The converter gets the slice by pointer and may move it, so it is set again for the second
    // pass.
    span = TTextSlice{text, length};
    const int32_t made = converted ? CharSet_ConvertSS(converted, &span, to, from) : 0;
    // Text that converts to nothing is still run, as an empty string rather than a null pointer,
    // so the engine gets its call.
    const int32_t result = made < 0 ? TOVA_E_NOMEM
                                    : TPageDepot_RunScriptSource(scripts, converted ? converted : "", made, 2, to, 1,
                                                                 out_state);
    if (converted)
        tova_std_memory_free(converted);
    return result;
}

}  // namespace

int32_t HTMLHead_ScriptSource(TContentParser* base, void* script_record, TString* out_text, void** out_thread)
{
    TTextHTMLParser* parser = TextHTMLParser_From(base);
    // Both outputs are cleared before any check, so each early return leaves them nil.
    if (out_text)
        *out_text = tova_vhandle_nil;
    if (out_thread)
        *out_thread = nullptr;
    auto* script = static_cast<TPageScript*>(script_record);
    if (script == nullptr || script->fFailed)
        return TOVA_E_INVAL;
    TPageScriptContext* scripts = TextHTMLParser_Scripts(parser);
    auto* state = reinterpret_cast<TJSThread**>(out_thread);
    if ((script->fState & 3u) == 2) {
        // An external script runs in the page's character set once its
        // inclusion has all come; one that could not be fetched runs nothing.
        TPageDepot* depot = scripts && scripts->fPane ? TBrowserPane_PageDepot(scripts->fPane) : nullptr;
        // A script without a depot, or whose inclusion is the script context itself, has nothing
        // to fetch from.
        if (depot == nullptr || script->fInclusion == scripts)
            return TOVA_E_NOTFOUND;
        const auto pix = tova_pix(reinterpret_cast<uintptr_t>(script->fInclusion));
        // The inclusion is still loading. This code tells the caller to wait, and nothing has been
        // changed, so the same call can be made again later.
        if (!TPageDepot_IsInclusionReady(depot, pix))
            return TOVA_E_IOSLEEP;
        TContent* content = TPageDepot_InclusionContent(depot, pix);
        const TContentSpec* spec = content ? TContent_ContentSpec(content) : nullptr;
        const TContentCoreSpec* core = spec ? spec->fCoreSpec : nullptr;
        if (core == nullptr || !core->fContent)
            return TOVA_E_NOTFOUND;
        // Only what came whole and without error is the script: a server's
        // error page in its place is nothing to run.
        const uint32_t done = TContent_CheckDone(content);
        // A 404 answer may come whole and without a network error, yet its status is 400 or more,
        // so its body is refused here.
        if (!(done & TOVA_CONTENT_DONE) || (done & TOVA_CONTENT_FAILED) || TContent_IsError(content) ||
            TContent_IsAbort(content) || TContent_StatusCode(content) >= 400)
            return TOVA_E_INVAL;
        const int32_t charset = ScriptCharSet(parser);
        // The script's own character set as its element names it, else as its
        // response, its byte-order mark or its bytes tell, else the page's.
        const int32_t source_charset =
            script->fSourceCharset >= 0
                ? script->fSourceCharset
                : TContentSniffer_WholeContentCharSet(parser->fBase.fClass ? parser->fBase.fClass->fSnifferConfig
                                                                           : nullptr,
                                                      content, TextHTMLParser_CharSet(parser));
        // The content stays locked until the engine call returns, because text points straight
        // into it. Both branches below end at the same unlock.
        const char* locked = static_cast<const char*>(tova_std_vhandle_lock(core->fContent));
        // A mark is no part of the script.
        const int32_t mark = CharSet_ByteOrderMarkLength(locked, core->fCurrentLength, source_charset);
        const char* text = locked + mark;
        const int32_t length = core->fCurrentLength - mark;
        int32_t result;
        // Conversion is needed only when the source set is known and differs from the tree's. An
        // unknown set (below 0) is taken as the tree's own, and empty text goes straight to the
        // engine.
        if (source_charset >= 0 && source_charset != charset && length > 0) {
            result = RunConverted(scripts, text, length, source_charset, charset, state);
        } else {
            result = TPageDepot_RunScriptSource(scripts, text, length, 2, charset, 1, state);
        }
        tova_std_vhandle_unlock(core->fContent);
        return result;
    }
    TPageOutline* outline = Outline(parser);
    const tova_pix element = script->fElement;
    // As for a style element, the pieces of an inline script are merged first so that it is read
    // as one text.
    TPageOutline_MergeTexts(outline, element);
    TString text = tova_vhandle_nil;
    const int32_t got = TPageOutline_GetText(outline, element, &text, 0);
    if (got == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    if (!text)
        return TOVA_E_NOTFOUND;
    int32_t result;
    {
        TStringText source(text);
        // Only the closing mark is dealt with here; an opening "<!--" on the first line goes to
        // the engine as part of the source.
        const int32_t kept = HTMLHead_TrimComment(source.Text(), source.Length());
        // The text is already in the tree's set, so it runs without conversion, from the line
        // HTMLHead_ScriptSetUp recorded. Without a script context nothing runs and the result is
        // 0.
        result = scripts ? TPageDepot_RunScriptSource(scripts, source.Text(), kept, 1, ScriptCharSet(parser),
                                                      script->fLine, state)
                         : 0;
    }
    tova_std_vhandle_free(text);
    return result;
}
