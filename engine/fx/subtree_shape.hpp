#pragma once
// SubtreeShape: the record of what a component lookup over an object and its children walked
// through, so that the lookup's answer can be kept while the record holds. It notes the objects
// in walking order (by instance id, never given twice), which of them are active, and for each
// the count of its components and the id of its last one. Components are only ever added at
// the end of an object's list, so a list that lost some and gained as many ends in a new one:
// when a new walk notes the same, the lookup finds the same components in the same order.
// Walking and comparing ids costs far less than the casts of a lookup.
#include <cstddef>
#include <vector>

namespace engine {

class GameObject;

class SubtreeShape {
  public:
    // Walks `root` and what lies below it, leaving out inactive parts as the lookups do, and
    // keeps what it found. True only when it found what the last walk found (never on the
    // first walk, nor after Forget). A null root is a subtree of its own.
    bool Unchanged(const GameObject* root);
    void Forget();

  private:
    void Walk(const GameObject& object);
    // Compares the mark with the record while they agree, and writes it down from there on.
    void Note(int mark) {
        if (same_ && at_ < marks_.size() && marks_[at_] == mark)
            ++at_;
        else
            Differs(mark);
    }
    void Differs(int mark);

    std::vector<int> marks_;
    std::size_t at_ = 0;
    bool same_ = true;
};

}  // namespace engine
