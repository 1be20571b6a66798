// Widget toolkit: the built-in style resource, drawn by tools/pwssgen at build time.
#include "tova/libplate/plclass.h"
#include "tova/libplate/plstyle.h"

namespace {

alignas(8) const uint8_t kDefaultStyle[] = {
#include "plstyle_default_data.inc"
};
static_assert(sizeof(kDefaultStyle) == kPLStyle_DefaultBytes);

}  // namespace

const uint8_t* const cTova_DefaultStyle = kDefaultStyle;

void TPLStyle_GetDefault(const void** outData, int32_t* outSize)
{
    *outData = kDefaultStyle;
    *outSize = static_cast<int32_t>(sizeof(kDefaultStyle));
}
