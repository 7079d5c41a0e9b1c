#pragma once
// `cafe keys`: the saved state, key by key, with each key's type, value and owner. The game
// names the owners: it hands its catalogue to SetKeyOwner (app/game_hooks.cpp), and until
// something does, every owner reads "".
#include <string>

#include "app/session.hpp"

namespace cafe::app {

using KeyOwnerFn = std::string (*)(const std::string& key);
void SetKeyOwner(KeyOwnerFn owner);
std::string KeyOwner(const std::string& key);

int RunKeysCommand(const StoreOptions& options);

}  // namespace cafe::app
