#pragma once
// Programmer errors only; bad data and runtime failures are logged and survived instead.
#include <cstdio>
#include <cstdlib>

#if RB_ENABLE_ASSERTS
#define RB_ASSERT(cond, msg)                                                                    \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, msg, \
                         #cond);                                                                \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
#else
#define RB_ASSERT(cond, msg) ((void)0)
#endif
