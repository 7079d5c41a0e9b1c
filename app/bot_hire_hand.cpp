#include "app/bot_hire_hand.hpp"

#include <cmath>
#include <string>

#include "app/bot_scene.hpp"
#include "app/bot_touch.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/store/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/input.hpp"
#include "game/core/pick_up_objects.hpp"
#include "game/core/player_movement.hpp"
#include "game/services/saved_keys.hpp"
#include "game/workers/trigger_worker_panel.hpp"
#include "game/workers/worker_button_panel.hpp"
#include "game/workers/worker_manager.hpp"

namespace cafe::app {

using namespace engine;

namespace {

constexpr int kSettleFrames = kTouchSettleFrames;
constexpr int kMostTaps = kMostTapsAVisit;
// After a visit the panel is left alone this long (frames), unless a hire closed it.
constexpr int kRestFrames = 20 * 60;
// A hire closes the panel until the camera is back on the player (about 1.4 s): the hand waits
// this long for it to open again before the bot goes on.
constexpr int kReopenFrames = 3 * 60;
// How far beyond the trigger's edge the player steps to leave it.
constexpr float kStepOut = 1.5f;

bool Shows(const Button* b) { return Pressable(b); }

}  // namespace

void BotHireHand::Find(Scene& scene) {
    for (WorkerManager* m : scene.FindObjectsOfType<WorkerManager>(true))
        for (TriggerWorkerPanel* t : scene.FindObjectsOfType<TriggerWorkerPanel>(true))
            if (t->panel.get() == &m->gameObject())
                if (BoxCollider* box = t->GetComponent<BoxCollider>()) {
                    panels_.push_back({m, box, ButtonCalling(scene, *m, "ClosePanel")});
                    break;
                }
}

bool BotHireHand::found() const { return !panels_.empty(); }

int BotHireHand::Levels() const {
    int levels = 0;
    for (const Panel& p : panels_)
        if (p.manager)
            for (const WorkerActivity& r : p.manager->workersActivity) levels += r.workerLevel;
    return levels;
}

const BotHireHand::Panel* BotHireHand::Open() const {
    for (const Panel& p : panels_)
        if (p.manager && p.manager->gameObject().activeInHierarchy()) return &p;
    return nullptr;
}

Button* BotHireHand::NextButton(const WorkerManager& m, int i) {
    const WorkerActivity& r = m.workersActivity[static_cast<std::size_t>(i)];
    const WorkerButtonPanel* row = r.workerButtonPanel.get();
    if (!row || r.IsMaxLevel()) return nullptr;
    Button* b = r.GetCost() < 0      ? row->adButton.get()
                : r.workerLevel == 0 ? row->buyButton.get()
                                     : row->upgradeButton.get();
    return Shows(b) ? b : nullptr;
}

Button* BotHireHand::AdButton(const WorkerManager& m, int i) {
    const WorkerButtonPanel* row =
        m.workersActivity[static_cast<std::size_t>(i)].workerButtonPanel.get();
    return row ? row->adButton.get() : nullptr;
}

bool BotHireHand::Affordable(const WorkerManager& m, long long coins) {
    // Before the first hire the panels show only their first row.
    const bool anyHired = Prefs::GetInt(SavedKeys::WorkersHired) != 0;
    for (const WorkerActivity& r : m.workersActivity) {
        if (r.workerObject && !r.IsMaxLevel() && (r.GetCost() < 0 || coins >= r.GetCost()))
            return true;
        if (!anyHired) return false;
    }
    return false;
}

std::optional<Vector3> BotHireHand::WalkTo(long long coins, Vector3 player) const {
    if (restFor_ > 0 || reopenFor_ > 0 || Open()) return std::nullopt;
    for (const Panel& p : panels_) {
        if (!p.manager || !p.volume || !p.volume->isActiveAndEnabled()) continue;
        if (!Affordable(*p.manager, coins)) continue;
        const FloorArea area = AreaOf(*p.volume);
        const bool inside = player.x >= area.minX && player.x <= area.maxX &&
                            player.z >= area.minZ && player.z <= area.maxZ;
        Vector3 middle = StandPoint(*p.volume);
        if (!inside) return middle;
        // Standing inside a closed panel's trigger: the panel opens only on the way in.
        middle.z = area.minZ - kStepOut;
        return middle;
    }
    return std::nullopt;
}

bool BotHireHand::Play() {
    if (down_) {
        Input::EndTouch();
        down_ = false;
        wait_ = kSettleFrames;
        return true;
    }
    if (wait_ > 0) {
        --wait_;
        return true;
    }
    if (restFor_ > 0) --restFor_;
    if (!found()) return false;
    if (Levels() > levelsBefore_) {
        granted_ += Levels() - levelsBefore_;
        levelsBefore_ = Levels();
    }
    const Panel* open = Open();
    if (!open) {
        gaveUp_ = false;
        adTapped_ = false;
        taps_ = 0;
        if (reopenFor_ > 0) {
            --reopenFor_;
            return true;  // stands still while the hire's panel comes back
        }
        return false;
    }
    reopenFor_ = 0;
    if (gaveUp_) return false;  // a panel the hand could not close is left to the player
    if (taps_ < kMostTaps)
        for (int i = 0; i < static_cast<int>(open->manager->workersActivity.size()); ++i)
            if (Button* b = NextButton(*open->manager, i);
                b && !(adTapped_ && b == AdButton(*open->manager, i)) && Tap(*b)) {
                const WorkerActivity& r =
                    open->manager->workersActivity[static_cast<std::size_t>(i)];
                // A hire closes the panel until the camera is back; a video is tried once a
                // visit (none may be ready).
                if (r.GetCost() < 0)
                    adTapped_ = true;
                else if (r.workerLevel == 0)
                    reopenFor_ = kReopenFrames;
                return true;
            }
    restFor_ = kRestFrames;
    if (taps_ < kMostTaps && Shows(open->close.get()) && Tap(*open->close)) return true;
    gaveUp_ = true;
    return false;
}

bool BotHireHand::Tap(Button& button) {
    if (!TouchButton(button)) return false;
    levelsBefore_ = Levels();
    down_ = true;
    ++taps_;
    return true;
}

}  // namespace cafe::app
