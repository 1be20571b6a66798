// Host layer: the browser client's rows of the host text table.
#include "application/win32/client/kernelclient_texts.h"

#include "kernel/application/win32/sk3atx/texts/sk3atx_UITextTable.h"

namespace tova2 {
namespace {

struct TRowOfFirstLine {
    int32_t fRow;
    int32_t fFirstLineNumber;
};

// The second line's row and the number of the same text in the first line's table.
constexpr TRowOfFirstLine kRows[] = {
    {29, 29}, {30, 30}, {31, 32}, {46, 56}, {47, 57}, {49, 59}, {50, 60},  {51, 61},  {52, 62},
    {53, 63}, {54, 64}, {55, 65}, {56, 66}, {58, 68}, {59, 69}, {62, 72},  {63, 73},  {64, 74},
    {65, 75}, {68, 78}, {69, 79}, {71, 81}, {80, 90}, {81, 91}, {82, 92},  {83, 93},  {84, 94},
    {85, 95}, {86, 96}, {87, 97}, {89, 99}, {90, 100}, {91, 101},
};

}  // namespace

const char* KernelHostCore_TextRow(int32_t index, int32_t english)
{
    for (const TRowOfFirstLine& row : kRows) {
        if (row.fRow != index)
            continue;
        for (const TUITextEntry& entry : kUITexts)
            if (entry.fNumber == row.fFirstLineNumber)
                return english ? entry.fEnglish : entry.fJapanese;
    }
    return "";
}

}  // namespace tova2
