// The browser view of the main program: the client area of the main frame.
#pragma once

#include "platform/ui/document.h"

namespace sk3 {

class CSK3StdView : public plat::ui::View {
public:
    CSK3StdView();
};

class CSK3CNTView : public CSK3StdView {};

}  // namespace sk3
