// Second-line kernel exports: the functions the control resolves by name.
//
// Until the second line's browser is built, every export of the table is
// there so that the control can load the kernel for its id, and each one
// answers what a kernel without the function answers: the "function not
// available" code for the calls that return a code, nothing for the others
// (their out values stay as the caller set them). StartBrowser therefore
// fails with that code, and no call reaches a browser that is not there.
// GetActiveXVersion alone answers: the generation's version id.
#include "common/kernel_abi.h"
#include "common/kernel_exports.h"
#include "generation.h"

#include <string_view>
#include <type_traits>

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

namespace {

template <typename Result>
Result Answer(std::string_view name)
{
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return name == "GetActiveXVersion" ? gKernel_Generation.fVersionId : SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE;
}

}  // namespace

// The parameters are there for the signatures only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define KERNEL2_DEFINE_EXPORT(name, result, params, args) \
    SK3ATX_EXPORT result name params { return Answer<result>(#name); }
SK3ATX_KERNEL_EXPORTS(KERNEL2_DEFINE_EXPORT)
#undef KERNEL2_DEFINE_EXPORT
#pragma GCC diagnostic pop
