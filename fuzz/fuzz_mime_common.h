// Fuzz targets of the MIME library: what both share.
#pragma once

#include <cstdint>
#include <string>

#include "package/tova/package/mime/tova_mime_nparser.h"

// Parses `bytes` with the parser `make` makes, fed as `chunks` gives the
// sizes (nil: whole), and returns the dump of the tree, or "error N".
std::string FuzzMimeParse(MIMEData* tree, const std::string& bytes, bool source, bool operator_grammar,
                          const uint8_t* chunks, size_t chunk_count);
