// Automation values: clearing and copying.
#include "platform/com/variant.h"

namespace plat {

// Releases what a value owns according to its type word, and makes copies and texts that own their
// content, so a result of VariantCopy or VariantText needs a later VariantClear.
void VariantClear(Variant& v)
{
    switch (v.vt) {
    case VT_BSTR:
        BstrFree(v.bstrVal);
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (v.punkVal)
            v.punkVal->Release();
        break;
    default:
        break;
    }
    v.vt = VT_EMPTY;
    v.reserved1 = v.reserved2 = v.reserved3 = 0;
    v.llVal = 0;
}

HResult VariantCopy(Variant& to, const Variant& from)
{
    if (&to == &from)
        return S_OK;
    VariantClear(to);
    // Until the allocation replaces it, `copy` shares the text pointer of `from`; `to` is assigned
    // last, so a failed allocation leaves it empty.
    Variant copy = from;
    if (from.vt == VT_BSTR && from.bstrVal) {
        copy.bstrVal = BstrAllocLen(from.bstrVal, BstrLen(from.bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((from.vt == VT_UNKNOWN || from.vt == VT_DISPATCH) && from.punkVal) {
        from.punkVal->AddRef();
    }
    to = copy;
    return S_OK;
}

Variant VariantText(std::u16string_view text)
{
    BSTR b = BstrAlloc(text);
    if (!b)
        return VariantError(E_OUTOFMEMORY);
    return VariantAdoptText(b);
}

}  // namespace plat
