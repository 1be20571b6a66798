function m(a, b) { return arguments; }
var x = m(1, 2), s = 0;
for (var i = 0; i < 40; ++i) s += x[0] + x[1];
x[0] = s;
while (true) { x[1] = x[0]; }
