// Read by LeakSanitizer when the tests run under it; an ordinary function otherwise. The
// Hyphen library loses some bytes of every dictionary it loads (908 for German) and fontconfig
// keeps records of its configuration for the life of the process: the leak checker is told to
// ignore those, and only those.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libhyphen.so\nleak:libfontconfig.so\n";
}
