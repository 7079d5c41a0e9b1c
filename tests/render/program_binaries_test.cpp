// The linked shader programs kept in the bake cache: a later start hands the driver its own
// binaries back and draws exactly what a start that compiled them draws; a damaged file or a
// binary the driver turns down is linked from source and kept anew, never a fault.
#include "render/program_binaries.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <tuple>

#include "render/camera_math.hpp"
#include "render/paint.hpp"
#include "render/renderer_bakes.hpp"
#include "tests/render/gl_suite.hpp"

namespace render {
namespace {

namespace fs = std::filesystem;
using gltest::GlSuite;

// Linked plus reused programs must come to this number at each successful start, so adding or
// removing a shader program in the renderer means changing this sum too.
constexpr int kPrograms = 2 + 2 * kPaintCount;  // shapes (smooth, flat), world sprites, screen

// Gives each test a bake folder of its own and one fixed picture to draw. Start stands for one
// launch of the program against that folder, Draw returns the pixels for comparison, and the
// Rewrite helpers damage the kept binaries between two starts.
class ProgramBinariesTest : public GlSuite<ProgramBinariesTest> {
  protected:
    void SetUp() override {
        GlSuite::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be checked
        // before going on here.
        if (IsSkipped()) return;
        if (!ProgramBinaries::Offered()) GTEST_SKIP() << "this GL driver gives no binaries";
        // The process id and the test's name keep test runs going on at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("cafe_programs_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left behind by an earlier process with the same id would let the first start
        // reuse programs where the tests expect it to link them.
        fs::remove_all(folder_);
        // A bit of every pass: lit shapes of both programs, a shadow, a label, a picture.
        list_.clearColor = {0.1f, 0.2f, 0.3f, 1};
        list_.camera.position = {0, 6, -8};
        list_.camera.rotation = glm::angleAxis(glm::radians(35.0f), glm::vec3(1, 0, 0));
        list_.AddShape(Shape::Box, Trs({0, 0, 0}, glm::quat(1, 0, 0, 0), {6, 0.2f, 6}),
                       {0.6f, 0.5f, 0.4f, 1});
        list_.AddShape(Shape::Sphere, Trs({0, 1, 0}), {0.9f, 0.2f, 0.1f, 1});
        list_.shadowStrength = 0.5f;
        list_.AddText("Cafe 12", {270, 200}, 48, {1, 1, 1, 1});
        list_.AddIcon("coin", {100, 700}, 80);
        list_.AddSprite("coin", {2, 1, 0}, {1, 1});
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::unique_ptr<Renderer> Start() {
        RendererOptions options;
        options.bakeFolder = folder_.string();
        std::string error;
        auto renderer = Renderer::Create(options, &error);
        EXPECT_TRUE(renderer) << error;
        window_->MakeCurrent();
        return renderer;
    }
    Image Draw(Renderer& renderer) {
        renderer.Draw(list_, window_->framebufferSize());
        // The pixels are read before Present, since the back buffer's contents are undefined after
        // a swap.
        Image image = window_->ReadPixels();
        window_->Present();
        return image;
    }
    fs::path File() const { return BakeCache(folder_).PathOf(ProgramBinaries::FileName()); }
    // The kept file's payload rewritten through `change`, under the same driver key, so that
    // the file itself reads back whole and only the binaries in it are wrong.
    void RewriteBinaries(const std::function<void(std::vector<std::uint8_t>&)>& change) const {
        const BakeCache cache(folder_);
        std::vector<std::uint8_t> payload;
        // A failed ASSERT leaves only this helper, not the test that called it; the change is then
        // simply not made.
        ASSERT_TRUE(cache.Read(ProgramBinaries::FileName(), ProgramBinaries::DriverKey(), payload));
        change(payload);
        ASSERT_TRUE(
            cache.Write(ProgramBinaries::FileName(), ProgramBinaries::DriverKey(), payload));
    }
    // Each kept binary rewritten through `change`, given where its 16-byte header starts and
    // the size of the binary after it (a count, then header and binary after header and binary).
    void RewriteEachBinary(const std::function<void(std::vector<std::uint8_t>&, std::size_t,
                                                    std::uint32_t)>& change) const {
        RewriteBinaries([&change](std::vector<std::uint8_t>& p) {
            std::uint32_t count = 0;
            // Copied with memcpy because a field can start at any byte offset once a binary of odd
            // length comes before it.
            std::memcpy(&count, p.data(), 4);
            std::size_t at = 4;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t size = 0;
                // The size is the last field of the header, at offset 12. With a first binary of
                // 100 bytes, the next header starts at 4 + 16 + 100 = 120.
                std::memcpy(&size, &p[at + 12], 4);
                change(p, at, size);
                // Steps by the size read before the change, so `change` may alter bytes but must
                // not lengthen or shorten the payload.
                at += 16 + size;
            }
        });
    }

    fs::path folder_;
    DrawList list_;
};

TEST_F(ProgramBinariesTest, LaterStartReusesEveryProgramAndDrawsTheSamePixels) {
    auto first = Start();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->programs().linked, kPrograms);
    EXPECT_EQ(first->programs().reused, 0);
    ASSERT_TRUE(fs::exists(File())) << "the first start keeps what it linked";
    const Image compiled = Draw(*first);
    first.reset();

    // Set an hour back so that any rewrite by the second start shows as a newer time, even on a
    // file system with coarse timestamps.
    const auto written = fs::last_write_time(File()) - std::chrono::hours(1);
    fs::last_write_time(File(), written);
    auto second = Start();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->programs().reused, kPrograms);
    EXPECT_EQ(second->programs().linked, 0);
    EXPECT_EQ(fs::last_write_time(File()), written) << "nothing new to keep";
    const Image reused = Draw(*second);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the pixel bytes.
    EXPECT_TRUE(reused.rgba == compiled.rgba) << "the kept programs draw as the compiled ones";
}

TEST_F(ProgramBinariesTest, DamagedOrTurnedDownBinariesAreLinkedAndKeptAgain) {
    auto first = Start();
    ASSERT_TRUE(first);
    const Image compiled = Draw(*first);
    first.reset();
    // The payload: a count, then per program its source hash (8), format (4), size (4), bytes.
    const std::vector<
        std::tuple<const char*, std::function<void()>, bool /* the driver saw them */>>
        damages = {
            {"the file cut short", [&] { fs::resize_file(File(), fs::file_size(File()) / 2); },
             false},
            {"a byte of the file flipped",
             [&] {
                 // Opened for reading as well as writing, because output mode alone would empty
                 // the file.
                 std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
                 f.seekp(std::streamoff(fs::file_size(File()) - 3));
                 f.put('\x5a');
             },
             false},
            {"the binaries' bytes flipped",
             [&] {
                 RewriteEachBinary(
                     [](std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t size) {
                         // Starts after the 16-byte header, so format and size still read
                         // correctly and only the driver can find the bytes wrong.
                         for (std::size_t b = at + 16; b < at + 16 + size; b += 7) p[b] ^= 0xa5;
                     });
             },
             true},
            {"another binary format",
             [&] {
                 RewriteEachBinary(
                     [](std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t /*size*/) {
                         const std::uint32_t wrong = 0x7777;
                         // Offset 8 is the format field, behind the 8-byte source hash, which
                         // stays intact so that the program is still looked up and offered to the
                         // driver.
                         std::memcpy(&p[at + 8], &wrong, 4);
                     });
             },
             true},
            {"a binary cut to a few bytes",
             [&] {
                 // Changes the first binary only. Its size field becomes 5 and the bytes beyond
                 // are erased, so the second header moves to 4 + 16 + 5 = 25 and the others still
                 // parse.
                 RewriteBinaries([](std::vector<std::uint8_t>& p) {
                     std::uint32_t size = 0;
                     std::memcpy(&size, &p[4 + 12], 4);
                     const std::uint32_t few = 5;
                     std::memcpy(&p[4 + 12], &few, 4);
                     p.erase(p.begin() + 4 + 16 + few, p.begin() + 4 + 16 + size);
                 });
             },
             true},
        };
    // The damages follow one another on the same file, so each depends on the start before it
    // having written a whole one again.
    for (const auto& [what, damage, seen] : damages) {
        damage();
        auto again = Start();
        ASSERT_TRUE(again) << what;
        // A file that fails its own check offers the driver nothing, so every program is linked.
        // Otherwise just the turned-down ones are: with only the first binary cut and refused,
        // that makes one linked and the rest reused.
        EXPECT_EQ(again->programs().linked, seen ? again->programs().rejected : kPrograms) << what;
        EXPECT_GE(again->programs().rejected, seen ? 1 : 0) << what;
        EXPECT_EQ(again->programs().reused + again->programs().linked, kPrograms) << what;
        EXPECT_TRUE(Draw(*again).rgba == compiled.rgba) << what;
        again.reset();
        // The start above must have replaced the bad entries; if it only linked and did not save,
        // this one would link again.
        auto mended = Start();
        ASSERT_TRUE(mended) << what;
        EXPECT_EQ(mended->programs().reused, kPrograms) << what << ": kept again";
    }
}

TEST_F(ProgramBinariesTest, ChangedSourcesLinkAfreshAndTheOldBinaryIsDropped) {
    const char* vertex =
        "layout(location = 0) in vec3 aPosition;\n"
        "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
    const char* red = "out vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    const char* green = "out vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    const BakeCache cache(folder_);
    std::string error;
    // Each call plays one start: a new ProgramBinaries over the same cache, one program built,
    // then Save. The program's name stays "test" throughout, so only the fragment source can tell
    // one build from another.
    auto build = [&](const char* fragment) {
        ProgramBinaries binaries(&cache);
        GlProgram program;
        EXPECT_TRUE(program.Build("test", vertex, fragment, &error, &binaries)) << error;
        binaries.Save();
        return binaries.counts();
    };
    EXPECT_EQ(build(red).linked, 1);
    EXPECT_EQ(build(red).reused, 1);
    const ProgramCounts changed = build(green);
    EXPECT_EQ(changed.linked, 1) << "another source is another program";
    EXPECT_EQ(changed.reused, 0);
    EXPECT_EQ(build(green).reused, 1);
    // The green starts saved a file without the red program, so red has to be linked again
    // although it was kept before.
    EXPECT_EQ(build(red).linked, 1) << "only the programs of the last start are kept";
}

// `cafe play` reads its bakes on another thread while the window opens.
TEST_F(ProgramBinariesTest, RendererBakedOnAnotherThreadDrawsAsOneMadeInPlace) {
    // This start also fills the bake folder, so the bake on the other thread finds kept files to
    // read.
    auto inPlace = Start();
    ASSERT_TRUE(inPlace);
    const Image expected = Draw(*inPlace);
    inPlace.reset();
    RendererOptions options;
    options.bakeFolder = folder_.string();
    // The async policy is named because the default one may put the work off until get() and run
    // it on the calling thread. The lambda holds `options` by reference, so `options` must outlive
    // the task.
    auto bakes = std::async(std::launch::async, [&] { return Renderer::Bake(options); });
    std::string error;
    auto baked = Renderer::Create(options, bakes.get(), &error);
    ASSERT_TRUE(baked) << error;
    EXPECT_TRUE(Draw(*baked).rgba == expected.rgba);
    EXPECT_TRUE(baked->Problems().empty());
}

TEST_F(ProgramBinariesTest, FolderThatCannotBeWrittenLinksEveryTime) {
    fs::create_directories(folder_);
    // A plain file in the middle of the path makes creating the folder fail for every user,
    // whereas permission bits would not stop root.
    std::ofstream(folder_ / "file") << "a file where the folder should be";
    RendererOptions options;
    options.bakeFolder = (folder_ / "file" / "cafe").string();
    // The second round is the one that matters: had the first managed to keep anything, it would
    // reuse programs instead of linking them all.
    for (int start = 0; start < 2; ++start) {
        std::string error;
        auto renderer = Renderer::Create(options, &error);
        ASSERT_TRUE(renderer) << error;
        EXPECT_EQ(renderer->programs().linked, kPrograms);
    }
    window_->MakeCurrent();
}

}  // namespace
}  // namespace render
