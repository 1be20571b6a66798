// The viewer-content parser: the items one after the other, each sub-parser
// writing into the same tree, and the rearrangement into html, head, body.
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"

#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"

namespace tova2 {

// TViewerContentParser_GetElementInfo recognises this element and the two below by the address of
// their token, so elements have to be made from these very objects and not from copies.
const TElementInfo cTova_ViewerRootInfo = {{"ViewerRoot", 0, TOVA_TOKEN_CHAIN_END, TOVA_TOKEN_HTEL_ViewerRoot, 10},
                                           TOVA_HTEL_KIND_BLOCK, 0, 0};
const TElementInfo cTova_ViewerSystemInfo = {
    {"ViewerSystem", 0, TOVA_TOKEN_CHAIN_END, TOVA_TOKEN_HTEL_ViewerSystem, 12}, TOVA_HTEL_KIND_BLOCK, 0, 0};
const TElementInfo cTova_ViewerUserInfo = {{"ViewerUser", 0, TOVA_TOKEN_CHAIN_END, TOVA_TOKEN_HTEL_ViewerUser, 10},
                                           TOVA_HTEL_KIND_BLOCK, 0, 0};
// Put on each item's container with the item's index in decimal, which ties a part of the finished
// tree to the item it came from.
const TToken cTova_VwrContentIdxAttr = {"VwrContentIdx", 0, TOVA_TOKEN_CHAIN_END, TOVA_TOKEN_HTAT_VwrContentIdx, 13};

namespace {

constexpr uint32_t kOutlineComplete = 0x2;

TViewerContentParser* Self(TContentParser* parser) { return reinterpret_cast<TViewerContentParser*>(parser); }
const TViewerContentParserClass* ClassOf(const TViewerContentParser* self)
{
    return reinterpret_cast<const TViewerContentParserClass*>(self->fBase.fClass);
}
TPageOutline* OutlineOf(TViewerContentParser* self) { return self->fBase.fOutline; }
TTree* TreeOf(TViewerContentParser* self) { return &self->fBase.fOutline->fTree; }
tova_pix Root(TViewerContentParser* self) { return TreeOf(self)->fRootPix; }

// Nil and anything that is not an element give -1, so callers can compare the result with an
// element id without testing the item first.
int32_t IdOf(TViewerContentParser* self, tova_pix item)
{
    const TElementInfo* info = item ? TViewerContentParser_GetElementInfo(self, item) : nullptr;
    return info ? info->fToken.fID : -1;
}

// Takes over the attribute list in every case: on success the element holds it, on failure it is
// tidied here, so a caller must not tidy it again. The new element is not yet chained into the
// tree.
tova_pix MakeElement(TViewerContentParser* self, const TElementInfo* info, tova_pix list)
{
    TAttrName name;
    if (!TAttrName_InitKnown(&name, cTova_LangHTML, &info->fToken)) {
        if (list)
            TAttrList_Tidy(OutlineOf(self), list);
        return tova_pix_nil;
    }
    const tova_pix pix = TPageOutline_MakeElement(OutlineOf(self), &name, list, -1);
    TAttrName_Tidy(&name);
    if (!pix && list)
        TAttrList_Tidy(OutlineOf(self), list);
    return pix;
}

// The child must be unchained beforehand; this only links it in behind the parent's present last
// child.
void AppendChild(TViewerContentParser* self, tova_pix parent, tova_pix child)
{
    TTree_ChainChildAfter(TreeOf(self), parent, TTree_LastChild(TreeOf(self), parent), child);
}

int32_t TidyNamesStep(tova_pix, int32_t, void* data, void* user)
{
    auto* item = static_cast<TOutlineItem*>(data);
    if (item && (item->fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT ||
                 item->fType->fID == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT))
        TOutlineItem_TidyNames(item, static_cast<TPageOutline*>(user));
    return 0;
}

void RemoveSubtree(TViewerContentParser* self, tova_pix item)
{
    if (!item)
        return;
    TPageOutline* outline = OutlineOf(self);
    // Names held as text have to be released item by item while the subtree still exists, because
    // the removal below takes away the items that lead to them.
    if (outline->fFlag & TOVA_OUTLINE_TEXT_NAMES)
        TTree_ForEach(&outline->fTree, TOVA_TREE_FOREACH_DOWN, item, TidyNamesStep, outline, nullptr);
    TTree_Remove(&outline->fTree, item);
}

tova_pix ChildWithId(TViewerContentParser* self, tova_pix parent, int32_t id)
{
    for (tova_pix pix = TTree_FirstChild(TreeOf(self), parent); pix; pix = TTree_Next(TreeOf(self), pix))
        if (IdOf(self, pix) == id)
            return pix;
    return tova_pix_nil;
}

// Relies on the viewer root having head first and body second. ViewerInitialize builds that order
// and RearrangeItem keeps it; CompleteDocument ends it by moving both away.
tova_pix BodyOf(TViewerContentParser* self)
{
    const tova_pix head = TTree_FirstChild(TreeOf(self), self->fRootElement);
    return head ? TTree_Next(TreeOf(self), head) : tova_pix_nil;
}

// The sub-parser's html element: the last one at the top of the document.
tova_pix ItemHTML(TViewerContentParser* self)
{
    for (tova_pix pix = TTree_LastChild(TreeOf(self), Root(self)); pix; pix = TTree_Prev(TreeOf(self), pix))
        if (IdOf(self, pix) == TOVA_TOKEN_HTEL_html)
            return pix;
    return tova_pix_nil;
}

// The body's attributes go to the container: the list is taken off the body.
void MoveAttributes(TViewerContentParser* self, tova_pix body)
{
    TTree* tree = TreeOf(self);
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(tree, body));
    const tova_pix list = element->fAttrList;
    // The list leaves the body before the merge, so the later removal of the body cannot take the
    // attributes with it.
    element->fAttrList = tova_pix_nil;
    TTree_UnlockItem(tree, body);
    if (list)
        (void)TOutlineItem_MergeAttrs(OutlineOf(self), self->fContainer, list);
}

// Empties the html element a sub-parser left at the top of the tree. Body children go to the
// item's container, titles to the shared head if the item's title flag is set, and the remaining
// shell is removed. Without an html element nothing is changed.
void RearrangeItem(TViewerContentParser* self, uint32_t flags)
{
    TTree* tree = TreeOf(self);
    const tova_pix html = ItemHTML(self);
    if (!html)
        return;
    const tova_pix head = ChildWithId(self, html, TOVA_TOKEN_HTEL_head);
    const tova_pix body = ChildWithId(self, html, TOVA_TOKEN_HTEL_body);
    if (body && self->fContainer) {
        // Reads the first child afresh on each round, since unchaining a child cuts its link to
        // the next one. Appending at the end keeps the children in order.
        for (tova_pix child = TTree_FirstChild(tree, body); child; child = TTree_FirstChild(tree, body)) {
            TTree_Unchain(tree, child);
            AppendChild(self, self->fContainer, child);
        }
    }
    if (head && (flags & TOVA_VIEWERITEM_TITLE)) {
        for (tova_pix child = TTree_FirstChild(tree, head); child;) {
            // The next sibling is fetched first because the removal may destroy the current child.
            const tova_pix next = TTree_Next(tree, child);
            if (IdOf(self, child) != TOVA_TOKEN_HTEL_title)
                RemoveSubtree(self, child);
            child = next;
        }
        // With a head already in the viewer root, the titles are appended to it, so two items with
        // the title flag leave their titles there in item order. Otherwise the item's own head is
        // put in front, which restores the head-then-body order BodyOf needs.
        const tova_pix first = TTree_FirstChild(tree, self->fRootElement);
        if (IdOf(self, first) == TOVA_TOKEN_HTEL_head) {
            for (tova_pix title = TTree_FirstChild(tree, head); title; title = TTree_FirstChild(tree, head)) {
                TTree_Unchain(tree, title);
                AppendChild(self, first, title);
            }
            RemoveSubtree(self, head);
        } else {
            TTree_Unchain(tree, head);
            TTree_ChainChildBefore(tree, self->fRootElement, first, head);
        }
    } else if (head) {
        RemoveSubtree(self, head);
    }
    // The body goes last: its children have been moved out by now, and its attributes are still
    // needed for the container.
    if (body) {
        if (self->fContainer)
            MoveAttributes(self, body);
        RemoveSubtree(self, body);
    }
    RemoveSubtree(self, html);
}

// Does nothing unless an item is running, which lets the step, stop and tidy procedures call it
// freely. The sub-parser is ended first, then the item's content is released, and only then is the
// tree it wrote rearranged.
void EndItem(TViewerContentParser* self)
{
    if (!self->fSubParser)
        return;
    TContentParser_End(self->fSubParserBlock);
    self->fSubParser = nullptr;
    if (self->fItemContent)
        TContent_Release(self->fItemContent);
    self->fItemContent = nullptr;
    // The count doubles as the position of the next item, which ViewerStep looks up after this
    // call. fItem itself still names the item just ended, as the flags below are read through it.
    ++self->fItemCount;
    const uint32_t flags = TViewerContent_SetGetClearFlag(self->fBase.fContent, self->fItem, 0, 0);
    RearrangeItem(self, flags);
    self->fContainer = tova_pix_nil;
}

// Moves the shared head and body out of the viewer root into a new html element at the top of the
// document. Any running item must be ended first, because RearrangeItem still needs head and body
// under the viewer root. The flag makes a second call harmless.
void CompleteDocument(TViewerContentParser* self)
{
    if (self->fFlags & TOVA_VIEWERPARSER_F_COMPLETE)
        return;
    self->fFlags |= TOVA_VIEWERPARSER_F_COMPLETE;
    TTree* tree = TreeOf(self);
    const tova_pix html = MakeElement(self, HTMLElementInfo_Find(nullptr, TOVA_TOKEN_HTEL_html), tova_pix_nil);
    if (!html) {
        self->fFlags |= TOVA_VIEWERPARSER_F_FAILED;
        return;
    }
    TTree_ChainChildBefore(tree, Root(self), TTree_FirstChild(tree, Root(self)), html);
    const tova_pix head_pix = TTree_FirstChild(tree, self->fRootElement);
    TOVA_ASSERT_MSG(IdOf(self, head_pix) == TOVA_TOKEN_HTEL_head,
                    "TViewerContentParser_GetElementInfo(self, head_pix) == TOVA_TOKEN_HTEL_head");
    // The body is found through the head's next sibling, so it has to be read before the head is
    // unchained.
    const tova_pix body_pix = head_pix ? TTree_Next(tree, head_pix) : tova_pix_nil;
    TOVA_ASSERT_MSG(IdOf(self, body_pix) == TOVA_TOKEN_HTEL_body,
                    "TViewerContentParser_GetElementInfo(self, body_pix) == TOVA_TOKEN_HTEL_body");
    if (head_pix) {
        TTree_Unchain(tree, head_pix);
        AppendChild(self, html, head_pix);
    }
    if (body_pix) {
        TTree_Unchain(tree, body_pix);
        AppendChild(self, html, body_pix);
    }
    TContentParser_SetDocumentCharSets(&self->fBase);
    // Closes the readable range that ViewerStep kept open between steps, now that nothing more
    // will be added.
    OutlineOf(self)->fReadable = Root(self);
    OutlineOf(self)->fReadableOpen = 0;
    OutlineOf(self)->fFlag |= kOutlineComplete;
}

tova_pix NewContainer(TViewerContentParser* self, uint32_t flags)
{
    TPageOutline* outline = OutlineOf(self);
    const tova_pix list = TAttrList_New(outline, 1);
    if (!list)
        return tova_pix_nil;
    char index[12];
    int32_t length = 0;
    char digits[12];
    int32_t n = 0;
    // Digits come out lowest first and are turned round below: 12 gives 2, 1 and then the text 12.
    // The test for n == 0 makes index 0 yield one digit. A 32-bit value has at most 10 digits, so
    // 12 bytes are enough; the text is passed with its length and has no terminator.
    for (uint32_t value = uint32_t(self->fItem); n == 0 || value > 0; value /= 10)
        digits[n++] = char('0' + value % 10);
    while (n > 0)
        index[length++] = digits[--n];
    if (!TAttrList_AppendHTML(list, outline, &cTova_VwrContentIdxAttr, index, length)) {
        TAttrList_Tidy(outline, list);
        return tova_pix_nil;
    }
    return MakeElement(self, (flags & TOVA_VIEWERITEM_SYSTEM) ? &cTova_ViewerSystemInfo : &cTova_ViewerUserInfo,
                       list);
}

// Sets up the sub-parser for the current item and gives it a container at the end of the body.
// Each failure gives back what was acquired up to that point and returns false, which ViewerStep
// treats as the failure of the whole document.
bool StartItem(TViewerContentParser* self)
{
    if (self->fItem < 0)
        return false;
    TContent* content = self->fBase.fContent;
    const uint32_t flags = TViewerContent_SetGetClearFlag(content, self->fItem, 0, 0);
    const int32_t type = TViewerContent_GetSetMIMEType(content, self->fItem, -1, 0);
    int32_t index = -1;
    const TContentParserClass* cls = ViewerContentParser_Find(ClassOf(self), type, &index);
    if (!cls)
        return false;
    TContent* item_content = nullptr;
    if (TViewerContent_ItemContent(content, self->fItem, &item_content) != TOVA_E_OK || !item_content)
        return false;
    item_content->fOwnType = type;
    const tova_pix container = NewContainer(self, flags);
    if (!container) {
        TContent_Release(item_content);
        return false;
    }
    const tova_pix body = BodyOf(self);
    AppendChild(self, body, container);
    TContentParser* sub = self->fSubParserBlock;
    // One block serves the items in turn, so it is cleared of the previous sub-parser's state.
    // ViewerInitialize allocates it by the class's largest registered size; sub-parsers must
    // therefore be registered before a parser of this class starts.
    memset(static_cast<void*>(sub), 0, size_t(ClassOf(self)->fMaxSubParserSize));
    sub->fClass = cls;
    sub->fContent = item_content;
    sub->fNetDoc = self->fBase.fNetDoc;
    sub->fOutline = self->fBase.fOutline;
    sub->fReader = TContentReader{.fContent = item_content};
    sub->fCharSetState = self->fBase.fCharSetState;
    // The sub-parser starts from copies of the document's character set state and guesser; the
    // guesser copy is then pointed at the item's content.
    sub->fGuesser = self->fBase.fGuesser;
    sub->fGuesser.fContent = item_content;
    // The item's own set stands unless the document has one of its own.
    if (self->fBase.fGuesser.fExplicitCharset < 0)
        sub->fGuesser.fExplicitCharset = TViewerContent_GetSetCharSet(content, self->fItem, -1, 0);
    // fSubParser is not set yet at this point, so EndItem would skip this item; content and
    // container have to be given back here.
    if (cls->fInitialize && !cls->fInitialize(sub, item_content, self->fBase.fNetDoc, self->fBase.fOutline)) {
        sub->fClass = nullptr;
        TContent_Release(item_content);
        RemoveSubtree(self, container);
        return false;
    }
    int32_t guessed = sub->fGuesser.fExplicitCharset;
    if (sub->fGuesser.fSettings) {
        TContentGuess_StartCharset(&sub->fGuesser);
        guessed = TContentGuess_SourceCharset(&sub->fGuesser);
    }
    // The set is also stored in the viewer's own state, which the next item copies when it starts.
    // A result of -1 leaves both states as they are.
    if (guessed >= 0) {
        TCharSetContext_SetCharSet(&sub->fCharSetState, guessed);
        TCharSetContext_SetCharSet(&self->fBase.fCharSetState, guessed);
    }
    // Setting fSubParser marks the item as running. From here on EndItem is responsible for ending
    // the sub-parser and releasing the content.
    self->fSubParser = cls;
    self->fItemContent = item_content;
    self->fContainer = container;
    return true;
}

// Serves as both the end and the reset procedure and may run twice, since the block pointer is
// cleared. EndItem must come before the free because it still ends the sub-parser inside that
// block.
void ViewerTidy(TContentParser* parser)
{
    TViewerContentParser* self = Self(parser);
    EndItem(self);
    if (self->fSubParserBlock)
        tova_std_memory_free(self->fSubParserBlock);
    self->fSubParserBlock = nullptr;
}

// Allocates the sub-parser block and builds the viewer root with an empty head and a body. The
// fields are cleared first so that ViewerTidy can run after a failure at a later step.
tova_bool ViewerInitialize(TContentParser* parser, TContent* content, TNetDoc*, TPageOutline* outline)
{
    TViewerContentParser* self = Self(parser);
    self->fFlags = 0;
    self->fSubParser = nullptr;
    self->fSubParserBlock = nullptr;
    self->fItemCount = 0;
    self->fItemContent = nullptr;
    self->fRootElement = self->fContainer = tova_pix_nil;
    self->fItem = TViewerContent_ItemIndex(content, 0);
    if (self->fItem < 0 || !outline)
        return tova_false;
    const int32_t size = ClassOf(self)->fMaxSubParserSize;
    self->fSubParserBlock =
        static_cast<TContentParser*>(tova_std_memory_alloc(size_t(size > 0 ? size : int32_t(sizeof(TContentParser)))));
    if (!self->fSubParserBlock)
        return tova_false;
    memset(static_cast<void*>(self->fSubParserBlock), 0, size_t(size > 0 ? size : int32_t(sizeof(TContentParser))));
    tova_pix root = TPageOutline_RootForWriting(outline, 0);
    if (!root)
        root = TPageOutline_MakeRoot(outline);
    // From here each step is skipped when the one before gave nil, so a failure anywhere in the
    // chain shows up as a nil body and is handled in one place.
    const tova_pix viewer_root = root ? MakeElement(self, &cTova_ViewerRootInfo, tova_pix_nil) : tova_pix_nil;
    if (viewer_root)
        AppendChild(self, root, viewer_root);
    const tova_pix head =
        viewer_root ? MakeElement(self, HTMLElementInfo_Find(nullptr, TOVA_TOKEN_HTEL_head), tova_pix_nil)
                    : tova_pix_nil;
    if (head)
        AppendChild(self, viewer_root, head);
    tova_pix list = head ? TAttrList_New(outline, 2) : tova_pix_nil;
    if (list && (!TAttrList_AppendHTML(list, outline, HTMLAttributeInfo_Find("marginheight", 12), "0", 1) ||
                 !TAttrList_AppendHTML(list, outline, HTMLAttributeInfo_Find("marginwidth", 11), "0", 1))) {
        TAttrList_Tidy(outline, list);
        list = tova_pix_nil;
    }
    const tova_pix body =
        list ? MakeElement(self, HTMLElementInfo_Find(nullptr, TOVA_TOKEN_HTEL_body), list) : tova_pix_nil;
    if (!body) {
        // Once made, the viewer root is already chained into the outline, so removing it takes the
        // head along.
        if (viewer_root)
            RemoveSubtree(self, viewer_root);
        ViewerTidy(parser);
        return tova_false;
    }
    AppendChild(self, viewer_root, body);
    self->fRootElement = viewer_root;
    return tova_true;
}

// Answers 1 when finished, 3 when failed and 0 when there is more to do; other sub-parser results
// except 1 are handed on as they are. A sub-parser that has not finished stays in place and is
// continued by the next call.
int32_t ViewerStep(TContentParser* parser)
{
    TViewerContentParser* self = Self(parser);
    if (self->fFlags & TOVA_VIEWERPARSER_F_FAILED)
        return 3;
    if (self->fFlags & TOVA_VIEWERPARSER_F_COMPLETE)
        return 1;
    const int32_t slice = ClassOf(self)->fTimeSlice;
    const uint32_t started = tovaGetTickCountPeer();
    while (self->fSubParser || StartItem(self)) {
        const int32_t result = TContentParser_Step(self->fSubParserBlock);
        // Each item sets its own character sets.
        OutlineOf(self)->fReadable = Root(self);
        OutlineOf(self)->fReadableOpen = 1;
        OutlineOf(self)->fFlag &= ~TOVA_OUTLINE_CHARSETS_SET;
        if (result != 1) {
            // On failure the item is ended first, so what it wrote reaches its container before
            // the document is completed.
            if (result == 3) {
                self->fFlags |= TOVA_VIEWERPARSER_F_FAILED;
                EndItem(self);
                CompleteDocument(self);
            }
            return result;
        }
        EndItem(self);
        // A negative index means there are no more items and the document can be completed.
        self->fItem = TViewerContent_ItemIndex(self->fBase.fContent, self->fItemCount);
        if (self->fItem < 0) {
            CompleteDocument(self);
            return (self->fFlags & TOVA_VIEWERPARSER_F_FAILED) ? 3 : 1;
        }
        // Time is checked only between items, so a single sub-parser step can overrun the slice. A
        // negative slice sets no limit, and 0 returns after each finished item. The unsigned
        // subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32.
        if (slice >= 0 && int32_t(tovaGetTickCountPeer() - started) >= slice)
            return 0;
    }
    // An item no parser takes fails the document; what was built is still shown.
    self->fFlags |= TOVA_VIEWERPARSER_F_FAILED;
    CompleteDocument(self);
    return 3;
}

// Stopping early keeps what the running item has written so far: it is moved to its container
// before the document is closed.
void ViewerStop(TContentParser* parser)
{
    TViewerContentParser* self = Self(parser);
    EndItem(self);
    CompleteDocument(self);
}

}  // namespace

void ViewerContentParser_Initialize(TViewerContentParserClass* cls, const TXXMLLanguage* ml_entry,
                                    TXXMLSchema* registry)
{
    ContentParserClass_Setup(&cls->fBase, 0, 0, ml_entry, registry);
    cls->fBase.fInitialize = ViewerInitialize;
    cls->fBase.fStep = ViewerStep;
    cls->fBase.fStop = ViewerStop;
    cls->fBase.fEnd = ViewerTidy;
    cls->fBase.fReset = ViewerTidy;
    cls->fBase.fWrite = nullptr;
    // The smallest block a parser gets; ViewerContentParser_Register raises it for larger
    // sub-parsers.
    cls->fMaxSubParserSize = int32_t(sizeof(TContentParser));
    // Type -1 marks a free slot, and ViewerContentParser_Find stops at the first one, so the used
    // slots have to stay together at the front.
    for (TViewerSubParserEntry& entry : cls->fSubParsers)
        entry = TViewerSubParserEntry{-1, nullptr};
    cls->fTimeSlice = -1;
}

// Replaces the entry of a type already listed or takes the first free slot. It returns false for
// type -1 or a full table, and then changes neither the table nor the size.
tova_bool ViewerContentParser_Register(TViewerContentParserClass* cls, int32_t mime_type,
                                       const TContentParserClass* parser_class, int32_t instance_size,
                                       const TContentParserClass** out_previous)
{
    if (out_previous)
        *out_previous = nullptr;
    int32_t index = -1;
    const TContentParserClass* previous = ViewerContentParser_Find(cls, mime_type, &index);
    if (index < 0)
        return tova_false;
    cls->fSubParsers[index] = TViewerSubParserEntry{mime_type, parser_class};
    // The size only grows: after 200 and then 120 bytes it stays 200, so the shared block still
    // fits the larger parser, even if that one has since been replaced.
    if (instance_size > cls->fMaxSubParserSize)
        cls->fMaxSubParserSize = instance_size;
    if (out_previous)
        *out_previous = previous;
    return tova_true;
}

const TContentParserClass* ViewerContentParser_Find(const TViewerContentParserClass* cls, int32_t mime_type,
                                                    int32_t* out_index)
{
    *out_index = -1;
    // Type -1 would match the free-slot mark, so it is turned away with index -1.
    if (mime_type == -1)
        return nullptr;
    for (int32_t i = 0; i < TOVA_VIEWER_SUBPARSERS; ++i) {
        const TViewerSubParserEntry& entry = cls->fSubParsers[i];
        // A free slot ends the search, and its index is where ViewerContentParser_Register puts a
        // new type. A nil result with an index of 0 or more thus means the type is unlisted or
        // listed without a class.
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

const TElementInfo* TViewerContentParser_GetElementInfo(TViewerContentParser* parser, tova_pix item)
{
    TPageOutline* outline = parser->fBase.fOutline;
    if (!item || TPageOutline_KindOf(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return nullptr;
    auto* element = static_cast<TOutlineElement*>(TTree_LockItem(&outline->fTree, item));
    const TToken* entry = TAttrName_Entry(&element->fName);
    TTree_UnlockItem(&outline->fTree, item);
    // The viewer's own elements are tried before the HTML lookup, which handles the remaining
    // elements.
    for (const TElementInfo* own : {&cTova_ViewerRootInfo, &cTova_ViewerSystemInfo, &cTova_ViewerUserInfo})
        if (entry == &own->fToken)
            return own;
    return TOutlineItem_GetHTMLElementInfo(outline, item);
}

}  // namespace tova2
