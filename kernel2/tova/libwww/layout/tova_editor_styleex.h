// Style-extension records: the resolved box styles that blocks, inlines and
// table cells refer to, interned in one store of the layout tree so that
// equal records are kept once and shared; the resolution of font sizes and
// weights against a parent font, and the style readers of the style code.
//
// Records are values of 32-bit words only, hashed and compared as bytes: a
// record is copied out, edited and stored back, never changed in place.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/util/tova_chainhash.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

enum : uint32_t {
    TOVA_EDITOR_STYLEEX_BLOCKBOX = 0,
    TOVA_EDITOR_STYLEEX_BLOCKEX = 1,
    TOVA_EDITOR_STYLEEX_INLINE = 2,
    TOVA_EDITOR_STYLEEX_INLINEBOX = 3,
    TOVA_EDITOR_STYLEEX_CELLBOX = 4,
    TOVA_EDITOR_STYLEEX_CELLEX = 5,
};
inline constexpr int32_t TOVA_EDITOR_STYLEEX_KINDS = 6;

enum : int32_t { TOVA_STYLE_TOP = 0, TOVA_STYLE_RIGHT = 1, TOVA_STYLE_BOTTOM = 2, TOVA_STYLE_LEFT = 3 };
enum : int32_t { TOVA_STYLE_X = 0, TOVA_STYLE_Y = 1 };

// The store's header of every record.
struct TEditorStyleExHeader {
    uint32_t fStoreWord;  // the sharing chain
    int32_t fShareCount;
    uint32_t fHash;  // of the fields after the header
    uint32_t fKind;
};

// The background and border fields that blocks, inlines and cells share.
struct TEditorStyleExBackground {
    int32_t fBackgroundAttachment;
    uint32_t fBackgroundImage;  // the depot's image inclusion, 0 none
    int32_t fBackgroundPosition[2];
    int32_t fBackgroundPositionUnit[2];
    int32_t fBackgroundRepeat;
    uint32_t fBackgroundColor;
    uint32_t fBorderColor[4];
    int32_t fBorderStyle[4];
};

struct TEditorBlockBoxStyle {  // kind 0
    TEditorStyleExHeader fHeader;
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fClear;
    int32_t fTextAlign;
    int32_t fTextIndent;
    int32_t fHeight;  // -1 auto
    int32_t fMaxWidth;
    int32_t fMinWidth;
    int32_t fMaxHeight;
    int32_t fMinHeight;
    int32_t fWhiteSpace;
};

struct TEditorBlockExStyle {  // kind 1
    TEditorStyleExHeader fHeader;
    TEditorStyleExBackground fBack;
    int32_t fZero[4];
    int32_t fOverflow;
    int32_t fVisibility;
    int32_t fOffsetLeft;
    int32_t fOffsetTop;
};

struct TEditorInlineStyle {  // kind 2, filled by the inline-level style
    TEditorStyleExHeader fHeader;
    uint32_t fFontHandle;
    int32_t fLineHeight;
    uint32_t fFont;
    int32_t fAscent;
    int32_t fDescent;
    int32_t fBaseline;
    int32_t fVerticalAlignEnum;
    int32_t fVerticalAlign;
    int32_t fMargin[4];
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
    int32_t fLetterSpacing;
    int32_t fWordSpacing;
    int32_t fWidth;  // -1 not yet known
    int32_t fHeight;
    int32_t fDirection;
    int32_t fUnicodeBidi;
};

struct TEditorInlineBoxStyle {  // kind 3
    TEditorStyleExHeader fHeader;
    TEditorStyleExBackground fBack;
    uint32_t fOverlineColor;
    uint32_t fLineThroughColor;
    int32_t fVisibility;
};

struct TEditorCellBoxStyle {  // kind 4
    TEditorStyleExHeader fHeader;
    int32_t fVerticalAlign;
    int32_t fBorderWidth[4];
    int32_t fPadding[4];
};

struct TEditorCellExStyle {  // kind 5
    TEditorStyleExHeader fHeader;
    TEditorStyleExBackground fBack;
    int32_t fVisibility;
};

inline constexpr int32_t TOVA_EDITOR_STYLEEX_BUCKETS = 23;

struct TEditorStyleExStore {
    TVarBag fBag;
    TChainHash fTable;
    TChainHashEntry fBuckets[TOVA_EDITOR_STYLEEX_BUCKETS];
};

struct TPageEditor;

// The kind's constant default record; nil for a kind outside 0 to 5.
const TEditorStyleExHeader* TPageEditor_DefaultStyleEx(uint32_t kind);
// The size of a kind's record, header included; 0 for an unknown kind.
int32_t TPageEditor_StyleExSize(uint32_t kind);

tova_bool TPageEditor_InitStyleExStore(TPageEditor* self);
void TPageEditor_TidyStyleExStore(TPageEditor* self);
tova_bool TPageEditor_StyleExEqual(const TEditorStyleExHeader* a, const TEditorStyleExHeader* b);
// Copies the stored record, or the kind's default for a nil reference.
void* TPageEditor_CopyStyleEx(TPageEditor* self, tova_pix in_ref, void* out_record, uint32_t in_kind);
// Points the reference at a shared record equal to `in_record` (nil for the
// default); a record that cannot be stored leaves the reference as it was.
void TPageEditor_StoreStyleEx(TPageEditor* self, tova_pix* inout_ref, const void* in_record);
// As TPageEditor_StoreStyleEx, false when the record could not be stored.
tova_bool TPageEditor_StoreStyleExChecked(TPageEditor* self, tova_pix* inout_ref, const void* in_record);
// The share count of a stored record (0 for nil).
int32_t TPageEditor_StyleExShareCount(TPageEditor* self, tova_pix in_ref);
// Pins a stored record (or hands out the default for nil) and gives it back.
void* TPageEditor_LockStyleEx(TPageEditor* self, tova_pix in_ref, uint32_t in_kind);
void TPageEditor_UnlockStyleEx(TPageEditor* self, tova_pix in_ref);
void* TPageEditor_LocateStyleEx(TPageEditor* self, tova_pix in_ref, uint32_t in_kind);
void TPageEditor_UnlocateStyleEx(TPageEditor* self, tova_pix in_ref);

// ---- Font resolution and style readers ------------------------------------------------
// What the style code reads of a depot font item.
struct TEditorParentFont {
    int32_t fSizeWord;  // a pixel size, or a negative size step
    int32_t fPixelSize;
    int32_t fXHeight;
    int32_t fWeight;  // 0 to 8 for 100 to 900
};
// Resolves the copy's font-size and font-weight against the parent's font;
// the font-weight tuple or nil.
TStyleTuple* TPageEditor_ResolveFontSize(TPageEditor* self, TElementStyleView* inout_style_copy,
                                         const TEditorParentFont* in_parent_font);
int32_t TPageEditor_StyleWidthPx(const TElementStyleView* view);
void TPageEditor_ReadFourLengths(const TElementStyleView* view, int32_t out_values[4], int32_t in_first_property);
void TPageEditor_ReadFourLengthsPct(const TElementStyleView* view, int32_t out_values[4], int32_t in_base,
                                    int32_t in_first_property);

// The page depot's background image of a style on behalf of an item: 0 with
// no image when the style has none, else the depot's answer (-6 no memory).
int32_t TPageEditor_RequestBackgroundImage(TPageEditor* self, const TElementStyleView* view, tova_pix in_item,
                                           tova_pix owner, uint32_t* out_image);

}  // namespace tova2
