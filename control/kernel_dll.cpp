// The kernel library: loading, the export table, the call lock.
#include "control/kernel_dll.h"

#include "common/kernel_library_file.h"
#include "common/mbtext.h"
#include "platform/sys/path.h"
#include "platform/sys/time.h"

#include <filesystem>
#include <system_error>

namespace sk3atx {

using mbtext::GetFileTitle;
using mbtext::StrTrimSeparator;

// ---- The call lock -----------------------------------------------------------------

std::string CallLockName(const std::string& lockKey) { return kCallLockPrefix + GetFileTitle(lockKey); }

KernelCallLockHandle LockKernelCall(const std::string& lockKey)
{
    const std::string name = CallLockName(lockKey);
    const uint32_t start = plat::TickCount();
    const uint32_t deadline = start + kCallLockTimeoutMs;
    // The first attempt is made at once: the lock is nearly always free, and
    // waiting for the tick to move on first cost every kernel call up to a
    // whole tick, hundreds of them at each start.
    uint32_t now = start;
    for (;;) {
        auto mutex = std::make_unique<plat::NamedMutex>();
        if (!mutex->create(name, true))
            return nullptr;  // refused outright: waiting cannot mend it
        if (!mutex->alreadyExisted() && mutex->createdOwned())
            return mutex;
        mutex->close();
        // Compared by difference, so that a deadline past the wrap of the
        // 32-bit tick does not end the wait at the first attempt.
        if (static_cast<int32_t>(now - deadline) > 0)
            return nullptr;
        // Another attempt only after the tick has moved on: the wait neither
        // sleeps nor dispatches messages.
        const uint32_t last = now;
        while (now == last)
            now = plat::TickCount();
    }
}

void UnlockKernelCall(KernelCallLockHandle& handle)
{
    if (!handle)
        return;
    handle->release();
    handle->close();
    handle.reset();
}

// ---- CSK3KernelDll -----------------------------------------------------------------

void CSK3KernelDll::SetDllFileName(const std::string& fileName)
{
    if (m_bLoaded)
        return;
    m_strFileName = fileName;
    m_strLockKey = fileName;
}

std::string CSK3KernelDll::HostFolder()
{
    // The program's folder as the system names it ("C:\dir"), so that the
    // kernel folder made from it maps back to the folder beside the program.
    const std::string native = plat::ProgramFolder();
    std::string folder = plat::SystemPathFromNative(native).value_or(native);
    return StrTrimSeparator(folder);
}

std::string CSK3KernelDll::KernelFolder(const std::string& kernelFileName)
{
    return HostFolder() + "\\" + GetFileTitle(kernelFileName);
}

bool CSK3KernelDll::LoadDll(int32_t versionId)
{
    // The kernel finds its sound libraries relative to the current folder, so
    // the kernel folder stays current while the kernel runs. A missing folder
    // leaves the current folder as it was.
    if (auto folder = plat::NativePath(KernelFolder(m_strFileName))) {
        std::error_code ec;
        std::filesystem::current_path(*folder, ec);
    }
    if (!m_Module.load(KernelLibraryFile(m_strFileName)))
        return false;
    if (versionId > 100 && !CheckActiveXVersion(versionId))
        return false;
    if (!ResolveExports(versionId))
        return false;
    m_bLoaded = true;
    return true;
}

bool CSK3KernelDll::CheckActiveXVersion(int32_t versionId) const
{
    if (!m_Module.loaded())
        return false;
    auto getVersion = m_Module.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion);
    return getVersion && getVersion() == versionId;
}

bool CSK3KernelDll::ResolveExports(int32_t versionId)
{
    if (!m_Module.loaded())
        return false;
    for (int id = 0; id < KX_Count; ++id) {
        const auto kid = static_cast<KernelExportId>(id);
        m_Exports[id] = ExportResolved(kid, versionId) ? m_Module.symbol(ExportName(kid)) : nullptr;
    }
    return CheckExports(versionId);
}

bool CSK3KernelDll::CheckExports(int32_t versionId) const
{
    for (int id = 0; id < KX_Count; ++id)
        if (ExportRequired(static_cast<KernelExportId>(id), versionId) && !m_Exports[id])
            return false;
    return true;
}

void CSK3KernelDll::FreeDll()
{
    m_Module.unload();
    for (void*& entry : m_Exports)
        entry = nullptr;
    m_bLoaded = false;
}

}  // namespace sk3atx
