#pragma once
// SpatialGrid: the physics' broadphase. Boxes are filed under the cubic cells they touch (a
// hash of cell coordinates), so a query visits only what lies near it; boxes too big for the
// cells (floors, large zones) sit in a short list that every query checks.
#include <cstdint>
#include <vector>

#include "engine/physics/shapes.hpp"

namespace engine {

class SpatialGrid {
  public:
    explicit SpatialGrid(float cellSize = 2.0f, int maxCellsPerBox = 64);

    float cellSize() const { return cellSize_; }
    // Files `box` under `id` (ids are small non-negative integers, reused after Remove).
    void Insert(int id, const Aabb& box);
    // Refiles `id` when its cells change; cheap when they do not.
    void Update(int id, const Aabb& box);
    void Remove(int id);
    bool Has(int id) const;
    const Aabb& BoxOf(int id) const { return entries_[static_cast<std::size_t>(id)].box; }

    // The cells that exist under one query's cell range, kept by a caller that asks about
    // the same box again and again (a zone that never moves probes many cells each step).
    struct CellCache {
        int c0[3] = {0, 0, 0};
        int c1[3] = {-1, -1, -1};
        std::uint64_t generation = 0;  // of the grid's cell table it was read from; 0: never
        std::vector<int> cells;
    };

    // Calls f(id) once for every filed box that overlaps `box`.
    template <class F>
    void Query(const Aabb& box, F&& f) {
        const std::uint32_t stamp = NextStamp();
        for (int id : oversized_) Visit(id, box, stamp, f);
        int c0[3], c1[3];
        if (!CellRange(box, c0, c1) || CellCount(c0, c1) > maxCellsPerBox_ * 4) {
            WalkAll(box, stamp, f);
            return;
        }
        for (int x = c0[0]; x <= c1[0]; ++x)
            for (int y = c0[1]; y <= c1[1]; ++y)
                for (int z = c0[2]; z <= c1[2]; ++z) {
                    const int cell = FindCell(Key(x, y, z));
                    if (cell < 0) continue;
                    for (int id : lists_[static_cast<std::size_t>(cell)]) Visit(id, box, stamp, f);
                }
    }
    // The same as Query, in the same order, reading the cells from `cache` while the box's
    // cell range and the grid's cell table are those it was filled from.
    template <class F>
    void Query(const Aabb& box, CellCache& cache, F&& f) {
        const std::uint32_t stamp = NextStamp();
        for (int id : oversized_) Visit(id, box, stamp, f);
        int c0[3], c1[3];
        if (!CellRange(box, c0, c1) || CellCount(c0, c1) > maxCellsPerBox_ * 4) {
            WalkAll(box, stamp, f);
            return;
        }
        Refresh(cache, c0, c1);
        for (int cell : cache.cells)
            for (int id : lists_[static_cast<std::size_t>(cell)]) Visit(id, box, stamp, f);
    }

    int count() const { return live_; }
    int oversizedCount() const { return static_cast<int>(oversized_.size()); }

  private:
    struct Entry {
        Aabb box;
        int c0[3] = {0, 0, 0};
        int c1[3] = {-1, -1, -1};
        bool live = false;
        bool oversized = false;
        std::uint32_t stamp = 0;
    };
    template <class F>
    void Visit(int id, const Aabb& box, std::uint32_t stamp, F& f) {
        Entry& e = entries_[static_cast<std::size_t>(id)];
        if (e.stamp == stamp) return;
        e.stamp = stamp;
        if (e.box.Overlaps(box)) f(id);
    }
    // A huge query walks the filed boxes instead of the cells.
    template <class F>
    void WalkAll(const Aabb& box, std::uint32_t stamp, F& f) {
        for (std::size_t id = 0; id < entries_.size(); ++id)
            if (entries_[id].live && !entries_[id].oversized)
                Visit(static_cast<int>(id), box, stamp, f);
    }
    void Refresh(CellCache& cache, const int c0[3], const int c1[3]) const;
    bool CellRange(const Aabb& box, int c0[3], int c1[3]) const;
    static long long CellCount(const int c0[3], const int c1[3]);
    static std::uint64_t Key(int x, int y, int z);
    std::uint32_t NextStamp();
    void File(int id);
    void Unfile(int id);
    // Cells live in an open-addressed table of keys. Emptied cells stay until there are many
    // of them (a body falling off the world leaves a trail); then the table is rebuilt.
    int FindCell(std::uint64_t key) const;
    int MakeCell(std::uint64_t key);
    void Grow();
    void DropEmptyCells();

    float cellSize_;
    float inverseCell_;
    int maxCellsPerBox_;
    std::vector<std::uint64_t> keys_;
    std::vector<int> slots_;               // index into lists_, -1 when free
    std::vector<std::vector<int>> lists_;  // the ids filed under each cell
    std::size_t emptied_ = 0;
    // Changes whenever a cell is made or the table rebuilt (cell indices stay put otherwise);
    // unique across grids, so a cache filled from one grid never passes for another's.
    std::uint64_t generation_;
    std::vector<int> oversized_;
    std::vector<Entry> entries_;
    std::uint32_t stamp_ = 0;
    int live_ = 0;
};

}  // namespace engine
