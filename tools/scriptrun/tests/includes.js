/*---
description: a harness file named by the front matter runs before the test
includes: [twice.js]
---*/
assertTrue(twice(2) === 4, "twice.js was included");
