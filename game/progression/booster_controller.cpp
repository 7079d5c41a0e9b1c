#include "game/progression/booster_controller.hpp"

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/navagent.hpp"
#include "engine/ui/image.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/economy/cash_holder.hpp"
#include "game/economy/money_flow.hpp"
#include "game/progression/player_bonuses.hpp"
#include "game/progression/tutorial.hpp"
#include "game/services/ad_manager.hpp"

namespace cafe {

using namespace engine;

namespace {

constexpr int kProfit = 0;
constexpr int kCapacity = 1;
constexpr int kSpeed = 2;

const char* PlacementOf(int id) {
    switch (id) {
        case kProfit:
            return BoosterController::kProfitPlacement;
        case kCapacity:
            return BoosterController::kCapacityPlacement;
        default:
            return BoosterController::kSpeedPlacement;
    }
}

// A whole number of seconds in [min, max); min alone when the range is empty.
int RandomWait(int min, int max) { return max > min ? Random::Range(min, max) : min; }

// While the tutorial teaches the chain it sets the player's carrying capacity itself (none,
// then a few more at each storage shelf, then back to what it found), so a capacity booster
// running across that would write back a value of the tutorial's, or the tutorial the
// booster's: the player would keep no capacity, or a doubled one, for good. A first play is
// taught the chain before any booster is offered. From stage 5 on the tutorial only finishes
// (a launch at 5 or 6 runs the finish alone), and boosters are offered.
constexpr int kTutorialTeachesBelow = 5;

bool TutorialTeaches() {
    const Tutorial* tutorial = Tutorial::Instance;
    return tutorial && tutorial->isActiveAndEnabled() &&
           tutorial->currentStage < kTutorialTeachesBelow;
}

}  // namespace

void BoosterController::Start() {
    cashHolders.clear();
    for (CashHolder* pile : gameObject().scene()->FindObjectsOfType<CashHolder>())
        cashHolders.emplace_back(pile);
    for (const Ref<GameObject>& button : boosterButtons) ReloadBooster(button.get());
}

bool BoosterController::IsAdReady() const { return AdManager::RewardedReady(); }

int BoosterController::IndexOf(const GameObject* booster) const {
    for (std::size_t i = 0; i < boosterButtons.size(); ++i)
        if (boosterButtons[i].get() == booster) return static_cast<int>(i);
    return -1;
}

void BoosterController::ReloadBooster(GameObject* booster) {
    if (!booster) return;
    booster->SetActive(false);
    StartRoutine(Reload(Ref<GameObject>(booster)));
}

Routine BoosterController::Reload(Ref<GameObject> booster) {
    // Without a video at the end of a wait, or while the tutorial teaches, another wait.
    for (;;) {
        co_await Wait::Seconds(
            static_cast<float>(RandomWait(secondsToReloadMin, secondsToReloadMax)));
        if (!booster) co_return;
        if (IsAdReady() && !TutorialTeaches()) break;
    }
    booster->SetActive(true);
    // The button's place among its siblings is its index in boosterButtons.
    StartRoutine(TimerTick(booster->transform().GetSiblingIndex()));
}

Routine BoosterController::TimerTick(int id) {
    if (id < 0 || id >= static_cast<int>(boosterButtons.size())) {
        Log::Info("BoosterController '{}': no booster button {}", gameObject().name, id);
        co_return;
    }
    const float offer = static_cast<float>(secondsBoosterAvaliable);
    float timer = 0;
    for (;;) {
        if (timer >= offer) {
            ReloadBooster(boosterButtons[id].get());
            co_return;
        }
        GameObject* button = boosterButtons[id].get();
        if (!button || !button->activeSelf()) co_return;
        if (id < static_cast<int>(boosterTimers.size()) && boosterTimers[id])
            boosterTimers[id]->fillAmount = offer > 0 ? timer / offer : 1.0f;
        co_await Wait::FixedStep();
        timer += Time::fixedDeltaTime();
    }
}

void BoosterController::Offer(int id) {
    if (!IsAdReady()) return;
    Ref<BoosterController> self(this);
    AdManager::ShowRewarded(
        [self, id] {
            if (!self) return;
            switch (id) {
                case kProfit:
                    self->MorePrifitReward();
                    break;
                case kCapacity:
                    self->MoreCapacityReward();
                    break;
                default:
                    self->MoreSpeedReward();
                    break;
            }
        },
        PlacementOf(id));
}

void BoosterController::MoreProfit() { Offer(kProfit); }
void BoosterController::MoreCapacity() { Offer(kCapacity); }
void BoosterController::MoreSpeed() { Offer(kSpeed); }

namespace {
void StartPlayerEffect(int id, int seconds) {
    if (PlayerBonuses::Instance)
        PlayerBonuses::Instance->StartEffect(id, static_cast<float>(seconds));
}
}  // namespace

void BoosterController::MorePrifitReward() {
    StartPlayerEffect(kProfit, bonusTime);
    ++boostersTaken;
    for (const Ref<CashHolder>& pile : cashHolders)
        if (pile && pile->gameObject().activeInHierarchy()) pile->ProfitBoost(2, bonusTime);
}

void BoosterController::MoreCapacityReward() {
    StartPlayerEffect(kCapacity, bonusTime);
    ++boostersTaken;
    StartRoutine(DoublePlayerCapacity());
}

void BoosterController::MoreSpeedReward() {
    StartPlayerEffect(kSpeed, bonusTime);
    ++boostersTaken;
    StartRoutine(UpgradePlayerSpeed());
}

namespace {

PickUpObjects* PlayerStack() {
    return MoneyFlow::Instance ? MoneyFlow::Instance->GetComponentInChildren<PickUpObjects>(true)
                               : nullptr;
}

NavAgent* PlayerAgent() {
    return MoneyFlow::Instance ? MoneyFlow::Instance->GetComponent<NavAgent>() : nullptr;
}

}  // namespace

// A second boost taken while the first runs keeps the capacity at twice the one found before
// the first (each writing back what it found left the capacity doubled for good when they
// overlapped), and the capacity goes back when the last one ends.
Routine BoosterController::DoublePlayerCapacity() {
    Ref<PickUpObjects> stack(PlayerStack());
    if (!stack) co_return;
    if (capacityRuns_++ == 0) capacityBase_ = stack->maxCountObjects;
    stack->maxCountObjects = capacityBase_ * 2;
    co_await Wait::Seconds(static_cast<float>(bonusTime));
    if (--capacityRuns_ == 0 && stack) stack->maxCountObjects = capacityBase_;
}

Routine BoosterController::UpgradePlayerSpeed() {
    Ref<NavAgent> agent(PlayerAgent());
    if (!agent) co_return;
    if (speedRuns_++ == 0) speedBase_ = agent->speed;
    agent->speed = speedBase_ * 1.5f;
    co_await Wait::Seconds(static_cast<float>(bonusTime));
    if (--speedRuns_ == 0 && agent) agent->speed = speedBase_;
}

void BoosterController::OnDisable() {
    if (capacityRuns_ > 0)
        if (PickUpObjects* stack = PlayerStack()) stack->maxCountObjects = capacityBase_;
    if (speedRuns_ > 0)
        if (NavAgent* agent = PlayerAgent()) agent->speed = speedBase_;
    capacityRuns_ = speedRuns_ = 0;
}

CAFE_REGISTER(BoosterController) {
    type.Base<Behaviour>()
        .Field("boosterButtons", &BoosterController::boosterButtons)
        .Field("boosterTimers", &BoosterController::boosterTimers)
        .Field("bonusTime", &BoosterController::bonusTime)
        .Field("secondsBoosterAvaliable", &BoosterController::secondsBoosterAvaliable)
        .Field("secondsToReloadMin", &BoosterController::secondsToReloadMin)
        .Field("secondsToReloadMax", &BoosterController::secondsToReloadMax)
        .Field("cashHolders", &BoosterController::cashHolders)
        .Field("boostersTaken", &BoosterController::boostersTaken)
        .Method("MoreProfit", &BoosterController::MoreProfit)
        .Method("MoreCapacity", &BoosterController::MoreCapacity)
        .Method("MoreSpeed", &BoosterController::MoreSpeed)
        .Method("MorePrifitReward", &BoosterController::MorePrifitReward)
        .Method("MoreCapacityReward", &BoosterController::MoreCapacityReward)
        .Method("MoreSpeedReward", &BoosterController::MoreSpeedReward);
}

}  // namespace cafe
