#pragma once
// ScriptRunner: carries out a scenario file for `cafe script`, one command a line, against
// one session (store, engine, scenes). The language is in docs/commands.md; the first line
// that fails stops the run with the file, the line number and what was expected and found.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/script_syntax.hpp"
#include "app/session.hpp"

namespace cafe::app {

struct ScriptOptions {
    std::string file;
    StoreOptions store;
    std::uint64_t seed = 1;
};
int RunScriptCommand(const ScriptOptions& options);

class ScriptRunner {
  public:
    ScriptRunner(Session& session, std::string label, std::ostream& out, std::ostream& err);

    // 0 when the script ends (or quits) normally, 1 at the first line that fails.
    int Run(std::istream& in);
    int expectations() const { return expectations_; }

  private:
    struct Line {
        int number = 0;
        std::string_view code;
        std::vector<Word> words;
        std::string_view Rest(std::size_t from) const;
        std::string_view Arg(std::size_t index) const { return words[index].text; }
        std::size_t count() const { return words.size(); }
    };
    using Handler = void (ScriptRunner::*)(const Line&);

    void Execute(const Line& line);
    void Need(const Line& line, std::size_t min, std::size_t max, const char* usage) const;

    void Scene(const Line& line);
    std::filesystem::path FindSceneFile(std::string_view name) const;
    void LoadSceneFile(std::string_view name);
    void StoreCommand(const Line& line);
    void FrameTime(const Line& line);
    void Frames(const Line& line);
    void Seconds(const Line& line);
    void TimeScale(const Line& line);
    void Get(const Line& line);
    void Set(const Line& line);
    void Call(const Line& line);
    void Expect(const Line& line);
    void JoystickCommand(const Line& line);
    void TouchCommand(const Line& line);
    void Ads(const Line& line);
    void Analytics(const Line& line);
    void Quit(const Line& line);

    void RunFrame();
    void Check(const std::string& what, const Json& actual, std::string_view op,
               std::string_view expected);
    std::string Where(const Line& line) const;

    Session& session_;
    std::string label_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, Handler, std::less<>> handlers_;
    int expectations_ = 0;
    bool quit_ = false;
    std::uint64_t framesThisLine_ = 0;
    std::map<std::string, int, std::less<>> analyticsChecked_;  // name -> line of its last check
};

}  // namespace cafe::app
