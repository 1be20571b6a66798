// The viewer-content parser: a content of several items (the operator's
// message and mail viewers build them) parsed into one document, each item
// by the content parser registered for its MIME type, its body gathered into
// a container element of its own; at the end the document is rearranged
// into html, head and body.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libwww/netdoc/tova_content_parser.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

// The pseudo-elements and the attribute of this parser, outside the HTML tables.
enum : int32_t {
    TOVA_TOKEN_HTEL_ViewerRoot = 108,
    TOVA_TOKEN_HTEL_ViewerSystem = 109,
    TOVA_TOKEN_HTEL_ViewerUser = 110,
    TOVA_TOKEN_HTAT_VwrContentIdx = 140,
};
extern const TElementInfo cTova_ViewerRootInfo;
extern const TElementInfo cTova_ViewerSystemInfo;
extern const TElementInfo cTova_ViewerUserInfo;
extern const TToken cTova_VwrContentIdxAttr;

// Item flags the parser reads.
enum : uint32_t {
    TOVA_VIEWERITEM_SYSTEM = 0x1,  // the viewer's own item
    TOVA_VIEWERITEM_TITLE = 0x40,  // its title is the page's
};

inline constexpr int32_t TOVA_VIEWER_SUBPARSERS = 8;
struct TViewerSubParserEntry {
    int32_t fMIMEType;  // -1 free; the first free entry ends the table
    const TContentParserClass* fClass;
};

struct TViewerContentParserClass {
    TContentParserClass fBase;
    int32_t fMaxSubParserSize;
    TViewerSubParserEntry fSubParsers[TOVA_VIEWER_SUBPARSERS];
    // The browser's time-slice preference (ms; negative: no limit).
    int32_t fTimeSlice;
};

enum : int32_t {
    TOVA_VIEWERPARSER_F_COMPLETE = 0x1,
    TOVA_VIEWERPARSER_F_FAILED = 0x2,
};

struct TViewerContentParser {
    TContentParser fBase;
    int32_t fFlags;
    const TContentParserClass* fSubParser;  // nil between items
    TContentParser* fSubParserBlock;        // fMaxSubParserSize bytes
    int32_t fItem;                          // index of the item being parsed
    int32_t fItemCount;                     // items done
    TContent* fItemContent;
    tova_pix fRootElement;  // "ViewerRoot"
    tova_pix fContainer;    // the current item's
};

void ViewerContentParser_Initialize(TViewerContentParserClass* cls, const TXXMLLanguage* ml_entry,
                                    TXXMLSchema* registry);
[[nodiscard]] tova_bool ViewerContentParser_Register(TViewerContentParserClass* cls, int32_t mime_type,
                                                     const TContentParserClass* parser_class, int32_t instance_size,
                                                     const TContentParserClass** out_previous);
const TContentParserClass* ViewerContentParser_Find(const TViewerContentParserClass* cls, int32_t mime_type,
                                                    int32_t* out_index);
// The element information of an item, nil unless it is an element.
const TElementInfo* TViewerContentParser_GetElementInfo(TViewerContentParser* parser, tova_pix item);

}  // namespace tova2
