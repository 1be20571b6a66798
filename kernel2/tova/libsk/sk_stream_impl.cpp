#include "tova/libsk/sk_stream_impl.h"

#include <cstring>

namespace tova2 {

// Records live inside handle blocks at any offset the kind chose, so the
// head is reached byte-wise rather than through a typed pointer.
void TStreamImpl_Init(void* record, const TStreamImplClass* klass)
{
    TStreamImpl head{};
    head.fClass = klass;
    std::memcpy(record, &head, sizeof head);
}

void TStreamImpl_Tidy(void* record)
{
    const TStreamImplClass* klass = nullptr;
    std::memcpy(&klass, record, sizeof klass);
    if (!klass)
        return;
    if (klass->fTidy)
        klass->fTidy(record);
    klass = nullptr;
    std::memcpy(record, &klass, sizeof klass);
}

}  // namespace tova2
