// Late-bound calls: argument lists for callers, the sinks' common part.
#include "platform/com/dispatch.h"

namespace plat {

HResult EventSinkBase::QueryInterface(const Guid& iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t EventSinkBase::Release()
{
    const uint32_t n = refs_.drop();
    if (n == 0)
        delete this;
    return n;
}

DispatchArgs::DispatchArgs(std::initializer_list<Variant> inOrder)
{
    for (const Variant& v : inOrder)
        add(v);
}

DispatchArgs::~DispatchArgs()
{
    for (Variant& v : reversed_)
        VariantClear(v);
}

DispatchArgs& DispatchArgs::add(const Variant& v)
{
    reversed_.insert(reversed_.begin(), v);
    return *this;
}

HResult DispatchArgs::invokeMethod(IDispatch* target, DispId id, Variant* result)
{
    if (!target)
        return E_POINTER;
    DispParams params{reversed_.data(), nullptr, count(), 0};
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr);
}

HResult DispatchArgs::invokeGet(IDispatch* target, DispId id, Variant* result)
{
    if (!target)
        return E_POINTER;
    DispParams params{reversed_.data(), nullptr, count(), 0};
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params, result, nullptr);
}

HResult DispatchArgs::invokePut(IDispatch* target, DispId id)
{
    if (!target)
        return E_POINTER;
    static constexpr DispId kPut = DISPID_PROPERTYPUT;
    DispParams params{reversed_.data(), &kPut, count(), 1};
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr);
}

}  // namespace plat
