#pragma once
// Scene files and templates: JSON under content/ (the format is in docs/content-format.md).
// content/scenes/build.json lists the scenes by build index.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/content_error.hpp"

namespace engine {

class Engine;
class Scene;
class GameObject;

class SceneFiles {
  public:
    explicit SceneFiles(std::filesystem::path contentDir);

    const std::filesystem::path& contentDir() const { return dir_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    const std::string& sceneName(int buildIndex) const;
    int IndexOf(const std::string& name) const;  // -1 when unknown

    // Fills `scene` from the scene file with that build index. Throws ContentError naming the
    // file, the object id and the field.
    void Load(Scene& scene, int buildIndex) const;
    void LoadFile(Scene& scene, const std::filesystem::path& file) const;
    // The template of that name (content/templates/NAME.json), loaded once per scene into
    // its template store.
    // `levelsAbove`: how deep the first copy that asks for it stands, which counts towards
    // the bound on nesting while the template loads.
    GameObject& Template(Scene& scene, const std::string& name, int levelsAbove = 0) const;

    // Makes the engine load scenes from these files.
    void Install(Engine& engine) const;

    // The content folder of the source tree, or $CAFE_CONTENT when set.
    static std::filesystem::path DefaultContentDir();

  private:
    std::filesystem::path dir_;
    std::vector<std::string> scenes_;  // file stems by build index
};

}  // namespace engine
