// The metadata tree of a vector-animation movie: its set-up and tear-down.
//
// The plug-in reads the movie's metadata text into the tree and answers
// questions about it; this part makes the tree with its root item, frees the
// texts the items own and destroys the tree.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"

enum : int32_t {
    TOVA_FLMETADATA_ROOT = 0,
    TOVA_FLMETADATA_ELEMENT = 1,
    TOVA_FLMETADATA_TEXT = 2,
};

// Shared constant records, one per kind; never freed.
struct TFLMetadataNodeKind {
    int32_t fKind;
    int32_t fReserved;  // 0
};
extern const TFLMetadataNodeKind TFLMetadata_RootKind;
extern const TFLMetadataNodeKind TFLMetadata_ElementKind;
extern const TFLMetadataNodeKind TFLMetadata_TextKind;

// Item data after the link header. The root item holds only fKind.
// Items sit at 4-byte boundaries in their pages, so the words are read and
// written through TFLMetadataItem_Get / _Set, never in place.
struct TFLMetadataItem {
    const TFLMetadataNodeKind* fKind;
    const void* fTag;  // elements: the tag description (not owned)
    TString fText;     // texts: owned
};
inline constexpr int32_t TOVA_FLMETADATA_ROOT_SIZE = sizeof(const TFLMetadataNodeKind*);
inline constexpr int32_t TOVA_FLMETADATA_ITEM_SIZE = sizeof(TFLMetadataItem);

struct TFLMetadataParams {
    TTree fTree;
    tova_pix fRootPix;    // nil when there is no tree
    void* fParams;        // the parameter list head, owned by the plug-in side
    int32_t fLoaded;      // 1 when the metadata was read and parsed
};

// Reads or writes the item data at `data` (the address after the link header);
// a root item has only fKind.
void TFLMetadataItem_Get(const void* data, TFLMetadataItem* out_item);
void TFLMetadataItem_Set(void* data, const TFLMetadataItem* item);

int32_t TFLMetadataParams_NewTree(TFLMetadataParams* self);    // 0, or -1
tova_bool TFLMetadataParams_BuildTree(TFLMetadataParams* self);
tova_pix TFLMetadataParams_NewRoot(TFLMetadataParams* self);
void TFLMetadataParams_FreeTree(TFLMetadataParams* self);
void TFLMetadataParams_DestroyTree(TFLMetadataParams* self);
tova_bool TFLMetadataParams_FreeTexts(TFLMetadataParams* self, tova_pix start);
