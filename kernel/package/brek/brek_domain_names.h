// Operator extensions: the public domain names the operator's handsets know.
#pragma once

#include <cstdint>

struct TBrowser;

// Adds the operator's public domain names to the browser's table, so that a
// cookie's Domain attribute and a script's document domain cannot widen to a
// name under which anybody may register. The first failing addition's result
// (-6 without memory), else 0.
int32_t BrekOperator_AddPublicDomainNames(TBrowser* browser);
