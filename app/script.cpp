/*
 * Runs a text script against a live engine session, one command a line: loading scenes, advancing
 * time, reading and writing fields, calling methods, feeding input and checking values. Run splits
 * a line into words, Execute finds the handler for the first word, and the handler acts on the
 * session or throws. The first exception ends the script with a message that names the line, and a
 * result of 1. Effects on the scene, clock, store and input carry over to later lines, so the
 * order of lines matters.
 */
#include "app/script.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <variant>

#include "app/script_syntax.hpp"
#include "app/script_target.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scenefile.hpp"
#include "engine/services/service_settings.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/input.hpp"
#include "engine/ui/joystick.hpp"

namespace cafe::app {

namespace {

// A line asking for more frames than this is a mistake, not a test: stop it rather than hang.
constexpr std::uint64_t kMaxFramesPerLine = 10'000'000;

// `what` opens the error message, so callers pass a phrase such as "the frame time". The parsed
// value is narrowed to float.
float NumberArg(std::string_view text, const char* what) {
    auto v = ParseNumber(text);
    if (!v) throw ScriptError(fmt::format("{} is a number, not '{}'", what, text));
    return static_cast<float>(*v);
}

// Whatever is neither int nor float is taken as a string, and std::get throws if it is not.
// Another alternative in StoreValue would need its own branch here.
engine::Json StoreJson(const engine::StoreValue& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    return std::get<std::string>(v);
}

// A text VALUE: quoted JSON gives its content, anything else is taken as written.
std::string TextValue(std::string_view rest) {
    // When the parsed value is not a string, the raw text is returned and not the parsed value, so
    // 1.50 stays 1.50 and is not rewritten as 1.5.
    engine::Json v = ParseValue(rest);
    return v.is_string() ? v.get<std::string>() : std::string(rest);
}

}  // namespace

// `label` is more than a name for messages: FindSceneFile treats it as the script's path and
// starts its search in that folder. Both streams must outlive the runner.
ScriptRunner::ScriptRunner(Session& session, std::string label, std::ostream& out,
                           std::ostream& err)
    : session_(session), label_(std::move(label)), out_(out), err_(err) {
    // The first word of a line is looked up here, so a new command needs an entry as well as a
    // method. Each handler checks its own word count.
    handlers_ = {
        {"scene", &ScriptRunner::Scene},
        {"store", &ScriptRunner::StoreCommand},
        {"frametime", &ScriptRunner::FrameTime},
        {"frames", &ScriptRunner::Frames},
        {"seconds", &ScriptRunner::Seconds},
        {"timescale", &ScriptRunner::TimeScale},
        {"get", &ScriptRunner::Get},
        {"set", &ScriptRunner::Set},
        {"call", &ScriptRunner::Call},
        {"expect", &ScriptRunner::Expect},
        {"joystick", &ScriptRunner::JoystickCommand},
        {"touch", &ScriptRunner::TouchCommand},
        {"ads", &ScriptRunner::Ads},
        {"analytics", &ScriptRunner::Analytics},
        {"quit", &ScriptRunner::Quit},
    };
}

// Cuts from the source text rather than joining words, so spacing inside a value survives: in
// `store set k string a  b`, Rest(4) is `a  b` with both spaces. Past the last word it is empty.
std::string_view ScriptRunner::Line::Rest(std::size_t from) const {
    if (from >= words.size()) return {};
    return code.substr(words[from].offset);
}

std::string ScriptRunner::Where(const Line& line) const {
    return fmt::format("{}:{}", label_, line.number);
}

int ScriptRunner::Run(std::istream& in) {
    std::string text;
    int number = 0;
    // quit_ is tested before reading, so nothing after a quit line is read, and the script still
    // ends as a success with its summary.
    while (!quit_ && std::getline(in, text)) {
        Line line;
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // the file.
        line.number = ++number;
        line.words = SplitLine(text, line.code);
        if (line.words.empty()) continue;
        // The specific handlers must stay ahead of std::exception, which would otherwise take any
        // error type derived from it and lose the distinct wording.
        try {
            Execute(line);
        } catch (const ScriptError& e) {
            err_ << Where(line) << ": " << e.what() << "\n";
            return 1;
        } catch (const engine::ContentError& e) {
            err_ << Where(line) << ": content error: " << e.what() << "\n";
            return 1;
        } catch (const std::exception& e) {
            err_ << Where(line) << ": failed: " << e.what() << "\n";
            return 1;
        }
    }
    // Reached at the end of the input or after quit, not after a failure, so the count printed is
    // of expectations that all held.
    out_ << "script ok: " << expectations_
         << (expectations_ == 1 ? " expectation" : " expectations") << "\n";
    return 0;
}

void ScriptRunner::Execute(const Line& line) {
    auto it = handlers_.find(line.Arg(0));
    // The word is cut to 60 characters so that a very long one, as from a file that is no script,
    // does not flood the message.
    if (it == handlers_.end())
        throw ScriptError(fmt::format("unknown command '{}'", line.Arg(0).substr(0, 60)));
    (this->*(it->second))(line);
}

void ScriptRunner::Need(const Line& line, std::size_t min, std::size_t max,
                        const char* usage) const {
    // The counts include the command itself: `frames N` asks for exactly 2.
    if (line.count() < min || line.count() > max)
        throw ScriptError(fmt::format("usage: {}", usage));
}

void ScriptRunner::RunFrame() {
    // The count runs on until Frames or Seconds sets it back to zero, so a new command that loops
    // over RunFrame must reset it too. The frame that would exceed the limit throws before it
    // runs.
    if (++framesThisLine_ > kMaxFramesPerLine)
        throw ScriptError(fmt::format("stopped after {} frames on one line", kMaxFramesPerLine));
    session_.engine().Frame();
}

// ---- scenes and time --------------------------------------------------------------------

void ScriptRunner::Scene(const Line& line) {
    Need(line, 2, 2, "scene INDEX|NAME|FILE.json");
    engine::Engine& e = session_.engine();
    // The length test comes first because the subtraction is unsigned and would wrap on a shorter
    // name. It also leaves a bare ".json" to be looked up as a scene name.
    if (line.Arg(1).size() > 5 && line.Arg(1).substr(line.Arg(1).size() - 5) == ".json") {
        LoadSceneFile(line.Arg(1));
        return;
    }
    int index;
    // Integers are tried first, so a scene whose name is itself a whole number can be reached by
    // its index but not by that name.
    if (auto n = ParseInteger(line.Arg(1))) {
        // The range is checked on the wide value before the cast. An index out of range becomes -1
        // and so shares the error below, which lists the available scenes.
        index = *n >= 0 && *n < e.sceneCount() ? static_cast<int>(*n) : -1;
    } else {
        index = e.IndexOfScene(std::string(line.Arg(1)));
    }
    if (index < 0) {
        std::string names;
        for (int i = 0; i < session_.scenes().sceneCount(); ++i)
            names += fmt::format("{}{} {}", i ? ", " : "", i, session_.scenes().sceneName(i));
        throw ScriptError(fmt::format("no scene '{}' in the build list ({})", line.Arg(1), names));
    }
    e.LoadSceneNow(index);
    // Pending starts run at once, so the next script line need not advance a frame first to have
    // them done.
    e.scene().RunPendingStarts();
}

// A scene file named in a script: an absolute path as it is; a relative one beside the script
// first, then beside each folder the script sits in (so `tests/scenarios/fixtures/x.json`,
// written from the project's root, is found from wherever the command runs), and last from
// the working folder.
std::filesystem::path ScriptRunner::FindSceneFile(std::string_view name) const {
    namespace fs = std::filesystem;
    fs::path file(name);
    if (file.is_absolute()) return file;
    std::error_code ec;
    fs::path folder = fs::absolute(fs::path(label_), ec).parent_path();
    // If the script's folder cannot be worked out, the name goes back as written and is then tried
    // from the working folder.
    if (ec) return file;
    // For a script in /p/tests/a and the name fixtures/x.json, this tries
    // /p/tests/a/fixtures/x.json, then /p/tests/fixtures/x.json, then /p/fixtures/x.json and so on
    // upwards. The nearest match wins.
    for (int depth = 0; !folder.empty() && depth < 64; ++depth) {
        fs::path candidate = folder / file;
        // With `ec` passed, a folder that cannot be examined counts as no match instead of
        // throwing.
        if (fs::is_regular_file(candidate, ec)) return candidate;
        // The parent of a root path is the root itself, so without this stop the same folder would
        // be tried until the depth limit.
        if (folder == folder.root_path()) break;
        folder = folder.parent_path();
    }
    return file;
}

void ScriptRunner::LoadSceneFile(std::string_view name) {
    const std::filesystem::path file = FindSceneFile(name);
    std::error_code ec;
    // FindSceneFile returns the name even when nothing matched, so existence is tested here,
    // before NewScene: a mistyped name fails without touching the engine's scene.
    if (!std::filesystem::is_regular_file(file, ec))
        throw ScriptError(
            fmt::format("no scene file '{}' beside the script, in a folder above it "
                        "or in the working folder",
                        name));
    engine::Engine& e = session_.engine();
    engine::Scene& scene = e.NewScene(file.stem().string());
    session_.scenes().LoadFile(scene, file);
    scene.RunPendingStarts();
}

void ScriptRunner::FrameTime(const Line& line) {
    Need(line, 2, 2, "frametime SECONDS");
    const float s = NumberArg(line.Arg(1), "the frame time");
    // The negated test refuses NaN along with zero and negative values.
    if (!(s > 0) || s > 10)
        throw ScriptError("the frame time is more than 0 and at most 10 seconds");
    session_.engine().SetFixedFrameTime(s);
}

void ScriptRunner::Frames(const Line& line) {
    Need(line, 2, 2, "frames N");
    auto n = ParseInteger(line.Arg(1));
    if (!n || *n < 0)
        throw ScriptError(fmt::format("frames takes a count of 0 or more, not '{}'", line.Arg(1)));
    // Refused before the first frame, so an oversized count fails at once and not after ten
    // million frames. The cast is sound because negative counts were rejected above.
    if (static_cast<std::uint64_t>(*n) > kMaxFramesPerLine)
        throw ScriptError(fmt::format("frames: at most {} on one line", kMaxFramesPerLine));
    framesThisLine_ = 0;
    for (long long i = 0; i < *n; ++i) RunFrame();
}

void ScriptRunner::Seconds(const Line& line) {
    Need(line, 2, 2, "seconds S");
    const double s = NumberArg(line.Arg(1), "seconds");
    if (s < 0) throw ScriptError("seconds takes 0 or more");
    // As Engine::RunSeconds, with a bound: at time scale 0 unscaled time ends the wait.
    engine::Clock& c = session_.engine().clock();
    // An estimate of game time gained per frame: 0.02 s at time scale 2 gives 0.04, so `seconds
    // 10` needs about 250 frames. At scale 0 the factor is 1, as the wait is then measured in
    // unscaled time.
    const double perFrame =
        std::min<double>(session_.engine().fixedFrameTime().value_or(kDefaultFrameTime),
                         c.maximumDeltaTime) *
        (c.timeScale > 0 ? c.timeScale : 1);
    // The estimate uses the present time scale. If a frame changes the scale during the wait, the
    // count in RunFrame still bounds the loop.
    if (s / perFrame > static_cast<double>(kMaxFramesPerLine))
        throw ScriptError(fmt::format("seconds {}: that is more than {} frames on one line",
                                      line.Arg(1), kMaxFramesPerLine));
    // The 1e-9 allows for rounding in the summed frame times, which could otherwise cost one extra
    // frame.
    const double scaledEnd = c.time + s - 1e-9;
    const double unscaledEnd = c.unscaledTime + s - 1e-9;
    framesThisLine_ = 0;
    while (c.time < scaledEnd) {
        // While the scale is 0, c.time stands still and would never reach its end. `c` refers to
        // the live clock, so a pause that begins during the wait is noticed too.
        if (c.timeScale <= 0 && c.unscaledTime >= unscaledEnd) break;
        RunFrame();
    }
}

void ScriptRunner::TimeScale(const Line& line) {
    Need(line, 2, 2, "timescale V");
    const float v = NumberArg(line.Arg(1), "the time scale");
    if (v < 0 || v > 100) throw ScriptError("the time scale is from 0 to 100");
    session_.engine().clock().timeScale = v;
}

void ScriptRunner::Quit(const Line& line) {
    Need(line, 1, 1, "quit");
    quit_ = true;
}

// ---- the store --------------------------------------------------------------------------

void ScriptRunner::StoreCommand(const Line& line) {
    const char* usage =
        "store set KEY int|float|string VALUE, or store expect KEY OP VALUE|absent|present";
    // Four words is the shortest valid form, `store expect KEY absent`; the longer forms are
    // checked again below.
    if (line.count() < 4) throw ScriptError(fmt::format("usage: {}", usage));
    engine::Store& store = session_.store();
    const std::string key(line.Arg(2));
    if (line.Arg(1) == "set") {
        // A string may come without a value, as Rest(4) is then simply empty, but int and float
        // need something to parse.
        if (line.count() < 5 && line.Arg(3) != "string")
            throw ScriptError(fmt::format("usage: {}", usage));
        const std::string_view type = line.Arg(3);
        const std::string_view value = line.Rest(4);
        if (type == "int") {
            auto v = ParseInteger(value);
            // The range is checked while the value is still wide, since the cast to int would
            // otherwise change a number such as 3000000000 silently.
            if (!v || *v < INT32_MIN || *v > INT32_MAX)
                throw ScriptError(fmt::format("'{}' is not a 32-bit whole number", value));
            store.SetInt(key, static_cast<int>(*v));
        } else if (type == "float") {
            auto v = ParseNumber(value);
            if (!v) throw ScriptError(fmt::format("'{}' is not a number", value));
            store.SetFloat(key, static_cast<float>(*v));
        } else if (type == "string") {
            store.SetString(key, TextValue(value));
        } else {
            throw ScriptError(fmt::format("a store value is int, float or string, not '{}'", type));
        }
        return;
    }
    if (line.Arg(1) != "expect") throw ScriptError(fmt::format("usage: {}", usage));
    ++expectations_;
    const std::optional<engine::StoreValue> value = store.Read(key);
    const std::string what = "store " + key;
    // These words have their special meaning only when they end the line; with a fifth word the
    // fourth is read as an operator.
    if (line.count() == 4 && (line.Arg(3) == "absent" || line.Arg(3) == "present")) {
        const bool wantPresent = line.Arg(3) == "present";
        if (value.has_value() != wantPresent)
            throw ScriptError(
                fmt::format("expected {} {}, got {}", what, line.Arg(3),
                            value ? "a value: " + FormatValue(StoreJson(*value)) : "absent"));
        return;
    }
    if (line.count() < 5) throw ScriptError(fmt::format("usage: {}", usage));
    // A missing key fails under each operator, != included, so a script tests for absence with
    // `absent`.
    if (!value)
        throw ScriptError(
            fmt::format("expected {} {} {}, got no such key", what, line.Arg(3), line.Rest(4)));
    Check(what, StoreJson(*value), line.Arg(3), line.Rest(4));
}

// ---- fields and methods -----------------------------------------------------------------

void ScriptRunner::Check(const std::string& what, const engine::Json& actual, std::string_view op,
                         std::string_view expected) {
    // The operator is settled before the values are looked at, so a mistyped one is reported as
    // such whatever the field holds.
    auto compareOp = ParseOp(op);
    if (!compareOp) throw ScriptError(fmt::format("'{}' is not one of == != < <= > >=", op));
    const engine::Json wanted = ParseValue(expected);
    Comparison result = Compare(actual, *compareOp, wanted);
    // A comparison that could not be made is reported apart from one that came out false, which
    // shows both the wanted and the actual value.
    if (!result.error.empty()) throw ScriptError(fmt::format("{}: {}", what, result.error));
    if (!result.holds)
        throw ScriptError(fmt::format("expected {} {} {}, got {}", what, op, FormatValue(wanted),
                                      FormatValue(actual)));
}

void ScriptRunner::Get(const Line& line) {
    Need(line, 3, 3, "get TARGET FIELD");
    // The clock is not part of the scene, so its name is caught before ResolveTarget, which looks
    // in the scene.
    if (IsClockTarget(line.Arg(1))) {
        out_ << line.Arg(1) << " " << line.Arg(2) << " = "
             << FormatValue(ReadClock(session_.engine().clock(), line.Arg(2))) << "\n";
        return;
    }
    Target t = ResolveTarget(session_.engine().scene(), line.Arg(1));
    Place p = ResolveField(t, line.Arg(2));
    out_ << line.Arg(1) << " " << line.Arg(2) << " = " << FormatValue(ReadPlace(p)) << "\n";
}

void ScriptRunner::Set(const Line& line) {
    // There is no upper limit on words, because Rest(3) takes the remainder of the line as one
    // value, spaces included.
    if (line.count() < 4) throw ScriptError("usage: set TARGET FIELD VALUE");
    engine::Scene& scene = session_.engine().scene();
    Target t = ResolveTarget(scene, line.Arg(1));
    Place p = ResolveField(t, line.Arg(2));
    LiveContext context(scene, session_.scenes(),
                        fmt::format("set {} {}", line.Arg(1), line.Arg(2)));
    try {
        WritePlace(p, ParseValue(line.Rest(3)), context);
    } catch (const engine::ContentError& e) {
        std::string_view why = e.what();
        const std::string where = context.Where() + ": ";
        // The context's own "set TARGET FIELD: " prefix is dropped, since the new message already
        // names both. An error that starts differently is kept whole.
        if (why.substr(0, where.size()) == where) why.remove_prefix(where.size());
        throw ScriptError(
            fmt::format("cannot set {} {} to {}: {}", line.Arg(1), line.Arg(2), line.Rest(3), why));
    }
}

void ScriptRunner::Expect(const Line& line) {
    if (line.count() < 5) throw ScriptError("usage: expect TARGET FIELD OP VALUE");
    // Counted before the check; a failed check ends the script, so the total is not printed in
    // that case.
    ++expectations_;
    const std::string what = fmt::format("{} {}", line.Arg(1), line.Arg(2));
    if (IsClockTarget(line.Arg(1))) {
        Check(what, ReadClock(session_.engine().clock(), line.Arg(2)), line.Arg(3), line.Rest(4));
        return;
    }
    Target t = ResolveTarget(session_.engine().scene(), line.Arg(1));
    Check(what, ReadPlace(ResolveField(t, line.Arg(2))), line.Arg(3), line.Rest(4));
}

void ScriptRunner::Call(const Line& line) {
    if (line.count() < 3) throw ScriptError("usage: call TARGET METHOD [ARG]");
    engine::Scene& scene = session_.engine().scene();
    Target t = ResolveTarget(scene, line.Arg(1));
    const std::string method(line.Arg(2));
    // Without a fourth word the method gets a default-made Json. Otherwise the rest of the line is
    // one argument, so it may contain spaces.
    engine::Json arg = line.count() > 3 ? ParseValue(line.Rest(3)) : engine::Json();
    engine::Object* objectArg = nullptr;
    if (arg.is_string()) {
        const std::string& text = arg.get_ref<const std::string&>();
        // Text starting with # or @ is also resolved to an object, and both the text and the
        // object are passed on. A lone # or @ stays plain text.
        if (text.size() > 1 && (text[0] == '#' || text[0] == '@'))
            objectArg = ResolveReference(scene, text);
    }
    // Said here rather than left to the registry's console line, so the script stops.
    auto has = [&](const engine::Component& c) {
        // A component without type information counts as not having the method.
        const engine::TypeInfo* type = engine::Registry::Get().TypeOf(c);
        return type && type->FindMethod(method);
    };
    // A target that names one component calls the method on that component alone; otherwise the
    // call goes to the object, once at least one of its components is known to have the method.
    if (t.component) {
        if (!has(*t.component))
            throw ScriptError(fmt::format("{} has no method '{}'", line.Arg(1), method));
        engine::Registry::Call(*t.component, method, arg, objectArg);
        return;
    }
    bool found = false;
    for (auto& c : t.object->components()) found = found || has(*c);
    if (!found)
        throw ScriptError(fmt::format("no component of {} has a method '{}'", line.Arg(1), method));
    engine::Registry::Call(*t.object, method, arg, objectArg);
}

// ---- input ------------------------------------------------------------------------------

void ScriptRunner::JoystickCommand(const Line& line) {
    Need(line, 3, 3, "joystick X Y");
    // Both numbers are converted before SetHeld is called, so a bad Y leaves the held direction as
    // it was.
    engine::Joystick::SetHeld({NumberArg(line.Arg(1), "x"), NumberArg(line.Arg(2), "y")});
}

void ScriptRunner::TouchCommand(const Line& line) {
    const char* usage = "touch begin X Y | touch move X Y | touch end";
    if (line.count() < 2) throw ScriptError(fmt::format("usage: {}", usage));
    const std::string_view phase = line.Arg(1);
    // Ending a touch takes no position, so it is handled before the four-word check that begin and
    // move share.
    if (phase == "end") {
        Need(line, 2, 2, usage);
        engine::Input::EndTouch();
        return;
    }
    Need(line, 4, 4, usage);
    const engine::Vector2 at{NumberArg(line.Arg(2), "x"), NumberArg(line.Arg(3), "y")};
    if (phase == "begin")
        engine::Input::BeginTouch(at);
    else if (phase == "move")
        engine::Input::MoveTouch(at);
    else
        throw ScriptError(fmt::format("usage: {}", usage));
}

// ---- the command ------------------------------------------------------------------------

int RunScriptCommand(const ScriptOptions& options) {
    // Opened before the session is built, so an unreadable script fails without opening the store.
    std::ifstream in(options.file);
    if (!in) {
        std::cerr << "cafe script: cannot read " << options.file << "\n";
        return 1;
    }
    try {
        // Scripts always meet the local services in their default settings, whatever the
        // environment says, so that a scenario runs the same everywhere.
        Session session(OpenStore(options.store), engine::ServiceSettings{}, options.seed);
        // The path serves twice: it prefixes error messages and is where the search for relative
        // scene files begins. Errors in script lines are reported inside Run; the catch below
        // covers content errors raised while the session is set up.
        ScriptRunner runner(session, options.file, std::cout, std::cerr);
        return runner.Run(in);
    } catch (const engine::ContentError& e) {
        std::cerr << "cafe script: content error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace cafe::app
