function f(a, b) { try { return arguments.length + a } finally { b = 1 } }
var o = {valueOf: function () { return 2 }, m: function () { return this }};
with (o) { for (var k in o) f(k, o * 3); }
Function('x', 'return x')(1) + f.call(o, 1) + f.apply(null, [1]);
while (true) { o.m(); }
