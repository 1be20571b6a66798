// DOM bindings: character-data editing over the net document's text store.
#include "tova/libwww/dom/tova_dom_chardata.h"

#include <cstring>
#include <string>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

bool IsCharData(TPageOutline* outline, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    return type == TOVA_OUTLINE_TYPEID_TEXT || type == TOVA_OUTLINE_TYPEID_COMMENT ||
           type == TOVA_OUTLINE_TYPEID_CDATASECTION;
}

// The item's text copied out: the store may move while the new text is
// put into it.
bool CopyText(TNetDoc* doc, tova_pix item, std::string* out)
{
    TPageOutline* outline = &doc->fOutline;
    int32_t offset = 0, length = 0;
    if (!IsCharData(outline, item) || !TPageOutline_TextRange(outline, item, &offset, &length))
        return false;
    const char* base = TPageOutline_LockContent(outline);
    out->assign(base + offset, size_t(length));
    TPageOutline_UnlockContent(outline);
    return true;
}

// The characters' bytes; a scan short of memory says so, as only a bad
// offset is the script's fault.
int32_t ByteRange(TNetDoc* doc, tova_pix item, int32_t offset, int32_t count, int32_t* out_at, int32_t* out_bytes,
                  tova_bool in_bytes)
{
    if (in_bytes) {
        // The offset and count are the store's own bytes, a character cut
        // in two or not; a count past the end stops there.
        int32_t start = 0, length = 0;
        TPageOutline* outline = &doc->fOutline;
        if (!IsCharData(outline, item) || !TPageOutline_TextRange(outline, item, &start, &length) || offset < 0 ||
            count < 0 || offset > length)
            return TOVA_E_INVAL;
        *out_at = offset;
        *out_bytes = count < length - offset ? count : length - offset;
        return TOVA_E_OK;
    }
    const int32_t err = TNetDoc_TextRangeBytes(doc, item, offset, count, out_at, out_bytes);
    return err == TOVA_E_OK || err == TOVA_E_NOMEM ? err : TOVA_E_INVAL;
}

}  // namespace

int32_t TDOMCharData_Append(TNetDoc* doc, tova_pix item, const char* text, int32_t length, int32_t origin)
{
    std::string joined;
    if (!CopyText(doc, item, &joined))
        return TOVA_E_INVAL;
    joined.append(text ? text : "", text && length > 0 ? size_t(length) : 0);
    return TNetDoc_SetText(doc, item, joined.data(), int32_t(joined.size()), origin);
}

int32_t TDOMCharData_Edit(TNetDoc* doc, tova_pix item, int32_t offset, int32_t count, const char* text,
                          int32_t length, int32_t origin, tova_bool in_bytes)
{
    int32_t at = -1, bytes = -1;
    if (const int32_t err = ByteRange(doc, item, offset, count, &at, &bytes, in_bytes); err != TOVA_E_OK)
        return err;
    std::string edited;
    if (!CopyText(doc, item, &edited) || size_t(at) + size_t(bytes) > edited.size())
        return TOVA_E_INVAL;
    edited.replace(size_t(at), size_t(bytes), text ? text : "", text && length > 0 ? size_t(length) : 0);
    return TNetDoc_SetText(doc, item, edited.data(), int32_t(edited.size()), origin);
}

int32_t TDOMCharData_Substring(TNetDoc* doc, tova_pix item, int32_t offset, int32_t count, TJSString* out,
                               tova_bool in_bytes)
{
    *out = 0;
    int32_t at = -1, bytes = -1;
    if (const int32_t err = ByteRange(doc, item, offset, count, &at, &bytes, in_bytes); err != TOVA_E_OK)
        return err;
    std::string whole;
    if (!CopyText(doc, item, &whole) || size_t(at) + size_t(bytes) > whole.size())
        return TOVA_E_INVAL;
    *out = TJSString_New(whole.data() + at, bytes);
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TDOMCharData_Split(TJSThread* thread, TJSObject node, int32_t offset, TJSObject* out)
{
    *out = 0;
    if (offset < 0) {
        DOM_ThrowDOMException(thread, TOVA_DOM_INDEX_SIZE_ERR);
        return TOVA_E_INVAL;
    }
    TDOMWindowEntry* window = TDOMObj_GetWindowPix(thread->fClass, node);
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, window);
    const tova_pix item = TDOMObj_GetItem(thread->fClass, node);
    TDOMBind* bind = TDOMObj_GetBind(thread->fClass, node);
    if (!doc || !item || !bind)
        return TOVA_E_GENERIC;
    tova_pix made = tova_pix_nil;
    const int32_t err = TNetDoc_SplitText(doc, item, offset, &made, 0);
    switch (err) {
    case TOVA_E_OK: break;
    case TOVA_E_WOULDBLOCK: TJSThread_RequestBreak(thread); return err;
    case TOVA_E_INVAL: DOM_ThrowDOMException(thread, TOVA_DOM_INDEX_SIZE_ERR); return err;
    default: TJSThread_SetMemoryError(thread); return TOVA_E_NOMEM;
    }
    TJSValue v;
    *out = TDOMBind_CreateNodeObj(bind->fClass, thread, window, made, tova_false, -1, &v);
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}
