// Feed transformers: RSS (with RDF-based RSS 1.0) and Atom feeds into meta documents.
#include "tova/libwww/netdoc/tova_feed_transformer.h"

#include <cstring>
#include <string_view>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_metadoc.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline_item.h"
#include "tova/libwww/netdoc/tova_xml_content.h"

namespace {

// Element tokens: each name's place in its language's table.
enum : int32_t {
    // The names Channel and channel have separate tokens, and the handlers below treat both as the
    // element that opens and closes the head.
    kRSS_Channel = 2,
    kRSS_channel = 3,
    kRSS_copyright = 6,
    kRSS_description = 8,
    kRSS_enclosure = 10,
    kRSS_guid = 13,
    kRSS_image = 16,
    kRSS_item = 17,
    kRSS_language = 19,
    kRSS_lastBuildDate = 20,
    kRSS_link = 21,
    kRSS_pubDate = 24,
    kRSS_textinput = 30,
    kRSS_title = 31,
    kRSS_url = 33,
};
// Numbers repeat between languages: kDC_date is 3, and so is kRSS_channel. A token therefore means
// something only together with its language, and the handlers test fLanguage before they look at
// fToken.
enum : int32_t { kDC_date = 3, kDC_language = 7, kDC_rights = 10, kContent_encoded = 0 };
enum : int32_t {
    kAtom_content = 1,
    kAtom_copyright = 3,
    kAtom_created = 4,
    kAtom_entry = 7,
    kAtom_feed = 8,
    kAtom_id = 12,
    kAtom_issued = 15,
    kAtom_link = 16,
    kAtom_modified = 17,
    kAtom_summary = 22,
    kAtom_tagline = 23,
    kAtom_title = 24,
};

enum : int32_t { kFailed = 0, kDone = 1 };
// Passed as the language when an attribute or element name should match whatever language it was
// read in.
constexpr int32_t kAnyLanguage = -1;

// The casts here and in ClassOf rely on fBase being the first member, so that a pointer to the
// base and a pointer to the whole object are the same address.
TFeedTransformer* Of(TContentParser* self) { return reinterpret_cast<TFeedTransformer*>(self); }
const TFeedTransformerClass* ClassOf(const TFeedTransformer* t)
{
    return reinterpret_cast<const TFeedTransformerClass*>(t->fBase.fClass);
}
TPageOutline* Dest(TFeedTransformer* t) { return t->fBase.fOutline; }

// A source element's name reduced to two numbers the handlers can switch on. fToken is -1 when the
// name has no token.
struct ElementName {
    int32_t fLanguage;
    int32_t fToken;
};

ElementName NameOf(TPageOutline* tree, tova_pix element)
{
    const TOutlineItem item = TPageOutline_CopyItem(tree, element);
    const TMarkupName& name = item.uElement.fName;
    const int32_t language = name.fInfo ? name.fInfo->fxxMLID : TOVA_xxML_UNKNOWN;
    // fValue points to a TToken only when the name is not held as a string, so the string test
    // must come before the cast. A name held as a string, or one without a value, yields token -1,
    // which matches none of the constants above.
    const int32_t token = name.fValue && !TMarkupName_IsString(&name)
                              ? reinterpret_cast<const TToken*>(name.fValue)->fID
                              : -1;
    return {language, token};
}

bool IsElement(TPageOutline* tree, tova_pix item)
{
    const int32_t id = TPageOutline_ItemTypeID(tree, item);
    return id == TOVA_OUTLINE_TYPEID_ELEMENT || id == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// The set the source's texts are in; a tree that names none reads as UTF-8, XML's own.
int32_t SourceCharSet(TFeedTransformer* t)
{
    // The set the feed parser read it in holds for its texts, whatever the tree was told first.
    const TNetDoc* doc = static_cast<const TNetDoc*>(t->fBase.fNetDoc);
    // The document before this one in the chain is the one that parsed the feed. Without a net
    // document, as after FeedTransformer_StartOver, the parser cannot be asked and the tree's own
    // fCharSet decides.
    const TNetDoc* prev = doc ? doc->fPrev : nullptr;
    // The source's parser is a feed parser, an XML content parser.
    const int32_t read =
        prev ? TXMLContentParser_TextCharSet(reinterpret_cast<const TXMLContentParser*>(&prev->fContentParserStore))
             : -1;
    if (read >= 0)
        return read;
    const TPageOutline* source = t->fSource;
    return source->fCharSet >= 0 ? source->fCharSet : int32_t(TOVA_CHARSET_UTF_8);
}

// A string the transformer made, freed when it goes out of scope.
class OwnedText {
public:
    // Takes over the string; nil is allowed and stands for no text. With copying deleted,
    // functions hand an OwnedText back by constructing it in the return statement, which needs no
    // copy. Returning a named local would not compile.
    explicit OwnedText(TString text) : fText(text) {}
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    ~OwnedText()
    {
        if (fText)
            tova_std_vhandle_free(fText);
    }
    // Lends the handle to calls that take a TString. The string is still freed by this object, so
    // the handle must not be kept or released elsewhere.
    operator TString() const { return fText; }
    explicit operator bool() const { return fText ? true : false; }

private:
    TString fText;
};

// An attribute's value in a new string; nil when the element lacks it (or
// memory ran out, which *out_nomem tells).
OwnedText Attribute(TFeedTransformer* t, tova_pix element, const char* name, int32_t language, bool* out_nomem)
{
    // The tree reports the value as an offset and length into its content string, not as a
    // pointer. The value is copied while that string is locked, so the result stays valid after
    // later changes to the tree.
    int32_t offset = 0, length = 0;
    if (!TPageOutline_GetAttribute(t->fSource, element, name, int32_t(strlen(name)), language, &offset, &length) ||
        offset < 0)
        return OwnedText(tova_vhandle_nil);
    const char* content = TPageOutline_LockContent(t->fSource);
    const TString value = String_NewSS(content ? content + offset : nullptr, content ? length : 0);
    TPageOutline_UnlockContent(t->fSource);
    // The flag is raised here but not lowered, so a caller can set it to false once, fetch several
    // attributes and test it a single time. An empty attribute gives an empty string, not nil,
    // which keeps it apart from a missing one.
    if (!value)
        *out_nomem = true;
    return OwnedText(value);
}

// The value of the attribute `name` under the prefix `prefix` in a new
// string, as Attribute gives it: the tree keeps a prefix apart from the name,
// so the qualified name finds nothing.
OwnedText PrefixedAttribute(TFeedTransformer* t, tova_pix element, const char* prefix, const char* name,
                            bool* out_nomem)
{
    // The wanted prefix and name are compared separately and byte for byte, so case matters. It is
    // the prefix as written that counts, not the namespace URI bound to it.
    const std::string_view want_prefix(prefix), want_name(name);
    TString value = tova_vhandle_nil;
    TOutlineAttrIter iter;
    if (!TOutlineAttrIter_Begin(&iter, t->fSource, TPageOutline_AttrListPix(t->fSource, element)))
        return OwnedText(value);
    TOutlineAttr* attr = nullptr;
    const char* text = nullptr;
    int32_t length = 0;
    bool found = false;
    // The first match ends the loop. Once the iterator has begun, the loop has no early return, so
    // the End call below is reached on each path.
    while (!found && TOutlineAttrIter_Next(&iter, &attr, &text, &length)) {
        const char* attr_name = nullptr;
        int32_t attr_length = 0;
        TMarkupName markup;
        // Works on a local copy of the name; the lock and the unlock below must both be given this
        // same copy.
        std::memcpy(&markup, &attr->fName, sizeof markup);
        if (!TMarkupName_LockString(&markup, TOVA_MARKUPNAME_ATTR, &attr_name, &attr_length))
            continue;
        // An attribute without a prefix leaves own_prefix nil and cannot match, even if its bare
        // name is the wanted one.
        TFixedString uri = tova_handle_nil, own_prefix = tova_handle_nil;
        TOutlineAttrIter_Namespace(&iter, &uri, &own_prefix);
        const TFixedStringNilText prefix_text(own_prefix);
        const std::string_view got(attr_name, size_t(attr_length));
        found = own_prefix && got == want_name &&
                std::string_view(prefix_text.Text() ? prefix_text.Text() : "", size_t(prefix_text.Length())) == want_prefix;
        TMarkupName_UnlockString(&markup, TOVA_MARKUPNAME_ATTR);
        if (found) {
            value = String_NewSS(text, text ? length : 0);
            *out_nomem = !value;
        }
    }
    TOutlineAttrIter_End(&iter);
    return OwnedText(value);
}

// Runs `use` over the locked text of a string.
template <typename Use> bool WithText(TString text, Use use)
{
    // The pointer passed to `use` is valid just for the duration of the call, and the text comes
    // with a length rather than a terminator to rely on. The result of `use` is passed through,
    // and the unlock happens whether it succeeded or not. Callers test for nil before they get
    // here.
    const int32_t length = TString_Length(text);
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const bool ok = use(bytes, length);
    tova_std_vhandle_unlock(text);
    return ok;
}

// The MIME type id a type attribute names; -1 for none.
int32_t MIMETypeOf(TFeedTransformer* t, TString type)
{
    const TMIMEInfo* mime = t->fBase.fClass->fMIMEInfo;
    // The id stays -1 when there is no type text or the class has no MIME table. Callers accept
    // ids above 0, so an id of 0 is treated like no type at all.
    int32_t id = -1;
    if (type && mime)
        WithText(type, [&](const char* text, int32_t length) {
            id = MIMEInfo_IDFindByX(mime, text, length, TOVA_MIMEFIND_NAME);
            return true;
        });
    return id;
}

// The media set of a media attribute; all media without one.
uint32_t MediaOf(TString media)
{
    // A missing attribute must not narrow the link to no media, hence the start from the full set.
    // A present one replaces the mask entirely with what its keywords give.
    uint32_t mask = TOVA_META_MEDIA_ALL;
    if (media)
        WithText(media, [&](const char* text, int32_t length) {
            mask = WWWUtil_ParseKeywordSet(text, length);
            return true;
        });
    return mask;
}

// The absolute URL of a text against the source's base: 1 made, 0 not a URL, -1 no memory.
int32_t MakeURL(TFeedTransformer* t, const char* text, int32_t length, TString* out_url)
{
    *out_url = tova_vhandle_nil;
    TURLString url = tova_handle_nil;
    int32_t charset = -1;
    // The outcomes are kept apart because callers treat them differently: lack of memory fails the
    // transformation, while a text that is no URL may just be dropped. Relative addresses are
    // resolved against fBaseURL, so that has to be set before the walk meets a link.
    const int32_t made =
        WWWUtil_MakeURL(&url, text, length, SourceCharSet(t), SourceCharSet(t), t->fBaseURL,
                        static_cast<const URLSchemeInfo*>(t->fBase.fClass->fURLModule), &charset);
    if (made == TOVA_E_NOMEM)
        return -1;
    if (made != TOVA_E_OK || !url)
        return 0;
    const int32_t absolute_length = TFixedString_Length(url);
    // The URL's characters begin TOVA_FIXEDSTRING_TEXT bytes into the locked block. They are
    // copied into a new string first, then the block is unlocked, and last the reference this
    // function got from WWWUtil_MakeURL is given up.
    const char* block = static_cast<const char*>(tova_std_handle_lock(url));
    *out_url = String_NewSS(block + TOVA_FIXEDSTRING_TEXT, absolute_length);
    tova_std_handle_unlock(url);
    TFixedString_AddRefCount(url, -1);
    return *out_url ? 1 : -1;
}

// Appends the texts below the item, in document order; false without memory.
// The walk keeps no stack of its own: a feed may nest elements deeper than
// the thread's stack would hold frames.
bool AppendSubtreeText(TPageOutline* tree, tova_pix item, TString string, TStringCookie* cookie)
{
    TTree* nodes = &tree->fTree;
    tova_pix child = TTree_FirstChild(nodes, item);
    // With children "a", an element holding "c", and "d", the walk appends "a", goes down for "c",
    // finds no sibling there, climbs to the element, and moves on to its sibling "d", which gives
    // "acd".
    while (child) {
        const int32_t id = TPageOutline_ItemTypeID(tree, child);
        if (id == TOVA_OUTLINE_TYPEID_TEXT || id == TOVA_OUTLINE_TYPEID_CDATASECTION) {
            const TOutlineItem text = TPageOutline_CopyItem(tree, child);
            const int32_t length = text.uText.fLength;
            // Texts of no length are passed over, so no zero-sized block is requested and a nil
            // from the allocator can be read as lack of memory.
            if (length > 0) {
                // The piece is copied out first: the append may move the content string.
                char* piece = static_cast<char*>(tova_std_memory_alloc(length));
                if (!piece)
                    return false;
                std::memcpy(piece, TPageOutline_LockContent(tree) + text.uText.fOffset, size_t(length));
                TPageOutline_UnlockContent(tree);
                const bool appended = TStringCookie_AppendSS(string, cookie, piece, length);
                tova_std_memory_free(piece);
                if (!appended)
                    return false;
            }
        }
        // Just full elements are entered. Texts, simple elements and other node types are treated
        // as leaves, and the walk goes on beside them.
        const tova_pix first = id == TOVA_OUTLINE_TYPEID_ELEMENT ? TTree_FirstChild(nodes, child) : tova_pix_nil;
        if (first) {
            child = first;
            continue;
        }
        // Climbs until some ancestor has a next sibling. Reaching `item` ends the walk; without
        // that test it would run on into the siblings of the starting element and collect text
        // that belongs to other elements.
        while (child && !TTree_Next(nodes, child)) {
            child = TTree_Parent(nodes, child);
            if (child == item)
                child = tova_pix_nil;
        }
        if (child)
            child = TTree_Next(nodes, child);
    }
    return true;
}

// All the text of an element's subtree (an Atom content of XHTML holds its
// text in elements of its own) in a new string; NOTFOUND when there is none.
int32_t SubtreeText(TPageOutline* tree, tova_pix element, TString* out_text)
{
    *out_text = String_NewSS(nullptr, 0);
    if (!*out_text)
        return TOVA_E_NOMEM;
    TStringCookie cookie;
    // The string is built through the cookie, which must be closed before the length is read or
    // the string released.
    TStringCookie_Open(*out_text, &cookie);
    const bool ok = AppendSubtreeText(tree, element, *out_text, &cookie);
    TStringCookie_Close(*out_text, &cookie);
    if (ok && TString_Length(*out_text) > 0)
        return TOVA_E_OK;
    // Both failures and an empty result give the string back here, so the caller owns a string
    // only on TOVA_E_OK.
    String_Release(out_text);
    return ok ? TOVA_E_NOTFOUND : TOVA_E_NOMEM;
}

// The text content of a source element in a new string, nil when it has
// none. A feed tree keeps its texts in the feed's own set; the page shows the
// meta document's in its archetype set.
bool ElementText(TFeedTransformer* t, tova_pix element, TString* out_text)
{
    const int32_t got = SubtreeText(t->fSource, element, out_text);
    if (got == TOVA_E_NOMEM)
        return false;
    // No text is a success with a nil string, and a false return means lack of memory. Callers
    // therefore test the result first and the string second.
    if (got != TOVA_E_OK) {
        *out_text = tova_vhandle_nil;
        return true;
    }
    const int32_t from = SourceCharSet(t), to = Dest(t)->fArchCharSet;
    // A destination without an archetype set, or one equal to the source's, needs no conversion,
    // and the collected string is handed on as it is.
    if (to < 0 || to == from)
        return true;
    TString converted = String_NewSS(nullptr, 0);
    bool ok = converted != tova_vhandle_nil;
    if (ok) {
        TStringCookie cookie;
        TStringCookie_Open(converted, &cookie);
        int32_t written = 0;
        // Both strings exist during the conversion: the source text is locked and read while the
        // converted pieces are appended to the other one. The original can be released only after
        // this.
        ok = WithText(*out_text, [&](const char* bytes, int32_t length) {
            return TStringCookie_AppendConvertedSS(converted, &cookie, bytes, length, to, from, &written) != 0;
        });
        TStringCookie_Close(converted, &cookie);
    }
    String_Release(out_text);
    if (!ok && converted)
        String_Release(&converted);
    *out_text = converted;
    return ok;
}

using TextMaker = tova_pix (*)(TPageOutline*, tova_pix, const char*, int32_t, int32_t, tova_pix);

// A TEXT or DATE of the element's text under the current ITEM.
bool AddText(TFeedTransformer* t, tova_pix element, TextMaker make, int32_t role)
{
    // The `make` argument lets one routine serve both texts and dates, and `role` is then a text
    // role or a date kind to match. The node goes under fDstCurrent, so callers make sure by the
    // state that an ITEM is open.
    TString text = tova_vhandle_nil;
    if (!ElementText(t, element, &text))
        return false;
    if (!text)
        return true;
    const bool ok = WithText(text, [&](const char* bytes, int32_t length) {
        // An empty text makes no node and counts as success. For other texts, a nil node from
        // `make` is reported as a failure, which ends the whole transformation.
        return length == 0 || make(Dest(t), t->fDstCurrent, bytes, length, role, t->fTextHolder) != tova_pix_nil;
    });
    String_Release(&text);
    return ok;
}

// Adds the element's text as a CONTENT of the given MIME type. It is the counterpart of AddText
// for bodies that carry a type, and it treats missing and empty text in the same way.
bool AddContent(TFeedTransformer* t, tova_pix element, int32_t mime_type, int32_t role)
{
    TString text = tova_vhandle_nil;
    if (!ElementText(t, element, &text))
        return false;
    if (!text)
        return true;
    const bool ok = WithText(text, [&](const char* bytes, int32_t length) {
        return length == 0 ||
               MetaDoc_NewContent(Dest(t), t->fDstCurrent, bytes, length, mime_type, role, t->fTextHolder) !=
                   tova_pix_nil;
    });
    String_Release(&text);
    return ok;
}

// A LINK of a URL text; a text that makes no URL is dropped.
tova_pix AddLink(TFeedTransformer* t, const char* text, int32_t length, int32_t kind, int32_t role, uint32_t media,
                 bool* out_ok)
{
    *out_ok = true;
    TString url = tova_vhandle_nil;
    const int32_t made = MakeURL(t, text, length, &url);
    // A nil return alone does not tell failure. With made at 0 the text was no URL and *out_ok
    // stays true; with made at -1 memory ran out and *out_ok becomes false.
    if (made <= 0) {
        *out_ok = made == 0;
        return tova_pix_nil;
    }
    tova_pix link = tova_pix_nil;
    *out_ok = WithText(url, [&](const char* bytes, int32_t n) {
        // The node's pix is returned so that a caller can hang details below it, as RSSEnclosure
        // does with type and length.
        link = MetaDoc_NewLink(Dest(t), t->fDstCurrent, bytes, n, kind, role, media, t->fTextHolder);
        return link != tova_pix_nil;
    });
    String_Release(&url);
    return link;
}

// A LINK of the element's text, made absolute.
bool AddTextLink(TFeedTransformer* t, tova_pix element, int32_t kind, int32_t role)
{
    TString text = tova_vhandle_nil;
    if (!ElementText(t, element, &text))
        return false;
    if (!text)
        return true;
    bool ok = true;
    // The result of WithText is not needed, since AddLink reports through `ok`. A text that makes
    // no URL leaves `ok` true, and the feed goes on without that link.
    WithText(text, [&](const char* bytes, int32_t length) {
        (void)AddLink(t, bytes, length, kind, role, TOVA_META_MEDIA_ALL, &ok);
        return ok;
    });
    String_Release(&text);
    return ok;
}

// Text that holds as many less-than as greater-than signs, and some, reads as markup.
bool LooksLikeHTML(const char* text, int32_t length)
{
    // Counts signs and ignores their order. "a <b>c</b>" has two of each and reads as markup; "1 <
    // 2" has one against none and does not. A plain "x > 1, y < 2" has one of each and so also
    // reads as markup.
    int32_t less = 0, greater = 0;
    for (int32_t i = 0; i < length; ++i) {
        less += text[i] == '<';
        greater += text[i] == '>';
    }
    return less > 0 && less == greater;
}

// Chooses between a typed CONTENT and a plain summary by looking at the text. The string fetched
// here serves the test alone: AddContent or AddText fetches the text again, so it is released
// before either is called.
bool AddDescription(TFeedTransformer* t, tova_pix element)
{
    TString text = tova_vhandle_nil;
    if (!ElementText(t, element, &text))
        return false;
    if (!text)
        return true;
    const bool html = WithText(text, [](const char* bytes, int32_t length) { return LooksLikeHTML(bytes, length); });
    String_Release(&text);
    return html ? AddContent(t, element, TOVA_MIMEID_TEXT_HTML, TOVA_META_CONTENT_DESCRIPTION)
                : AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_SUMMARY);
}

// ---- Heads and items ------------------------------------------------------------------------------

TBrowserPane* PaneOf(TFeedTransformer* t)
{
    // There is no pane when the transformer runs without a net document, and callers must be ready
    // for null.
    return t->fBase.fNetDoc ? TNetDoc_Pane(static_cast<TNetDoc*>(t->fBase.fNetDoc)) : nullptr;
}

// Closes the head and hands it to the page. It is reached from the end of the channel or feed
// element and from OpenItem, whichever comes first; the HEAD_PRESENTED flag turns later calls into
// no-ops, so an item that is open at that time is not disturbed.
bool PresentHead(TFeedTransformer* t)
{
    if (t->fFlags & TOVA_TRANSFORMER_HEAD_PRESENTED)
        return true;
    TString title = tova_vhandle_nil;
    if (!MetaDoc_PresentItem(Dest(t), t->fDstHeadPix, t->fMediaMask, &title))
        return false;
    if (title) {
        if (TBrowserPane* pane = PaneOf(t))
            WithText(title, [&](const char* bytes, int32_t length) {
                // The title has come out of the meta document, so its bytes are labelled with the
                // archetype set and not with the feed's own.
                TBrowserPane_SetTitle(pane, bytes, length, Dest(t)->fArchCharSet);
                return true;
            });
        String_Release(&title);
    }
    // Readable is set after MetaDoc_PresentItem, because the page maker starts on an ITEM as soon
    // as it is readable and must find its presentation in place.
    MetaDoc_SetReadable(Dest(t), t->fDstHeadPix);
    Dest(t)->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    // With no current ITEM and state NONE, further children of the channel or feed add nothing. A
    // channel title that follows the first item is therefore ignored, since the head has already
    // been shown.
    t->fDstCurrent = t->fSrcCurrent = tova_pix_nil;
    t->fState = TOVA_TRANSFORMER_NONE;
    t->fFlags |= TOVA_TRANSFORMER_HEAD_PRESENTED;
    return true;
}

// Presents the current ITEM when the walk leaves the element that opened it. Ends of elements that
// opened nothing, such as an item nested in another, do not match fSrcCurrent and pass without
// effect.
bool FinishItem(TFeedTransformer* t, tova_pix element)
{
    if (element != t->fSrcCurrent)
        return true;
    if (!MetaDoc_PresentItem(Dest(t), t->fDstCurrent, t->fMediaMask, nullptr))
        return false;
    MetaDoc_SetReadable(Dest(t), t->fDstCurrent);
    // Clearing both positions lets the next item open, and it is also the change
    // FeedTransformer_Progress looks for to learn that an item was just finished.
    t->fDstCurrent = t->fSrcCurrent = tova_pix_nil;
    t->fState = TOVA_TRANSFORMER_NONE;
    return true;
}

// Every rdf:about of the element names the current ITEM.
bool AddIdentifiers(TFeedTransformer* t, tova_pix element)
{
    bool nomem = false;
    const OwnedText about = Attribute(t, element, "about", TOVA_xxML_RDF, &nomem);
    // A missing rdf:about is no failure; false is returned only when memory ran out while it was
    // fetched.
    if (!about)
        return !nomem;
    const bool ok = WithText(about, [&](const char* bytes, int32_t length) {
        return length == 0 || MetaDoc_NewText(Dest(t), t->fDstCurrent, bytes, length, TOVA_META_ROLE_IDENTIFIER,
                                              t->fTextHolder) != tova_pix_nil;
    });
    return ok;
}

// Makes the head ITEM and the source element that stands for it current. fSrcHead is kept beyond
// the head's presentation, so that the end of a different channel or feed element can be told from
// the end of this one.
bool OpenHead(TFeedTransformer* t, tova_pix element)
{
    const tova_pix head = MetaDoc_NewItem(Dest(t), tova_pix_nil, TOVA_META_ITEM_HEAD, element);
    if (head == tova_pix_nil)
        return false;
    t->fDstHeadPix = t->fDstCurrent = head;
    t->fSrcHead = t->fSrcCurrent = element;
    t->fState = TOVA_TRANSFORMER_HEAD;
    return true;
}

// Opens an entry or a hidden ITEM under the head. The head is presented first, since it would
// otherwise still be current and unreadable when the entries below it appear. Callers have checked
// that a head exists and that no other item is open.
bool OpenItem(TFeedTransformer* t, tova_pix element, int32_t kind, int32_t state)
{
    if (!PresentHead(t))
        return false;
    const tova_pix item = MetaDoc_NewItem(Dest(t), t->fDstHeadPix, kind, element);
    if (item == tova_pix_nil)
        return false;
    t->fDstCurrent = item;
    t->fSrcCurrent = element;
    t->fState = state;
    return true;
}

// ---- RSS --------------------------------------------------------------------------------------

bool RSSEnclosure(TFeedTransformer* t, tova_pix element)
{
    bool nomem = false;
    // An enclosure keeps its data in attributes, so it can be handled as the walk enters it. All
    // three are fetched before the shared flag is tested, and without a url the element adds
    // nothing.
    const OwnedText url = Attribute(t, element, "url", kAnyLanguage, &nomem);
    const OwnedText type = Attribute(t, element, "type", kAnyLanguage, &nomem);
    const OwnedText length = Attribute(t, element, "length", kAnyLanguage, &nomem);
    bool ok = !nomem;
    if (ok && url) {
        WithText(url, [&](const char* bytes, int32_t n) {
            const tova_pix link =
                AddLink(t, bytes, n, TOVA_META_LINKKIND_ENCLOSURE, TOVA_META_LINK_ENCLOSURE, TOVA_META_MEDIA_ALL, &ok);
            // A url that makes no link ends the work here, since type and length would have no
            // node to hang from. `ok` then tells a dropped address, true, from lack of memory,
            // false.
            if (link == tova_pix_nil)
                return ok;
            const int32_t id = MIMETypeOf(t, type);
            if (id > 0)
                ok = MetaDoc_NewInteger(Dest(t), link, id, TOVA_META_INTEGER_MIMETYPE) != tova_pix_nil;
            if (ok && length) {
                WithText(length, [&](const char* text, int32_t tn) {
                    // A length that does not start with a digit, such as "-5" or "unknown", is
                    // ignored and the link stays. With "120 bytes" the loop stops at the blank and
                    // stores 120.
                    if (tn == 0 || text[0] < '0' || text[0] > '9')
                        return true;
                    int32_t value = 0;
                    for (int32_t i = 0; i < tn && text[i] >= '0' && text[i] <= '9'; ++i)
                        value = value > 214748363 ? INT32_MAX : value * 10 + (text[i] - '0');
                    ok = MetaDoc_NewInteger(Dest(t), link, value, TOVA_META_INTEGER_LENGTH) != tova_pix_nil;
                    return ok;
                });
            }
            return ok;
        });
    }
    return ok;
}

// An HTML link left in a channel or item names an alternate page of the feed.
bool RSSHTMLLink(TFeedTransformer* t, tova_pix element)
{
    bool nomem = false;
    const OwnedText href = Attribute(t, element, "href", kAnyLanguage, &nomem);
    const OwnedText media = Attribute(t, element, "media", kAnyLanguage, &nomem);
    const OwnedText rel = Attribute(t, element, "rel", kAnyLanguage, &nomem);
    const OwnedText type = Attribute(t, element, "type", kAnyLanguage, &nomem);
    bool ok = !nomem;
    bool alternate = false, stylesheet = false, html = false;
    const uint32_t mask = MediaOf(media);
    if (ok && rel)
        WithText(rel, [&](const char* text, int32_t n) {
            // Splits rel at white space and compares whole words regardless of case, so
            // "Alternate" counts and "alternates" does not. Both flags can be set by one value, as
            // with "alternate stylesheet".
            for (int32_t i = 0; i < n;) {
                while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
                    ++i;
                const int32_t start = i;
                while (i < n && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
                    ++i;
                const int32_t word = i - start;
                alternate |= word == 9 && strncasecmp(text + start, "alternate", 9) == 0;
                stylesheet |= word == 10 && strncasecmp(text + start, "stylesheet", 10) == 0;
            }
            return true;
        });
    if (ok && type) {
        const int32_t id = MIMETypeOf(t, type);
        // Without a type, or with one the MIME table does not know, html stays false and no link
        // is made.
        html = id > 0 && MIMEInfo_IDTestFlags(t->fBase.fClass->fMIMEInfo, id, TOVA_MIMEFLAG_HTML) != 0;
    }
    if (ok && href) {
        TString url = tova_vhandle_nil;
        // A link whose address makes no URL fails the transformation as a whole.
        const int32_t made = WithText(href, [&](const char* text, int32_t n) { return MakeURL(t, text, n, &url) > 0; });
        ok = made && url;
        // A link is added for an HTML alternate alone. The address has been resolved before this
        // test, so it must make a URL even for a stylesheet or another link that adds nothing.
        if (ok && alternate && !stylesheet && html)
            ok = WithText(url, [&](const char* bytes, int32_t n) {
                return MetaDoc_NewLink(Dest(t), t->fDstCurrent, bytes, n, TOVA_META_LINKKIND_ORDINARY,
                                       TOVA_META_LINK_ALTERNATE, mask, t->fTextHolder) != tova_pix_nil;
            });
        String_Release(&url);
    }
    return ok;
}

// Handles the walk's entry into an element of an RSS feed. Here ITEMs are opened and data held in
// attributes is read; element texts wait for RSSElementEnd, when the walk has passed the whole
// subtree. Results have the form "not applicable or done", so an element that does not fit the
// state yields true and is skipped.
bool RSSElementStart(TFeedTransformer* t, tova_pix element)
{
    const ElementName name = NameOf(t->fSource, element);
    // An item may open once a head exists and either nothing or just the head is open. An item
    // within an item is refused. An item that follows the end of the channel, as in RSS 1.0, is
    // accepted, because fSrcCurrent is nil by then.
    const bool free_for_item =
        t->fDstHeadPix != tova_pix_nil && (t->fSrcCurrent == tova_pix_nil || t->fSrcCurrent == t->fSrcHead);
    if (name.fLanguage == TOVA_xxML_RSS) {
        switch (name.fToken) {
        case kRSS_Channel:
        case kRSS_channel:
            // The first channel becomes the head, and later ones are passed over without failing.
            return t->fDstHeadPix != tova_pix_nil || (OpenHead(t, element) && AddIdentifiers(t, element));
        case kRSS_item:
            return !free_for_item || (OpenItem(t, element, TOVA_META_ITEM_ENTRY, TOVA_TRANSFORMER_ITEM) &&
                                      AddIdentifiers(t, element));
        case kRSS_image:
            // The image and the text input become hidden ITEMs with states of their own, so that
            // their title, link and url do not land in the head or in an entry.
            return !free_for_item || (OpenItem(t, element, TOVA_META_ITEM_HIDDEN, TOVA_TRANSFORMER_IMAGE) &&
                                      AddIdentifiers(t, element));
        case kRSS_textinput:
            return !free_for_item || (OpenItem(t, element, TOVA_META_ITEM_HIDDEN, TOVA_TRANSFORMER_TEXTINPUT) &&
                                      AddIdentifiers(t, element));
        case kRSS_enclosure:
            return t->fState != TOVA_TRANSFORMER_ITEM || RSSEnclosure(t, element);
        default:
            return true;
        }
    }
    const bool html_link = (name.fLanguage == TOVA_xxML_XHTML && name.fToken == TOVA_HTML_TAG_LINK) ||
                           name.fLanguage == TOVA_xxML_UNKNOWN || name.fLanguage == TOVA_xxML_DEFAULT;
    if (html_link && (t->fState == TOVA_TRANSFORMER_HEAD || t->fState == TOVA_TRANSFORMER_ITEM)) {
        // Names of no known language reach here too: only a "link" is one.
        const TOutlineItem item = TPageOutline_CopyItem(t->fSource, element);
        if (name.fLanguage != TOVA_xxML_XHTML &&
            !TMarkupName_Matches(&item.uElement.fName, "link", 4, kAnyLanguage, TOVA_MARKUPNAME_ELEMENT))
            return true;
        return RSSHTMLLink(t, element);
    }
    return true;
}

// Handles the walk's exit from an element of an RSS feed. The element's text is complete in the
// tree by now, so most nodes are made here and put under whatever ITEM is current.
bool RSSElementEnd(TFeedTransformer* t, tova_pix element)
{
    const ElementName name = NameOf(t->fSource, element);
    const int32_t state = t->fState;
    // Outside a channel, item, image or text input only the channel's own
    // end counts; the token alone does not tell it (a Dublin Core date has
    // the channel's number).
    const bool channel =
        name.fLanguage == TOVA_xxML_RSS && (name.fToken == kRSS_channel || name.fToken == kRSS_Channel);
    // In state NONE fDstCurrent is nil, so the Add functions would have no ITEM to put a node
    // under.
    if (state == TOVA_TRANSFORMER_NONE && !channel)
        return true;
    if (name.fLanguage == TOVA_xxML_RSS) {
        switch (name.fToken) {
        case kRSS_Channel:
        case kRSS_channel:
            // Has an effect when the channel held no item, image or text input; otherwise OpenItem
            // has already presented the head and PresentHead returns at once.
            return element != t->fSrcHead || PresentHead(t);
        case kRSS_item:
            return FinishItem(t, element);
        case kRSS_image:
        case kRSS_textinput:
            // Opening an image or text input presents the head first. As long as the head is not
            // presented, none can be open and there is nothing to finish.
            return !(t->fFlags & TOVA_TRANSFORMER_HEAD_PRESENTED) || FinishItem(t, element);
        case kRSS_title:
            return AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_TITLE);
        case kRSS_description:
            return AddDescription(t, element);
        case kRSS_link:
            // The comparison depends on the numeric order of the state constants: states above
            // IMAGE take no link from this element. Renumbering them or inserting a state changes
            // which ITEMs get one.
            return state > TOVA_TRANSFORMER_IMAGE ||
                   AddTextLink(t, element, TOVA_META_LINKKIND_ORDINARY, TOVA_META_LINK_ALTERNATE);
        case kRSS_url:
            return state != TOVA_TRANSFORMER_IMAGE ||
                   AddTextLink(t, element, TOVA_META_LINKKIND_IMAGE, TOVA_META_LINK_IMAGE);
        case kRSS_copyright:
            return state != TOVA_TRANSFORMER_HEAD || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_RIGHTS);
        case kRSS_language:
            return state != TOVA_TRANSFORMER_HEAD || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_LANGUAGE);
        case kRSS_guid:
            return state != TOVA_TRANSFORMER_ITEM ||
                   AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_IDENTIFIER);
        case kRSS_pubDate:
            return AddText(t, element, MetaDoc_NewDate, TOVA_META_DATE_PUBLISHED);
        case kRSS_lastBuildDate:
            // Taken in any open state but that of an entry, where lastBuildDate is ignored.
            return state == TOVA_TRANSFORMER_ITEM || AddText(t, element, MetaDoc_NewDate, TOVA_META_DATE_UPDATED);
        default:
            return true;
        }
    }
    if (name.fLanguage == TOVA_xxML_DC) {
        // The Dublin Core elements are not tied to a state: they describe whichever ITEM is open,
        // head or entry alike.
        if (name.fToken == kDC_date)
            return AddText(t, element, MetaDoc_NewDate, TOVA_META_DATE_PUBLISHED);
        if (name.fToken == kDC_language)
            return AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_LANGUAGE);
        if (name.fToken == kDC_rights)
            return AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_RIGHTS);
    }
    // The encoded content is taken as HTML without looking at the text, unlike a description,
    // which AddDescription examines first.
    if (name.fLanguage == TOVA_xxML_CONTENT && name.fToken == kContent_encoded)
        return AddContent(t, element, TOVA_MIMEID_TEXT_HTML, TOVA_META_CONTENT_FULL);
    return true;
}

// ---- Atom -------------------------------------------------------------------------------------

int32_t AtomLinkRole(const char* rel, int32_t length)
{
    const struct {
        const char* fName;
        int32_t fRole;
    } roles[] = {{"alternate", TOVA_META_LINK_ALTERNATE},
                 {"start", TOVA_META_LINK_START},
                 {"next", TOVA_META_LINK_NEXT},
                 {"prev", TOVA_META_LINK_PREV}};
    // The length is compared first, so memcmp stays within rel, and a longer word such as
    // "nextpage" does not match "next". Case counts here, unlike in RSSHTMLLink, and a rel that is
    // none of the four becomes OTHER.
    for (const auto& role : roles)
        if (int32_t(strlen(role.fName)) == length && memcmp(role.fName, rel, size_t(length)) == 0)
            return role.fRole;
    return TOVA_META_LINK_OTHER;
}

bool AtomLink(TFeedTransformer* t, tova_pix element)
{
    bool nomem = false;
    const OwnedText href = Attribute(t, element, "href", kAnyLanguage, &nomem);
    const OwnedText rel = Attribute(t, element, "rel", kAnyLanguage, &nomem);
    // The media of a link is an attribute "media" under the prefix "x".
    const OwnedText media = PrefixedAttribute(t, element, "x", "media", &nomem);
    bool ok = !nomem;
    if (ok && href && TString_Length(href) > 0) {
        // A link without rel is an alternate, whereas a rel that AtomLinkRole does not know gives
        // OTHER.
        int32_t role = TOVA_META_LINK_ALTERNATE;
        if (rel)
            WithText(rel, [&](const char* text, int32_t n) {
                role = AtomLinkRole(text, n);
                return true;
            });
        const uint32_t mask = MediaOf(media);
        WithText(href, [&](const char* text, int32_t n) {
            (void)AddLink(t, text, n, TOVA_META_LINKKIND_ORDINARY, role, mask, &ok);
            return ok;
        });
    }
    return ok;
}

// Adds the body of an entry under the MIME type its type attribute names, or as plain text when
// the attribute is missing or unknown to the MIME table. The text is that of the whole subtree, so
// tags of nested elements are not part of it.
bool AtomContent(TFeedTransformer* t, tova_pix element)
{
    bool nomem = false;
    const OwnedText type = Attribute(t, element, "type", kAnyLanguage, &nomem);
    if (nomem)
        return false;
    const int32_t named = MIMETypeOf(t, type);
    return AddContent(t, element, named > 0 ? named : int32_t(TOVA_MIMEID_TEXT_PLAIN), TOVA_META_CONTENT_FULL);
}

// Handles the walk's entry into an element of an Atom feed: the first feed element opens the head,
// and an entry opens an ITEM if none but the head is current. All else waits for AtomElementEnd.
bool AtomElementStart(TFeedTransformer* t, tova_pix element)
{
    const ElementName name = NameOf(t->fSource, element);
    if (name.fLanguage != TOVA_xxML_ATOM)
        return true;
    if (name.fToken == kAtom_feed)
        return t->fDstHeadPix != tova_pix_nil || OpenHead(t, element);
    if (name.fToken == kAtom_entry && t->fDstHeadPix != tova_pix_nil &&
        (t->fDstCurrent == t->fDstHeadPix || t->fDstCurrent == tova_pix_nil))
        return OpenItem(t, element, TOVA_META_ITEM_ENTRY, TOVA_TRANSFORMER_ITEM);
    return true;
}

// Handles the walk's exit from an element of an Atom feed. After the head is presented and between
// entries the state is NONE, so both `head` and `entry` are false and elements found there add
// nothing.
bool AtomElementEnd(TFeedTransformer* t, tova_pix element)
{
    const ElementName name = NameOf(t->fSource, element);
    if (name.fLanguage != TOVA_xxML_ATOM)
        return true;
    const int32_t state = t->fState;
    const bool head = state == TOVA_TRANSFORMER_HEAD, entry = state == TOVA_TRANSFORMER_ITEM;
    switch (name.fToken) {
    case kAtom_feed:
        // Presents the head of a feed without entries; with entries, OpenItem has done so already.
        return element != t->fSrcHead || PresentHead(t);
    case kAtom_entry:
        return FinishItem(t, element);
    case kAtom_title:
        return !(head || entry) || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_TITLE);
    case kAtom_tagline:
        // The tagline of the feed and the summary of an entry share one role, each accepted in its
        // own state.
        return !head || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_SUMMARY);
    case kAtom_summary:
        return !entry || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_SUMMARY);
    case kAtom_copyright:
        return !head || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_RIGHTS);
    case kAtom_id:
        return !(head || entry) || AddText(t, element, MetaDoc_NewText, TOVA_META_ROLE_IDENTIFIER);
    case kAtom_modified:
        return !(head || entry) || AddText(t, element, MetaDoc_NewDate, TOVA_META_DATE_UPDATED);
    case kAtom_issued:
        return !entry || AddText(t, element, MetaDoc_NewDate, TOVA_META_DATE_PUBLISHED);
    case kAtom_created:
        return !entry || AddText(t, element, MetaDoc_NewDate, TOVA_META_DATE_CREATED);
    case kAtom_content:
        return !entry || AtomContent(t, element);
    case kAtom_link:
        return !(head || entry) || AtomLink(t, element);
    default:
        return true;
    }
}

// ---- Class procedures -------------------------------------------------------------------------------

bool StartOn(TFeedTransformer* t, TPageOutline* source, TPageOutline* destination)
{
    // Sets the state common to Start and FeedTransformer_StartOver. Positions from an earlier run
    // refer to trees that may be gone, so all of them are cleared before anything is built.
    t->fSource = source;
    t->fTextHolder = t->fSrcHead = t->fSrcCurrent = t->fDstHeadPix = t->fDstCurrent = tova_pix_nil;
    t->fState = TOVA_TRANSFORMER_NONE;
    t->fFlags = 0;
    if (TPageOutline_Reset(destination, source->fDocKind) == tova_pix_nil)
        return false;
    // The holder is a node of the destination, so it is made after the reset. The Add functions
    // pass it to the MetaDoc calls, and FeedTransformer_Tidy uses it to delete the strings.
    t->fTextHolder = MetaString_NewHolder(destination);
    if (t->fTextHolder == tova_pix_nil)
        return false;
    // The page maker waits at the root for the first ITEM made readable.
    destination->fFlag &= ~TOVA_OUTLINE_HOLD_UNREADABLE;
    destination->fUnreadablePix = TPageOutline_Root(destination);
    destination->fUnreadableDir = TOVA_DOWN;
    // The traversal lives in the transformer and not in a local, so that each call of
    // FeedTransformer_Progress goes on where the last one stopped.
    TTreeTraverse_Initialize(&t->fTraverse, TPageOutline_Root(source), TOVA_DOWN);
    return true;
}

// Starts on behalf of a net document. The source is the outline of the document before it in the
// chain, so without one there is nothing to transform and the start is refused.
tova_bool Start(TContentParser* self, const TContentParserClass* cls, TContent*, void* netdoc, TPageOutline* outline,
                tova_bool)
{
    TFeedTransformer* t = Of(self);
    TNetDoc* doc = static_cast<TNetDoc*>(netdoc);
    if (!doc || !doc->fPrev)
        return tova_false;
    const TFeedTransformerClass* own = reinterpret_cast<const TFeedTransformerClass*>(cls);
    t->fMediaMask = own->fMediaMask;
    if (TBrowserPane* pane = TNetDoc_Pane(doc)) {
        // The pane's media set takes the place of the class default, so that ITEMs are presented
        // for the medium the pane shows.
        t->fMediaMask = pane->fMediaSet;
        // Rendering mode 1.
        outline->fFlag = (outline->fFlag | TOVA_OUTLINE_QUIRKSMODE) & ~uint32_t(TOVA_OUTLINE_STANDARDSMODE);
    }
    // No base is known yet; FeedTransformer_Progress takes it from the previous document at each
    // call, before the walk reaches any link.
    t->fBaseURL = tova_handle_nil;
    return StartOn(t, &doc->fPrev->fOutline, outline) ? tova_true : tova_false;
}

void Tidy(TContentParser* self) { FeedTransformer_Tidy(Of(self)); }

int32_t Progress(TContentParser* self) { return FeedTransformer_Progress(Of(self)); }

void Initialize(TFeedTransformerClass* cls, int32_t feed, void* url_module, const TxxMLSchema* schema,
                int32_t* time_slice_pref)
{
    TContentParserClass_Init(&cls->fBase, url_module, nullptr, nullptr, schema, time_slice_pref);
    cls->fBase.fStart = Start;
    // There is no byte parser: the input is the source tree, and all work is done from fProgress.
    cls->fBase.fParse = nullptr;
    cls->fBase.fProgress = Progress;
    cls->fBase.fUnbind = Tidy;
    // Suspending tidies just as unbinding does, which drops the source and the positions, so the
    // transformer must be started again before it can progress.
    cls->fBase.fSuspend = Tidy;
    // FeedTransformer_Progress reads this value to choose between the RSS and the Atom handlers;
    // in all other respects the two classes are set up alike.
    cls->fFeed = feed;
    cls->fMediaMask = TOVA_META_MEDIA_ALL;
}

}  // namespace

void RSSTransformer_Initialize(TFeedTransformerClass* cls, void* url_module, const TxxMLSchema* schema,
                               int32_t* time_slice_pref)
{
    Initialize(cls, TOVA_TRANSFORMER_RSS, url_module, schema, time_slice_pref);
}

void AtomTransformer_Initialize(TFeedTransformerClass* cls, void* url_module, const TxxMLSchema* schema,
                                int32_t* time_slice_pref)
{
    Initialize(cls, TOVA_TRANSFORMER_ATOM, url_module, schema, time_slice_pref);
}

// Starts a transformation between two given trees without a net document. There is then no pane to
// title and no parser to ask for the character set, and the media mask is the class default.
tova_bool FeedTransformer_StartOver(TFeedTransformer* self, const TFeedTransformerClass* cls, TPageOutline* source,
                                    TPageOutline* destination, TFixedString base_url)
{
    self->fBase.fClass = &cls->fBase;
    self->fBase.fOutline = destination;
    self->fBase.fNetDoc = nullptr;
    self->fMediaMask = cls->fMediaMask;
    if (!StartOn(self, source, destination))
        return tova_false;
    // Progress leaves this base alone when there is no net document. No reference is added here,
    // so the caller must keep the URL alive while the transformation runs.
    self->fBaseURL = base_url;
    return tova_true;
}

namespace {

// A feed whose parse failed (out of memory, say) never makes the rest of its
// tree readable: waiting for it would keep the page loading for ever.
bool SourceFailed(const TFeedTransformer* t)
{
    const TNetDoc* doc = static_cast<const TNetDoc*>(t->fBase.fNetDoc);
    // Without a net document there is no parse state to ask, and the source counts as not failed.
    return doc && doc->fPrev && TNetDoc_State(doc->fPrev) == TOVA_NETDOC_STATE_FAILED;
}

}  // namespace

// Walks the part of the source that is readable so far and feeds each element to its handlers. It
// returns 0 when it has to be called again, 1 when the page is complete, and 3 when it ended by a
// failure or over a cut source.
int32_t FeedTransformer_Progress(TFeedTransformer* self)
{
    TFeedTransformer* t = self;
    // Once finished, further calls repeat the result and do not touch either tree.
    if (t->fFlags & TOVA_TRANSFORMER_FINISHED)
        return (t->fFlags & TOVA_TRANSFORMER_FAILED) ? 3 : 1;
    TPageOutline* source = t->fSource;
    TPageOutline* dest = Dest(t);
    // Done here and not at the start, because the feed parser may not have settled on a set until
    // it has read some of the source. It must come before the first handler runs, since
    // ElementText converts to fArchCharSet.
    if (dest->fCharSet < 0) {
        dest->fCharSet = SourceCharSet(t);
        // A page shows its texts in the set of the browser's language set;
        // without a document the meta texts stay in the feed's set.
        const int32_t* langset = t->fBase.fClass->fLangSetPref;
        const int32_t shown = t->fBase.fNetDoc && langset ? TPageDepot_LanguageSetCharset(*langset) : -1;
        dest->fArchCharSet = shown >= 0 ? shown : dest->fCharSet;
    }
    if (t->fBase.fNetDoc) {
        // Looked up anew at each call, as the feed may give its document a base while it is still
        // being read. A base of the document's own goes before the URL of its content.
        const TNetDoc* prev = static_cast<TNetDoc*>(t->fBase.fNetDoc)->fPrev;
        t->fBaseURL = prev && prev->fBaseURL ? prev->fBaseURL
                                             : (prev && prev->fContent ? TContent_URL(prev->fContent) : tova_handle_nil);
    }
    const bool atom = ClassOf(t)->fFeed == TOVA_TRANSFORMER_ATOM;
    // The step fixes the limit up to which the source may be read and the time slice for this
    // call.
    const TOutlineReadStep step = TPageOutline_BeginReadStep(source, t->fBase.fClass->fTimeSlicePref);
    const tova_pix root = step.fRoot;
    for (;;) {
        // At the limit there is nothing more to read for now. If the limit is the root on the way
        // up, the whole tree has been walked; if the source failed, no more will come; otherwise
        // the loop ends and 0 is returned to wait for more.
        if (TTreeTraverse_IsDone(&t->fTraverse, step.fLimit, step.fLimitDirection)) {
            if (step.fLimit == root && step.fLimitDirection == TOVA_UP)
                t->fFlags |= TOVA_TRANSFORMER_FINISHED;
            else if (SourceFailed(t))
                t->fFlags |= TOVA_TRANSFORMER_FINISHED | TOVA_TRANSFORMER_FAILED;
            break;
        }
        tova_pix at = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        (void)TTreeTraverse_Next(&t->fTraverse, &source->fTree, &at, &direction);
        if (at == tova_pix_nil) {
            t->fFlags |= TOVA_TRANSFORMER_FINISHED;
            break;
        }
        // Remembered before the handlers run, so that the test at the end of the loop can see that
        // an ITEM was current before this step and none is after it.
        const tova_pix presenting = t->fDstCurrent;
        if (at != root && IsElement(source, at)) {
            // Going down is the entry into an element and going up its exit, so a full element
            // reaches the start handler before its children and the end handler after them.
            const bool entering = direction == TOVA_DOWN;
            const bool ok = atom ? (entering ? AtomElementStart(t, at) : AtomElementEnd(t, at))
                                 : (entering ? RSSElementStart(t, at) : RSSElementEnd(t, at));
            if (!ok) {
                t->fFlags |= TOVA_TRANSFORMER_FINISHED | TOVA_TRANSFORMER_FAILED;
                break;
            }
        }
        if (at == root && direction == TOVA_UP) {
            t->fFlags |= TOVA_TRANSFORMER_FINISHED;
            break;
        }
        // The traversal has already moved past the node just handled, so stopping here neither
        // repeats nor skips one at the next call.
        if (TOutlineReadStep_SliceSpent(&step))
            break;
        // Over a source the memory cut, each item presented is laid out
        // before the next is made: made all at once, the items would take
        // what memory is left and the page maker would find none for any.
        if (presenting != tova_pix_nil && t->fDstCurrent == tova_pix_nil && SourceFailed(t))
            break;
    }
    if (!(t->fFlags & TOVA_TRANSFORMER_FINISHED))
        return 0;
    // A tree its parse left cut (out of memory) is shown as far as it came,
    // and the page is told as cut, not as whole.
    if (SourceFailed(t))
        t->fFlags |= TOVA_TRANSFORMER_FAILED;
    // A feed that broke off before its head was presented still has its head made readable,
    // without MetaDoc_PresentItem. If no head was ever opened there is nothing to show here.
    if (!(t->fFlags & TOVA_TRANSFORMER_HEAD_PRESENTED) && t->fDstHeadPix != tova_pix_nil) {
        MetaDoc_SetReadable(dest, t->fDstHeadPix);
        t->fFlags |= TOVA_TRANSFORMER_HEAD_PRESENTED;
    }
    // The same for an item that was open when the walk ended. With fDstCurrent cleared, no ITEM is
    // left as current.
    if (t->fDstCurrent != tova_pix_nil) {
        MetaDoc_SetReadable(dest, t->fDstCurrent);
        t->fDstCurrent = tova_pix_nil;
    }
    // The root comes last: once it is readable the page maker is no longer held back and can reach
    // the end of the document.
    MetaDoc_SetReadable(dest, TPageOutline_Root(dest));
    return (t->fFlags & TOVA_TRANSFORMER_FAILED) ? 3 : 1;
}

// Lets go of all that ties the transformer to its two trees. It may run more than once, since the
// holder is set to nil after its strings are deleted. The source tree itself is not freed, just
// forgotten, so a new start has to come before the next progress.
void FeedTransformer_Tidy(TFeedTransformer* self)
{
    if (self->fTextHolder != tova_pix_nil && self->fBase.fOutline)
        MetaString_DeleteAll(self->fBase.fOutline, self->fTextHolder);
    self->fTextHolder = tova_pix_nil;
    self->fSrcHead = self->fSrcCurrent = self->fDstHeadPix = self->fDstCurrent = tova_pix_nil;
    self->fState = TOVA_TRANSFORMER_NONE;
    self->fSource = nullptr;
}
