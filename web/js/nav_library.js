// The navigation bridge: Recast/Detour of the npm package @recast-navigation (a wasm module
// of its own, loaded by nav_pre.js before main) driven from engine/nav's web backend. Points go
// across as plain floats in this module's memory; the other module's objects stay on its side,
// named here by small numbers.
mergeInto(LibraryManager.library, {
  $CafeNav: {
    worlds: {},
    nextWorld: 1,
    error: '',
    v3: function (x, y, z) { return { x: x, y: y, z: z }; },
  },

  cafe_nav_ready__deps: ['$CafeNav'],
  cafe_nav_ready: function () { return Module.cafeRecast ? 1 : 0; },

  // cfg: cell size, cell height, agent radius, agent height, max climb, tile size (cells),
  // max obstacles, layers per tile.
  cafe_nav_build__deps: ['$CafeNav'],
  cafe_nav_build: function (posPtr, nVerts, idxPtr, nTris, cfgPtr) {
    var R = Module.cafeRecast;
    if (!R) { CafeNav.error = 'the navigation module did not load'; return 0; }
    var cfg = HEAPF32.subarray(cfgPtr >> 2, (cfgPtr >> 2) + 8);
    var positions = Array.from(HEAPF32.subarray(posPtr >> 2, (posPtr >> 2) + nVerts * 3));
    var indices = Array.from(HEAP32.subarray(idxPtr >> 2, (idxPtr >> 2) + nTris * 3));
    var result;
    try {
      result = R.generators.generateTileCache(positions, indices, {
        cs: cfg[0], ch: cfg[1],
        walkableRadius: Math.ceil(cfg[2] / cfg[0]),
        walkableHeight: Math.ceil(cfg[3] / cfg[1]),
        walkableClimb: Math.floor(cfg[4] / cfg[1]),
        walkableSlopeAngle: 45,
        tileSize: cfg[5] | 0,
        maxObstacles: cfg[6] | 0,
        expectedLayersPerTile: cfg[7] | 0,
      });
    } catch (e) {
      CafeNav.error = 'the mesh could not be built: ' + e;
      return 0;
    }
    if (!result.success) {
      CafeNav.error = 'the mesh could not be built: ' + (result.error || 'no reason given');
      return 0;
    }
    var id = CafeNav.nextWorld++;
    CafeNav.worlds[id] = {
      mesh: result.navMesh,
      cache: result.tileCache,
      query: new R.core.NavMeshQuery(result.navMesh, { maxNodes: 4096 }),
      obstacles: {},
      nextObstacle: 1,
    };
    return id;
  },

  cafe_nav_error__deps: ['$CafeNav'],
  cafe_nav_error: function (buf, size) { stringToUTF8(CafeNav.error, buf, size); },

  cafe_nav_free__deps: ['$CafeNav'],
  cafe_nav_free: function (id) {
    var w = CafeNav.worlds[id];
    if (!w) return;
    w.query.destroy();
    w.cache.destroy();
    w.mesh.destroy();
    delete CafeNav.worlds[id];
  },

  // kind 0: a box (center, half extents, yaw in radians); 1: a cylinder (bottom centre,
  // radius in hx, height in hy). 0 when the tile cache is full.
  cafe_nav_add_obstacle__deps: ['$CafeNav'],
  cafe_nav_add_obstacle: function (id, kind, x, y, z, hx, hy, hz, yaw) {
    var w = CafeNav.worlds[id];
    if (!w) return 0;
    var r = kind === 0
      ? w.cache.addBoxObstacle(CafeNav.v3(x, y, z), CafeNav.v3(hx, hy, hz), yaw)
      : w.cache.addCylinderObstacle(CafeNav.v3(x, y, z), hx, hy);
    if (!r.success) return 0;
    var handle = w.nextObstacle++;
    w.obstacles[handle] = r.obstacle;
    return handle;
  },

  cafe_nav_remove_obstacle__deps: ['$CafeNav'],
  cafe_nav_remove_obstacle: function (id, handle) {
    var w = CafeNav.worlds[id];
    if (!w || !w.obstacles[handle]) return;
    w.cache.removeObstacle(w.obstacles[handle]);
    delete w.obstacles[handle];
  },

  // Carves every queued obstacle change in. 0 when the tile cache failed.
  cafe_nav_update__deps: ['$CafeNav'],
  cafe_nav_update: function (id) {
    var w = CafeNav.worlds[id];
    if (!w) return 0;
    for (var i = 0; i < 100000; ++i) {
      var r = w.cache.update(w.mesh);
      if (!r.success) return 0;
      if (r.upToDate) return 1;
    }
    return 0;
  },

  // The polygon nearest to p within the half extents (0 for none); the point into out[3].
  cafe_nav_nearest__deps: ['$CafeNav'],
  cafe_nav_nearest: function (id, x, y, z, ex, ey, ez, out) {
    var w = CafeNav.worlds[id];
    if (!w) return 0;
    var r = w.query.findNearestPoly(CafeNav.v3(x, y, z), { halfExtents: CafeNav.v3(ex, ey, ez) });
    if (!r.success || !r.nearestRef) return 0;
    HEAPF32[out >> 2] = r.nearestPoint.x;
    HEAPF32[(out >> 2) + 1] = r.nearestPoint.y;
    HEAPF32[(out >> 2) + 2] = r.nearestPoint.z;
    return r.nearestRef;
  },

  // The corners of a path between two points each within the half extents of the mesh, into
  // out (x, y, z each, at most max); their count, or -1 when there is no path.
  cafe_nav_path__deps: ['$CafeNav'],
  cafe_nav_path: function (id, sx, sy, sz, tx, ty, tz, ex, ey, ez, out, max) {
    var w = CafeNav.worlds[id];
    if (!w) return -1;
    var r = w.query.computePath(CafeNav.v3(sx, sy, sz), CafeNav.v3(tx, ty, tz), {
      halfExtents: CafeNav.v3(ex, ey, ez), maxPathPolys: 1024, maxStraightPathPoints: max,
    });
    if (!r.success || !r.path.length) return -1;
    var n = Math.min(r.path.length, max);
    for (var i = 0; i < n; ++i) {
      HEAPF32[(out >> 2) + i * 3] = r.path[i].x;
      HEAPF32[(out >> 2) + i * 3 + 1] = r.path[i].y;
      HEAPF32[(out >> 2) + i * 3 + 2] = r.path[i].z;
    }
    return n;
  },

  cafe_nav_valid__deps: ['$CafeNav'],
  cafe_nav_valid: function (id, ref) {
    var w = CafeNav.worlds[id];
    return w && ref && w.mesh.isValidPolyRef(ref) ? 1 : 0;
  },

  // Tiles with a mesh and their polygons, into out[2].
  cafe_nav_counts__deps: ['$CafeNav'],
  cafe_nav_counts: function (id, out) {
    var w = CafeNav.worlds[id];
    var tiles = 0, polys = 0;
    if (w) {
      for (var i = 0, n = w.mesh.getMaxTiles(); i < n; ++i) {
        var header = w.mesh.getTile(i).header();
        if (header) { ++tiles; polys += header.polyCount(); }
      }
    }
    HEAP32[out >> 2] = tiles;
    HEAP32[(out >> 2) + 1] = polys;
  },
});
