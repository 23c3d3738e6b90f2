// The test program's own operator new counts every allocation, so that a
// test can say a piece of work allocated nothing.
#pragma once

namespace desktop::test {

// Allocations through operator new since the program started.
long allocations();

}  // namespace desktop::test
