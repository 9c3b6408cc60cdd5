// What the load folder offers the others: loads of a file into a mesh or
// models, their attempts, their printed lines and their lock.
#ifndef MESHWICK_LOAD_LOAD_H
#define MESHWICK_LOAD_LOAD_H

#include <cstdio>
#include <mutex>

#include "meshwick/mesh/mesh.h"

// Both passes into a new mesh (null only when out of memory for the record);
// reports out-of-range references on standard error.
Mesh *LoadOBJ(const char *filename);
// Whether a load that stays on one thread, or reads chunks on two, reads its
// file once (tests turn it off to hold that to the two passes).
extern bool gOnePassLoads;
// The two passes' work in one pass, into a mesh of a load just begun: the
// mesh and the load's parse state, group names and library name as the
// passes leave them, the ignored parts counted but not said, no material
// library loaded, and the lists that follow the positions not made. False
// where the passes could give another result (the file counts from 0, cannot
// be opened or read whole, or memory runs out); the caller then begins the
// load again.
bool ReadOBJOnce(LoadState *load, const char *filename, Mesh *mesh, int *ignoredParts, FollowingLists *following);
// LoadOBJ, leaving out the lists that follow the positions where every
// position has its texture coordinate and normal (GenerateModelOf is then
// told); all lists when following is null.
Mesh *LoadOBJLeavingFollowers(const char *filename, FollowingLists *following);

// LoadModel's work short of the GL upload: a new model without GL objects,
// null only when out of memory.
Model *ModelFromOBJ(const char *name);

// LoadModelSet's work short of the GL upload: one model without GL objects per
// material group, the list ended by null; null only when out of memory.
Model **ModelsFromOBJGroups(const char *name);

// A line the load under way prints: at once, or, while its attempt may be
// tried again on fewer threads, kept until the attempt is known to stand.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void SayLoadLine(FILE *stream, const char *format, ...);
// "<operation>: out of memory": the load under way cannot complete, and is
// tried again on fewer threads or gives the empty result.
void SayOutOfMemory(const char *operation);
// "File ... is too large to load", and whether the last attempt said it.
void SayTooLarge(const char *filename);
bool LoadSaidTooLarge();
// Held by each public function that loads or uses the load's threads and
// globals, so that calls from several threads run one at a time; recursive,
// as a load makes such calls itself.
std::recursive_mutex &LoadLock();
// A load's two steps by reference, without the allocation a std::function of
// a lambda may make (and the exception it may throw).
struct LoadSteps {
    const void *attempt, *discard;
    void (*runAttempt)(const void *attempt);
    void (*runDiscard)(const void *discard);
};
// The attempt on the load's threads and, while one runs out of memory, the
// discard and the attempt again on fewer, down to one; the lines of an attempt
// tried again are not said. Whether the last attempt ran out of memory.
bool RunLoadAttempts(LoadSteps steps);
template <class Attempt, class Discard>
bool AttemptLoad(const Attempt &attempt, const Discard &discard)
{
    return RunLoadAttempts({&attempt, &discard, [](const void *a) { (*static_cast<const Attempt *>(a))(); },
                            [](const void *d) { (*static_cast<const Discard *>(d))(); }});
}
// The most threads the attempt under way may use; 0 outside an attempt.
extern int gLoadThreadCap;

#endif
