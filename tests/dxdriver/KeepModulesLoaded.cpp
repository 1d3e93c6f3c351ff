// Shared objects stay loaded for the life of the display test's process. SDL's window loads Mesa's GL driver
// and unloads it again while the driver's data still points at blocks it allocated; unloaded, those blocks
// would be reported as leaks of an unknown module. Kept loaded, they stay reachable through the driver.
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}
