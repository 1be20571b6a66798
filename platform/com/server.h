// In-process servers: class factories, the four entry points, creation by class id.
//
// A server library exports, by these names:
//   DllGetClassObject (class id, interface id, out) - the class factory of a class it serves
//   DllCanUnloadNow ()                              - S_OK when nothing of it is alive
//   DllRegisterServer ()                            - writes its classes into the class registry
//   DllUnregisterServer ()                          - removes them again
// Creation finds the library of a class in the class registry under
// "CLSID\{id}\InprocServer32" (default value: the library's path), loads it
// once per process and asks its class factory for an instance.
#pragma once

#include "platform/com/unknown.h"

#include <string>
#include <string_view>

namespace plat {

class IClassFactory : public IUnknown {
public:
    // CLASS_E_NOAGGREGATION for a non-null `outer`.
    virtual HResult CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    // Keeps the server loaded while locked (counted).
    virtual HResult LockServer(bool lock) = 0;
};

using ServerGetClassObject = HResult (*)(const Guid* clsid, const Guid* iid, void** out);
using ServerCanUnloadNow = HResult (*)();
using ServerRegister = HResult (*)();

inline constexpr const char kServerGetClassObject[] = "DllGetClassObject";
inline constexpr const char kServerCanUnloadNow[] = "DllCanUnloadNow";
inline constexpr const char kServerRegister[] = "DllRegisterServer";
inline constexpr const char kServerUnregister[] = "DllUnregisterServer";

// The class registry key of a class: "CLSID\{...}".
[[nodiscard]] std::string ClassKeyPath(const Guid& clsid);

// Creates an instance of a registered class and returns its interface
// `iid`. REGDB_E_CLASSNOTREG when the class has no registered library,
// CO_E_DLLNOTFOUND when the library does not load, CO_E_ERRORINDLL when it
// lacks DllGetClassObject; otherwise what the factory answers.
HResult CreateInstance(const Guid& clsid, const Guid& iid, void** out);

// Loads the server library at `path` and runs its DllRegisterServer or
// DllUnregisterServer. CO_E_DLLNOTFOUND / CO_E_ERRORINDLL as above.
HResult RegisterServer(std::string_view path);
HResult UnregisterServer(std::string_view path);

// Unloads the server libraries whose DllCanUnloadNow answers S_OK.
void FreeUnusedServers();

// The full path of the shared library (or program) that holds `address`;
// empty when it cannot be told.
[[nodiscard]] std::string ModuleFileNameOf(const void* address);

}  // namespace plat
