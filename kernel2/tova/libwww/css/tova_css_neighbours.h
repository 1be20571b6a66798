// The element style record's constants and tuple layout, which the style
// sheets fill, and the names their dumps print.
#pragma once

#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/layout/tova_style_names.h"
