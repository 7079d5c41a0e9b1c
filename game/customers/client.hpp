#pragma once
// Client: one walk-in customer. The customer line creates it at a door and queues it; from then
// on it runs itself: it orders at the head of its order line, takes its meals from that line's
// meal shelf, queues to pay, pays when a table is free and the till is attended, sometimes
// fetches a water bottle, eats at its table and walks out. It never gives up and is never saved.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/notification.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "game/core/food.hpp"

namespace engine {
class Animator;
class BoxCollider;
class Collider;
class NavAgent;
class ParticleEffect;
}  // namespace engine

namespace cafe {

class CharacterAnimManager;
class ClientLine;
class DinnerTable;
class PickUpObjects;

class Client : public engine::Behaviour {
  public:
    // Raised once per payment, 0.42 s after the payment starts.
    static engine::Notification manageClientAction;

    // Layers of the trigger volumes the customer tells apart.
    static constexpr int kPayTriggerLayer = 8;
    static constexpr int kOrderPointLayer = 10;
    // Speeds at or below this count as standing (settled in a line).
    static constexpr float kSettledSpeed = 0.02f;
    // The polling interval of the walks and the payment.
    static constexpr float kPollTime = 0.42f;

    engine::Ref<engine::BoxCollider> outputCollider;  // the pay trigger touched; set at contact
    engine::Ref<engine::GameObject> bubble;  // the bubble's content; its parent is shown/hidden
    engine::Ref<engine::NavAgent> agent;     // found at init, on the customer itself
    int maxMealCount = 1;  // exclusive upper bound of the meal count drawn when ordering
    std::vector<engine::Ref<engine::GameObject>> variants;  // looks; one stays
    engine::Ref<engine::Animator> anim;                     // first animator among the children
    engine::Ref<engine::ParticleEffect> moneyEffect;        // paying, and a bottle received
    engine::Ref<engine::ParticleEffect> happyEffect;        // payment starts
    engine::Ref<engine::ParticleEffect> sadEffect;          // waiting unserved, no bottle left
    engine::Ref<CharacterAnimManager> cAM;
    engine::Ref<PickUpObjects> pcOb;  // the carried stack: meals and the bottle land here
    int queryId = 1;                  // 0..3 an order line, 4 or 5 a paying line
    bool menuChecked = false;         // ordered
    bool isKassa = false;             // touched a pay trigger (never cleared)
    engine::Ref<ClientLine> clientLine;
    engine::Ref<DinnerTable> selectedTable;
    std::vector<Food::blankOrMealName> order;  // one entry after a normal order
    std::vector<int> orderCount;               // meals still wanted, per entry of `order`
    bool bottlePicked = false;                 // the water errand is over
    int takingWaterProbability = 1;            // 0..100; water chance 1 / (101 - this)

    // Called once by the customer line right after creating the customer.
    void InitClient(int id, ClientLine& line, float speed, int mealCount);
    // Shows or hides the bubble root (bubble's parent); showing turns it to the camera.
    void SetBubble(bool state);

    // The contact step: layer 8 a pay trigger, layer 10 an order point.
    void OnTriggerEnter(engine::Collider& other) override;

    // Sent to a place in a line: once settled, face `vector` and show or hide the bubble.
    engine::Routine ReachKassa(engine::Vector3 vector, bool active);
    // While unserved, a sad puff now and then.
    engine::Routine WaitForSadEmoji();
    // Takes the ordered meals from the line's shelf, then joins the paying line.
    engine::Routine GetMeals();
    // At the till: table, attended till, payment, water, table, eating, leaving.
    engine::Routine PutOrder();
    // The water errand at the first bottle stand.
    engine::Routine GetWater();

    // The order steps at the order point.
    void ChooseMeal();
    void MealCountZero();
    // The water draw after paying: true with a chance of 1 / (101 - takingWaterProbability),
    // the setting taken within 0..100.
    bool WantsWater() const;

    // The bubble's picture (child 0 of `bubble`) and its count label (child 0 of that).
    void SetBubbleSprite(const std::string& sprite);
    void SetBubbleLabel(const std::string& text);
    std::string BubbleSprite() const;
    std::string BubbleLabel() const;
    // Whether the bubble root is shown.
    bool BubbleShown() const;

  private:
    bool Settled() const;
    bool Moving() const;
    void SetAnimBool(const char* name, bool value);
    static void PlayEffect(const engine::Ref<engine::ParticleEffect>& effect);
    engine::Routine ReEnablePayTrigger(float delay);
    // The object of the pay trigger touched: the till is attended while it is active (also when
    // content gave it no box collider to close).
    engine::Ref<engine::GameObject> payTrigger_;
    bool cutOrderReported_ = false;
};

}  // namespace cafe
