/*
 * Rewrites JSON content files in one canonical layout, or just lists those that differ. The paths
 * given are first expanded to a flat file list, then each file is read whole, laid out in memory
 * and compared with its own text. Only a differing file is written. A problem with one file lowers
 * the shared result flag and the loop moves on to the next.
 */
#include "app/fmt.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/core/content_layout.hpp"
#include "engine/core/registry.hpp"

namespace cafe::app {

namespace fs = std::filesystem;

namespace {

// The files named, folders expanded to their .json files in name order.
bool Expand(const std::vector<std::string>& paths, std::vector<fs::path>& files) {
    bool ok = true;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            // Sorted per folder because directory iteration has no fixed order; the order of the
            // paths given is kept.
            std::vector<fs::path> found;
            for (auto& entry : fs::recursive_directory_iterator(p, ec))
                if (entry.is_regular_file() && entry.path().extension() == ".json")
                    found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(p, ec)) {
            // A file named directly is taken whatever its extension.
            files.emplace_back(p);
        } else {
            std::cerr << p << ": no such file or folder\n";
            ok = false;
        }
    }
    return ok;
}

bool Read(const fs::path& file, std::string& text) {
    // Binary mode keeps line endings untouched, so the later comparison is byte for byte.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// Writes beside the file and renames over it, so a failed write leaves the old text whole.
bool Write(const fs::path& file, const std::string& text) {
    fs::path next = file;
    // Appended to the whole name: a.json becomes a.json.fmt-tmp, in the same folder for the rename
    // and without the .json extension that Expand collects.
    next += ".fmt-tmp";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk shows up in the test below.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(next, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(next, file, ec);
    if (ec) fs::remove(next, ec);
    return !ec;
}

}  // namespace

int RunFmtCommand(const FmtOptions& options) {
    std::vector<fs::path> files;
    bool ok = Expand(options.paths, files);
    for (const fs::path& file : files) {
        const std::string label = file.generic_string();
        std::string text;
        if (!Read(file, text)) {
            std::cerr << label << ": cannot be read\n";
            ok = false;
            continue;
        }
        std::string laidOut;
        try {
            laidOut = engine::LayOutContent(text, label);
        } catch (const engine::ContentError& e) {
            std::cerr << e.what() << "\n";
            ok = false;
            continue;
        }
        if (laidOut == text) continue;
        if (options.check) {
            std::cout << label << "\n";
            ok = false;
        } else if (Write(file, laidOut)) {
            std::cout << "laid out " << label << "\n";
        } else {
            std::cerr << label << ": cannot be written\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

}  // namespace cafe::app
