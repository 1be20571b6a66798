// A library that only carries a version record (2.10.0.0), for the tests of the version macros.
#include "common/version_record.h"

namespace {
constexpr TNxVersionString kStrings[] = {{"OriginalFilename", "fixture.dll"}};
constexpr TNxVersionDescription kVersion = {{2, 10, 0, 0}, {2, 10, 0, 0}, true, 0x0409, 1252, kStrings, 1};
NX_VERSION_RECORD(kVersion);
}  // namespace
