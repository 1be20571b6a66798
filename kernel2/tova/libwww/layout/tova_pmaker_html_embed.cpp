// Embedded objects of a page: the parameter block that EMBED, OBJECT and
// APPLET hand their plug-in through the layout tree, and the focus of a
// plug-in that can take it.
#include "tova/libwww/layout/tova_pmaker_html_embed.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_pmaker_html_attr.h"
#include "tova/libwww/layout/tova_pmaker_html_layout.h"
#include "tova/libwww/layout/tova_pmaker_html_request.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace tova2 {

namespace {

constexpr uint32_t kPaneNoPlugins = 0x10;          // of the pane's settings
constexpr uint32_t kDepotFocusableEmbeds = 0x8;    // of the depot's class
constexpr uint32_t kPluginTargetFlags = 0x10005;
constexpr uint32_t kFocusEvents = 0x60000;
constexpr const char kJavaType[] = "application/x-java";

// One walk over the entries of a block: each entry's name and value (a nil
// value marks the separator before the PARAM entries).
template <typename Visit>
void EachAttributeEntry(TPageOutline* tree, tova_pix element, bool data_is_src, Visit visit)
{
    TAttrListReader reader;
    if (!TAttrListReader_Begin(&reader, tree, TPageOutline_AttrListOf(tree, element))) return;
    const TAttrName* name = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (TAttrListReader_Next(&reader, &name, &value, &length)) {
        if (!TAttrName_IsSet(name)) continue;
        const TToken* known = TAttrName_Entry(name);
        if (known) {
            const bool src = data_is_src && known->fID == kAttrData;
            visit(src ? "src" : known->fName, src ? 3 : int32_t(known->fLength), known->fID, value ? value : "",
                  value ? length : 0);
            continue;
        }
        const char* text = nullptr;
        int32_t text_length = 0;
        if (!TAttrName_LockText(name, &text, &text_length)) continue;
        visit(text, text_length, -1, value ? value : "", value ? length : 0);
        TAttrName_UnlockText(name);
    }
    TAttrListReader_End(&reader);
}

// The block being built: the measuring walk sums the bytes and counts the
// entries, the filling walk copies them into the buffer.
struct BlockBuilder {
    TNSPluginEmbedParams* fParams;
    bool fFill = false;
    int32_t fBytes = 0;
    int32_t fCount = 0;
    char* fAt = nullptr;

    void Add(const char* name, int32_t name_length, const char* value, int32_t value_length, bool null_value,
             int32_t attribute)
    {
        fBytes += name_length + 1 + (null_value ? 0 : value_length + 1);
        if (fFill) {
            TNSPluginEmbedParams* p = fParams;
            p->fNames[fCount] = fAt;
            std::memcpy(fAt, name, size_t(name_length));
            fAt[name_length] = '\0';
            fAt += name_length + 1;
            p->fValues[fCount] = nullptr;
            if (!null_value) {
                p->fValues[fCount] = fAt;
                std::memcpy(fAt, value, size_t(value_length));
                fAt[value_length] = '\0';
                fAt += value_length + 1;
            }
            if (attribute == kAttrSrc || attribute == kAttrData) {
                if (!p->fSource) p->fSource = p->fValues[fCount];
            } else if (attribute == kAttrType && !p->fType) {
                p->fType = p->fValues[fCount];
            }
        }
        ++fCount;
    }
};

// Walks the element's entries (and, with `params`, the separator and the
// named PARAM elements of the object) into the builder.
void Walk(THTMLPageMaker* maker, tova_pix element, TOutlineNodeList* params, BlockBuilder* b)
{
    EachAttributeEntry(maker->fOutline, element, params != nullptr,
                       [&](const char* name, int32_t name_length, int32_t id, const char* value, int32_t length) {
                           b->Add(name, name_length, value, length, false, id);
                       });
    if (!params) return;
    b->Add("PARAM", 5, nullptr, 0, true, -1);
    // Only the named PARAM elements give entries.
    for (int32_t i = 0; tova_pix param = TOutlineNodeList_NthNode(params, i); ++i) {
        const char* name = nullptr;
        const char* value = "";
        int32_t name_length = -1, value_length = 0;
        THTMLAttr_Each(maker->fOutline, param, [&](int32_t id, const char* text, int32_t length) {
            if (id == kAttrName && name_length < 0) {
                name = text;
                name_length = length;
            } else if (id == kAttrValue) {
                value = text;
                value_length = length;
            }
            return true;
        });
        if (name_length >= 0) b->Add(name, name_length, value, value_length, false, -1);
    }
}

// Every entry of the list is a PARAM element.
void CheckParams(THTMLPageMaker* maker, TOutlineNodeList* params)
{
    for (int32_t i = 0; params && i >= 0; ++i) {
        const tova_pix param = TOutlineNodeList_NthNode(params, i);
        if (!param) break;
        TOVA_ASSERT_MSG(TPageOutline_KindOf(maker->fOutline, param) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                            TOutlineItem_GetHTMLElementInfo(maker->fOutline, param)->fToken.fID ==
                                TOVA_TOKEN_HTEL_param,
                        "box->uObject.fBase.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT && info == "
                        "TOVA_TOKEN_HTEL_param");
    }
}

bool Hidden(THTMLPageMaker* maker, tova_pix element)
{
    bool hidden = false;
    THTMLAttr_Each(maker->fOutline, element, [&](int32_t id, const char* value, int32_t length) {
        if (id != kAttrHidden) return true;
        hidden = length == 0 || tova_ss_iequal_ss(value, length, "true", 4);
        return false;
    });
    return hidden;
}

bool HasAttr(THTMLPageMaker* maker, tova_pix element, int32_t attribute)
{
    int32_t offset = 0, length = 0;
    return THTMLPageMaker_ElementAttr(maker, element, attribute, &offset, &length) != 0;
}

}  // namespace

tova_bool THTMLPageMaker_BuildEmbedParams(THTMLPageMaker* maker, tova_pix element, tova_bool with_params,
                                          TNSPluginEmbedParams* out)
{
    *out = TNSPluginEmbedParams{};
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    TOutlineNodeList* params = nullptr;
    if (with_params) {
        params = THTMLPageMaker_ObjectParams(maker->fOutline, element);
        if (!params) return tova_false;
    }
    CheckParams(maker, params);
    BlockBuilder measure{out};
    Walk(maker, element, params, &measure);
    out->fBuffer = tova_std_handle_alloc(measure.fBytes > 0 ? measure.fBytes : 1);
    const int32_t slots = measure.fCount > 0 ? measure.fCount : 1;
    out->fNames = out->fBuffer ? static_cast<char**>(tova_std_memory_zeroalloc(int32_t(sizeof(char*)) * slots)) : nullptr;
    out->fValues = out->fNames ? static_cast<char**>(tova_std_memory_zeroalloc(int32_t(sizeof(char*)) * slots)) : nullptr;
    if (!out->fValues) {
        // Nothing is locked yet.
        if (params) TOutlineNodeList_Delete(params);
        if (out->fBuffer) tova_std_handle_free(out->fBuffer);
        if (out->fNames) tova_std_memory_free(out->fNames);
        *out = TNSPluginEmbedParams{};
        return tova_false;
    }
    BlockBuilder fill{out, true};
    fill.fAt = static_cast<char*>(tova_std_handle_lock(out->fBuffer));
    // The tree's text stays where the walk reads it: nothing is added to it.
    Walk(maker, element, params, &fill);
    if (params) TOutlineNodeList_Delete(params);
    out->fCount = int16_t(fill.fCount);
    out->fHidden = Hidden(maker, element) ? tova_true : tova_false;
    return tova_true;
}

void THTMLPageMaker_FreeEmbedParams(TNSPluginEmbedParams* params)
{
    // A block that was built keeps its buffer locked while the names point into it.
    if (params->fBuffer) {
        tova_std_handle_unlock(params->fBuffer);
        tova_std_handle_free(params->fBuffer);
    }
    if (params->fNames) tova_std_memory_free(params->fNames);
    if (params->fValues) tova_std_memory_free(params->fValues);
    params->fBuffer = tova_handle{};
    params->fNames = params->fValues = nullptr;
    params->fCount = 0;
}

tova_bool THTMLPageMaker_PluginFocus(THTMLPageMaker* maker, tova_pix element, tova_pix box,
                                     const TNSPluginEmbedParams* params)
{
    TPageDepot* depot = maker->fDepot;
    // A plug-in that got a window of its own can take the focus.
    if (!depot || !box || params->fHidden || !params->fWindow || !HasAttr(maker, element, kAttrTabbable)) return tova_true;
    if (!depot->fClass || !(depot->fClass->fFlag & kDepotFocusableEmbeds)) return tova_true;
    const tova_pix target = TPageEditor_ElementFocusTarget(maker->fEditor, box, nullptr);
    if (!target) return tova_false;
    TDepotEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    record.fEventTargetFlag |= kPluginTargetFlags;
    if (depot->fFlag & TOVA_DEPOT_TARGETS_UNCHAINED) record.fEventTargetFlag |= TOVA_EVENTTARGET_UNCHAINED;
    TPageDepot_WriteEventTarget(depot, target, &record);
    const tova_pix listener = TPageDepot_NewObserveStateListener(depot, kFocusEvents, 0);
    if (!listener) return tova_false;
    TPageDepot_ChainEventTarget(depot, target, listener);
    return tova_true;
}

tova_bool THTMLPageMaker_EmbedRule(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box, tova_pix style)
{
    if (maker->fPaneSettings & kPaneNoPlugins) return THTMLPageMaker_GenericBox(maker, element, parent_box, style);
    TNSPluginEmbedParams params;
    if (!THTMLPageMaker_BuildEmbedParams(maker, element, tova_false, &params)) return tova_false;
    tova_pix box = tova_pix_nil;
    const bool made = TPageEditor_AppendEmbedElement(maker->fEditor, parent_box, style, &box, &params) != tova_pix_nil;
    if (box) {
        THTMLPageMaker_SetElementBox(maker, element, box);
        THTMLPageMaker_ElementLabel(maker, element);
    }
    const bool ok = made && THTMLPageMaker_PluginFocus(maker, element, box, &params);
    THTMLPageMaker_FreeEmbedParams(&params);
    return ok ? tova_true : tova_false;
}

tova_bool THTMLPageMaker_StartEmbedObject(THTMLPageMaker* maker, tova_pix element, tova_pix parent_box,
                                          tova_pix style)
{
    tova_pix box = tova_pix_nil;
    if (!TPageEditor_AppendPlainElement(maker->fEditor, parent_box, style, &box)) return tova_false;
    THTMLPageMaker_SetElementBox(maker, element, box);
    THTMLPageMaker_ElementLabel(maker, element);
    return tova_true;
}

tova_bool THTMLPageMaker_ObjectParamRule(THTMLPageMaker* maker, tova_pix element)
{
    const tova_pix box = THTMLPageMaker_ElementBox(maker, element);
    if (!box) return tova_true;
    TNSPluginEmbedParams params;
    if (!THTMLPageMaker_BuildEmbedParams(maker, element, tova_true, &params)) return tova_false;
    const bool applet = TOutlineItem_GetHTMLElementInfo(maker->fOutline, element)->fToken.fID == TOVA_TOKEN_HTEL_applet;
    if (applet) params.fType = kJavaType;
    const bool ok = TPageEditor_AppendEmbedBox(maker->fEditor, box, &params) &&
                    THTMLPageMaker_PluginFocus(maker, element, box, &params);
    THTMLPageMaker_FreeEmbedParams(&params);
    return ok ? tova_true : tova_false;
}

}  // namespace tova2
