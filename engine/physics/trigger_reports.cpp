#include "engine/physics/trigger_reports.hpp"

#include <algorithm>
#include <array>

#include "engine/core/gameobject.hpp"

namespace engine {

namespace {

bool BySerial(std::uint64_t a1, std::uint64_t a2, std::uint64_t b1, std::uint64_t b2) {
    return a1 != b1 ? a1 < b1 : a2 < b2;
}

bool IsRound(const WorldShape& s) { return s.kind != ShapeKind::Box; }

}  // namespace

std::uint64_t TriggerReports::Key(int i, int j) {
    const auto lo = static_cast<std::uint64_t>(std::min(i, j));
    const auto hi = static_cast<std::uint64_t>(std::max(i, j));
    return (hi << 32) | lo;
}

void TriggerReports::Detect(Records& colliders, const std::vector<int>& marked, const Grids& grids,
                            const LayerTest& layers, bool retestAll, int& exactTests) {
    ++detection_;
    if (retestAll) {
        for (std::size_t i = 0; i < colliders.size(); ++i)
            DetectAround(colliders, static_cast<int>(i), grids, layers, true, exactTests);
    } else {
        for (int i : marked)
            if (colliders[static_cast<std::size_t>(i)].retest)
                DetectAround(colliders, i, grids, layers, false, exactTests);
    }
    QueueReports(colliders, retestAll);
    if (retestAll)
        for (auto& r : colliders) r.retest = false;
    else
        for (int i : marked) colliders[static_cast<std::size_t>(i)].retest = false;
}

void TriggerReports::DetectAround(Records& colliders, int self, const Grids& grids,
                                  const LayerTest& layers, bool retestAll, int& exactTests) {
    const auto retest = [&](std::size_t k) { return retestAll || colliders[k].retest; };
    const auto found = [this](int j) { near_.push_back(j); };
    const auto i = static_cast<std::size_t>(self);
    const auto& r = colliders[i];
    if (!r.collider || !r.valid) return;
    near_.clear();
    if (caches_.size() <= i) caches_.resize(i + 1);
    Caches& cache = caches_[i];
    // A trigger looks for anything that can report with it (a static one only among the
    // rigid bodies); anything else only for the triggers near it.
    if (r.trigger) {
        grids.bodies.Query(r.box, cache.body, found);
        if (r.body >= 0) grids.statics.Query(r.box, cache.fixed, found);
    } else {
        grids.triggers.Query(r.box, cache.triggers, found);
    }
    for (int j : near_) {
        // Two colliders that both changed are paired from the first of them, which always
        // finds the other by the looks above.
        if (j == self || (j < self && retest(static_cast<std::size_t>(j)))) continue;
        const auto& o = colliders[static_cast<std::size_t>(j)];
        if (!o.collider || !o.valid) continue;
        if (r.trigger)
            Test(colliders, self, j, layers, exactTests);
        else if (o.trigger)
            Test(colliders, j, self, layers, exactTests);
    }
}

void TriggerReports::Test(const Records& colliders, int ti, int oi, const LayerTest& layers,
                          int& exactTests) {
    const auto& t = colliders[static_cast<std::size_t>(ti)];
    const auto& o = colliders[static_cast<std::size_t>(oi)];
    // Two static colliders never report; nor two parts of one body.
    if (t.body < 0 && o.body < 0) return;
    if (t.body == o.body) return;
    const bool bothTriggers = o.trigger;
    const std::uint64_t key = Key(ti, oi);
    auto it = pairs_.find(key);
    if (it != pairs_.end() && it->second.seen == detection_) return;
    if (!layers(t.layer, o.layer)) return;
    ++exactTests;
    // Two round triggers are tested both ways round: either finding them overlapping counts.
    const bool overlap =
        Overlap(t.shape, o.shape) || (bothTriggers && IsRound(t.shape) && IsRound(o.shape) &&
                                      (++exactTests, Overlap(o.shape, t.shape)));
    if (!overlap) return;
    if (it == pairs_.end()) {
        Pair p;
        // The trigger first; of two triggers, the one that joined first.
        const bool swap = bothTriggers && o.serial < t.serial;
        p.first = swap ? oi : ti;
        p.second = swap ? ti : oi;
        const auto& f = colliders[static_cast<std::size_t>(p.first)];
        const auto& s = colliders[static_cast<std::size_t>(p.second)];
        p.firstSerial = f.serial;
        p.secondSerial = s.serial;
        p.a = Ref<Collider>(f.collider);
        p.b = Ref<Collider>(s.collider);
        it = pairs_.emplace(key, std::move(p)).first;
        pairsChanged_ = true;
    }
    Pair& p = it->second;
    p.seen = detection_;
    // Written only when a body changed: a pile of packs asks this every step.
    Rigidbody* bodyA = colliders[static_cast<std::size_t>(p.first)].collider->attachedRigidbody();
    Rigidbody* bodyB = colliders[static_cast<std::size_t>(p.second)].collider->attachedRigidbody();
    if (p.bodyA.get() != bodyA) p.bodyA = Ref<Rigidbody>(bodyA), hearersChanged_ = true;
    if (p.bodyB.get() != bodyB) p.bodyB = Ref<Rigidbody>(bodyB), hearersChanged_ = true;
}

void TriggerReports::QueueReports(const Records& colliders, bool retestAll) {
    const auto retest = [&](int k) {
        return retestAll || colliders[static_cast<std::size_t>(k)].retest;
    };
    exits_.clear();
    queue_.clear();
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        // Neither shape moved or changed: they overlap as they did.
        if (p.seen != detection_ && !retest(p.first) && !retest(p.second)) p.seen = detection_;
        if (p.seen != detection_) {
            if (p.entered) exits_.push_back(p);
            it = pairs_.erase(it);
            pairsChanged_ = true;
            continue;
        }
        if (!p.entered) queue_.push_back({Kind::Enter, it->first, p.firstSerial, p.secondSerial});
        ++it;
    }
    // Every pair stays; the sorted list is the last step's while no pair came or went (most
    // steps: a pile resting in a zone).
    if (pairsChanged_) {
        stays_.clear();
        for (const auto& [key, p] : pairs_)
            stays_.push_back({Kind::Stay, key, p.firstSerial, p.secondSerial});
    }
    std::sort(exits_.begin(), exits_.end(), [](const Pair& x, const Pair& y) {
        return BySerial(x.firstSerial, x.secondSerial, y.firstSerial, y.secondSerial);
    });
    auto order = [](const Event& x, const Event& y) {
        return BySerial(x.firstSerial, x.secondSerial, y.firstSerial, y.secondSerial);
    };
    std::sort(queue_.begin(), queue_.end(), order);
    if (pairsChanged_) std::sort(stays_.begin(), stays_.end(), order);
    // Which of them no one can hear (most pairs are packs in a zone that no one listens to).
    if (pairsChanged_ || hearersChanged_ || componentsSeen_ != GameObject::componentsAdded()) {
        for (Event& e : stays_) {
            auto it = pairs_.find(e.key);
            e.unheard = it != pairs_.end() && !MayBeHeard(it->second);
        }
        hearersChanged_ = false;
        componentsSeen_ = GameObject::componentsAdded();
    }
    pairsChanged_ = false;
    queue_.insert(queue_.end(), stays_.begin(), stays_.end());
}

bool TriggerReports::MayBeHeard(const Pair& pair) const {
    const Sides sides = SidesOf(pair);
    for (const Collider* c : {sides.a, sides.b})
        if (!c || c->gameObject().mayHearTriggerStay()) return true;
    for (const Rigidbody* b : {sides.bodyA, sides.bodyB})
        if (b && b->gameObject().mayHearTriggerStay()) return true;
    return false;
}

TriggerReports::Sides TriggerReports::SidesOf(const Pair& pair) {
    return {pair.a.get(), pair.b.get(), pair.bodyA.get(), pair.bodyB.get()};
}

void TriggerReports::Deliver() {
    deliveringExits_.swap(exits_);
    delivering_.swap(queue_);
    for (const Pair& p : deliveringExits_) Send(Kind::Exit, SidesOf(p), nullptr);
    for (const Event& e : delivering_) {
        // A report before may have added a component that hears it.
        if (e.unheard && componentsSeen_ == GameObject::componentsAdded()) continue;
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
        Send(e.kind, SidesOf(it->second), &e);  // the map may change while behaviours run
    }
    deliveringExits_.clear();
    delivering_.clear();
}

void TriggerReports::Forget(int index, bool silent) {
    std::vector<Pair> ended;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.first == index || it->second.second == index) {
            if (it->second.entered) ended.push_back(it->second);
            it = pairs_.erase(it);
            pairsChanged_ = true;
        } else {
            ++it;
        }
    }
    if (silent) return;
    std::sort(ended.begin(), ended.end(), [](const Pair& x, const Pair& y) {
        return BySerial(x.firstSerial, x.secondSerial, y.firstSerial, y.secondSerial);
    });
    for (const Pair& p : ended) Send(Kind::Exit, SidesOf(p), nullptr);
}

bool TriggerReports::Live(const Event& event) const {
    auto it = pairs_.find(event.key);
    return it != pairs_.end() && it->second.firstSerial == event.firstSerial &&
           it->second.secondSerial == event.secondSerial;
}

void TriggerReports::Send(Kind kind, const Sides& sides, const Event* event) {
    // Each side's object, then its rigid body's object when that is another one.
    auto targets = [](Collider* c, Rigidbody* body) {
        std::array<GameObject*, 2> out{};
        if (c) {
            out[0] = &c->gameObject();
            if (body && &body->gameObject() != out[0]) out[1] = &body->gameObject();
        }
        return out;
    };
    const auto first = targets(sides.a, sides.bodyA);
    const auto second = targets(sides.b, sides.bodyB);
    if (!sides.a || !sides.b) return;
    for (GameObject* o : first)
        if (o) SendTo(kind, *o, *sides.b, event);
    for (GameObject* o : second)
        if (o) SendTo(kind, *o, *sides.a, event);
}

void TriggerReports::SendTo(Kind kind, GameObject& target, Collider& other, const Event* event) {
    if (kind == Kind::Stay && !target.mayHearTriggerStay()) return;
    if (sending_ == receivers_.size()) receivers_.emplace_back();
    std::vector<Behaviour*>& receivers = receivers_[sending_];
    receivers.clear();
    // Most stays reach objects without a stay step (a zone over a pile of packs): those
    // behaviours are left out before anything is gathered.
    for (auto& c : target.components()) {
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c.get());
        if (!b->hearsTriggers() || (kind == Kind::Stay && b->lacksStep(Behaviour::kTriggerStay)))
            continue;
        receivers.push_back(b);
    }
    if (kind == Kind::Stay) {
        target.NoteTriggerStayHearers(!receivers.empty());
        if (receivers.empty()) hearersChanged_ = true;  // its stays need not be sent again
    }
    // The list is this report's while it runs: a report sent from inside it takes the next.
    ++sending_;
    struct Done {
        std::size_t& depth;
        ~Done() { --depth; }
    } done{sending_};
    for (Behaviour* b : receivers) {
        if (event && !Live(*event)) return;
        if (!b->isActiveAndEnabled()) continue;
        switch (kind) {
            case Kind::Enter:
                b->OnTriggerEnter(other);
                break;
            case Kind::Stay:
                b->OnTriggerStay(other);
                break;
            case Kind::Exit:
                b->OnTriggerExit(other);
                break;
        }
    }
}

}  // namespace engine
