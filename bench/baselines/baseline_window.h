// The benchmark's baselines: a window of kolory's size and display mode, drawn without pause.
#pragma once

/* Opens the window and runs the toolkit's loop with the given callbacks; does not come back. */
[[noreturn]] void runBaselineWindow(int argc, char** argv, const char* title,
                                    void (*reshapeFrame)(int, int), void (*drawFrame)());
