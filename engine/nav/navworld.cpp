#include "engine/nav/navworld.hpp"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/nav/navtiles.hpp"

static_assert(std::is_same_v<engine::NavPolyRef, dtPolyRef>, "Detour must use 32-bit polygon refs");

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;
// A cafe is flat; a second level (a gallery, a ramp) here and there needs a few layers.
constexpr int kLayersPerTile = 4;
constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolys = 256;
// Detour's tile cache takes at most 64 obstacle requests per batch, and re-carves at most 64
// tiles for them, dropping the rest: a batch is carved before either would be passed. Tiles
// that several requests of a batch reach are carved once.
constexpr int kRequestsPerBatch = 64;
constexpr std::size_t kTilesPerBatch = 64;

// The layers stay small (a tile is a few kilobytes): keeping them as they are is cheaper than
// squeezing them.
struct PlainCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every walkable polygon gets the one flag the agents' filter asks for.
struct WalkableFlags final : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i)
            polyFlags[i] = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? kWalkFlag : 0;
    }
};

struct MeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct CacheFree {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

}  // namespace

// One part of a run-time obstacle as the tile cache carves it: a cylinder, an axis-aligned box
// or a turned box no larger than a tile.
struct NavObstaclePiece {
    enum Kind { Cylinder, Box, TurnedBox } kind = Box;
    float a[3] = {0, 0, 0};  // cylinder: the middle of its foot; box: min corner; turned: centre
    float b[3] = {0, 0, 0};  // box: max corner; turned box: half extents
    float radius = 0, height = 0, yaw = 0;
    dtObstacleRef ref = 0;
};

struct NavWorld::Impl {
    NavBuildSettings settings;
    NavGrid grid;
    NavBuildInput input;  // what the mesh was built from
    std::string error;
    PlainCompressor compressor;
    WalkableFlags flags;
    dtTileCacheAlloc alloc;
    std::unique_ptr<dtNavMesh, MeshFree> mesh;
    std::unique_ptr<dtTileCache, CacheFree> cache;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    dtQueryFilter filter;
    std::unordered_map<ObstacleId, std::vector<NavObstaclePiece>> obstacles;
    ObstacleId nextObstacle = 1;
    bool pending = false;
    int queued = 0;  // obstacle requests since the tile cache last carved
    std::vector<dtCompressedTileRef> batchTiles;  // the tiles they reach
    // A piece no larger than a tile reaches at most 2 x 2 columns of up to 4 layers each; a
    // query this large leaves none out.
    static constexpr int kMaxTouchedAsked = 32;
    int rebuiltTiles = 0;
    std::vector<int> waiting;  // tiles that do not show `input` yet, in order
    unsigned version = 0;
    unsigned generation = 0;
    NavBuildCache keep;
    bool fromCache = false;
    bool distrustKept = false;  // building over kept layers that did not build
    // The layers of tiles built again for `input`, by tile: read from the cache folder when a
    // switch begins (`keptTiles`), and those rasterized since (`madeTiles`), written there once
    // the switch's last tile is in place.
    using TileLayers = std::vector<std::vector<std::uint8_t>>;
    std::uint64_t tilesKey = 0;
    std::unordered_map<int, TileLayers> keptTiles, madeTiles;
    int tilesRead = 0;  // tiles the last StepRebuild took from keptTiles

    // The kept tiles of the input `key` names (read when it is not the one already held).
    void KeepTilesFor(std::uint64_t key);
    void WriteMadeTiles();

    // An empty tile cache and mesh for the grid; empty text on success, else what is wrong.
    std::string MakeEmpty();
    // Hands the kept layers of every tile to the tile cache. False when they do not fit the
    // grid (the tile cache may then hold some of them).
    bool AddKeptLayers(const std::vector<std::uint8_t>& payload);

    // Runs the tile cache until every queued obstacle request has been carved. A tile that
    // was rebuilt meanwhile is skipped (Detour reports it as gone), the others are carved.
    void Drain() {
        bool upToDate = false;
        for (int guard = 0; !upToDate && guard < 1 << 20; ++guard)
            cache->update(0, mesh.get(), &upToDate);
        queued = 0;
        batchTiles.clear();
    }
    // `touched`: the tiles the request reaches (or more: too many only carves a batch sooner).
    template <class Add>
    bool Request(const dtCompressedTileRef* touched, int ntouched, Add&& add) {
        std::size_t fresh = 0;
        for (int i = 0; i < ntouched; ++i)
            if (std::find(batchTiles.begin(), batchTiles.end(), touched[i]) == batchTiles.end())
                ++fresh;
        if (queued >= kRequestsPerBatch || batchTiles.size() + fresh > kTilesPerBatch) Drain();
        dtStatus st = add();
        if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
            Drain();
            st = add();
        }
        if (dtStatusFailed(st)) return false;
        ++queued;
        for (int i = 0; i < ntouched; ++i)
            if (std::find(batchTiles.begin(), batchTiles.end(), touched[i]) == batchTiles.end())
                batchTiles.push_back(touched[i]);
        return true;
    }
    bool Add(NavObstaclePiece& p) {
        // The bounds the tile cache gives the piece (a turned box reaches out to its corners'
        // circle), a cell wider on every side.
        float bmin[3], bmax[3];
        if (p.kind == NavObstaclePiece::Cylinder) {
            const float lo[3] = {p.a[0] - p.radius, p.a[1], p.a[2] - p.radius};
            const float hi[3] = {p.a[0] + p.radius, p.a[1] + p.height, p.a[2] + p.radius};
            dtVcopy(bmin, lo);
            dtVcopy(bmax, hi);
        } else if (p.kind == NavObstaclePiece::Box) {
            dtVcopy(bmin, p.a);
            dtVcopy(bmax, p.b);
        } else {
            const float r = 1.42f * std::max(p.b[0], p.b[2]);
            const float lo[3] = {p.a[0] - r, p.a[1] - p.b[1], p.a[2] - r};
            const float hi[3] = {p.a[0] + r, p.a[1] + p.b[1], p.a[2] + r};
            dtVcopy(bmin, lo);
            dtVcopy(bmax, hi);
        }
        const float pad = settings.cellSize;
        for (int i = 0; i < 3; ++i) {
            bmin[i] -= pad;
            bmax[i] += pad;
        }
        dtCompressedTileRef touched[kMaxTouchedAsked];
        int ntouched = 0;
        cache->queryTiles(bmin, bmax, touched, &ntouched, kMaxTouchedAsked);
        return Request(touched, ntouched, [&] {
            if (p.kind == NavObstaclePiece::Cylinder)
                return cache->addObstacle(p.a, p.radius, p.height, &p.ref);
            if (p.kind == NavObstaclePiece::Box) return cache->addBoxObstacle(p.a, p.b, &p.ref);
            return cache->addBoxObstacle(p.a, p.b, p.yaw, &p.ref);
        });
    }
    void Remove(const NavObstaclePiece& p) {
        const dtTileCacheObstacle* ob = cache->getObstacleByRef(p.ref);
        // One not yet carved has no tiles of its own: its request's batch holds them.
        const dtCompressedTileRef* touched = ob ? ob->touched : nullptr;
        const int ntouched = ob ? ob->ntouched : 0;
        Request(touched, ntouched, [&] { return cache->removeObstacle(p.ref); });
    }
    // Builds the given tiles again from `next`; false (the mesh half rebuilt) when one fails.
    bool RebuildTiles(const std::vector<int>& tiles, const NavBuildInput& next);
    // The layers of `tile` as `input` has it: kept ones when there are, else rasterized (and
    // noted to be kept).
    bool LayersOf(int tile, const NavTileRasterizer& rasterizer, std::vector<NavLayerData>& layers);
    // Carves again the obstacles that reach the given tiles: Detour keeps the tiles an obstacle
    // was carved into, and a tile built again is a new tile to it.
    void Recarve(const std::vector<int>& tiles);
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) { impl_->filter.setIncludeFlags(kWalkFlag); }
NavWorld::~NavWorld() = default;

void NavWorld::Clear() {
    Impl& m = *impl_;
    m.WriteMadeTiles();
    m.query.reset();
    m.cache.reset();
    m.mesh.reset();
    m.obstacles.clear();
    m.input = {};
    m.waiting.clear();
    m.pending = false;
    m.queued = 0;
    m.batchTiles.clear();
    m.rebuiltTiles = 0;
    ++m.version;
}

bool NavWorld::built() const { return impl_->mesh != nullptr; }
const std::string& NavWorld::error() const { return impl_->error; }
const NavBuildSettings& NavWorld::settings() const { return impl_->settings; }
unsigned NavWorld::version() const { return impl_->version; }
unsigned NavWorld::generation() const { return impl_->generation; }
int NavWorld::rebuiltTiles() const { return impl_->rebuiltTiles; }
int NavWorld::tilesReadFromCache() const { return impl_->tilesRead; }
dtNavMesh* NavWorld::mesh() { return impl_->mesh.get(); }
dtNavMeshQuery* NavWorld::query() { return impl_->query.get(); }
const dtQueryFilter* NavWorld::filter() const { return &impl_->filter; }

void NavWorld::KeepBuilds(NavBuildCache cache) { impl_->keep = std::move(cache); }
bool NavWorld::builtFromCache() const { return impl_->fromCache; }

std::string NavWorld::Impl::MakeEmpty() {
    const NavGrid& g = grid;
    const int tiles = g.tilesX * g.tilesZ;
    const int tileBits =
        static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(tiles * kLayersPerTile))));
    // Detour's 32-bit references hold the tile, the polygon and at least 10 bits of salt.
    const int polyBits = std::min(14, 22 - tileBits);
    if (polyBits < 10)
        return "the floors span too many tiles: raise the cell size or the tile size";

    dtTileCacheParams tcp;
    std::memset(&tcp, 0, sizeof(tcp));
    dtVcopy(tcp.orig, g.origin);
    tcp.cs = settings.cellSize;
    tcp.ch = settings.cellHeight;
    tcp.width = settings.tileSize;
    tcp.height = settings.tileSize;
    tcp.walkableHeight = settings.agentHeight;
    tcp.walkableRadius = settings.agentRadius;
    tcp.walkableClimb = settings.maxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = tiles * kLayersPerTile;
    tcp.maxObstacles = std::max(1, settings.maxObstacles);
    cache.reset(dtAllocTileCache());
    if (!cache || dtStatusFailed(cache->init(&tcp, &alloc, &compressor, &flags)))
        return "the tile cache could not be made";

    dtNavMeshParams np;
    std::memset(&np, 0, sizeof(np));
    dtVcopy(np.orig, g.origin);
    np.tileWidth = g.tileWorld;
    np.tileHeight = g.tileWorld;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    mesh.reset(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&np))) return "the navigation mesh could not be made";
    return {};
}

namespace {

// Reads a kept payload from its start: each read says whether the bytes were there.
class PayloadReader {
  public:
    explicit PayloadReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool Get(void* out, std::size_t size) {
        if (left() < size) return false;
        std::memcpy(out, here(), size);
        at_ += size;
        return true;
    }
    // The grid's tile counts at the start of a payload, read and checked against `grid`.
    template <class Grid>
    bool SameGrid(const Grid& grid) {
        std::int32_t tx = 0, tz = 0;
        return Get(&tx, sizeof(tx)) && Get(&tz, sizeof(tz)) && tx == grid.tilesX &&
               tz == grid.tilesZ;
    }
    const std::uint8_t* here() const { return bytes_.data() + at_; }
    std::size_t left() const { return bytes_.size() - at_; }
    void Skip(std::size_t size) { at_ += size; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

// Exactly layer `i` of tile (x, z), its cells kept plain (heights, areas, borders).
bool LayerFits(const std::uint8_t* data, std::size_t size, int x, int z, int i) {
    const auto headerSize = static_cast<std::size_t>(dtAlign4(sizeof(dtTileCacheLayerHeader)));
    if (size < headerSize) return false;
    dtTileCacheLayerHeader h;
    std::memcpy(&h, data, sizeof(h));
    return h.magic == DT_TILECACHE_MAGIC && h.version == DT_TILECACHE_VERSION && h.tx == x &&
           h.ty == z && h.tlayer == i &&
           size == headerSize + static_cast<std::size_t>(h.width) * h.height * 3;
}

constexpr std::uint64_t kLayout = (std::uint64_t{DT_TILECACHE_MAGIC} << 32) ^
                                  (std::uint64_t{DT_TILECACHE_VERSION} << 16) ^
                                  std::uint64_t{DT_NAVMESH_VERSION};

}  // namespace

// The kept tiles of a switch: the grid's tile counts, then for each tile its number, its
// number of layers and each layer's size and bytes.
void NavWorld::Impl::KeepTilesFor(std::uint64_t key) {
    if (key == tilesKey) return;
    WriteMadeTiles();
    tilesKey = key;
    keptTiles.clear();
    std::vector<std::uint8_t> payload;
    if (!keep.ReadTiles(key, payload)) return;
    PayloadReader in(payload);
    if (!in.SameGrid(grid)) return;
    while (in.left() > 0) {
        std::int32_t tile = 0;
        std::uint8_t count = 0;
        if (!in.Get(&tile, sizeof(tile)) || !in.Get(&count, 1) || tile < 0 ||
            tile >= grid.tilesX * grid.tilesZ || count > kLayersPerTile) {
            keptTiles.clear();
            return;
        }
        TileLayers layers(count);
        for (int i = 0; i < count; ++i) {
            std::uint32_t size = 0;
            if (!in.Get(&size, sizeof(size)) || in.left() < size ||
                !LayerFits(in.here(), size, tile % grid.tilesX, tile / grid.tilesX, i)) {
                keptTiles.clear();
                return;
            }
            layers[static_cast<std::size_t>(i)].assign(in.here(), in.here() + size);
            in.Skip(size);
        }
        keptTiles[tile] = std::move(layers);
    }
}

void NavWorld::Impl::WriteMadeTiles() {
    if (madeTiles.empty()) return;
    for (auto& entry : madeTiles) keptTiles[entry.first] = std::move(entry.second);
    madeTiles.clear();
    std::vector<int> order;
    order.reserve(keptTiles.size());
    for (const auto& entry : keptTiles) order.push_back(entry.first);
    std::sort(order.begin(), order.end());
    std::vector<std::uint8_t> payload;
    auto put = [&](const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        payload.insert(payload.end(), p, p + size);
    };
    const std::int32_t counts[2] = {grid.tilesX, grid.tilesZ};
    put(counts, sizeof(counts));
    for (int tile : order) {
        const TileLayers& layers = keptTiles[tile];
        const std::int32_t t = tile;
        const auto count = static_cast<std::uint8_t>(layers.size());
        put(&t, sizeof(t));
        put(&count, 1);
        for (const auto& layer : layers) {
            const auto size = static_cast<std::uint32_t>(layer.size());
            put(&size, sizeof(size));
            put(layer.data(), layer.size());
        }
    }
    keep.WriteTiles(tilesKey, payload);
}

// The kept layers: the grid's tile counts, then for every tile in order its number of layers
// and each layer's size and bytes (as the rasterizer made them).
bool NavWorld::Impl::AddKeptLayers(const std::vector<std::uint8_t>& payload) {
    PayloadReader in(payload);
    if (!in.SameGrid(grid)) return false;
    const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
    for (int z = 0; z < grid.tilesZ; ++z)
        for (int x = 0; x < grid.tilesX; ++x) {
            std::uint8_t count = 0;
            if (!in.Get(&count, 1) || count > kLayersPerTile) return false;
            for (int i = 0; i < count; ++i) {
                std::uint32_t size = 0;
                if (!in.Get(&size, sizeof(size)) || size < static_cast<std::uint32_t>(headerSize) ||
                    in.left() < size)
                    return false;
                if (!LayerFits(in.here(), size, x, z, i)) return false;
                auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
                if (!data) return false;
                std::memcpy(data, in.here(), size);
                in.Skip(size);
                if (dtStatusFailed(cache->addTile(data, static_cast<int>(size),
                                                  DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                    dtFree(data);
                    return false;
                }
            }
        }
    return in.left() == 0;
}

bool NavWorld::Build(const NavBuildInput& input, const NavBuildSettings& settings) {
    Clear();
    Impl& m = *impl_;
    ++m.generation;
    m.settings = settings;
    m.fromCache = false;
    m.error = m.grid.Fit(input, settings);
    auto fail = [&](std::string why) {
        m.error = std::move(why);
        Clear();
        return false;
    };
    if (!m.error.empty()) return fail(m.error);
    if (std::string why = m.MakeEmpty(); !why.empty()) return fail(why);
    const NavGrid& g = m.grid;
    const int tiles = g.tilesX * g.tilesZ;

    const std::uint64_t key = m.keep.enabled() ? NavBuildKey(input, settings, kLayout) : 0;
    std::vector<std::uint8_t> kept;
    if (m.keep.enabled() && !m.distrustKept && m.keep.Read(key, kept)) {
        m.fromCache = m.AddKeptLayers(kept);
        // Layers that do not fit are built over; the tile cache starts again without them.
        if (!m.fromCache)
            if (std::string why = m.MakeEmpty(); !why.empty()) return fail(why);
    }
    if (!m.fromCache) {
        kept.clear();
        auto put = [&](const void* data, std::size_t size) {
            const auto* p = static_cast<const std::uint8_t*>(data);
            kept.insert(kept.end(), p, p + size);
        };
        const std::int32_t counts[2] = {g.tilesX, g.tilesZ};
        put(counts, sizeof(counts));
        NavTileRasterizer rasterizer(input, settings, g);
        std::vector<NavLayerData> layers;
        for (int tz = 0; tz < g.tilesZ; ++tz)
            for (int tx = 0; tx < g.tilesX; ++tx) {
                std::string why = rasterizer.Rasterize(tx, tz, m.compressor, layers);
                if (!why.empty()) return fail(why);
                const auto count = static_cast<std::uint8_t>(layers.size());
                put(&count, 1);
                for (std::size_t i = 0; i < layers.size(); ++i) {
                    const auto size = static_cast<std::uint32_t>(layers[i].size);
                    put(&size, sizeof(size));
                    put(layers[i].data, size);
                    const dtStatus st = m.cache->addTile(layers[i].data, layers[i].size,
                                                         DT_COMPRESSEDTILE_FREE_DATA, nullptr);
                    if (dtStatusFailed(st)) {
                        for (std::size_t j = i; j < layers.size(); ++j) dtFree(layers[j].data);
                        return fail("a tile has more height layers than a cafe should need");
                    }
                }
            }
    }
    for (int tz = 0; tz < g.tilesZ; ++tz)
        for (int tx = 0; tx < g.tilesX; ++tx)
            if (dtStatusFailed(m.cache->buildNavMeshTilesAt(tx, tz, m.mesh.get()))) {
                if (!m.fromCache) return fail("a tile's polygons could not be built");
                // Kept layers that pass every check yet do not build: built afresh.
                m.distrustKept = true;
                const bool ok = Build(input, settings);
                m.distrustKept = false;
                return ok;
            }

    m.query.reset(dtAllocNavMeshQuery());
    if (!m.query || dtStatusFailed(m.query->init(m.mesh.get(), kQueryNodes)))
        return fail("the mesh query could not be made");
    if (m.keep.enabled() && !m.fromCache) m.keep.Write(key, kept);
    m.error.clear();
    m.input = input;
    m.rebuiltTiles = tiles;
    ++m.version;
    return true;
}

bool NavWorld::Rebuild(const NavBuildInput& input, const NavBuildSettings& settings) {
    const unsigned generation = impl_->generation;
    if (!BeginRebuild(input, settings)) return false;
    if (impl_->generation != generation) return true;  // built whole
    const int tiles = waitingTiles();
    StepRebuild(tiles);
    if (!built()) return false;
    if (impl_->generation == generation) impl_->rebuiltTiles = tiles;
    return true;
}

bool NavWorld::BeginRebuild(const NavBuildInput& input, const NavBuildSettings& settings) {
    Impl& m = *impl_;
    NavGrid grid;
    if (!m.mesh || !(settings == m.settings) || !grid.Fit(input, settings).empty() ||
        !grid.SameAs(m.grid))
        return Build(input, settings);
    // The tiles already rebuilt show m.input; those still waiting are built from `input`.
    std::vector<int> tiles = NavChangedTiles(m.input, input, m.grid, settings);
    std::vector<int> all;
    std::set_union(m.waiting.begin(), m.waiting.end(), tiles.begin(), tiles.end(),
                   std::back_inserter(all));
    m.waiting = std::move(all);
    m.input = input;
    m.rebuiltTiles = 0;
    if (m.keep.enabled() && !m.waiting.empty())
        m.KeepTilesFor(NavBuildKey(input, settings, kLayout));
    return true;
}

int NavWorld::waitingTiles() const { return static_cast<int>(impl_->waiting.size()); }

bool NavWorld::StepRebuild(int count) {
    Impl& m = *impl_;
    m.rebuiltTiles = 0;
    m.tilesRead = 0;
    if (!m.mesh || m.waiting.empty() || count <= 0) return false;
    const std::size_t n = std::min(m.waiting.size(), static_cast<std::size_t>(count));
    const std::vector<int> tiles(m.waiting.begin(), m.waiting.begin() + static_cast<long>(n));
    m.waiting.erase(m.waiting.begin(), m.waiting.begin() + static_cast<long>(n));
    // Every obstacle carved where it stands before the tiles change under it.
    if (m.pending) m.Drain();
    if (!m.RebuildTiles(tiles, m.input)) {
        const NavBuildInput input = m.input;
        const NavBuildSettings settings = m.settings;
        return Build(input, settings);
    }
    m.Recarve(tiles);
    m.pending = false;
    m.rebuiltTiles = static_cast<int>(n);
    ++m.version;
    if (m.waiting.empty()) m.WriteMadeTiles();
    return true;
}

bool NavWorld::Impl::RebuildTiles(const std::vector<int>& tiles, const NavBuildInput& next) {
    constexpr int kMaxLayersAt = 32;
    NavTileRasterizer rasterizer(next, settings, grid);
    std::vector<NavLayerData> layers;
    tilesRead = 0;
    for (int t : tiles) {
        const int tx = t % grid.tilesX, tz = t / grid.tilesX;
        if (!LayersOf(t, rasterizer, layers)) return false;
        dtCompressedTileRef stored[kMaxLayersAt];
        const int nstored = cache->getTilesAt(tx, tz, stored, kMaxLayersAt);
        for (int i = 0; i < nstored; ++i) cache->removeTile(stored[i], nullptr, nullptr);
        const dtMeshTile* built[kMaxLayersAt];
        const int nbuilt =
            static_cast<const dtNavMesh&>(*mesh).getTilesAt(tx, tz, built, kMaxLayersAt);
        dtTileRef gone[kMaxLayersAt];
        for (int i = 0; i < nbuilt; ++i) gone[i] = mesh->getTileRef(built[i]);
        for (int i = 0; i < nbuilt; ++i) mesh->removeTile(gone[i], nullptr, nullptr);
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const dtStatus st = cache->addTile(layers[i].data, layers[i].size,
                                               DT_COMPRESSEDTILE_FREE_DATA, nullptr);
            if (dtStatusFailed(st)) {
                for (std::size_t j = i; j < layers.size(); ++j) dtFree(layers[j].data);
                return false;
            }
        }
        if (dtStatusFailed(cache->buildNavMeshTilesAt(tx, tz, mesh.get()))) {
            // Kept layers that pass every check yet do not build are not used again.
            keptTiles.clear();
            madeTiles.clear();
            return false;
        }
    }
    return true;
}

bool NavWorld::Impl::LayersOf(int tile, const NavTileRasterizer& rasterizer,
                              std::vector<NavLayerData>& layers) {
    layers.clear();
    if (auto kept = keptTiles.find(tile); kept != keptTiles.end()) {
        for (const auto& layer : kept->second) {
            auto* data = static_cast<unsigned char*>(dtAlloc(layer.size(), DT_ALLOC_PERM));
            if (!data) {
                for (NavLayerData& l : layers) dtFree(l.data);
                layers.clear();
                return false;
            }
            std::memcpy(data, layer.data(), layer.size());
            layers.push_back({data, static_cast<int>(layer.size())});
        }
        ++tilesRead;
        return true;
    }
    if (!rasterizer.Rasterize(tile % grid.tilesX, tile / grid.tilesX, compressor, layers).empty())
        return false;
    if (keep.enabled()) {
        TileLayers& made = madeTiles[tile];
        made.clear();
        for (const NavLayerData& l : layers)
            made.emplace_back(l.data, l.data + static_cast<std::size_t>(l.size));
    }
    return true;
}

void NavWorld::Impl::Recarve(const std::vector<int>& tiles) {
    for (auto& entry : obstacles)
        for (NavObstaclePiece& p : entry.second) {
            const dtTileCacheObstacle* ob = cache->getObstacleByRef(p.ref);
            if (!ob) continue;
            float omin[3], omax[3];
            cache->getObstacleBounds(ob, omin, omax);
            bool reaches = false;
            for (std::size_t i = 0; !reaches && i < tiles.size(); ++i) {
                float tmin[3], tmax[3];
                grid.TileBounds(tiles[i] % grid.tilesX, tiles[i] / grid.tilesX, 0, tmin, tmax);
                reaches = omin[0] <= tmax[0] && omax[0] >= tmin[0] && omin[2] <= tmax[2] &&
                          omax[2] >= tmin[2];
            }
            if (!reaches) continue;
            Remove(p);
            p.ref = 0;
            Add(p);
        }
    Drain();
}

NavWorld::ObstacleId NavWorld::AddObstacle(const NavShape& shape) {
    Impl& m = *impl_;
    if (!m.cache) return 0;
    const NavBuildSettings& s = m.settings;
    const float lift = s.agentHeight;  // an agent's head reaches into what hangs this low
    const float bottom = shape.bottom() - lift, top = shape.top();
    if (!std::isfinite(bottom) || !std::isfinite(top) || !std::isfinite(shape.center.x) ||
        !std::isfinite(shape.center.z) || top < bottom) {
        Log::Line(
            "navigation: an obstacle with a size or position that is not a number is skipped");
        return 0;
    }
    std::vector<NavObstaclePiece> pieces;
    if (shape.kind == NavShapeKind::Cylinder) {
        NavObstaclePiece p;
        p.kind = NavObstaclePiece::Cylinder;
        p.radius = std::abs(shape.radius) + s.agentRadius;
        // Detour re-carves at most 8 tiles per obstacle; a cylinder wider than a tile would
        // leave some uncarved.
        if (2 * p.radius > m.grid.tileWorld)
            Log::Line(
                "navigation: a cylinder obstacle wider than a tile may not be carved everywhere");
        p.a[0] = shape.center.x;
        p.a[1] = bottom;
        p.a[2] = shape.center.z;
        p.height = top - bottom;
        pieces.push_back(p);
    } else {
        // Turned a quarter (or not at all), a box is carved as an axis-aligned box: exact
        // to the cell. Otherwise as an oriented box. Either is cut into pieces small enough
        // for Detour's limit of 8 re-carved tiles per obstacle.
        const float quarter = std::fmod(std::abs(shape.yaw), 90.0f);
        const bool aligned = quarter < 0.01f || quarter > 89.99f;
        float hx = 0.5f * std::abs(shape.size.x) + s.agentRadius;
        float hz = 0.5f * std::abs(shape.size.z) + s.agentRadius;
        float yawRad = shape.yaw * 3.14159265358979f / 180.0f;
        if (aligned) {
            if (std::lround(std::abs(shape.yaw) / 90.0f) % 2 == 1) std::swap(hx, hz);
            yawRad = 0;
        }
        const float maxPiece = aligned ? m.grid.tileWorld : m.grid.tileWorld / 1.42f;
        const int nx = std::max(1, static_cast<int>(std::ceil(2 * hx / maxPiece)));
        const int nz = std::max(1, static_cast<int>(std::ceil(2 * hz / maxPiece)));
        const float px = hx / static_cast<float>(nx), pz = hz / static_cast<float>(nz);
        const float c = std::cos(yawRad), sn = std::sin(yawRad);
        for (int ix = 0; ix < nx; ++ix)
            for (int iz = 0; iz < nz; ++iz) {
                const float lx = -hx + px * (2.0f * static_cast<float>(ix) + 1.0f);
                const float lz = -hz + pz * (2.0f * static_cast<float>(iz) + 1.0f);
                const float cx = shape.center.x + lx * c + lz * sn;
                const float cz = shape.center.z - lx * sn + lz * c;
                NavObstaclePiece p;
                if (aligned) {
                    p.kind = NavObstaclePiece::Box;
                    const float bmin[3] = {cx - px, bottom, cz - pz};
                    const float bmax[3] = {cx + px, top, cz + pz};
                    dtVcopy(p.a, bmin);
                    dtVcopy(p.b, bmax);
                } else {
                    p.kind = NavObstaclePiece::TurnedBox;
                    const float center[3] = {cx, 0.5f * (bottom + top), cz};
                    const float half[3] = {px, 0.5f * (top - bottom), pz};
                    dtVcopy(p.a, center);
                    dtVcopy(p.b, half);
                    p.yaw = yawRad;
                }
                pieces.push_back(p);
            }
    }
    std::vector<NavObstaclePiece> carved;
    for (NavObstaclePiece& p : pieces)
        if (m.Add(p)) carved.push_back(p);
    if (carved.empty()) {
        Log::Line("navigation: an obstacle could not be added (too many obstacles)");
        return 0;
    }
    const ObstacleId id = m.nextObstacle++;
    if (m.nextObstacle == 0) m.nextObstacle = 1;
    m.obstacles[id] = std::move(carved);
    m.pending = true;
    return id;
}

void NavWorld::RemoveObstacle(ObstacleId id) {
    Impl& m = *impl_;
    auto it = m.obstacles.find(id);
    if (it == m.obstacles.end() || !m.cache) return;
    for (const NavObstaclePiece& p : it->second) m.Remove(p);
    m.obstacles.erase(it);
    m.pending = true;
}

int NavWorld::obstacleCount() const { return static_cast<int>(impl_->obstacles.size()); }

bool NavWorld::Update() {
    Impl& m = *impl_;
    if (!m.pending || !m.cache) return false;
    m.Drain();
    m.pending = false;
    ++m.version;
    return true;
}

bool NavWorld::FindNearest(Vector3 p, Vector3 halfExtents, Vector3& point, NavPolyRef* ref) {
    Impl& m = *impl_;
    if (!m.query) return false;
    const float c[3] = {p.x, p.y, p.z};
    const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    dtPolyRef r = 0;
    float n[3];
    if (dtStatusFailed(m.query->findNearestPoly(c, e, &m.filter, &r, n)) || r == 0) return false;
    point = {n[0], n[1], n[2]};
    if (ref) *ref = r;
    return true;
}

bool NavWorld::FindNearestAnywhere(Vector3 p, Vector3& point, NavPolyRef* ref) {
    for (float e : {2.0f, 8.0f, 32.0f, 128.0f, 512.0f})
        if (FindNearest(p, {e, std::max(e, 4.0f), e}, point, ref)) return true;
    return false;
}

bool NavWorld::SamplePosition(Vector3 p, float maxDistance, Vector3& point) {
    if (!(maxDistance >= 0)) return false;
    Vector3 found;
    if (!FindNearest(p, {maxDistance, maxDistance, maxDistance}, found)) return false;
    if (Magnitude(found - p) > maxDistance) return false;
    point = found;
    return true;
}

Vector3 NavWorld::pathEndExtents() const {
    const float side = impl_->settings.agentRadius + 0.1f;
    return {side, 2.0f, side};
}

bool NavWorld::CalculatePath(Vector3 from, Vector3 to, NavPath& path) {
    path.Clear();
    Impl& m = *impl_;
    if (!m.query) return false;
    Vector3 start, end;
    dtPolyRef startRef = 0, endRef = 0;
    const Vector3 extents = pathEndExtents();
    if (!FindNearest(from, extents, start, &startRef)) return false;
    if (!FindNearest(to, extents, end, &endRef)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const float s[3] = {start.x, start.y, start.z};
    float e[3] = {end.x, end.y, end.z};
    m.query->findPath(startRef, endRef, s, e, &m.filter, polys, &npolys, kMaxPathPolys);
    if (npolys == 0) return false;
    const bool partial = polys[npolys - 1] != endRef;
    if (partial) {
        float closest[3];
        if (dtStatusSucceed(m.query->closestPointOnPoly(polys[npolys - 1], e, closest, nullptr)))
            dtVcopy(e, closest);
    }
    float corners[kMaxPathPolys * 3];
    int ncorners = 0;
    m.query->findStraightPath(s, e, polys, npolys, corners, nullptr, nullptr, &ncorners,
                              kMaxPathPolys);
    if (ncorners == 0) return false;
    path.corners.reserve(static_cast<std::size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

bool NavWorld::OnTileEdge(const float* p) const {
    const NavGrid& g = impl_->grid;
    if (!(g.tileWorld > 0)) return false;
    for (int axis : {0, 2}) {
        const float along = (p[axis] - g.origin[axis]) / g.tileWorld;
        if (std::abs(along - std::round(along)) * g.tileWorld < 1e-3f) return true;
    }
    return false;
}

int NavWorld::tileCount() const {
    const dtNavMesh* mesh = impl_->mesh.get();
    if (!mesh) return 0;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh->getTile(i); t && t->header) ++n;
    return n;
}

int NavWorld::polyCount() const {
    const dtNavMesh* mesh = impl_->mesh.get();
    if (!mesh) return 0;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

}  // namespace engine
