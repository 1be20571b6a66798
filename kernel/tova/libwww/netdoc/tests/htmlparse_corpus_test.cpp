// HTML parser over outside inputs: every input of the html5lib corpus (its
// tokenizer and encoding tests), as HTML and as XHTML, fed whole and one byte
// at a time, parses to the same tree. Without the corpus the test is skipped.
#include <gtest/gtest.h>

#include <filesystem>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_html5lib_inputs.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

std::filesystem::path CorpusDir() { return std::filesystem::path(TOVA_TEST_CORPUS_DIR) / "html5lib-tests"; }

std::vector<std::string> CorpusInputs()
{
    std::vector<std::string> inputs;
    const std::filesystem::path dir = CorpusDir();
    for (const auto& file : tova_html5lib::CorpusFiles(dir / "tokenizer", ".test")) {
        std::vector<std::string> found;
        EXPECT_TRUE(tova_html5lib::InputCollector(tova_html5lib::ReadFile(file)).Collect(&found)) << file;
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    for (const auto& file : tova_html5lib::CorpusFiles(dir / "encoding", ".dat")) {
        const auto found = tova_html5lib::DataSections(tova_html5lib::ReadFile(file));
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    return inputs;
}

class HTMLCorpusTest : public TovaTankTest {};

TEST_F(HTMLCorpusTest, WholeAndByteAtATimeGiveTheSameTree)
{
    const std::vector<std::string> inputs = CorpusInputs();
    TOVA_SKIP_WITHOUT_DATA(inputs.empty(), CorpusDir());
    HTMLParseHarness page;
    for (const std::string& input : inputs) {
        for (const int32_t type : {TOVA_MIMEID_TEXT_HTML, TOVA_MIMEID_XHTML}) {
            SCOPED_TRACE(input);
            SCOPED_TRACE(type);
            HTMLParseOptions options;
            options.fType = type;
            options.fCharSet = TOVA_CHARSET_UTF_8;
            ASSERT_TRUE(page.Parse(input, options));
            const std::string whole = page.Dump();
            options.fPiece = 1;
            ASSERT_TRUE(page.Parse(input, options));
            ASSERT_EQ(page.Dump(), whole);
        }
    }
    page.Clear();
    RecordProperty("inputs", int(inputs.size()));
}

}  // namespace
