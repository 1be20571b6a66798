/*---
description: an expected error that never comes
negative:
  phase: runtime
  type: TypeError
---*/
var x = 1;
