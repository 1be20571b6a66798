// The viewer's link tree and pointer record.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

struct TDocJoinAnnotIterator;

struct TPDFLinks {
    TTree fTree;
    tova_bool fTreeReady;
    tova_pix fAnnotRoot;     // nil until the first page is loaded
    tova_pix fSelectedLink;  // nil none
    TDocJoinAnnotIterator* fAnnotIterator;
    int32_t fLoadingPage;    // -1 none
    tova_pix fLoadingPageNode;
};

// Where a pointer gesture began.
struct TPDFPointer {
    int32_t fStartX;
    int32_t fStartY;
    int32_t fStartViewX;
    int32_t fStartViewY;
    int32_t fStartScale;
};

}  // namespace tova2
