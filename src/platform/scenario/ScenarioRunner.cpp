/*
 * Plays scenario files, each against a newly built engine. A file's text is cut into lines and
 * tokens, and one dispatcher turns each line into an action on the engine, a check or a wait.
 * Waiting commands advance the game through a single frame method, which also enforces the file's
 * time limit. A failed expect is counted and play goes on; a command that returns false or throws
 * ends the file. The command methods use the engine and console mark set up for the current run,
 * so they work only while a run is in progress.
 */
#include "platform/scenario/ScenarioRunner.h"

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/scenario/ScenarioChecks.h"
#include "platform/scenario/ScenarioError.h"
#include "platform/scenario/ScenarioPath.h"
#include "platform/scenario/ScenarioValues.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/services/DataDir.h"
#include "platform/services/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiNavigator.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace nr {

namespace fs = std::filesystem;

namespace {

// Keys are named without regard to case, as the game's input matches them.
bool isEscape(std::string_view key) {
    // The length is compared first, so the loop can index both texts. The cast matters because
    // tolower is undefined for negative char values.
    constexpr std::string_view kEscape = "escape";
    if (key.size() != kEscape.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) != kEscape[i]) return false;
    return true;
}

// A wait that game time cannot finish (a crawling time scale) gives up after this much unscaled time.
constexpr double kMaxWaitSeconds = 3600;
// Seconds of the engine's unscaled time that wait-until allows when the line has no `within`.
constexpr double kDefaultWithin = 60;
// Frames land on whole microseconds; a wait is over when it is this close to its target.
constexpr int64_t kSlackUs = 50;

// The modes of pressButton: a full click, pressing down without letting go, and letting go.
enum { kPress = 0, kHoldDown = 1, kLetGo = 2 };

// A fresh, empty data directory for one file: a fresh install of the game.
std::string makeTempDataDir() {
    // mkdtemp replaces the X's in place and creates the directory, so it needs a writable string.
    // An empty result means failure; otherwise the caller has to remove the directory.
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / "nightrescue-scenario-XXXXXX").string();
    if (!mkdtemp(templ.data())) return {};
    return templ;
}

// Also drops the '\r' that a file with Windows line ends leaves on each line. Blank text gives an
// empty string.
std::string trimmed(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

// Resolves afresh on each call, so a command sees the scene as it is now and holds no object
// pointer from an earlier line.
SceneObject* objectAt(Engine& e, const ScenarioToken& t) {
    return ScenarioPath::parse(t.text).resolve(e);
}

// `lo` and `hi` are inclusive and leave out the command word. The tokens must contain at least
// that word, or the subtraction would wrap around.
void needArgs(const std::vector<ScenarioToken>& t, size_t lo, size_t hi, const char* usage) {
    size_t n = t.size() - 1;
    if (n < lo || n > hi) throw ScenarioError(std::string("wrong number of arguments: ") + usage);
}

// Wording for the message of setField when a value does not fit. Custom leaves the switch and gets
// the general phrase at the end.
const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Int:
            return "an int";
        case FieldKind::Float:
            return "a number";
        case FieldKind::Bool:
            return "a bool";
        case FieldKind::Text:
            return "a text";
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Color:
            return "a vector";
        case FieldKind::Object:
        case FieldKind::ComponentRef:
            return "a reference";
        case FieldKind::Custom:
            break;
    }
    return "a structured value";
}

}  // namespace

ScenarioRunner::ScenarioRunner(const ScenarioOptions& options, std::ostream& out, ScenarioTally& tally)
    : options_(options), out_(out), tally_(tally) {}

ScenarioRunner::~ScenarioRunner() = default;

std::string ScenarioRunner::where() const {
    return label_ + ":" + std::to_string(lineNo_);
}

// Counts a failed check, not an error. An empty `expected` means that `found` is already a whole
// message, as when waitUntil hands over the text of a ScenarioMissing.
void ScenarioRunner::fail(const CheckOutcome& o, const std::string& prefix) {
    ++tally_.failed;
    std::string detail = prefix;
    if (!o.expected.empty())
        detail += "expected " + o.expected + ", found " + o.found;
    else
        detail += o.found;
    out_ << "FAIL " << where() << ": " << lineText_ << " \u2014 " << detail << "\n";
}

// Raises both counters, so `failed` includes the errors; adding the two would count an error
// twice.
void ScenarioRunner::error(const std::string& message) {
    ++tally_.failed;
    ++tally_.errors;
    out_ << "ERROR " << where() << ": " << message << "\n";
}

bool ScenarioRunner::runFile(const std::string& path) {
    // Reports without a line number, since no line has been read, and returns false so that each
    // test can return its result directly.
    auto refuse = [&](const std::string& why) {
        label_ = path;
        lineNo_ = 0;
        ++tally_.failed;
        ++tally_.errors;
        out_ << "ERROR " << path << ": " << why << "\n";
        return false;
    };
    std::error_code ec;
    // With an error code the call does not throw for an absent file. Such a file passes the next
    // tests and is reported when the stream fails to open.
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return refuse("is a folder, not a scenario file (name the .scn files in it)");
    if (fs::exists(st) && !fs::is_regular_file(st)) return refuse("is not a regular file");
    // A scenario is a page of text; anything this large is not one.
    constexpr uintmax_t kMaxBytes = 16u << 20;
    // The limit is 16,777,216 bytes; a file of exactly that size is still read.
    if (fs::exists(st) && fs::file_size(path, ec) > kMaxBytes)
        return refuse("is too large for a scenario file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return runText(path, ss.str());
}

// The engine lives for one call of this method. Each run therefore starts without objects,
// settings or time left by the engine of the run before.
bool ScenarioRunner::runText(const std::string& label, std::string_view text) {
    label_ = label;
    lineNo_ = 0;
    lineText_.clear();

    std::string tempDir;
    std::string dataDir;
    // `tempDir` is filled only when the runner made the directory itself. The cleanup below relies
    // on that, so a directory named in the options is never deleted.
    if (options_.dataDir.empty()) {
        tempDir = makeTempDataDir();
        if (tempDir.empty()) {
            error("cannot make a fresh data directory in " + fs::temp_directory_path().string());
            return false;
        }
        dataDir = tempDir;
    } else {
        dataDir = resolveDataDir(options_.dataDir);
        if (dataDir.empty()) {
            error("cannot use the data directory " + inQuotes(options_.dataDir));
            return false;
        }
    }

    // A fresh launch: shared fields back at their initial values before anything of the game runs.
    Registry::get().resetSharedFields();
    // Marked before the engine is built, so what it logs while starting belongs to this run.
    consoleFrom_ = console().mark();
    // A window needs both the option and an attach hook. Without either, the engine runs headless
    // and muted, and the note about it is written once per runner.
    const bool windowed = options_.window && bool(options_.windowHooks.attach);
    if (options_.window && !windowed && !notedNoWindow_) {
        out_ << "note: no window in this build; playing headless\n";
        notedNoWindow_ = true;
    }
    EngineOptions eo;
    eo.contentDir = options_.contentDir;
    eo.dataDir = dataDir;
    eo.headless = !windowed;
    eo.mute = !windowed;
    eo.seed = options_.seed;
    engine_ = std::make_unique<Engine>(eo);
    if (windowed) options_.windowHooks.attach(*engine_);

    if (options_.verbose) out_ << "== " << label_ << "\n";
    // The time limit counts from here, so building the engine does not use any of it.
    fileStart_ = std::chrono::steady_clock::now();
    // The result is kept, not returned at once, because the teardown below must run for a failed
    // file too.
    bool ok = runLines(text);

    // The order matters: the hook needs a live engine, and the engine must be gone before its data
    // directory is removed.
    if (windowed && options_.windowHooks.detach) options_.windowHooks.detach(*engine_);
    engine_.reset();
    if (!tempDir.empty()) {
        std::error_code ec;
        fs::remove_all(tempDir, ec);
    }
    return ok;
}

// Runs the lines in order and stops at the first one that fails to execute.
bool ScenarioRunner::runLines(std::string_view text) {
    size_t pos = 0;
    // The comparison allows one more pass at the very end. For "boot\n" the first pass leaves
    // `pos` at 5, the second reads an empty line and sets it to 6, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        // Blank lines are counted too, so the number in a report matches the file.
        ++lineNo_;
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;

        ScenarioLine line = tokenizeScenarioLine(raw);
        // Stored before the line runs, because fail() prints it.
        lineText_ = trimmed(raw);
        if (!line.error.empty()) {
            error(line.error);
            return false;
        }
        if (line.tokens.empty()) continue;
        if (options_.verbose) out_ << where() << ": " << lineText_ << "\n";
        try {
            if (!execute(line.tokens)) return false;
        } catch (const ScenarioError& e) {
            // This handler must stand before the general one, as ScenarioError is itself a
            // std::exception. A ScenarioMissing that waitUntil did not catch ends here too.
            error(e.what());
            return false;
        } catch (const std::exception& e) {
            // An exception from the game's own code ends this file, but the caller can still tear
            // the engine down and go on.
            error(std::string("the game failed: ") + e.what());
            return false;
        }
    }
    return true;
}

void ScenarioRunner::frame() {
    engine_->frame(options_.fixedDt);
    // Wall-clock time, tested after the frame: a single long frame is not interrupted, only
    // noticed once it is over.
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStart_).count();
    if (spent > options_.timeLimit)
        throw ScenarioError(fmt::format(
            "the file ran past its time limit of {} s of real time (--time-limit)", options_.timeLimit));
}

// Ends a long wait early when its pace shows that it cannot finish within the limit. `done` is the
// finished share of the wait, from 0 to 1.
void ScenarioRunner::checkProjection(const char* what, double seconds, double done,
                                     std::chrono::steady_clock::time_point waitStart) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const double waited = duration<double>(now - waitStart).count();
    // Judge only after a moment of progress, so a short wait never pays for it.
    if (waited < 1 || !(done > 0)) return;
    // With 10 s used before the wait, 2 s waited and a share of 0.1, the wait needs 20 s and the
    // file 30 s, so a limit of 25 s stops it now. The cap at 1 keeps a last frame that overshoots
    // from shrinking the estimate below the time already spent.
    const double projected = waited / std::min(done, 1.0);
    const double before = duration<double>(waitStart - fileStart_).count();
    if (before + projected > options_.timeLimit)
        throw ScenarioError(
            fmt::format("{} {} would run past the file's time limit of {} s of real time "
                        "(--time-limit)",
                        what, seconds, options_.timeLimit));
}

void ScenarioRunner::waitGame(double seconds) {
    // Progress counts game time, except across frames that start with the game paused: those count
    // their real time, so that a paused game can be waited on. Counted in doubles: a wait of 1e15 s must
    // not round into a negative target and pass at once.
    const double target = seconds * 1e6;
    const int64_t realStart = engine_->time().realUs();
    const auto wallStart = std::chrono::steady_clock::now();
    double done = 0;
    // For `wait 1` the target is 1,000,000: 999,960 is close enough to stop, 999,900 needs another
    // frame. `wait 0` runs no frame at all.
    while (done + double(kSlackUs) < target) {
        // The larger of the two bounds applies, so `wait 7200` is not cut off after an hour. `wait
        // 1` at a time scale of 0.0001 would need 10,000 s and gives up at 3600.
        if (double(engine_->time().realUs() - realStart) * 1e-6 > std::max(kMaxWaitSeconds, seconds))
            throw ScenarioError(
                fmt::format("wait {}: game time hardly advances (time scale {}); gave up after {} s", seconds,
                            engine_->time().timeScale(), kMaxWaitSeconds));
        // Read before frame(), since game code may change the scale during it. One choice then
        // holds for the whole frame.
        const bool paused = engine_->time().timeScale() == 0;
        const int64_t game0 = engine_->time().gameUs(), real0 = engine_->time().realUs();
        frame();
        done += double(paused ? engine_->time().realUs() - real0 : engine_->time().gameUs() - game0);
        // The division is sound: the loop is entered only when the target is above zero.
        checkProjection("wait", seconds, done / target, wallStart);
    }
}

// Measured on the engine's unscaled clock, so neither a pause nor a slow time scale lengthens it.
void ScenarioRunner::waitReal(double seconds) {
    const double target = seconds * 1e6;
    const int64_t start = engine_->time().realUs();
    const auto wallStart = std::chrono::steady_clock::now();
    while (double(engine_->time().realUs() - start + kSlackUs) < target) {
        frame();
        checkProjection("wait-real", seconds, double(engine_->time().realUs() - start) / target, wallStart);
    }
}

// Returns true even when the check fails, so one run can report several failures. A malformed
// check or an object not found throws instead and ends the file.
bool ScenarioRunner::expect(const Args& checkArgs) {
    ScenarioChecks checks(*engine_, consoleFrom_);
    CheckOutcome o = checks.evaluate(checkArgs);
    if (o.holds)
        ++tally_.passed;
    else
        fail(o);
    return true;
}

bool ScenarioRunner::waitUntil(const Args& t) {
    Args check(t.begin() + 1, t.end());
    double within = kDefaultWithin;
    // Only the last but one token is looked at, and only unquoted, so a quoted "within" stays part
    // of the check. Five tokens ending in `within 5` leave a check of three and a limit of 5.
    if (check.size() >= 2 && !check[check.size() - 2].quoted && check[check.size() - 2].text == "within") {
        within = parseNumberArg(check.back(), "within");
        if (within < 0) throw ScenarioError("within: the time must not be negative");
        check.resize(check.size() - 2);
    }
    if (check.empty()) throw ScenarioError("wrong number of arguments: wait-until CHECK [within S]");
    ScenarioChecks checks(*engine_, consoleFrom_);
    const int64_t start = engine_->time().realUs();
    const double limit = within * 1e6;  // in doubles: "within 1e300" must not round into the past
    CheckOutcome last;
    // The check runs before the first frame, so a condition that already holds costs no time, and
    // `within 0` still tests once.
    for (;;) {
        try {
            // Only ScenarioMissing is caught below. A malformed check passes through and ends the
            // file at once instead of being tried until the time is up.
            last = checks.evaluate(check);
            if (last.holds) {
                ++tally_.passed;
                return true;
            }
        } catch (const ScenarioMissing& m) {
            // The object may come later (a scene that loads, a copy that is made): not yet.
            last = CheckOutcome{false, {}, m.what()};
        }
        // Tested after the check, so the state left by the last frame is judged before giving up.
        if (double(engine_->time().realUs() - start) >= limit) break;
        frame();
    }
    fail(last, fmt::format("not within {} s: ", within));
    // Unlike a failed expect, this ends the file.
    return false;
}

bool ScenarioRunner::pressButton(const Args& t, int mode) {
    SceneObject* o = objectAt(*engine_, t[1]);
    Button* b = o->getComponent<Button>();
    // An object without a Button is a mistake in the file and counts as an error, while a button
    // that cannot be pressed is a failure of the game's state.
    if (!b) throw ScenarioError(inQuotes(o->path()) + " has no Button");
    // Handled before the pressable test, so a button that became unpressable while held can still
    // be let go.
    if (mode == kLetGo) {
        b->releaseUp();
        return true;
    }
    if (!b->pressable()) {
        // The press cannot happen, so what the file does next would not mean anything.
        ScenarioChecks checks(*engine_, consoleFrom_);
        // Builds the check by hand from the same path token, so the reason reads as it would for
        // `expect pressable`.
        CheckOutcome why = checks.evaluate({ScenarioToken{"pressable"}, t[1]});
        fail(CheckOutcome{false, "a pressable button", why.found});
        return false;
    }
    if (mode == kPress)
        b->click();
    else
        b->pressDown();
    return true;
}

// Finds the operation by name and converts the argument to the type it declares. Everything about
// the argument is checked before the operation runs.
void ScenarioRunner::call(const Args& t) {
    needArgs(t, 2, 4, "call PATH TYPE.OPERATION [ARG | ref PATH2]");
    SceneObject* o = objectAt(*engine_, t[1]);
    const std::string& typeOp = t[2].text;
    size_t dot = typeOp.find('.');
    // The first dot splits the name and both sides must be filled: ".Open" and "Door." are
    // refused, while "Door.Open.Now" asks Door for an operation "Open.Now".
    if (dot == std::string::npos || dot == 0 || dot + 1 == typeOp.size())
        throw ScenarioError(inQuotes(typeOp) + " is not TYPE.OPERATION");
    std::string type = typeOp.substr(0, dot), opName = typeOp.substr(dot + 1);
    Component& comp = componentOn(o, type);
    const OpInfo* op = comp.classInfo().op(opName);
    if (!op) throw ScenarioError("class " + type + " has no operation " + inQuotes(opName));

    // One argument, or `ref PATH2` for an object or component parameter.
    const bool isRef = t.size() >= 4 && !t[3].quoted && t[3].text == "ref";
    // needArgs lets five tokens through for the sake of the reference form; this keeps them to
    // that form. A quoted "ref" is an ordinary text argument.
    if (isRef ? t.size() != 5 : t.size() > 4)
        throw ScenarioError("wrong number of arguments: call PATH TYPE.OPERATION [ARG | ref PATH2]");
    const bool given = t.size() >= 4;
    const bool wantsRef = op->arg == ArgKind::Object || op->arg == ArgKind::Component;
    // Indexed by ArgKind.
    static const char* const kTakes[] = {"no argument",   "an int", "a number",
                                         "true or false", "a text", "an object (ref PATH2)"};
    // Component has no row in the table, so it must be dealt with before the index is used. A new
    // ArgKind needs a row in its place.
    std::string takes =
        op->arg == ArgKind::Component
            ? "a " + (op->argClass() ? op->argClass()->name : std::string("component")) + " (ref PATH2)"
            : kTakes[int(op->arg)];
    // One test for presence, one for form. An int operation given `ref A` passes the first and
    // fails the second. After this, t[3] exists for plain values and t[4] for references, which
    // the switch relies on.
    if (given != (op->arg != ArgKind::None) || isRef != wantsRef)
        throw ScenarioError(typeOp + " takes " + takes);

    OpArg arg;
    switch (op->arg) {
        case ArgKind::None:
            break;
        case ArgKind::Int:
            arg = parseIntArg(t[3], typeOp);
            break;
        case ArgKind::Float:
            arg = float(parseNumberArg(t[3], typeOp));
            break;
        case ArgKind::Bool:
            arg = parseBoolArg(t[3], typeOp);
            break;
        case ArgKind::Text:
            arg = t[3].text;
            break;
        case ArgKind::Object:
            arg = objectAt(*engine_, t[4]);
            break;
        case ArgKind::Component: {
            const ClassInfo* cls = op->argClass();
            SceneObject* target = objectAt(*engine_, t[4]);
            // An operation without a known argument class takes the same way out as an object that
            // lacks the component.
            Component* c = cls ? target->getComponent(*cls) : nullptr;
            if (!c)
                throw ScenarioError(inQuotes(target->path()) + " has no " + (cls ? cls->name : "such") +
                                    " component");
            arg = c;
            break;
        }
    }
    comp.callOperation(op->name, arg);
}

void ScenarioRunner::move(const Args& t) {
    // Four tokens name a target object and six give coordinates, so five, with a coordinate left
    // out, are refused.
    if (t.size() < 4 || t[2].quoted || t[2].text != "to" || (t.size() != 4 && t.size() != 6))
        throw ScenarioError("wrong arguments: move PATH to PATH2 | move PATH to X Y Z");
    SceneObject* o = objectAt(*engine_, t[1]);
    Vec3 p;
    if (t.size() == 4) {
        // The position is read once; the object does not follow the target afterwards.
        p = objectAt(*engine_, t[3])->position();
    } else {
        p = Vec3{float(parseNumberArg(t[3], "X")), float(parseNumberArg(t[4], "Y")),
                 float(parseNumberArg(t[5], "Z"))};
    }
    o->setPosition(p);  // a body on it hears of the write through its transform hook and teleports
}

void ScenarioRunner::setField(const Args& t) {
    needArgs(t, 2, 3, "set-field PATH TYPE.FIELD V | set-field TYPE.FIELD V");
    // The size includes the command word, so three tokens mean the form without a path, which sets
    // a field shared by the class instead of one on an object.
    if (t.size() == 3) {
        FieldName fn = parseFieldName(t[1]);
        if (fn.index >= 0) throw ScenarioError("a shared field has no elements: " + inQuotes(fn.text));
        const SharedFieldInfo* sf = classNamed(fn.type).sharedField(fn.field);
        if (!sf) throw ScenarioError("class " + fn.type + " has no shared field " + inQuotes(fn.field));
        if (!sf->setText(t[2].text))
            throw ScenarioError("cannot set " + fn.text + " to " + inQuotes(t[2].text));
        return;
    }
    SceneObject* o = objectAt(*engine_, t[1]);
    FieldName fn = parseFieldName(t[2]);
    Component& comp = componentOn(o, fn.type);
    const FieldInfo& f = fieldOf(comp, fn);
    // A field without a setter and a text it cannot take give the same message. A single field has
    // index -1, which is passed on as 0.
    if (!f.setText || !f.setText(&comp, fn.index < 0 ? 0 : fn.index, t[3].text))
        throw ScenarioError("cannot set " + fn.text + " to " + inQuotes(t[3].text) + " (it holds " +
                            kindName(f.kind) + ")");
}

void ScenarioRunner::attach(const std::string& className) {
    const ClassInfo* cls = Registry::get().find(className);
    // A class can be known to the registry yet have no way to create an instance, so both are
    // tested.
    if (!cls || !cls->create) throw ScenarioError("no behaviour class " + inQuotes(className));
    // On an object of its own that survives scene loads, so it carries on through restarts.
    SceneObject* o = engine_->persistentScene().createObject(className);
    if (!o->addComponent(*cls)) throw ScenarioError("cannot attach " + inQuotes(className));
}

// A negative index means that the scene is looked up by name. `boot` passes 0 and an empty name,
// so it starts the first entry of the build list.
void ScenarioRunner::loadScene(const std::string& name, int index) {
    SceneManager& sm = engine_->scenes();
    // Needed for `boot` above all: its index 0 skips the lookup, and the failure message further
    // down reads the list at that index.
    if (sm.buildList().empty())
        throw ScenarioError("the build list is empty (content: " + options_.contentDir + ")");
    if (index < 0) {
        index = sm.indexOf(name);
        if (index < 0) {
            std::string names;
            for (const BuildEntry& b : sm.buildList())
                names += (names.empty() ? "" : ", ") + inQuotes(b.name);
            throw ScenarioError("no scene " + inQuotes(name) + " in the build list (" + names + ")");
        }
    }
    // Remembered so that an error logged before this load is not given as its reason.
    const size_t before = console().lines().size();
    if (!sm.loadSceneNow(index)) {
        std::string why;
        const auto& lines = console().lines();
        // Runs backwards to find the latest error. With 10 lines before and 13 now, it looks at
        // indices 12, 11 and 10.
        for (size_t i = lines.size(); i > before; --i)
            if (lines[i - 1].level == LogLevel::Error) {
                why = ": " + lines[i - 1].text;
                break;
            }
        throw ScenarioError("cannot load the scene " + inQuotes(sm.buildList()[size_t(index)].name) + why);
    }
    // One frame passes before the next line of the file, so a check right after `boot` sees the
    // scene once it has run.
    frame();
}

// Without a window or a hook this is a note, not a failure, so the same file can be played
// headless. When the hook itself fails, its reason ends the file.
void ScenarioRunner::screenshot(const std::string& file) {
    if (options_.window && options_.windowHooks.screenshot) {
        std::string why;
        if (!options_.windowHooks.screenshot(*engine_, file, why))
            throw ScenarioError("screenshot " + inQuotes(file) + ": " + why);
        return;
    }
    out_ << "note " << where() << ": screenshot " << file << " skipped (headless, no file written)\n";
}

// Follows the pattern of screenshot: skipped with a note when headless, an error when the hook
// refuses.
void ScenarioRunner::resizeWindow(int width, int height) {
    if (options_.window && options_.windowHooks.resize) {
        std::string why;
        if (!options_.windowHooks.resize(*engine_, width, height, why))
            throw ScenarioError("window-size " + std::to_string(width) + " " + std::to_string(height) + ": " +
                                why);
        return;
    }
    out_ << "note " << where() << ": window-size " << width << " " << height << " skipped (headless)\n";
}

// Runs one line. False ends the file after a failure that has already been reported; exceptions
// are reported by runLines. Commands that reach the end of the chain return true.
bool ScenarioRunner::execute(const Args& t) {
    const std::string& cmd = t[0].text;
    // Quotes mark text, so a quoted first word is refused even if it spells a command.
    if (t[0].quoted) throw ScenarioError("a command is not quoted: " + inQuotes(cmd));
    Engine& e = *engine_;

    // The word `expect` is cut off, since evaluate wants the name of the check first.
    if (cmd == "expect") return expect(Args(t.begin() + 1, t.end()));
    if (cmd == "boot") {
        needArgs(t, 0, 0, "boot");
        loadScene({}, 0);
    } else if (cmd == "scene") {
        needArgs(t, 1, 1, "scene NAME");
        loadScene(t[1].text, -1);
    } else if (cmd == "set") {
        needArgs(t, 2, 2, "set KEY VALUE");
        int v = parseIntArg(t[2], "set " + t[1].text);
        if (!e.settings().setInt(t[1].text, v))
            throw ScenarioError("the settings store refused " + inQuotes(t[1].text));
    } else if (cmd == "wait") {
        needArgs(t, 1, 1, "wait S");
        double s = parseNumberArg(t[1], "wait");
        if (s < 0) throw ScenarioError("wait: the time must not be negative");
        waitGame(s);
    } else if (cmd == "wait-real") {
        needArgs(t, 1, 1, "wait-real S");
        double s = parseNumberArg(t[1], "wait-real");
        if (s < 0) throw ScenarioError("wait-real: the time must not be negative");
        waitReal(s);
    } else if (cmd == "wait-frames") {
        needArgs(t, 1, 1, "wait-frames N");
        int n = parseIntArg(t[1], "wait-frames");
        if (n < 0) throw ScenarioError("wait-frames: the count must not be negative");
        // Each frame is held to the time limit, so a huge count ends with an error instead of
        // running on.
        for (int i = 0; i < n; ++i) frame();
    } else if (cmd == "wait-until") {
        return waitUntil(t);
    } else if (cmd == "timescale") {
        needArgs(t, 1, 1, "timescale V");
        double v = parseNumberArg(t[1], "timescale");
        if (v < 0) throw ScenarioError("timescale: the scale must not be negative");
        // Compared as a double, before the cast to float below, so a value too large for a float
        // is refused here.
        if (v > Time::kMaxTimeScale)
            throw ScenarioError(fmt::format("timescale: the scale must be at most {}", Time::kMaxTimeScale));
        e.time().setTimeScale(float(v));
    } else if (cmd == "press") {
        needArgs(t, 1, 1, "press PATH");
        return pressButton(t, kPress);
    } else if (cmd == "hold-button") {
        needArgs(t, 1, 1, "hold-button PATH");
        return pressButton(t, kHoldDown);
    } else if (cmd == "release-button") {
        needArgs(t, 1, 1, "release-button PATH");
        return pressButton(t, kLetGo);
    } else if (cmd == "press-gui") {
        needArgs(t, 1, 1, "press-gui \"CAPTION\"");
        e.gui().pressNext(t[1].text);
    } else if (cmd == "call") {
        call(t);
    } else if (cmd == "hold") {
        needArgs(t, 2, 2, "hold NAME VALUE");
        e.input().hold(t[1].text, float(parseNumberArg(t[2], "hold " + t[1].text)));
    } else if (cmd == "release") {
        needArgs(t, 1, 1, "release NAME");
        e.input().release(t[1].text);
    } else if (cmd == "key") {
        needArgs(t, 1, 1, "key NAME");
        // As the keyboard does in the window: Escape first closes a panel or presses the pause button
        // through the on-screen buttons, and only reaches the game when neither is there.
        if (isEscape(t[1].text)) {
            UiNavigator nav;
            nav.refresh(e);
            // True means that the on-screen buttons took the key, so the line is done and tapKey
            // must not run as well.
            if (nav.menu()) return true;
        }
        e.input().tapKey(t[1].text);
    } else if (cmd == "drag") {
        needArgs(t, 2, 2, "drag PATH DX");
        SceneObject* o = objectAt(e, t[1]);
        e.input().drag(o, float(parseNumberArg(t[2], "drag")), 0);
    } else if (cmd == "move") {
        move(t);
    } else if (cmd == "activate" || cmd == "deactivate") {
        needArgs(t, 1, 1, "activate PATH | deactivate PATH");
        // Both commands share this branch, and the command word supplies the new state.
        objectAt(e, t[1])->setActive(cmd == "activate");
    } else if (cmd == "set-field") {
        setField(t);
    } else if (cmd == "attach") {
        needArgs(t, 1, 1, "attach CLASS");
        attach(t[1].text);
    } else if (cmd == "screenshot") {
        needArgs(t, 1, 1, "screenshot FILE");
        screenshot(t[1].text);
    } else if (cmd == "window-size") {
        needArgs(t, 2, 2, "window-size W H");
        int w = parseIntArg(t[1], "window-size"), h = parseIntArg(t[2], "window-size");
        // The bounds are inclusive: 320×240 and 7680×4320 are both accepted.
        if (w < 320 || h < 240 || w > 7680 || h > 4320)
            throw ScenarioError("window-size: wants 320×240 to 7680×4320, not " + std::to_string(w) + "×" +
                                std::to_string(h));
        resizeWindow(w, h);
    } else {
        // A check written without `expect` gets a message that shows the right form.
        if (ScenarioChecks::isCheck(cmd))
            throw ScenarioError("unknown command " + inQuotes(cmd) + " (a check is written: expect " + cmd +
                                " ...)");
        throw ScenarioError("unknown command " + inQuotes(cmd));
    }
    return true;
}

}  // namespace nr
