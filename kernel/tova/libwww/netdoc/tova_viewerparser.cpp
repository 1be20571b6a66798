// Viewer-content parser: the table of sub-parsers by MIME type.
#include "tova/libwww/netdoc/tova_viewerparser.h"

#include "tova/libwww/netdoc/tova_outline.h"

void TViewerContentParserClass_Initialize(TViewerContentParserClass* cls, void* url_module,
                                          const TCDataFormatterClass* formatter_class,
                                          const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                                          int32_t* time_slice_pref)
{
    TContentParserClass_Init(&cls->fBase, url_module, formatter_class, sniffer_config, schema, time_slice_pref);
    for (TViewerSubParserEntry& entry : cls->fSubParsers)
        entry = TViewerSubParserEntry{-1, nullptr};
    cls->fMaxSubParserSize = 0;
}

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
    if (type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT) {
        // The containers' tokens are outside the element table.
        info = HTMLElementInfo_Special(TOutlineItem_HTMLToken(data));
        if (info == nullptr)
            info = TOutlineItem_HTMLRecord(data);
    }
    TTree_UnlockItem(tree, item);
    return info;
}
