// Loads near the end of memory and loads from several threads at once. A
// load that runs out of memory gives either the model it gives with memory
// to spare or the empty result with its message, on any number of threads;
// one that needs less than the limit on one thread succeeds on more; two
// loads at once each give what they give alone. The limits are set with
// setrlimit(RLIMIT_AS) in a child process, so the suite is not affected.
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "support.h"

namespace {

// A grid of n x n quads: positions only, or with a texture coordinate each.
std::string GridText(int n, bool texCoords)
{
    std::string text;
    char line[96];
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            snprintf(line, sizeof line, "v %d.%02d %d.%02d 0.5\n", x / 100, x % 100, y / 100, y % 100);
            text += line;
            if (texCoords) {
                snprintf(line, sizeof line, "vt 0.%04d 0.%04d\n", x % 10000, y % 10000);
                text += line;
            }
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            if (texCoords)
                snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d %d/%d\n", a, a, b, b, c, c, d, d);
            else
                snprintf(line, sizeof line, "f %d %d %d %d\n", a, b, c, d);
            text += line;
        }
    return text;
}

bool SameArray(const void *a, const void *b, size_t bytes)
{
    return (a == nullptr) == (b == nullptr) && (a == nullptr || memcmp(a, b, bytes) == 0);
}

bool SameModel(const Model *a, const Model *b)
{
    const size_t v = static_cast<size_t>(a->numVertices), i = static_cast<size_t>(a->numIndices);
    return a->numVertices == b->numVertices && a->numIndices == b->numIndices &&
           SameArray(a->vertexArray, b->vertexArray, v * sizeof(vec3)) &&
           SameArray(a->normalArray, b->normalArray, v * sizeof(vec3)) &&
           SameArray(a->texCoordArray, b->texCoordArray, v * sizeof(vec2)) &&
           SameArray(a->indexArray, b->indexArray, i * sizeof(GLuint));
}

#if !defined(_WIN32)

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const char *const kNoLimits = "a sanitizer reserves terabytes of address space: RLIMIT_AS cannot limit a load";
#else
const char *const kNoLimits = nullptr;
#endif

unsigned long long Hashed(const void *bytes, size_t size, unsigned long long hash)
{
    for (size_t i = 0; bytes != nullptr && i < size; ++i)
        hash = (hash ^ static_cast<const unsigned char *>(bytes)[i]) * 1099511628211ull;
    return (hash ^ (bytes == nullptr)) * 1099511628211ull;
}

// Every count and array of the models, in one number.
unsigned long long Signature(Model *const *models)
{
    unsigned long long hash = 1469598103934665603ull;
    for (int k = 0; models[k] != nullptr; ++k) {
        const Model &m = *models[k];
        const size_t v = static_cast<size_t>(m.numVertices), i = static_cast<size_t>(m.numIndices);
        const int counts[2] = {m.numVertices, m.numIndices};
        hash = Hashed(counts, sizeof counts, hash);
        hash = Hashed(m.vertexArray, v * sizeof(vec3), hash);
        hash = Hashed(m.normalArray, v * sizeof(vec3), hash);
        hash = Hashed(m.texCoordArray, v * sizeof(vec2), hash);
        hash = Hashed(m.indexArray, i * sizeof(GLuint), hash);
    }
    return hash;
}

enum Outcome { kComplete, kEmpty, kIncomplete, kNoMessage, kDifferent, kNull, kCrashed };
const char *const kOutcomeNames[] = {
    "complete", "empty", "incomplete (arrays missing)", "empty, no message", "different", "null returned", "crashed"};

// A load in a process of its own, started afresh: a forked one would take
// its blocks from the heap the tests before it left free, not from the
// address space the limit counts.
struct LimitJob {
    size_t budget;  // bytes of address space beyond what the process has mapped
    int threads;
    bool set;  // LoadModelSet's work, not LoadModel's
    std::string file, errPath;
};

// The argument that makes the test program the child of a limit test: the
// child's kind and its job's description follow it.
const char kLimitChildArgument[] = "--memory-limit-child";
const char kLoadChild[] = "load", kIndexChild[] = "index-materials";

// The exit status of this program run afresh as a child of that kind, on
// threads threads, with description; kCrashed where it did not exit.
int ExitOfChild(const char *kind, int threads, const std::string &description)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr)
            _exit(kCrashed);
        setenv("MESHWICK_THREADS", std::to_string(threads).c_str(), 1);
        char self[] = "/proc/self/exe";
        char *argv[] = {self, const_cast<char *>(kLimitChildArgument), const_cast<char *>(kind),
                        const_cast<char *>(description.c_str()), nullptr};
        execv(self, argv);
        _exit(kCrashed);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return kCrashed;
    return WEXITSTATUS(status);
}

// Limits the address space to what the process has mapped and budget bytes more.
bool LimitAddressSpace(size_t budget)
{
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1)
        return false;
    fclose(statm);
    const rlimit limit = {static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + budget,
                          RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// How the load ended, against the signature of the result with memory to spare.
Outcome LoadWithin(const LimitJob &job, unsigned long long full)
{
    const std::string description = std::to_string(job.budget) + " " + std::to_string(job.threads) + " " +
                                    std::to_string(job.set) + " " + std::to_string(full) + " " + job.file + " " +
                                    job.errPath;
    const Outcome outcome = static_cast<Outcome>(ExitOfChild(kLoadChild, job.threads, description));
    if (outcome != kEmpty)
        return outcome;
    // The empty result says why, as a load whose arrays cannot be had does.
    std::ifstream in(job.errPath);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string expected = "File \"" + job.file + "\" is too large to load\n";
    return said.size() >= expected.size() && said.compare(said.size() - expected.size(), expected.size(), expected) == 0
               ? kEmpty
               : kNoMessage;
}

Outcome OutcomeOf(Model *const *models, bool set, unsigned long long full)
{
    if (models == nullptr || (!set && models[0] == nullptr))
        return kNull;
    if (Signature(models) == full)
        return kComplete;
    // The empty result: LoadModelSet's lone null, LoadModel's model of nothing.
    if (models[0] == nullptr || (!set && models[0]->numVertices == 0 && models[0]->numIndices == 0))
        return kEmpty;
    for (int k = 0; models[k] != nullptr; ++k)
        if (models[k]->numVertices > 0 && (models[k]->vertexArray == nullptr || models[k]->normalArray == nullptr))
            return kIncomplete;
    return kDifferent;
}

// The child's side of LoadWithin, run before gtest starts: its exit status is the outcome.
[[noreturn]] void RunLoadChild(const char *description)
{
    size_t budget = 0;
    int threads = 0, set = 0;
    unsigned long long full = 0;
    char file[4096], errPath[4096];
    if (sscanf(description, "%zu %d %d %llu %4095s %4095s", &budget, &threads, &set, &full, file, errPath) != 6)
        _exit(kCrashed);
    gThreadedReferences = 1 << 12;  // the mesh steps on threads too
    if (freopen(errPath, "w", stderr) == nullptr || !LimitAddressSpace(budget))
        _exit(kCrashed);
    Model *one[2] = {nullptr, nullptr};
    Model **models = one;
    if (set)
        models = ModelsFromOBJGroups(file);
    else
        one[0] = ModelFromOBJ(file);
    fflush(stderr);
    _exit(OutcomeOf(models, set != 0, full));
}

// The child's side of AMaterialIndexWithoutMemorySaysSoAndFindsNone: the
// index of many records within a few pages; exits 0 where it found none.
[[noreturn]] void RunIndexChild(const char *errPath)
{
    const size_t kRecords = 1 << 14;
    std::vector<Mtl> records(kRecords);
    std::vector<Mtl *> list(kRecords + 1, nullptr);
    for (size_t r = 0; r < kRecords; ++r) {
        snprintf(records[r].newmtl, sizeof records[r].newmtl, "m%zu", r);
        list[r] = &records[r];
    }
    if (freopen(errPath, "w", stderr) == nullptr || !LimitAddressSpace(size_t(64) << 10))
        _exit(kCrashed);
    const MaterialsByName byName = IndexMaterials(list.data());
    fflush(stderr);
    _exit(FindMaterial(byName, "m0") == nullptr ? 0 : 1);
}

class MemoryLimitTest : public MeshwickTest {
protected:
    void SetUp() override
    {
        if (kNoLimits != nullptr)
            GTEST_SKIP() << kNoLimits;
    }
    std::string errPath() const { return dir_.path("stderr.txt"); }
};

struct LimitCase {
    const char *name;
    bool texCoords, set;
};

const LimitCase kLimitCases[] = {
    {"positions-only quads, LoadModel", false, false},
    {"positions-only quads, LoadModelSet", false, true},
    {"quads with texture coordinates, LoadModel", true, false},
    {"quads with texture coordinates, LoadModelSet", true, true},
};

// The smallest budget, in steps of step bytes, at which the load completes.
size_t LeastBudget(size_t step, LimitJob job, unsigned long long full)
{
    for (job.budget = step; job.budget < (size_t(1) << 30) && LoadWithin(job, full) != kComplete;)
        job.budget += step;
    return job.budget;
}

// The signature of the file's result with memory to spare.
unsigned long long SignatureOfFullLoad(const std::string &file, bool set)
{
    Model *one[2] = {nullptr, nullptr};
    Model **models = set ? ModelsFromOBJGroups(file.c_str()) : one;
    if (!set)
        one[0] = ModelFromOBJ(file.c_str());
    const unsigned long long signature = Signature(models);
    for (int k = 0; models[k] != nullptr; ++k)
        DisposeModel(models[k]);
    if (set)
        free(models);
    ReleaseLoadLeftovers();
    return signature;
}

TEST_F(MemoryLimitTest, ALoadThatCannotCompleteGivesTheEmptyResultAndItsMessage)
{
    for (const LimitCase &c : kLimitCases) {
        SCOPED_TRACE(c.name);
        LimitJob job = {0, 1, c.set, dir_.write("grid.obj", GridText(160, c.texCoords)), errPath()};
        const unsigned long long full = SignatureOfFullLoad(job.file, c.set);
        for (int threads : {1, 3, 7}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            job.threads = threads;
            const size_t need = LeastBudget(1 << 20, job, full);
            int outcomes[kCrashed + 1] = {};
            // Every stage's allocation fails at some budget below what the load needs.
            const int kSteps = 64;
            for (int k = 0; k <= kSteps; ++k) {
                job.budget = need * static_cast<size_t>(k) / kSteps;
                const Outcome o = LoadWithin(job, full);
                ++outcomes[o];
                EXPECT_TRUE(o == kComplete || o == kEmpty || o == kNull)
                    << kOutcomeNames[o] << " within " << job.budget << " bytes";
            }
            EXPECT_GT(outcomes[kEmpty], 0) << "no budget ran the load out of memory";
            EXPECT_GT(outcomes[kComplete], 0);
        }
    }
}

// LoadModelSet's lookup of the groups' materials reports the memory it lacks
// as the load's other steps do, and the load is tried again, rather than
// ending the program.
TEST_F(MemoryLimitTest, AMaterialIndexWithoutMemorySaysSoAndFindsNone)
{
    EXPECT_EQ(ExitOfChild(kIndexChild, 1, errPath()), 0);
    std::ifstream in(errPath());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "GenerateModel: out of memory\n");
}

TEST_F(MemoryLimitTest, AThreadedLoadThatRunsOutOfMemoryTriesAgainOnFewerThreads)
{
    LimitJob job = {0, 1, false, dir_.write("grid.obj", GridText(200, true)), errPath()};
    const unsigned long long full = SignatureOfFullLoad(job.file, false);
    const size_t oneThread = LeastBudget(1 << 19, job, full);
    // What one thread needs and a little for the threads the failed attempts left.
    job.budget = oneThread + (2u << 20);
    for (int threads : {2, 4, 7, 16}) {
        job.threads = threads;
        EXPECT_EQ(LoadWithin(job, full), kComplete)
            << threads << " threads within " << job.budget << " bytes; one thread needs " << oneThread;
    }
}

#endif  // the address space is limited with POSIX calls

void ExpectSameModels(Model **a, Model **b)
{
    int n = 0;
    for (; a[n] != nullptr && b[n] != nullptr; ++n)
        EXPECT_TRUE(SameModel(a[n], b[n])) << "model " << n;
    EXPECT_TRUE(a[n] == nullptr && b[n] == nullptr);
}

void DisposeModels(Model **models)
{
    for (int i = 0; models != nullptr && models[i] != nullptr; ++i)
        DisposeModel(models[i]);
    free(models);
}

TEST_F(MeshwickTest, LoadsFromSeveralThreadsAtOnceEachGiveWhatTheyGiveAlone)
{
    // No "mtllib" and no library for the one model: each load's globals stay null, none is left to leak.
    const std::string file = dir_.write("plain.obj", GridText(150, true));
    dir_.write("groups.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n");
    const std::string groups = dir_.write("groups.obj", "usemtl a\n" + GridText(120, false) + "usemtl b\nf 1 2 3\n");
    const char *before = getenv("MESHWICK_THREADS");
    const std::string saved = before != nullptr ? before : "";
    for (const char *threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("MESHWICK_THREADS=") + threads);
        setenv("MESHWICK_THREADS", threads, 1);
        ModelPtr alone(ModelFromOBJ(file.c_str()));
        ReleaseLoadLeftovers();
        Model **aloneSet = ModelsFromOBJGroups(groups.c_str());
        ReleaseLoadLeftovers();
        std::vector<std::thread> users;
        std::vector<Model *> models(4, nullptr);
        std::vector<Model **> sets(4, nullptr);
        for (size_t u = 0; u < models.size(); ++u)
            users.emplace_back([&, u] {
                for (int round = 0; round < 3; ++round) {
                    DisposeModel(models[u]);
                    DisposeModels(sets[u]);
                    models[u] = ModelFromOBJ(file.c_str());
                    sets[u] = ModelsFromOBJGroups(groups.c_str());
                }
            });
        for (std::thread &user : users)
            user.join();
        for (size_t u = 0; u < models.size(); ++u) {
            ASSERT_NE(models[u], nullptr);
            EXPECT_TRUE(SameModel(models[u], alone.get())) << "user " << u;
            ASSERT_NE(sets[u], nullptr);
            ExpectSameModels(sets[u], aloneSet);
            DisposeModel(models[u]);
            DisposeModels(sets[u]);
        }
        DisposeModels(aloneSet);
    }
    if (before != nullptr)
        setenv("MESHWICK_THREADS", saved.c_str(), 1);
    else
        unsetenv("MESHWICK_THREADS");
}

}  // namespace

// The suite's main: the child of a limit test does its one job before gtest
// starts, so that no test of the suite is there only for the child.
int main(int argc, char **argv)
{
#if !defined(_WIN32)
    if (argc == 4 && strcmp(argv[1], kLimitChildArgument) == 0) {
        if (strcmp(argv[2], kLoadChild) == 0)
            RunLoadChild(argv[3]);
        if (strcmp(argv[2], kIndexChild) == 0)
            RunIndexChild(argv[3]);
        return kCrashed;
    }
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
