// Preloaded (LD_PRELOAD) into a program to give it a slow disk, as a school's network home folder
// is: every fsync and fdatasync waits KV_SLOW_FSYNC_MS milliseconds (60 when unset) first.
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace {
long g_delayMs = 60;

[[gnu::constructor]] void readDelay()
{
    // Read once, before any thread runs: getenv beside a later setenv is not safe.
    if (const char* value = std::getenv("KV_SLOW_FSYNC_MS"))
        g_delayMs = std::atol(value);
}

void waitForTheDisk()
{
    timespec left{g_delayMs / 1000, (g_delayMs % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    waitForTheDisk();
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    waitForTheDisk();
    return real(fd);
}
