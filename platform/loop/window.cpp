// Windows: classes with a procedure, a table of 32-bit handles, parent and children.
#include "platform/loop/window.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/loop/display.h"
#include "platform/loop/keys.h"
#include "platform/loop/loop.h"
#include "platform/loop/loop_internal.h"
#include "platform/sys/thread.h"

namespace plat {

using namespace detail;

namespace {

// A handle is the slot index in the low 16 bits and the slot's generation in
// the high 16, so that a stale handle of a reused slot names nothing.
constexpr uint32_t kMaxSlots = 0xFFFF;

// Index 5 with generation 2 gives 0x00020005. FindWindowRecord takes the two halves apart again.
WindowHandle MakeHandle(uint16_t index, uint16_t generation)
{
    return static_cast<WindowHandle>(index) | (static_cast<WindowHandle>(generation) << 16);
}

// The caller holds the state lock and passes either kNoWindow or a live parent, because the lookup
// result is used without a null check. The reference points into the live list, so changes through
// it change the tree.
std::vector<WindowHandle>& SiblingsOf(State& state, WindowHandle parent)
{
    if (parent == kNoWindow)
        return state.topLevel;
    return FindWindowRecord(state, parent)->children;
}

// Last step of a window's life: takes it out of the tree, its queue and its class count, then
// hands the slot back under a new generation.
void FreeWindow(WindowHandle window)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    WindowRecord* record = FindWindowRecord(state, window);
    if (!record)
        return;
    // SiblingsOf needs a live parent, so a parent that no longer resolves skips the unlinking.
    if (record->parent == kNoWindow || FindWindowRecord(state, record->parent)) {
        auto& siblings = SiblingsOf(state, record->parent);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    // Children that outlived this point (made during NcDestroy) become top level.
    for (WindowHandle child : record->children)
        if (WindowRecord* orphan = FindWindowRecord(state, child)) {
            orphan->parent = kNoWindow;
            state.topLevel.push_back(child);
        }
    if (record->queue)
        ForgetWindowInQueue(*record->queue, window);
    // Must come before the record is reset, which clears windowClass. Once the count is back at
    // zero, WindowClassRemove can take the class away.
    --record->windowClass->windows;
    // Generations run from 1 to 0xFFFF and then back to 1, skipping 0. The value is worked out
    // first because the reset below wipes the record.
    const uint16_t generation = static_cast<uint16_t>(record->generation == 0xFFFF ? 1 : record->generation + 1);
    *record = WindowRecord{};
    record->generation = generation;
    // From here WindowCreate may give the slot to a new window. Slots are taken from the back, so
    // the one freed last is reused first.
    state.freeSlots.push_back(static_cast<uint16_t>(window & 0xFFFF));
}

// First phase: Destroy to a window and then its children, top down, while
// the whole tree stands. Marks each window as going, so that nothing is
// made below it and a second destroy of it does nothing.
void SendDestroyDown(WindowHandle window)
{
    State& state = GlobalState();
    {
        // The lock covers just the test and the mark. It is released before Destroy is sent, so
        // that the procedure can call window functions that take it.
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, window);
        if (!record || record->destroying)
            return;
        record->destroying = true;
    }
    MessageSend(window, msg::Destroy, 0, 0);
    // WindowChildren returns a copy, read after the Destroy handler has run. Handlers can change
    // the real list without upsetting this loop, and a handle that has died meanwhile is skipped
    // by the lookup above.
    for (WindowHandle child : WindowChildren(window))
        SendDestroyDown(child);
}

// Second phase: NcDestroy and the end of each handle, bottom up.
void FinishUp(WindowHandle window)
{
    for (WindowHandle child : WindowChildren(window))
        FinishUp(child);
    // Tested after the children, since their procedures run arbitrary code. A handle that no
    // longer resolves gets no NcDestroy.
    if (!WindowExists(window))
        return;
    // The message and the display call both come before FreeWindow, because the handle must still
    // resolve while they run.
    MessageSend(window, msg::NcDestroy, 0, 0);
    Display().windowDestroyed(window);
    FreeWindow(window);
}

// Runs fn on the record under the state lock and returns its result by value, or `otherwise` for a
// dead handle. The short accessors below are built on it. fn should stay brief and send no
// messages, as the lock is held throughout.
template <typename Fn>
auto WithRecord(WindowHandle window, Fn fn, decltype(fn(std::declval<WindowRecord&>())) otherwise)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    WindowRecord* record = FindWindowRecord(state, window);
    return record ? fn(*record) : otherwise;
}

}  // namespace

namespace detail {

// Call with the state lock held, and use the pointer no longer than that: afterwards the slot may
// be freed and reused. If slot 5 has moved on to generation 3, the old handle 0x00020005 carries
// generation 2 and gives null.
WindowRecord* FindWindowRecord(State& state, WindowHandle window)
{
    const uint32_t index = window & 0xFFFF;
    if (index == 0 || index >= state.slots.size())
        return nullptr;
    WindowRecord* record = state.slots[index].get();
    if (!record->inUse || record->generation != (window >> 16))
        return nullptr;
    return record;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace detail

// The key is lower-cased while the record keeps the name as given, so "Panel" and "PANEL" are the
// same class and the second add fails.
bool WindowClassAdd(std::string_view className, WindowProcedure procedure)
{
    if (className.empty() || !procedure)
        return false;
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    auto [it, added] = state.classes.try_emplace(LowerAscii(className));
    if (!added)
        return false;
    it->second = std::make_unique<WindowClassRecord>();
    it->second->name = std::string(className);
    it->second->procedure = procedure;
    return true;
}

bool WindowClassRemove(std::string_view className)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    auto it = state.classes.find(LowerAscii(className));
    // Window records hold a raw pointer to their class, so a class with windows left must stay.
    // The count is raised in WindowCreate and lowered in FreeWindow.
    if (it == state.classes.end() || it->second->windows > 0)
        return false;
    state.classes.erase(it);
    return true;
}

// Reserves a slot and links the record under the lock, then tells the display and the procedure
// without it. Returns kNoWindow for an unknown class, a dead or going parent, a full table, or a
// window that does not survive its own creation.
WindowHandle WindowCreate(const CreateInfo& info)
{
    // The creating thread's queue becomes the window's owner, which decides who may destroy it and
    // whose focus it can take.
    const std::shared_ptr<Queue> queue = CurrentQueue();
    DisplayBackend& display = Display();
    State& state = GlobalState();
    WindowHandle window = kNoWindow;
    {
        std::lock_guard lock(state.mutex);
        auto found = state.classes.find(LowerAscii(info.className));
        if (found == state.classes.end())
            return kNoWindow;
        if (info.parent != kNoWindow) {
            WindowRecord* parent = FindWindowRecord(state, info.parent);
            // A parent already marked by SendDestroyDown takes no new children, as its tree is
            // being taken down.
            if (!parent || parent->destroying)
                return kNoWindow;
        }
        uint16_t index;
        if (!state.freeSlots.empty()) {
            index = state.freeSlots.back();
            state.freeSlots.pop_back();
        } else {
            if (state.slots.empty())
                state.slots.push_back(std::make_unique<WindowRecord>());  // slot 0: never a window
            // The largest index is 0xFFFF, the most that fits the handle's low half. With slot 0
            // set aside that leaves 65535 windows at once.
            if (state.slots.size() > kMaxSlots)
                return kNoWindow;
            index = static_cast<uint16_t>(state.slots.size());
            state.slots.push_back(std::make_unique<WindowRecord>());
            state.slots.back()->generation = 1;
        }
        WindowRecord& record = *state.slots[index];
        record.inUse = true;
        // The sequence stays fixed and records creation order for WindowFind, while zOrder starts
        // equal and changes when the window is raised or moved to another parent.
        record.sequence = state.nextSequence++;
        record.zOrder = record.sequence;  // a new window starts on top of its siblings
        record.windowClass = found->second.get();
        // Copied from the class, so WindowSetProcedure changes this one window and leaves the
        // others of its class alone.
        record.procedure = found->second->procedure;
        record.parent = info.parent;
        record.text = std::string(info.text);
        record.rect = info.rect;
        record.queue = queue;
        ++found->second->windows;
        window = MakeHandle(index, record.generation);
        SiblingsOf(state, info.parent).push_back(window);
    }
    display.windowCreated(window);
    // A Create result of -1 refuses the window, which then goes through the normal destroy path.
    // The LParam points at the caller's CreateInfo, so a procedure must copy what it wants to
    // keep.
    if (MessageSend(window, msg::Create, 0, reinterpret_cast<LParam>(&info)) == -1) {
        WindowDestroy(window);
        return kNoWindow;
    }
    // The Create handler may have destroyed the window already, and the Show handler may do so
    // too, hence the second test at the return.
    if (info.visible && WindowExists(window))
        WindowShow(window, true);
    return WindowExists(window) ? window : kNoWindow;
}

// Works from the owning thread alone. A nested call for a window already going returns true and
// leaves the work to the outer call.
bool WindowDestroy(WindowHandle window)
{
    {
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, window);
        if (!record || record->queue->threadId != CurrentThreadId())
            return false;
        if (record->destroying)
            return true;
    }
    // The focus leaves while the whole tree still stands, so that the window
    // losing it can still answer KillFocus.
    for (WindowHandle focus = WindowFocusGet(); focus != kNoWindow; focus = WindowParent(focus))
        if (focus == window) {
            WindowFocusSet(kNoWindow);
            break;
        }
    // If the KillFocus handler has itself destroyed the window, both phases find a dead handle and
    // do nothing.
    SendDestroyDown(window);
    FinishUp(window);
    return true;
}

bool WindowExists(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord&) { return true; }, false);
}

// A top-level window and a dead handle both give kNoWindow, which is what ends the loops that
// climb the tree.
WindowHandle WindowParent(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.parent; }, kNoWindow);
}

// Moves the window to another parent, or to top level for kNoWindow. The rectangle is left as it
// is and now counts from the new parent's corner. No message is sent.
bool WindowSetParent(WindowHandle window, WindowHandle parent)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    WindowRecord* record = FindWindowRecord(state, window);
    if (!record || record->destroying)
        return false;
    // With A over B over C, putting A under C climbs C, B, A, meets the window itself and is
    // refused.
    if (parent != kNoWindow) {
        WindowRecord* target = FindWindowRecord(state, parent);
        if (!target || target->destroying)
            return false;
        // A window cannot go below itself: that would cut the tree loose.
        for (WindowHandle up = parent; up != kNoWindow; up = FindWindowRecord(state, up)->parent)
            if (up == window)
                return false;
    }
    // Returning here keeps the stacking order as it was. A real move puts the window on top of its
    // new siblings.
    if (record->parent == parent)
        return true;
    auto& old = SiblingsOf(state, record->parent);
    old.erase(std::remove(old.begin(), old.end(), window), old.end());
    SiblingsOf(state, parent).push_back(window);
    record->parent = parent;
    record->zOrder = state.nextSequence++;
    return true;
}

// Returns a copy in the order the windows were linked, not in stacking order. kNoWindow asks for
// the top-level windows, and a dead handle gives an empty list.
std::vector<WindowHandle> WindowChildren(WindowHandle window)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    if (window == kNoWindow)
        return state.topLevel;
    WindowRecord* record = FindWindowRecord(state, window);
    return record ? record->children : std::vector<WindowHandle>{};
}

uint32_t WindowOwnerThread(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.queue->threadId; }, uint32_t{0});
}

std::string WindowClassOf(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.windowClass->name; }, std::string());
}

// Searches children as well as top-level windows. An empty class name or text matches anything;
// the class is compared without regard to case, the text exactly.
WindowHandle WindowFind(std::string_view className, std::string_view text)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    const std::string wantedClass = LowerAscii(className);
    const WindowRecord* best = nullptr;
    WindowHandle found = kNoWindow;
    for (size_t i = 1; i < state.slots.size(); ++i) {
        const WindowRecord& r = *state.slots[i];
        if (!r.inUse || r.destroying)
            continue;
        if (!className.empty() && LowerAscii(r.windowClass->name) != wantedClass)
            continue;
        if (!text.empty() && r.text != text)
            continue;
        // Slots are reused, so slot order is not creation order. The lowest sequence picks the
        // oldest match.
        if (!best || r.sequence < best->sequence) {
            best = &r;
            found = MakeHandle(static_cast<uint16_t>(i), r.generation);
        }
    }
    return found;
}

WindowProcedure WindowGetProcedure(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.procedure; }, WindowProcedure{nullptr});
}

// Returns the procedure it replaces, so that the new one can pass messages on to it. Null means
// that nothing was changed, either for a null procedure or a dead handle.
WindowProcedure WindowSetProcedure(WindowHandle window, WindowProcedure procedure)
{
    if (!procedure)
        return nullptr;
    return WithRecord(window, [procedure](WindowRecord& r) { return std::exchange(r.procedure, procedure); },
                      WindowProcedure{nullptr});
}

uintptr_t WindowGetUserData(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.userData; }, uintptr_t{0});
}

// Returns the old value. A result of 0 can mean either that the old value was 0 or that the handle
// is dead.
uintptr_t WindowSetUserData(WindowHandle window, uintptr_t value)
{
    return WithRecord(window, [value](WindowRecord& r) { return std::exchange(r.userData, value); }, uintptr_t{0});
}

std::string WindowGetText(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.text; }, std::string());
}

bool WindowSetText(WindowHandle window, std::string_view text)
{
    if (!WithRecord(window, [text](WindowRecord& r) { r.text = std::string(text); return true; }, false))
        return false;
    // Called after WithRecord has released the lock, with the new text already in place.
    Display().windowTextChanged(window);
    return true;
}

Rect WindowGetRect(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.rect; }, Rect{});
}

Rect WindowClientRect(WindowHandle window)
{
    const Rect rect = WindowGetRect(window);
    return Rect{0, 0, rect.width(), rect.height()};
}

// Stores the rectangle first, so handlers that ask see the new one. Move and Size are judged
// separately: going from {0,0,100,50} to {10,0,110,50} sends Move alone.
bool WindowSetRect(WindowHandle window, const Rect& rect)
{
    Rect before;
    if (!WithRecord(window, [&](WindowRecord& r) { before = std::exchange(r.rect, rect); return true; }, false))
        return false;
    Display().windowMoved(window, rect);
    if (before.left != rect.left || before.top != rect.top)
        MessageSend(window, msg::Move, 0, MakeLParam(rect.left, rect.top));
    if (before.width() != rect.width() || before.height() != rect.height())
        MessageSend(window, msg::Size, 0, MakeLParam(rect.width(), rect.height()));
    return true;
}

bool WindowShow(WindowHandle window, bool show)
{
    // A hidden window and a dead handle both leave `before` false, so this flag tells them apart.
    // Without it, showing a dead handle would look like a change and be announced.
    bool exists = false;
    const bool before = WithRecord(window, [&](WindowRecord& r) {
        exists = true;
        return std::exchange(r.visible, show);
    }, false);
    if (exists && before != show) {
        Display().windowShown(window, show);
        MessageSend(window, msg::Show, show ? 1 : 0, 0);
    }
    return before;
}

// True when the window and its ancestors are all marked visible; WindowIsShown reads the window's
// own flag. The lock is held for the whole climb, so the tree cannot change midway.
bool WindowIsVisible(WindowHandle window)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    WindowRecord* record = FindWindowRecord(state, window);
    if (!record)
        return false;
    while (record) {
        if (!record->visible)
            return false;
        record = record->parent == kNoWindow ? nullptr : FindWindowRecord(state, record->parent);
    }
    return true;
}

bool WindowIsShown(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.visible; }, false);
}

bool WindowSetSeeThrough(WindowHandle window, bool seeThrough)
{
    // The comma makes the lambda return true even when the flag is set to false, so the result
    // tells whether the window exists.
    return WithRecord(window, [seeThrough](WindowRecord& r) { return r.seeThrough = seeThrough, true; }, false);
}

bool WindowIsSeeThrough(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.seeThrough; }, false);
}

// Sets the calling thread's focus and returns the window that had it. kNoWindow also comes back
// when the request is refused, in which case the focus stays where it was.
WindowHandle WindowFocusSet(WindowHandle window)
{
    const std::shared_ptr<Queue> queue = CurrentQueue();
    WindowHandle previous;
    {
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        previous = queue->focus;
        if (window != kNoWindow) {
            WindowRecord* record = FindWindowRecord(state, window);
            // Another thread's window or one on its way out cannot take it.
            if (!record || record->destroying || record->queue != queue)
                return kNoWindow;
        }
        // Setting the focus to where it already is sends no messages.
        if (previous == window)
            return previous;
        queue->focus = window;
    }
    // The focus is already moved when the procedures hear of it, so that a
    // procedure asking for it (or moving it again) sees the truth.
    if (previous != kNoWindow)
        MessageSend(previous, msg::KillFocus, static_cast<WParam>(window), 0);
    // The KillFocus handler may have moved the focus or destroyed this window. Asking again avoids
    // telling a window it has a focus that has gone elsewhere.
    if (window != kNoWindow && WindowFocusGet() == window)
        MessageSend(window, msg::SetFocus, static_cast<WParam>(previous), 0);
    return previous;
}

WindowHandle WindowFocusGet()
{
    const std::shared_ptr<Queue> queue = CurrentQueue();
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    // The stored handle is checked on each read, so a focus whose window has died reads as none.
    return FindWindowRecord(state, queue->focus) ? queue->focus : kNoWindow;
}

bool WindowBringToTop(WindowHandle window)
{
    // The counter is shared with creation and reparenting, so the new value is above those given
    // out before. The lock that WithRecord holds covers the increment too.
    return WithRecord(window, [](WindowRecord& r) { r.zOrder = GlobalState().nextSequence++; return true; }, false);
}

std::vector<WindowHandle> WindowChildrenTopFirst(WindowHandle window)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    std::vector<WindowHandle> children;
    if (window == kNoWindow)
        children = state.topLevel;
    else if (WindowRecord* record = FindWindowRecord(state, window))
        children = record->children;
    // A higher zOrder means nearer the top. The comparison uses lookups without null checks, which
    // relies on FreeWindow taking dead windows out of these lists.
    std::stable_sort(children.begin(), children.end(), [&state](WindowHandle a, WindowHandle b) {
        return FindWindowRecord(state, a)->zOrder > FindWindowRecord(state, b)->zOrder;
    });
    return children;
}

namespace {

// Right and bottom edges are exclusive, so {0,0,10,10} and {10,0,20,10} touch but do not
// intersect.
bool Intersects(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(const Rect& outer, const Rect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// `a` less `b`: up to four bands, top and bottom full width.
void SubtractInto(const Rect& a, const Rect& b, std::vector<Rect>& out)
{
    // Nothing to cut, so `a` goes through whole. Past this point the two overlap, which the band
    // arithmetic below depends on.
    if (!Intersects(a, b)) {
        out.push_back(a);
        return;
    }
    if (a.top < b.top)
        out.push_back({a.left, a.top, a.right, b.top});
    if (b.bottom < a.bottom)
        out.push_back({a.left, b.bottom, a.right, a.bottom});
    // The side bands cover just the rows both share, so the pieces do not overlap. Taking
    // {2,3,6,7} from {0,0,10,10} leaves {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {6,3,10,7}.
    const int32_t top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
    if (a.left < b.left)
        out.push_back({a.left, top, b.left, bottom});
    if (b.right < a.right)
        out.push_back({b.right, top, a.right, bottom});
}

// Keeps a region from breaking into ever more pieces: past the limit it becomes one bounding box.
// The box may cover area that was not in the list, but it loses none that was.
void Bound(std::vector<Rect>& region)
{
    if (region.size() <= kInvalidRegionRects)
        return;
    Rect all = region.front();
    for (const Rect& r : region) {
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    region.assign(1, all);
}

// In the window's own coordinates, with a negative width or height counted as zero.
Rect ClientOf(const WindowRecord& r) { return {0, 0, std::max(0, r.rect.width()), std::max(0, r.rect.height())}; }

// Adds a rectangle to a window's region and queues its Paint; state lock held.
bool InvalidateLocked(State& state, WindowHandle window, const Rect* rect, std::shared_ptr<Queue>& owner)
{
    WindowRecord* record = FindWindowRecord(state, window);
    if (!record)
        return false;
    // Tells the caller whom to wake: it stays set when this call put the window on the pending
    // list, and is cleared when the window was there already.
    owner = record->queue;
    if (rect)
        RegionAdd(record->invalidRects, *rect);
    else
        record->invalidRects.assign(1, ClientOf(*record));
    if (std::find(owner->invalid.begin(), owner->invalid.end(), window) == owner->invalid.end())
        owner->invalid.push_back(window);
    else
        owner.reset();  // already pending: nobody to wake
    return true;
}

}  // namespace

namespace detail {

// Keeps the rectangles from overlapping. Old ones that lie inside `r` are dropped, then `r` is cut
// by each one left. Adding {5,0,15,10} to {0,0,10,10} appends just {10,0,15,10}.
void RegionAdd(std::vector<Rect>& region, const Rect& r)
{
    if (Empty(r))
        return;
    std::erase_if(region, [&r](const Rect& e) { return Contains(r, e); });
    std::vector<Rect> pieces{r};
    for (const Rect& e : region) {
        std::vector<Rect> rest;
        for (const Rect& p : pieces)
            SubtractInto(p, e, rest);
        pieces.swap(rest);
        // What is already in the region covers `r` completely, so there is nothing to add.
        if (pieces.empty())
            return;
    }
    region.insert(region.end(), pieces.begin(), pieces.end());
    Bound(region);
}

void RegionSubtract(std::vector<Rect>& region, const Rect& r)
{
    if (Empty(r))
        return;
    std::vector<Rect> rest;
    // Cutting each rectangle on its own keeps the pieces from overlapping, as they did not overlap
    // before.
    for (const Rect& e : region)
        SubtractInto(e, r, rest);
    region.swap(rest);
    Bound(region);
}

}  // namespace detail

bool WindowInvalidate(WindowHandle window)
{
    std::shared_ptr<Queue> owner;
    {
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        if (!InvalidateLocked(state, window, nullptr, owner))
            return false;
    }
    // Woken after the lock is released. The shared pointer keeps the queue alive even if the
    // window goes in between.
    if (owner)
        owner->wake();
    return true;
}

bool WindowInvalidateRect(WindowHandle window, const Rect& rect)
{
    std::shared_ptr<Queue> owner;
    {
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, window);
        if (!record)
            return false;
        // Tested after the lookup, so an empty rectangle succeeds on a live window without queuing
        // a Paint, while a dead handle still returns false.
        if (Empty(rect))
            return true;
        if (!InvalidateLocked(state, window, &rect, owner))
            return false;
    }
    if (owner)
        owner->wake();
    return true;
}

bool WindowValidate(WindowHandle window)
{
    return WithRecord(window, [window](WindowRecord& r) {
        // The pending entry and the rectangles go together; leaving the entry would keep the
        // window listed with nothing to paint.
        std::erase(r.queue->invalid, window);
        r.invalidRects.clear();
        return true;
    }, false);
}

bool WindowValidateRect(WindowHandle window, const Rect& rect)
{
    return WithRecord(window, [window, &rect](WindowRecord& r) {
        auto& invalid = r.queue->invalid;
        // A window that is not pending has nothing to validate, which still counts as success.
        if (Empty(rect) || std::find(invalid.begin(), invalid.end(), window) == invalid.end())
            return true;
        RegionSubtract(r.invalidRects, rect);
        // Once the last piece is gone the window leaves the pending list as well.
        if (r.invalidRects.empty())
            std::erase(invalid, window);
        return true;
    }, false);
}

std::vector<Rect> WindowInvalidRegion(WindowHandle window)
{
    return WithRecord(window, [window](WindowRecord& r) {
        const auto& invalid = r.queue->invalid;
        // The pending list decides: rectangles of a window not on it are not reported.
        if (std::find(invalid.begin(), invalid.end(), window) == invalid.end())
            return std::vector<Rect>{};
        return r.invalidRects;
    }, std::vector<Rect>{});
}

std::vector<Rect> WindowPaintRegion(WindowHandle window)
{
    return WithRecord(window, [](WindowRecord& r) { return r.paintRects; }, std::vector<Rect>{});
}

namespace {

constexpr uint32_t kKeyMenuCommand = 0xF100;  // SysCommand: the menu asked for from the keyboard

// Gives the window itself when it has no parent.
WindowHandle TopLevelOf(WindowHandle window)
{
    for (WindowHandle parent = WindowParent(window); parent != kNoWindow; parent = WindowParent(parent))
        window = parent;
    return window;
}

}  // namespace

LResult WindowDefaultProcedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam)
{
    // What a window leaves to the default goes where the system sends it:
    // the wheel and the context menu up to the parent, a right click becomes
    // a context-menu request, F10 and Alt+Space ask the top-level window for
    // its menu and its system menu.
    switch (message) {
    case msg::MouseWheel:
    case msg::ContextMenu:
        // Goes to the parent's own procedure, which may handle it or pass it here again, so it
        // climbs one level at a time. wParam is kept, so a context menu still names the window
        // first clicked.
        if (const WindowHandle parent = WindowParent(window); parent != kNoWindow)
            return MessageSend(parent, message, wParam, lParam);
        return 0;
    case msg::RButtonUp: {
        Rect at = WindowGetRect(window);
        // Rectangles are relative to the parent, so adding up the corners turns the click into
        // top-level coordinates. A click at (3,4) in a window at (10,20) whose parent is at
        // (100,50) gives (113,74).
        for (WindowHandle w = WindowParent(window); w != kNoWindow; w = WindowParent(w)) {
            const Rect p = WindowGetRect(w);
            at.left += p.left;
            at.top += p.top;
        }
        // Sent to the clicked window first, so its own procedure can answer before the request
        // climbs to the parents.
        return MessageSend(window, msg::ContextMenu, window,
                           MakeLParam(at.left + LowWord(static_cast<uintptr_t>(lParam)),
                                      at.top + HighWord(static_cast<uintptr_t>(lParam))));
    }
    case msg::SysKeyDown:
        // The LParam tells the two keys apart: a space character for Alt+Space, 0 for F10.
        if (wParam == vk::F10 || wParam == vk::Space)
            return MessageSend(TopLevelOf(window), msg::SysCommand, kKeyMenuCommand, wParam == vk::Space ? ' ' : 0);
        return 0;
    default:
        break;
    }
    if (message == msg::Close)
        WindowDestroy(window);
    if (message == msg::Paint) {
        // Children lie over their parent in its top-level window's pixels:
        // a window that paints nothing of its own still hands the Paint on,
        // or what an ancestor has just painted would hide them.
        const std::vector<WindowHandle> children = WindowChildrenTopFirst(window);
        // Walks the top-first list backwards, so the lowest child paints first and higher ones
        // paint over it. Visibility is asked just before each send, which also skips a child
        // destroyed by an earlier Paint.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (WindowIsVisible(*it))
                MessageSend(*it, msg::Paint, 0, 0);
    }
    return 0;
}

// Gives the same number for the same name in any letter case, and a new one for a name not seen
// before. 0 means failure: an empty name or no numbers left.
MessageId MessageNameRegister(std::string_view name)
{
    if (name.empty())
        return 0;
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    auto [it, added] = state.messageNames.try_emplace(LowerAscii(name), 0);
    if (added) {
        if (state.nextMessageName > msg::RegisteredLast) {
            // The entry was added before a number was known to be free. Removing it keeps names
            // without a number out of the map.
            state.messageNames.erase(it);
            return 0;
        }
        it->second = state.nextMessageName++;
    }
    return it->second;
}

}  // namespace plat
