#include "PlatformServices.h"

namespace {
PlatformServices* g_current = nullptr;
}

// Defined by the Qt implementation (QtPlatformServices.cpp).
PlatformServices& qtPlatformServices();

PlatformServices& PlatformServices::current()
{
    return g_current ? *g_current : qtPlatformServices();
}

void PlatformServices::setCurrent(PlatformServices* services)
{
    g_current = services;
}
