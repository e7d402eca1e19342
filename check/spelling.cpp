// The names nearest by spelling to one that was not found, as clang's typo correction picks them.
#include "spelling.h"

#include <algorithm>
#include <initializer_list>
#include <cctype>
#include <unordered_map>

namespace {

/* Longer names are never corrected: each comparison costs the product of the lengths. */
const size_t longestName = 64;

std::string lowered(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/* The name in lower case and American spelling. */
std::string american(const std::string& name)
{
    static const char* const british[][2] = {{"colour", "color"},   {"normalis", "normaliz"},
                                             {"centre", "center"},   {"grey", "gray"},
                                             {"neighbour", "neighbor"}, {"metre", "meter"}};
    std::string out = lowered(name);
    for (const auto& pair : british) {
        std::string from = pair[0], to = pair[1];
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
            out.replace(at, from.size(), to);
    }
    return out;
}

/* american() of a candidate, found once: the same built-ins are candidates for every name
   that a log finds undeclared. */
const std::string& americanOnce(const std::string& name)
{
    static std::unordered_map<std::string, std::string> found;
    auto at = found.find(name);
    if (at == found.end())
        at = found.emplace(name, american(name)).first;
    return at->second;
}

/* Edits from A to B (insertions, deletions, substitutions and swaps of neighbours). */
size_t editDistance(const std::string& a, const std::string& b)
{
    // Three rows are all that a swap looks back on; one block, since it runs for every
    // candidate of every name.
    const size_t width = b.size() + 1;
    std::vector<size_t> rows(3 * width);
    auto d = [&](size_t i, size_t j) -> size_t& { return rows[(i % 3) * width + j]; };
    for (size_t j = 0; j <= b.size(); ++j)
        d(0, j) = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        d(i, 0) = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d(i, j) = std::min({d(i - 1, j) + 1, d(i, j - 1) + 1, d(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d(i, j) = std::min(d(i, j), d(i - 2, j - 2) + 1);
        }
    }
    return d(a.size(), b.size());
}

/* The name folded as a reader hears it: lower case, American, without underscores. */
std::string folded(const std::string& name)
{
    std::string out = american(name);
    out.erase(std::remove(out.begin(), out.end(), '_'), out.end());
    return out;
}

std::vector<std::string> unique(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace

std::vector<std::string> nearestNames(const std::string& typed,
                                      const std::vector<std::string>& candidates)
{
    return nearestNames(typed, {&candidates});
}

std::vector<std::string> nearestNames(const std::string& typed,
                                      std::initializer_list<const std::vector<std::string>*> lists)
{
    std::vector<std::string> found;
    if (typed.size() > longestName)
        return found;
    // The lists are read where they are, never copied or sorted: a log may ask for thousands
    // of names among thousands. Duplicates are taken out of what is found.
    auto each = [&](auto&& look) {
        for (const std::vector<std::string>* list : lists) {
            for (const std::string& name : *list)
                look(name);
        }
    };
    const std::string typedLowered = lowered(typed);
    each([&](const std::string& name) {
        if (name != typed && name.size() == typed.size() && lowered(name) == typedLowered)
            found.push_back(name);
    });
    // v_normal for vNormal: the same words, joined another way.
    if (found.empty()) {
        const std::string typedFolded = folded(typed);
        each([&](const std::string& name) {
            if (name != typed && name.size() <= longestName && folded(name) == typedFolded)
                found.push_back(name);
        });
    }
    if (found.empty()) {
        const std::string typedAmerican = american(typed);
        each([&](const std::string& name) {
            if (name != typed && americanOnce(name) == typedAmerican)
                found.push_back(name);
        });
    }
    if (found.empty()) {
        const size_t limit = typed.size() / 3;
        size_t best = limit + 1;
        each([&](const std::string& name) {
            size_t gap = name.size() > typed.size() ? name.size() - typed.size()
                                                    : typed.size() - name.size();
            if (gap > limit || gap > best || name.size() > longestName)
                return;
            size_t distance = editDistance(typed, name);
            if (distance == 0 || distance > best)
                return;
            if (distance < best)
                found.clear();
            best = distance;
            found.push_back(name);
        });
        if (best > limit)
            found.clear();
    }
    found = unique(found);
    if (found.size() > 3)
        found.clear();
    return found;
}

std::vector<std::string> nearestOrShortened(const std::string& typed,
                                           std::initializer_list<const std::vector<std::string>*> lists,
                                           bool keepHalf)
{
    std::vector<std::string> found = nearestNames(typed, lists);
    if (!found.empty() || typed.size() > longestName)
        return found;
    // The shorter of the two names found in the longer, by MATCH: those nearest in length.
    // A longer name typed is cut to a known one, when KEEP_HALF, only when that keeps half of
    // it, so that 'maxValue' is never 'max'.
    const size_t shortest = 3;
    const std::string typedFolded = folded(typed);
    auto scan = [&](auto&& match) {
        size_t best = longestName + 1;
        for (const std::vector<std::string>* list : lists) {
            for (const std::string& name : *list) {
                if (name.size() > longestName)
                    continue;
                std::string candidate = folded(name);
                bool cut = candidate.size() < typedFolded.size();
                const std::string& shorter = cut ? candidate : typedFolded;
                const std::string& longer = cut ? typedFolded : candidate;
                if (shorter.size() < shortest || shorter.size() == longer.size() ||
                    shorter[0] != longer[0] || !match(shorter, longer) ||
                    (keepHalf && cut && 2 * shorter.size() < longer.size()))
                    continue;
                size_t gap = longer.size() - shorter.size();
                if (gap > best)
                    continue;
                if (gap < best)
                    found.clear();
                best = gap;
                found.push_back(name);
            }
        }
    };
    // 'spec' for 'specular', 'lightDirection' for 'lightDir': one name begins the other.
    scan([](const std::string& part, const std::string& whole) { return whole.compare(0, part.size(), part) == 0; });
    // 'shine' for 'shininess', 'nrm' for 'normal': the letters of the one, in order, in the
    // other, which begins as it does.
    if (found.empty()) {
        scan([](const std::string& part, const std::string& whole) {
            size_t at = 0;
            for (char c : whole)
                at += at < part.size() && part[at] == c ? 1 : 0;
            return at == part.size();
        });
    }
    found = unique(found);
    if (found.size() > 2)
        found.clear();
    return found;
}

std::string quotedList(const std::vector<std::string>& names)
{
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " or " : ", ";
        out += "'" + names[i] + "'";
    }
    return out;
}
