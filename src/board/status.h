#pragma once
// Status codes shared by the parser, the searches and the solve orchestration.
// Every parse, search and level result is one of these small integers.

namespace board {

enum SolveResult : int {
    STATUS_NO_LEVEL = 0,        // block of text is not a level
    STATUS_OK = 1,              // parsed; as a thread status word: running
    STATUS_STOPPED = 3,         // thread A stopped while the stop flag was set
    STATUS_TOO_LARGE = 4,       // wider or higher than MAX_SIDE
    STATUS_TOO_MANY_BOXES = 5,  // more than MAX_BOXES live boxes (thread B: 27 or more)
    STATUS_INVALID = 6,         // open level, or box and goal counts differ
    STATUS_UNSOLVABLE = 7,      // proved unsolvable
    STATUS_SOLVED = 8,          // solved
    STATUS_NO_SOLUTION = 9,     // nothing found
    STATUS_TIME_UP = 10,        // stopped by the stop flag or the deadline
    STATUS_REPLAY_FAILED = 11,  // a solution failed the replay check
};

}  // namespace board
