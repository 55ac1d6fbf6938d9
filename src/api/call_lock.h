#pragma once
// The one lock of the public interface. The searches, the level sequence and
// the solution builder keep their state in process-wide tables, so every call
// of boxsolver/solve.h holds this lock for its whole run: an overlapping call
// waits instead of sharing those tables.

#include <mutex>

namespace api {

std::mutex& call_lock();

}  // namespace api
