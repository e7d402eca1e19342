// Preloaded into sanitized runs: shared libraries stay mapped until the process is gone.
// The OpenGL dispatch unloads the driver when the toolkit closes its display at exit, and
// LeakSanitizer, which looks last, could then name none of the driver's frames.
extern "C" int dlclose(void*)
{
    return 0;
}
