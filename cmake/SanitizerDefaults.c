/* What the sanitizers are told by every sanitized program of the build, before the shell's LSAN_OPTIONS. */

/* glibc's newlocale keeps the list it makes of LOCPATH's folders (__argz_add_sep) and never frees it. Libraries the
   platform layer links call newlocale in their constructors (p11-kit, through libcurl), so in a shell that names a
   LOCPATH, as a developer's does to try a locale built with localedef, every program would end with that report. */
const char* __lsan_default_suppressions(void);
const char* __lsan_default_suppressions(void) {
    return "leak:__argz_add_sep\n";
}

/* Nor does a program list the suppressions it used as it ends: the tools' tests compare their standard error. */
const char* __lsan_default_options(void);
const char* __lsan_default_options(void) {
    return "print_suppressions=0";
}
