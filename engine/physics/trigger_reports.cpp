#include "engine/physics/trigger_reports.hpp"

#include <algorithm>
#include <array>

#include "engine/core/gameobject.hpp"

namespace engine {

namespace {

bool BySerial(std::uint64_t a1, std::uint64_t a2, std::uint64_t b1, std::uint64_t b2) {
    return a1 != b1 ? a1 < b1 : a2 < b2;
}

}  // namespace

std::uint64_t TriggerReports::Key(int i, int j) {
    const auto lo = static_cast<std::uint64_t>(std::min(i, j));
    const auto hi = static_cast<std::uint64_t>(std::max(i, j));
    return (hi << 32) | lo;
}

void TriggerReports::Detect(const Records& colliders, SpatialGrid& bodyGrid,
                            SpatialGrid& staticGrid, const LayerTest& layers, int& exactTests) {
    ++detection_;
    std::vector<int> near;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        const auto& t = colliders[i];
        if (!t.collider || !t.valid || !t.trigger) continue;
        near.clear();
        if (caches_.size() <= i) caches_.resize(i + 1);
        Caches& cache = caches_[i];
        bodyGrid.Query(t.box, cache.body, [&](int j) { near.push_back(j); });
        if (t.body >= 0) staticGrid.Query(t.box, cache.fixed, [&](int j) { near.push_back(j); });
        for (int j : near) {
            if (j == static_cast<int>(i)) continue;
            const auto& o = colliders[static_cast<std::size_t>(j)];
            if (!o.collider || !o.valid) continue;
            // Two static colliders never report; nor two parts of one body.
            if (t.body < 0 && o.body < 0) continue;
            if (t.body == o.body) continue;
            const bool bothTriggers = o.trigger;
            const std::uint64_t key = Key(static_cast<int>(i), j);
            auto it = bothTriggers ? pairs_.find(key) : pairs_.end();
            if (bothTriggers && it != pairs_.end() && it->second.seen == detection_) continue;
            if (!layers(t.layer, o.layer)) continue;
            ++exactTests;
            if (!Overlap(t.shape, o.shape)) continue;
            if (!bothTriggers) it = pairs_.find(key);
            if (it == pairs_.end()) {
                Pair p;
                // The trigger first; of two triggers, the one that joined first.
                const bool swap = bothTriggers && o.serial < t.serial;
                p.first = swap ? j : static_cast<int>(i);
                p.second = swap ? static_cast<int>(i) : j;
                const auto& f = colliders[static_cast<std::size_t>(p.first)];
                const auto& s = colliders[static_cast<std::size_t>(p.second)];
                p.firstSerial = f.serial;
                p.secondSerial = s.serial;
                p.a = Ref<Collider>(f.collider);
                p.b = Ref<Collider>(s.collider);
                it = pairs_.emplace(key, std::move(p)).first;
            }
            Pair& p = it->second;
            p.seen = detection_;
            // Written only when a body changed: a pile of packs asks this every step.
            Rigidbody* bodyA = colliders[static_cast<std::size_t>(p.first)].collider->attachedRigidbody();
            Rigidbody* bodyB = colliders[static_cast<std::size_t>(p.second)].collider->attachedRigidbody();
            if (p.bodyA.get() != bodyA) p.bodyA = Ref<Rigidbody>(bodyA);
            if (p.bodyB.get() != bodyB) p.bodyB = Ref<Rigidbody>(bodyB);
        }
    }
    exits_.clear();
    queue_.clear();
    std::vector<Event> stays;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        const Pair& p = it->second;
        if (p.seen != detection_) {
            if (p.entered) exits_.push_back(p);
            it = pairs_.erase(it);
            continue;
        }
        if (!p.entered) queue_.push_back({Kind::Enter, it->first, p.firstSerial, p.secondSerial});
        stays.push_back({Kind::Stay, it->first, p.firstSerial, p.secondSerial});
        ++it;
    }
    std::sort(exits_.begin(), exits_.end(), [](const Pair& x, const Pair& y) {
        return BySerial(x.firstSerial, x.secondSerial, y.firstSerial, y.secondSerial);
    });
    auto order = [](const Event& x, const Event& y) {
        return BySerial(x.firstSerial, x.secondSerial, y.firstSerial, y.secondSerial);
    };
    std::sort(queue_.begin(), queue_.end(), order);
    std::sort(stays.begin(), stays.end(), order);
    queue_.insert(queue_.end(), stays.begin(), stays.end());
}

void TriggerReports::Deliver() {
    std::vector<Pair> exits;
    exits.swap(exits_);
    std::vector<Event> queue;
    queue.swap(queue_);
    for (const Pair& p : exits) Send(Kind::Exit, p, 0);
    for (const Event& e : queue) {
        // The pair may have ended inside an earlier report (a collider disabled there).
        auto it = pairs_.find(e.key);
        if (it == pairs_.end() || it->second.firstSerial != e.firstSerial ||
            it->second.secondSerial != e.secondSerial)
            continue;
        if (e.kind == Kind::Enter) {
            if (it->second.entered) continue;
            it->second.entered = true;
        } else if (!it->second.entered) {
            continue;
        }
        const Pair copy = it->second;  // the map may change while behaviours run
        Send(e.kind, copy, e.key);
    }
}

void TriggerReports::Forget(int index, bool silent) {
    std::vector<Pair> ended;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.first == index || it->second.second == index) {
            if (it->second.entered) ended.push_back(it->second);
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    if (silent) return;
    std::sort(ended.begin(), ended.end(), [](const Pair& x, const Pair& y) {
        return BySerial(x.firstSerial, x.secondSerial, y.firstSerial, y.secondSerial);
    });
    for (const Pair& p : ended) Send(Kind::Exit, p, 0);
}

bool TriggerReports::Live(const Pair& pair, std::uint64_t key) const {
    auto it = pairs_.find(key);
    return it != pairs_.end() && it->second.firstSerial == pair.firstSerial &&
           it->second.secondSerial == pair.secondSerial;
}

void TriggerReports::Send(Kind kind, const Pair& pair, std::uint64_t key) {
    // Each side's object, then its rigid body's object when that is another one.
    auto sideTargets = [](const Ref<Collider>& c, const Ref<Rigidbody>& body) {
        std::array<Ref<GameObject>, 2> out;
        if (Collider* col = c.get()) {
            out[0] = Ref<GameObject>(&col->gameObject());
            if (Rigidbody* rb = body.get(); rb && &rb->gameObject() != &col->gameObject())
                out[1] = Ref<GameObject>(&rb->gameObject());
        }
        return out;
    };
    const auto first = sideTargets(pair.a, pair.bodyA);
    const auto second = sideTargets(pair.b, pair.bodyB);
    for (const auto& target : first)
        if (GameObject* o = target.get()) SendTo(kind, *o, pair.b, pair, key);
    for (const auto& target : second)
        if (GameObject* o = target.get()) SendTo(kind, *o, pair.a, pair, key);
}

void TriggerReports::SendTo(Kind kind, GameObject& target, const Ref<Collider>& other,
                            const Pair& pair, std::uint64_t key) {
    // Most stays reach objects without a stay step (a zone over a pile of packs): those
    // behaviours are left out before anything is gathered.
    std::vector<Ref<Behaviour>> receivers;
    for (auto& c : target.components()) {
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c.get());
        if (!b->hearsTriggers() || (kind == Kind::Stay && b->lacksStep(Behaviour::kTriggerStay))) continue;
        receivers.emplace_back(b);
    }
    for (auto& r : receivers) {
        Behaviour* b = r.get();
        Collider* o = other.get();
        if (!o) return;
        if (kind != Kind::Exit && !Live(pair, key)) return;
        if (!b || !b->isActiveAndEnabled()) continue;
        switch (kind) {
            case Kind::Enter:
                b->OnTriggerEnter(*o);
                break;
            case Kind::Stay:
                b->OnTriggerStay(*o);
                break;
            case Kind::Exit:
                b->OnTriggerExit(*o);
                break;
        }
    }
}

}  // namespace engine
