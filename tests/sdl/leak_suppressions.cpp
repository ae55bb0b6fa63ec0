// SDL connects to the session bus (screen saver, input methods) and libdbus keeps a buffer for
// the life of the process; that one allocation is not ours to free. LeakSanitizer reads this list
// when the tests are built with sanitizers; otherwise nothing calls it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
