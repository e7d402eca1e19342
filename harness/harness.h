// What the tests and the benchmark may call to drive kolory and its companions from outside.
#pragma once

#include "files.h"        // whole files, fresh working directories
#include "image.h"        // a window's pixels
#include "image_files.h"  // images as PNG and GIF files
#include "probes.h"       // regions probed with a tolerance, the silhouette
#include "processes.h"    // child processes, bounded waits, the processes below one
#include "text.h"         // output as lines, matched as patterns
#include "window.h"       // the program's window: its title, size and keys
#include "xserver.h"      // a private Xvfb
