// The glue's annotations: a walk over a page's "Annots" that gives each
// annotation's rectangle in layout pixels and whether it is a link, the
// annotation under a layout point, and following a link.
#pragma once

#include "outside/pdfkit/pdfkit.h"
#include "kernel/tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TDocJoin;

inline constexpr int32_t TOVA_DOCJOIN_ANNOT_LINK = 1;
inline constexpr int32_t TOVA_DOCJOIN_ANNOT_TEXT = 2;

struct TDocJoinAnnotIterator {
    TDocJoin* fDoc;
    pdf_obj* fAnnots;  // a reference of the iterator's own
    int32_t fPosition;
    int32_t fEnd;
    int32_t fMatrix[6];  // the page's device matrix when the walk began
};

// What TDocJoin_AnnotInfoAt fills: the kind (untouched unless "Link" or
// "Text"), the "Contents" text (a new string the caller owns, nil without
// one) and the character set it is in.
struct TDocJoinAnnotInfo {
    int32_t fKind;
    TString fText;
    int32_t fCharSet;
};

// 0 with a new iterator at the first annotation; -5 the page has no
// "Annots"; -1 without document or without layout entry for the page.
int32_t TDocJoin_AnnotIteratorNew(TDocJoin* handle, int32_t page, TDocJoinAnnotIterator** out_iterator);
tova_bool TDocJoin_AnnotIteratorAtEnd(TDocJoinAnnotIterator* iterator);
// 0, or -1 when the next annotation cannot be read (the position stays).
int32_t TDocJoin_AnnotIteratorNext(TDocJoinAnnotIterator* iterator);
// The current annotation's "Rect" in layout pixels, normalised: 0, -1.
int32_t TDocJoin_AnnotIteratorRect(TDocJoinAnnotIterator* iterator, TRect* out_rect);
// A go-to or URI action in its chain, else a "Dest".
tova_bool TDocJoin_AnnotIteratorIsLink(TDocJoinAnnotIterator* iterator);
void TDocJoin_AnnotIteratorDelete(TDocJoinAnnotIterator* iterator);

// x, y in layout pixels. The chain's or destination's result; -8 when no
// annotation is there or it has neither "A" nor "Dest".
int32_t TDocJoin_FollowLinkAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y);
// 0; -8 no annotation there; -6 the text cannot be converted for memory.
int32_t TDocJoin_AnnotInfoAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, int32_t charset,
                             TDocJoinAnnotInfo* out_info);

}  // namespace tova2
