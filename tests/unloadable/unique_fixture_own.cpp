// A module that is the first to define a 'one per process' symbol: an
// exported inline variable of its own, which the compiler makes unique in
// the process.
__attribute__((visibility("default"))) inline int gOwnCounter = 0;

extern "C" __attribute__((visibility("default"))) int own_counter_bump() { return ++gOwnCounter; }
