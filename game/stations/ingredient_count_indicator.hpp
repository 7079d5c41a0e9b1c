#pragma once
// IngredientCountIndicator: the on-screen panel of shelf counts. Each child is one panel,
// addressed by a shelf's `uiPanId`: a text label with "count/capacity", an image, a first
// child that the alert animation scales, and the alert animation that flashes while the
// shelf is empty.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {
class Transform;
}

namespace cafe {

class IngredientCountIndicator : public engine::Behaviour {
  public:
    static IngredientCountIndicator* Instance;

    engine::Color white;  // the panels' normal colour, taken on creation from panel 0's image
    engine::Color red{1, 0, 0, 1};         // authored; no step reads it
    engine::Vector3 originScale{1, 1, 1};  // panel 0's first child's scale, taken on creation

    // Shows panel `id` with `text`; flashes it while `actual` is 0.
    void Activate(int id, const std::string& text, int actual);
    // As Activate, without showing the panel.
    void SetParams(int id, const std::string& text, int actual);
    void StartAlert(int id);
    // Stops the flash and puts the panel back to its normal scale and colour.
    void StopAlert(int id);

    // For scripts: the panel's shown text ("" when there is no such panel).
    std::string PanelText(int id) const;
    bool IsAlerting(int id) const;

    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Transform* Panel(int id) const;
};

}  // namespace cafe
