/*
 * Drives one drive-thru car by means of trigger contacts and routines. InitClient must run first,
 * since it sets the car line, the drive-thru index and the carried stack that the later steps
 * read. Touching the order point fixes the order and starts GetMeals, which empties the order
 * entry by entry and then has the car line send the car to the window. Touching the pay trigger
 * starts PutOrder, which pays, drives off and destroys the car. The flags menuChecked and isKassa
 * let each of the two contacts count once, and menuChecked also ends the unhappy waiting loop.
 */
#include "game/customers/car_client.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/motion.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/billboard.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/customers/car_line.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::Transform;
using engine::Vector3;
namespace Wait = engine::Wait;

engine::Notification CarClient::manageCarClientAction;

namespace {

int RandomInt(int a, int b) { return engine::Random::Get().Int(a, b); }
std::string CountLabel(int count) { return "x" + std::to_string(count); }

}  // namespace

// ---- set-up and moving ----------------------------------------------------------------------

void CarClient::InitClient(int id, CarLine& line, float /*speed*/, int mealCount) {
    // One look stays; the others are hidden at once and handed to Destroy with a delay of 3. Empty
    // slots are skipped, so a gap in the list does no harm unless the draw lands on it, which
    // leaves no look shown.
    if (!variants.empty()) {
        const int k = RandomInt(0, static_cast<int>(variants.size()) - 1);
        for (int i = 0; i < static_cast<int>(variants.size()); ++i) {
            GameObject* look = variants[static_cast<std::size_t>(i)].get();
            if (!look) continue;
            look->SetActive(i == k);
            if (i != k) engine::Destroy(*look, 3.0f);
        }
    }
    rb = GetComponent<engine::Rigidbody>();
    pcOb = GetComponentInChildren<PickUpObjects>();
    carLine = &line;
    queryId = id;
    maxMealCount = mealCount;
    // False keeps the bubble hidden while the car has not ordered, and also starts the unhappy
    // waiting loop.
    StartRoutine(ReachKassa(false));
}

// The tween's length is distance over kSpeed, so 12 units take 12 / 6 = 2 s. Without a Tweens
// instance the car is put on the point at once.
void CarClient::GoTo(Vector3 point) {
    const Vector3 from = transform().position();
    const float d = engine::Magnitude(point - from);
    if (Tweens::Instance)
        Tweens::Instance->Move(from, point, transform(), d / kSpeed);
    else
        transform().set_position(point);
    // The aim point is taken at the car's own height, so a higher or lower target does not tip the
    // car. When the two nearly coincide there is no direction to face, and the turn is skipped.
    const Vector3 level{point.x, from.y, point.z};
    if (engine::Magnitude(level - from) > 1e-4f) transform().LookAt(level);
}

void CarClient::Leave() {
    const Vector3 p = transform().position();
    // Both points are worked out from the heading at the moment of the call. From p the car passes
    // p + 20 forward and ends at 20 to the right of that: 40 units in 7 s, a little under 6 units
    // a second.
    const Vector3 ahead = p + kLeaveReach * transform().forward();
    const Vector3 aside = ahead + kLeaveReach * transform().right();
    const engine::tween::PathOptions path{engine::PathType::Linear, 10, true};
    if (rb)
        engine::tween::MoveBodyPath(*rb, {ahead, aside}, kLeaveTime, path);
    else
        engine::tween::MovePath(transform(), {ahead, aside}, kLeaveTime, path);
}

// ---- the bubble -----------------------------------------------------------------------------

void CarClient::SetBubble(bool state) {
    if (!bubble) return;
    Transform* root = bubble->transform().parent();
    if (!root) return;
    root->gameObject().SetActive(state);
    if (state)
        if (Billboard* billboard = bubble->GetComponentInParent<Billboard>(true))
            billboard->LookAtCamera();
}

bool CarClient::BubbleShown() const {
    if (!bubble || !bubble->transform().parent()) return false;
    return bubble->transform().parent()->gameObject().activeSelf();
}

// Gives null for a missing bubble or an index outside its children, so callers test the result
// instead of checking the range themselves.
GameObject* CarClient::Entry(int k) const {
    if (!bubble || k < 0 || k >= bubble->transform().childCount()) return nullptr;
    return &bubble->transform().child(k)->gameObject();
}

void CarClient::SetEntryLabel(int k, const std::string& label) {
    GameObject* entry = Entry(k);
    // The label is the entry's child 0. An entry without that child, or a child without a Text, is
    // left as it is.
    if (!entry || entry->transform().childCount() == 0) return;
    if (auto* text = entry->transform().child(0)->gameObject().GetComponent<engine::Text>())
        text->text = label;
}

void CarClient::SetEntry(int k, const std::string& sprite, const std::string& label) {
    // Picture and label are set independently: an entry with no Image still gets its label.
    if (GameObject* entry = Entry(k))
        if (auto* image = entry->GetComponent<engine::Image>()) image->sprite = sprite;
    SetEntryLabel(k, label);
}

std::string CarClient::EntrySprite(int k) const {
    if (GameObject* entry = Entry(k))
        if (auto* image = entry->GetComponent<engine::Image>()) return image->sprite;
    // A missing entry, an entry without an Image and a blank picture all read the same to the
    // caller.
    return "";
}

std::string CarClient::EntryLabel(int k) const {
    GameObject* entry = Entry(k);
    if (!entry || entry->transform().childCount() == 0) return "";
    if (auto* text = entry->transform().child(0)->gameObject().GetComponent<engine::Text>())
        return text->text;
    return "";
}

// ---- the road -------------------------------------------------------------------------------

void CarClient::OnTriggerEnter(engine::Collider& other) {
    const int layer = other.gameObject().layer();
    if (layer == kPayTriggerLayer && !isKassa) {
        // Set before the routine starts, so touching the trigger again, or another pay trigger,
        // cannot start a second payment.
        isKassa = true;
        payTrigger_ = &other.gameObject();
        outputCollider = other.gameObject().GetComponent<engine::BoxCollider>();
        // No other car can use the window until this payment has gone through.
        if (outputCollider) outputCollider->set_enabled(false);
        // PutOrder is also what turns the collider on again, so a payment must not be started by
        // any path that skips it.
        StartRoutine(PutOrder());
    }
    // ChooseMeal sets menuChecked before it returns, so a second contact cannot start another
    // GetMeals on the same counts.
    if (!menuChecked && layer == kOrderPointLayer) {
        ChooseMeal();
        StartRoutine(GetMeals());
    }
}

void CarClient::ChooseMeal() {
    menuChecked = true;
    // Cleared first, so a repeated call replaces the order instead of adding to it.
    order.clear();
    orderCount.clear();
    orderCost = 0;
    for (int k = 0; k < kEntries; ++k) {
        // Each drive-thru owns three consecutive menu entries: entry 2 of drive-thru 1 is 3 * 1 +
        // 2 = 5.
        const int e = kEntries * queryId + k;
        const bool known = carLine && e >= 0 && e < static_cast<int>(carLine->menu.size());
        order.push_back(known ? carLine->menu[static_cast<std::size_t>(e)]
                              : Food::blankOrMealName::Pizza_Margaritta);
        // The upper bound is exclusive; a bound of 1 or less orders nothing of this entry.
        const int count = maxMealCount > 1 ? RandomInt(0, maxMealCount - 1) : 0;
        // A count of zero is stored too. This keeps orderCount in step with the bubble's entries
        // and the shelves, which share the index k. A maxMealCount of 4 draws from 0 to 2.
        orderCount.push_back(count);
        GameObject* entry = Entry(k);
        if (count > 0) {
            if (entry) entry->SetActive(true);
            // Checked apart from the menu, because the picture list may be shorter; the entry then
            // has a blank picture but still a count.
            const bool pictured =
                carLine && e >= 0 && e < static_cast<int>(carLine->menuSprites.size());
            SetEntry(k, pictured ? carLine->menuSprites[static_cast<std::size_t>(e)] : "",
                     CountLabel(count));
            // Counts of 2, 0 and 1 make 20 + 0 + 10 = 30. The sum is not lowered as dishes are
            // taken, so PutOrder still pays the whole order.
            orderCost += count * kDishPrice;
        } else if (entry) {
            entry->SetActive(false);
        }
    }
    if (sumForOrder) sumForOrder->text = std::to_string(orderCost);
}

Routine CarClient::ReachKassa(bool active) {
    co_await Wait::Seconds(2.0f);
    // An order made during the pause, or before it, shows the bubble whatever `active` says. The
    // run started after the meals therefore always ends here.
    if (menuChecked) {
        SetBubble(true);
        co_return;
    }
    SetBubble(active);
    if (!active) StartRoutine(WaitForSadEmoji());
}

Routine CarClient::WaitForSadEmoji() {
    // The first effect comes after 9 to 13 whole seconds, later ones 5 to 8 s apart, the upper
    // bound being exclusive. The flag is tested after each pause, so a car that orders meanwhile
    // plays no further effect.
    co_await Wait::Seconds(static_cast<float>(RandomInt(9, 14)));
    while (!menuChecked) {
        PlayEffect(sadEffect);
        co_await Wait::Seconds(static_cast<float>(RandomInt(5, 9)));
    }
}

bool CarClient::TakeDish(int k) {
    IngredientBox* shelf = carLine ? carLine->MealsBox(queryId, k) : nullptr;
    if (!shelf && !shelfReported_) {
        // It waits as for an empty shelf; the scene should give every entry its shelf.
        engine::Log::Info("CarClient: no meal shelf {} for drive-thru {}", k, queryId);
        shelfReported_ = true;
    }
    // False covers a missing shelf, a missing stack and a shelf that gave nothing; GetMeals treats
    // them alike and tries again.
    return shelf && pcOb && shelf->TakeIngredient(*pcOb);
}

Routine CarClient::GetMeals() {
    co_await Wait::Seconds(0.8f);
    SetBubble(true);
    co_await Wait::Seconds(1.0f);
    // Entries are served strictly in order: while shelf 0 has nothing to give, entry 1 waits too,
    // however full its own shelf is.
    for (int k = 0; k < static_cast<int>(orderCount.size()); ++k) {
        while (orderCount[static_cast<std::size_t>(k)] > 0) {
            co_await Wait::FixedStep();
            if (!TakeDish(k)) {
                co_await Wait::FixedStep();
                continue;
            }
            // Taken afresh after the waits and not used beyond the next one, so no reference into
            // the vector is held while other code can run.
            int& left = orderCount[static_cast<std::size_t>(k)];
            --left;
            SetEntryLabel(k, CountLabel(left));
            // The stack stays visible for these five physics steps. With the step before the take
            // and the one after hiding, a dish takes seven steps.
            for (int step = 0; step < 5; ++step) co_await Wait::FixedStep();
            // The dishes vanish into the car.
            if (pcOb) pcOb->SetVisible(false);
            co_await Wait::FixedStep();
        }
        if (GameObject* entry = Entry(k)) entry->SetActive(false);
    }
    // Entry 0 was hidden when its count reached zero. It is used again for the till picture, so it
    // has to be made active and given the icon's scale.
    if (GameObject* first = Entry(0)) {
        first->SetActive(true);
        first->transform().set_localScale(
            Vector3(kKassaIconScale, kKassaIconScale, kKassaIconScale));
    }
    SetEntry(0, carLine ? carLine->kassa : std::string(), "");
    // Hidden for the start of the drive; ReachKassa(true) brings it back 2 s later.
    SetBubble(false);
    if (carLine) carLine->MoveToKassa(*this);
    StartRoutine(ReachKassa(true));
}

Routine CarClient::PutOrder() {
    co_await Wait::Seconds(0.3f);
    while (payTrigger_ && !payTrigger_->activeInHierarchy()) co_await Wait::Seconds(0.1f);

    SetBubble(false);
    // The animator is looked for under the trigger's parent. Without a parent or an animator the
    // payment goes on unanimated.
    if (Transform* window = payTrigger_ ? payTrigger_->transform().parent() : nullptr)
        if (auto* windowAnim = window->gameObject().GetComponentInChildren<engine::Animator>())
            windowAnim->Play("Action");
    PlayEffect(happyEffect);
    co_await Wait::Seconds(0.42f);

    // Hidden again because ReachKassa may have shown the bubble during the pause just before.
    SetBubble(false);
    PlayEffect(moneyEffect);
    // The money is left before the notification goes out, so listeners run after the payment.
    if (carLine) carLine->LeaveMoney(orderCost, queryId);
    if (manageCarClientAction.hasListeners()) manageCarClientAction.Raise();
    Leave();

    co_await Wait::Seconds(1.0f);
    // Nothing else in this class turns the window's collider back on; without this step later cars
    // could not touch it.
    if (outputCollider) outputCollider->set_enabled(true);
    co_await Wait::Seconds(7.0f);
    // 1 + 7 = 8 s after Leave began, one second past the end of its 7 s path, so the car is not
    // removed while still driving.
    engine::Destroy(gameObject());
}

void CarClient::PlayEffect(const Ref<engine::ParticleEffect>& effect) {
    if (effect) effect->Play();
}

// The strings are the registered names, separate from the members' own: renaming a member does not
// rename its entry.
CAFE_REGISTER(CarClient) {
    type.Base<engine::Behaviour>()
        .Field("outputCollider", &CarClient::outputCollider)
        .Field("bubble", &CarClient::bubble)
        .Field("maxMealCount", &CarClient::maxMealCount)
        .Field("variants", &CarClient::variants)
        .Field("sumForOrder", &CarClient::sumForOrder)
        .Field("moneyEffect", &CarClient::moneyEffect)
        .Field("happyEffect", &CarClient::happyEffect)
        .Field("sadEffect", &CarClient::sadEffect)
        .Field("pcOb", &CarClient::pcOb)
        .Field("rb", &CarClient::rb)
        .Field("queryId", &CarClient::queryId)
        .Field("menuChecked", &CarClient::menuChecked)
        .Field("isKassa", &CarClient::isKassa)
        .Field("carLine", &CarClient::carLine)
        .Field("order", &CarClient::order)
        .Field("orderCount", &CarClient::orderCount)
        .Field("orderCost", &CarClient::orderCost)
        .Method("SetBubble", &CarClient::SetBubble)
        .Method("ChooseMeal", &CarClient::ChooseMeal)
        .Method("Leave", &CarClient::Leave)
        .Method("BubbleShown", &CarClient::BubbleShown);
}

}  // namespace cafe
