// Stand-in: nothing is opened until the host's SetLocation handling lands,
// so a measurement started now ends only by AbortAdjustCommOverload.
#include "application/win32/sk3atx/sk3atx_SetLocation_standin.h"

namespace tova2 {

void KernelHost_SetLocation(const char*, tova_bool) {}

}  // namespace tova2
