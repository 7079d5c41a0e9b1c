// NavWorld in the web build: the same walkable area, built and queried by Recast/Detour of the
// npm package through the bridge (nav_bridge.hpp). The floors' tops are rasterized into a tile
// cache; static and run-time obstacles are both carved as tile-cache obstacles (grown by the
// agent radius, reaching an agent height under their bottom), cut into pieces no wider than a
// tile as Detour carves at most 8 tiles per obstacle. A changed scene is built anew.
#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <map>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/nav/navworld.hpp"
#include "engine/nav/web/nav_bridge.hpp"

namespace engine {

namespace {

// Passed to the module as the last value of cfg. Each layer is one walkable storey of a tile, so
// floors above one another can share the same spot on the plan.
constexpr int kLayersPerTile = 4;
// The most corners one path query can return. CalculatePath keeps three floats for each on the
// stack, 768 in all.
constexpr int kMaxCorners = 256;

// The meaning of the fields depends on kind. A box has its centre in x, y, z and half extents in
// hx, hy, hz. A cylinder has the height of its bottom in y, its radius in hx and its full height
// in hy, and leaves hz and yaw at 0.
struct Piece {
    int kind = 0;  // 0 box, 1 cylinder
    float x = 0, y = 0, z = 0, hx = 0, hy = 0, hz = 0, yaw = 0;
};

// Returns the first problem found, or an empty string when a build may go ahead. Obstacles are not
// looked at here: PiecesOf yields nothing for one whose position is not finite.
std::string Validate(const NavBuildInput& input, const NavBuildSettings& s) {
    // The tests are written as negated comparisons so that NaN fails them too: any comparison with
    // NaN is false.
    if (!(s.cellSize > 0.005f) || !(s.cellHeight > 0.005f))
        return "the cell size and cell height must be above 0.005 m";
    if (!(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.maxClimb >= 0))
        return "the agent radius and climb must not be negative and its height must be above 0";
    if (s.tileSize < 8) return "the tile size must be at least 8 cells";
    // Recast's border around each tile, as the desktop build counts it.
    const int border = static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
    // The tile cache stores a layer's width and height in bytes. With a radius of 0.5 m and cells
    // of 0.25 m the border is 2 + 3 = 5 cells a side, so the tile size may go up to 245.
    if (s.tileSize + 2 * border > 255)
        return "a tile with its border must be at most 255 cells: lower the tile size or the agent "
               "radius";
    if (input.floors.empty()) return "there is no walkable floor";
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const NavShape& f : input.floors) {
        if (f.kind != NavShapeKind::Box) return "a floor must be a box";
        if (!std::isfinite(f.center.x) || !std::isfinite(f.center.y) ||
            !std::isfinite(f.center.z) || !std::isfinite(f.size.x) || !std::isfinite(f.size.z) ||
            !std::isfinite(f.yaw))
            return "a floor has a position or size that is not a number";
        // The turned corners are measured rather than the size, so a floor with a yaw counts with
        // the whole rectangle it spans along the axes.
        Vector3 c[4];
        f.Footprint(c);
        for (const Vector3& v : c) {
            lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
            lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
        }
    }
    // Counted in double, so that a huge span cannot overflow an integer before it is refused.
    // Tiles of 48 cells of 0.25 m are 12 m wide; floors spanning 100 by 50 m then need 9 * 5 = 45
    // of them.
    const double tileWorld = static_cast<double>(s.tileSize) * s.cellSize;
    const double tiles =
        std::ceil((hi[0] - lo[0]) / tileWorld) * std::ceil((hi[1] - lo[1]) / tileWorld);
    if (tiles > 16384)
        return "the floors span more than 16384 tiles: raise the cell size or the tile size";
    return {};
}

// The carved pieces of an obstacle, as the desktop build carves them.
std::vector<Piece> PiecesOf(const NavShape& shape, const NavBuildSettings& s) {
    std::vector<Piece> pieces;
    // Lowering the bottom by the agent height closes the floor under anything too low to walk
    // beneath. For an agent 2 m tall, a shelf 1.5 m up is carved from -0.5 m and blocks a floor at
    // 0; one 2.5 m up is carved from 0.5 m and leaves it open.
    const float bottom = shape.bottom() - s.agentHeight, top = shape.top();
    // An empty list means there is nothing to carve, and AddObstacle answers 0 for it.
    if (!std::isfinite(bottom) || !std::isfinite(top) || !std::isfinite(shape.center.x) ||
        !std::isfinite(shape.center.z) || top < bottom)
        return pieces;
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    if (shape.kind == NavShapeKind::Cylinder) {
        Piece p;
        p.kind = 1;
        p.x = shape.center.x;
        p.y = bottom;
        p.z = shape.center.z;
        p.hx = std::abs(shape.radius) + s.agentRadius;
        p.hy = top - bottom;
        pieces.push_back(p);
        return pieces;
    }
    // The angle past the last quarter turn, in degrees. Both ends of the range are tested because
    // rounding can leave a quarter turn slightly short: 89.995 counts as aligned just as 0.005
    // does.
    const float quarter = std::fmod(std::abs(shape.yaw), 90.0f);
    const bool aligned = quarter < 0.01f || quarter > 89.99f;
    float hx = 0.5f * std::abs(shape.size.x) + s.agentRadius;
    float hz = 0.5f * std::abs(shape.size.z) + s.agentRadius;
    float yawRad = glm::radians(shape.yaw);
    if (aligned) {
        // An odd number of quarter turns lays the box's width along the other axis: 270 degrees is
        // 3 turns and swaps, 180 is 2 and does not. The yaw can then be exactly 0.
        if (std::lround(std::abs(shape.yaw) / 90.0f) % 2 == 1) std::swap(hx, hz);
        yawRad = 0;
    }
    // A turned square spans up to 1.414 times its side along the axes, so turned pieces are cut
    // smaller: with tiles of 12 m, at most about 8.45 m a side.
    const float maxPiece = aligned ? tileWorld : tileWorld / 1.42f;
    // At least one piece, even when the size and the agent radius are both 0.
    const int nx = std::max(1, static_cast<int>(std::ceil(2 * hx / maxPiece)));
    const int nz = std::max(1, static_cast<int>(std::ceil(2 * hz / maxPiece)));
    const float px = hx / static_cast<float>(nx), pz = hz / static_cast<float>(nz);
    const float c = std::cos(yawRad), sn = std::sin(yawRad);
    for (int ix = 0; ix < nx; ++ix)
        for (int iz = 0; iz < nz; ++iz) {
            // The centre of this piece measured from the box's own centre. An aligned box with hx
            // 10.5 on 12 m tiles is cut in two with px 5.25, giving centres at -5.25 and 5.25, so
            // the pieces meet without gap or overlap.
            const float lx = -hx + px * (2.0f * static_cast<float>(ix) + 1.0f);
            const float lz = -hz + pz * (2.0f * static_cast<float>(iz) + 1.0f);
            Piece p;
            // Turns the offset about the vertical axis: at a yaw of 90 degrees an offset along +x
            // ends up along -z. The piece gets the same yaw, so the pieces together keep the
            // outline of the whole box.
            p.x = shape.center.x + lx * c + lz * sn;
            p.y = 0.5f * (bottom + top);
            p.z = shape.center.z - lx * sn + lz * c;
            p.hx = px;
            p.hy = 0.5f * (top - bottom);
            p.hz = pz;
            p.yaw = yawRad;
            pieces.push_back(p);
        }
    return pieces;
}

}  // namespace

// The mesh itself lives in the module; `world` is its number there, and 0 means that nothing is
// built. Every query and obstacle call checks it first.
struct NavWorld::Impl {
    int world = 0;
    NavBuildSettings settings;
    NavBuildInput input;
    std::string error;
    int rebuiltTiles = 0;
    unsigned version = 0;
    unsigned generation = 0;
    // Set when a run-time obstacle is added or removed, and cleared by Update once the change is
    // carved.
    bool pending = false;
    // Run-time obstacles only, each with the module's handles of all its pieces. Static ones are
    // not recorded, so they are neither counted nor removable.
    std::map<ObstacleId, std::vector<int>> obstacles;
    ObstacleId nextObstacle = 1;

    // The handles belong to the world being freed, so they are dropped with it. A second call does
    // nothing, as `world` is 0 by then.
    void Free() {
        if (world) cafe_nav_free(world);
        world = 0;
        obstacles.clear();
    }
    // Asks for every piece of the shape and returns the handles of those accepted; a piece refused
    // twice is left out. It reads `settings` and `world`, so both must be set before it is called.
    std::vector<int> Carve(const NavShape& shape) {
        std::vector<int> handles;
        for (const Piece& p : PiecesOf(shape, settings)) {
            const int h =
                cafe_nav_add_obstacle(world, p.kind, p.x, p.y, p.z, p.hx, p.hy, p.hz, p.yaw);
            if (!h) {
                // The tile cache queues a limited number of requests: carve, then try again.
                cafe_nav_update(world);
                const int again =
                    cafe_nav_add_obstacle(world, p.kind, p.x, p.y, p.z, p.hx, p.hy, p.hz, p.yaw);
                if (again) handles.push_back(again);
                continue;
            }
            handles.push_back(h);
        }
        return handles;
    }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
// Destroying Impl would not release the world, which the module holds under a plain number.
NavWorld::~NavWorld() { impl_->Free(); }

// The old world goes first, whatever comes of the new one. Both counters therefore rise even when
// the build fails: references into the old mesh are stale either way.
bool NavWorld::Build(const NavBuildInput& input, const NavBuildSettings& settings) {
    Impl& m = *impl_;
    Clear();
    m.settings = settings;
    m.input = input;
    ++m.generation;
    ++m.version;
    if (std::string problem = Validate(input, settings); !problem.empty()) {
        m.error = problem;
        return false;
    }
    if (!cafe_nav_ready()) {
        m.error = "the navigation module of the page did not load";
        return false;
    }
    // The floors' tops, both ways round: the side that faces up is the walkable one.
    std::vector<float> positions;
    std::vector<int> indices;
    for (const NavShape& f : input.floors) {
        Vector3 c[4];
        f.Footprint(c);
        // The index of this floor's first corner, four to a floor: the third floor starts at 8.
        // The quad is split along the diagonal from corner 0 to corner 2.
        const int base = static_cast<int>(positions.size() / 3);
        for (const Vector3& v : c) positions.insert(positions.end(), {v.x, f.top(), v.z});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // The grid as the desktop build lays it: heights are kept in whole cells, rounded up, so
    // its bottom lies a hair under a whole number of cells below the lowest floor, which keeps
    // that floor's top (the usual cafe floor) exact rather than a cell higher.
    float bounds[6] = {positions[0], 0, positions[2], positions[0], 0, positions[2]};
    for (std::size_t i = 0; i < positions.size(); i += 3) {
        bounds[0] = std::min(bounds[0], positions[i]);
        bounds[2] = std::min(bounds[2], positions[i + 2]);
        bounds[3] = std::max(bounds[3], positions[i]);
        bounds[5] = std::max(bounds[5], positions[i + 2]);
    }
    // Validate has refused an empty list, so front() exists here, as positions[0] does above.
    float lowest = input.floors.front().bottom(), highest = input.floors.front().top();
    for (const NavShape& f : input.floors) {
        lowest = std::min(lowest, f.bottom());
        highest = std::max(highest, f.top());
    }
    // With the lowest floor's bottom at 0 and cells of 0.2 m the grid starts at -1.99999. Height 0
    // is then 9.99995 cells up and rounds up to 10; a rounding error just above 10 would have made
    // it 11.
    bounds[1] = lowest - 10.0f * settings.cellHeight + 1e-5f;
    bounds[4] = highest + settings.agentHeight + 1.0f;
    // The module's limit counts pieces, not shapes, so the statics get room of their own on top of
    // maxObstacles. A run-time obstacle cut in four takes four of the places.
    int statics = 0;
    for (const NavShape& o : input.obstacles)
        statics += static_cast<int>(PiecesOf(o, settings).size());
    const float cfg[8] = {settings.cellSize,
                          settings.cellHeight,
                          settings.agentRadius,
                          settings.agentHeight,
                          settings.maxClimb,
                          static_cast<float>(settings.tileSize),
                          static_cast<float>(settings.maxObstacles + statics),
                          static_cast<float>(kLayersPerTile)};
    m.world = cafe_nav_build(positions.data(), static_cast<int>(positions.size() / 3),
                             indices.data(), static_cast<int>(indices.size() / 3), cfg, bounds);
    if (!m.world) {
        char text[512] = {};
        cafe_nav_error(text, sizeof(text));
        m.error = text;
        return false;
    }
    // The handles are let go: static obstacles stay until the world is freed. They are carved
    // directly rather than through Update, as the version has already been raised for this mesh.
    for (const NavShape& o : input.obstacles) m.Carve(o);
    if (!cafe_nav_update(m.world)) Log::Line("navigation: static obstacles could not be carved");
    m.rebuiltTiles = tileCount();
    return true;
}

// Either nothing changed, and the mesh, its run-time obstacles and both counters stay, or
// everything is built again. Build drops the run-time obstacles, and a changed generation() tells
// callers so. After a failed build `world` is 0, so the same input is tried again.
bool NavWorld::Rebuild(const NavBuildInput& input, const NavBuildSettings& settings) {
    Impl& m = *impl_;
    if (m.world && settings == m.settings && input.floors == m.input.floors &&
        input.obstacles == m.input.obstacles) {
        m.rebuiltTiles = 0;
        return true;
    }
    return Build(input, settings);
}

// The web's module builds the whole mesh at once: a rebuild is never left waiting.
bool NavWorld::BeginRebuild(const NavBuildInput& input, const NavBuildSettings& settings) {
    return Rebuild(input, settings);
}
bool NavWorld::StepRebuild(int) {
    impl_->rebuiltTiles = 0;
    return false;
}
int NavWorld::waitingTiles() const { return 0; }

int NavWorld::rebuiltTiles() const { return impl_->rebuiltTiles; }

// The settings, the input, both counters and the next obstacle id are kept. Ids go on counting
// across builds, so an old id does not soon name a new obstacle.
void NavWorld::Clear() {
    Impl& m = *impl_;
    m.Free();
    m.error.clear();
    m.rebuiltTiles = 0;
    m.pending = false;
}

bool NavWorld::built() const { return impl_->world != 0; }
const std::string& NavWorld::error() const { return impl_->error; }
const NavBuildSettings& NavWorld::settings() const { return impl_->settings; }

// The pieces are requested here, but the change is reported by the next Update, which raises the
// version.
NavWorld::ObstacleId NavWorld::AddObstacle(const NavShape& shape) {
    Impl& m = *impl_;
    if (!m.world) return 0;
    std::vector<int> handles = m.Carve(shape);
    if (handles.empty()) {
        Log::Line("navigation: an obstacle could not be added");
        return 0;
    }
    const ObstacleId id = m.nextObstacle++;
    // 0 is the answer for failure, so the counter skips it when it wraps.
    if (m.nextObstacle == 0) m.nextObstacle = 1;
    m.obstacles[id] = std::move(handles);
    m.pending = true;
    return id;
}

// An unknown or already removed id is ignored. All the pieces have to go, or part of the obstacle
// would stay carved.
void NavWorld::RemoveObstacle(ObstacleId id) {
    Impl& m = *impl_;
    auto it = m.obstacles.find(id);
    if (it == m.obstacles.end() || !m.world) return;
    for (int h : it->second) cafe_nav_remove_obstacle(m.world, h);
    m.obstacles.erase(it);
    m.pending = true;
}

int NavWorld::obstacleCount() const { return static_cast<int>(impl_->obstacles.size()); }

// Any number of additions and removals since the last call raise the version once, so path owners
// need to react only once.
bool NavWorld::Update() {
    Impl& m = *impl_;
    if (!m.pending || !m.world) return false;
    cafe_nav_update(m.world);
    m.pending = false;
    ++m.version;
    return true;
}

unsigned NavWorld::version() const { return impl_->version; }
unsigned NavWorld::generation() const { return impl_->generation; }

// The browser's build runs in the package's module and keeps no cache folder: every build is
// made whole.
void NavWorld::KeepBuilds(NavBuildCache) {}
bool NavWorld::builtFromCache() const { return false; }
int NavWorld::tilesReadFromCache() const { return 0; }

// Reference 0 means no polygon lies within the box; `point` and `ref` are then left as they were.
bool NavWorld::FindNearest(Vector3 p, Vector3 e, Vector3& point, NavPolyRef* ref) {
    Impl& m = *impl_;
    if (!m.world) return false;
    float out[3];
    const unsigned r = cafe_nav_nearest(m.world, p.x, p.y, p.z, e.x, e.y, e.z, out);
    if (!r) return false;
    point = {out[0], out[1], out[2]};
    if (ref) *ref = r;
    return true;
}

bool NavWorld::FindNearestAnywhere(Vector3 p, Vector3& point, NavPolyRef* ref) {
    // Small boxes come first, as a search costs more the more tiles it covers. The half height is
    // at least 4 m, so the first box reaches 2 m sideways but 4 m up and down.
    for (float e : {2.0f, 8.0f, 32.0f, 128.0f, 512.0f})
        if (FindNearest(p, {e, std::max(e, 4.0f), e}, point, ref)) return true;
    return false;
}

bool NavWorld::SamplePosition(Vector3 p, float maxDistance, Vector3& point) {
    // Refuses NaN as well as negative distances.
    if (!(maxDistance >= 0)) return false;
    Vector3 found;
    if (!FindNearest(p, {maxDistance, maxDistance, maxDistance}, found)) return false;
    // The box reaches further at its corners than the distance allows: with 2 m, up to about 3.46
    // m.
    if (Magnitude(found - p) > maxDistance) return false;
    point = found;
    return true;
}

Vector3 NavWorld::pathEndExtents() const {
    const float side = impl_->settings.agentRadius + 0.1f;
    return {side, 2.0f, side};
}

// Both ends are first moved onto the mesh, and the path runs between those points. It is cleared
// before anything can fail, so a false return leaves no old corners in it.
bool NavWorld::CalculatePath(Vector3 from, Vector3 to, NavPath& path) {
    path.Clear();
    Impl& m = *impl_;
    if (!m.world) return false;
    const Vector3 e = pathEndExtents();
    Vector3 start, end;
    if (!FindNearest(from, e, start) || !FindNearest(to, e, end)) return false;
    float corners[kMaxCorners * 3];
    const int n = cafe_nav_path(m.world, start.x, start.y, start.z, end.x, end.y, end.z, e.x, e.y,
                                e.z, corners, kMaxCorners);
    if (n <= 0) return false;
    path.corners.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    // A path that stops short of the end is the way to the reachable point nearest to it.
    const Vector3 last = path.corners.back();
    // Measured on the floor plan only, so a difference in height alone does not make a path
    // Partial. Ending 3 mm from the moved end is Complete, 2 cm is Partial.
    const float gap = Magnitude(Vector3(last.x - end.x, 0, last.z - end.z));
    path.status = gap > 0.01f ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

bool NavWorld::OnTileEdge(const float*) const { return false; }

int NavWorld::tileCount() const {
    int counts[2] = {0, 0};
    if (impl_->world) cafe_nav_counts(impl_->world, counts);
    return counts[0];
}

int NavWorld::polyCount() const {
    int counts[2] = {0, 0};
    if (impl_->world) cafe_nav_counts(impl_->world, counts);
    return counts[1];
}

// Null here even once built. The web mover and planner work through FindNearest,
// FindNearestAnywhere and CalculatePath instead.
dtNavMesh* NavWorld::mesh() { return nullptr; }
dtNavMeshQuery* NavWorld::query() { return nullptr; }
const dtQueryFilter* NavWorld::filter() const { return nullptr; }

}  // namespace engine
