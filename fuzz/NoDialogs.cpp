// The parsers under fuzzing never talk to the teacher: reaching a dialog is itself a finding.
#include "PlatformServices.h"

#include <cstdio>
#include <cstdlib>

PlatformServices& PlatformServices::current()
{
    std::fprintf(stderr, "ORACLE FAILED: a parser asked for a dialog\n");
    std::abort();
}
