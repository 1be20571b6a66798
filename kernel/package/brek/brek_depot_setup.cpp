// Operator extensions: the operator set-up of the page depots' class record.
#include "package/brek/brek_depot_setup.h"

tova_bool BrekOperator_SetUpDepotClass(TPageDepotClass* klass)
{
    // Without sub-resources of other URLs a page fetches only images at its
    // own URL: ordinary pages need the flag.
    klass->fOperatorDepotFlags |= kBrekDepotFlags;
    const TPageDepotDecoderEntry* gif = ImageDecoderTable_Find(klass, kBrekImageType_GIF);
    if (!gif) return tova_false;
    return TPageDepotClass_RegisterDecoder(klass, kBrekImageType_Extended, gif->fDecoderClass) ? tova_true : tova_false;
}
