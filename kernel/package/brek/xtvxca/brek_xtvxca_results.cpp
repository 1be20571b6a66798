// The x-tvxca result names.
#include "package/brek/xtvxca/brek_xtvxca_results.h"

namespace {

constexpr const char* kResultNames[] = {
    nullptr,
    "$Tag_repeated",
    "$Form_used",
    "$Unknown_Method",
    "$Illegal_MethodNum",
    "$Illegal_Param",
    "$Illegal_Format",
    "$Readpkey_failure",
    "$CreateCRI_failure",
    "$PIN2_blocked",
    "$PIN2_blocking",
    "$PUK2_blocked",
    "$PUK2_blocking",
    "$PIN2entry_rejected",
    "$PUK2entry_rejected",
    "$Sign_failure",
    "$CreateCR_failure",
    "$Other_failure",
    "Normal",
    "$Error",
};
constexpr int32_t kResultNameCount = int32_t(sizeof(kResultNames) / sizeof(kResultNames[0]));
constexpr int32_t kOtherFailure = 17;

}  // namespace

const char* BREKUtil_XtvxcaResultName(int32_t code)
{
    return code >= 1 && code < kResultNameCount ? kResultNames[code] : kResultNames[kOtherFailure];
}
