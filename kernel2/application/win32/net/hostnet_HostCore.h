// Second-line host layer: the host core's hosts-file service, kept beside the
// DNS peer that asks it: the hosts-file option, the path of the hosts file,
// and a look-up in a table loaded from that file.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

void KernelHostCore_SetUseHostsFile(tova_bool use);
tova_bool KernelHostCore_UseHostsFile();
// The path as the host gives it ("&System&" stands for the system folder);
// a longer path than 259 bytes is cut.
void KernelHostCore_SetHostsFilePath(const char* path);
const char* KernelHostCore_HostsFilePath();
// Loads the hosts file anew and looks `name` up, letter case ignored: true
// with the four octets of the earliest entry naming it. False when the file
// cannot be opened or read whole, or has no such entry.
tova_bool KernelHostCore_LookUpHost(const char* name, uint8_t octets[4]);

}  // namespace tova2
