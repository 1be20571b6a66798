/*---
description: a loop that the engine's loop guard ends
---*/
while (true) {}
