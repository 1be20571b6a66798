// Host layer: the hosts file, a table of names and IPv4 addresses that the
// resolvers of both kernel lines consult before they ask a name server.
#pragma once

#include <cstdint>

struct CHostsEntry {
    const char* fName;  // inside the table's text
    int32_t fOctets[4];
};
struct CHostsFile {
    char fPath[260];
    char* fText;  // the file's bytes, cut into NUL-terminated names in place
    CHostsEntry* fEntries;
    int32_t fCount;
    int32_t fCapacity;
};

void CHostsFile_Construct(CHostsFile* self);
void CHostsFile_Destruct(CHostsFile* self);
// Loads the file at a system path ("&System&" stands for the system folder).
bool CHostsFile_Load(CHostsFile* self, const char* path);
// Parses `length` bytes of hosts-file text (copied).
bool CHostsFile_Parse(CHostsFile* self, const char* text, int32_t length);
// True with the address when an entry names `name` (case ignored).
bool CHostsFile_Lookup(const CHostsFile* self, const char* name, int32_t octets[4]);
