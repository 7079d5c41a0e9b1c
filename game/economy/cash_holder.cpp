#include "game/economy/cash_holder.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/text.hpp"
#include "game/core/cues.hpp"
#include "game/core/tweens.hpp"
#include "game/economy/wallet.hpp"
#include "game/services/saved_keys.hpp"

namespace cafe {

using namespace engine;

namespace {
constexpr int kPlayerLayer = 3;
constexpr float kPackSpacing = 1.05f;
constexpr float kPackInterval = 0.025f;
constexpr float kPackDestroyDelay = 0.3f;
constexpr float kStarterDestroyDelay = 0.3f;
constexpr float kIndicatorSeconds = 2.0f;

// Money sums kept to the 32-bit range: a damaged save or a tuned pack value must not wrap a
// pile's money around to a debt.
int Saturated(std::int64_t amount) {
    return static_cast<int>(std::clamp<std::int64_t>(amount, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

void PayWallet(int amount) {
    if (Wallet::Instance)
        Wallet::Instance->ChangeCoin(amount);
    else
        Log::Line("CashHolder: no wallet in the scene, " + std::to_string(amount) + " not paid");
}
}  // namespace

int CashHolder::StableFileNumber(const std::string& fileId) {
    // 32-bit FNV-1a, kept to 31 bits so the key's number never carries a minus sign.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : fileId) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash & 0x7fffffffu);
}

std::string CashHolder::PileId() const {
    // The engine's instance ids change from start to start; the id in the scene file does not.
    // Piles made at run time have no file id and keep their count only for this run.
    const std::string& fileId = gameObject().fileId;
    if (!fileId.empty()) return std::to_string(StableFileNumber(fileId));
    return std::to_string(instanceId());
}

int CashHolder::HeldMoney() const {
    return Saturated(std::int64_t{moneyPackValue} * static_cast<std::int64_t>(packsRbs.size()) +
                     cashBuffer);
}

void CashHolder::Start() {
    Transform& self = transform();
    if (self.childCount() > 0) {
        pack = &self.child(0)->gameObject();
        if (auto* box = pack->GetComponent<BoxCollider>()) packY = box->size().y * kPackSpacing;
        // Without them packs would lie on one another, and would stay on their spot once paid.
        if (!pack->GetComponent<BoxCollider>())
            Log::Line("CashHolder '" + gameObject().name + "': pack template '" + pack->name +
                      "' has no BoxCollider; packs are not stacked");
        if (!pack->GetComponent<Rigidbody>())
            Log::Line("CashHolder '" + gameObject().name + "': pack template '" + pack->name +
                      "' has no Rigidbody; picked packs stay on the pile");
    } else {
        Log::Line("CashHolder '" + gameObject().name + "': no pack template (child 0)");
    }
    holders.clear();
    for (int i = 1; i < self.childCount(); ++i) holders.emplace_back(self.child(i));

    if (starter) {
        if (Prefs::HasKey(SavedKeys::FirstMoneyPick))
            gameObject().scene()->Destroy(gameObject(), kStarterDestroyDelay);
        else
            LeaveMoney(startMoneyValue);
        return;
    }
    cashKey = SavedKeys::CashCount(PileId());
    bufferKey_ = SavedKeys::CashBuffer(PileId());
    if (!Prefs::HasKey(cashKey)) {
        SaveCount();
        return;
    }
    // The buffer is the player's money too: it comes back beside the visible packs. A count
    // beyond the limit (edited data, a lowered limit) goes straight to the buffer.
    const int stored = std::max(0, Prefs::GetInt(cashKey));
    const int shown = std::min(stored, std::max(0, packLimit));
    // As PlacePack counts a pack beyond the limit.
    cashBuffer =
        Saturated(std::int64_t{std::max(0, Prefs::GetInt(bufferKey_, 0))} + stored - shown);
    StartRoutine(PlacingMoney(shown));
}

void CashHolder::OnDisable() {
    // Routines stop with the pile; their flags must not keep it locked when it comes back, and
    // a sign it was showing must not stay up (the starter pile switches off mid-show).
    // A filling cut short leaves what it laid ready to be picked up when the pile is back.
    if (fillings_ > 0) {
        SetPickupZone(true);
        readyToBePicked = true;
    }
    fillings_ = 0;
    // What a stopped filling had still to place stays the player's money, in the buffer.
    cashBuffer = Saturated(std::int64_t{cashBuffer} + pendingPacks_);
    pendingPacks_ = 0;
    placing = false;
    picking = false;
    if (signShown_ && indicator) indicator->SetActive(false);
    signShown_ = false;
}

void CashHolder::LeaveMoney(int count) {
    const float packs = profitBonus * static_cast<float>(count) * profitBonusBoost;
    int whole = 0;
    if (packs >= 2147483520.0f)
        whole = 2147483520;  // the largest float below 2^31
    else if (packs > 0.0f)
        whole = static_cast<int>(packs);
    StartRoutine(PlacingMoney(whole));
}

void CashHolder::SetProfitBonus(float newValue) { profitBonus = newValue; }

void CashHolder::ProfitBoost(float mod, int seconds) { StartRoutine(Boost(mod, seconds)); }

void CashHolder::PlacePack() {
    if (static_cast<int>(packsRbs.size()) >= packLimit || !pack || holders.empty()) {
        if (cashBuffer < 2147483647) ++cashBuffer;
        return;
    }
    if (nextHolder < 0 || nextHolder >= static_cast<int>(holders.size())) nextHolder = 0;
    Transform* spot = holders[static_cast<std::size_t>(nextHolder)].get();
    if (!spot) {
        if (cashBuffer < 2147483647) ++cashBuffer;
        return;
    }
    const Vector3 at =
        spot->position() + Vector3(0, packY * static_cast<float>(spot->childCount()), 0);
    GameObject& placed =
        gameObject().scene()->Instantiate(*pack, at, pack->transform().rotation(), spot);
    placed.transform().set_localScale(Vector3(1, 1, 1));
    nextHolder = (nextHolder + 1) % static_cast<int>(holders.size());
    placed.SetActive(true);
    packsRbs.emplace_back(placed.GetComponent<Rigidbody>());
}

Routine CashHolder::PlacingMoney(int count) {
    // The payment is the player's from the moment it arrives: saved whole now, placed pack by
    // pack (a pack placed moves from the pending count to the pile or the buffer).
    pendingPacks_ += std::max(0, count);
    SaveCount();
    while (picking) co_await Wait::FixedStep();
    ++fillings_;
    placing = true;
    for (int i = 0; i < count; ++i) {
        --pendingPacks_;
        PlacePack();
        co_await Wait::Seconds(kPackInterval);
    }
    SetPickupZone(true);
    readyToBePicked = true;
    SaveCount();
    fillings_ = std::max(0, fillings_ - 1);
    placing = fillings_ > 0;
}

void CashHolder::OnTriggerStay(Collider& other) {
    if (placing || picking || !readyToBePicked) return;
    if (other.gameObject().layer() != kPlayerLayer || packsRbs.empty()) return;
    readyToBePicked = false;
    SetPickupZone(false);
    // The starting cash is the player's from the moment the pickup starts, and
    // "firstMoneyPick" says it has been picked up: so the whole of it is paid now, before the
    // key is written, and the packs that fly after are only a show. A restart mid-pickup
    // keeps it all (a kill between the two writes would pay it twice, never lose it).
    if (starter) {
        paidAhead_ = HeldMoney();
        PayWallet(paidAhead_);
        Prefs::SetInt(SavedKeys::FirstMoneyPick, 1);
    }
    StartRoutine(Picking(Ref<Transform>(&other.transform())));
}

void CashHolder::PayOut(int amount) {
    const int already = std::clamp(amount, 0, paidAhead_);
    paidAhead_ -= already;
    if (amount - already != 0) PayWallet(amount - already);
}

Routine CashHolder::Picking(Ref<Transform> target) {
    if (indicator) StartRoutine(IndicatorShow());
    while (placing) co_await Wait::FixedStep();
    picking = true;
    const int n = static_cast<int>(packsRbs.size());
    // The buffer's share leaves the buffer pack by pack, so that a pickup cut short (the pile
    // switched off, the game closed) leaves the pile holding exactly what was not yet paid.
    const int share = n > 0 ? cashBuffer / n : 0;
    while (!packsRbs.empty()) {
        Ref<Rigidbody> body = packsRbs.back();
        if (body) body->constraints = RigidbodyConstraints::None;
        co_await Wait::EndOfFrame();
        body = packsRbs.back();
        packsRbs.pop_back();
        cashBuffer -= share;
        if (body) {
            GameObject& flying = body->gameObject();
            if (target) flying.transform().SetParent(target.get());
            if (auto* box = flying.GetComponent<BoxCollider>()) box->set_enabled(false);
            if (Tweens::Instance && target) Tweens::Instance->Pick(0.0f, flying);
            Cues::Raise(Cue::CoinPickup);
            gameObject().scene()->Destroy(flying, kPackDestroyDelay);
        }
        // A pack that vanished meanwhile still pays: its money is the player's.
        PayOut(Saturated(std::int64_t{moneyPackValue} + share));
        SaveCount();
    }
    for (const Ref<Transform>& spot : holders) {
        if (!spot) continue;
        for (Transform* left : spot->children())
            if (auto* box = left->gameObject().GetComponent<BoxCollider>()) box->set_enabled(false);
    }
    co_await Wait::FixedStep();
    PayOut(std::max(0, cashBuffer));
    cashBuffer = 0;
    picking = false;
    SaveCount();
    // Last: switching the starter pile off ends this routine.
    if (starter) gameObject().SetActive(false);
}

Routine CashHolder::IndicatorShow() {
    Ref<GameObject> sign = indicator;
    if (!sign) co_return;
    sign->SetActive(true);
    signShown_ = true;
    if (auto* label = sign->GetComponentInChildren<Text>(true))
        label->text = "+" + std::to_string(HeldMoney());
    co_await Wait::Seconds(kIndicatorSeconds);
    if (sign) sign->SetActive(false);
    signShown_ = false;
}

Routine CashHolder::Boost(float mod, int seconds) {
    profitBonusBoost = mod;
    co_await Wait::Seconds(static_cast<float>(seconds));
    profitBonusBoost = 1.0f;
}

void CashHolder::SaveCount() const {
    if (starter || cashKey.empty()) return;
    Prefs::SetInt(cashKey, Saturated(static_cast<std::int64_t>(packsRbs.size()) + pendingPacks_));
    Prefs::SetInt(bufferKey_, cashBuffer);
}

void CashHolder::SetPickupZone(bool enabled) {
    Collider* zone = GetComponent<CapsuleCollider>();
    if (!zone)
        for (Collider* c : gameObject().GetComponents<Collider>())
            if (c->isTrigger()) {
                zone = c;
                break;
            }
    if (zone) zone->set_enabled(enabled);
}

CAFE_REGISTER(CashHolder) {
    type.Base<Behaviour>()
        .Field("indicator", &CashHolder::indicator)
        .Field("moneyPackValue", &CashHolder::moneyPackValue)
        .Field("startMoneyValue", &CashHolder::startMoneyValue)
        .Field("starter", &CashHolder::starter)
        .Field("readyToBePicked", &CashHolder::readyToBePicked)
        .Field("picking", &CashHolder::picking)
        .Field("placing", &CashHolder::placing)
        .Field("nextHolder", &CashHolder::nextHolder)
        .Field("holders", &CashHolder::holders)
        .Field("pack", &CashHolder::pack)
        .Field("packsRbs", &CashHolder::packsRbs)
        .Field("cashBuffer", &CashHolder::cashBuffer)
        .Field("packLimit", &CashHolder::packLimit)
        .Field("profitBonus", &CashHolder::profitBonus)
        .Field("profitBonusBoost", &CashHolder::profitBonusBoost)
        .Field("cashKey", &CashHolder::cashKey)
        .Field("packY", &CashHolder::packY)
        .Method("LeaveMoney", &CashHolder::LeaveMoney)
        .Method("SetProfitBonus", &CashHolder::SetProfitBonus)
        .Method("PlacePack", &CashHolder::PlacePack)
        .Method("HeldMoney", &CashHolder::HeldMoney);
}

}  // namespace cafe
