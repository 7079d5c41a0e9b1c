/*
 * Points at a borrowed store, or at one memory store whose values survive switching away and back.
 */
#include "engine/store/prefs.hpp"

#include "engine/store/memory_store.hpp"

namespace engine {

namespace {
Store* used = nullptr;

Store& ProcessStore() {
    static MemoryStore store;
    return store;
}
}  // namespace

void Prefs::Use(Store* store) { used = store; }

Store& Prefs::Current() { return used ? *used : ProcessStore(); }

}  // namespace engine
