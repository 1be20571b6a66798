// Browser tests: walking every item of a laid-out page's layout tree in tree order.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

// The item after `pix` in tree order (its first child, else its next, else
// the next of the nearest ancestor that has one); nil after the last.
inline tova_pix NextItemInTree(TPageEditor* e, tova_pix pix)
{
    tova_pix next = TTree_FirstChild(&e->fTree, pix);
    while (!next && pix) {
        next = TTree_Next(&e->fTree, pix);
        if (!next) pix = TTree_Parent(&e->fTree, pix);
    }
    return next;
}
