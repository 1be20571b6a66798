// Viewer-content parser: the parser of a viewer content, which hands each of
// the content's items to the parser registered for the item's MIME type and
// gathers what they build into one page, one container element per item.
#pragma once

#include "tova/libwww/netdoc/tova_contentparser.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

inline constexpr int32_t TOVA_VIEWERPARSER_MAX_SUBPARSERS = 8;

struct TViewerSubParserEntry {
    int32_t fMIMEType;  // -1 ends the table
    const TContentParserClass* fClass;
};

struct TViewerContentParserClass {
    TContentParserClass fBase;
    TViewerSubParserEntry fSubParsers[TOVA_VIEWERPARSER_MAX_SUBPARSERS];
    int32_t fMaxSubParserSize;
};

enum : uint32_t { TOVA_VIEWERPARSER_DONE = 0x1, TOVA_VIEWERPARSER_FAILED = 0x2 };

// Item flags the parser reads: 0x1 the item is the system's own, 0x40 its
// title is the page's.
enum : uint32_t { TOVA_VIEWERITEM_SYSTEM = 0x1, TOVA_VIEWERITEM_TITLE = 0x40 };

struct TViewerContentParser {
    TContentParser fBase;
    uint32_t fFlags;
    const TContentParserClass* fSubClass;  // nil between items
    TContentParser* fSub;                  // a block of the class's largest sub-parser size
    int32_t fItemIndex;
    int32_t fFinished;
    TContent* fItemContent;
    tova_pix fRoot;       // "ViewerRoot", outside the tree: head, then body
    tova_pix fContainer;  // the current item's
};
static_assert(offsetof(TViewerContentParser, fBase) == 0);

void TViewerContentParserClass_Initialize(TViewerContentParserClass* cls, void* url_module,
                                          const TCDataFormatterClass* formatter_class,
                                          const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                                          int32_t* time_slice_pref);
// False when every entry is taken by another type.
tova_bool TViewerContentParser_AddSubParser(TViewerContentParserClass* cls, int32_t mime_type,
                                            const TContentParserClass* sub_class, int32_t instance_size,
                                            const TContentParserClass** out_previous);
// The class of the type, or nil; the index is then the first free entry, or
// -1 when the table is full or the type is -1.
const TContentParserClass* TViewerContentParser_FindSubParser(const TViewerContentParserClass* cls,
                                                              int32_t mime_type, int32_t* out_index);
// The HTML record of an element item, nil for other items.
const THTMLElementInfo* TViewerContentParser_GetElementInfo(TContentParser* parser, tova_pix item);
