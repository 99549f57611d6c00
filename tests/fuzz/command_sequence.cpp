/*
 * Turns a byte string into a series of plug-in calls and judges the engine after them.
 * SequenceRunner::run resets the host, loads the plug-in, sets the hooks and drives a Session,
 * which makes a world, decodes commands through the Reader until the input ends or a check fails,
 * and destroys the world. The hooks leave their findings in globals of this file, which Session
 * reads after each checked call and turns into the Outcome. Because of these globals two runs must
 * not overlap.
 */
#include "command_sequence.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <limits>

#include "host/objects.h"
#include "native_loader.h"
#include "newton_debug.h"
#include "platform/linux_support.h"

namespace kwz_fuzz {

namespace {

using kwz_native::NativePlugin;
using kwz_native::Row;
using kwz_rows::bitsOf;

// Points at a local of run, so it is set only while run is active and goes back to null on both
// ways out. The crash handler reads it to save the input.
const std::vector<uint8_t>* gCurrentInput = nullptr;
bool gTrace = false;

// What the engine told since the run began.
int gViolations = 0;
// Not cleared between runs. It is read only when gViolations is above 0, and the first violation
// of a run has then overwritten it.
std::string gFirstViolation;
int gStoppedMotions = 0;

void onViolation(const char* function, const char* message) {
    // Only the first message is kept, as later ones may merely follow from it.
    if (gViolations++ == 0) gFirstViolation = std::string(function) + ": " + message;
}

// Refused arguments are expected (the sequences pass NaN on purpose); only
// the update's report of a motion it had to stop means the engine itself
// made a non-finite state.
void onRejectedInput(const char* function, const char*) {
    if (std::strcmp(function, "NewtonUpdate") == 0) ++gStoppedMotions;
}

// Past its end the input reads as zeros, so a command cut short still gets all its arguments and
// every byte string is a valid sequence.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    bool done() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    uint32_t word() {
        uint32_t w = 0;
        // Lowest byte first on any machine: 01 02 00 00 reads as 0x0201 = 513.
        for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(byte()) << (8 * i);
        return w;
    }
};

constexpr int kRememberedIds = 16;
// Rows with an id outside this range are left out of the table and can be reached only through the
// fallback in runRow.
constexpr int kIdSpace = 1024;

class Session {
public:
    Session(NativePlugin& plugin, double secondsLimit, Outcome& outcome)
        : plugin_(plugin), secondsLimit_(secondsLimit), outcome_(outcome) {
        for (const Row& row : plugin.rows()) {
            // The table holds pointers into the plug-in's rows, so the plug-in must stay loaded
            // for the life of the session. If two rows share an id, the later one wins.
            if (row.id >= 0 && row.id < kIdSpace && row.function != nullptr) rowById_[row.id] = &row;
        }
    }

    // Also runs in mid-sequence after a world was destroyed. Ids remembered from the old world
    // stay in the list, so later commands may pass stale ones.
    void begin() {
        call("KWZ_NewtonCreate", "", {});
        // The two shape ids are also kept outside the list, because makeBody needs them after
        // newer ids have pushed them out.
        boxCollision_ = static_cast<int>(call("KWZ_NewtonCreateBox", "FFF", {bitsOf(1.0f), bitsOf(1.0f), bitsOf(1.0f)}));
        sphereCollision_ = static_cast<int>(call("KWZ_NewtonCreateSphere", "F", {bitsOf(0.5f)}));
        remember(boxCollision_);
        remember(sphereCollision_);
    }

    void step(Reader& in) {
        // One byte picks the kind of step, and the two constants are the shares out of 256. What
        // is left goes to an arbitrary row.
        uint8_t pick = in.byte();
        if (pick < kUpdateStepBytes) {
            call("KWZ_NewtonUpdate", "F", {bitsOf(1.0f / 60.0f)});
        } else if (pick < kUpdateStepBytes + kBodyStepBytes) {
            makeBody(in, pick % 2 == 0 ? boxCollision_ : sphereCollision_);
        } else {
            runRow(in);
        }
    }

    // Runs even after a failure, so no world outlives the run.
    void end() {
        // Calls the plug-in directly, since the member invoke does nothing once the run has
        // failed. This call is therefore not counted, timed or checked.
        if (const Row* row = plugin_.find("KWZ_NewtonDestroy", "")) NativePlugin::invoke(row->function, nullptr, 0);
    }
    bool failed() const { return !outcome_.ok; }

private:
    void remember(int id) {
        // Return words that cannot be ids are dropped, such as a float: 1.0 has the bits
        // 0x3F800000, far above the limit.
        if (id <= 0 || id >= 65536) return;
        // The oldest id makes room, so arguments favour recent objects.
        if (static_cast<int>(ids_.size()) == kRememberedIds) ids_.erase(ids_.begin());
        ids_.push_back(id);
    }

    uint32_t integerArgument(Reader& in) {
        uint8_t pick = in.byte();
        static const int32_t fixed[] = {0, -1, 1, 2, 3, 4095, 4096, std::numeric_limits<int32_t>::max(),
                                        std::numeric_limits<int32_t>::min()};
        int kind = pick % 16;
        // The low four bits choose the kind and the high four bits the id. Byte 37 gives kind 5
        // and entry 2, wrapped to the length of the list.
        if (kind < 6) return ids_.empty() ? 1u : static_cast<uint32_t>(ids_[(pick / 16) % ids_.size()]);
        // Kinds 6 to 14 map onto the nine fixed values, and 15 reads four raw bytes.
        if (kind < 15) return static_cast<uint32_t>(fixed[kind - 6]);
        return in.word();
    }

    static uint32_t floatArgument(Reader& in) {
        static const float fixed[] = {0.0f,
                                      1.0f,
                                      -1.0f,
                                      0.5f,
                                      1.0f / 60.0f,
                                      10.0f,
                                      -9.8f,
                                      100.0f,
                                      std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      1e38f,
                                      -1e38f,
                                      std::numeric_limits<float>::max(),
                                      std::numeric_limits<float>::denorm_min(),
                                      1e-30f,
                                      1e30f,
                                      -1000.0f,
                                      5e9f};
        constexpr int kFixed = sizeof fixed / sizeof fixed[0];
        // One more than the number of fixed values: with 19 of them, remainder 19 takes four raw
        // bytes. Adding a value changes the divisor, and with it what saved inputs decode to.
        int kind = in.byte() % (kFixed + 1);
        return kind < kFixed ? bitsOf(fixed[kind]) : in.word();
    }

    static uint32_t stringArgument(Reader& in) {
        // Static so that the text outlives this function, as the word is used only later, when the
        // row is called.
        static const std::string longText(300, 'k');
        const char* texts[] = {"", "kwz", longText.c_str()};
        return kwz_rows::wordOf(texts[in.byte() % 3]);
    }

    void runRow(Reader& in) {
        uint32_t id = (static_cast<uint32_t>(in.byte()) | static_cast<uint32_t>(in.byte()) << 8);
        const Row* row = rowById_[id % kIdSpace];
        // An id without a callable row falls back to the whole id modulo the number of rows, so
        // nearly every input leads to a call. Rows without a function can turn up here, hence the
        // next check.
        if (row == nullptr) row = &plugin_.rows()[id % plugin_.rows().size()];
        if (row->function == nullptr) return;
        uint32_t words[8] = {};
        for (size_t i = 0; i < row->letters.size() && i < 8; ++i) {
            char letter = row->letters[i];
            // The letter decides how many bytes an argument takes. A letter other than these three
            // gets a raw word.
            words[i] = letter == 'L' ? integerArgument(in) : letter == 'F' ? floatArgument(in)
                     : letter == 'S' ? stringArgument(in) : in.word();
        }
        uint32_t result = invoke(*row, words);
        if (row->returnsValue) remember(static_cast<int>(result));
        // A destroyed world is made again half of the time, so a sequence
        // does not spend the rest of its length on refusals.
        if (row->name == "KWZ_NewtonDestroy" && in.byte() % 2 == 0) begin();
    }

    void makeBody(Reader& in, int collision) {
        int body = static_cast<int>(call("KWZ_NewtonCreateBody", "L", {static_cast<uint32_t>(collision)}));
        remember(body);
        // Read before the check of the body, so the same bytes are used up whether or not it was
        // made, and the commands after it decode alike. Separate declarators also fix the order x,
        // y, z.
        uint32_t x = floatArgument(in), y = floatArgument(in), z = floatArgument(in);
        if (body <= 0) return;
        uint32_t b = static_cast<uint32_t>(body);
        call("KWZ_NewtonBodySetMassMatrix", "LFFFF", {b, bitsOf(1.0f), bitsOf(0.2f), bitsOf(0.2f), bitsOf(0.2f)});
        call("KWZ_NewtonBodySetForceAndTorqueCallback", "L", {b});
        // The next call receives only the body and uses the matrix built here, so nothing may come
        // between the two.
        call("KWZ_BuildMatrix", "FFFFFF", {bitsOf(0.0f), bitsOf(0.0f), bitsOf(0.0f), x, y, z});
        call("KWZ_NewtonBodySetMatrix", "L", {b});
    }

    uint32_t call(const char* name, const char* letters, std::initializer_list<uint32_t> args) {
        const Row* row = plugin_.find(name, letters);
        if (row == nullptr) {
            // A missing row fails the run; skipping it would let a renamed function drop out of
            // the test unnoticed.
            fail(std::string("no row ") + name);
            return 0;
        }
        uint32_t words[8] = {};
        std::copy(args.begin(), args.end(), words);
        return invoke(*row, words);
    }

    uint32_t invoke(const Row& row, const uint32_t* words) {
        // After the first failure nothing more is called, so begin and makeBody need no checks
        // between their steps and the outcome stays that of the command at fault.
        if (failed()) return 0;
        // Printed before the call, so after a crash the last line names the command that caused
        // it.
        if (gTrace) {
            std::fprintf(stderr, "%s", row.name.c_str());
            for (size_t i = 0; i < row.letters.size(); ++i) {
                if (row.letters[i] == 'F') {
                    std::fprintf(stderr, " %g", kwz_rows::floatOf(words[i]));
                } else {
                    std::fprintf(stderr, " %d", static_cast<int>(words[i]));
                }
            }
            std::fprintf(stderr, "\n");
        }
        auto start = std::chrono::steady_clock::now();
        uint32_t result = NativePlugin::invoke(row.function, words, static_cast<int>(row.letters.size()));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counted before the check, so numbers in messages start at 1, which is the
        // KWZ_NewtonCreate of begin.
        ++outcome_.commands;
        if (seconds > outcome_.slowestSeconds) {
            outcome_.slowestSeconds = seconds;
            outcome_.slowestCommand = row.name;
        }
        check(row, seconds);
        return result;
    }

    // One reason is reported, in this order: a violation says more about the cause than the
    // non-finite state it may lead to, and slowness comes last.
    void check(const Row& row, double seconds) {
        std::string where = " after " + row.name + " (command " + std::to_string(outcome_.commands) + ")";
        if (gViolations > 0) {
            fail("engine contract violation " + gFirstViolation + where);
        } else if (gStoppedMotions > 0) {
            fail("the update stopped a non-finite motion" + where);
        } else if (int bad = NewtonDebugNonFiniteBodyCount()) {
            fail(std::to_string(bad) + " bodies with a non-finite state" + where);
        } else if (seconds > secondsLimit_) {
            fail("stall: " + std::to_string(seconds) + " s" + where);
        }
    }

    void fail(const std::string& why) {
        if (failed()) return;
        outcome_.ok = false;
        outcome_.failure = why;
    }

    NativePlugin& plugin_;
    double secondsLimit_;
    Outcome& outcome_;
    const Row* rowById_[kIdSpace] = {};
    std::vector<int> ids_;
    int boxCollision_ = 0;
    int sphereCollision_ = 0;
};

}  // namespace

SequenceRunner::SequenceRunner(std::string pluginPath, double commandSecondsLimit)
    : pluginPath_(std::move(pluginPath)), commandSecondsLimit_(commandSecondsLimit) {
    // Done once per runner, while run resets the host state for each input.
    platform::setErrorBoxEcho(false);
    hostInstall();
}

Outcome SequenceRunner::run(const uint8_t* data, size_t size) {
    Outcome outcome;
    // A copy in vector form for currentInput. The Reader still works on data, which must stay
    // valid during the run.
    std::vector<uint8_t> input(data, data + size);
    gCurrentInput = &input;
    hostReset();
    platform::clearErrorBoxTexts();
    // The host starts each run with the same four unit boxes, so the fixed arguments 1, 2 and 3 of
    // integerArgument match objects that exist.
    for (int object = 1; object <= 4; ++object) hostMakeObjectBox(object, 1.0f, 1.0f, 1.0f);
    NativePlugin plugin;
    // Returns before the hooks are changed, so this path has only the current input to clear.
    if (!plugin.load(pluginPath_.c_str())) {
        outcome.ok = false;
        outcome.failure = "cannot load " + pluginPath_ + ": " + plugin.error();
        gCurrentInput = nullptr;
        return outcome;
    }
    gViolations = 0;
    gStoppedMotions = 0;
    // The count is compared with this value and not with 0, so worlds made elsewhere in the
    // process do not matter.
    int worldsBefore = NewtonDebugWorldCount();
    NewtonViolationHook previousViolationHook = NewtonSetViolationHook(onViolation);
    NewtonViolationHook previousRejectedHook = NewtonSetRejectedInputHook(onRejectedInput);
    {
        Session session(plugin, commandSecondsLimit_, outcome);
        Reader in{data, size};
        session.begin();
        while (!in.done() && !session.failed()) session.step(in);
        session.end();
    }
    // Looked at only after a clean sequence, so an earlier reason is not overwritten.
    if (outcome.ok && NewtonDebugWorldCount() > worldsBefore) {
        outcome.ok = false;
        outcome.failure = "a world outlived KWZ_NewtonDestroy";
    }
    NewtonSetViolationHook(previousViolationHook);
    NewtonSetRejectedInputHook(previousRejectedHook);
    plugin.unload();
    gCurrentInput = nullptr;
    return outcome;
}

const std::vector<uint8_t>* SequenceRunner::currentInput() { return gCurrentInput; }

void SequenceRunner::setTrace(bool trace) { gTrace = trace; }

std::vector<std::vector<uint8_t>> readCorpus(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // Skips the entries for the folder itself and its parent as well as hidden files.
            if (entry->d_name[0] != '.') names.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    // A directory listing has no fixed order. Sorting makes the seeded choice of inputs repeatable
    // from one machine to another.
    std::sort(names.begin(), names.end());
    std::vector<std::vector<uint8_t>> corpus;
    for (const std::string& name : names) {
        std::ifstream file(name, std::ios::binary);
        // An empty file becomes an empty input, for which a run only makes and destroys a world.
        corpus.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return corpus;
}

}  // namespace kwz_fuzz
