#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A process id no process holds: a child's, once it has been reaped.
inline pid_t DeadProcessId()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}
