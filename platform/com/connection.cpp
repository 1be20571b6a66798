// Outgoing interfaces: the sink list of a connection point.
#include "platform/com/connection.h"

namespace plat {

// Keeps the sinks of one outgoing interface in numbered slots, where a sink's cookie is its slot
// index plus one. Advise fills the first empty slot or appends one, and Unadvise empties a slot
// without moving the others. The point counts no references itself but passes them to its owner.
// The two free functions ask a source for its container, find the point there and pass the call
// on.
HResult ConnectionPoint::QueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HResult ConnectionPoint::GetConnectionInterface(Guid* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HResult ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    ComPtr<IDispatch> events;
    // The outgoing interface is asked for first, then plain IDispatch. A success that yields no
    // pointer counts as a refusal.
    if (Failed(sink->QueryInterface(iid_, events.putVoid())) || !events) {
        if (Failed(sink->QueryInterface(IID_IDispatch, events.putVoid())) || !events)
            return CONNECT_E_CANNOTCONNECT;
    }
    for (size_t i = 0; i < sinks_.size(); ++i) {
        if (!sinks_[i]) {
            // An emptied slot is used again, and its cookie with it: after cookie 2 of 1, 2, 3 is
            // disconnected, the next sink gets 2.
            sinks_[i] = std::move(events);
            *cookie = static_cast<uint32_t>(i + 1);
            return S_OK;
        }
    }
    sinks_.push_back(std::move(events));
    *cookie = static_cast<uint32_t>(sinks_.size());
    return S_OK;
}

HResult ConnectionPoint::Unadvise(uint32_t cookie)
{
    // Zero is ruled out first, since cookie - 1 would wrap around.
    if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1])
        return CONNECT_E_NOCONNECTION;
    // Moved out first: the sink's last release may call back into the list.
    ComPtr<IDispatch> gone = std::move(sinks_[cookie - 1]);
    // The slot is empty before `gone` releases the sink at the return.
    sinks_[cookie - 1].reset();
    return S_OK;
}

namespace {

// The source's connection point for the interface, or the failure of finding it.
HResult FindPoint(IUnknown* source, const Guid& iid, ComPtr<IConnectionPoint>& point)
{
    if (!source)
        return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    if (HResult hr = source->QueryInterface(IID_IConnectionPointContainer, container.putVoid()); Failed(hr))
        return hr;
    return container->FindConnectionPoint(iid, point.put());
}

}  // namespace

HResult ConnectionAdvise(IUnknown* source, const Guid& iid, IUnknown* sink, uint32_t* cookie)
{
    ComPtr<IConnectionPoint> point;
    if (HResult hr = FindPoint(source, iid, point); Failed(hr))
        return hr;
    return point->Advise(sink, cookie);
}

HResult ConnectionUnadvise(IUnknown* source, const Guid& iid, uint32_t cookie)
{
    ComPtr<IConnectionPoint> point;
    if (HResult hr = FindPoint(source, iid, point); Failed(hr))
        return hr;
    return point->Unadvise(cookie);
}

}  // namespace plat
