// The inputs the fuzz targets crashed on once (fuzz/regressions/NAME/), each run again through
// its target: the scene and template loader, the script syntax, the save opened from bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int Fuzz_scene(const std::uint8_t* data, std::size_t size);
extern "C" int Fuzz_script(const std::uint8_t* data, std::size_t size);
extern "C" int Fuzz_store(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

void ReplayAll(const char* name, Target target) {
    const fs::path folder = fs::path(CAFE_SOURCE_DIR) / "fuzz" / "regressions" / name;
    if (!fs::exists(folder)) return;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file() || e.path().filename() == "README.md") continue;
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

TEST(FuzzRegressions, SceneAndTemplateLoader) { ReplayAll("scene", &Fuzz_scene); }
TEST(FuzzRegressions, ScriptSyntax) { ReplayAll("script", &Fuzz_script); }
TEST(FuzzRegressions, SaveFromAnyBytes) { ReplayAll("store", &Fuzz_store); }

}  // namespace
