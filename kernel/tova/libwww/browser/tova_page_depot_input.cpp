// Page depot: the page inputs of the page's form controls.
#include "tova/libwww/browser/tova_page_depot_input.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_page_depot.h"

tova_pix TPageDepot_NewInput(TPageDepot* depot, int32_t kind)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    if (depot->fFormRoot == tova_pix_nil) {
        depot->fFormRoot = TTree_NewZeroItem(&depot->fTree, 1);
        if (!depot->fFormRoot)
            return tova_pix_nil;
    }
    const tova_pix input = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageInput)));
    if (!input)
        return tova_pix_nil;
    TPageInput record{};
    record.fInputKind = kind;
    record.fWidth = -1;
    record.fHeight = -1;
    TTree_WriteItem(&depot->fTree, input, record);
    TTree_ChainChildAfter(&depot->fTree, depot->fFormRoot, TTree_LastChild(&depot->fTree, depot->fFormRoot), input);
    return input;
}

TPageInput TPageDepot_ReadInput(TPageDepot* depot, tova_pix input)
{
    return TTree_ReadItem<TPageInput>(&depot->fTree, input);
}

void TPageDepot_WriteInput(TPageDepot* depot, tova_pix input, const TPageInput& record)
{
    TTree_WriteItem(&depot->fTree, input, record);
}
