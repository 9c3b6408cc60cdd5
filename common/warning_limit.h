// A warning that may repeat on every call, printed on standard error a set
// number of times per process, then once a notice that no more will come,
// then never again: a program that draws each frame with a wrong name gets a
// few lines, not one per frame.
#ifndef GLOBESHINE_COMMON_WARNING_LIMIT_H
#define GLOBESHINE_COMMON_WARNING_LIMIT_H

#include <cstdio>

namespace globeshine {

struct WarningLimit {
    int limit;  // the warnings printed before the notice
    int asked;  // the warnings asked for so far, counted up to limit + 1
};

// Whether the warning asked for now is printed. The first one past the limit
// prints the notice instead: noticeFormat gets caller (%s) and the limit (%i).
inline bool WarningIsPrinted(WarningLimit *warnings, const char *noticeFormat, const char *caller)
{
    if (warnings->asked > warnings->limit)
        return false;
    if (warnings->asked++ < warnings->limit)
        return true;
    std::fprintf(stderr, noticeFormat, caller, warnings->limit);
    return false;
}

}  // namespace globeshine

#endif
