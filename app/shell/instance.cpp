// The single-instance machinery: the instance table and its hidden window.
#include "app/shell/instance.h"

#include <cstring>

#include "platform/loop/loop.h"
#include "platform/sys/thread.h"
#include "platform/ui/document.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Keeps a table in shared memory where copies of the program list their windows, so that another
// copy can find them by name. Register claims a slot and remembers it in m_Own; UnregisterAll
// frees those slots and gives the atoms back. Search runs SearchProcedure on a worker thread while
// the calling thread goes on handling messages, and a matching slot of another copy is confirmed
// by a message to its window. A named mutex guards the slots across processes. A separate function
// packs the start values sent along with a URL.
constexpr uint32_t kAliveTimeoutMs = 1000;

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Write16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A slot is 12 bytes after an 8-byte header: window at 0, value at 4, name atom at 8, detail atom
// at 10. Slot 3 starts at 8 + 36 = 44, and slot 511 ends at 6152, the table's size. The index is
// not checked here.
uint8_t* Slot(uint8_t* table, uint32_t i) { return table + 8 + 12 * static_cast<size_t>(i); }

}  // namespace

// Length 300 with preview, mode 2 and flashMode 0 gives 0x8021012C: 0x80000000, 2 << 20, 1 << 16
// and 0x12C. A mode outside 1 to 255 travels as 0.
uint32_t MakeURLMessageParam(size_t urlLength, int32_t preview, int32_t mode, int32_t flashMode)
{
    uint32_t bits = static_cast<uint32_t>(urlLength % 65536);
    if (preview)
        bits |= 0x80000000u;
    if (mode >= 1 && mode <= 255)
        bits |= static_cast<uint32_t>(mode) << 20;
    if (flashMode != -1)
        bits |= (static_cast<uint32_t>(flashMode + 1) % 16) << 16;
    return bits;
}

CWhoAreYou::CWhoAreYou()
{
    ui::WindowParams params;
    params.text = "CWhoAreYou";
    params.exStyle = ui::wsex::ClientEdge;
    CreateWindowed(params);
    m_nGlobalWindow = plat::GlobalWindowPublish(GetSafeHandle());
    (void)m_Mutex.create(kInstanceTableMutex, false);
    // Only the copy that created the memory fills the header; one that finds it there leaves the
    // contents alone.
    if (m_Memory.create(kInstanceTableMemory, kInstanceTableSize) && !m_Memory.alreadyExisted()) {
        Write32(Table(), 100);
        Write32(Table() + 4, kInstanceSlots);
    }
}

CWhoAreYou::~CWhoAreYou()
{
    // Freeing the slots needs the mutex and the memory, so both are closed after it.
    UnregisterAll();
    m_Memory.close();
    m_Mutex.close();
    if (GetSafeHandle() != plat::kNoWindow)
        DestroyWindow();
}

plat::LResult CWhoAreYou::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    // Other copies must not reach a later window that gets this handle.
    if (message == plat::msg::Destroy)
        plat::GlobalWindowWithdraw(GetSafeHandle());
    return ui::Window::WindowProc(message, wParam, lParam);
}

const ui::MessageMap* CWhoAreYou::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapRegisteredMessage<CWhoAreYou, &CWhoAreYou::OnQueryAlive>(kAliveQueryMessage),
    };
    static const ui::MessageMap map{ui::Window::ThisMap(), kEntries};
    return &map;
}

bool CWhoAreYou::Lock()
{
    const plat::WaitResult w = m_Mutex.wait(plat::kWaitForever);
    // An abandoned mutex, whose owner ended without releasing it, still belongs to the waiter now,
    // so it counts as locked and needs Unlock.
    return w == plat::WaitResult::Acquired || w == plat::WaitResult::Abandoned;
}

void CWhoAreYou::Unlock() { m_Mutex.release(); }

bool CWhoAreYou::Register(uint32_t value, std::string_view name, std::string_view detail)
{
    if (value == 0 || name.empty() || name.size() >= 256 || detail.size() >= 256 || !m_Memory.isOpen() ||
        m_nGlobalWindow == 0)
        return false;
    // Equal texts give equal atoms, so names can be compared as numbers. Each add takes a
    // reference that is either kept in m_Own or given back below.
    const uint16_t nameAtom = plat::GlobalAtomAdd(name);
    const uint16_t detailAtom = detail.empty() ? 0 : plat::GlobalAtomAdd(detail);
    for (const Registration& r : m_Own) {
        if (r.value == value && r.nameAtom == nameAtom && r.detailAtom == detailAtom) {
            // The registration holds its own reference already.
            plat::GlobalAtomDelete(nameAtom);
            plat::GlobalAtomDelete(detailAtom);
            return true;
        }
    }
    bool written = false;
    if (Lock()) {
        for (uint32_t i = 0; i < kInstanceSlots && !written; ++i) {
            uint8_t* s = Slot(Table(), i);
            const uint32_t window = Read32(s);
            // A slot whose window is gone counts as free, so copies that ended without
            // unregistering do not fill the table.
            if (window != 0 && plat::GlobalWindowAlive(window))
                continue;
            Write32(s, m_nGlobalWindow);
            Write32(s + 4, value);
            Write16(s + 8, nameAtom);
            Write16(s + 10, detailAtom);
            written = true;
        }
        Unlock();
    }
    if (written) {
        m_Own.push_back({value, nameAtom, detailAtom});
    } else {
        plat::GlobalAtomDelete(nameAtom);
        plat::GlobalAtomDelete(detailAtom);
    }
    return true;
}

// Frees one slot by zeroing its window field, and only if all four fields match. It leaves m_Own
// and the atom references alone, which lets UnregisterAll call it while walking m_Own.
bool CWhoAreYou::Unregister(uint32_t value, uint16_t nameAtom, uint16_t detailAtom)
{
    if (!m_Memory.isOpen() || !Lock())
        return false;
    bool found = false;
    for (uint32_t i = 0; i < kInstanceSlots && !found; ++i) {
        uint8_t* s = Slot(Table(), i);
        if (Read32(s) == m_nGlobalWindow && Read32(s + 4) == value && Read16(s + 8) == nameAtom &&
            Read16(s + 10) == detailAtom) {
            Write32(s, 0);
            found = true;
        }
    }
    Unlock();
    return found;
}

void CWhoAreYou::UnregisterAll()
{
    for (const Registration& r : m_Own) {
        Unregister(r.value, r.nameAtom, r.detailAtom);
        plat::GlobalAtomDelete(r.nameAtom);
        plat::GlobalAtomDelete(r.detailAtom);
    }
    m_Own.clear();
}

// The value asked about is itself a published window: the answer is 1 while it is registered here
// and still alive. On 0 the asking copy clears the slot.
plat::LResult CWhoAreYou::OnQueryAlive(plat::WParam wParam, plat::LParam)
{
    for (const Registration& r : m_Own)
        if (r.value == static_cast<uint32_t>(wParam))
            return plat::GlobalWindowAlive(r.value) ? 1 : 0;
    return 0;
}

size_t CWhoAreYou::FindByName(CWhoAreYouEntryArray& result, std::string_view name)
{
    if (name.empty())
        return 0;
    return Search(SEARCH_EXACT_NAME, result, name);
}

size_t CWhoAreYou::Search(int kind, CWhoAreYouEntryArray& result, std::string_view text)
{
    if (m_bBusy || !m_Memory.isOpen())
        return 0;
    m_pResult = &result;
    m_strText = std::string(text);
    m_nKind = kind;
    // Set before the worker starts, because the worker clears it: set afterwards, it could
    // overwrite the end of a quick search and the loop below would never stop.
    m_bBusy = true;
    plat::Thread worker;
    if (!worker.start([this] { SearchProcedure(); })) {
        m_bBusy = false;
        return 0;
    }
    // The calling thread keeps answering (alive queries of other copies among
    // them) while the worker waits for their answers; a close asked for
    // meanwhile is carried out afterwards.
    ui::Application* app = ui::Application::Get();
    std::optional<plat::Message> closeRequest;
    while (m_bBusy) {
        plat::Message m;
        if (!plat::MessagePeek(m, true)) {
            plat::MessageWait(10);
            continue;
        }
        const bool close = m.message == plat::msg::Close ||
                           (m.message == plat::msg::SysCommand && (m.wParam & 0xFFF0) == 0xF060) ||
                           (m.message == plat::msg::Command && (m.wParam & 0xFFFF) == ui::ID_APP_EXIT);
        if (close) {
            closeRequest = m;
            // The worker is not stopped: the join below waits for it, up to a second for each slot
            // whose window stays silent.
            break;
        }
        if (!app || !app->PreTranslateMessage(m))
            plat::MessageDispatch(m);
    }
    worker.join();
    if (closeRequest && app && app->mainWindow)
        app->mainWindow->Post(closeRequest->message, closeRequest->wParam, 0);
    return static_cast<size_t>(result.GetSize());
}

// Runs on the worker thread and holds the mutex through the alive queries too, so another copy
// that wants to register waits until the search ends.
void CWhoAreYou::SearchProcedure()
{
    if (!Lock()) {
        m_bBusy = false;
        return;
    }
    const uint16_t searchAtom = m_strText.empty() ? 0 : plat::GlobalAtomAdd(m_strText);
    // Capped at 512, so that a larger number in shared memory does not lead past the table.
    const uint32_t count = std::min<uint32_t>(Read32(Table() + 4), kInstanceSlots);
    const auto prefix = [&](uint16_t atom) {
        const std::string name = plat::GlobalAtomName(atom);
        return name.compare(0, m_strText.size(), m_strText) == 0 && name.size() >= m_strText.size();
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* s = Slot(Table(), i);
        const uint32_t window = Read32(s);
        if (window == 0)
            continue;
        if (!plat::GlobalWindowAlive(window)) {
            Write32(s, 0);
            continue;
        }
        const uint32_t value = Read32(s + 4);
        const uint16_t nameAtom = Read16(s + 8), detailAtom = Read16(s + 10);
        bool match = true;
        // Exact kinds compare atom numbers; prefix kinds fetch the texts. Any other kind matches
        // every slot with a live window.
        switch (m_nKind) {
        case SEARCH_EXACT_NAME: match = nameAtom == searchAtom; break;
        case SEARCH_NAME_PREFIX: match = prefix(nameAtom); break;
        case SEARCH_EXACT_DETAIL: match = detailAtom == searchAtom; break;
        case SEARCH_DETAIL_PREFIX: match = detailAtom != 0 && prefix(detailAtom); break;
        default: break;
        }
        if (!match)
            continue;
        if (window != m_nGlobalWindow) {
            const auto alive = plat::GlobalWindowSend(window, kAliveQueryMessage, value, 0, kAliveTimeoutMs);
            if (!alive)
                continue;  // hung or gone: skipped, the slot stays
            if (*alive == 0) {
                Write32(s, 0);
                continue;
            }
        }
        m_pResult->Add({window, value, plat::GlobalAtomName(nameAtom),
                        detailAtom ? plat::GlobalAtomName(detailAtom) : std::string()});
    }
    plat::GlobalAtomDelete(searchAtom);
    m_bBusy = false;
    Unlock();
}

}  // namespace sk3
