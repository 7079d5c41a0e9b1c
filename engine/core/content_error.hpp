#pragma once
// An error in content (a scene, a template, a script's value): the message names where it
// happened, "file: object 'id': field 'name': what".
#include <stdexcept>

namespace engine {

class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
