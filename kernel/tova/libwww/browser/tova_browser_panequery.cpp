// Pane queries: attributes, texts and ids of the pane's document, and its document mode.
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"

#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Tested against the network document's own flags, not the pane's, and only for documents read as
// HTML.
constexpr uint32_t kNetDoc_HoldsSubFrames = 0x100000;

bool IsElement(TPageOutline* outline, tova_pix item)
{
    // A nil item takes type -1, which matches neither kind, so callers may pass nil and simply get
    // false.
    const int32_t type = item ? TPageOutline_ItemTypeID(outline, item) : -1;
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

// An element's markup name.
TMarkupName NameOf(TTree* tree, tova_pix element)
{
    // Items are as long as their kind: read the name, the simple element's prefix, alone.
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(tree, element));
    // The name is copied out while the item is locked, so the result stays usable after the
    // unlock. Callers pass only items that IsElement accepts, since other kinds need not begin
    // with a simple element.
    const TMarkupName name = item->uSimpleElement.fName;
    TTree_UnlockItem(tree, element);
    return name;
}

}  // namespace

TPageOutline* TBrowserPane_Outline(const TBrowserPane* pane)
{
    // Any gap in the chain from pane to parts to current document ends in null. The outline is a
    // member of the document, so the pointer is good only as long as that document is; fetch it
    // again rather than keeping it.
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    return doc ? &doc->fOutline : nullptr;
}

int32_t TBrowserPane_DocumentEndPosition(const TBrowserPane* pane)
{
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    // Zero is a real answer here, a content that has no bytes yet, which is why "none" has to be
    // -1.
    return doc && doc->fContent ? TContent_CurrentLength(doc->fContent) : -1;
}

int32_t TBrowserPane_ElementAttrValue(TBrowserPane* pane, tova_pix element, const char* name, int32_t length,
                                      int32_t mode, int32_t charset, TString* out)
{
    *out = tova_vhandle_nil;
    TPageOutline* outline = TBrowserPane_Outline(pane);
    // IsElement also rejects a nil element, so no separate test is needed.
    if (!outline || !IsElement(outline, element))
        return 0;
    int32_t offset = -1, valueLength = 0;
    if (!TPageOutline_GetAttribute(outline, element, name, length, TOVA_xxML_HTML, &offset, &valueLength))
        return 0;
    // A successful lookup that leaves the offset negative is an attribute without a value. It has
    // to leave here, before content + offset is formed below.
    if (offset < 0)
        return 1;
    // The decoder allocates while it reads the text: the content string stays
    // locked so that the tank cannot move it meanwhile.
    const char* content = TPageOutline_LockContent(outline);
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // The document's own charset is the source of the decoding and, for a negative `charset`, also
    // its target: with -1 both arguments are `values`.
    const int32_t values = TPageOutline_ValueSet(outline);
    *out = WWWUtil_DecodeToString(content + offset, valueLength, pane, charset < 0 ? values : charset, values, mode);
    TPageOutline_UnlockContent(outline);
    // A failed decoding answers 0, so 1 with a nil string can only mean the attribute without a
    // value.
    return *out ? 1 : 0;
}

int32_t TBrowserPane_ElementText(TBrowserPane* pane, tova_pix element, TString* out)
{
    *out = tova_vhandle_nil;
    TPageOutline* outline = TBrowserPane_Outline(pane);
    if (!outline || !element)
        return 0;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    // Starting from an empty string rather than nil lets an element without any text answer 1 with
    // an empty string; nil here means that no memory was found.
    TString text = String_NewCS("");
    if (!text)
        return 0;
    TTree* tree = &outline->fTree;
    // The walk starts below the element and takes it as its bound, so it ends with the element's
    // last descendant and does not run on into its siblings.
    for (tova_pix item = TTree_FirstChild(tree, element); item; item = TTree_NextInOrder(tree, item, element)) {
        int32_t offset = 0, length = 0;
        if (TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_TEXT ||
            !TPageOutline_TextRange(outline, item, &offset, &length) || length <= 0)
            continue;
        // The append may move the content string: copy through a locked span per text.
        const char* content = TPageOutline_LockContent(outline);
        const tova_bool appended = TString_AppendSS(text, content + offset, length);
        TPageOutline_UnlockContent(outline);
        // `out` is set only after the whole walk, so a failure halfway frees the partial text and
        // the caller gets nil.
        if (!appended) {
            tova_std_vhandle_free(text);
            return 0;
        }
    }
    *out = text;
    return 1;
}

tova_pix TBrowserPane_GetElementByAttribute(TBrowserPane* pane, const char* attribute, const char* value,
                                            int32_t length)
{
    TPageOutline* outline = TBrowserPane_Outline(pane);
    if (!outline || !value)
        return tova_pix_nil;
    TTree* tree = &outline->fTree;
    const tova_pix root = TPageOutline_Root(outline);
    // The attribute name is measured without a null test, so callers must pass a real string. The
    // value comes with its own length and needs no terminator.
    const int32_t attributeLength = int32_t(std::strlen(attribute));
    for (tova_pix item = root; item; item = TTree_NextInOrder(tree, item, root)) {
        int32_t offset = -1, valueLength = 0;
        // The tests run in order: only elements are asked for attributes, and an attribute without
        // a value never matches, not even for length 0. Equal lengths are required before any byte
        // is compared, so "ab" (2) is refused against "abc" (3) here and memcmp stays inside both
        // texts.
        if (!IsElement(outline, item) ||
            !TPageOutline_GetAttribute(outline, item, attribute, attributeLength, TOVA_xxML_HTML, &offset,
                                       &valueLength) ||
            offset < 0 || valueLength != length)
            continue;
        const char* content = TPageOutline_LockContent(outline);
        // These are the bytes as the source has them, compared exactly: case counts, and a
        // character reference in the markup is not decoded first, unlike in
        // TBrowserPane_ElementAttrValue.
        const bool same = length == 0 || std::memcmp(content + offset, value, size_t(length)) == 0;
        TPageOutline_UnlockContent(outline);
        if (same)
            return item;
    }
    return tova_pix_nil;
}

tova_pix TBrowserPane_GetElementById(TBrowserPane* pane, const char* id, int32_t length, TString* outName)
{
    if (outName)
        *outName = tova_vhandle_nil;
    const tova_pix item = TBrowserPane_GetElementByAttribute(pane, "id", id, length);
    if (!item || !outName)
        return item;
    // The outline needs no test here: a found item proves that the pane has one.
    TTree* tree = &TBrowserPane_Outline(pane)->fTree;
    const TMarkupName name = NameOf(tree, item);
    const char* text = nullptr;
    int32_t textLength = 0;
    // With `outName` the caller gets both the element and its name or neither, so a found element
    // is given up when its name cannot be had.
    if (!TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &textLength))
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    *outName = String_NewSS(text, textLength);
    // Only now may the name be unlocked, since `text` points into it until the new string is made.
    // Unlocking before the result is tested releases it on failure too.
    TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
    return *outName ? item : tova_pix_nil;
}

TOutlineNodeList* TBrowserPane_GetElementsByTagName(TBrowserPane* pane, const char* name, int32_t length)
{
    TPageOutline* outline = TBrowserPane_Outline(pane);
    if (!outline || !name)
        return nullptr;
    // Made before the walk, so a document without a match answers an empty list, and null is left
    // for a missing document, name or memory.
    TOutlineNodeList* list = TOutlineNodeList_New(outline);
    if (!list)
        return nullptr;
    TTree* tree = &outline->fTree;
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix item = root; item; item = TTree_NextInOrder(tree, item, root)) {
        if (!IsElement(outline, item))
            continue;
        const TMarkupName element = NameOf(tree, item);
        // The append runs only for a matching name. If it fails the whole list goes, so a caller
        // never takes a shortened list for a complete one.
        if (TMarkupName_Matches(&element, name, length, -1, TOVA_MARKUPNAME_ELEMENT) &&
            !TOutlineNodeList_Append(list, item)) {
            TOutlineNodeList_Delete(list);
            return nullptr;
        }
    }
    return list;
}

int32_t TBrowserPane_DocMode(TBrowserPane* pane)
{
    const TPageOutline* outline = TBrowserPane_Outline(pane);
    // The outline is tested first because it is null for a null pane; the flags are then read from
    // a real one. A document whose page is not started yet also answers 2.
    if (!outline || !(pane->fPage.fFlags & TOVA_PANE_STARTED))
        return 2;
    // Quirks is asked first and would win if both bits were set.
    if (outline->fFlag & TOVA_OUTLINE_QUIRKSMODE)
        return 1;
    if (outline->fFlag & TOVA_OUTLINE_STANDARDSMODE)
        return 3;
    return 2;
}

tova_bool TBrowserPane_HoldsSubFrames(TBrowserPane* pane)
{
    if (!pane || (pane->fPage.fFlags & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST | TOVA_PANE_WAITING_REUSE)) ||
        !pane->fPageContent)
        return tova_false;
    TBrowserPageParts* parts = TBrowserPane_PageParts(pane);
    const TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    const TBrowser* browser = TBrowserPane_Browser(pane);
    if (!doc || !browser || !browser->fPageClasses)
        return tova_false;
    // HTML means the browser's HTML parser class or its mode handler. A document with no handler
    // at all is not counted as HTML.
    const bool html = doc->fHandler && (doc->fHandler->fParserClass == &browser->fPageClasses->fHTMLParser.fBase ||
                                        doc->fHandler == &browser->fPageClasses->fModeHandler);
    // The condition covers the whole "or": a document that is not HTML answers true without its
    // flag being read, while an HTML one needs the bit.
    return !html || (doc->fFlag & kNetDoc_HoldsSubFrames) ? tova_true : tova_false;
}

namespace {

TPageEditor* StartedEditor(const TBrowserPane* pane)
{
    // The conditional takes the whole "and" as its test, so a null or unstarted pane gives null
    // parts. The editor lies inside the page's parts and must not be kept once they go.
    TBrowserPageParts* parts = pane && (pane->fPage.fFlags & TOVA_PANE_STARTED) ? TBrowserPane_PageParts(pane) : nullptr;
    return parts && (parts->fState & kBrowserPage_EditorUp) ? &parts->fLayout.fEditor : nullptr;
}

// A flipped bit changes how the whole page is formatted: every context is formatted again.
void Reformat(TPageEditor* editor)
{
    if (editor->fContextRoot)
        TPageEditor_InvalidateContextTree(editor, editor->fContextRoot);
    // This only marks the work as pending; no formatting happens in this call. The layout is
    // marked even when there is no context root to invalidate.
    if (TPageLayout* layout = editor->fPageLayout)
        layout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING | TOVA_LAYOUT_CANVAS_PENDING;
}

}  // namespace

tova_bool TBrowserPane_IsEditorMarked(TBrowserPane* pane)
{
    const TPageEditor* editor = StartedEditor(pane);
    return editor && (editor->fEditorFlag & TOVA_EDITOR_STATE_MARKED) ? tova_true : tova_false;
}

int32_t TBrowserPane_IsWidthChanged(TBrowserPane* pane)
{
    const TPageEditor* editor = StartedEditor(pane);
    const TPageLayout* layout = editor ? editor->fPageLayout : nullptr;
    // A layout that has not started has no width worth comparing, so it counts as unchanged.
    if (!layout || !(layout->fFlags & TOVA_LAYOUT_STARTED))
        return 0;
    // The display's answer now, not the view the page last recorded.
    int32_t width = 0, height = 0;
    TBrowserPane_ViewSize(pane, &width, &height);
    // Without a usable width from the display, the page's view decides: if the display says 0, the
    // view 800 and the layout was formatted for 800, the answer is 0; for 640 it is 1.
    if (width <= 0) {
        TRect view;
        TBrowserPane_PageView(pane, &view);
        width = view.fWidth;
    }
    return width != layout->fHostWidth ? 1 : 0;
}

void TBrowserPane_ToggleEditorFlag(TBrowserPane* pane)
{
    if (TPageEditor* editor = StartedEditor(pane)) {
        // Being an exclusive or, a second call restores the bit, but each call still has the page
        // formatted again.
        editor->fEditorFlag ^= TOVA_EDITOR_STATE_TOGGLE;
        Reformat(editor);
    }
}

void TBrowserPane_ToggleStyleFlag(TBrowserPane* pane)
{
    if (TPageEditor* editor = StartedEditor(pane)) {
        // The style bit lives in a word of its own, so this flip and the editor's do not disturb
        // each other.
        editor->fStyleFlag ^= TOVA_EDITOR_STYLE_TOGGLE;
        Reformat(editor);
    }
}

int32_t TBrowserPane_ShowsMultiContent(const TBrowserPane* pane)
{
    constexpr uint32_t kWindow_DefersLoads = 0x8;
    if (!pane)
        return 0;
    // A class that shows multi-part contents its own way decides alone.
    if (TBrowser* browser = TBrowserPane_Browser(pane); browser && browser->fPaneClass.fMultiContent)
        return browser->fPaneClass.fMultiContent(const_cast<TBrowserPane*>(pane), pane->fPageContent) ? 1 : 0;
    // Reached only when the class has no hook of its own. The window is asked before the content,
    // so a pane without any content can still answer 1.
    if (pane->fWindow && (pane->fWindow->fWindowFlags & kWindow_DefersLoads))
        return 1;
    const TContent* content = pane->fPageContent;
    return content && TContent_IsMultiContentType(content, TOVA_MULTICONTENT_MULTIPART) ? 1 : 0;
}

TFixedString TBrowserPane_BaseString(const TBrowserPane* pane, int32_t* outCharset)
{
    *outCharset = TBrowserPane_Charset(pane, 1);
    return pane->fBaseString;
}

int32_t TBrowserPane_AltString(const TBrowserPane* pane, TFixedString* outString, int32_t* outCharset)
{
    *outCharset = TBrowserPane_Charset(pane, 1);
    *outString = pane->fAltString ? pane->fAltString : pane->fBaseString;
    // A stored 0 stands for "not set" and is answered as 195; this is what makes the 0 written by
    // TBrowserPane_ReleasePageStrings mean the default.
    return pane->fImageValue ? pane->fImageValue : kBrowserPane_DefaultImageValue;
}

void TBrowserPane_ReleasePageStrings(TBrowserPane* pane)
{
    // The loop runs over the addresses of the two fields, so clearing `*text` clears the pane's
    // own handle. Each string loses one reference, and a second call finds nil and gives nothing
    // back twice.
    for (TFixedString* text : {&pane->fBaseString, &pane->fAltString}) {
        if (*text)
            (void)TFixedString_AddRefCount(*text, -1);
        *text = tova_handle_nil;
    }
    pane->fImageValue = 0;
}
