// The viewer's table of kit glue operations.
#include "tova_pdfutil_glue.h"

#include "tova_docjoin_dest.h"

namespace tova2 {

namespace {

// Calls to the kit go through one pointer, which starts at this constant table and can be switched
// at run time. Entries are positional and must follow the field order of TPDFUtilGlue; several
// neighbours share a signature, so a swap would compile unnoticed.
constexpr TPDFUtilGlue kKitGlue = {
    TDocJoin_XRefOffset,
    TDocJoin_FirstPageSize,
    TDocJoin_DocIsValid,
    TDocJoin_ByteRangeForHintTable,
    TDocJoin_ByteRangeForPage,
    TDocJoin_ByteRangeForNamedDests,
    TDocJoin_ByteRangeForLogicalStructure,
    TDocJoin_ByteRangeForInfoDict,
    TDocJoin_FirstPageSize0,
    TDocJoin_ByteRangeForFirstPage,
    TDocJoin_NewDocScatterContent,
    TDocJoin_OpenAction,
    TDocJoin_FirstPage,
    TDocJoin_NumPages,
    TDocJoin_BuildPageTable,
    DocJoin_SetCacheLimit,
    TDocJoin_Refresh,
};

const TPDFUtilGlue* gGlue = &kKitGlue;

}  // namespace

const TPDFUtilGlue& PDFUtil_Glue() { return *gGlue; }

void PDFUtil_SetGlue(const TPDFUtilGlue* glue) { gGlue = glue ? glue : &kKitGlue; }

}  // namespace tova2
