// Any bytes as a scene file or as a template: the loader either builds the objects or stops
// with a ContentError, and what it built comes down again; it never crashes, hangs or leaks.
// The first byte picks which.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scenefile.hpp"

namespace fs = std::filesystem;

namespace {

// A content folder of its own: the game's templates, linked, beside the input's file.
struct Content {
    fs::path dir;
    std::unique_ptr<engine::SceneFiles> files;
    std::unique_ptr<engine::Engine> engine;

    Content() {
        std::string pattern = (fs::temp_directory_path() / "cafe-fuzz-scene-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        dir = pattern;
        const fs::path real = engine::SceneFiles::DefaultContentDir();
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        for (const auto& t : fs::directory_iterator(real / "templates"))
            fs::create_symlink(fs::absolute(t.path()), dir / "templates" / t.path().filename());
        std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["input"]})";
        files = std::make_unique<engine::SceneFiles>(dir);
        engine::Log::SetEcho(false);
        engine = std::make_unique<engine::Engine>();
        engine->SetFixedFrameTime(1.0f / 60.0f);
        files->Install(*engine);
    }
    ~Content() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Content& Shared() {
    static Content content;
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Content& c = Shared();
    const bool asTemplate = (data[0] & 1) != 0;
    const fs::path file =
        asTemplate ? c.dir / "templates" / "FuzzInput.json" : c.dir / "scenes" / "input.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        engine::Scene& scene = c.engine->NewScene("input");
        if (asTemplate)
            c.files->Template(scene, "FuzzInput");
        else
            c.files->LoadFile(scene, file);
    } catch (const engine::ContentError&) {
    }
    // The objects go now, each input's own: none is left for the exit, when the log and the
    // sound they speak to on their way out are gone.
    c.engine->NewScene("empty");
    return 0;
}
