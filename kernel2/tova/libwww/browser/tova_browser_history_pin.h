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

}  // namespace tova2
