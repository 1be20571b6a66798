// The single-instance machinery: the instance table that tells a starting copy which window belongs to the copy that runs.
//
// Every copy's main frame registers itself, under the program's instance
// name, in a table of 512 slots in named shared memory (6,152 bytes), kept
// by a hidden window of class CWhoAreYou in every copy. A starting copy
// searches the table for that name; each slot it finds is asked through
// the alive query whether its copy still answers for it. Windows in the
// table are the platform's published windows, so that another process can
// name them; names and details are global atoms. The shared objects live in
// the user's private runtime folder, so the table is the user's alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/containers.h"
#include "platform/loop/cross_process.h"
#include "platform/sys/ipc.h"
#include "platform/ui/framework.h"

namespace sk3 {

// The names every copy uses.
inline constexpr char kSingleInstanceMutex[] = "SK3PagescopeWideUseContainer";
inline constexpr char kSkinMessage[] = "SK3PagescopeSkinMessage";
inline constexpr char kSendURLMessage[] = "SK3PagescopeSendURLMessage";
inline constexpr char kInstanceTableMutex[] = "SK3PagescopeInstanceTableLock";
inline constexpr char kInstanceTableMemory[] = "SK3PagescopeInstanceTable";
inline constexpr char kAliveQueryMessage[] = "SK3PagescopeWhoAreYouQuery";

inline constexpr size_t kInstanceTableSize = 6152;
inline constexpr uint32_t kInstanceSlots = 512;

enum SearchKind : int { SEARCH_EXACT_NAME = 3, SEARCH_NAME_PREFIX = 4, SEARCH_EXACT_DETAIL = 5, SEARCH_DETAIL_PREFIX = 6 };

class CWhoAreYou : public plat::ui::Window {
public:
    CWhoAreYou();
    ~CWhoAreYou() override;
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    bool Register(uint32_t value, std::string_view name, std::string_view detail);
    bool Unregister(uint32_t value, uint16_t nameAtom, uint16_t detailAtom);
    void UnregisterAll();
    size_t FindByName(CWhoAreYouEntryArray& result, std::string_view name);
    // 0 while a search runs already.
    size_t Search(int kind, CWhoAreYouEntryArray& result, std::string_view text);

    // This window as the other copies name it.
    [[nodiscard]] uint32_t GetGlobalWindow() const { return m_nGlobalWindow; }

    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;

private:
    struct Registration {
        uint32_t value;
        uint16_t nameAtom;
        uint16_t detailAtom;
    };
    plat::LResult OnQueryAlive(plat::WParam wParam, plat::LParam lParam);
    void SearchProcedure();
    [[nodiscard]] uint8_t* Table() const { return static_cast<uint8_t*>(m_Memory.data()); }
    bool Lock();
    void Unlock();

    plat::NamedMutex m_Mutex;
    plat::SharedMemory m_Memory;
    std::vector<Registration> m_Own;
    uint32_t m_nGlobalWindow = 0;
    std::atomic<bool> m_bBusy{false};
    int m_nKind = 0;
    CWhoAreYouEntryArray* m_pResult = nullptr;
    std::string m_strText;
};

// lParam of the URL hand-over: preview bit 31, simulation mode 27..20 (1 to
// 255, else 0), Flash mode + 1 in 19..16 (0 for -1), the URL's length in 15..0.
[[nodiscard]] uint32_t MakeURLMessageParam(size_t urlLength, int32_t preview, int32_t mode, int32_t flashMode);

}  // namespace sk3
