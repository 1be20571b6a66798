// The communication log as the command line reads it.
#include <gtest/gtest.h>

#include "app/dialogs/log_store.h"

namespace {

TEST(LogStore, AFailedLoadIsFoundByItsLineInEitherLanguage)
{
    // The Japanese literal is cut after some escapes because a hex escape takes in as many hex
    // digits as follow: "\x83e" would be read as one number.
    struct Row {
        const char* name;
        const char* text;
        bool failed;
    } rows[] = {
        {"english", "GET http://a/\r\nContent load error.\r\n", true},
        {"japanese", "\x83R\x83\x93\x83" "e\x83\x93\x83" "c\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8"
                     "\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\n", true},
        {"a loaded page", "GET http://a/\r\nHTTP/1.0 200 OK\r\n", false},
        {"the words inside a longer line", "Content load error. (retried)\n", false},
    };
    // The message must fill its whole line, with CR LF or a bare LF at its end.
    for (const Row& row : rows) {
        sk3::CHTTPLogStore store;
        store.AddLogText(row.text);
        EXPECT_EQ(store.HasContentLoadError(), row.failed) << row.name;
    }
}

}  // namespace
