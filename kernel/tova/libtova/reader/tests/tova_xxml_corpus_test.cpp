// Markup tokenizer over outside inputs: every input of the tokenizer corpus, fed
// whole and one byte at a time, in both dialects, gives the same tokens.
//
// The corpus's expected tokens belong to another tokenizer and are not used;
// only its inputs are. Without the corpus the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader_test_support.h"
#include "tova/libtova/testing/tova_html5lib_inputs.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using tova_html5lib::InputCollector;

TEST(XXMLTokenizerCorpus, WholeAndByteAtATimeAgree)
{
    const auto files = tova_html5lib::CorpusFiles(
        std::filesystem::path(TOVA_TEST_CORPUS_DIR) / "html5lib-tests" / "tokenizer", ".test");
    TOVA_SKIP_WITHOUT_DATA(files.empty(), TOVA_TEST_CORPUS_DIR);
    size_t inputs = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> found;
        ASSERT_TRUE(InputCollector(text.str()).Collect(&found)) << "malformed JSON";
        ASSERT_FALSE(found.empty());
        for (const std::string& input : found) {
            for (const Markup mode : {Markup::Html, Markup::Xml}) {
                TokenizeOptions options;
                options.fMode = mode;
                if (!ExpectFeedsAgree(input, options)) {
                    ADD_FAILURE() << (mode == Markup::Html ? "HTML" : "XML") << " input: " << input;
                    return;  // one clear report is enough
                }
            }
        }
        inputs += found.size();
    }
    RecordProperty("inputs", int(inputs));
}

}  // namespace
