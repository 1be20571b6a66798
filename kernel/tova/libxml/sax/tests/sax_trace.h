// A SAX event recorder: every event of a parse as one line of text.
#pragma once

#include <string>

#include "tova/libxml/sax/tova_sax.h"

struct SaxTrace {
    std::string fEvents;
    std::string fError;  // the last fatal error's identifier, without the common prefix
    int32_t fLine = 0;
    int32_t fColumn = 0;
    int32_t fResult = 0;  // the last step result
    int32_t fFatalAnswer = 0;  // what the error handler answers a fatal error with
};

struct SaxOptions {
    bool fIgnoreGrammerError = false;
    bool fPermitInvalidReference = false;
    int32_t fCharSet = 32;  // UTF-8
    // Each piece in a new block of exactly the bytes so far, so that a read
    // past them is caught by the sanitizers.
    bool fFreshBuffers = false;
    int32_t fFatalAnswer = 0;
    TXMLReaderCallbacks* fCallbacks = nullptr;
};

// A fatal error's identifier without the common prefix of the XML reader's.
inline std::string SaxErrorId(const TSAXParseException* e)
{
    std::string id = e && e->fMessage ? static_cast<const char*>(tova_std_vhandle_lock(e->fMessage)) : "";
    if (e && e->fMessage)
        tova_std_vhandle_unlock(e->fMessage);
    const std::string prefix = TOVA_SAX_EXCEPTION "xml/";
    return id.rfind(prefix, 0) == 0 ? id.substr(prefix.size()) : id;
}

// Parses the text whole (piece 0) or in pieces of `piece` bytes.
SaxTrace SaxParse(const std::string& text, int32_t piece = 0, const SaxOptions& options = {});
