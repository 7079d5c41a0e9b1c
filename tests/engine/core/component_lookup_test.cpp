// Looking components up by class: the first component that is a T, whether it is exactly a T
// or a class made from one, and null when none is.
#include <gtest/gtest.h>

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
