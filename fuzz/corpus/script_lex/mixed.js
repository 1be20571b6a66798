/* mixed */ var s = "a\u3042\x41\101" + x / 2; r = /a+[/]b/g;
010 0x1f .5e3 <!-- c
/* x
*/ a++ / b