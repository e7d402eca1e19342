// The benchmark programs' own working directory, and the signals that end them early.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>

/* The signal that asked the program to end (SIGINT, SIGTERM, or SIGHUP from a closed
   terminal), 0 until one came: the runs stop at their next step, and their working directory
   goes with them. */
extern volatile std::sig_atomic_t endedBy;

/* Sets endedBy on SIGINT, SIGTERM and SIGHUP. */
void endOnSignals();

/* BENCH/NAME.PID, made anew (bench/smoke knows it by the process's id); empty when it cannot
   be made. */
std::filesystem::path makeWorkDir(const std::filesystem::path& bench, const std::string& name);
