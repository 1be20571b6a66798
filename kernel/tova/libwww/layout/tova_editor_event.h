// The layout editor's part in the default actions of page events.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageEditor;
struct TPageDepot;

// The layout element of the control that a LABEL listener's label names by
// id, looked up in the pane's document; nil when no element has the id or
// it has no layout element.
tova_pix TPageEditor_LabelControl(TPageEditor* editor, TPageDepot* depot, tova_pix label);
