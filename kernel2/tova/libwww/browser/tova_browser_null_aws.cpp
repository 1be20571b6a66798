/*
 * Builds two constant tables of words, one for a display and one for an embed interface, whose
 * functions draw nothing and report fixed sizes, handles of 1 or zero. The constructor of the one
 * static object fills both, defaults first and special slots after, and two getters hand out their
 * addresses. The embed table's first word points to the display table, so a user of the embed
 * interface reaches both.
 */
#include "tova/libwww/browser/tova_browser_null_aws.h"

#include <initializer_list>

#include "tova/libtova/guibase/tova_rect.h"

namespace tova2 {

namespace {

// ---- Null display and embed interfaces ---------------------------------------------------
// What nobody sees still has a size: every query of the screen answers 640 x 480.
const int32_t kNullInfo[8] = {};
const int32_t kNullContext[2] = {};

intptr_t NullZero() { return 0; }
intptr_t NullOne() { return 1; }
void NullNothing() {}
// A caller asking the null display for fonts or panes of its own has lost its way.
intptr_t NullRefusedZero()
{
    TOVA_ASSERT_MSG(false, "no display behind the null interface");
    return 0;
}
void NullRefused() { TOVA_ASSERT_MSG(false, "no display behind the null interface"); }
intptr_t NullRefusedOne()
{
    TOVA_ASSERT_MSG(false, "no display behind the null interface");
    return 1;
}
const void* NullContext() { return kNullContext; }
void NullSize(void*, int32_t* out_width, int32_t* out_height)
{
    if (out_width)
        *out_width = TBROWSER_NULL_WIDTH;
    if (out_height)
        *out_height = TBROWSER_NULL_HEIGHT;
}
// Just these two leading words of the caller's grid are read, so their order and width must match
// its layout.
struct NullGrid {
    int32_t fRows;
    int32_t fColumns;
};
// Fills rows x columns handles with 1: a grid of 2 rows and 3 columns writes six. The array must
// have that much room. The result is 1 even when nothing was written.
int32_t NullFramePanes(void*, void*, void*, const NullGrid* grid, intptr_t* out_panes)
{
    if (grid && out_panes && grid->fRows > 0 && grid->fColumns > 0)
        for (int32_t i = 0; i < grid->fRows * grid->fColumns; ++i)
            out_panes[i] = 1;
    return 1;
}
// Hands out 1 and not null, so a caller that tests its handles finds a window and a pane.
int32_t NullSubWindow(void*, void*, const void*, intptr_t* out_window, intptr_t* out_pane)
{
    if (out_window)
        *out_window = 1;
    if (out_pane)
        *out_pane = 1;
    return 1;
}
int32_t NullReportZero(void*, int32_t* out)
{
    if (out)
        *out = 0;
    return 1;
}
void NullClip(void*, void*, TRect* out)
{
    if (out)
        TRect_SetXYWH(out, 0, 0, TBROWSER_NULL_WIDTH, TBROWSER_NULL_HEIGHT);
}
void NullMarker(void*, int32_t* out_width, int32_t* out_height, int32_t* out_offset)
{
    if (out_width)
        *out_width = 1;
    if (out_height)
        *out_height = 1;
    if (out_offset)
        *out_offset = 0;
}

// Drops the function's type so that unlike signatures fit one table. The compiler no longer checks
// that a slot holds the function its callers expect; the slot numbers below carry that alone.
template <typename F>
const void* Word(F f)
{
    return reinterpret_cast<const void*>(f);
}

struct NullTables {
    const void* fDisplay[TBROWSER_NULL_DISPLAY_WORDS];
    const void* fEmbed[TBROWSER_NULL_EMBED_WORDS];
    NullTables()
    {
        const void** d = fDisplay;
        // The default goes in first and the lines below overwrite single slots, so no slot from 3
        // up stays null. Moving this loop down would wipe them.
        for (int32_t i = 3; i < TBROWSER_NULL_DISPLAY_WORDS; ++i)
            d[i] = Word(NullNothing);
        d[0] = d[1] = nullptr;
        d[2] = kNullInfo;
        for (int32_t i : {3, 27, 35})
            d[i] = Word(NullZero);
        for (int32_t i : {4, 8, 20})
            d[i] = Word(NullRefusedZero);
        for (int32_t i : {6, 21})
            d[i] = Word(NullRefused);
        d[7] = Word(NullRefusedOne);
        d[9] = Word(NullContext);
        d[13] = d[14] = Word(NullSize);
        d[25] = Word(NullFramePanes);
        d[28] = d[33] = Word(NullSubWindow);
        for (int32_t i : {34, 36, 37, 39, 54})
            d[i] = Word(NullOne);
        d[38] = Word(NullReportZero);
        d[44] = Word(NullClip);
        d[50] = Word(NullMarker);

        const void** e = fEmbed;
        // Points into this same object; a copied NullTables would still refer to the display table
        // of the first.
        e[0] = fDisplay;
        e[1] = kNullInfo;
        for (int32_t i = 2; i < TBROWSER_NULL_EMBED_WORDS; ++i)
            e[i] = Word(NullNothing);
        for (int32_t i : {2, 8, 15})
            e[i] = Word(NullZero);
    }
};
const NullTables kNullTables;

}  // namespace

const void* const* TBrowser_NullDisplayProcs() { return kNullTables.fDisplay; }
const void* const* TBrowser_NullEmbedInterface() { return kNullTables.fEmbed; }

}  // namespace tova2
