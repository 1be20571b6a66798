// The kernel library: loading by file name, the export table by version id, and the forwarders.
//
// Every call into a kernel goes through Forward<export>(): it takes the call
// lock (the named mutex "SK3ActiveXDllMutexKey_" + the kernel's file title,
// shared by every process that hosts a kernel of that title), calls the
// export's entry, releases the lock and reports by the export's family:
//   status  0 after the call                    5 without the lock
//   value   the kernel function's own result    5 without the lock
//   pref    1 after the call                    0 without the lock
// An entry that the loaded kernel does not provide is never called: the
// forwarder reports SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE (26), or 0 for a
// preference setter, without taking the lock.
//
// The lock is the existence of the name, not ownership by a thread, so it is
// not re-entrant: a forwarded call made while another forwarded call is still
// inside the kernel (an event handler that calls the control during a kernel
// callback) waits for the whole deadline and fails with 5.
#pragma once

#include "common/kernel_abi.h"
#include "common/kernel_exports.h"
#include "control/export_table.h"
#include "platform/sys/ipc.h"
#include "platform/sys/library.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace sk3atx {

// ---- The call lock -----------------------------------------------------------------

inline constexpr char kCallLockPrefix[] = "SK3ActiveXDllMutexKey_";
inline constexpr uint32_t kCallLockTimeoutMs = 3000;

// "SK3ActiveXDllMutexKey_" + the file title of the lock key.
[[nodiscard]] std::string CallLockName(const std::string& lockKey);

using KernelCallLockHandle = std::unique_ptr<plat::NamedMutex>;
// Takes the lock, trying once per change of the tick count until 3000 ms
// after the start have passed; none when it could not be taken.
[[nodiscard]] KernelCallLockHandle LockKernelCall(const std::string& lockKey);
void UnlockKernelCall(KernelCallLockHandle& handle);

// ---- CSK3KernelDll -----------------------------------------------------------------

class CSK3KernelDll {
public:
    CSK3KernelDll() = default;
    virtual ~CSK3KernelDll() { FreeDll(); }
    CSK3KernelDll(const CSK3KernelDll&) = delete;
    CSK3KernelDll& operator=(const CSK3KernelDll&) = delete;

    void SetDllFileName(const std::string& fileName);
    [[nodiscard]] const std::string& DllFileName() const { return m_strFileName; }
    [[nodiscard]] const std::string& LockKey() const { return m_strLockKey; }

    // Makes the kernel folder the current folder, loads the library, checks
    // the kernel's version answer (ids above 100), resolves and checks the
    // exports. A failed load keeps whatever library it mapped until FreeDll.
    bool LoadDll(int32_t versionId);
    bool CheckActiveXVersion(int32_t versionId) const;
    bool ResolveExports(int32_t versionId);
    bool CheckExports(int32_t versionId) const;
    void FreeDll();
    [[nodiscard]] bool IsLoaded() const { return m_bLoaded; }
    [[nodiscard]] bool HasModule() const { return m_Module.loaded(); }
    [[nodiscard]] bool HasExport(KernelExportId id) const { return m_Exports[id] != nullptr; }

    // The folder of the program that hosts the control (the system's path
    // text), and the kernel folder made from it for a kernel file name.
    [[nodiscard]] static std::string HostFolder();
    [[nodiscard]] static std::string KernelFolder(const std::string& kernelFileName);

    template <KernelExportId Id, typename... A>
    int32_t Forward(A... args)
    {
        using Fn = typename KernelExportType<Id>::type;
        constexpr ForwarderFamily family = FamilyOf(Id);
        static_assert(family != ForwarderFamily::Value ||
                          std::is_same_v<decltype(std::declval<Fn>()(std::declval<A>()...)), int32_t>,
                      "a value forwarder's export returns the kernel's 32-bit result");
        auto fn = reinterpret_cast<Fn>(m_Exports[Id]);
        if (!fn)
            return family == ForwarderFamily::Pref ? 0 : SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE;
        KernelCallLockHandle lock = LockKernelCall(m_strLockKey);
        if (!lock)
            return family == ForwarderFamily::Pref ? 0 : SK3ATX_ERROR_DLL_MUTEX;
        int32_t result = family == ForwarderFamily::Pref ? 1 : SK3ATX_S_OK;
        if constexpr (family == ForwarderFamily::Value)
            result = fn(args...);
        else
            fn(args...);
        UnlockKernelCall(lock);
        return result;
    }

    // The forwarder of StartBrowser: the kernel's result, or 5.
    int32_t CallStartBrowser(TAbiWindow window) { return Forward<KX_StartBrowser>(window); }

private:
    void* m_Exports[KX_Count] = {};
    plat::Library m_Module;
    std::string m_strFileName;
    std::string m_strLockKey;
    bool m_bLoaded = false;
};

}  // namespace sk3atx
