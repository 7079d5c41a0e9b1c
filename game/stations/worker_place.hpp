#pragma once
// WorkerPlace: a worker post, a plain building whose purchase shows its worker panels (the
// hiring rows of the workers who work there).
#include "game/stations/building.hpp"

namespace cafe {

class WorkerPlace : public Building {};

}  // namespace cafe
