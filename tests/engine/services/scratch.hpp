#pragma once
// A fresh folder for one test, removed afterwards; and environment variables set for a scope.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scoped_env.hpp"
#include "tests/support/scratch_folder.hpp"

namespace cafe_test {

inline std::vector<std::string> ReadLines(const std::filesystem::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace cafe_test
