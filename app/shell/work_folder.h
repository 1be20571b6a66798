// The work folder: a folder for temporary files in the user's documents folder, there while the main frame is shown.
#pragma once

#include <string>
#include <string_view>

namespace sk3 {

// "<documents>\TVXnxHTLMSimTmp".
[[nodiscard]] std::string GetWorkFolderPath();
// Creates the folder and every missing one above it; the result of the last
// creation tried (false when nothing had to be made or it failed).
bool CreateWorkFolder(std::string_view path);
// Deletes the folder with everything in it; true when the folder itself went.
bool DeleteWorkFolder(std::string_view path);
// The name a download is saved under in the work folder: only the base name
// of what the server suggests, never a path that leads out of it
// ("download" when nothing is left). The text ends at a zero byte.
[[nodiscard]] std::string DownloadFileName(std::string_view suggested);

}  // namespace sk3
