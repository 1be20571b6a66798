// Object and array property access.
var objs = [];
for (var i = 0; i < 2000; i++) objs[i] = {x: i, y: i * 2, name: "n" + i};
var sum = 0;
for (var r = 0; r < 20; r++) {
    for (var j = 0; j < objs.length; j++) {
        var o = objs[j];
        sum = (sum + o.x + o.y + o.name.length) | 0;
        o.x = o.y - o.x;
        o["z" + (j % 4)] = r;
    }
}
var arr = [];
for (var k = 0; k < 30000; k++) arr[k] = k * 3;
var a = 0;
for (var q = 0; q < arr.length; q++) a = (a + arr[q] - arr[arr.length - 1 - q]) | 0;
var keys = 0;
for (var p in objs[5]) keys++;
sum + ":" + a + ":" + arr.length + ":" + keys;
