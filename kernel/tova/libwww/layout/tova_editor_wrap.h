// Line wrapping: what the layout tree asks of it before it moves a paragraph's items.
//
// Least form: line wrapping is not built yet; releasing a paragraph's lines
// discards whatever lines its line root holds and marks it unwrapped.
#pragma once

#include "tova/libwww/layout/tova_editor.h"

void TPageEditor_ReleaseParagraphLines(TPageEditor* editor, tova_pix paragraph, int32_t mode);
