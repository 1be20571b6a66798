// Function calls and closures.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function counter(step) {
    var c = 0;
    return function () { c += step; return c; };
}
function apply(f, x) { return f(x); }
var f = counter(3), t = 0;
for (var i = 0; i < 60000; i++) t = (t + f()) | 0;
var u = 0;
for (var j = 0; j < 30000; j++) u += apply(function (x) { return x * 2; }, j % 10);
var adders = [];
for (var k = 0; k < 100; k++) adders[k] = (function (n) { return function (x) { return x + n; }; })(k);
var v = 0;
for (var m = 0; m < 20000; m++) v += adders[m % 100](1);
fib(21) + ":" + t + ":" + u + ":" + v;
