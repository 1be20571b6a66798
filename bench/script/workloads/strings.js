// String building, joining, splitting and cutting.
var parts = [];
for (var i = 0; i < 20000; i++) parts[parts.length] = "item" + i;
var text = parts.join(",");
var back = text.split(",");
var total = 0;
for (var j = 0; j < back.length; j++) total += back[j].length + back[j].indexOf("1");
var t = "";
for (var k = 0; k < 8000; k++) t += String.fromCharCode(65 + k % 26);
var cut = 0;
for (var m = 0; m < 4000; m++) cut += t.substring(m, m + 5).charCodeAt(2) + t.slice(-3).length;
total + ":" + t.length + ":" + t.substring(100, 110) + ":" + cut + ":" + t.toLowerCase().lastIndexOf("z");
