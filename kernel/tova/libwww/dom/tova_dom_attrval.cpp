// DOM bindings: content-attribute accessors.
#include "tova/libwww/dom/tova_dom_attrval.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom_attr.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Lets scripts read and write an element's content attributes, with accessors for strings,
// integers, booleans, colours and URLs. A read answers from the element's attribute map when it
// has one and otherwise from the document outline, whose bytes are converted to script text on the
// way. A write goes to the outline first and then to the map, and an attribute the outline refuses
// can still live in the map alone. The typed accessors share one slot, which holds the new value
// on a set and receives the answer on a get. Strings are counted references, so each path has to
// release or hand on what it was given.
struct Place {
    TNetDoc* fDoc = nullptr;
    tova_pix fItem = tova_pix_nil;
};

// An element without an item gets no document either, so callers need to test fDoc alone before
// using both fields.
Place PlaceOf(TJSThread* thread, TJSObject element)
{
    Place p;
    p.fDoc = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thread->fClass, element));
    p.fItem = TDOMObj_GetItem(thread->fClass, element);
    if (!p.fItem)
        p.fDoc = nullptr;
    return p;
}

bool TokenName(int32_t token, const char** name, int32_t* length)
{
    if (HTMLAttr_TokenName(token, name, length))
        return true;
    TOVA_ASSERT_MSG(tova_false, "an HTML attribute token");
    return false;
}

// Only a lack of memory is the thread's error; a refused attribute is the
// caller's business.
int32_t Marked(TJSThread* thread, int32_t err)
{
    // Callers wrap their last result in this, so the code passes through unchanged and the
    // thread's error is raised on the way out.
    if (err == TOVA_E_NOMEM)
        TJSThread_SetMemoryError(thread);
    return err;
}

// The value of the named attribute as a new string: from the map when the
// element has one, else from the outline. 0, -5 or -6.
int32_t ReadValue(TJSThread* thread, TJSObject element, const char* name, int32_t length, TJSString* out)
{
    *out = 0;
    // Once a map exists it alone decides: a name it lacks is not found, without a second look in
    // the outline. That keeps an attribute gone for scripts after a removal which the outline
    // refused and only the map carried out.
    if (const TJSObject map = TDOMAttr_ExistingMap(thread, element)) {
        TDOMListItem *item, *before;
        const TJSObject node = TDOMAttr_FindByName(thread, map, name, length, &item, &before);
        const TDOMBindEntry* entry = node ? TDOMAttr_Entry(thread, node) : nullptr;
        if (!entry)
            return TOVA_E_NOTFOUND;
        *out = TJSString_Copy(entry->fKey.fValue);
        // The caller gets a string of its own to release; the node keeps the one in its entry.
        return *out ? TOVA_E_OK : Marked(thread, TOVA_E_NOMEM);
    }
    const Place p = PlaceOf(thread, element);
    if (!p.fDoc)
        return TOVA_E_NOTFOUND;
    TPageOutline* outline = &p.fDoc->fOutline;
    int32_t offset = 0, n = 0;
    // The outline gives the value as an offset and length into its shared content, not as a
    // pointer, so the content has to be locked before the text can be reached.
    if (!TPageOutline_GetAttribute(outline, p.fItem, name, length, 0, &offset, &n))
        return TOVA_E_NOTFOUND;
    // The lock must last until the value string is made, because the converter reads straight from
    // the content. If the lock yields nothing, the value is taken as empty.
    const char* content = TPageOutline_LockContent(outline);
    *out = TDOMAttr_ValueString(outline, content ? content + offset : "", content ? n : 0);
    TPageOutline_UnlockContent(outline);
    return *out ? TOVA_E_OK : Marked(thread, TOVA_E_NOMEM);
}

int32_t ReadToken(TJSThread* thread, TJSObject element, int32_t token, TJSString* out)
{
    const char* name;
    int32_t length;
    *out = 0;
    // A token without a name reads as an absent attribute, so a get falls back to its default.
    return TokenName(token, &name, &length) ? ReadValue(thread, element, name, length, out) : TOVA_E_NOTFOUND;
}

int32_t Answer(TJSThread* thread, TJSValue* slot, const char* text, int32_t length)
{
    return DOM_SetStringResult(thread, slot, text, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// TDOMAttr_String does not release the string after this call: the reference made by the read goes
// on with the slot.
void SetString(TJSValue* slot, TJSString s) { TJSValue_SetString(slot, s, TJSList_Length(s)); }

// The map's node of the token's name gets the slot's text (made when missing).
int32_t MapFollows(TJSThread* thread, TJSObject element, int32_t token, const TJSValue* slot)
{
    const TJSObject map = TDOMAttr_ExistingMap(thread, element);
    const char* name;
    int32_t length;
    // Having no map counts as success, since reads then go to the outline, which the caller has
    // already written.
    if (!map || !TokenName(token, &name, &length))
        return TOVA_E_OK;
    int32_t n = 0;
    const TJSString s = TJSBuiltin_ToString(thread, slot, &n);
    // TDOMAttr_SetByName releases the string, so it must not be released again here.
    return s ? TDOMAttr_SetByName(thread, map, name, length, s) : Marked(thread, TOVA_E_NOMEM);
}

// Writes the outline, then decides by its result. Stored without a map: done. Stored with a map:
// the map's node is updated too, or later reads would answer the old value. Refused as not
// supported: the map takes the value, and its result replaces the refusal. Any other error is
// returned with the map untouched.
int32_t SetFromSlot(TJSThread* thread, TJSObject element, int32_t token, const TJSValue* slot)
{
    const int32_t err = TDOMAttr_SetByTokenFromValue(thread, element, token, slot);
    const bool mapped = TDOMAttr_ExistingMap(thread, element) != 0;
    if ((err == TOVA_E_OK && mapped) || err == TOVA_E_NOTSUPPORTED) {
        // MapFollows does nothing for an element without a map, so a refused value would be lost
        // unless the map is made first. It is built from the outline, which lacks the refused
        // value; MapFollows then adds it.
        if (err == TOVA_E_NOTSUPPORTED && !mapped) {
            TJSValue v;
            if (!TDOMAttr_ElementMap(thread, element, &v))
                return TOVA_E_NOMEM;
        }
        return MapFollows(thread, element, token, slot);
    }
    return err;
}

// A set done, or a get's value (nil when absent) read: false with the
// result to answer.
bool Got(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get, TJSString* out,
         int32_t* out_err)
{
    *out = 0;
    // A set ends the accessor whether it worked or not, so the code after Got in each accessor
    // deals with gets only.
    if (!get) {
        *out_err = SetFromSlot(thread, element, token, slot);
        return false;
    }
    *out_err = ReadToken(thread, element, token, out);
    // Not found still gives true, with a nil string. Each accessor must therefore test the string
    // and supply its own default, such as empty text or 0.
    return *out_err != TOVA_E_NOMEM;
}

}  // namespace

// Turns outline bytes into script text; TDOMAttr_StoreInOutline converts the other way. The result
// is a new string for the caller to release, or nil when short of memory, and the thread's error
// is left to the caller.
TJSString TDOMAttr_ValueString(const TPageOutline* outline, const char* value, int32_t length)
{
    TOutlineValueText text;
    // A value the converter cannot take is handed over as the page has it.
    if (!text.ToTexts(outline, value, length))
        return TJSString_New(value, length);
    return TJSString_New(text.fText, text.fLength);
}

// Writes the outline only and leaves the map alone. A failed conversion is told as TOVA_E_NOMEM;
// otherwise the document's own code comes back, including a refusal. The thread's error is not
// raised here, which is why the callers pass the result through Marked.
int32_t TDOMAttr_StoreInOutline(TNetDoc* doc, tova_pix item, const char* uri, int32_t uri_length, const char* prefix,
                                int32_t prefix_length, const char* local, int32_t local_length, const char* value,
                                int32_t length)
{
    TOutlineValueText text;
    // Stored as the script has it, it would sit among the page's bytes in
    // another set: a failure is told rather than that.
    if (!text.ToValues(&doc->fOutline, value, length))
        return TOVA_E_NOMEM;
    return TNetDoc_SetAttribute(doc, item, uri, uri_length, prefix, prefix_length, local, local_length, text.fText,
                                text.fLength, 0);
}

int32_t TDOMAttr_ReadByName(TJSThread* thread, TJSObject element, const char* name, int32_t length, TJSString* out)
{
    return ReadValue(thread, element, name, length, out);
}

// ---- Outline writes ------------------------------------------------------------------------
int32_t TDOMAttr_SetByToken(TJSThread* thread, TJSObject element, int32_t token, const char* text, int32_t length)
{
    const Place p = PlaceOf(thread, element);
    const char* name;
    int32_t name_length;
    // An element without an item, or a token without a name, gives TOVA_E_GENERIC, which
    // SetFromSlot hands back without touching the map.
    if (!p.fDoc || !TokenName(token, &name, &name_length))
        return TOVA_E_GENERIC;
    return Marked(thread, TDOMAttr_StoreInOutline(p.fDoc, p.fItem, nullptr, 0, nullptr, 0, name, name_length, text,
                                                  length));
}

int32_t TDOMAttr_SetByTokenFromValue(TJSThread* thread, TJSObject element, int32_t token, const TJSValue* value)
{
    int32_t length = 0;
    const TJSString s = TJSBuiltin_ToString(thread, value, &length);
    if (!s)
        return Marked(thread, TOVA_E_NOMEM);
    // The locked text is valid only until the unlock below, so the store has to finish before the
    // string is unlocked and released.
    const int32_t err = TDOMAttr_SetByToken(thread, element, token, TJSList_Lock(s), length);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return err;
}

// Takes the attribute out of the outline alone. The map's node stays until the caller removes it,
// as TDOMAttr_Boolean does.
int32_t TDOMAttr_RemoveByToken(TJSThread* thread, TJSObject element, int32_t token)
{
    const Place p = PlaceOf(thread, element);
    const char* name;
    int32_t name_length;
    if (!p.fDoc || !TokenName(token, &name, &name_length))
        return TOVA_E_GENERIC;
    return Marked(thread, TNetDoc_RemoveAttribute(p.fDoc, p.fItem, nullptr, 0, name, name_length, 0));
}

// Brings one attribute of the map in line after the outline was written directly: the node is
// removed if the outline no longer has the attribute, and otherwise gets the outline's value,
// being made if missing.
int32_t TDOMAttr_MapTakesOutline(TJSThread* thread, TJSObject element, int32_t token)
{
    const TJSObject map = TDOMAttr_ExistingMap(thread, element);
    // Without a map the place stays empty, so the one test of fDoc below covers both a missing map
    // and a missing document. Either way there is nothing to update, which is success.
    const Place p = map ? PlaceOf(thread, element) : Place{};
    const char* name;
    int32_t length;
    if (!p.fDoc || !TokenName(token, &name, &length))
        return TOVA_E_OK;
    TPageOutline* outline = &p.fDoc->fOutline;
    int32_t offset = 0, n = 0;
    if (!TPageOutline_GetAttribute(outline, p.fItem, name, length, 0, &offset, &n)) {
        TJSObject removed = 0;
        (void)TDOMAttr_RemoveNamedItem(thread, map, name, length, &removed);
        // A removed node comes out with one more lock for its receiver. Nobody receives it here,
        // so the lock is dropped, or the node would be held for good.
        if (removed)
            TJSObject_AddGCLock(thread->fClass, removed, -1);
        return TOVA_E_OK;
    }
    const char* content = TPageOutline_LockContent(outline);
    const TJSString value = TDOMAttr_ValueString(outline, content ? content + offset : "", content ? n : 0);
    TPageOutline_UnlockContent(outline);
    // The new string passes to TDOMAttr_SetByName, which releases it.
    return value ? TDOMAttr_SetByName(thread, map, name, length, value) : Marked(thread, TOVA_E_NOMEM);
}

int32_t TDOMAttr_SetOutlineByName(TJSThread* thread, TJSObject element, const char* name, int32_t length,
                                  TJSString value)
{
    return TDOMAttr_SetOutlineByNS(thread, element, nullptr, 0, nullptr, 0, name, length, value);
}

// Uses up the caller's reference to the value on each path, even when the element has no document,
// so the caller must not release it afterwards. The map is not touched.
int32_t TDOMAttr_SetOutlineByNS(TJSThread* thread, TJSObject element, const char* uri, int32_t uri_length,
                                const char* prefix, int32_t prefix_length, const char* local, int32_t local_length,
                                TJSString value)
{
    const Place p = PlaceOf(thread, element);
    int32_t err = TOVA_E_GENERIC;
    if (p.fDoc) {
        err = TDOMAttr_StoreInOutline(p.fDoc, p.fItem, uri, uri_length, prefix, prefix_length, local, local_length,
                                      TJSList_Lock(value), TJSList_Length(value));
        TJSString_Unlock(value);
    }
    // Stands outside the block above so that the string is also released when nothing could be
    // stored.
    TJSString_Release(value, -1);
    return Marked(thread, err);
}

// ---- Typed accessors -------------------------------------------------------------------------
int32_t TDOMAttr_String(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get)
{
    TJSString s;
    int32_t err;
    if (!Got(thread, element, token, slot, get, &s, &err))
        return err;
    // An absent attribute reads as empty text, so a script cannot tell it from an empty one here.
    if (!s)
        return Answer(thread, slot, "", 0);
    SetString(slot, s);
    return TOVA_E_OK;
}

// Unlike the accessors by token, this one makes the element's map even for a plain read, and from
// then on reads of the element answer from that map.
int32_t TDOMAttr_StringByName(TJSThread* thread, TJSObject element, const char* name, TJSValue* slot, tova_bool get,
                              tova_bool capitalise)
{
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thread, element, &v);
    if (!map)
        return TOVA_E_NOMEM;
    const int32_t length = int32_t(std::strlen(name));
    TDOMListItem *item, *before;
    TJSObject node = TDOMAttr_FindByName(thread, map, name, length, &item, &before);
    if (get) {
        if (!node)
            return Answer(thread, slot, "", 0);
        // With `get` true the node's value goes into the slot; a nil result can only mean a lack
        // of memory.
        return TDOMAttr_GetOrSetValue(thread, node, slot, tova_true, capitalise) ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    int32_t n = 0;
    const TJSString s = TJSBuiltin_ToString(thread, slot, &n);
    if (!s)
        return Marked(thread, TOVA_E_NOMEM);
    // The page is made of the document's attribute, the map is only the
    // script's view of it: a cell's span written here must reach its table.
    if (const Place p = PlaceOf(thread, element); p.fDoc) {
        const int32_t stored = TDOMAttr_StoreInOutline(p.fDoc, p.fItem, nullptr, 0, nullptr, 0, name, length,
                                                       TJSList_Lock(s), TJSList_Length(s));
        TJSString_Unlock(s);
        // A refusal does not stop the set: the map below still takes the value, so the script
        // reads back what it wrote. Any other failure returns before the map changes. The string
        // has to be released here, because TDOMAttr_SetByName, which would do it, is not reached.
        if (stored != TOVA_E_OK && stored != TOVA_E_NOTSUPPORTED) {
            TJSString_Release(s, -1);
            return Marked(thread, stored);
        }
    }
    return TDOMAttr_SetByName(thread, map, name, length, s);
}

int32_t TDOMAttr_Integer(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get)
{
    TJSString s;
    int32_t err;
    if (!Got(thread, element, token, slot, get, &s, &err))
        return err;
    // An absent attribute reads as 0 here, while TDOMAttr_IntegerByName answers -1 for one.
    int32_t value = 0;
    if (s) {
        const char* rest;
        int32_t rest_length;
        tova_bool overflow;
        // The text is read in base 10. Neither the remaining text nor the overflow flag is looked
        // at, so the slot gets whatever number the parser returns.
        value = tova_ss_to_long(TJSList_Lock(s), TJSList_Length(s), &rest, &rest_length, 10, &overflow);
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
    }
    TJSValue_SetInt(slot, value);
    return TOVA_E_OK;
}

int32_t TDOMAttr_IntegerByName(TJSThread* thread, TJSObject element, const char* name, TJSValue* slot,
                               tova_bool get)
{
    if (!get) {
        const int32_t err = TDOMAttr_StringByName(thread, element, name, slot, tova_false, tova_false);
        // A set that worked is told by -1, not TOVA_E_OK, while failures keep their own codes. A
        // caller must not treat a nonzero result as failure without looking at it.
        return err == TOVA_E_OK ? -1 : err;
    }
    TJSValue v;
    const TJSObject map = TDOMAttr_ElementMap(thread, element, &v);
    if (!map)
        return TOVA_E_NOMEM;
    TDOMListItem *item, *before;
    const TJSObject node = TDOMAttr_FindByName(thread, map, name, int32_t(std::strlen(name)), &item, &before);
    const TDOMBindEntry* entry = node ? TDOMAttr_Entry(thread, node) : nullptr;
    // Stays -1 when the map has no node of the name, which a script cannot tell from an attribute
    // whose text is -1.
    int32_t value = -1;
    if (entry) {
        // This is the node's own string, not a copy: it is locked and unlocked but must not be
        // released, unlike the string in TDOMAttr_Integer.
        const TJSString s = entry->fKey.fValue;
        const char* rest;
        int32_t rest_length;
        tova_bool overflow;
        value = tova_ss_to_long(TJSList_Lock(s), TJSList_Length(s), &rest, &rest_length, 10, &overflow);
        TJSString_Unlock(s);
    }
    TJSValue_SetInt(slot, value);
    return TOVA_E_OK;
}

// The attribute's presence is the value and its text does not matter, so setting true writes the
// attribute and setting false removes it.
int32_t TDOMAttr_Boolean(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get)
{
    if (get) {
        const int32_t err = TDOMAttr_Presence(thread, element, token);
        // Only a lack of memory is an error; not found is the ordinary answer false.
        if (err == TOVA_E_NOMEM)
            return err;
        TJSValue_SetBool(slot, err == TOVA_E_OK);
        return TOVA_E_OK;
    }
    if (TJSValue_ToBoolean(slot)) {
        // The get asks only whether the attribute is there, so true has nothing to store but empty
        // text. It goes through SetFromSlot, so the map follows and a refused attribute is kept
        // there.
        TJSValue empty;
        if (!DOM_SetStringResult(thread, &empty, "", 0))
            return TOVA_E_NOMEM;
        const int32_t err = SetFromSlot(thread, element, token, &empty);
        TJSValue_Release(&empty);
        return err;
    }
    const int32_t err = TDOMAttr_RemoveByToken(thread, element, token);
    // A refused removal leaves the attribute to the map, which must then
    // exist to forget it, as removeAttribute does.
    TJSObject map = TDOMAttr_ExistingMap(thread, element);
    TJSValue held;
    // The new map is built from the outline, which still holds the attribute after the refusal.
    // Its node is then taken out below, and since reads ask the map first, the attribute is gone
    // for scripts.
    if (!map && err == TOVA_E_NOTSUPPORTED)
        map = TDOMAttr_ElementMap(thread, element, &held);
    const char* name;
    int32_t length;
    if (map && TokenName(token, &name, &length)) {
        TJSObject removed = 0;
        (void)TDOMAttr_RemoveNamedItem(thread, map, name, length, &removed);
        // Nobody takes the removed node, so the extra lock it came out with is given back.
        if (removed)
            TJSObject_AddGCLock(thread->fClass, removed, -1);
    }
    return err == TOVA_E_NOTSUPPORTED ? TOVA_E_OK : err;
}

int32_t TDOMAttr_Colour(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get)
{
    TJSString s;
    int32_t err;
    if (!Got(thread, element, token, slot, get, &s, &err))
        return err;
    // An absent attribute and a text that is no colour both end as 0, which the #rrggbb form shows
    // as #000000.
    uint32_t colour = 0;
    if (s) {
        colour = WWWUtil_ParseColor(TJSList_Lock(s), TJSList_Length(s));
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
        if (colour == TOVA_NO_COLOR)
            colour = 0;
    }
    char text[12];
    // Classes with this flag get the style code's own colour text, whose length that call returns;
    // the others get the #rrggbb form below.
    if (TDOMBindClass_OfEngine(thread->fClass)->fFlags & TOVA_DOM_CLASS_OLDER_STYLES)
        return Answer(thread, slot, text, TDOMStyle_ColorText(colour, text));
    // Each colour part is masked to one byte and written as two digits: 0xFF8000 gives ff, 80 and
    // 00, so "#ff8000". That is 7 characters plus the terminator, within the 12 of the buffer.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned((colour >> 16) & 0xFF), unsigned((colour >> 8) & 0xFF),
                  unsigned(colour & 0xFF));
    return Answer(thread, slot, text, 7);
}


int32_t TDOMAttr_URI(TJSThread* thread, TJSObject element, int32_t token, TJSValue* slot, tova_bool get,
                     tova_bool document_url)
{
    TJSString s;
    int32_t err;
    if (!Got(thread, element, token, slot, get, &s, &err))
        return err;
    const Place p = PlaceOf(thread, element);
    TBrowserPane* pane = p.fDoc ? TNetDoc_Pane(p.fDoc) : nullptr;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    // Resolving needs the browser's scheme table, so without a browser, as without the attribute,
    // the answer is empty text and not an error.
    if (!s || !browser) {
        if (s)
            TJSString_Release(s, -1);
        return Answer(thread, slot, "", 0);
    }
    // The document's own URL comes from its content when it has one, else from the pane.
    const TURLString own = p.fDoc->fContent ? TContent_URL(p.fDoc->fContent) : TURLString{TBrowserPane_DocURL(pane)};
    // With `document_url` the base URL the document holds is passed over, and the value is
    // resolved against the document's own URL.
    const TURLString base = !document_url && p.fDoc->fBaseURL ? p.fDoc->fBaseURL : own;
    TURLString made = tova_handle_nil;
    int32_t scheme = 0;
    // The URL is made of the page's bytes, as the page's own links are: its
    // escapes are those the page's server reads.
    TOutlineValueText bytes;
    const int32_t resolved =
        !bytes.ToValues(&p.fDoc->fOutline, TJSList_Lock(s), TJSList_Length(s))
            ? TOVA_E_NOMEM
            : URLString_MakeAbsoluteURL(base, bytes.fText, bytes.fLength, &browser->fURLSchemeInfo, &made, &scheme);
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    // Only a lack of memory is reported. A value that cannot be made into a URL reads as empty
    // text.
    if (resolved == TOVA_E_NOMEM)
        return Marked(thread, resolved);
    if (resolved != TOVA_E_OK || !made)
        return Answer(thread, slot, "", 0);
    int32_t answer;
    {
        // The inner block ends the life of this text object before the URL it was made from is
        // deleted.
        TURLStringText text(made);
        answer = Answer(thread, slot, text.Text(), text.Length());
    }
    (void)TFixedString_Delete(made);
    return answer;
}

// Returns the read's own code, so callers can tell absent (-5) from short of memory (-6). The
// value string exists only for the test and is released at once.
int32_t TDOMAttr_Presence(TJSThread* thread, TJSObject element, int32_t token)
{
    TJSString s;
    const int32_t err = ReadToken(thread, element, token, &s);
    if (s)
        TJSString_Release(s, -1);
    return err;
}

// ---- Others ----------------------------------------------------------------------------------
TJSObject TDOMAttr_NearestAncestor(TJSThread* thread, TJSObject element, int32_t element_token, TJSValue* slot)
{
    const Place p = PlaceOf(thread, element);
    // Set first, so the slot is null on each path that finds no ancestor.
    TJSValue_SetNull(slot);
    if (!p.fDoc)
        return 0;
    TPageOutline* outline = &p.fDoc->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    // Starts at the parent, so the element itself never matches, and stops short of the root. The
    // first match going up is the nearest, and only for that one is a node object made.
    for (tova_pix up = TTree_Parent(&outline->fTree, p.fItem); up && up != root; up = TTree_Parent(&outline->fTree, up))
        if (TPageOutline_HTMLToken(outline, up) == element_token)
            return TDOMBind_CreateNodeObj(TDOMBindClass_OfEngine(thread->fClass), thread,
                                          TDOMObj_GetWindowPix(thread->fClass, element), up, tova_false, -1, slot);
    return 0;
}

int32_t TDOMAttr_FirstText(TJSThread* thread, TJSObject node, TJSValue* slot)
{
    const Place p = PlaceOf(thread, node);
    TPageOutline* outline = p.fDoc ? &p.fDoc->fOutline : nullptr;
    const tova_pix child = outline ? TTree_FirstChild(&outline->fTree, p.fItem) : tova_pix_nil;
    // A script may put an element first: the node then has no text of its own.
    if (!child || TPageOutline_ItemTypeID(outline, child) != TOVA_OUTLINE_TYPEID_TEXT)
        return Answer(thread, slot, "", 0);
    TOutlineText record;
    const void* data = TTree_LockItem(&outline->fTree, child);
    if (!data)
        return Answer(thread, slot, "", 0);
    // The record is copied out so that the item can be unlocked before the content is locked; its
    // offset and length stay usable after that.
    std::memcpy(&record, data, sizeof record);
    TTree_UnlockItem(&outline->fTree, child);
    const char* content = TPageOutline_LockContent(outline);
    const int32_t answer = content ? Answer(thread, slot, content + record.fOffset, record.fLength)
                                   : Answer(thread, slot, "", 0);
    TPageOutline_UnlockContent(outline);
    if (answer != TOVA_E_OK)
        TJSValue_SetNull(slot);
    return answer;
}

// The attribute wins when it holds a length; otherwise the answer is the size of the box in the
// page's layout, or 0 when there is none.
int32_t TDOMAttr_WidthOrHeight(TJSThread* thread, TJSObject element, const char* name, tova_bool width,
                               TJSValue* slot)
{
    TJSString s = 0;
    const int32_t err = TDOMAttr_ReadByName(thread, element, name, int32_t(std::strlen(name)), &s);
    // Not found goes on with a nil string and ends at the laid-out size.
    if (err == TOVA_E_NOMEM)
        return err;
    int32_t value = 0, kind = 0;
    bool given = false;
    if (s) {
        given = WWWUtil_ParseLength(TJSList_Lock(s), TJSList_Length(s), tova_false, &value, &kind);
        TJSString_Unlock(s);
        TJSString_Release(s, -1);
    }
    if (given) {
        // A percentage counts as given but answers 0: a parsed 50 of percent kind gives 0, not 50,
        // and the laid-out size is not consulted.
        TJSValue_SetInt(slot, kind == TOVA_LENGTH_PERCENT ? 0 : value);
        return TOVA_E_OK;
    }
    // The size the page maker gave the element's box.
    const Place p = PlaceOf(thread, element);
    TBrowserPane* pane = p.fDoc ? TNetDoc_Pane(p.fDoc) : nullptr;
    TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
    // The layout's own element for the document's item: the two trees number their items apart.
    const tova_pix laid_element = layout && p.fItem ? TPageEditor_ElementOfDocNode(&layout->fEditor, p.fItem)
                                                     : tova_pix_nil;
    const tova_pix box = laid_element ? TPageEditor_ElementBoxPix(&layout->fEditor, laid_element) : tova_pix_nil;
    int32_t laid_out = 0;
    if (box) {
        // A style that was located has to be given back by the unlocate call, so the one number
        // needed is taken out between the two.
        if (const TEditorInlineStyle* style = TPageEditor_LocateInlineStyle(&layout->fEditor, box)) {
            laid_out = width ? style->fAtomicWidth : style->fAtomicHeight;
            TPageEditor_UnlocateInlineStyle(&layout->fEditor, box);
        }
    }
    TJSValue_SetInt(slot, laid_out > 0 ? laid_out : 0);
    return TOVA_E_OK;
}

// The title is held by the pane, not the outline. Without a pane a get answers empty text, while a
// set fails with TOVA_E_GENERIC.
int32_t TDOMAttr_DocumentTitle(TDOMBind*, TJSThread* thread, TBrowserPane* pane, TJSValue* slot, tova_bool get)
{
    if (get) {
        const char* title = pane && pane->fTitle ? pane->fTitle : "";
        return Answer(thread, slot, title, int32_t(std::strlen(title)));
    }
    if (!pane)
        return TOVA_E_GENERIC;
    int32_t length = 0;
    const TJSString s = TJSBuiltin_ToString(thread, slot, &length);
    if (!s)
        return Marked(thread, TOVA_E_NOMEM);
    const int32_t charset = TBrowser_PaneOriginalCharset(TBrowserPane_Browser(pane), pane);
    // A negative charset means the pane has none to offer, and the one of the script context is
    // used instead.
    TBrowserPane_SetTitle(pane, TJSList_Lock(s), length, charset >= 0 ? charset : int32_t(thread->fContext->fCharSet));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return TOVA_E_OK;
}

namespace {

// The URL of the link record the page keeps for the element, that a click
// on the link follows; nil when it keeps none.
TFixedString LinkRecordURL(TJSThread* thread, TJSObject element)
{
    TJSClass* engine = thread->fClass;
    TBrowserPane* pane = TDOMObj_GetPane(engine, element);
    TPageFocusState* state = pane ? TPageDepot_KeptFocusState(pane) : nullptr;
    const TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    // Only the document the pane shows has its links laid out.
    if (!state || !parts || TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(engine, element)) !=
                                parts->fNetDocs.fCurrent)
        return tova_handle_nil;
    const tova_pix item = TDOMObj_GetItem(engine, element);
    // An element can match a target that has no URL. The walk then goes on to the next target
    // instead of giving up.
    for (const TPageFocusTarget* t = state->fHead[TOVA_EVT_NEXT]; t; t = t->fNeighbor[TOVA_EVT_NEXT])
        if (TPageDepot_FocusTargetElement(pane, t) == item)
            if (const TFixedString url = TPageDepot_FocusTargetLinkURL(pane, t))
                return url;
    return tova_handle_nil;
}

}  // namespace

// Prefers the page's link record and falls back to resolving the href attribute. On TOVA_E_OK the
// caller owns the URL in `out`; on failure it is nil.
int32_t TDOMAttr_LinkURL(TJSThread* thread, TJSObject element, TFixedString* out)
{
    // The record's URL stays with the page, so the caller is given a copy that it may delete.
    if (const TFixedString recorded = LinkRecordURL(thread, element)) {
        *out = FixedString_NewFS(recorded);
        return *out ? TOVA_E_OK : Marked(thread, TOVA_E_NOMEM);
    }
    TJSValue v;
    // An element without href also comes back as TOVA_E_OK, with empty text, so success here does
    // not prove that there is a link.
    const int32_t err = TDOMAttr_URI(thread, element, TOVA_HTML_ATTR_HREF, &v, tova_true, tova_false);
    if (err != TOVA_E_OK) {
        *out = tova_handle_nil;
        return err;
    }
    // The string belongs to the slot value, which must not be released until the URL has been made
    // from its locked text.
    const TJSString s = TJSString(v.fWord1);
    *out = FixedString_NewSS(TJSList_Lock(s), TJSList_Length(s));
    TJSString_Unlock(s);
    TJSValue_Release(&v);
    return *out ? TOVA_E_OK : Marked(thread, TOVA_E_NOMEM);
}
