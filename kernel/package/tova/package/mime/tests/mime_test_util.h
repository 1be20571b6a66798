// Test aids of the MIME library: feeding a parser in chunks, and a message
// written out as one canonical text so that two trees compare as strings.
#pragma once

#include <cstdint>
#include <string>

#include "package/tova/package/mime/tova_mime_nparser.h"

namespace mimetest {

enum class Feed {
    kPush,          // TMIMEBuffer pushes and steps
    kProgressData,  // the caller's own bytes
    kSource,        // source mode over the caller's growing bytes
};

using NewParserProc = TMIMEParser (*)(MIMEData* tree, uint32_t flags);
using ProgressDataProc = int32_t (*)(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                     int32_t* out_consumed);

struct ParseResult {
    int32_t fResult = 0;  // the last step's result
    int32_t fState = 0;
    TMIMEData fMessage{};  // detached; the caller deletes it
};

// Feeds `bytes` in chunks of `chunk` bytes (0: all at once; -1: random sizes
// from `seed`) and steps until the parse ends.
ParseResult Parse(MIMEData* tree, const std::string& bytes, Feed feed, int32_t chunk, uint32_t seed = 1,
                  NewParserProc make = TNmlMIMEParser_New, ProgressDataProc progress = TNmlMIMEParser_ProgressData,
                  uint32_t extra_flags = 0);

// Parts, headers with their charsets, parameters, bodies with codec and
// charset, one line each, nested by indentation.
std::string Dump(TMIMEData message);

// The structure and decoded leaf bodies as JSON, as the agreement script reads it.
std::string Json(TMIMEData message);

std::string ReadFile(const std::string& path);

}  // namespace mimetest
