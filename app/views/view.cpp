// The browser view of the main program.
#include "app/views/view.h"

#include "platform/ui/ui.h"

namespace sk3 {

CSK3StdView::CSK3StdView() { background = plat::ui::SystemColor(plat::ui::SysColor::ButtonFace); }

}  // namespace sk3
