// Folders of the desktop for the main program: documents, application data, the system folder, folder trees.
//
// These dialog-subsystem services over this machine's folders (system path
// texts, no trailing backslash):
//   documents         the user's documents folder (XDG_DOCUMENTS_DIR, the
//                     user-dirs file, else ~/Documents);
//   application data  $XDG_CONFIG_HOME (else ~/.config);
//   system folder     the installation's "system" folder, which holds a
//                     drivers\etc\hosts seeded from this machine's /etc/hosts
//                     on first use, so that "&System&drivers\etc\hosts"
//                     leads to a hosts file the user may edit (none for
//                     an installation under a folder the system cannot
//                     name).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sk3 {

// Shell special-folder identifiers.
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_SYSTEM = 0x0025;

// The folder of an identifier; empty for one this machine has no folder for.
[[nodiscard]] std::string GetSpecialFolderPath(int csidl);
[[nodiscard]] std::string GetMyDocumentsFolder();
[[nodiscard]] std::string GetAppDataFolder();
[[nodiscard]] std::string GetSystemFolder();

// `name` below `folder`, or empty when the folder is empty: a user folder
// whose name the system cannot write has no path, and a name joined to no
// folder would be a file at the root of the drive, outside the user's folders.
[[nodiscard]] std::string PathBelow(std::string_view folder, std::string_view name);

// The user's documents and application-data folders whose names cannot be
// written in the system's code page (a home folder named with letters
// outside it), as shown to the user, one a line; empty when both can be
// named.
[[nodiscard]] std::string UnnamedUserFolders();

// Tells the user, once, what is not kept while UnnamedUserFolders() is not
// empty and how to give the program folders it can name.
void ReportUnnamedUserFolders();

// Creates every missing folder of the path, from the top down; true when
// the whole path exists afterwards.
bool CreateFolderTree(std::string_view path);

// Replaces a file's content through `write`, which writes a whole file at the
// path it is given: the content goes beside the file first and then takes its
// place, so a write that breaks off (a full disk) leaves the file as it was.
// When the path is a link, the file it names is replaced and the link stays.
// True when the file holds the new content.
bool ReplaceFile(std::string_view path, const std::function<bool(const std::string&)>& write);

// Renames a file that is there but could not be read to its name with
// ".damaged" added, so that the write after it does not lose what the user
// had in it; logged. False when it could not be moved (nothing should be
// written over it then).
bool KeepDamagedFile(std::string_view path);

// The installation's system folder is this folder below the program's folder.
inline constexpr std::string_view kSystemFolderName = "system";

}  // namespace sk3
