// The `cafe` command: play, sim, script, keys, fmt and tune, each in its own file of app/.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <string>

#include "app/fmt.hpp"
#include "app/keys.hpp"
#include "app/play.hpp"
#include "app/script.hpp"
#include "app/sim.hpp"
#include "app/tune.hpp"

using namespace cafe::app;

// The try covers the whole body, so an exception from declaring options or from a running command
// becomes one line and exit code 1. Wrong usage gives 2, and otherwise the command's own return
// value is the exit code.
int main(int argc, char** argv) try {
    CLI::App app{"Cafe: a pizza-and-pasta cafe to run.", "cafe"};
    // Exactly one subcommand must be given; parse() throws otherwise.
    app.require_subcommand(1);

    // The parser keeps references to the fields of these option structs and writes to them during
    // parse(). They must therefore live in main until the command has run, and a field whose
    // option is not given keeps its initial value.
    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "play the cafe in a window");
    AddPlayOptions(*playCommand, play);

    SimOptions sim;
    CLI::App* simCommand =
        app.add_subcommand("sim", "run the cafe headless at full speed and sum the run up");
    AddStoreOptions(*simCommand, sim.store);
    simCommand->add_option("--minutes", sim.minutes, "game minutes to run (default 10)");
    simCommand->add_option("--seed", sim.seed, "seed of the random generator (default 1)");
    simCommand->add_flag("--bot", sim.bot, "let the built-in bot play");
    simCommand->add_flag("--json", sim.json, "print the summary as one JSON object");
    simCommand->add_flag("--log", sim.log, "show the game's console lines");
    simCommand->add_option("--scene", sim.scene,
                           "build index of the scene to run, or a scene file (default: the cafe)");
    simCommand->add_option("--ads", sim.ads,
                           "how the local ad mediation answers every rewarded video: watch, "
                           "close, fail or none (default watch)");
    simCommand->add_option("--report", sim.report,
                           "write the balance report's page here (its figures beside it as .json)");
    simCommand->add_option("--seeds", sim.seeds,
                           "with --report: seeds to run, from --seed on (default 1)");
    simCommand->add_option("--jobs", sim.jobs,
                           "with --report: seeds run at once (default: one per core)");
    // Between a report and the processes it starts.
    simCommand->add_flag("--timeline", sim.timeline)->group("");
    // The empty group name keeps this option and the flag above out of the help text, while both
    // still parse.
    simCommand->add_option("--progress-fd", sim.progressFd)->group("");

    ScriptOptions script;
    CLI::App* scriptCommand =
        app.add_subcommand("script", "run a scenario file (see docs/commands.md)");
    // A name without leading dashes makes a positional argument: the scenario is given as a bare
    // word after `script`, and leaving it out is a parse error.
    scriptCommand->add_option("FILE", script.file, "the scenario")->required();
    AddStoreOptions(*scriptCommand, script.store);
    scriptCommand->add_option("--seed", script.seed, "seed of the random generator (default 1)");

    StoreOptions keys;
    CLI::App* keysCommand = app.add_subcommand("keys", "list the saved state key by key");
    AddStoreOptions(*keysCommand, keys);

    FmtOptions layout;
    CLI::App* fmtCommand = app.add_subcommand("fmt", "lay content files out in the content layout");
    fmtCommand->add_option("PATHS", layout.paths, "files, or folders of .json files")->required();
    fmtCommand->add_flag("--check", layout.check, "change nothing; list the files that differ");

    TuneOptions tune;
    CLI::App* tuneCommand = app.add_subcommand(
        "tune", "run GameConfig commands on a scene file and write back the values they change");
    // ExistingFile is checked during parsing, so a missing config or scene file ends with exit
    // code 2 before RunTuneCommand starts.
    tuneCommand->add_option("CONFIG", tune.config, "the commands and values (JSON)")
        ->required()
        ->check(CLI::ExistingFile);
    tuneCommand->add_option("SCENE", tune.scene, "the scene file to tune")
        ->required()
        ->check(CLI::ExistingFile);
    tuneCommand->add_option("--out", tune.out, "write the tuned scene here (default: in place)");
    // A first word that is no option and no command is named, with the commands there are
    // (the parser would only say that a command is missing).
    if (argc > 1 && argv[1][0] != '-') {
        const std::string word = argv[1];
        std::string names;
        bool known = false;
        // The empty filter asks for every declared subcommand; get_subcommands() without an
        // argument would give only those already parsed, and at this point there are none.
        for (const CLI::App* command : app.get_subcommands({})) {
            known = known || command->check_name(word);
            // The separator goes before each name but the first, giving "play, sim, script" and so
            // on.
            names += (names.empty() ? "" : ", ") + command->get_name();
        }
        if (!known) {
            fmt::print(stderr,
                       "cafe: unknown command '{}' (the commands are {}; see cafe --help)\n", word,
                       names);
            return 2;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help requests arrive as a ParseError too: exit() prints the help or the error and
        // returns 0 for help. The parser's various error codes are all folded into 2.
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    // A subcommand converts to true when it was found on the command line, and
    // require_subcommand(1) lets only one of these be so.
    if (*playCommand) return RunPlayCommand(play);
    if (*simCommand) return RunSimCommand(sim);
    if (*scriptCommand) return RunScriptCommand(script);
    if (*keysCommand) return RunKeysCommand(keys);
    if (*fmtCommand) return RunFmtCommand(layout);
    if (*tuneCommand) return RunTuneCommand(tune);
    return 2;
} catch (const std::exception& e) {
    // The commands report what they expect; anything else is said in one line, not an abort.
    fmt::print(stderr, "cafe: {}\n", e.what());
    return 1;
} catch (...) {
    fmt::print(stderr, "cafe: stopped by an unknown error\n");
    return 1;
}
