// Vector-animation plug-in: a movie's metadata (RDF in XML) read into a
// small tree of the elements it knows, and the questions asked of it.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tova_base.h"

// Element ids: one per known name, whichever namespace it came from.
enum : int32_t {
    TOVA_FLMETA_DESCRIPTION = 2,
    TOVA_FLMETA_BAG = 1,
    TOVA_FLMETA_RDF = 6,
    TOVA_FLMETA_LI = 16,
    TOVA_FLMETA_BGALPHA = 26,
    TOVA_FLMETA_FORWARDLOCK = 27,
    TOVA_FLMETA_MAXSTORAGE = 29,
    TOVA_FLMETA_TYPE = 33,
};

// An item: an element (its id) or a text (its characters, a tank block). Not
// the metadata parameters' TFLMetadataItem: one binary holds both records.
enum : int32_t { TOVA_FLMETA_ELEMENT = 1, TOVA_FLMETA_TEXT = 2 };
struct TFLMetadataReadItem {
    int32_t fKind;
    int32_t fId;      // elements
    char* fText;      // texts
    int32_t fLength;
};

struct TFLMetadataTree {
    TTree fTree;
    tova_pix fRootPix;
};

[[nodiscard]] tova_bool TFLMetadata_Initialize(TFLMetadataTree* tree);
void TFLMetadata_Finalize(TFLMetadataTree* tree);
// Replaces what an earlier read left with the text's elements: TOVA_E_OK,
// TOVA_E_NOMEM or TOVA_E_GENERIC (a malformed document; what was read stays
// until the next read).
int32_t TFLMetadata_Read(TFLMetadataTree* tree, const char* text, int32_t length);
int32_t TFLMetadata_Parse(TFLMetadataTree* tree, const char* text, int32_t length);
// How many elements of the id the descriptions hold; -1 without an RDF element.
int32_t TFLMetadata_Count(TFLMetadataTree* tree, int32_t id);
// A new text (the caller frees it with tova_std_memory_free) of the index-th
// element of the id, nil when there is none.
char* TFLMetadata_Get(TFLMetadataTree* tree, int32_t id, int32_t index);
// The element id of a local name in a namespace, -1 when unknown there.
int32_t TFLMetadata_Lookup(const char* ns, int32_t nsLength, const char* name, int32_t nameLength);
tova_pix TFLMetadata_RDF(TFLMetadataTree* tree);
tova_pix TFLMetadata_FindChild(TFLMetadataTree* tree, tova_pix item, int32_t id);
// The entry (the name in the table of all names) of an element item; nil
// for a text item or the root.
const char* TFLMetadata_Entry(TFLMetadataTree* tree, tova_pix item);
