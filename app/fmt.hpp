#pragma once
// `cafe fmt`: lays content files out in the one JSON layout of content/ (LayOutContent). A
// folder stands for every .json file under it. With --check it changes nothing and lists the
// files whose layout differs.
#include <string>
#include <vector>

namespace cafe::app {

struct FmtOptions {
    std::vector<std::string> paths;
    bool check = false;
};

// 0 when every file is (or now is) laid out; 1 when --check found files to lay out or a file
// could not be read, parsed or written (each named on standard error).
int RunFmtCommand(const FmtOptions& options);

}  // namespace cafe::app
