/*
 * Runs a series of scripts against one opened page to see how the calls that insert, replace and
 * remove nodes answer when they are handed objects that are not nodes, or nodes that may not go
 * where the call would put them. The rows build on one another through global variables: the first
 * defines the helper c and the element d, and later ones use both, along with the fragments f and
 * f2 and the element x made on the way. Moving or dropping a row can therefore change what the
 * rows after it see.
 */
#include "tova/libwww/dom/tests/dom_script_page_support.h"
namespace {
using Scratch = DOMScriptPageTest;
TEST_F(Scratch, Hostile)
{
    // The tree is kept tiny so that d.firstChild is the paragraph and d.firstChild.firstChild its
    // text node, as long as no earlier row has moved them.
    Open("http://a.example/t.html", "<div id=d><p id=p>x</p></div>");
    // The helper c turns an outcome into text: 'u' for undefined, 'n' for null, 'ok' for another
    // value, and 'E' plus the exception's code, or its name when the code is missing or zero.
    // Appending f to x while x is inside f would close a loop, which the DOM reports as a
    // hierarchy error, code 3, hence "E3".
    const ScriptRow rows[] = {
        {"var d = document.getElementById('d'); function c(f) { try { var r = f(); return r === undefined ? 'u' : r === null ? 'n' : 'ok'; } catch (e) { return 'E' + (e.code || e.name); } }"
         "[c(function () { return d.appendChild(document); }), c(function () { return d.appendChild(window); }), c(function () { return d.appendChild(document.implementation); }),"
         " c(function () { return d.appendChild(d.attributes); }), c(function () { return d.appendChild(d.childNodes); }), c(function () { return d.appendChild(document.createEvent('Events')); }),"
         " c(function () { return d.appendChild(document.styleSheets); }), c(function () { return d.appendChild(navigator); }), c(function () { return d.appendChild(location); }),"
         " c(function () { return d.appendChild(new XMLHttpRequest()); }), c(function () { return d.appendChild(document.documentElement); }), c(function () { return d.insertBefore(document.body, null); })].join()", "x"},
        {"[c(function () { return d.replaceChild(document, d.firstChild); }), c(function () { return d.insertAdjacentElement('beforeEnd', document); }), c(function () { return document.insertBefore(d, document.documentElement); }),"
         " c(function () { return document.replaceChild(d, document.documentElement); }), c(function () { return d.removeChild(document); }), c(function () { return document.removeChild(document.body); }),"
         " c(function () { return document.documentElement.removeChild(document.body); }), c(function () { return document.documentElement.appendChild(document.createElement('body')); })].join()", "x"},
        {"document.body.tagName + document.body.childNodes.length + ',' + document.documentElement.childNodes.length", "x"},
        {"var f = document.createDocumentFragment(); var x = document.createElement('b'); f.appendChild(x); c(function () { return x.appendChild(f); })", "E3"},
        {"c(function () { return f.appendChild(f); }) + ',' + f.childNodes.length", "x"},
        {"var f2 = document.createDocumentFragment(); c(function () { return f.appendChild(f2); }) + c(function () { return f2.appendChild(f); }) + f2.childNodes.length", "x"},
        {"c(function () { return d.firstChild.firstChild.appendChild(document.createElement('i')); })", "x"},
        {"c(function () { return document.createComment('c').appendChild(document.createElement('i')); })", "x"},
        {"c(function () { return document.createElement('img').appendChild(document.createElement('i')); }) + c(function () { return document.createElement('br').appendChild(document.createTextNode('t')); })", "x"},
    };
    ExpectScripts(rows);
}
}
