#pragma once
// PlayerStar: the player's level, shown in a star on screen. It goes up by one each time a new
// oven or the drive-thru is bought; a level beyond the stored one is saved and celebrated with
// a punch, a pulse and a short level-up animation.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Text;
}  // namespace engine

namespace cafe {

class PlayerStar : public engine::Behaviour {
  public:
    static PlayerStar* Instance;

    engine::Ref<engine::GameObject> anim;  // the level-up animation, inactive while idle
    engine::Ref<engine::Text> text;        // the level in the star: its first child label
    engine::Ref<engine::Text> textAnim;    // the level shown inside `anim`
    int level = 0;

    // Finds `text` and shows the stored "PlayerLevel".
    void Awake() override;
    // Puts a level-up animation away and shows the level on the star.
    void OnDisable() override;
    void OnDestroy() override;

    // Raises the level by one; only a level beyond the stored one is shown, stored and
    // animated.
    void IncrementLevel();
    // Shows the new level inside `anim` for 4.3 s, the star's own label after 2.3 s.
    engine::Routine animPlay();

  private:
    void ShowLevel();  // `level` on the star's own label
};

}  // namespace cafe
