#include "tova/libwww/browser/tova_browser_history.h"
