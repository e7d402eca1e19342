// kolory-unlit-teapot: kolory's own frame with no shader program installed, so the teapot goes
// through the fixed-function pipeline unlit, as a flat silhouette in the current colour.
#include "baseline_window.h"
#include "scene/scene.h"

int main(int argc, char** argv)
{
    runBaselineWindow(argc, argv, "kolory-bench: unlit teapot", reshape, display);
}
