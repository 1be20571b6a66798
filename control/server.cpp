// The library as an in-process server: its four entry points, the class factory and the registration.
#include "common/kernel_abi.h"
#include "common/sk3atx_interface.h"
#include "control/control.h"
#include "platform/com/class_registry.h"
#include "platform/com/server.h"
#include "platform/sys/path.h"

#include <atomic>
#include <new>
#include <string>

namespace sk3atx {

namespace {

// Live controls and server locks.
std::atomic<long> g_lockCount{0};

// One static object serves every request for the class, so the factory itself is neither allocated
// nor freed; CreateInstance makes a new control at each call.
class ClassFactory final : public plat::IClassFactory {
public:
    plat::HResult QueryInterface(const plat::Guid& iid, void** out) override
    {
        if (!out)
            return plat::E_POINTER;
        if (iid == plat::IID_IUnknown || iid == plat::IID_IClassFactory) {
            *out = static_cast<plat::IClassFactory*>(this);
            AddRef();
            return plat::S_OK;
        }
        *out = nullptr;
        return plat::E_NOINTERFACE;
    }
    // The factory lives as long as the library: its references count as
    // server locks only through LockServer.
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }

    plat::HResult CreateInstance(plat::IUnknown* outer, const plat::Guid& iid, void** out) override
    {
        if (!out)
            return plat::E_POINTER;
        *out = nullptr;
        if (outer)
            return plat::CLASS_E_NOAGGREGATION;
        // The nothrow form turns a failed allocation into a null pointer, and so into
        // E_OUTOFMEMORY instead of an exception leaving through a COM method.
        auto* control = new (std::nothrow) CSK3ATXControl;
        if (!control)
            return plat::E_OUTOFMEMORY;
        // A new control carries one reference of its own. If QueryInterface succeeds, the count
        // goes from 1 to 2 and Release brings it back to 1, the caller's. If it fails, Release
        // takes the count to 0 and the control is destroyed.
        const plat::HResult hr = control->QueryInterface(iid, out);
        control->Release();
        return hr;
    }

    // Each lock needs its own unlock: the counter is shared with the live controls, and
    // DllCanUnloadNow answers S_OK at 0.
    plat::HResult LockServer(bool lock) override
    {
        lock ? ModuleLock() : ModuleUnlock();
        return plat::S_OK;
    }
};

ClassFactory g_factory;

constexpr char kClassDescription[] = "SK3ATXCtrl_NXHTML Class";
// Written as the registration script writes it.
constexpr char kTypeLibraryText[] = "{F3EF64ED-61BB-43cd-813A-B5E4081FA926}";

// Uses its own address to find the file, so the result is the library's path and not that of the
// host program. If the path cannot be converted to system form, the native one is used.
std::string ModulePath()
{
    const std::string native = plat::ModuleFileNameOf(reinterpret_cast<const void*>(&ModulePath));
    auto system = plat::SystemPathFromNative(native);
    return system ? *system : native;
}

std::string ClassKey() { return std::string("CLSID\\") + kSk3ClassIdText; }

// Uses &= rather than &&, so a failed write does not skip the later ones, yet a single failure
// makes the result false. The ProgIDs and the class key point at one another, so both sides must
// use the same texts.
bool WriteScript(plat::RegistryTree& t, const std::string& module)
{
    const std::string cls = ClassKey();
    bool ok = true;
    ok &= t.setValue(kSk3ProgId, "", kClassDescription);
    ok &= t.setValue(std::string(kSk3ProgId) + "\\CLSID", "", kSk3ClassIdText);
    ok &= t.setValue(kSk3VersionIndependentProgId, "", kClassDescription);
    ok &= t.setValue(std::string(kSk3VersionIndependentProgId) + "\\CLSID", "", kSk3ClassIdText);
    ok &= t.setValue(std::string(kSk3VersionIndependentProgId) + "\\CurVer", "", kSk3ProgId);
    // The class key is replaced whole, so a second registration leaves one
    // copy of everything below it.
    t.deleteTree(cls);
    ok &= t.setValue(cls, "", kClassDescription);
    ok &= t.setValue(cls + "\\ProgID", "", kSk3ProgId);
    ok &= t.setValue(cls + "\\VersionIndependentProgID", "", kSk3VersionIndependentProgId);
    ok &= t.createKey(cls + "\\Programmable");
    ok &= t.setValue(cls + "\\InprocServer32", "", module);
    ok &= t.setValue(cls + "\\InprocServer32", "ThreadingModel", "Apartment");
    ok &= t.createKey(cls + "\\Control");
    ok &= t.createKey(cls + "\\Insertable");
    ok &= t.setValue(cls + "\\ToolboxBitmap32", "", module + ", 102");
    ok &= t.setValue(cls + "\\MiscStatus", "", "0");
    ok &= t.setValue(cls + "\\MiscStatus\\1", "", "131473");
    ok &= t.setValue(cls + "\\TypeLib", "", kTypeLibraryText);
    ok &= t.setValue(cls + "\\Version", "", "1.0");
    return ok;
}

// The type library's own keys: the library, its version and file, and the
// two interfaces it describes.
bool WriteTypeLibrary(plat::RegistryTree& t, const std::string& module)
{
    const std::string lib = std::string("TypeLib\\") + kSk3TypeLibraryIdText + "\\1.0";
    bool ok = true;
    // Removes the library key with whatever versions are below it, while lib names just version
    // 1.0; the writes that follow start from nothing.
    t.deleteTree(std::string("TypeLib\\") + kSk3TypeLibraryIdText);
    ok &= t.setValue(lib, "", std::string(kSk3TypeLibraryName) + " 1.0 Type Library");
    ok &= t.setValue(lib + "\\0\\win32", "", module);
    ok &= t.setValue(lib + "\\FLAGS", "", "0");
    for (const auto& [iid, name] : {std::pair{kSk3InterfaceIdText, kSk3InterfaceName},
                                    std::pair{kSk3EventInterfaceIdText, kSk3EventInterfaceName}}) {
        const std::string key = std::string("Interface\\") + iid;
        t.deleteTree(key);
        ok &= t.setValue(key, "", name);
        ok &= t.setValue(key + "\\TypeLib", "", kSk3TypeLibraryIdText);
        ok &= t.setValue(key + "\\TypeLib", "Version", "1.0");
    }
    return ok;
}

// Covers the six trees that WriteScript and WriteTypeLibrary create; a new top-level key there
// needs its deletion here.
void RemoveAll(plat::RegistryTree& t)
{
    t.deleteTree(kSk3ProgId);
    t.deleteTree(kSk3VersionIndependentProgId);
    t.deleteTree(ClassKey());  // the "CLSID" key itself stays
    t.deleteTree(std::string("TypeLib\\") + kSk3TypeLibraryIdText);
    t.deleteTree(std::string("Interface\\") + kSk3InterfaceIdText);
    t.deleteTree(std::string("Interface\\") + kSk3EventInterfaceIdText);
}

}  // namespace

void ModuleLock() { g_lockCount.fetch_add(1); }
void ModuleUnlock() { g_lockCount.fetch_sub(1); }
long ModuleLockCount() { return g_lockCount.load(); }

}  // namespace sk3atx

// ---- The entry points ------------------------------------------------------------------

SK3ATX_EXPORT plat::HResult DllCanUnloadNow() { return sk3atx::ModuleLockCount() == 0 ? plat::S_OK : plat::S_FALSE; }

SK3ATX_EXPORT plat::HResult DllGetClassObject(const plat::Guid* clsid, const plat::Guid* iid, void** out)
{
    if (!clsid || !iid || !out)
        return plat::E_POINTER;
    *out = nullptr;
    if (*clsid != sk3atx::kClassId)
        return plat::CLASS_E_CLASSNOTAVAILABLE;
    return sk3atx::g_factory.QueryInterface(*iid, out);
}

SK3ATX_EXPORT plat::HResult DllRegisterServer()
{
    const std::string module = sk3atx::ModulePath();
    if (module.empty())
        return plat::E_UNEXPECTED;
    bool written = false;
    const bool saved = plat::ClassRegistryUpdate([&](plat::RegistryTree& t) {
        // The type library is written after the script has succeeded in full. The return value
        // tells the update whether the writes succeeded.
        written = sk3atx::WriteScript(t, module) && sk3atx::WriteTypeLibrary(t, module);
        return written;
    });
    // If a write failed, written is false and the result is E_FAIL; if the writes went through but
    // the tree could not be saved, it is E_ACCESSDENIED. The former also covers an update that
    // ended before calling the function.
    return saved ? plat::S_OK : (written ? plat::E_ACCESSDENIED : plat::E_FAIL);
}

SK3ATX_EXPORT plat::HResult DllUnregisterServer()
{
    // Removal always answers true, so the sole failure reported is that of saving the tree.
    const bool saved = plat::ClassRegistryUpdate([](plat::RegistryTree& t) {
        sk3atx::RemoveAll(t);
        return true;
    });
    return saved ? plat::S_OK : plat::E_ACCESSDENIED;
}
