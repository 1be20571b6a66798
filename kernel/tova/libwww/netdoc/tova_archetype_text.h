// Texts of the page made the set the page keeps its texts in.
#pragma once

#include <cstdint>

// Room on the stack for the converted texts of most pages; longer ones take a
// block of the tank.
constexpr int32_t TOVA_ARCHETYPE_STACK_BYTES = 512;
// A text kept in `source`'s set made `arch`'s into `stack` of
// TOVA_ARCHETYPE_STACK_BYTES when it fits, else into a block of the tank the
// caller frees (`out_block`); the text is left as it is when the sets agree.
// False when memory ran out or the text cannot be converted.
bool ContentParser_ConvertText(int32_t arch, int32_t source, const char** io_text, int32_t* io_length, char* stack,
                               char** out_block);
