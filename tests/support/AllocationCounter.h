#pragma once
// Counts heap allocations made through operator new in this test binary, so that a test can show
// that a steady frame allocates nothing:
//   Testing::AllocationScope scope;  world.Step(dt);  EXPECT_EQ(scope.Count(), 0u);

#include <cstddef>

namespace Testing {

size_t AllocationCount();

class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    size_t Count() const { return AllocationCount() - start_; }

private:
    size_t start_;
};

}  // namespace Testing
