// The markup benches' long tokens: a document of one token of about the given
// size between small ones, of each kind a page may hold a long one of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum LongToken : int64_t { kLongText, kLongLine, kLongAttribute, kLongAttributes, kLongComment, kLongScript, kLongTokens };
inline constexpr const char* kLongTokenNames[kLongTokens] = {"text",       "line",    "attribute",
                                                             "attributes", "comment", "script"};

// The token alone, with the markup that opens and closes it.
inline std::string LongTokenMarkup(LongToken kind, size_t bytes)
{
    struct Shape {
        const char* fOpen;
        const char* fRepeat;  // nil: numbered attributes
        const char* fClose;
    };
    // A script of a type no engine runs, so that only its parse is timed.
    constexpr Shape kShapes[kLongTokens] = {
        {"<p>", "Words of a long paragraph, with a line break now and then.\n", "</p>"},
        {"<p>", "words of one long line ", "</p>"},
        {"<a href=\"", "/a/long/path/of/a/link?with=query&and=more;", "\">x</a>"},
        {"<div", nullptr, ">x</div>"},
        {"<!--", " a comment -- with dashes <and> markup inside\n", "-->"},
        {"<script type=\"text/x-none\">", "if (a < b && c > d) { document.title = \"</p>\"; }\n", "</script>"},
    };
    const Shape& shape = kShapes[kind];
    std::string body;
    body.reserve(bytes + 64);
    for (int i = 0; body.size() < bytes; ++i)
        body += shape.fRepeat ? std::string(shape.fRepeat)
                              : " data-" + std::to_string(i) + "=\"" + std::to_string(i * 7) + "\"";
    return shape.fOpen + body + shape.fClose;
}
