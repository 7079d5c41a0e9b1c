#pragma once
// CarClient: one car at the drive-thru. The car line creates it on the lane and sends it to
// the order spot; there it orders up to three dishes of its drive-thru's own menu, takes them
// itself from the drive-thru's meal shelves (they vanish into the car), drives to the pay
// window, pays 10 a dish into the window's cash pile once the window is attended, and drives
// away along the lane. It moves by tweens, never gives up and is never saved.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/food.hpp"

namespace engine {
class BoxCollider;
class Collider;
class ParticleEffect;
class Rigidbody;
class Text;
}  // namespace engine

namespace cafe {

class CarLine;
class PickUpObjects;

class CarClient : public engine::Behaviour {
  public:
    // Raised once per car payment, right after the money reaches the pile.
    static engine::Notification manageCarClientAction;

    static constexpr int kPayTriggerLayer = 8;
    static constexpr int kOrderPointLayer = 10;
    static constexpr int kEntries = 3;        // dishes offered to each car
    static constexpr int kDishPrice = 10;     // what a car pays per dish, whatever its cost
    static constexpr float kSpeed = 6;        // units per second on the lane
    static constexpr float kLeaveTime = 7;    // seconds of the leaving path
    static constexpr float kLeaveReach = 20;  // units ahead, then to the right
    static constexpr float kKassaIconScale = 0.04f;

    engine::Ref<engine::BoxCollider> outputCollider;  // the pay trigger touched
    // The order bubble's content: one child per entry, each an image with a count label as its
    // child 0. The bubble's parent is what is shown and hidden.
    engine::Ref<engine::GameObject> bubble;
    int maxMealCount = 1;  // exclusive upper bound of each entry's count
    std::vector<engine::Ref<engine::GameObject>> variants;  // looks; one stays
    engine::Ref<engine::Text> sumForOrder;                  // the order's price on the car
    engine::Ref<engine::ParticleEffect> moneyEffect;
    engine::Ref<engine::ParticleEffect> happyEffect;
    engine::Ref<engine::ParticleEffect> sadEffect;
    engine::Ref<PickUpObjects> pcOb;    // the car's carried stack, found at init
    engine::Ref<engine::Rigidbody> rb;  // moved by the leaving path, found at init
    int queryId = 1;                    // the drive-thru this car serves (0: the first)
    bool menuChecked = false;           // ordered
    bool isKassa = false;               // touched a pay trigger
    engine::Ref<CarLine> carLine;
    std::vector<Food::blankOrMealName> order;  // the three dishes offered
    std::vector<int> orderCount;               // still wanted, per entry
    int orderCost = 0;

    // Called once by the car line right after creating the car; `speed` is not used.
    void InitClient(int id, CarLine& line, float speed, int mealCount);
    // Drives to `point` at 6 units a second, facing it.
    void GoTo(engine::Vector3 point);
    // The leaving path: 20 ahead, then 20 to the right, in 7 s.
    void Leave();
    // Shows or hides the bubble root (the bubble's parent).
    void SetBubble(bool state);
    bool BubbleShown() const;

    // The contact step: layer 8 the pay window's trigger, layer 10 the order spot.
    void OnTriggerEnter(engine::Collider& other) override;

    // The order at the order spot: a count per entry, the bubble and the price.
    void ChooseMeal();

    engine::Routine ReachKassa(bool active);
    engine::Routine WaitForSadEmoji();
    engine::Routine GetMeals();
    engine::Routine PutOrder();

    // Bubble entry k (null when the bubble has fewer children), its picture and its label.
    engine::GameObject* Entry(int k) const;
    std::string EntrySprite(int k) const;
    std::string EntryLabel(int k) const;

  private:
    void SetEntry(int k, const std::string& sprite, const std::string& label);
    void SetEntryLabel(int k, const std::string& label);
    // Takes one dish of entry k from its shelf; false when the shelf gave none.
    bool TakeDish(int k);
    static void PlayEffect(const engine::Ref<engine::ParticleEffect>& effect);
    engine::Ref<engine::GameObject> payTrigger_;
    bool shelfReported_ = false;
};

}  // namespace cafe
