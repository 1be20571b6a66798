// The file peers for test programs that link no host layer: kernel paths are
// taken as POSIX paths as they stand; the count of open files lets a test see
// that every file it caused to be opened was closed.
#pragma once

namespace TovaTestFiles {
int OpenFiles();
}  // namespace TovaTestFiles
