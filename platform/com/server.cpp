// In-process servers: loading by class id and running the entry points.
#include "platform/com/server.h"

#include "platform/com/class_registry.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

namespace {

// Server libraries stay loaded while objects of theirs may be alive; only
// FreeUnusedServers lets go of them.
struct Servers {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Library>> byPath;
};

Servers& TheServers()
{
    static Servers* servers = new Servers;  // outlives every static destructor that may release objects
    return *servers;
}

Library* LoadServer(std::string_view path)
{
    Servers& s = TheServers();
    std::lock_guard lock(s.mutex);
    auto& slot = s.byPath[std::string(path)];
    if (!slot) {
        auto lib = std::make_unique<Library>();
        // Registered paths are the system's path texts.
        const auto native = NativePath(path);
        if (!lib->load(native ? *native : std::string(path))) {
            s.byPath.erase(std::string(path));
            return nullptr;
        }
        slot = std::move(lib);
    }
    return slot.get();
}

HResult RunEntry(std::string_view path, const char* entry)
{
    Library* lib = LoadServer(path);
    if (!lib)
        return CO_E_DLLNOTFOUND;
    auto fn = lib->function<ServerRegister>(entry);
    if (!fn)
        return CO_E_ERRORINDLL;
    return fn();
}

}  // namespace

std::string ClassKeyPath(const Guid& clsid) { return "CLSID\\" + FormatGuid(clsid); }

HResult CreateInstance(const Guid& clsid, const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const auto path = ClassRegistryRead().value(ClassKeyPath(clsid) + "\\InprocServer32", "");
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    Library* lib = LoadServer(*path);
    if (!lib)
        return CO_E_DLLNOTFOUND;
    auto getClassObject = lib->function<ServerGetClassObject>(kServerGetClassObject);
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    ComPtr<IClassFactory> factory;
    if (HResult hr = getClassObject(&clsid, &IID_IClassFactory, factory.putVoid()); Failed(hr))
        return hr;
    if (!factory)
        return E_UNEXPECTED;
    return factory->CreateInstance(nullptr, iid, out);
}

HResult RegisterServer(std::string_view path) { return RunEntry(path, kServerRegister); }
HResult UnregisterServer(std::string_view path) { return RunEntry(path, kServerUnregister); }

void FreeUnusedServers()
{
    Servers& s = TheServers();
    std::lock_guard lock(s.mutex);
    for (auto it = s.byPath.begin(); it != s.byPath.end();) {
        auto canUnload = it->second->function<ServerCanUnloadNow>(kServerCanUnloadNow);
        if (canUnload && canUnload() == S_OK)
            it = s.byPath.erase(it);
        else
            ++it;
    }
}

std::string ModuleFileNameOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code ec;
    auto full = std::filesystem::canonical(info.dli_fname, ec);
    if (ec)
        return info.dli_fname;
    return full.string();
}

}  // namespace plat
