// Second-line host layer: the host core's hosts-file service. The table and
// its file format are the first line's (the same file, parsed the same way).
#include "application/win32/net/hostnet_HostCore.h"

#include <cstring>

#include "kernel/application/win32/sk3atx/net/sk3atx_HostsFile.h"

namespace tova2 {
namespace {

struct THostsOption {
    tova_bool fUse;
    char fPath[260];
};

THostsOption gHosts = {tova_false, {0}};

}  // namespace

void KernelHostCore_SetUseHostsFile(tova_bool use) { gHosts.fUse = use; }

tova_bool KernelHostCore_UseHostsFile() { return gHosts.fUse; }

void KernelHostCore_SetHostsFilePath(const char* path)
{
    std::strncpy(gHosts.fPath, path ? path : "", sizeof gHosts.fPath - 1);
    gHosts.fPath[sizeof gHosts.fPath - 1] = 0;
}

const char* KernelHostCore_HostsFilePath() { return gHosts.fPath; }

tova_bool KernelHostCore_LookUpHost(const char* name, uint8_t octets[4])
{
    CHostsFile table;
    CHostsFile_Construct(&table);
    int32_t found[4];
    const bool hit = CHostsFile_Load(&table, gHosts.fPath) && CHostsFile_Lookup(&table, name, found);
    CHostsFile_Destruct(&table);
    if (!hit)
        return tova_false;
    for (int i = 0; i < 4; ++i)
        octets[i] = static_cast<uint8_t>(found[i]);
    return tova_true;
}

}  // namespace tova2
