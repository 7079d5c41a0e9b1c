// The main of every test executable: a routine that ends with an error fails the test that
// was running. Console lines are quiet in most tests, so without this a throwing routine
// would pass unnoticed. A test that means a routine to fail says so (routine_errors.hpp).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/routine.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::SetRoutineErrorHandler([](const std::string& what) { ADD_FAILURE() << what; });
    return RUN_ALL_TESTS();
}
