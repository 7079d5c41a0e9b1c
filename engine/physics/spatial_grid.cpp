/*
 * Files each box id in every cell its box touches, or in the oversized list, and keeps the cells
 * in a hash table with linear probing. File and Unfile are the two halves of every change: the
 * cell range File stores in the entry is what Unfile later walks to take the id out again. Both
 * reach cells by packed coordinate key, and the resulting index selects a list in lists_. The
 * generation number ties outside caches to the current set of cells, and per-query stamps keep a
 * box that lies in several cells from being reported twice.
 */
#include "engine/physics/spatial_grid.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Cell coordinates beyond this are not filed: such boxes go to the oversized list.
constexpr float kMaxCoordinate = 1.0e6f;
// Starts at 1 because a cache holding generation 0 has never been filled. Relaxed order is enough,
// since only the uniqueness of the numbers matters.
std::atomic<std::uint64_t> nextGeneration{1};
std::uint64_t NewGeneration() { return nextGeneration.fetch_add(1, std::memory_order_relaxed); }
// floor() for values within kMaxCoordinate, without a library call.
int Floor(float x) {
    // The cast truncates toward zero, so negative fractions need one less: -0.25 casts to 0, and
    // -0.25 < 0 gives -1.
    const int i = static_cast<int>(x);
    return x < static_cast<float>(i) ? i - 1 : i;
}
}  // namespace

SpatialGrid::SpatialGrid(float cellSize, int maxCellsPerBox)
    : cellSize_(cellSize > 0 ? cellSize : 2.0f),
      inverseCell_(1.0f / cellSize_),
      maxCellsPerBox_(std::max(1, maxCellsPerBox)),
      generation_(NewGeneration()) {}

// Caches only cell indices, not ids, so boxes filed into or out of existing cells need no refill.
// Cells that do not exist yet are left out; making one later changes generation_ and forces a
// refill.
void SpatialGrid::Refresh(CellCache& cache, const int c0[3], const int c1[3]) const {
    if (cache.generation == generation_ && std::equal(c0, c0 + 3, cache.c0) &&
        std::equal(c1, c1 + 3, cache.c1))
        return;
    cache.generation = generation_;
    std::copy(c0, c0 + 3, cache.c0);
    std::copy(c1, c1 + 3, cache.c1);
    cache.cells.clear();
    for (int x = c0[0]; x <= c1[0]; ++x)
        for (int y = c0[1]; y <= c1[1]; ++y)
            for (int z = c0[2]; z <= c1[2]; ++z)
                if (const int cell = FindCell(Key(x, y, z)); cell >= 0) cache.cells.push_back(cell);
}

std::uint64_t SpatialGrid::Key(int x, int y, int z) {
    // Keeps the low 21 bits of each coordinate. These tell apart every value from -1,048,576 to
    // 1,048,575, which covers the kMaxCoordinate range, so two cells never share a key.
    auto part = [](int v) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & 0x1FFFFFu);
    };
    return part(x) | (part(y) << 21) | (part(z) << 42);
}

bool SpatialGrid::CellRange(const Aabb& box, int c0[3], int c1[3]) const {
    for (int i = 0; i < 3; ++i) {
        const float lo = box.min[i] * inverseCell_, hi = box.max[i] * inverseCell_;
        // Written as a negated test so that NaN fails it too, as does an inverted box. With cells
        // of 2, an extent of -0.5 to 3 scales to -0.25 and 1.5, giving cells -1 to 1.
        if (!(lo >= -kMaxCoordinate && hi <= kMaxCoordinate && lo <= hi)) return false;
        c0[i] = Floor(lo);
        c1[i] = Floor(hi);
    }
    return true;
}

long long SpatialGrid::CellCount(const int c0[3], const int c1[3]) {
    // Needs 64 bits: the widest range CellRange accepts is 2,000,001 cells per axis, whose cube is
    // about 8.0e18 and still fits.
    long long n = 1;
    for (int i = 0; i < 3; ++i) n *= static_cast<long long>(c1[i]) - c0[i] + 1;
    return n;
}

namespace {
std::size_t Slot(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
}  // namespace

int SpatialGrid::FindCell(std::uint64_t key) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    // Ends because MakeCell keeps at least half the slots free. A free slot proves the key absent,
    // as single slots are never released; only a whole rebuild clears them.
    for (std::size_t i = Slot(key, mask);; i = (i + 1) & mask) {
        if (slots_[i] < 0) return -1;
        if (keys_[i] == key) return slots_[i];
    }
}

int SpatialGrid::MakeCell(std::uint64_t key) {
    if (const int found = FindCell(key); found >= 0) return found;
    // Keeps the table at most half full: 256 slots hold 128 cells, and the 129th doubles them.
    // This must come before the mask and slot are computed, since growing changes both.
    if ((lists_.size() + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Slot(key, mask);
    while (slots_[i] >= 0) i = (i + 1) & mask;
    keys_[i] = key;
    generation_ = NewGeneration();
    slots_[i] = static_cast<int>(lists_.size());
    lists_.emplace_back();
    return slots_[i];
}

void SpatialGrid::Grow() {
    // The size stays a power of two, which the masking in the probes relies on. Cell indices are
    // carried over unchanged, so lists_ is untouched and caches remain valid.
    const std::size_t size = slots_.empty() ? 256 : slots_.size() * 2;
    std::vector<std::uint64_t> keys(size, 0);
    std::vector<int> slots(size, -1);
    const std::size_t mask = size - 1;
    for (std::size_t j = 0; j < slots_.size(); ++j) {
        if (slots_[j] < 0) continue;
        std::size_t i = Slot(keys_[j], mask);
        while (slots[i] >= 0) i = (i + 1) & mask;
        keys[i] = keys_[j];
        slots[i] = slots_[j];
    }
    keys_.swap(keys);
    slots_.swap(slots);
}

void SpatialGrid::DropEmptyCells() {
    std::vector<std::uint64_t> keys;
    std::vector<std::vector<int>> lists;
    for (std::size_t j = 0; j < slots_.size(); ++j)
        if (slots_[j] >= 0 && !lists_[static_cast<std::size_t>(slots_[j])].empty()) {
            keys.push_back(keys_[j]);
            lists.push_back(std::move(lists_[static_cast<std::size_t>(slots_[j])]));
        }
    keys_.clear();
    slots_.clear();
    lists_.clear();
    emptied_ = 0;
    // Renumbers the cells, so older caches must fail even when no cell survives and MakeCell is
    // not called below.
    generation_ = NewGeneration();
    for (std::size_t j = 0; j < keys.size(); ++j)
        lists_[static_cast<std::size_t>(MakeCell(keys[j]))] = std::move(lists[j]);
}

std::uint32_t SpatialGrid::NextStamp() {
    // On wrap-around, old stamps could match new ones and hide boxes from a query, so all are
    // reset to 0, which is never handed out as a stamp.
    if (++stamp_ == 0) {
        for (Entry& e : entries_) e.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

void SpatialGrid::File(int id) {
    Entry& e = entries_[static_cast<std::size_t>(id)];
    // The range test comes first because CellCount may only read a range that CellRange filled
    // completely. An oversized entry's c0 and c1 are not used afterwards.
    if (!CellRange(e.box, e.c0, e.c1) || CellCount(e.c0, e.c1) > maxCellsPerBox_) {
        e.oversized = true;
        oversized_.push_back(id);
        return;
    }
    e.oversized = false;
    for (int x = e.c0[0]; x <= e.c1[0]; ++x)
        for (int y = e.c0[1]; y <= e.c1[1]; ++y)
            for (int z = e.c0[2]; z <= e.c1[2]; ++z)
                lists_[static_cast<std::size_t>(MakeCell(Key(x, y, z)))].push_back(id);
}

void SpatialGrid::Unfile(int id) {
    Entry& e = entries_[static_cast<std::size_t>(id)];
    auto drop = [id](std::vector<int>& list) {
        auto it = std::find(list.begin(), list.end(), id);
        if (it != list.end()) list.erase(it);
    };
    if (e.oversized) {
        drop(oversized_);
        return;
    }
    for (int x = e.c0[0]; x <= e.c1[0]; ++x)
        for (int y = e.c0[1]; y <= e.c1[1]; ++y)
            for (int z = e.c0[2]; z <= e.c1[2]; ++z)
                if (const int cell = FindCell(Key(x, y, z)); cell >= 0) {
                    auto& list = lists_[static_cast<std::size_t>(cell)];
                    drop(list);
                    if (list.empty()) ++emptied_;
                }
    // Done last, as the rebuild moves every list. With 6,000 cells it takes a count of 4,097, with
    // 10,000 a count of 5,001.
    if (emptied_ > 4096 && emptied_ * 2 > lists_.size()) DropEmptyCells();
}

void SpatialGrid::Insert(int id, const Aabb& box) {
    if (id < 0) return;
    if (static_cast<std::size_t>(id) >= entries_.size())
        entries_.resize(static_cast<std::size_t>(id) + 1);
    if (entries_[static_cast<std::size_t>(id)].live) {
        Update(id, box);
        return;
    }
    // Taken only after the resize, which may move the entries.
    Entry& e = entries_[static_cast<std::size_t>(id)];
    e.live = true;
    e.box = box;
    File(id);
    ++live_;
}

void SpatialGrid::Update(int id, const Aabb& box) {
    if (!Has(id)) {
        Insert(id, box);
        return;
    }
    Entry& e = entries_[static_cast<std::size_t>(id)];
    int c0[3], c1[3];
    const bool fits = CellRange(box, c0, c1) && CellCount(c0, c1) <= maxCellsPerBox_;
    const bool sameCells =
        fits && !e.oversized && std::equal(c0, c0 + 3, e.c0) && std::equal(c1, c1 + 3, e.c1);
    // Stored even when the cells stay the same, because queries test overlap against this box.
    // Unfile does not read it; it works from the old c0 and c1, so it must run before File
    // overwrites them.
    e.box = box;
    if (sameCells || (!fits && e.oversized)) return;
    Unfile(id);
    File(id);
}

void SpatialGrid::Remove(int id) {
    if (!Has(id)) return;
    // Must precede clearing live: an id left in a list would still be visited by queries, which do
    // not check the flag there.
    Unfile(id);
    entries_[static_cast<std::size_t>(id)].live = false;
    --live_;
}

bool SpatialGrid::Has(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) < entries_.size() &&
           entries_[static_cast<std::size_t>(id)].live;
}

}  // namespace engine
