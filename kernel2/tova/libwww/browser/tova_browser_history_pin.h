// A history record located for one step: the page stays locked while the pin
// lives, so allocations meanwhile cannot move it.
#pragma once

#include "tova/libtova/coll/tova_coll_vbag.h"

namespace tova2 {

template <class T>
class THistoryPin {
public:
    THistoryPin(TVarBag* bag, tova_pix pix)
        : fBag(bag), fPix(pix), fRecord(pix ? static_cast<T*>(TVarBag_LockItem(bag, pix)) : nullptr)
    {
    }
    ~THistoryPin()
    {
        if (fRecord)
            TVarBag_UnlockItem(fBag, fPix);
    }
    THistoryPin(const THistoryPin&) = delete;
    THistoryPin& operator=(const THistoryPin&) = delete;
    T* operator->() const { return fRecord; }
    T& operator*() const { return *fRecord; }
    explicit operator bool() const { return fRecord != nullptr; }

private:
    TVarBag* fBag;
    tova_pix fPix;
    T* fRecord;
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
