// Host layer: the hosts file, read and parsed anew for each request that
// consults it.
#include "kernel/application/win32/sk3atx/net/sk3atx_HostsFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/application/win32/sk3atx/texts/sk3atx_NetNames.h"
#include "platform/net/net.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

void CHostsFile_Construct(CHostsFile* self) { std::memset(self, 0, sizeof *self); }

// The table takes the host's memory, not the kernel's: a hosts file of
// several megabytes is more than the kernel's memory holds at once.
void CHostsFile_Destruct(CHostsFile* self)
{
    std::free(self->fText);
    std::free(self->fEntries);
    std::memset(self, 0, sizeof *self);
}

namespace {

// The address as the system's own parser reads it ("127.1", octal and
// hexadecimal parts): the file is the system's, and so is its syntax.
bool ParseOctets(const char* text, int32_t octets[4])
{
    uint8_t bytes[4];
    if (!plat::net::ParseAddressText(text, bytes))
        return false;
    for (int i = 0; i < 4; ++i)
        octets[i] = bytes[i];
    return true;
}

bool AppendEntry(CHostsFile* self, const char* name, const int32_t octets[4])
{
    if (self->fCount == self->fCapacity) {
        const int32_t capacity = self->fCapacity ? self->fCapacity * 2 : 16;
        void* grown = std::realloc(self->fEntries, static_cast<size_t>(capacity) * sizeof(CHostsEntry));
        if (!grown)
            return false;
        self->fEntries = static_cast<CHostsEntry*>(grown);
        self->fCapacity = capacity;
    }
    CHostsEntry& entry = self->fEntries[self->fCount++];
    entry.fName = name;
    std::memcpy(entry.fOctets, octets, sizeof entry.fOctets);
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line, cut in place: the address, then each name ended by a NUL.
bool ParseLine(CHostsFile* self, char* line)
{
    if (line[0] == '#')
        return true;
    if (char* comment = std::strchr(line, '#'))
        *comment = 0;
    char* p = line;
    while (*p && !IsBlank(*p))
        ++p;
    const bool hasNames = *p != 0;
    *p = 0;
    const char* address = line;
    if (!hasNames)
        return true;
    ++p;
    int32_t octets[4];
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (*p == 0)
            return true;
        char* name = p;
        while (*p && !IsBlank(*p))
            ++p;
        const bool more = *p != 0;
        *p = 0;
        // A name written fully qualified matches as a request's does: the
        // request drops its one final dot, so the entry drops its own.
        if (p - name > 1 && p[-1] == '.')
            p[-1] = 0;
        if (!ParseOctets(address, octets))
            return true;
        if (!AppendEntry(self, name, octets))
            return false;
        if (!more)
            return true;
        ++p;
    }
}

}  // namespace

bool CHostsFile_Parse(CHostsFile* self, const char* text, int32_t length)
{
    if (length < 0)
        return false;
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!copy)
        return false;
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    std::free(self->fText);
    self->fText = copy;
    char* p = copy;
    char* end = copy + length;
    // Editors save a UTF-8 file with a byte-order mark, which would begin
    // the first address. (The table needs no charset library for it.)
    if (length >= 3 && std::memcmp(copy, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    while (p < end) {
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        char* line = p;
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        if (p < end)
            *p++ = 0;
        if (!ParseLine(self, line))
            return false;
    }
    return true;
}

namespace {

// A hosts file in use that gives no names leaves every name to the name
// servers: the log says why, so that the user can mend the file or the path.
bool HostsFileUnread(const std::string& path, const char* why)
{
    plat::DebugPrintf("The hosts file %s %s; names are asked of the name servers instead.\n", path.c_str(), why);
    return false;
}

}  // namespace

bool CHostsFile_Load(CHostsFile* self, const char* path)
{
    constexpr char kSystem[] = "&System&";
    const size_t systemLength = sizeof kSystem - 1;
    std::strncpy(self->fPath, path, sizeof self->fPath - 1);
    self->fPath[sizeof self->fPath - 1] = 0;
    // A path of any length: the system maps it, however deep the folder.
    const std::string systemPath = std::strncmp(path, kSystem, systemLength) == 0
                                       ? plat::SystemFolder() + "\\" + (path + systemLength)
                                       : std::string(path);
    const plat::FileHandle file = plat::FileOpen(systemPath.c_str(), plat::FileAccess::Read,
                                                 plat::FileCreation::OpenExisting, plat::FileShare::Read);
    if (file == plat::kNoFile)
        return HostsFileUnread(systemPath, "could not be opened");
    const int64_t size = plat::FileSize(file);
    char* bytes = nullptr;
    if (size >= 0 && size <= 0x7FFFFFF0)
        bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    const bool whole = bytes && plat::FileRead(file, bytes, static_cast<size_t>(size)) == size;
    (void)plat::FileClose(file);
    if (!whole) {
        std::free(bytes);
        return HostsFileUnread(systemPath, bytes ? "could not be read whole" : "is too large to be read");
    }
    const bool parsed = CHostsFile_Parse(self, bytes, static_cast<int32_t>(size));
    std::free(bytes);
    return parsed || HostsFileUnread(systemPath, "is too large to be read");
}

bool CHostsFile_Lookup(const CHostsFile* self, const char* name, int32_t octets[4])
{
    for (int32_t i = 0; i < self->fCount; ++i) {
        if (NetName_Same(self->fEntries[i].fName, name)) {
            std::memcpy(octets, self->fEntries[i].fOctets, 4 * sizeof(int32_t));
            return true;
        }
    }
    return false;
}

