// kolory-check [DIR...]: whether each shader pair would build in kolory, every error at its place.
#include <cstdio>
#include <string>

#include "check.h"

int main(int argc, char** argv)
{
    openContext();
    if (argc < 2)
        return checkPair("") ? 0 : 1;

    std::string failed;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        if (!checkPair(argv[i])) {
            failed += (failures ? ", " : "") + std::string(argv[i]);
            ++failures;
        }
    }
    if (failures && argc > 2)
        std::printf("kolory-check: %d of %d pairs would not build: %s\n", failures, argc - 1,
                    failed.c_str());
    return failures ? 1 : 0;
}
