// The address checker's defaults for every fuzz target (ASAN_OPTIONS still
// overrides them).
//
// Each run frees what it made: libFuzzer runs an input again to look for
// leaks whenever a run does not. With the default quarantine of a quarter
// gigabyte, a block freed is handed out again only hundreds of runs later,
// from memory long cold or given back to the system, and the page faults
// and cache misses of that, not the code under test, made a third of each
// input's cost. The most a run of any target was seen to free is under 3 MB:
// this quarantine holds all of it, and that of the runs before, so a use
// after free within a run is found as before.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }
