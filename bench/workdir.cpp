// The benchmark programs' own working directory, and the signals that end them early.
#include "workdir.h"

#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

volatile std::sig_atomic_t endedBy = 0;

namespace {

void endOn(int signal)
{
    endedBy = signal;
}

}  // namespace

void endOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, endOn);
}

fs::path makeWorkDir(const fs::path& bench, const std::string& name)
{
    const fs::path dir = bench / (name + "." + std::to_string(getpid()));
    std::error_code failed;
    fs::remove_all(dir, failed);
    return fs::create_directories(dir, failed) ? dir : fs::path();
}
