// Bitmap handles: surfaces handed across the kernel boundary as 32-bit ids.
#include "platform/gfx/bitmap_handles.h"

#include <map>
#include <mutex>

namespace plat::gfx {

namespace {

// Ids grow and wrap past the positive range; a freed id is not given again
// until the counter comes round, so a host holding an old id meets nothing.
struct HandleTable {
    std::mutex lock;
    std::map<int32_t, std::unique_ptr<Surface>> surfaces;
    int32_t next = 1;
};

constexpr size_t kMaxHandles = 1 << 16;

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

}  // namespace

int32_t BitmapHandleAdopt(std::unique_ptr<Surface> surface)
{
    if (!surface)
        return 0;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.surfaces.size() >= kMaxHandles)
        return 0;
    while (t.surfaces.count(t.next))
        t.next = t.next == INT32_MAX ? 1 : t.next + 1;
    const int32_t id = t.next;
    t.next = id == INT32_MAX ? 1 : id + 1;
    t.surfaces.emplace(id, std::move(surface));
    return id;
}

Surface* BitmapHandleSurface(int32_t id)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.surfaces.find(id);
    return it == t.surfaces.end() ? nullptr : it->second.get();
}

bool BitmapHandleDelete(int32_t id)
{
    std::unique_ptr<Surface> freed;
    HandleTable& t = Table();
    {
        std::lock_guard<std::mutex> hold(t.lock);
        const auto it = t.surfaces.find(id);
        if (it == t.surfaces.end())
            return false;
        freed = std::move(it->second);
        t.surfaces.erase(it);
    }
    return true;
}

int32_t BitmapHandleCount()
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return static_cast<int32_t>(t.surfaces.size());
}

}  // namespace plat::gfx
