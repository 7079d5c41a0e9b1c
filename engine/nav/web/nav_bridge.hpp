#pragma once
// The web build's navigation: the functions of web/js/nav_library.js, which drive Recast and
// Detour of the npm package @recast-navigation (a wasm module of its own). Worlds and
// obstacles are numbers here; points cross as floats. Not for the native build.
extern "C" {
int cafe_nav_ready();
// cfg: cell size, cell height, agent radius, agent height, max climb, tile size, max obstacles,
// layers per tile. A world number, or 0 (cafe_nav_error says why).
int cafe_nav_build(const float* positions, int vertices, const int* indices, int triangles,
                   const float* cfg);
void cafe_nav_error(char* buffer, int size);
void cafe_nav_free(int world);
// kind 0: a box (centre, half extents, yaw in radians); 1: a cylinder (bottom centre, radius
// in hx, height in hy). 0 when it cannot be added.
int cafe_nav_add_obstacle(int world, int kind, float x, float y, float z, float hx, float hy,
                          float hz, float yaw);
void cafe_nav_remove_obstacle(int world, int obstacle);
int cafe_nav_update(int world);
unsigned cafe_nav_nearest(int world, float x, float y, float z, float ex, float ey, float ez,
                          float* out);
int cafe_nav_path(int world, float sx, float sy, float sz, float tx, float ty, float tz, float ex,
                  float ey, float ez, float* out, int max);
int cafe_nav_valid(int world, unsigned ref);
void cafe_nav_counts(int world, int* out);
}
