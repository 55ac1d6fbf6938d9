#pragma once
// The one lock of the public interface. The driver keeps one current level,
// one level sequence and one object per search thread (on the run control's
// two arenas), so every call of boxsolver/solve.h holds this lock for its
// whole run: an overlapping call waits instead of sharing them.

#include <mutex>

namespace api {

std::mutex& call_lock();

// The arenas for one call: mapped when the call starts unless they are mapped
// already (by the caller, or by a tool run in the same process), and unmapped
// when it ends only if this call mapped them, so that a library call keeps
// no memory of its own levels and takes none from its caller.
class CallArenas {
  public:
    explicit CallArenas(bool wanted);
    ~CallArenas();
    CallArenas(const CallArenas&) = delete;
    CallArenas& operator=(const CallArenas&) = delete;
    bool ready() const { return ready_; }

  private:
    bool ready_ = false;
    bool mapped_here_ = false;
};

}  // namespace api
