/*---
description: an assertion that does not hold
---*/
assertTrue(1 === 2, "one is not two");
