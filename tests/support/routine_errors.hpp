#pragma once
// A test that means a routine to end with an error says so with this guard: while it lives,
// such errors are collected here instead of failing the test, and at least one must come.
//
//   ExpectRoutineErrors expected;
//   engine.Frame();
//   EXPECT_NE(expected.errors()[0].find("no oven"), std::string::npos);
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/routine.hpp"

namespace cafe_test {

class ExpectRoutineErrors {
  public:
    ExpectRoutineErrors() {
        previous_ = engine::SetRoutineErrorHandler(
            [this](const std::string& what) { errors_.push_back(what); });
    }
    ~ExpectRoutineErrors() {
        engine::SetRoutineErrorHandler(std::move(previous_));
        EXPECT_FALSE(errors_.empty()) << "a routine was expected to end with an error";
    }
    ExpectRoutineErrors(const ExpectRoutineErrors&) = delete;
    ExpectRoutineErrors& operator=(const ExpectRoutineErrors&) = delete;

    const std::vector<std::string>& errors() const { return errors_; }

  private:
    std::vector<std::string> errors_;
    engine::RoutineErrorHandler previous_;
};

}  // namespace cafe_test
