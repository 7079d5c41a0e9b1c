/*
 * Takes one customer from the order spot to the till, a table and the way out. InitClient stores
 * the line and the components, then ReachKassa waits for arrival. Touching the order point starts
 * GetMeals, and touching the pay trigger starts PutOrder, which runs to the customer's destruction
 * and may start GetWater beside itself. The routines meet through fields: menuChecked stops the
 * unhappy loop, orderCount is counted down to zero, and bottlePicked releases PutOrder after the
 * water errand. queryId changes its role on the way: it picks the meal and shelf at first, and
 * becomes 4 or 5 once the customer moves on to pay.
 */
#include "game/customers/client.hpp"

#include <algorithm>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/core/billboard.hpp"
#include "game/core/character_anim_manager.hpp"
#include "game/core/cues.hpp"
#include "game/core/menu.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/soft_anim_transition.hpp"
#include "game/customers/client_line.hpp"
#include "game/customers/dinner_table.hpp"
#include "game/customers/dinner_table_manager.hpp"
#include "game/minigames/bottle_placer.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::Transform;
using engine::Vector3;
namespace Wait = engine::Wait;

engine::Notification Client::manageClientAction;

namespace {

int RandomInt(int a, int b) { return engine::Random::Get().Int(a, b); }

// The bubble's picture object (child 0 of the bubble) and its label object (child 0 of that).
GameObject* PictureObject(const Ref<GameObject>& bubble) {
    // Both helpers return null at the first missing link, so the setters and getters below work on
    // a bubble that lacks a picture or a label.
    if (!bubble || bubble->transform().childCount() == 0) return nullptr;
    return &bubble->transform().child(0)->gameObject();
}
GameObject* LabelObject(const Ref<GameObject>& bubble) {
    GameObject* picture = PictureObject(bubble);
    if (!picture || picture->transform().childCount() == 0) return nullptr;
    return &picture->transform().child(0)->gameObject();
}

std::string CountLabel(int count) { return "x" + std::to_string(count); }

}  // namespace

void Client::InitClient(int id, ClientLine& line, float speed, int mealCount) {
    // One look is kept; the rest are hidden straight away and handed to Destroy with a delay of 3.
    if (!variants.empty()) {
        const int k = RandomInt(0, static_cast<int>(variants.size()) - 1);
        for (int i = 0; i < static_cast<int>(variants.size()); ++i) {
            GameObject* look = variants[static_cast<std::size_t>(i)].get();
            if (!look) continue;
            look->SetActive(i == k);
            if (i != k) engine::Destroy(*look, 3.0f);
        }
    }
    // The animation parts and the carried stack are searched for among the children, the agent on
    // this object only. Each may be absent, and later code tests for that.
    cAM = GetComponentInChildren<CharacterAnimManager>();
    anim = GetComponentInChildren<engine::Animator>();
    agent = GetComponent<engine::NavAgent>();
    pcOb = GetComponentInChildren<PickUpObjects>();
    if (agent) agent->speed = speed;
    clientLine = &line;
    queryId = id;
    maxMealCount = mealCount;
    // The point is read once, here, and handed to the routine, which uses it only to turn the
    // customer, not to move it.
    StartRoutine(ReachKassa(line.GetPosQueryPoint(id), false));
}

void Client::SetBubble(bool state) {
    if (!bubble) return;
    // The bubble's parent is what is switched, so a bubble without a parent cannot be shown or
    // hidden.
    Transform* root = bubble->transform().parent();
    if (!root) return;
    root->gameObject().SetActive(state);
    if (state)
        if (Billboard* billboard = bubble->GetComponentInParent<Billboard>(true))
            billboard->LookAtCamera();
}

bool Client::BubbleShown() const {
    if (!bubble || !bubble->transform().parent()) return false;
    return bubble->transform().parent()->gameObject().activeSelf();
}

void Client::SetBubbleSprite(const std::string& sprite) {
    if (GameObject* picture = PictureObject(bubble))
        if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = sprite;
}

void Client::SetBubbleLabel(const std::string& text) {
    if (GameObject* label = LabelObject(bubble))
        if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
}

std::string Client::BubbleSprite() const {
    if (GameObject* picture = PictureObject(bubble))
        if (auto* image = picture->GetComponent<engine::Image>()) return image->sprite;
    return "";
}

std::string Client::BubbleLabel() const {
    if (GameObject* label = LabelObject(bubble))
        if (auto* t = label->GetComponent<engine::Text>()) return t->text;
    return "";
}

void Client::OnTriggerEnter(engine::Collider& other) {
    const int layer = other.gameObject().layer();
    if (layer == kPayTriggerLayer && !isKassa) {
        // Set before PutOrder starts, so one customer pays once however many contacts follow.
        isKassa = true;
        payTrigger_ = &other.gameObject();
        outputCollider = other.gameObject().GetComponent<engine::BoxCollider>();
        // Nobody else can touch the till until this payment has gone through.
        if (outputCollider)
            outputCollider->set_enabled(false);
        else
            engine::Log::Info("Client: pay trigger '{}' has no box collider",
                              other.gameObject().name);
        // Started even when no collider was found; the payment then goes ahead without closing the
        // till to others.
        StartRoutine(PutOrder());
    }
    if (!menuChecked && layer == kOrderPointLayer) {
        // With nothing on the menu the customer only shows a wish. menuChecked stays false, so the
        // unhappy loop goes on and a later contact with the order point can still make a real
        // order.
        if (!Menu::Instance || Menu::Instance->GetMealCount() == 0) {
            MealCountZero();
        } else {
            ChooseMeal();
            StartRoutine(GetMeals());
        }
    }
}

void Client::ChooseMeal() {
    // Returns before menuChecked is set, so without a menu the customer still counts as not having
    // ordered.
    if (!Menu::Instance) return;
    menuChecked = true;
    order.push_back(Menu::Instance->GetMealName(queryId));
    // The upper bound is exclusive: a bound of 1 or 2 always means one meal.
    int count = RandomInt(1, std::max(1, maxMealCount - 1));
    // More than its hands hold would keep it (and its line) at the shelf for good.
    const int holds = pcOb ? std::max(1, pcOb->maxCountObjects) : count;
    if (count > holds && !cutOrderReported_) {
        engine::Log::Info(
            "Client: an order of {} is more than its carried stack holds (maxCountObjects {}); "
            "it orders {}",
            count, holds, holds);
        cutOrderReported_ = true;
    }
    count = std::min(count, holds);
    orderCount.push_back(count);
    SetBubbleSprite(Menu::Instance->GetMealSprite(queryId));
    SetBubbleLabel(CountLabel(orderCount[0]));
}

void Client::MealCountZero() {
    SetBubble(true);
    order.push_back(Food::blankOrMealName::Pizza_Margaritta);
    // The upper bound is exclusive, so this is one meal.
    orderCount.push_back(RandomInt(1, 2));
    SetBubbleSprite(Menu::Instance ? Menu::Instance->GetMealSprite(0) : std::string());
    // Repeated contacts add further entries; the label shows the newest.
    SetBubbleLabel(CountLabel(orderCount.back()));
}

bool Client::WantsWater() const {
    // Outside 0..100 the draw's range would turn over.
    const int chance = std::clamp(takingWaterProbability, 0, 100);
    // One outcome out of 100 - chance means yes. At 0 that is one in a hundred, at 90 one in ten,
    // and at 99 or 100 zero is the only outcome, so the answer is always yes.
    return RandomInt(0, 100 - chance) == 0;
}

bool Client::Settled() const {
    // A customer without an agent counts as settled, so waiting for arrival ends at once. A slight
    // remaining speed, up to kSettledSpeed, is accepted.
    return !agent || engine::Magnitude(agent->velocity()) <= kSettledSpeed;
}

// Stricter than Settled: any speed above zero counts. Without an agent it is false, so the walking
// loops in PutOrder and GetWater end at once.
bool Client::Moving() const { return agent && engine::Magnitude(agent->velocity()) > 0; }

void Client::SetAnimBool(const char* name, bool value) {
    if (anim) anim->SetBool(name, value);
}

void Client::PlayEffect(const Ref<engine::ParticleEffect>& effect) {
    if (effect) effect->Play();
}

Routine Client::ReachKassa(Vector3 vector, bool active) {
    // The agent needs a moment to pick up speed; tested at once, a customer still about to set off
    // would pass for one that has arrived.
    co_await Wait::Seconds(0.8f);
    while (!Settled()) co_await Wait::FixedStep();
    // Turned about the vertical only: the customer stays upright whatever the point's height.
    const Vector3 self = transform().position();
    // Directly on the point there is no direction to face, and the turn is left out.
    if (engine::Magnitude(Vector3(vector.x - self.x, 0, vector.z - self.z)) > 1e-4f)
        transform().LookAt(Vector3(vector.x, self.y, vector.z));
    // Once an order exists the bubble is shown whatever `active` says; this covers an order made
    // while the customer was still walking up.
    if (menuChecked) {
        SetBubble(true);
        co_return;
    }
    SetBubble(active);
    if (!active) StartRoutine(WaitForSadEmoji());
}

Routine Client::WaitForSadEmoji() {
    co_await Wait::Seconds(static_cast<float>(RandomInt(9, 14)));
    // Tested after each pause of 5 to 8 s, so ordering during a pause prevents the next effect and
    // sound.
    while (!menuChecked) {
        PlayEffect(sadEffect);
        Cues::Raise(Cue::CustomerSad);
        co_await Wait::Seconds(static_cast<float>(RandomInt(5, 9)));
    }
}

Routine Client::GetMeals() {
    co_await Wait::Seconds(0.8f);
    SetBubble(true);
    co_await Wait::Seconds(1.0f);
    // Local to this run, so a missing shelf is logged once and not on every physics step.
    bool reported = false;
    while (!orderCount.empty() && orderCount[0] > 0) {
        co_await Wait::FixedStep();
        // Looked up afresh on every pass, so a shelf that is put in the list later is found.
        IngredientBox* shelf = nullptr;
        if (clientLine && queryId >= 0 && queryId < static_cast<int>(clientLine->mealsBox.size()))
            shelf = clientLine->mealsBox[static_cast<std::size_t>(queryId)].get();
        if (!shelf && !reported) {
            // It waits as for an empty shelf; the scene should give every order line its shelf.
            engine::Log::Info("Client: no meal shelf (mealsBox[{}]) for this order line", queryId);
            reported = true;
        }
        // The count drops only when the shelf reports a dish handed over. Otherwise the customer
        // tries again after two physics steps, without limit.
        if (shelf && pcOb && shelf->TakeIngredient(*pcOb)) {
            --orderCount[0];
            SetBubbleLabel(CountLabel(orderCount[0]));
        }
        co_await Wait::FixedStep();
    }
    if (!clientLine) co_return;
    SetBubbleSprite(clientLine->kassa);
    SetBubbleLabel("");
    SetBubble(false);
    // Must come before queryId is overwritten: the line has to move up the queue this customer is
    // leaving.
    clientLine->MoveNextClient(queryId);
    queryId = queryId <= 1 ? 4 : 5;
    clientLine->ToLine(*this);
    StartRoutine(ReachKassa(clientLine->GetPosQueryPoint(queryId), true));
}

// A routine of its own, so the customer can walk off to the table while the till stays closed for
// the delay.
Routine Client::ReEnablePayTrigger(float delay) {
    co_await Wait::Seconds(delay);
    if (outputCollider) outputCollider->set_enabled(true);
}

Routine Client::PutOrder() {
    co_await Wait::Seconds(0.3f);

    // A table first; it stays chosen while the till is unattended.
    for (bool reported = false;;) {
        if (clientLine && clientLine->dtm) {
            // Asked again every 0.1 s until a table is found. The second argument tells the
            // manager whether this customer came through 5 rather than 4.
            selectedTable = clientLine->dtm->FindFreeTable(transform(), queryId == 5);
        } else if (!reported) {
            engine::Log::Info("Client: the customer line has no table manager (dtm); waiting");
            reported = true;
        }
        if (selectedTable) break;
        co_await Wait::Seconds(0.1f);
    }
    while (payTrigger_ && !payTrigger_->activeInHierarchy()) co_await Wait::Seconds(0.1f);

    // The payment starts.
    SetBubble(false);
    // The animator is searched for under the trigger's parent; a till without one is simply not
    // animated.
    if (Transform* till = payTrigger_ ? payTrigger_->transform().parent() : nullptr)
        if (auto* tillAnim = till->gameObject().GetComponentInChildren<engine::Animator>())
            tillAnim->Play("Action");
    SetAnimBool("Holding", true);
    // The price comes from what is really carried, not from the order: items costing 5 and 7 make
    // 12. Empty slots and items without a FoodManager add nothing.
    int orderCost = 0;
    if (pcOb)
        for (const auto& item : pcOb->inventory)
            if (item)
                if (const auto* food = item->GetComponent<FoodManager>()) orderCost += food->cost;
    PlayEffect(happyEffect);
    Cues::Raise(Cue::CustomerHappy);
    // Called as the payment starts, so the next customer can move up before this one has left. The
    // closed collider keeps that customer from paying yet.
    if (clientLine) clientLine->MoveNextClient(queryId);
    if (selectedTable) selectedTable->Selected();
    co_await Wait::Seconds(0.42f);

    // ReachKassa may have shown the bubble again during the pause, hence the second call.
    SetBubble(false);
    // Raised before LeaveMoney, so listeners must not count on this payment having been left yet.
    if (manageClientAction.hasListeners()) manageClientAction.Raise();
    PlayEffect(moneyEffect);
    if (clientLine) clientLine->LeaveMoney(orderCost, queryId);

    if (WantsWater()) {
        // Runs beside this routine, which meanwhile reopens the till after the same 1 s as the
        // other branch. The wait that follows relies on GetWater setting bottlePicked on every way
        // out.
        StartRoutine(GetWater());
        co_await Wait::Seconds(1.0f);
        if (outputCollider) outputCollider->set_enabled(true);
        while (!bottlePicked) co_await Wait::Seconds(kPollTime);
    } else {
        StartRoutine(ReEnablePayTrigger(1.0f));
    }

    // To the table.
    if (selectedTable && agent) agent->SetDestination(selectedTable->transform().position());
    // Gives the agent time to start; otherwise Moving could be false at once and the customer
    // would eat where it stood.
    co_await Wait::Seconds(kPollTime);
    if (agent) agent->stoppingDistance = 0.1f;
    SetBubble(false);
    while (Moving()) co_await Wait::Seconds(kPollTime);

    // Eating, the last-carried first.
    if (selectedTable) {
        const Vector3 table = selectedTable->transform().position();
        const Vector3 self = transform().position();
        // The table's height is ignored, so the customer turns without leaning.
        if (engine::Magnitude(Vector3(table.x - self.x, 0, table.z - self.z)) > 1e-4f)
            transform().LookAt(Vector3(table.x, self.y, table.z));
    }
    SetAnimBool("Holding", false);
    SetAnimBool("Eating", true);
    // Held as a reference and tested again later, because several waits lie between Play and Stop.
    Ref<engine::ParticleEffect> crumbs =
        pcOb ? pcOb->GetComponent<engine::ParticleEffect>() : nullptr;
    PlayEffect(crumbs);
    // Fixed before the loop. With three items the indices 2, 1 and 0 are hidden half a second
    // apart, 1.5 s in all.
    const int carried = pcOb ? pcOb->count() : 0;
    for (int i = carried - 1; i >= 0; --i) {
        co_await Wait::Seconds(0.5f);
        // The index is checked against the children present at that moment, since the stack could
        // have changed during the wait.
        if (pcOb && i < pcOb->transform().childCount())
            pcOb->transform().child(i)->gameObject().SetActive(false);
    }
    if (SoftAnimTransition::Instance && anim) SoftAnimTransition::Instance->StopAnim(*anim);
    if (crumbs) crumbs->Stop();
    co_await Wait::Seconds(2.0f);

    // Leaving.
    SetAnimBool("Eating", false);
    // Comes before the walk out, so the table does not stay taken until the customer has left the
    // cafe.
    if (selectedTable) selectedTable->Deselected();
    if (agent && clientLine) agent->SetDestination(clientLine->GetSpawnerPos(queryId));
    // The same short start-up pause as on the way to the table; without it the customer could be
    // destroyed before taking a step.
    co_await Wait::Seconds(kPollTime);
    while (Moving()) co_await Wait::Seconds(kPollTime);
    engine::Destroy(gameObject());
}

Routine Client::GetWater() {
    BottlePlacer* stand = clientLine ? clientLine->FirstBottleStand() : nullptr;
    // A scene without its stand is treated as one whose stand is not bought. A stand for sale
    // is active (its purchase spot shows) while the fridge itself, its first child, is not.
    if (!stand || !stand->Bought()) {
        // The flag means the errand is over, not that a bottle was taken. PutOrder would wait for
        // ever if this path left it false.
        bottlePicked = true;
        co_return;
    }
    // The waits below may outlast the stand, so it is held as a reference and tested each time.
    Ref<BottlePlacer> vendor = stand;
    if (agent && vendor->playerTarget) agent->SetDestination(vendor->playerTarget->position());
    co_await Wait::Seconds(kPollTime);
    while (Moving()) co_await Wait::Seconds(kPollTime);
    while (vendor && vendor->gameInProgress) co_await Wait::Seconds(kPollTime);

    // Asked for only after any game in progress at the stand has ended.
    GameObject* bottle = vendor ? vendor->GetBottle() : nullptr;
    // A missing stand, no bottle to give and a customer without a carried stack all end in the
    // unhappy effect and sound.
    if (bottle && pcOb) {
        pcOb->PickUpNoCopy(*bottle);
        PlayEffect(moneyEffect);
    } else {
        PlayEffect(sadEffect);
        Cues::Raise(Cue::CustomerSad);
    }
    // Set last: PutOrder then sends the agent to the table, which would call the customer away
    // from the stand if it came earlier.
    bottlePicked = true;
}

// Names given here are separate from the members' own. The routines are registered beside the
// plain methods, so they too can be reached by name.
CAFE_REGISTER(Client) {
    type.Base<engine::Behaviour>()
        .Field("outputCollider", &Client::outputCollider)
        .Field("bubble", &Client::bubble)
        .Field("agent", &Client::agent)
        .Field("maxMealCount", &Client::maxMealCount)
        .Field("variants", &Client::variants)
        .Field("anim", &Client::anim)
        .Field("moneyEffect", &Client::moneyEffect)
        .Field("happyEffect", &Client::happyEffect)
        .Field("sadEffect", &Client::sadEffect)
        .Field("cAM", &Client::cAM)
        .Field("pcOb", &Client::pcOb)
        .Field("queryId", &Client::queryId)
        .Field("menuChecked", &Client::menuChecked)
        .Field("isKassa", &Client::isKassa)
        .Field("clientLine", &Client::clientLine)
        .Field("selectedTable", &Client::selectedTable)
        .Field("order", &Client::order)
        .Field("orderCount", &Client::orderCount)
        .Field("bottlePicked", &Client::bottlePicked)
        .Field("takingWaterProbability", &Client::takingWaterProbability)
        .Method("SetBubble", &Client::SetBubble)
        .Method("WaitForSadEmoji", &Client::WaitForSadEmoji)
        .Method("GetMeals", &Client::GetMeals)
        .Method("PutOrder", &Client::PutOrder)
        .Method("GetWater", &Client::GetWater)
        .Method("ChooseMeal", &Client::ChooseMeal)
        .Method("MealCountZero", &Client::MealCountZero)
        .Method("BubbleShown", &Client::BubbleShown);
}

}  // namespace cafe
