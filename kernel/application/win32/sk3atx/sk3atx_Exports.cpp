// Kernel exports: the functions the control resolves by name.
#include "common/kernel_abi.h"
#include "generation.h"

SK3ATX_EXPORT int32_t GetActiveXVersion()
{
    return gKernel_Generation.fVersionId;
}
