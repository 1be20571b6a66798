// Test aids of the MIME library: feeding a parser in chunks, a message
// written out as one canonical text so that two trees compare as strings,
// and fixtures holding a MIME tree and a message with its root part.
#pragma once

#include <cstdint>
#include <string>

#include "package/tova/package/mime/tova_mime_asm.h"
#include "package/tova/package/mime/tova_mime_lib.h"
#include "package/tova/package/mime/tova_mime_nparser.h"
#include "tova/libtova/testing/tova_testing.h"

namespace mimetest {

class MimeTreeTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(MIMEData_Initialize(&tree));
    }
    void TearDown() override
    {
        MIMEData_Finalize(&tree);
        TovaTankTest::TearDown();
    }
    MIMEData tree{};
};

// A message of the tree with its root part; `top` holds the root's parts.
class MimeMessageTest : public MimeTreeTest {
protected:
    void SetUp() override
    {
        MimeTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        data = MIMEData_New(&tree);
        ASSERT_TRUE(data);
        ASSERT_TRUE(TMIMEData_AddRoot(data));
        TMIMEData_GetMIMEParts(data, &top);
    }
    void TearDown() override
    {
        TMIMEData_Delete(data);
        MimeTreeTest::TearDown();
    }
    TMIMEData data{};
    TMIMEParts top{};
};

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
