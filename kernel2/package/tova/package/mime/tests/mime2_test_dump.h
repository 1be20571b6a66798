// Test help: a MIME tree as text, and parsing a text into one.
#pragma once

#include <string>

#include "package/tova/package/mime/tova_mime_lib.h"
#include "package/tova/package/mime/tova_mime_nparser.h"

namespace tova2 {

// One line per node, two spaces of indent per level:
//   part
//     Name: value [tag]        (tokens as {registry,index})
//       ;name=value [tag]
//     body cs=C enc=E "bytes"  (bytes with \r \n escaped)
std::string MimeDump(TMIMEData data);

struct MimeParse {
    int32_t result = 0;  // the last progress answer
    int32_t state = 0;
    std::string dump;    // empty when the parser kept no data
};

// Parses `text` with the standard classes (or those of `cls`). `step` 0 gives
// the whole text at once; n > 0 gives it n bytes more per progress call that
// asks for input.
MimeParse MimeParseText(MIMEData* tree, const std::string& text, uint32_t options, size_t step,
                        const TMIMEParserClass* cls = nullptr);

}  // namespace tova2
