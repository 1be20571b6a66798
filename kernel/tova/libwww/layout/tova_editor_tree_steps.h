// The small steps the layout's files take through the editor's tree, and the
// integer bounds of their arithmetic. Each step takes nil and answers nil
// (a type of -1), so a walk may ask about a pix it has not checked.
#pragma once

#include <climits>

#include "tova/libwww/layout/tova_editor_item.h"

namespace editorsteps {

inline int32_t TypeOf(TPageEditor* e, tova_pix pix) { return pix ? TPageEditor_ItemTypeID(e, pix) : -1; }
inline tova_pix Parent(TPageEditor* e, tova_pix pix) { return pix ? TTree_Parent(&e->fTree, pix) : tova_pix_nil; }
inline tova_pix First(TPageEditor* e, tova_pix pix) { return pix ? TTree_FirstChild(&e->fTree, pix) : tova_pix_nil; }
inline tova_pix Next(TPageEditor* e, tova_pix pix) { return pix ? TTree_Next(&e->fTree, pix) : tova_pix_nil; }
inline tova_pix Prev(TPageEditor* e, tova_pix pix) { return pix ? TTree_Prev(&e->fTree, pix) : tova_pix_nil; }
inline int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
// A wide intermediate held to the 32-bit range.
inline int32_t Clamp(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v); }

}  // namespace editorsteps
