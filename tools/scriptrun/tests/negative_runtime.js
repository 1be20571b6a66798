/*---
description: a ReferenceError expected while running
negative:
  phase: runtime
  type: ReferenceError
---*/
nowhere;
