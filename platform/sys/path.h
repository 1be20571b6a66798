// The system's path texts mapped to this machine's file system, and the special folders.
//
// The system speaks of Windows paths ("C:\dir\file", "dir/file") and of the
// kernel form ("/C|/dir/file"), in the ANSI code page. Here:
//   - either separator, '\' or '/', is accepted; a CP932 trail byte 0x5C is a
//     character, never a separator (names are converted before splitting);
//   - "X:" or "/X|" at the start names the root of drive X. C: is "/";
//     every other letter is the folder DriveFolder(letter);
//   - a path that starts with one separator and no drive is on drive C:;
//   - anything else is relative to the current folder;
//   - the system folder (SystemFolder(), "C:\Windows\System32") maps its
//     "drivers\etc" folder to /etc, so that the hosts file the system reads as
//     "<system folder>\drivers\etc\hosts" is this machine's /etc/hosts.
//     Nothing else under the system folder is mapped.
// Names are not case-folded: this file system is case-sensitive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The native (UTF-8) path for a system path text. Nothing when the text is
// empty or its bytes are not valid CP932.
[[nodiscard]] std::optional<std::string> NativePath(std::string_view systemPath);

// The system path text ("C:\dir\file", in CP932) for a native UTF-8 path:
// the inverse of NativePath for absolute paths, so that a folder found here
// can be handed to code that appends "\name" to it. A path below a drive
// folder becomes "X:\...", /etc becomes the system folder's "drivers\etc".
// Relative paths keep their place with '\' separators. Nothing when a name
// cannot be written in CP932.
[[nodiscard]] std::optional<std::string> SystemPathFromNative(std::string_view nativePath);

// The system folder as the system names it: "C:\Windows\System32" (no
// trailing separator). The main program's "&System&" expands to this plus "\".
[[nodiscard]] std::string SystemFolder();

// The native folder that holds drive `letter` (A-Z, either case): "/" for C,
// else "<user data>/nexasim/drives/<LETTER>". Empty for a non-letter.
[[nodiscard]] std::string DriveFolder(char letter);

// Folders of the user, native UTF-8 paths without a trailing '/'.
enum class SpecialFolder {
    UserData,   // $XDG_DATA_HOME or ~/.local/share
    Config,     // $XDG_CONFIG_HOME or ~/.config
    Documents,  // $XDG_DOCUMENTS_DIR or ~/Documents
    Temp,       // $TMPDIR or /tmp
};
[[nodiscard]] std::string SpecialFolderPath(SpecialFolder folder);

// This user's private folder for cross-process objects (named mutexes,
// shared memory): $XDG_RUNTIME_DIR/nexasim, or /tmp/nexasim-<uid> when there
// is no runtime folder. Created (mode 0700) on first use; empty when it
// cannot be created or is not a folder owned by this user.
[[nodiscard]] std::string RuntimeFolder();

}  // namespace plat
