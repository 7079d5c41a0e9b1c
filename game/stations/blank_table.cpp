/*
 * Keeps a pile of blanks and fills it in two ways: a worker's batch of laid ingredients becomes
 * one blank after a wait, or a mini game calls SpawnBlank. The player's output routine and the
 * worker's take both go through HandOut, which gives away the newest blank. `blanks` is the shared
 * state; the methods here that change it also save its size, from which Load rebuilds the pile at
 * start. Items can be destroyed elsewhere, so ForgetLost clears dead entries before the lists are
 * relied on.
 */
#include "game/stations/blank_table.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/store/prefs.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/tweens.hpp"
#include "game/minigames/mini_game.hpp"
#include "game/services/saved_keys.hpp"
#include "game/stations/ingredient_box.hpp"

namespace cafe {

using namespace engine;

namespace {
// A saved count beyond this is not a pile a player can have made: restoring it would flood
// the scene, so the pile is rebuilt up to here.
constexpr int kMostRestored = 200;
// The laid ingredients go a moment after a batch starts, so they are seen to be used up.
constexpr float kIngredientLinger = 0.1f;

// Compares identity, not kind: true only when this very object is in the stack, not another of the
// same type.
bool Holds(const PickUpObjects& stack, const GameObject& item) {
    const auto& inv = stack.inventory;
    return std::find_if(inv.begin(), inv.end(),
                        [&](const Ref<GameObject>& r) { return r == &item; }) != inv.end();
}
}  // namespace

// ---- start and the blank pile ---------------------------------------------------------------

void BlankTable::Start() {
    // The key has to exist before Load runs below, because Load and Save do nothing while it is
    // empty.
    if (outputTemplate)
        blanksKey = SavedKeys::BlankTableCount(outputTemplate->name);
    else
        Log::Info("BlankTable '{}': no outputTemplate; it makes no blanks and saves nothing",
                  gameObject().name);
    InitializeBuilding();
    ingPosCount = static_cast<int>(ingredientPositions.size()) - 1;
    blankPosCount = static_cast<int>(blankPositions.size()) - 1;
    SetProgressBar(false, 0);
    CopyBlankerShelves();
    Load();
}

// The blanker's class names its shelves `ingredientBoxes`; they are read by that name so the
// table needs nothing else of the worker.
void BlankTable::CopyBlankerShelves() {
    // Each failed lookup returns before `ingBox` is cleared, so a blanker without a readable list
    // leaves the table's shelves as they were.
    if (!blanker) return;
    const TypeInfo* info = Registry::Get().TypeOf(*blanker);
    const FieldInfo* field = info ? info->FindField("ingredientBoxes") : nullptr;
    if (!field || !field->access || !field->codec) return;
    void* list = field->access(blanker.get());
    const Cursor count = field->codec->Child(list, "count");
    if (!count) return;
    const Json n = count.codec->Save(count.ptr);
    if (!n.is_number_integer()) return;
    ingBox.clear();
    for (int i = 0; i < n.get<int>(); ++i) {
        const Cursor entry = field->codec->Child(list, std::to_string(i));
        Object* target = entry ? entry.codec->Target(entry.ptr) : nullptr;
        // A missing entry, or one that is not an IngredientBox, is kept as an empty reference, so
        // that indices match the blanker's own list: three shelves with the second unset give
        // three entries, the second empty.
        ingBox.emplace_back(dynamic_cast<IngredientBox*>(target));
    }
}

void BlankTable::Load() {
    if (blanksKey.empty()) return;
    if (!Prefs::HasKey(blanksKey)) {
        // On a first start the key is written with the present count, so later starts find it.
        Prefs::SetInt(blanksKey, GetBlanksCount());
        return;
    }
    const int saved = Prefs::GetInt(blanksKey);
    if (saved < 0 || saved > kMostRestored)
        Log::Info("BlankTable '{}': saved blank count {} under '{}' is out of range; kept to 0..{}",
                  gameObject().name, saved, blanksKey, kMostRestored);
    // `saved` must be read before the loop, because each SpawnBlank saves the growing count over
    // it. A saved 350 rebuilds 200 blanks and leaves 200 saved.
    const int count = std::clamp(saved, 0, kMostRestored);
    for (int i = 0; i < count; ++i) SpawnBlank();
}

void BlankTable::Save() {
    if (!blanksKey.empty()) Prefs::SetInt(blanksKey, GetBlanksCount());
}

// A reference tests false once its object is gone. Removal keeps the order, so the last entry of
// `blanks` is still the newest. Only a change in `blanks` is saved, as the laid ingredients are
// not kept between sessions.
void BlankTable::ForgetLost() {
    const auto lost = [](const Ref<GameObject>& r) { return !r; };
    const std::size_t before = blanks.size();
    blanks.erase(std::remove_if(blanks.begin(), blanks.end(), lost), blanks.end());
    ingType1.erase(std::remove_if(ingType1.begin(), ingType1.end(), lost), ingType1.end());
    if (blanks.size() != before) Save();
}

void BlankTable::SpawnBlank() {
    blankPosCurrent = 0;
    if (!outputTemplate) return;
    if (blankPositions.empty() || !blankPositions[0]) {
        Log::Info("BlankTable '{}': no blank slot 0 to put a blank on", gameObject().name);
        return;
    }
    // Dead entries go first, since the pile's size sets the height of the new blank.
    ForgetLost();
    Transform& slot = *blankPositions[0];
    GameObject& blank = Instantiate(*outputTemplate, slot.position(), Identity(), &transform());
    blank.transform().SetParent(&slot, true);
    // The copy was made at the slot: while the table pops up from a flat scale at start-up,
    // keeping the world pose under it would give a pose of infinities.
    blank.transform().set_localPosition({0, 0, 0});
    blanks.emplace_back(&blank);
    // The new blank is already in the list, so it counts itself: the fourth blank goes to four
    // times its height.
    const float height = PickUpObjects::HeightOf(blank) * static_cast<float>(blanks.size());
    if (Tweens::Instance) Tweens::Instance->Pick(height, blank);
    blank.transform().set_localRotation(Identity());
    // The x scale is copied to all three axes, so (0.5, 1, 0.5) becomes (0.5, 0.5, 0.5).
    const float x = blank.transform().localScale().x;
    blank.transform().set_localScale({x, x, x});
    Save();
}

// Only the list entry goes; the object itself is not destroyed. The count is saved even when the
// blank was not in the list.
void BlankTable::RemoveBlank(GameObject& blank) {
    const auto it = std::find_if(blanks.begin(), blanks.end(),
                                 [&](const Ref<GameObject>& r) { return r == &blank; });
    if (it != blanks.end()) blanks.erase(it);
    Save();
}

// Works on the newest blank. It leaves the list before the stack takes it, and success is judged
// by looking in the stack's inventory afterwards. On a refusal the blank is put back and the count
// saved again, so a pile of 5 goes to 4 and back to 5.
bool BlankTable::HandOut(PickUpObjects& pickUpObjects) {
    ForgetLost();
    if (blanks.empty() || pickUpObjects.GetEmptySpace() <= 0) return false;
    GameObject& blank = *blanks.back();
    RemoveBlank(blank);
    pickUpObjects.PickUpNoCopy(blank);
    if (Holds(pickUpObjects, blank)) return true;
    // The stack refused it after all: it stays the table's newest blank.
    blanks.emplace_back(&blank);
    Save();
    return false;
}

// ---- zone steps -----------------------------------------------------------------------------

void BlankTable::In(PickUpObjects& pickUpObjects) {
    if (IsAction(actions::input)) return;
    // Set before the routine starts, so that another In during the offer is turned away by the
    // check above.
    actionId = static_cast<int>(actions::input);
    StartRoutine(InputRoutine(&pickUpObjects));
}

void BlankTable::Out(PickUpObjects& pickUpObjects) {
    WorkSpace::Out(pickUpObjects);
    StartRoutine(OutputRoutine(&pickUpObjects));
}

// The game is handed the object of the player whose stack this is (the stack's holder sits
// under the player's body).
bool BlankTable::OfferMiniGame(PickUpObjects& pickUpObjects) {
    if (!cookMiniGame) return false;
    Transform* body = pickUpObjects.transform().parent();
    // A stack without a parent stands in for the player itself.
    GameObject& player = body ? body->gameObject() : pickUpObjects.gameObject();
    return cookMiniGame->Try_StartMiniGame(player);
}

// The routines hold the stack by Ref, not by plain reference, because it may be destroyed before
// they run or while they wait.
Routine BlankTable::InputRoutine(Ref<PickUpObjects> pickUpObjects) {
    if (pickUpObjects) OfferMiniGame(*pickUpObjects);
    // Cleared whether or not a game started, so that the next In can make an offer again.
    actionId = static_cast<int>(actions::nothing);
    co_await Wait::FixedStep();
}

Routine BlankTable::OutputRoutine(Ref<PickUpObjects> pickUpObjects) {
    for (;;) {
        // Checked again after each wait, since the player may have left or the stack may be gone.
        // The first blank moves without a wait.
        if (!pickUpObjects || !IsAction(actions::output)) co_return;
        // An empty table or a full stack ends the routine; a blank made later needs a new Out to
        // be handed over.
        if (!HandOut(*pickUpObjects)) co_return;
        co_await Wait::Seconds(inputTimeout);
    }
}

// ---- worker operations ----------------------------------------------------------------------

void BlankTable::WorkerIn(PickUpObjects& pickUpObjects) {
    StartRoutine(WorkerInputRoutine(&pickUpObjects));
}

void BlankTable::WorkerProcess(PickUpObjects&) { StartRoutine(ProcessingRoutine()); }

// Moves at most one blank and answers at once, unlike Out, which keeps handing them over.
bool BlankTable::WorkerOut(PickUpObjects& pickUpObjects) { return HandOut(pickUpObjects); }

Routine BlankTable::WorkerInputRoutine(Ref<PickUpObjects> pickUpObjects) {
    for (;;) {
        if (!pickUpObjects || pickUpObjects->count() == 0) co_return;
        GameObject* item = nullptr;
        const auto& inv = pickUpObjects->inventory;
        // Searches from the top of the stack down, so the newest matching ingredient is laid first
        // and other items stay where they are.
        for (auto it = inv.rbegin(); it != inv.rend() && !item; ++it) {
            const FoodManager* f = *it ? (*it)->GetComponent<FoodManager>() : nullptr;
            if (f && f->type == inputObj) item = it->get();
        }
        // The loop ends when no match is left, so it counts on PutOn taking the item off the
        // stack; otherwise the next pass would find it again.
        if (!item) co_return;
        ForgetLost();
        ingType1.emplace_back(item);
        // `ingPosCount` is the highest index, so one more equals the number of slots: with three
        // slots, 3 wraps to 0.
        if (ingPosCurrent == ingPosCount + 1) ingPosCurrent = 0;
        const float height = PickUpObjects::HeightOf(*item) * static_cast<float>(ingType1.size());
        PutOn(*item, ingredientPositions, ingPosCurrent, height, *pickUpObjects, true);
        co_await Wait::Seconds(inputTimeout);
    }
}

// However many ingredients are laid, one batch makes one blank; with none laid, nothing happens.
Routine BlankTable::ProcessingRoutine() {
    ForgetLost();
    if (ingType1.empty()) co_return;
    for (std::size_t i = 0; i < ingType1.size(); ++i)
        if (ingType1[i]) Destroy(*ingType1[i], i == 0 ? 0.0f : kIngredientLinger);
    // Emptied before the wait, so ingredients laid meanwhile belong to the next batch and a second
    // call cannot use these twice.
    ingType1.clear();
    Ref<ParticleEffect> effect = cookEffect.empty() ? Ref<ParticleEffect>() : cookEffect[0];
    if (effect) effect->Play();
    SetProgressBar(true, timeToCook);
    float timer = timeToCook;
    // Counts down in fixed steps: 2 s at a step of 0.02 s takes about 100 of them. With
    // `timeToCook` at zero or less the blank appears without a wait.
    while (timer > 0) {
        co_await Wait::FixedStep();
        timer -= Time::fixedDeltaTime();
    }
    SpawnBlank();
    SetProgressBar(false, timeToCook);
    // Tested again because the effect may have been destroyed during the wait.
    if (effect) effect->Stop();
}

// ---- for content and scripts ----------------------------------------------------------------

void BlankTable::WorkerInFrom(PickUpObjects* p) {
    if (p) WorkerIn(*p);
}
void BlankTable::WorkerProcessFrom(PickUpObjects* p) {
    if (p) WorkerProcess(*p);
}
bool BlankTable::WorkerOutFrom(PickUpObjects* p) { return p && WorkerOut(*p); }
void BlankTable::RemoveBlankFrom(GameObject* blank) {
    if (blank) RemoveBlank(*blank);
}

// Content finds members by these names. The worker operations and RemoveBlank are registered
// through their From forms, which take pointers and accept null.
CAFE_REGISTER(BlankTable) {
    type.Base<WorkSpace>()
        .Field("outputTemplate", &BlankTable::outputTemplate)
        .Field("timeToCook", &BlankTable::timeToCook)
        .Field("inputTimeout", &BlankTable::inputTimeout)
        .Field("blankPositions", &BlankTable::blankPositions)
        .Field("ingredientPositions", &BlankTable::ingredientPositions)
        .Field("blanksKey", &BlankTable::blanksKey)
        .Field("ingPosCount", &BlankTable::ingPosCount)
        .Field("ingPosCurrent", &BlankTable::ingPosCurrent)
        .Field("blankPosCount", &BlankTable::blankPosCount)
        .Field("blankPosCurrent", &BlankTable::blankPosCurrent)
        .Field("blanks", &BlankTable::blanks)
        .Field("ingType1", &BlankTable::ingType1)
        .Field("isBlanker", &BlankTable::isBlanker)
        .Field("blankTablePoint", &BlankTable::blankTablePoint)
        .Field("blanker", &BlankTable::blanker)
        .Field("cookEffect", &BlankTable::cookEffect)
        .Field("cookMiniGame", &BlankTable::cookMiniGame)
        .Field("ingBox", &BlankTable::ingBox)
        .Field("inputIngName2", &BlankTable::inputIngName2)
        .Field("outputTimeout", &BlankTable::outputTimeout)
        .Field("isProcessing", &BlankTable::isProcessing)
        .Method("WorkerIn", &BlankTable::WorkerInFrom)
        .Method("WorkerProcess", &BlankTable::WorkerProcessFrom)
        .Method("WorkerOut", &BlankTable::WorkerOutFrom)
        .Method("GetBlanksCount", &BlankTable::GetBlanksCount)
        .Method("GetIngType1Count", &BlankTable::GetIngType1Count)
        .Method("BlankerHired", &BlankTable::BlankerHired)
        .Method("SpawnBlank", &BlankTable::SpawnBlank)
        .Method("RemoveBlank", &BlankTable::RemoveBlankFrom);
}

}  // namespace cafe
