// A private Xvfb for each test and benchmark; the server picks a free display number itself.
#pragma once

#include <sys/types.h>

#include <string>

struct XServer {
    pid_t pid = -1;
    std::string display;  // ":N"; empty when it did not start
};
XServer startXServer(int width = 1280, int height = 1024);
void stopXServer(XServer& server);
