// Viewer-content parser: the table of sub-parsers by MIME type, and the
// parser that runs them item by item into one tree.
#include "tova/libwww/netdoc/tova_viewerparser.h"

#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

// ---- The parser ------------------------------------------------------------------------------
namespace {

// The cast holds only while fBase is the first member of TViewerContentParser, so that a pointer
// to the base is also a pointer to the whole parser. The class casts further down rest on the same
// layout.
TViewerContentParser* ParserOf(TContentParser* self) { return reinterpret_cast<TViewerContentParser*>(self); }
TTree* TreeOf(TViewerContentParser* p) { return &p->fBase.fOutline->fTree; }

// The viewer content whose root document the parser was given, nil for any other content.
TViewerContent* ViewerData(TContent* content)
{
    TMultiContent* multi = content ? TContent_MultiContent(content) : nullptr;
    // The class type is tested before the cast, so a content of another kind, or one without a
    // class, gives nil and is not read as a viewer's.
    return multi && multi->fClass && multi->fClass->fType == TOVA_MULTICONTENT_VIEWER
               ? reinterpret_cast<TViewerContent*>(multi)
               : nullptr;
}

tova_pix NewElement(TPageOutline* outline, int32_t token, tova_pix attrs)
{
    // The special elements are asked first because the viewer's own tokens are not in the common
    // table; an ordinary token such as TOVA_HTML_TAG_BODY can fall through to HTMLElement_Find.
    const THTMLElementInfo* info = HTMLElementInfo_Special(token);
    return TPageOutline_NewHTMLElement(outline, info ? info : HTMLElement_Find(nullptr, token), nullptr, 0, attrs, 0);
}

void AppendChild(TTree* tree, tova_pix parent, tova_pix item)
{
    // A parent without children has nil as its last child, and the item then becomes its first.
    TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), item);
}

// Attributes of (token, value) pairs; false without memory.
bool MakeAttrs(TPageOutline* outline, const THTMLAttrInfo* const* attrs, const char* const* values, int32_t count,
               tova_pix* out_first)
{
    TOutlineAttrBuilder builder;
    // A builder that did not begin is not ended; once it has begun, End runs on success and on
    // failure alike.
    if (!TOutlineAttrBuilder_Begin(&builder, outline, count))
        return false;
    bool added = true;
    for (int32_t i = 0; added && i < count; ++i)
        added = TOutlineAttrBuilder_AddHTML(&builder, attrs[i], nullptr, 0, values[i], int32_t(strlen(values[i]))) != 0;
    // After a failed pair End gets no place for the list, so the caller's variable keeps the nil
    // it was set to and there is nothing for the caller to delete.
    TOutlineAttrBuilder_End(&builder, added ? out_first : nullptr);
    return added;
}

// Nothing of the tree is readable while the items are parsed into it: their
// documents move into the containers when they end.
void HoldTree(TViewerContentParser* p)
{
    TPageOutline* outline = p->fBase.fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    outline->fFlag &= ~uint32_t(TOVA_OUTLINE_HOLD_UNREADABLE | TOVA_OUTLINE_DOCTREEREADY | TOVA_OUTLINE_CLOSEDOCUMENT);
    outline->fUnreadablePix = root;
    outline->fUnreadableDir = TOVA_DOWN;
    outline->fDOMUnreadablePix = root;
    outline->fDOMUnreadableDir = TOVA_DOWN;
}

// Clearing the pointer lets this run again without deleting twice, as when Release follows an item
// that is already finished.
void DropItemContent(TViewerContentParser* p)
{
    if (p->fItemContent)
        TContent_Delete(p->fItemContent);
    p->fItemContent = nullptr;
}

// Makes the element that will hold the item's content and appends it to the page's body, so
// containers stand in the order in which items are started. The item's index goes into an
// attribute as decimal text.
bool MakeContainer(TViewerContentParser* p, int32_t index, uint32_t flags)
{
    TPageOutline* outline = p->fBase.fOutline;
    // The longest int32_t, -2147483648, takes 11 characters and the terminator, so 16 bytes hold
    // any index.
    char number[16];
    snprintf(number, sizeof(number), "%d", int(index));
    const THTMLAttrInfo* const attrs[] = {HTMLAttrInfo_Special(TOVA_HTML_ATTR_VWR_CONTENT_IDX)};
    const char* const values[] = {number};
    tova_pix list = tova_pix_nil;
    if (!MakeAttrs(outline, attrs, values, 1, &list))
        return false;
    const tova_pix container = NewElement(
        outline, (flags & TOVA_VIEWERITEM_SYSTEM) ? TOVA_HTML_TAG_VIEWER_SYSTEM : TOVA_HTML_TAG_VIEWER_USER, list);
    if (container == tova_pix_nil) {
        // The list belongs to the element only once the element exists; until then it has to be
        // deleted here.
        TPageOutline_DeleteAttrLists(outline, list);
        return false;
    }
    // The body is found by position: ClassStart puts the head first and the body second under
    // fRoot, and TakeTitles keeps that order.
    const tova_pix body = TTree_Next(TreeOf(p), TTree_FirstChild(TreeOf(p), p->fRoot));
    AppendChild(TreeOf(p), body, container);
    p->fContainer = container;
    return true;
}

// The sub-parser reads the item in the set the viewer was told to use, else
// in the item's own; what its sniffer decides at once holds for the item.
void GiveCharSet(TViewerContentParser* p, TViewerContent* viewer)
{
    TContentParser* sub = p->fSub;
    const TContentSniffer* own = &p->fBase.fSniffer;
    int32_t charset = own->fExplicitCharSet;
    int32_t langset = own->fExplicitLangSet;
    if (charset < 0) {
        charset = TViewerContent_GetSetCharSet(viewer, p->fItemIndex, -1, tova_false);
        // The language set belonged to the explicit choice, so it is not carried over to a
        // character set that comes from the item.
        langset = -1;
    }
    sub->fSniffer.fExplicitCharSet = charset;
    sub->fSniffer.fExplicitLangSet = langset;
    TContentSniffer_CheckContentType(&sub->fSniffer);
    // Any result but 1 means nothing is decided yet, and the sub-parser is left to find the set as
    // it reads.
    if (TContentSniffer_Progress(&sub->fSniffer) != 1)
        return;
    TCharSetState found;
    TCharSetState_Initialize(sub->fClass ? sub->fClass->fLangSetPref : nullptr, &found);
    TContentSniffer_Charset(&sub->fSniffer, &found);
    if (found.fCharSet < 0)
        return;
    TCharSetState_SetCharSet(&sub->fCharSetState, found.fCharSet);
    // The first item with a known set decides the page's; later items set only their own
    // sub-parser. FinishDocument supplies a default when no item had one.
    if (p->fBase.fCharSetState.fCharSet < 0)
        TCharSetState_SetCharSet(&p->fBase.fCharSetState, found.fCharSet);
}

// Opens the item at fItemIndex and binds a sub-parser for its type to the page's own outline. Each
// failure undoes what was made before it, so that on false no item is running and fSubClass is
// still nil.
bool StartItem(TViewerContentParser* p)
{
    TViewerContent* viewer = ViewerData(p->fBase.fContent);
    const auto* cls = reinterpret_cast<const TViewerContentParserClass*>(p->fBase.fClass);
    if (!viewer)
        return false;
    const int32_t index = p->fItemIndex;
    const uint32_t flags = TViewerContent_SetGetClearFlag(viewer, index, 0, TOVA_VIEWERFLAG_GET);
    const int32_t type = TViewerContent_GetSetMIMEType(viewer, index, -1, tova_false);
    int32_t entry = -1;
    const TContentParserClass* sub_class = TViewerContentParser_FindSubParser(cls, type, &entry);
    // The type is looked up before the item is opened, so an item without a sub-parser leaves
    // nothing to release.
    if (!sub_class)
        return false;
    TContent* content = nullptr;
    if (TViewerContent_OpenItem(viewer, index, &content) != TOVA_E_OK || !content)
        return false;
    TContent_SetContentType(content, type, tova_false);
    p->fItemContent = content;
    if (!MakeContainer(p, index, flags)) {
        DropItemContent(p);
        return false;
    }
    // One block serves the items in turn, so the state of the previous sub-parser has to be wiped
    // before the next is bound. The block was sized in ClassStart, hence sub-parsers have to be
    // added to the class before a parser starts.
    memset(static_cast<void*>(p->fSub), 0, size_t(cls->fMaxSubParserSize));
    if (!TContentParser_Bind(p->fSub, sub_class, content, p->fBase.fNetDoc, p->fBase.fOutline)) {
        TPageOutline_DeleteSubtree(p->fBase.fOutline, p->fContainer);
        p->fContainer = tova_pix_nil;
        DropItemContent(p);
        return false;
    }
    // From here on fSubClass marks a running item: progress, stop, rewind and release test it to
    // know whether fSub is bound.
    p->fSubClass = sub_class;
    GiveCharSet(p, viewer);
    return true;
}

// The first child of `parent` with the token, nil for none.
tova_pix ChildOf(TPageOutline* outline, tova_pix parent, int32_t token)
{
    for (tova_pix at = TTree_FirstChild(&outline->fTree, parent); at != tova_pix_nil; at = TTree_Next(&outline->fTree, at))
        if (TPageOutline_HTMLToken(outline, at) == token)
            return at;
    return tova_pix_nil;
}

// The item's title, for an item that names the page, joins the page's head.
void TakeTitles(TViewerContentParser* p, tova_pix sub_head)
{
    TPageOutline* outline = p->fBase.fOutline;
    TTree* tree = TreeOf(p);
    for (tova_pix at = TTree_FirstChild(tree, sub_head); at != tova_pix_nil;) {
        // The next sibling is read first, because deleting the subtree takes its links along.
        const tova_pix next = TTree_Next(tree, at);
        if (TPageOutline_HTMLToken(outline, at) != TOVA_HTML_TAG_TITLE)
            TPageOutline_DeleteSubtree(outline, at);
        at = next;
    }
    const tova_pix head = ChildOf(outline, p->fRoot, TOVA_HTML_TAG_HEAD);
    if (head == tova_pix_nil) {
        TTree_Unchain(tree, sub_head);
        // Placed before the first child, the moved head keeps the body second, where MakeContainer
        // and FinishDocument look for it.
        TTree_ChainChildBefore(tree, p->fRoot, TTree_FirstChild(tree, p->fRoot), sub_head);
        return;
    }
    while (const tova_pix title = TTree_FirstChild(tree, sub_head)) {
        TTree_Unchain(tree, title);
        AppendChild(tree, head, title);
    }
}

// Moves what the sub-parser built as a document of its own into the page: the children and
// attributes of its body go to the container, its titles to the page's head if the item is flagged
// for it, and the rest is deleted. It also serves items that failed or were stopped, so their
// partial content is kept.
void FinishItem(TViewerContentParser* p)
{
    // The sub-parser lets go of the content before DropItemContent deletes it.
    TContentParser_Unbind(p->fSub);
    p->fSubClass = nullptr;
    const int32_t index = p->fItemIndex;
    DropItemContent(p);
    // The count doubles as the position of the next text item: with one item finished,
    // ClassProgress asks for position 1.
    ++p->fFinished;
    TPageOutline* outline = p->fBase.fOutline;
    TTree* tree = TreeOf(p);
    // The page's own head and body hang under the unattached fRoot until the end, so the html
    // element found here is the item's.
    const tova_pix html = TPageOutline_HTMLElement(outline);
    const tova_pix sub_head = html ? ChildOf(outline, html, TOVA_HTML_TAG_HEAD) : tova_pix_nil;
    const tova_pix sub_body = html ? ChildOf(outline, html, TOVA_HTML_TAG_BODY) : tova_pix_nil;
    const tova_pix container = p->fContainer;
    p->fContainer = tova_pix_nil;
    if (container != tova_pix_nil && sub_body != tova_pix_nil) {
        while (const tova_pix child = TTree_FirstChild(tree, sub_body)) {
            TTree_Unchain(tree, child);
            AppendChild(tree, container, child);
        }
        auto* item = static_cast<TOutlineItem*>(TTree_LockItem(tree, sub_body));
        const tova_pix attrs = item->uSimpleElement.fAttrPix;
        // The list is taken off the body before it is merged, else deleting the html subtree below
        // would free attributes the container now has.
        item->uSimpleElement.fAttrPix = tova_pix_nil;
        TTree_UnlockItem(tree, sub_body);
        if (!TPageOutline_MergeAttributes(outline, container, attrs))
            TPageOutline_DeleteAttrLists(outline, attrs);
    }
    TViewerContent* viewer = ViewerData(p->fBase.fContent);
    const uint32_t flags = viewer ? TViewerContent_SetGetClearFlag(viewer, index, 0, TOVA_VIEWERFLAG_GET) : 0;
    if (sub_head != tova_pix_nil && (flags & TOVA_VIEWERITEM_TITLE))
        TakeTitles(p, sub_head);
    else if (sub_head != tova_pix_nil)
        TPageOutline_DeleteSubtree(outline, sub_head);
    // This comes last, since the titles and the body's children have to be out of the subtree by
    // now.
    if (html != tova_pix_nil)
        TPageOutline_DeleteSubtree(outline, html);
}

// Builds the final html element under the outline's root, moves the collected head and body into
// it and opens the tree to readers. It runs once per document, at its end, on failure or on stop,
// and DONE records that.
void FinishDocument(TViewerContentParser* p)
{
    TPageOutline* outline = p->fBase.fOutline;
    TTree* tree = TreeOf(p);
    p->fFlags |= TOVA_VIEWERPARSER_DONE;
    const tova_pix root = TPageOutline_Root(outline);
    const tova_pix head = TTree_FirstChild(tree, p->fRoot);
    const tova_pix body = head ? TTree_Next(tree, head) : tova_pix_nil;
    TOVA_ASSERT(TPageOutline_HTMLToken(outline, head) == TOVA_HTML_TAG_HEAD);
    TOVA_ASSERT(TPageOutline_HTMLToken(outline, body) == TOVA_HTML_TAG_BODY);
    const tova_pix html = NewElement(outline, TOVA_HTML_TAG_HTML, tova_pix_nil);
    if (html == tova_pix_nil) {
        // Without memory for the html element the head and body stay under fRoot, but the outline
        // is still marked as parsed so that nobody waits for more.
        p->fFlags |= TOVA_VIEWERPARSER_FAILED;
    } else {
        TTree_ChainChildBefore(tree, root, TTree_FirstChild(tree, root), html);
        const tova_pix parts[] = {head, body};
        for (const tova_pix part : parts)
            if (part != tova_pix_nil) {
                TTree_Unchain(tree, part);
                AppendChild(tree, html, part);
            }
        TPageOutline_DeleteSubtree(outline, p->fRoot);
        p->fRoot = tova_pix_nil;
    }
    if (p->fBase.fCharSetState.fCharSet < 0)
        TCharSetState_SetCharSet(&p->fBase.fCharSetState, TOVA_CHARSET_SHIFT_JIS);
    outline->fFlag &= ~uint32_t(TOVA_OUTLINE_DOCTREEREADY | TOVA_OUTLINE_HOLD_UNREADABLE);
    TContentParser_ApplyCharSet(&p->fBase);
    // Turned upward at the root, the mark leaves the whole tree readable, the reverse of HoldTree.
    outline->fUnreadablePix = root;
    outline->fUnreadableDir = TOVA_UP;
    outline->fDOMUnreadablePix = root;
    outline->fDOMUnreadableDir = TOVA_UP;
    outline->fFlag |= TOVA_OUTLINE_PARSED;
}

// A failed item ends the document with the items before it.
int32_t Fail(TViewerContentParser* p)
{
    p->fFlags |= TOVA_VIEWERPARSER_FAILED;
    // DONE is tested because finishing a second time would look for a head and body under an fRoot
    // that is gone.
    if (!(p->fFlags & TOVA_VIEWERPARSER_DONE))
        FinishDocument(p);
    return TOVA_NETDOC_STATE_FAILED;
}

// Serves both unbinding and suspending, so it may be called twice; the nil fSub ends the second
// call. A bound sub-parser is unbound before its content and its memory go.
void Release(TViewerContentParser* p)
{
    if (!p->fSub)
        return;
    if (p->fSubClass)
        TContentParser_Unbind(p->fSub);
    p->fSubClass = nullptr;
    DropItemContent(p);
    tova_std_memory_free(p->fSub);
    p->fSub = nullptr;
}

// Prepares the first text item's index, the block for the sub-parsers and an empty head and body
// under fRoot. It fails if the content is no viewer's, has no text item or has no outline, and no
// item is opened before ClassProgress.
tova_bool ClassStart(TContentParser* self, const TContentParserClass* base, TContent* content, void*,
                     TPageOutline* outline, tova_bool)
{
    TViewerContentParser* p = ParserOf(self);
    const auto* cls = reinterpret_cast<const TViewerContentParserClass*>(base);
    p->fFlags = 0;
    p->fSubClass = nullptr;
    p->fSub = nullptr;
    p->fFinished = 0;
    p->fItemContent = nullptr;
    p->fRoot = p->fContainer = tova_pix_nil;
    TViewerContent* viewer = ViewerData(content);
    p->fItemIndex = viewer ? TViewerContent_TextItemIndex(viewer, 0) : -1;
    if (p->fItemIndex < 0 || !outline)
        return tova_false;
    // The block is never smaller than the base parser, even for a class with no sub-parsers, whose
    // maximum is 0.
    const int32_t size = cls->fMaxSubParserSize > int32_t(sizeof(TContentParser)) ? cls->fMaxSubParserSize
                                                                                 : int32_t(sizeof(TContentParser));
    p->fSub = static_cast<TContentParser*>(tova_std_memory_zeroalloc(size));
    if (!p->fSub)
        return tova_false;
    const tova_pix root = TPageOutline_Reset(outline, 10);
    const THTMLAttrInfo* const attrs[] = {HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_MARGINHEIGHT),
                                          HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_MARGINWIDTH)};
    const char* const values[] = {"0", "0"};
    tova_pix list = tova_pix_nil;
    // Each step runs only if the one before it succeeded, so a failure anywhere shows up as a nil
    // body and is cleaned up in one place.
    p->fRoot = root ? NewElement(outline, TOVA_HTML_TAG_VIEWER_ROOT, tova_pix_nil) : tova_pix_nil;
    const tova_pix head = p->fRoot ? NewElement(outline, TOVA_HTML_TAG_HEAD, tova_pix_nil) : tova_pix_nil;
    const bool listed = head && MakeAttrs(outline, attrs, values, 2, &list);
    const tova_pix body = listed ? NewElement(outline, TOVA_HTML_TAG_BODY, list) : tova_pix_nil;
    if (listed && body == tova_pix_nil)
        TPageOutline_DeleteAttrLists(outline, list);
    // Chained first, the head is deleted along with fRoot when the body could not be made.
    if (head)
        AppendChild(&outline->fTree, p->fRoot, head);
    if (body == tova_pix_nil) {
        if (p->fRoot)
            TPageOutline_DeleteSubtree(outline, p->fRoot);
        p->fRoot = tova_pix_nil;
        tova_std_memory_free(p->fSub);
        p->fSub = nullptr;
        return tova_false;
    }
    AppendChild(&outline->fTree, p->fRoot, body);
    HoldTree(p);
    return tova_true;
}

// Runs items until one has to wait, the time slice is used up or none is left. FAILED is tested
// before DONE, because a failed document carries both flags.
int32_t ClassProgress(TContentParser* self)
{
    TViewerContentParser* p = ParserOf(self);
    if (p->fFlags & TOVA_VIEWERPARSER_FAILED)
        return TOVA_NETDOC_STATE_FAILED;
    if (p->fFlags & TOVA_VIEWERPARSER_DONE)
        return TOVA_NETDOC_STATE_DONE;
    const int32_t budget = self->fClass->fTimeSlicePref ? *self->fClass->fTimeSlicePref : -1;
    const uint32_t started = tovaGetTickCountPeer();
    for (;;) {
        if (!p->fSubClass && !StartItem(p))
            return Fail(p);
        const int32_t result = TContentParser_Progress(p->fSub);
        // The sub-parser works on the same outline and may have moved its readable mark, so the
        // hold is renewed after each step.
        HoldTree(p);
        if (result == TOVA_NETDOC_STATE_FAILED) {
            FinishItem(p);
            return Fail(p);
        }
        // The item is not finished; its state goes to the caller as it is, and the next call
        // resumes it because fSubClass is still set.
        if (result != TOVA_NETDOC_STATE_DONE)
            return result;
        FinishItem(p);
        TViewerContent* viewer = ViewerData(self->fContent);
        p->fItemIndex = viewer ? TViewerContent_TextItemIndex(viewer, p->fFinished) : -1;
        if (p->fItemIndex < 0) {
            FinishDocument(p);
            return TOVA_NETDOC_STATE_DONE;
        }
        // Time is looked at only between items, and a negative budget means no limit. The unsigned
        // difference survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 it gives 32.
        if (budget >= 0 && int32_t(tovaGetTickCountPeer() - started) >= budget)
            return TOVA_NETDOC_STATE_MORE;
    }
}

// Ends the page early with what has been parsed: a running item is stopped and moved into its
// container first, and items not yet started are left out.
void ClassStop(TContentParser* self)
{
    TViewerContentParser* p = ParserOf(self);
    if (!p->fSub || (p->fFlags & TOVA_VIEWERPARSER_DONE))
        return;
    if (p->fSubClass) {
        TContentParser_Stop(p->fSub);
        FinishItem(p);
    }
    FinishDocument(p);
}

void ClassUnbind(TContentParser* self) { Release(ParserOf(self)); }

int32_t ClassRewind(TContentParser* self)
{
    TViewerContentParser* p = ParserOf(self);
    // Only a running item can be rewound; between items there is no bound sub-parser to pass the
    // call to.
    return p->fSubClass ? TContentParser_Rewind(p->fSub) : TOVA_E_GENERIC;
}

}  // namespace

void TViewerContentParserClass_Initialize(TViewerContentParserClass* cls, void* url_module,
                                          const TCDataFormatterClass* formatter_class,
                                          const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                                          int32_t* time_slice_pref)
{
    // The base class is filled in first, since the members set below replace its defaults.
    TContentParserClass_Init(&cls->fBase, url_module, formatter_class, sniffer_config, schema, time_slice_pref);
    cls->fBase.fStart = ClassStart;
    cls->fBase.fProgress = ClassProgress;
    cls->fBase.fStop = ClassStop;
    cls->fBase.fUnbind = ClassUnbind;
    cls->fBase.fSuspend = ClassUnbind;
    cls->fBase.fPreStart = TextHTMLParser_PreStart;
    cls->fBase.fRewind = ClassRewind;
    // Type -1 marks a free entry, and FindSubParser ends its search at the first one.
    for (TViewerSubParserEntry& entry : cls->fSubParsers)
        entry = TViewerSubParserEntry{-1, nullptr};
    cls->fMaxSubParserSize = 0;
}

// Gives the class for a type and the entry it was found in. For an unknown type the result is nil
// but the index is that of the first free entry; it is -1 only when the table is full or the type
// itself is -1.
const TContentParserClass* TViewerContentParser_FindSubParser(const TViewerContentParserClass* cls,
                                                              int32_t mime_type, int32_t* out_index)
{
    *out_index = -1;
    if (mime_type == -1)
        return nullptr;
    for (int32_t i = 0; i < TOVA_VIEWERPARSER_MAX_SUBPARSERS; ++i) {
        const TViewerSubParserEntry& entry = cls->fSubParsers[i];
        if (entry.fMIMEType == -1) {
            *out_index = i;
            return nullptr;
        }
        if (entry.fMIMEType == mime_type) {
            *out_index = i;
            return entry.fClass;
        }
    }
    return nullptr;
}

// Adds a sub-parser or replaces the one of the same type. With types 5 and 7 in entries 0 and 1,
// adding 7 again rewrites entry 1 and hands back its old class, while adding 9 fills entry 2.
tova_bool TViewerContentParser_AddSubParser(TViewerContentParserClass* cls, int32_t mime_type,
                                            const TContentParserClass* sub_class, int32_t instance_size,
                                            const TContentParserClass** out_previous)
{
    if (out_previous)
        *out_previous = nullptr;
    int32_t index = -1;
    const TContentParserClass* previous = TViewerContentParser_FindSubParser(cls, mime_type, &index);
    if (index < 0)
        return tova_false;
    if (out_previous)
        *out_previous = previous;
    cls->fSubParsers[index] = TViewerSubParserEntry{mime_type, sub_class};
    // The maximum only grows; replacing a large sub-parser by a smaller one leaves the block size
    // as it was.
    if (instance_size > cls->fMaxSubParserSize)
        cls->fMaxSubParserSize = instance_size;
    return tova_true;
}

const THTMLElementInfo* TViewerContentParser_GetElementInfo(TContentParser* parser, tova_pix item)
{
    if (!parser || !parser->fOutline || item == tova_pix_nil)
        return nullptr;
    TTree* tree = &parser->fOutline->fTree;
    const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(tree, item));
    const int32_t type = data->uObject.fType ? data->uObject.fType->fID : -1;
    const THTMLElementInfo* info = nullptr;
    // The token and the record are read only from element items; texts and other kinds give nil.
    if (type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) {
        // The containers' tokens are outside the element table.
        info = HTMLElementInfo_Special(TOutlineItem_HTMLToken(data));
        if (info == nullptr)
            info = TOutlineItem_HTMLRecord(data);
    }
    TTree_UnlockItem(tree, item);
    return info;
}
