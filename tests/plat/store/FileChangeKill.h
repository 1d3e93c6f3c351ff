// A kill at any change a process makes on the disk, for the key store's crash sweeps: every file SQLite creates,
// writes, cuts, writes through or removes through its file layer, and every change the key store reports itself.
#pragma once

namespace plattest {

// The exit status of a process ended by killAfterChange.
inline constexpr int kKilledExit = 77;

// From now on the process counts its changes on the disk and ends with kKilledExit, without a destructor, right after
// change number change (0: never). SQLite's default file layer stays the counting one: only for a child process, and
// before it opens any store.
void killAfterChange(int change);

// How many changes have been counted so far.
int changesMade();

} // namespace plattest
