// Looking components up by class: the first component that is a T, whether it is exactly a T
// or a class made from one, and null when none is.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/engine.hpp"

using namespace engine;

namespace {
class Station : public Behaviour {};
class Oven : public Station {};
class Stamp final : public Behaviour {};
struct Priced {
    virtual ~Priced() = default;
};
class Shelf : public Behaviour, public Priced {};
}  // namespace

TEST(ComponentLookupTest, FindsTheFirstComponentThatIsTheClassAskedFor) {
    Engine engine;
    Scene& s = engine.scene();
    GameObject& object = s.Create("station");
    Oven& oven = object.AddComponent<Oven>();
    Station& station = object.AddComponent<Station>();
    Shelf& shelf = object.AddComponent<Shelf>();

    // The oven comes first and is a station: it is the answer, not the exact station after it.
    EXPECT_EQ(&oven, object.GetComponent<Station>());
    EXPECT_EQ(&oven, object.GetComponent<Oven>());
    EXPECT_EQ(&shelf, object.GetComponent<Shelf>());
    EXPECT_EQ(&shelf, object.GetComponent<Priced>()) << "an interface beside the component";
    EXPECT_EQ(nullptr, object.GetComponent<Stamp>());
    EXPECT_EQ(2u, object.GetComponents<Station>().size());

    GameObject& other = s.Create("counter");
    Station& plain = other.AddComponent<Station>();
    Oven& later = other.AddComponent<Oven>();
    Stamp& stamp = other.AddComponent<Stamp>();
    EXPECT_EQ(&plain, other.GetComponent<Station>());
    EXPECT_EQ(&later, other.GetComponent<Oven>());
    EXPECT_EQ(&stamp, other.GetComponent<Stamp>());
    EXPECT_EQ(nullptr, other.GetComponent<Shelf>());
    (void)station;
}

namespace {
// Many classes, more than a lookup remembers at once, so that what it remembers of one class
// is pushed out by others and must never be taken for another's.
template <int N>
class Tray : public Station {};
template <int N>
class Crate final : public Behaviour {};

template <int... N>
void AddAll(GameObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Tray<N>>(), ...);
    (o.AddComponent<Crate<N>>(), ...);
}

template <int... N>
std::vector<bool> FoundAll(GameObject& o, std::integer_sequence<int, N...>) {
    std::vector<bool> found;
    ((found.push_back(o.GetComponent<Tray<N>>() != nullptr),
      found.push_back(o.GetComponent<Crate<N>>() != nullptr)),
     ...);
    return found;
}
}  // namespace

TEST(ComponentLookupTest, AnswersStayRightAcrossManyClassesAskedInTurn) {
    Engine engine;
    Scene& s = engine.scene();
    constexpr auto kinds = std::make_integer_sequence<int, 24>();
    GameObject& full = s.Create("full");
    AddAll(full, kinds);
    GameObject& empty = s.Create("empty");
    empty.AddComponent<Stamp>();
    GameObject& ovens = s.Create("ovens");
    Oven& oven = ovens.AddComponent<Oven>();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(std::vector<bool>(48, true), FoundAll(full, kinds));
        EXPECT_EQ(std::vector<bool>(48, false), FoundAll(empty, kinds));
        EXPECT_EQ(std::vector<bool>(48, false), FoundAll(ovens, kinds));
        EXPECT_EQ(24u, full.GetComponents<Station>().size()) << "every tray is a station";
        EXPECT_EQ(&oven, ovens.GetComponent<Station>());
        EXPECT_EQ(nullptr, full.GetComponent<Oven>());
        EXPECT_EQ(nullptr, ovens.GetComponent<Priced>());
        EXPECT_EQ(24u, s.FindObjectsOfType<Station>().size() - 1);
    }
    // The class of the component decides, not where it sits: the same class on another object.
    GameObject& late = s.Create("late");
    Crate<5>& crate = late.AddComponent<Crate<5>>();
    EXPECT_EQ(&crate, late.GetComponent<Crate<5>>());
    EXPECT_EQ(nullptr, late.GetComponent<Crate<6>>());
}
