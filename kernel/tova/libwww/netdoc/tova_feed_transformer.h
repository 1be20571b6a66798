// Feed transformers: the content parsers of the second network document of a
// feed, which read the first document's feed tree while it grows and write
// the meta document of it, item by item, in time slices.
//
// The source tree belongs to the previous document of the chain and grows
// between slices: the walk stops at its readable limit and takes up from
// there on the next progress call.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/netdoc/tova_contentparser.h"

enum : int32_t { TOVA_TRANSFORMER_RSS = 0, TOVA_TRANSFORMER_ATOM = 1 };

enum : uint32_t {
    TOVA_TRANSFORMER_FINISHED = 0x1,
    TOVA_TRANSFORMER_FAILED = 0x2,
    TOVA_TRANSFORMER_HEAD_PRESENTED = 0x4,
};

// Where the walk is: 0 outside, 1 channel or feed head, 2 item or entry, 3 RSS image, 4 RSS textinput.
enum : int32_t {
    TOVA_TRANSFORMER_NONE = 0,
    TOVA_TRANSFORMER_HEAD = 1,
    TOVA_TRANSFORMER_ITEM = 2,
    TOVA_TRANSFORMER_IMAGE = 3,
    TOVA_TRANSFORMER_TEXTINPUT = 4,
};

struct TFeedTransformerClass {
    TContentParserClass fBase;
    int32_t fFeed;  // TOVA_TRANSFORMER_*
    // The media set a transformer without pane chooses its main links by.
    uint32_t fMediaMask;
};
static_assert(offsetof(TFeedTransformerClass, fBase) == 0);

struct TFeedTransformer {
    TContentParser fBase;
    TTreeTraverse fTraverse;
    tova_pix fTextHolder;
    tova_pix fSrcHead;
    tova_pix fSrcCurrent;
    tova_pix fDstHeadPix;
    tova_pix fDstCurrent;
    int32_t fState;
    uint32_t fMediaMask;
    uint32_t fFlags;
    TPageOutline* fSource;  // the previous document's tree, read only
    TFixedString fBaseURL;  // the source's base, held by its owner
};

void RSSTransformer_Initialize(TFeedTransformerClass* cls, void* url_module, const TxxMLSchema* schema,
                               int32_t* time_slice_pref);
void AtomTransformer_Initialize(TFeedTransformerClass* cls, void* url_module, const TxxMLSchema* schema,
                                int32_t* time_slice_pref);
// The transformation of a source tree that is not a network document's
// (tests, tools): the destination's parser is started over `source`.
tova_bool FeedTransformer_StartOver(TFeedTransformer* self, const TFeedTransformerClass* cls, TPageOutline* source,
                                    TPageOutline* destination, TFixedString base_url);
// One slice: 0 call again, 1 done, 3 failed.
int32_t FeedTransformer_Progress(TFeedTransformer* self);
void FeedTransformer_Tidy(TFeedTransformer* self);
