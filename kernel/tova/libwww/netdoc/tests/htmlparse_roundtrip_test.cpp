// The test pages written back as HTML and parsed again give the same tree.
#include <dirent.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "htmlparse_support.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

std::vector<std::string> Pages()
{
    std::vector<std::string> pages;
    if (DIR* dir = opendir(NX_TEST_PAGES_DIR)) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0)
                pages.push_back(name);
        }
        closedir(dir);
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::string Read(const std::string& name)
{
    std::ifstream in(std::string(NX_TEST_PAGES_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class HTMLRoundTrip : public TovaTankTest {};

TEST_F(HTMLRoundTrip, TestPagesWrittenAndParsedAgainGiveTheSameTree)
{
    const std::vector<std::string> pages = Pages();
    ASSERT_GT(pages.size(), 20u);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        std::vector<std::string> dumps;
        HTMLParseHarness first;
        HTMLParseOptions options;
        // The tree as the markup gives it: a page's scripts would write
        // their text again into the written page.
        options.fScriptStep = [](TPageScriptContext*, TPageThread* thread, int32_t*) { thread->fDone = tova_true; };
        ASSERT_TRUE(first.Parse(Read(page), options));
        TPageOutline* outline = &first.Doc()->fOutline;
        const tova_pix root = TPageOutline_Root(outline);
        TString out = tova_vhandle_nil;
        ASSERT_EQ(TPageOutline_WriteHTML(outline, root, root, 0, &out), TOVA_E_OK);
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(out));
        const std::string written(text, size_t(TString_Length(out)));
        tova_std_vhandle_unlock(out);
        tova_std_vhandle_free(out);
        // The written text is in the tree's character set.
        options.fCharSet = outline->fArchCharSet;
        HTMLParseHarness second;
        ASSERT_TRUE(second.Parse(written, options));
        EXPECT_EQ(second.Dump(), first.Dump()) << written;
    }
}

}  // namespace
