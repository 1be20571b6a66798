// HTML page maker: the plug-in parameter block of embed, object and applet
// elements, built in a counting pass and a filling pass over the same entries.
#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

// Turns an element's attributes, and when the recipe asks for them its param descendants, into
// parallel arrays of name and value pointers into one text block. The build starts from a cleared
// block and adds everything once with no buffers, which only grows the byte and entry totals.
// Buffers of those sizes are then allocated, the totals go back to zero as write positions, and
// the same calls run again to copy. Only after that are the source, type, class id and hidden
// fields derived from the finished arrays. A failure at any step frees the buffers and leaves the
// block zeroed.
constexpr uint32_t kPluginParamsMemory = 63;

// The two passes add the same entries: the first counts, the second copies.
struct Adder {
    // Shared with the caller, which reads the totals back after the adder is gone. Null buffers in
    // it are what make a pass count instead of copy.
    TPluginParams* fParams;
    int32_t fCharset;

    // One NUL-terminated piece of text, decoded when asked; false without memory.
    bool Put(const char* text, int32_t length, bool decode, char** out_at)
    {
        // A value that does not decode is kept as it stands.
        const TString decoded =
            decode && length > 0 ? WWWUtil_DecodeToString(text, length, nullptr, fCharset, fCharset, TOVA_DECODE_MODE_REFERENCES) : TString{};
        const char* from = decoded ? static_cast<const char*>(tova_std_vhandle_lock(decoded)) : text;
        // This is the length after decoding, so the counting pass has to decode too or the totals
        // would not match the text copied later.
        const int32_t bytes = decoded ? TString_Length(decoded) : (length > 0 ? length : 0);
        // Running out of memory in one pass only can make the passes disagree.
        const bool fits = !fParams->fText || fParams->fTextBytes + bytes + 1 <= fParams->fTextCapacity;
        // In the counting pass fText is null: nothing is written and out_at keeps the caller's
        // null.
        if (fParams->fText && fits) {
            char* at = fParams->fText + fParams->fTextBytes;
            if (bytes > 0)
                memcpy(at, from, size_t(bytes));
            at[bytes] = '\0';
            *out_at = at;
        }
        // The total moves on even when the piece did not fit. Three bytes of text take four, with
        // the NUL.
        fParams->fTextBytes += bytes + 1;
        // The text was read through the locked handle, so it is released only after the copy.
        if (decoded) {
            tova_std_vhandle_unlock(decoded);
            tova_std_vhandle_free(decoded);
        }
        return fits;
    }

    // Adds one name and value pair. The value is not put once the name has failed, and fCount
    // grows only when both pieces went in, so a failed pair is never counted.
    bool Add(const char* name, int32_t name_length, const char* value, int32_t value_length, bool decode_value)
    {
        char* name_at = nullptr;
        char* value_at = nullptr;
        if (!Put(name, name_length, false, &name_at) || !Put(value, value_length, decode_value, &value_at))
            return false;
        // The name and value arrays are allocated together, so testing one is enough to tell the
        // filling pass.
        if (fParams->fNames) {
            if (fParams->fCount >= fParams->fEntryCapacity)
                return false;
            fParams->fNames[fParams->fCount] = name_at;
            fParams->fValues[fParams->fCount] = value_at;
        }
        ++fParams->fCount;
        return true;
    }
};

bool IsElement(TPageOutline* outline, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

bool IsNestedHost(int32_t token) { return token == TOVA_HTML_TAG_OBJECT || token == TOVA_HTML_TAG_APPLET; }

// Points a named field at the value of the element's own attribute of that name.
void PointAt(const TPluginParams* params, int32_t attributes, const char* name, const char** out_text,
             int32_t* out_length)
{
    // The first match wins, compared without regard to case. With no match the outputs stay as
    // they were, which after BuildParams' clearing means null and zero.
    for (int32_t i = 0; i < attributes; ++i)
        if (tova_stricmp(params->fNames[i], name) == 0) {
            *out_text = params->fValues[i];
            *out_length = int32_t(strlen(params->fValues[i]));
            return;
        }
}

}  // namespace

// The caller owns the list and must delete it. Null means either that the item is no element or
// that memory ran out; an element without params gives an empty list.
TOutlineNodeList* THTMLPageMaker_ParamList(TPageOutline* outline, tova_pix element)
{
    if (!IsElement(outline, element))
        return nullptr;
    TOutlineNodeList* list = TOutlineNodeList_New(outline);
    if (list == nullptr)
        return nullptr;
    TTree* tree = &outline->fTree;
    // Document order inside the element, stepping over nested objects and
    // applets: their params are theirs.
    tova_pix at = TTree_FirstChild(tree, element);
    while (at != tova_pix_nil) {
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (token == TOVA_HTML_TAG_PARAM && !TOutlineNodeList_Append(list, at)) {
            TOutlineNodeList_Delete(list);
            return nullptr;
        }
        // With no child to enter, the walk climbs until an ancestor has a next sibling, and stops
        // at the element itself so it never leaves the subtree. For children p(param A),
        // object(param B), param C it visits p, A, object and C, and lists A and C.
        tova_pix next = IsNestedHost(token) ? tova_pix_nil : TTree_FirstChild(tree, at);
        for (tova_pix up = at; next == tova_pix_nil && up != element; up = TTree_Parent(tree, up))
            next = TTree_Next(tree, up);
        at = next == element ? tova_pix_nil : next;
    }
    return list;
}

// Frees nothing, so a block that still owns buffers has to go through FreeParams instead.
void THTMLPageMaker_ClearParams(TPluginParams* params) { memset(params, 0, sizeof(*params)); }

void THTMLPageMaker_FreeParams(TPluginParams* params)
{
    // An embed made without parameters (a plug-in's document page) has no blocks.
    for (void* block : {static_cast<void*>(params->fText), static_cast<void*>(params->fValues),
                        static_cast<void*>(params->fNames)})
        if (block)
            tova_std_memory_free(block);
    // Clearing also drops the source and class id pointers, which point into the freed text, and
    // makes a second call harmless.
    THTMLPageMaker_ClearParams(params);
}

// Expects the totals of a finished counting pass. One attribute width="10" counts 6 + 3 = 9 text
// bytes and one entry.
tova_bool THTMLPageMaker_AllocParams(TPluginParams* params)
{
    TovaMemoryFromScope from(kPluginParamsMemory);
    // At least one slot and one byte are requested, so an element with nothing to pass still gets
    // real blocks and a null result can only mean failure.
    const int32_t slots = params->fCount > 0 ? params->fCount : 1;
    params->fText = static_cast<char*>(tova_std_memory_alloc(params->fTextBytes > 0 ? params->fTextBytes : 1));
    params->fValues = static_cast<char**>(tova_std_memory_alloc(slots * int32_t(sizeof(char*))));
    params->fNames = static_cast<char**>(tova_std_memory_alloc(slots * int32_t(sizeof(char*))));
    if (!params->fText || !params->fValues || !params->fNames) {
        THTMLPageMaker_FreeParams(params);
        return tova_false;
    }
    // The capacities keep the counted totals, not the rounded-up sizes, and are what the adder
    // checks against while it copies.
    params->fTextCapacity = params->fTextBytes;
    params->fEntryCapacity = params->fCount;
    params->fTextBytes = 0;
    params->fCount = 0;
    return tova_true;
}

tova_bool THTMLPageMaker_AddAttributeParams(THTMLPageMaker* self, tova_pix element, TPluginParams* params)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const TPageDepot* depot = THTMLPageMaker_Depot(self);
    Adder adder{params, depot ? TPageDepot_DocumentCharset(depot, 1) : TOVA_CHARSET_UTF_8};
    TOutlineAttrIter iter;
    // No attributes to walk is a success that adds nothing.
    if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, element)))
        return tova_true;
    bool ok = true;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (ok && TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
        const char* name = nullptr;
        int32_t name_length = 0;
        if (!TMarkupName_LockString(&entry->fName, TOVA_MARKUPNAME_ATTR, &name, &name_length))
            continue;
        // The name is copied before it is unlocked. A missing value goes in with length 0 and
        // becomes an empty string, so filled values are never null pointers.
        ok = adder.Add(name, name_length, value, value ? length : 0, true);
        TMarkupName_UnlockString(&entry->fName, TOVA_MARKUPNAME_ATTR);
    }
    TOutlineAttrIter_End(&iter);
    return ok ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_AddParamElements(THTMLPageMaker* self, tova_pix element, TPluginParams* params)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TOutlineNodeList* list = THTMLPageMaker_ParamList(outline, element);
    if (list == nullptr)
        return tova_false;
    const TPageDepot* depot = THTMLPageMaker_Depot(self);
    Adder adder{params, depot ? TPageDepot_DocumentCharset(depot, 1) : TOVA_CHARSET_UTF_8};
    bool ok = true;
    if (list->fCount > 0) {
        params->fHasParamElements = tova_true;
        // A marker entry with an empty value separates the attributes from the param elements. It
        // counts as an entry in both passes, and is added even if every param is then skipped for
        // lacking a name.
        ok = adder.Add("PARAM", 5, nullptr, -1, false);
    }
    for (int32_t i = 0; ok && i < list->fCount; ++i) {
        const tova_pix param = TOutlineNodeList_NthNode(list, i);
        int32_t name_offset = 0, name_length = 0, value_offset = -1, value_length = 0;
        if (!TPageOutline_GetAttribute(outline, param, "name", 4, -1, &name_offset, &name_length) ||
            name_offset < 0 || name_length <= 0)
            continue;
        // A param without a value is still passed on, with an empty string as its value.
        if (!TPageOutline_GetAttribute(outline, param, "value", 5, -1, &value_offset, &value_length))
            value_offset = -1;
        // The attribute positions are offsets into the content, so they become pointers only while
        // it is locked, and the adder has copied the text before the unlock.
        const char* base = TPageOutline_LockContent(outline);
        ok = adder.Add(base + name_offset, name_length, value_offset >= 0 ? base + value_offset : nullptr,
                       value_offset >= 0 ? value_length : 0, true);
        TPageOutline_UnlockContent(outline);
    }
    TOutlineNodeList_Delete(list);
    return ok ? tova_true : tova_false;
}

// Whatever out_params held is overwritten without being freed, so it must own no buffers on entry.
// On success the caller releases it with FreeParams.
tova_bool THTMLPageMaker_BuildParams(THTMLPageMaker* self, tova_pix element, const THTMLParamsRecipe* recipe,
                                     TPluginParams* out_params)
{
    THTMLPageMaker_ClearParams(out_params);
    int32_t attributes = 0;
    for (int32_t pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !THTMLPageMaker_AllocParams(out_params))
            return tova_false;
        out_params->fHasParamElements = tova_false;
        const bool ok = THTMLPageMaker_AddAttributeParams(self, element, out_params);
        // Taken before the param elements are added, so entries below this index are the element's
        // own attributes. The later lookups stop there, and a param named "type" cannot stand in
        // for the attribute.
        attributes = out_params->fCount;
        if (!ok || (recipe->fParamElements && !THTMLPageMaker_AddParamElements(self, element, out_params))) {
            THTMLPageMaker_FreeParams(out_params);
            return tova_false;
        }
    }
    // Runs before the source lookup, so with "src" as the source name, data="a.swf" is found under
    // its new name. The loop covers every entry, so a param named "data" is renamed as well.
    if (recipe->fDataIsSource)
        for (int32_t i = 0; i < out_params->fCount; ++i)
            if (tova_stricmp(out_params->fNames[i], "data") == 0)
                memcpy(out_params->fNames[i], "src", 4);  // "data" has room for "src" and its NUL
    PointAt(out_params, attributes, recipe->fSourceName, &out_params->fSource, &out_params->fSourceLength);
    if (recipe->fType) {
        // The recipe's type takes precedence over the attribute. It is pointed at, not copied, so
        // that string must outlive the block and FreeParams does not free it.
        out_params->fType = recipe->fType;
        out_params->fTypeLength = int32_t(strlen(recipe->fType));
    } else {
        PointAt(out_params, attributes, "type", &out_params->fType, &out_params->fTypeLength);
    }
    if (recipe->fClassID)
        PointAt(out_params, attributes, "classid", &out_params->fClassID, &out_params->fClassIDLength);
    // Hidden: the attribute without a value, or "true".
    out_params->fHidden = tova_false;
    // There is no early exit here, so if the name occurs twice the last one decides. A value such
    // as "false" or "yes" leaves the plug-in visible.
    for (int32_t i = 0; i < attributes; ++i)
        if (tova_stricmp(out_params->fNames[i], "hidden") == 0)
            out_params->fHidden = (out_params->fValues[i][0] == '\0' || tova_stricmp(out_params->fValues[i], "true") == 0)
                                      ? tova_true
                                      : tova_false;
    return tova_true;
}
