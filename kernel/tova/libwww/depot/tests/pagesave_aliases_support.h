// The tree and URL context an alias table keeps its items in, for the tools
// that read and write archives outside a browser (a benchmark, a fuzz
// target): made per use, so that the tank's usage after it is what it was.
#pragma once

#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/coll/tova_coll_tree.h"

struct PageSaveAliases {
    TTree fTree{};
    URLSchemeInfo fURLs{};
    bool fMade = TTree_Initialize(&fTree) && URLSchemeInfo_Initialize(&fURLs, nullptr);
    ~PageSaveAliases()
    {
        URLSchemeInfo_Finalize(&fURLs);
        TTree_Finalize(&fTree);
    }
};
