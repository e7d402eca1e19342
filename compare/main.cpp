// kolory-compare: whether a picture or an animation is the same as a reference within a
// tolerance, in one line, with a difference picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare.h"

namespace {

/* Measured on the gallery's pictures from Debian 12, 13 and unstable (docs/teaching.md): every
   pair passes against its picture from another release, every small mistake fails. A GIF's
   frames carry 256 colours each, chosen anew for every frame, so they get a tolerance of their
   own. */
const Tolerance pictureDefault{8, 0.01};
// Used for both files as soon as either of them is a GIF. The share is a fraction: 0.02 lets 200
// of 10000 teapot pixels differ.
const Tolerance gifDefault{12, 0.02};

// The defaults come from the two constants above, so the help follows a change to them. The
// arguments must keep the order of the %d and %g marks in the text, and the shares, held as
// fractions, are multiplied by 100 to read as percentages.
void usage(std::FILE* to)
{
    std::fprintf(to,
                 "Usage: kolory-compare [OPTION]... REFERENCE PICTURE\n"
                 "Whether PICTURE (a PNG, or a GIF of a turn) is the same as REFERENCE within a\n"
                 "tolerance, in one line; status 0 the same, 1 different, 2 not comparable.\n"
                 "  --threshold N      a pixel differs when a channel differs by more than N of\n"
                 "                     255, against the nearest of its 3x3 neighbours (%d)\n"
                 "  --share PERCENT    the share of the teapot's pixels that may differ (%g)\n"
                 "  --gif-threshold N, --gif-share PERCENT\n"
                 "                     the same for GIFs, whose frames are quantised (%d, %g)\n"
                 "  --diff FILE        the difference picture (PNG): the reference in grey, the\n"
                 "                     pixels that differ red, smaller differences blue\n"
                 "  --record           instead of the line: VERDICT FRAME SHARE LARGEST X Y\n"
                 "  --print-tolerance  prints the pictures' tolerance, THRESHOLD PERCENT, and ends\n",
                 pictureDefault.threshold, pictureDefault.share * 100, gifDefault.threshold,
                 gifDefault.share * 100);
}

// Leaves `value` alone unless the whole text is a number in range, so a refused option never half
// changes a tolerance.
bool readThreshold(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty text, trailing characters as in "12px" and numbers outside 0 to 255 are refused. A
    // number too big for a long comes back from strtol as LONG_MAX or LONG_MIN, which the range
    // check catches too.
    if (!*text || *end || v < 0 || v > 255)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Takes a percentage and stores a fraction: "2.5" becomes 0.025.
bool readShare(const char* text, double& value)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The range is written as a negated "inside" test because strtod also accepts "nan": every
    // comparison with it is false, so this form refuses it where `v < 0 || v > 100` would let it
    // through.
    if (!*text || *end || !(v >= 0 && v <= 100))
        return false;
    value = v / 100;
    return true;
}

// Returns the "not comparable" status, so that a caller can report and leave with one `return
// fail(...)`.
int fail(const std::string& message)
{
    std::fprintf(stderr, "kolory-compare: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    Tolerance picture = pictureDefault, gif = gifDefault;
    std::string diffPath;
    bool record = false, printTolerance = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            usage(stdout);
            return 0;
        } else if (arg == "--print-tolerance") {
            printTolerance = true;
        } else if (arg == "--record") {
            record = true;
        } else if (arg == "--threshold" || arg == "--gif-threshold") {
            // `hasValue` is tested first, so `++i` never steps past the last argument. The third
            // character tells the pair apart: 'g' in "--gif-threshold", 't' in "--threshold".
            // `arg` is a copy, so the message still names the option after `i` has moved on.
            if (!hasValue || !readThreshold(argv[++i], arg[2] == 'g' ? gif.threshold
                                                                     : picture.threshold))
                return fail(arg + " takes a number from 0 to 255");
        } else if (arg == "--share" || arg == "--gif-share") {
            if (!hasValue || !readShare(argv[++i], arg[2] == 'g' ? gif.share : picture.share))
                return fail(arg + " takes a percentage from 0 to 100");
        } else if (arg == "--diff") {
            // An empty name is refused here because an empty `diffPath` later means that no
            // difference picture was asked for.
            if (!hasValue || !*argv[i + 1])
                return fail("--diff takes a file name");
            diffPath = argv[++i];
        } else if (arg == "--") {
            // Everything after "--" is a file name, even when it begins with a dash.
            for (++i; i < argc; ++i)
                files.emplace_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to be an option and falls through to the file names.
            return fail("unknown option " + arg + " (see --help)");
        } else {
            files.push_back(arg);
        }
    }
    // Answered only after all the options are read, so a --threshold or --share on either side of
    // it counts. No files are needed, and with the defaults the line is "8 1".
    if (printTolerance) {
        std::printf("%d %g\n", picture.threshold, picture.share * 100);
        return 0;
    }
    if (files.size() != 2) {
        usage(stderr);
        return 2;
    }

    std::vector<Picture> reference, subject;
    bool referenceGif = false, subjectGif = false;
    std::string why;
    if (!readPictures(files[0], reference, referenceGif, why))
        return fail(files[0] + ": " + why);
    if (!readPictures(files[1], subject, subjectGif, why))
        return fail(files[1] + ": " + why);
    // Frames are compared in pairs by number, so the counts must agree before the loop indexes
    // both lists.
    if (reference.size() != subject.size())
        return fail(files[1] + " has " + std::to_string(subject.size()) + " frame(s), " +
                    files[0] + " " + std::to_string(reference.size()) +
                    ": only pictures of as many frames can be compared");
    // The first frame can stand for all: a PNG has just one, and readGif gives every frame the
    // size of the GIF's whole canvas. measure() relies on the sizes being equal, so this check has
    // to come before it.
    const Picture& r0 = reference.front();
    const Picture& s0 = subject.front();
    if (r0.width != s0.width || r0.height != s0.height)
        return fail(files[1] + " is " + std::to_string(s0.width) + "x" +
                    std::to_string(s0.height) + ", " + files[0] + " " +
                    std::to_string(r0.width) + "x" + std::to_string(r0.height) +
                    ": only pictures of one size can be compared");

    const bool quantised = referenceGif || subjectGif;
    const Tolerance& tolerance = quantised ? gif : picture;
    // A turn is as good as its worst frame: that one is said and shown.
    size_t worst = 0, differing = 0;
    std::vector<Difference> found;
    for (size_t n = 0; n < reference.size(); ++n) {
        // The result is stored before it is compared, since `worst` may be this very frame: at n =
        // 0 the frame meets itself and `worst` stays 0.
        found.push_back(measure(reference[n], subject[n], tolerance, nullptr));
        differing += !found[n].within(tolerance);
        // The larger share wins, and an equal share is settled by the larger single difference.
        // With shares of 1%, 3% and 3% and largest differences of 90, 20 and 40, the third frame
        // is the worst. A full tie keeps the earlier frame.
        if (found[n].share() > found[worst].share() ||
            (found[n].share() == found[worst].share() && found[n].largest > found[worst].largest))
            worst = n;
    }
    // Bound only after the loop, because push_back may move the elements and leave an earlier
    // reference dangling.
    const Difference& d = found[worst];
    if (!diffPath.empty()) {
        Picture shown;
        // Measured a second time so that only the worst frame pays for a picture; the inputs are
        // the same, so the counts already in `d` still hold.
        measure(reference[worst], subject[worst], tolerance, &shown);
        // A failed write ends with status 2 before any verdict is printed.
        if (!writePicture(diffPath, shown))
            return fail(diffPath + ": the difference picture cannot be written");
    }

    const bool same = differing == 0;
    if (record) {
        // Frames are numbered from 1 here, and a share of 5 pixels in 400 is printed as 1.2500.
        // The position is 0 0 when the largest difference is 0.
        std::printf("%s %zu %.4f %d %d %d\n", same ? "same" : "different", worst + 1,
                    d.share() * 100, d.largest, d.x, d.y);
        return same ? 0 : 1;
    }
    // Stays empty for a single picture, so the line below then starts straight with the
    // percentage.
    std::string where;
    if (reference.size() > 1)
        where = std::to_string(differing) + " of " + std::to_string(reference.size()) +
                " frames differ; the worst, frame " + std::to_string(worst + 1) + ": ";
    const std::string largest = d.largest == 0 ? "no pixel differs at all"
                                               : "the largest difference is " +
                                                     std::to_string(d.largest) + ", at (" +
                                                     std::to_string(d.x) + ", " +
                                                     std::to_string(d.y) + ")";
    std::printf("%s: %s%.2f%% of the teapot's pixels differ by more than %d of 255 (up to %g%% "
                "may); %s%s\n",
                same ? "same within the tolerance" : "different", where.c_str(), d.share() * 100,
                tolerance.threshold, tolerance.share * 100, largest.c_str(),
                quantised ? "; GIF frames, each quantised to 256 colours, are compared at a "
                            "tolerance of their own"
                          : "");
    return same ? 0 : 1;
}
