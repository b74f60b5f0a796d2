// Linked into every program of the sanitizer build (make test-sanitize): how AddressSanitizer,
// LeakSanitizer and UndefinedBehaviorSanitizer report. Every report ends the process with exit
// code 86, which no test expects, so a report in a child process fails its test too (the
// end-to-end driver runs the real program with an empty environment and shows its standard
// error). AddressSanitizer and LeakSanitizer also write each report to a file under the build's
// report folder, which make test-sanitize checks; g++'s separate UBSan runtime keeps to stderr.
#ifndef QXM_SANITIZER_REPORTS
#error "QXM_SANITIZER_REPORTS names the folder the reports go to"
#endif

namespace {
constexpr const char kCommon[] =
    "log_path=" QXM_SANITIZER_REPORTS
    "/report:exitcode=86:print_summary=1:print_suppressions=0";
}

extern "C" {
const char* __asan_default_options() { return kCommon; }
const char* __ubsan_default_options() { return "log_path=" QXM_SANITIZER_REPORTS
                                               "/report:exitcode=86:print_stacktrace=1"; }
const char* __lsan_default_options() { return kCommon; }
// Leaks of system libraries the program does not own: D-Bus keeps a buffer for the process's
// life once SDL has asked it about the desktop.
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
}
