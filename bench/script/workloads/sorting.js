// Sorting numbers with a comparator and strings by default.
var seed = 12345;
function next() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; }
var nums = [];
for (var i = 0; i < 3000; i++) nums[i] = next() % 100000;
nums.sort(function (a, b) { return a - b; });
var words = [];
for (var j = 0; j < 3000; j++) words[j] = "w" + (next() % 50000);
words.sort();
var ordered = 0;
for (var k = 1; k < nums.length; k++) if (nums[k - 1] <= nums[k]) ordered++;
nums[0] + ":" + nums[1500] + ":" + nums[2999] + ":" + ordered + ":" + words[0] + ":" + words[2999];
