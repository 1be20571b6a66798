// Outgoing interfaces: connection points and their sink lists.
//
// An object that fires events offers one connection point per outgoing
// interface. A sink connects (Advise) and gets a cookie; it disconnects with
// that cookie (Unadvise). The list keeps the place of a disconnected sink
// empty, so indices of the others do not move while an event is fired.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

#include <cstdint>
#include <vector>

namespace plat {

class IConnectionPoint : public IUnknown {
public:
    virtual HResult GetConnectionInterface(Guid* iid) = 0;
    // Connects `sink`, which must offer the outgoing interface (or
    // IDispatch); CONNECT_E_CANNOTCONNECT otherwise. *cookie is never 0.
    virtual HResult Advise(IUnknown* sink, uint32_t* cookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that names no connected sink.
    virtual HResult Unadvise(uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IUnknown {
public:
    // CONNECT_E_NOCONNECTION when the object has no such outgoing interface.
    virtual HResult FindConnectionPoint(const Guid& iid, IConnectionPoint** out) = 0;
};

// A connection point that lives inside its owner: its references are the
// owner's. The owner answers FindConnectionPoint with it.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IUnknown& owner, const Guid& iid) : owner_(owner), iid_(iid) {}
    ~ConnectionPoint() override = default;
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HResult QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return owner_.AddRef(); }
    uint32_t Release() override { return owner_.Release(); }
    HResult GetConnectionInterface(Guid* iid) override;
    HResult Advise(IUnknown* sink, uint32_t* cookie) override;
    HResult Unadvise(uint32_t cookie) override;

    // The sink list: entries may be empty after a disconnection.
    [[nodiscard]] size_t size() const { return sinks_.size(); }
    [[nodiscard]] ComPtr<IDispatch> sinkAt(size_t index) const
    {
        return index < sinks_.size() ? sinks_[index] : ComPtr<IDispatch>();
    }
    // Disconnects every sink.
    void clear() { sinks_.clear(); }

private:
    IUnknown& owner_;
    Guid iid_;
    std::vector<ComPtr<IDispatch>> sinks_;
};

// Connects `sink` to the outgoing interface `iid` of `source`.
HResult ConnectionAdvise(IUnknown* source, const Guid& iid, IUnknown* sink, uint32_t* cookie);
HResult ConnectionUnadvise(IUnknown* source, const Guid& iid, uint32_t cookie);

}  // namespace plat
