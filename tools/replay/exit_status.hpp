// A child process's wait status as a shell reports it: its exit status, or
// 128 plus the number of the signal that ended it. For the tests and the
// benchmarks, which start the game and the replay tool as processes.
#pragma once

#include <sys/wait.h>

inline int exitStatusOf(int waitStatus) {
    if (waitStatus == -1) return -1;
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}
