// Host layer: PDF files, their rights marker and their version.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "application/win32/hostlayer_PDFHost.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace tova2 {

namespace {

// Copies PDF files while putting in or taking out the marker kMarker, and reads the marker, the
// size and the version of a file. PDFFile_Copy leads through CopyOfKind to PDFFile_CopyBlocks, by
// way of a temporary file when source and destination are one. The functions that read the marker
// or the version look at the opening block only. One trace state, held in CopyTrace, is switched
// on from outside and gives a PDFFile_Copy a fresh trace file.
constexpr std::string_view kMarker(kPDFFile_Marker, kPDFFile_MarkerBytes);

// Closes the handle on every way out of a function; copying is deleted so that one handle is not
// closed twice.
class OpenFile {
public:
    explicit OpenFile(plat::FileHandle handle) : fHandle(handle) {}
    ~OpenFile() { (void)plat::FileClose(fHandle); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    [[nodiscard]] bool Open() const { return fHandle != plat::kNoFile; }
    [[nodiscard]] plat::FileHandle Handle() const { return fHandle; }

private:
    plat::FileHandle fHandle;
};

plat::FileHandle OpenForReading(const char* path)
{
    return path ? plat::FileOpen(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read)
                : plat::kNoFile;
}

bool CanOpen(const char* path) { return OpenFile(OpenForReading(path)).Open(); }

// The opening block of a file; nothing when it cannot be opened or read.
std::optional<std::string> OpeningBlock(const char* path)
{
    OpenFile file(OpenForReading(path));
    if (!file.Open())
        return std::nullopt;
    std::string block(kPDFFile_BlockBytes, '\0');
    const int64_t n = plat::FileRead(file.Handle(), block.data(), block.size());
    if (n < 0)
        return std::nullopt;
    // An empty file gives an empty block, not nullopt, which lets PDFFile_IsProhibited tell
    // kPDFFile_Empty from kPDFFile_CannotOpen.
    block.resize(size_t(n));
    return block;
}

int32_t WriteFailure() { return plat::FileFailedForSpace() ? kPDFFile_DiskFull : kPDFFile_WriteError; }

bool WriteAll(plat::FileHandle file, std::string_view bytes)
{
    return plat::FileWrite(file, bytes.data(), bytes.size()) == int64_t(bytes.size());
}

// Two names of one file: this file system tells letter case apart, so the
// names are compared as the paths they map to, not ignoring case.
bool SameFile(const char* a, const char* b)
{
    const std::optional<std::string> na = plat::NativePath(a), nb = plat::NativePath(b);
    return na && nb ? *na == *nb : std::strcmp(a, b) == 0;
}

// The closing zero needs room too: a buffer of 8 takes 7 bytes of text, and a longer text leaves
// it untouched.
bool Put(char* out, int32_t size, const std::string& text)
{
    if (!out || size <= 0 || text.size() >= size_t(size))
        return false;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

}  // namespace

// The two names must not be one file, as opening the destination empties it; PDFFile_Copy sees to
// that. With handleMarker an old marker is cut and a new one written only for prohibited, so a
// file with one marker keeps one or loses it. Without handleMarker the bytes go over unchanged,
// marker included.
int32_t PDFFile_CopyBlocks(const char* source, const char* destination, tova_bool handleMarker, int32_t prohibited)
{
    OpenFile in(OpenForReading(source));
    if (!in.Open())
        return kPDFFile_CannotOpen;
    OpenFile out(destination ? plat::FileOpen(destination, plat::FileAccess::Write, plat::FileCreation::CreateAlways)
                             : plat::kNoFile);
    if (!out.Open())
        return kPDFFile_CannotCreate;
    if (handleMarker && prohibited && !WriteAll(out.Handle(), kMarker))
        return WriteFailure();
    std::string block(kPDFFile_BlockBytes, '\0');
    for (bool opening = true;; opening = false) {
        const int64_t n = plat::FileRead(in.Handle(), block.data(), block.size());
        if (n < 0)
            return kPDFFile_CannotOpen;
        if (n == 0)
            return kPDFFile_OK;
        std::string_view bytes(block.data(), size_t(n));
        std::string kept;
        // Only the first read is searched, anywhere in it; the same bytes further on count as
        // content of the document.
        const size_t at = opening && handleMarker ? bytes.find(kMarker) : std::string_view::npos;
        if (at != std::string_view::npos) {
            // With the marker at 10, bytes 0 to 9 are joined to those after it. The view then
            // points into kept, which has to live until the write.
            kept.assign(bytes.substr(0, at)).append(bytes.substr(at + kMarker.size()));
            bytes = kept;
        }
        if (!WriteAll(out.Handle(), bytes))
            return WriteFailure();
    }
}

tova_bool PDFFile_MakeTempName(const char* source, char* out, int32_t size)
{
    const TPDFHostSide* host = PDFHost_Side();
    char folder[kPDFFile_PathBytes] = {};
    if (!source || !CanOpen(source) || !host || !host->fTemporaryPath ||
        !host->fTemporaryPath(host->fUser, folder, sizeof folder))
        return false;
    std::string base = source + plat::AnsiNameStart(source);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    std::string name = std::string(folder) + "\\" + base + ".tmp";
    for (int32_t counter = 1; plat::FileExists(name); ++counter) {
        char numbered[kPDFFile_PathBytes + 16];
        (void)std::snprintf(numbered, sizeof numbered, "%s%s%d", source, ".tmp", counter);
        name = numbered;
    }
    return Put(out, size, name);
}

namespace {

struct TCopyTrace {
    bool fOn = false;
    bool fOpen = false;  // inside a PDFFile_Copy that made the file
    std::string fPath;
};

TCopyTrace& CopyTrace()
{
    static TCopyTrace trace;
    return trace;
}

// The file made anew for one PDFFile_Copy; its lines are appended.
class CopyTraceFile {
public:
    CopyTraceFile()
    {
        TCopyTrace& trace = CopyTrace();
        if (!trace.fOn || trace.fOpen)
            return;
        trace.fPath = PDFFile_CopyTracePath();
        if (trace.fPath.empty())
            return;
        if (const std::optional<std::string> folder =
                plat::SystemPathFromNative(plat::SpecialFolderPath(plat::SpecialFolder::UserData) + "/nexasim"))
            (void)plat::CreateFolder(*folder);
        // Writing an empty text drops the lines of the copy before. If it fails, fOpen stays false
        // and the copy runs without lines.
        fOwner = trace.fOpen = plat::WriteWholeFile(trace.fPath, "");
    }
    ~CopyTraceFile()
    {
        if (fOwner)
            CopyTrace().fOpen = false;
    }
    CopyTraceFile(const CopyTraceFile&) = delete;
    CopyTraceFile& operator=(const CopyTraceFile&) = delete;

private:
    bool fOwner = false;
};

// Both ways end in PDFFile_CopyBlocks with the same effect. The traced one turns the flag round,
// prohibited 1 becoming allowed false, and names the plain byte copy "tempcpy".
int32_t CopyOfKind(const char* source, const char* target, bool handleMarker, int32_t prohibited)
{
    if (!CopyTrace().fOn)
        return PDFFile_CopyBlocks(source, target, handleMarker ? tova_true : tova_false, prohibited);
    return TDocCopy_CopyWithMarker(source, target, handleMarker ? "copy" : "tempcpy",
                                   prohibited ? tova_false : tova_true);
}

}  // namespace

void PDFFile_SetCopyTrace(tova_bool on) { CopyTrace().fOn = on != 0; }

std::string PDFFile_CopyTracePath()
{
    return plat::SystemPathFromNative(plat::SpecialFolderPath(plat::SpecialFolder::UserData) + "/nexasim/diclog.txt")
        .value_or("");
}

int32_t TDocCopy_CopyWithMarker(const char* source, const char* target, const char* kind, tova_bool allowed)
{
    // Any kind but "copy", null included, is a plain byte copy, for which allowed shows only in
    // the trace line.
    const bool copy = kind && std::strcmp(kind, "copy") == 0;
    if (CopyTrace().fOpen) {
        // The handset's own Shift_JIS words: "redistribution", "not allowed".
        const std::string line = std::string("<<") + (kind ? kind : "") + "  \x8d\xc4\x94\x7a\x95\x7a " +
                                 (allowed ? "" : "\x95\x73\x89\xc2") + ">>\n";
        (void)plat::AppendToFile(CopyTrace().fPath, line);
    }
    return PDFFile_CopyBlocks(source, target, copy ? tova_true : tova_false, copy && !allowed ? 1 : 0);
}

int32_t PDFFile_Copy(const char* source, const char* destination, int32_t prohibited)
{
    if (!source || !destination)
        return kPDFFile_CannotOpen;
    const CopyTraceFile trace;
    if (!SameFile(source, destination))
        return CopyOfKind(source, destination, true, prohibited);
    char temporary[kPDFFile_PathBytes];
    if (!PDFFile_MakeTempName(source, temporary, sizeof temporary))
        return kPDFFile_NoTempCopy;
    // The temporary copy keeps the marker as it is, so it can stand in for the source, which is
    // not written to before this copy is complete.
    int32_t result = CopyOfKind(source, temporary, false, 0);
    if (result == kPDFFile_OK) {
        result = CopyOfKind(temporary, source, true, prohibited);
        // The source may be half written by now, so it is put back from the temporary copy; the
        // result still tells of the first failure.
        if (result != kPDFFile_OK && CanOpen(source)) {
            (void)plat::FileDelete(source);
            (void)CopyOfKind(temporary, source, false, 0);
        }
    } else {
        result = kPDFFile_NoTempCopy;
    }
    (void)plat::FileDelete(temporary);
    return result;
}

int32_t PDFFile_IsProhibited(const char* path, int32_t* outFlag)
{
    const std::optional<std::string> block = OpeningBlock(path);
    if (!block)
        return kPDFFile_CannotOpen;
    if (block->empty())
        return kPDFFile_Empty;
    if (outFlag)
        *outFlag = block->find(kMarker) != std::string::npos ? 1 : 0;
    return kPDFFile_OK;
}

// The length the file would have after PDFFile_Copy with this flag: a marked file of 1000 bytes
// gives 1000 less kPDFFile_MarkerBytes for prohibited 0, and 1000 for 1. An empty file counts as
// unmarked, since marked keeps its 0.
int64_t PDFFile_SizeForFlag(const char* path, int32_t prohibited)
{
    int32_t marked = 0;
    const int32_t read = PDFFile_IsProhibited(path, &marked);
    if (read == kPDFFile_CannotOpen)
        return -1;
    const int64_t length = plat::FileLength(path);
    if (length < 0)
        return -1;
    if (marked && !prohibited)
        return length - kPDFFile_MarkerBytes;
    if (!marked && prohibited)
        return length + kPDFFile_MarkerBytes;
    return length;
}

int32_t PDFFile_GetVersion(const char* path, char* out, int32_t size)
{
    const std::optional<std::string> block = OpeningBlock(path);
    if (!block)
        return kPDFFile_CannotOpen;
    // The header is looked for anywhere in the block, as a marker may stand before it; "%PDF-1.4"
    // and a line end give "1.4".
    const size_t header = block->find("%PDF-");
    if (header == std::string::npos)
        return kPDFFile_NotPDF;
    const size_t from = header + 5;
    // The version line ends at whichever line end comes first: a file of
    // LF lines may well hold a CR further on in its binary bytes.
    const size_t end = block->find_first_of("\r\n", from);
    if (end == std::string::npos)
        return kPDFFile_NotPDF;
    if (!out || size <= 0)
        return kPDFFile_OK;
    // A buffer too small for the version holds as much of it as fits.
    const size_t n = end - from < size_t(size) ? end - from : size_t(size) - 1;
    // A size of 3 takes 2 bytes of "1.4", giving "1.", and the zero goes into the third.
    std::memcpy(out, block->data() + from, n);
    out[n] = '\0';
    return kPDFFile_OK;
}

}  // namespace tova2
