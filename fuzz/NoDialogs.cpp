// The parsers under fuzzing never talk to the teacher: reaching a dialog is itself a finding.
#include "PlatformServices.h"

#include <cstdio>
#include <cstdlib>

// In place of the Qt implementation, which needs widgets.
PlatformServices& qtPlatformServices()
{
    std::fprintf(stderr, "ORACLE FAILED: a parser asked for a dialog\n");
    std::abort();
}
