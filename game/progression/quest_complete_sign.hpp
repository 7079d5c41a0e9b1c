#pragma once
// QuestCompleteSign: the short "quest complete" sign on screen. It sits on an object of the
// interface that stays active while the quest window is hidden, and runs the sign's routine
// there: the text and the quest button's badge show, and 1.9 s later the text goes (the badge
// stays until the window is next closed with no reward waiting).
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace cafe {

class QuestCompleteSign : public engine::Behaviour {
  public:
    // The sign of the scene, set on creation.
    static QuestCompleteSign* Instance;

    void Awake() override;
    void OnDestroy() override;
    // The sign's text is hidden again whatever interrupted its routine.
    void OnDisable() override;

    // Starts ShowComplete; false when this host cannot run routines (switched off).
    bool Show(engine::Ref<engine::GameObject> text, engine::Ref<engine::GameObject> badge);
    // Shows `text` and `badge`, waits 1.2 s and 0.7 s more, hides `text`.
    engine::Routine ShowComplete(engine::Ref<engine::GameObject> text,
                                 engine::Ref<engine::GameObject> badge);

  private:
    engine::Ref<engine::GameObject> shown_;  // the text of the sign now showing
    int showing_ = 0;                        // signs running; the last one hides the text
};

}  // namespace cafe
