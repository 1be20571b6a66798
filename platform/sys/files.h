// Files named by the system's path texts (see path.h for the mapping).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// A platform file handle: a 32-bit value, kNoFile when there is none.
using FileHandle = int32_t;
inline constexpr FileHandle kNoFile = -1;

enum class FileAccess : uint32_t { Read = 1, Write = 2, ReadWrite = 3 };

// What to do about an existing or missing file.
enum class FileCreation {
    OpenExisting,      // fail when missing
    OpenAlways,        // create when missing
    TruncateExisting,  // cut to length 0; fail when missing
    CreateAlways,      // new empty file, replacing any existing one
    CreateNew,         // new file; fail when one exists
};

// Whom else the file admits while this handle is open. The rule binds every
// opener that goes through these functions (in this process or any other);
// programs outside the system are not held to it.
//   Read: other openers that also share reading may read at the same time.
//   None: no other opener at all.
enum class FileShare { None, Read };

enum class SeekOrigin { Begin, Current, End };

// Opens a file; kNoFile on failure (missing file, sharing conflict, a path
// that does not map). Handles are not inherited by child processes.
[[nodiscard]] FileHandle FileOpen(std::string_view path, FileAccess access, FileCreation creation,
                                  FileShare share = FileShare::None);
// True when the handle was open and is now closed.
bool FileClose(FileHandle file);
// Bytes read (0 at end of file) or -1. Reads until `count` or end of file.
[[nodiscard]] int64_t FileRead(FileHandle file, void* buffer, size_t count);
// Bytes written or -1. Writes all of `count` unless the system fails.
[[nodiscard]] int64_t FileWrite(FileHandle file, const void* data, size_t count);
// The new position from the beginning, or -1 (also for a position before 0).
int64_t FileSeek(FileHandle file, int64_t offset, SeekOrigin origin);
// The size of an open file, or -1.
[[nodiscard]] int64_t FileSize(FileHandle file);
// True when the last file call of this thread that failed did so because
// the disk (or the user's quota) was full.
[[nodiscard]] bool FileFailedForSpace();

// True when the file was deleted. Folders are not deleted here.
bool FileDelete(std::string_view path);
// True when the file now has the new name; a file of that name is replaced
// in one step, so a reader sees the old one or the new one, never a mix.
// False, with nothing changed, when the new name is a device, pipe, link or
// folder.
bool FileRename(std::string_view from, std::string_view to);
// True when the path names an existing file or folder.
[[nodiscard]] bool FileExists(std::string_view path);
// True when the path names an existing folder.
[[nodiscard]] bool FolderExists(std::string_view path);
// The size of the ordinary file the path names; -1 when it is missing or
// not an ordinary file (a folder, a device).
[[nodiscard]] int64_t FileLength(std::string_view path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(std::string_view path);

// The whole content of a file, or nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadWholeFile(std::string_view path);
// Replaces the file's content; true when all of it was written.
bool WriteWholeFile(std::string_view path, std::string_view content);
// Adds the content at the end of the file, made when missing; true when all
// of it was written.
bool AppendToFile(std::string_view path, std::string_view content);

// Makes a new empty file that only this user may read or write, under a
// name nobody can foresee, in this user's private folder (RuntimeFolder()):
// `prefix` and six chosen characters. Its system path, or nothing when no
// file could be made.
[[nodiscard]] std::optional<std::string> CreatePrivateTempFile(std::string_view prefix);

// An open file that closes itself.
class File {
public:
    File() = default;
    explicit File(FileHandle handle) : handle_(handle) {}
    ~File() { close(); }
    File(File&& other) noexcept : handle_(other.release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] bool open(std::string_view path, FileAccess access, FileCreation creation,
                            FileShare share = FileShare::None);
    void close();
    [[nodiscard]] bool isOpen() const { return handle_ != kNoFile; }
    [[nodiscard]] FileHandle handle() const { return handle_; }
    // Gives up ownership of the handle.
    FileHandle release();

private:
    FileHandle handle_ = kNoFile;
};

}  // namespace plat
