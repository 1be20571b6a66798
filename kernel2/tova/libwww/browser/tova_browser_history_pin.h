// A history record located for one step: the page stays locked while the pin
// lives, so allocations meanwhile cannot move it. The bag's items are only
// 4-byte aligned, so a record holding pointers is worked on in an aligned
// copy that goes back into the item when the pin ends; two pins of one item
// must not live at once.
#pragma once

#include <cstring>

#include "tova/libtova/coll/tova_coll_vbag.h"

namespace tova2 {

template <class T>
class THistoryPin {
public:
    THistoryPin(TVarBag* bag, tova_pix pix)
        : fBag(bag), fPix(pix), fItem(pix ? TVarBag_LockItem(bag, pix) : nullptr)
    {
        if (kCopied && fItem)
            std::memcpy(&fCopy, fItem, sizeof(T));
    }
    ~THistoryPin()
    {
        if (!fItem)
            return;
        if (kCopied)
            std::memcpy(fItem, &fCopy, sizeof(T));
        TVarBag_UnlockItem(fBag, fPix);
    }
    THistoryPin(const THistoryPin&) = delete;
    THistoryPin& operator=(const THistoryPin&) = delete;
    T* operator->() { return Record(); }
    T& operator*() { return *Record(); }
    explicit operator bool() const { return fItem != nullptr; }

private:
    static constexpr bool kCopied = alignof(T) > 4;
    T* Record() { return kCopied ? &fCopy : static_cast<T*>(fItem); }
    TVarBag* fBag;
    tova_pix fPix;
    void* fItem;
    T fCopy{};
};

// The n-th record of a list linked through fNext (nil past its end or for n < 0).
template <class T>
tova_pix THistoryList_Nth(TVarBag* bag, tova_pix first, int32_t n)
{
    if (n < 0)
        return tova_pix_nil;
    for (; first && n > 0; --n) {
        THistoryPin<T> p(bag, first);
        first = p->fNext;
    }
    return first;
}
template <class T>
int32_t THistoryList_Count(TVarBag* bag, tova_pix first)
{
    int32_t n = 0;
    for (; first; ++n) {
        THistoryPin<T> p(bag, first);
        first = p->fNext;
    }
    return n;
}

}  // namespace tova2
