// The command-sequence fuzzer: replays a corpus of byte strings, then runs
// mutations of them until its time is up. Each input runs on a fresh load of
// the plug-in with the oracles of command_sequence.h; a crash or a sanitizer
// report ends the process, after the input is saved.
//
//   command_fuzz [--seconds N] [--seed N] [--artifacts DIR] [--stall-seconds S] [--trace] CORPUS_DIR...
//
// A failing input is written to DIR/failure-<n>.bin (DIR/crash.bin for a
// crash); passing that file's folder as the corpus replays it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "command_sequence.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using kwz_fuzz::Outcome;
using kwz_fuzz::SequenceRunner;
using Bytes = std::vector<uint8_t>;

// Applies to mutated inputs only; corpus files are replayed at their full length.
constexpr size_t kMaxInputBytes = 4096;

// Built before the handlers are installed, because putting a string together inside a signal
// handler could allocate.
std::string gCrashPath;

// Async-signal-safe: open and write only.
void saveCurrentInput() {
    const Bytes* input = SequenceRunner::currentInput();
    // Outside a run there is no current input, and a crash there leaves no file.
    if (input == nullptr || gCrashPath.empty()) return;
    int fd = open(gCrashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    ssize_t written = write(fd, input->data(), input->size());
    (void)written;
    close(fd);
}

void onFatalSignal(int signal) {
    saveCurrentInput();
    static const char message[] = "command_fuzz: fatal signal; the input is in the artifacts folder\n";
    // Writes straight to descriptor 2, as stdio is not allowed in a signal handler. The size
    // leaves out the closing zero byte.
    ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    ::signal(signal, SIG_DFL);
    // The default action is back in place by now, so raising the signal again ends the process
    // with the original signal as its exit status instead of entering this handler once more.
    raise(signal);
}

void installCrashHandlers() {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer report can end the process without any of the signals below, so saving the input
    // needs this second way in.
    __sanitizer_set_death_callback(saveCurrentInput);
#endif
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(s, onFatalSignal);
}

// A xorshift generator: the same state always gives the same sequence. The state must not be 0,
// since shifts and exclusive-ors of 0 give 0 for ever.
struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 32);
    }
    // Yields 0 to n - 1, and 0 for n = 0. Callers that index with the result must rule out an
    // empty container themselves.
    size_t below(size_t n) { return n == 0 ? 0 : next() % n; }
};

// One to eight of the usual byte-string mutations.
Bytes mutate(const Bytes& base, const std::vector<Bytes>& corpus, Random& random) {
    Bytes b = base;
    int count = 1 + static_cast<int>(random.below(8));
    for (int i = 0; i < count; ++i) {
        switch (random.below(6)) {
            case 0:  // one byte changed
                if (!b.empty()) b[random.below(b.size())] = static_cast<uint8_t>(random.next());
                break;
            case 1: {  // a few random bytes inserted
                // One more than the size, so the position after the last byte can be chosen and an
                // empty input can grow.
                size_t at = random.below(b.size() + 1);
                size_t n = 1 + random.below(16);
                // The iterator is taken anew for each byte because an insertion may move the
                // storage.
                for (size_t k = 0; k < n; ++k) b.insert(b.begin() + at, static_cast<uint8_t>(random.next()));
                break;
            }
            case 2: {  // a range erased
                if (b.empty()) break;
                size_t at = random.below(b.size());
                // The second bound keeps the range inside the input: with 10 bytes and a start at
                // 7, n is 1 to 3.
                size_t n = 1 + random.below(std::min<size_t>(32, b.size() - at));
                b.erase(b.begin() + at, b.begin() + at + n);
                break;
            }
            case 3: {  // a range repeated
                if (b.empty()) break;
                size_t at = random.below(b.size());
                size_t n = 1 + random.below(std::min<size_t>(64, b.size() - at));
                // Copied out first, since a vector must not be given a range of its own elements
                // to insert.
                Bytes piece(b.begin() + at, b.begin() + at + n);
                b.insert(b.begin() + random.below(b.size() + 1), piece.begin(), piece.end());
                break;
            }
            case 4: {  // a piece of another input spliced in
                // Needs a corpus that is not empty, which main makes sure of. Even if the same
                // entry as the base is drawn, b is a separate copy, so the ranges do not overlap.
                const Bytes& other = corpus[random.below(corpus.size())];
                if (other.empty()) break;
                size_t at = random.below(other.size());
                size_t n = 1 + random.below(std::min<size_t>(256, other.size() - at));
                b.insert(b.begin() + random.below(b.size() + 1), other.begin() + at, other.begin() + at + n);
                break;
            }
            default:  // one bit flipped
                if (!b.empty()) b[random.below(b.size())] ^= static_cast<uint8_t>(1u << random.below(8));
                break;
        }
    }
    // Cut once at the end, so between mutations the input may be longer than the limit.
    if (b.size() > kMaxInputBytes) b.resize(kMaxInputBytes);
    return b;
}

void save(const std::string& path, const Bytes& input) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60.0, stallSeconds = 10.0;
    uint64_t seed = 1;
    std::string artifacts = ".";
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option at the very end has no value to take; it matches none of the value branches
        // and ends in the usage message.
        bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--artifacts" && hasValue) {
            artifacts = argv[++i];
        } else if (arg == "--trace") {
            SequenceRunner::setTrace(true);
        } else if (arg == "--stall-seconds" && hasValue) {
            stallSeconds = std::atof(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-') {
            folders.push_back(arg);
        } else {
            std::fprintf(stderr,
                         "usage: command_fuzz [--seconds N] [--seed N] [--artifacts DIR] [--stall-seconds S] [--trace] "
                         "CORPUS_DIR...\n");
            return 2;
        }
    }
    std::vector<Bytes> corpus;
    for (const std::string& folder : folders) {
        for (Bytes& input : kwz_fuzz::readCorpus(folder)) corpus.push_back(std::move(input));
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "command_fuzz: no corpus input\n");
        return 2;
    }
    // Must come before the handlers, which write nothing while the path is empty.
    gCrashPath = artifacts + "/crash.bin";
    installCrashHandlers();

    SequenceRunner runner(KWZ_PLUGIN_PATH, stallSeconds);
    // Spreads small seeds over all 64 bits. Adding 1 gives seed 0 the state 1, where a state of 0
    // would produce only zeros.
    Random random{seed * 0x9E3779B97F4A7C15ull + 1};
    auto start = std::chrono::steady_clock::now();
    long inputs = 0, commands = 0;
    double slowest = 0.0;
    std::string slowestCommand;
    int failures = 0;
    // The index first walks through the corpus and then just numbers the mutated inputs.
    for (size_t i = 0;; ++i) {
        bool replaying = i < corpus.size();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The time limit holds back only mutated inputs, so the whole corpus is replayed even with
        // --seconds 0.
        if (!replaying && elapsed >= seconds) break;
        // Mutations start from the corpus alone, and nothing found is added to it. With the same
        // seed and corpus the same inputs follow in the same order, and the time limit only
        // decides how many.
        Bytes input = replaying ? corpus[i] : mutate(corpus[random.below(corpus.size())], corpus, random);
        Outcome outcome = runner.run(input.data(), input.size());
        ++inputs;
        commands += outcome.commands;
        if (outcome.slowestSeconds > slowest) {
            slowest = outcome.slowestSeconds;
            slowestCommand = outcome.slowestCommand;
        }
        if (!outcome.ok) {
            std::string path = artifacts + "/failure-" + std::to_string(++failures) + ".bin";
            // Reached only when the run returned with a failed check; a crash inside run is saved
            // by the handlers instead.
            save(path, input);
            std::fprintf(stderr, "command_fuzz: %s (%s input %zu, saved as %s)\n", outcome.failure.c_str(),
                         replaying ? "corpus" : "mutated", i, path.c_str());
            // Ten failures end the run, during the replay as well, so one common fault does not
            // fill the folder.
            if (failures >= 10) break;
        }
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("command_fuzz: %ld inputs, %ld commands in %.1f s (seed %llu); slowest command %.3f s (%s)\n", inputs,
                commands, elapsed, static_cast<unsigned long long>(seed), slowest, slowestCommand.c_str());
    std::printf("fuzz: %ld passed, %d failed\n", inputs - failures, failures);
    // Exit status 1 means failing inputs, while 2 is kept for wrong arguments or an empty corpus.
    return failures == 0 ? 0 : 1;
}
