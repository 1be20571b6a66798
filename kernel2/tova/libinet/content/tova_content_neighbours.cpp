// Stand-ins behind tova_content_neighbours.h (see there).
#include "tova/libinet/content/tova_content_neighbours.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

int32_t TMultiContent_OpenItemContent(TMultiContent*, TContentHub*, TContentRequest*, TContent** out_content)
{
    *out_content = nullptr;
    return TOVA_E_NOTFOUND;
}

void TMultiContent_AddRef(TMultiContent* multi) { ++multi->fRefs; }
void TMultiContent_Release(TMultiContent* multi) { --multi->fRefs; }

TContentSnapshot* TMultiContent_TakeSnapshot(TMultiContent* multi, tova_bool* out_nomem)
{
    *out_nomem = tova_false;
    if (!multi || multi->fNoSnapshot)
        return nullptr;
    auto* s = static_cast<TContentSnapshot*>(tova_std_memory_alloc(int32_t(sizeof(TContentSnapshot))));
    if (!s) {
        *out_nomem = tova_true;
        return nullptr;
    }
    *s = TContentSnapshot{1, multi, multi->fKey};
    return s;
}

tova_bool TContentSnapshot_Equals(const TContentSnapshot* a, const TContentSnapshot* b)
{
    return a && b && a->fOf == b->fOf && a->fKey == b->fKey;
}

tova_bool TContentSnapshot_MatchesKey(const TContentSnapshot* snapshot, int32_t key)
{
    return snapshot && snapshot->fKey == key;
}

TMultiContent* TContentSnapshot_Revive(TContentSnapshot* snapshot)
{
    if (!snapshot || !snapshot->fOf)
        return nullptr;
    TMultiContent_AddRef(snapshot->fOf);
    return snapshot->fOf;
}

void TContentSnapshot_AddRef(TContentSnapshot* snapshot) { ++snapshot->fRefs; }

void TContentSnapshot_Release(TContentSnapshot* snapshot)
{
    if (snapshot && --snapshot->fRefs == 0)
        tova_std_memory_free(snapshot);
}

}  // namespace tova2
