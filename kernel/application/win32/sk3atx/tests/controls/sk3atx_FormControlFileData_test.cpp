// A native file control gives the bytes of the file the user chose, and only those.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "application/win32/sk3atx/controls/sk3atx_FormControl.h"
#include "controls_test_support.h"
#include "tova/libplate/pltypes.h"

namespace {

using controls::ui::ControlSetText;

int gUploadErrors = 0;

class FormControlFileData : public controls::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        host_.setUploadError = [](void*) { ++gUploadErrors; };
        gUploadErrors = 0;
    }
    std::string File(const std::string& bytes) { return files_.Make(bytes); }
    // The bytes the control gives for the upload, "<none>" when it gives none;
    // the number word must tell their count.
    static std::string Data(TNativeControl* c)
    {
        TNativeValue v{};
        v.property = PWS_ATTR_FILE_DATA;
        v.number = -7;
        if (!NativeControl_GetValue(c, &v)) return v.outText ? "<text without an answer>" : "<none>";
        EXPECT_EQ(v.number, v.outLength);
        std::string s(v.outText, static_cast<size_t>(v.outLength));
        tova_std_memory_free(v.outText);
        return s;
    }
    controls::TempFiles files_;
};

// The chosen file's bytes come whole, NULs included, and an empty file gives
// none of them but still an answer; a file that is gone, one over the upload
// limit, or no choice gives no answer and the glue hears of the failed upload;
// a page's value never chooses the file; other kinds of control give nothing.
TEST_F(FormControlFileData, TheControlGivesTheChosenFilesBytes)
{
    const std::string bytes = std::string("\x89PNG\0\x01", 6) + std::string(5000, 'p');
    struct Row {
        const char* name;
        std::string path;
        std::string data;
        int uploadErrors;
    } rows[] = {
        {"a chosen file", File(bytes), bytes, 0},
        {"an empty file", File(""), "", 0},
        {"a file over the limit", File(std::string(size_t(kFileInput_MaxUpload) + 1, 'x')), "<none>", 1},
        {"a file that is gone", "/nonexistent/chosen.png", "<none>", 1},
        {"nothing chosen", "", "<none>", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TNativeControl* file = Make(NativeControlType::File);
        ASSERT_NE(file, nullptr);
        (void)ControlSetText(file->edit, row.path);
        gUploadErrors = 0;
        EXPECT_EQ(Data(file), row.data);
        EXPECT_EQ(gUploadErrors, row.uploadErrors);
    }
    TNativeControl* file = Make(NativeControlType::File);
    TNativeValue preset{};
    const std::string page = File("not chosen");
    preset.property = PWS_ATTR_VALUE;
    preset.text = page.c_str();
    preset.textLength = static_cast<int32_t>(page.size());
    (void)NativeControl_SetValue(file, &preset);
    preset.property = PWS_ATTR_PATH;
    (void)NativeControl_SetValue(file, &preset);
    EXPECT_EQ(Data(file), "<none>") << "a path from the page";
    EXPECT_EQ(Data(Make(NativeControlType::Text)), "<none>");
}

}  // namespace
