/*
 * Keeps the process-wide services object: one installed with setCurrent is used, otherwise the Qt
 * implementation. The shell windows live in a static built on first use.
 */
#include "PlatformServices.h"

namespace {
// Not owned here; setCurrent(nullptr) falls back to the Qt services.
PlatformServices* g_current = nullptr;

PlatformServices::ShellWindows& shellWindowsStorage()
{
    static PlatformServices::ShellWindows windows;
    return windows;
}
} // namespace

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

void PlatformServices::setShellWindows(ShellWindows windows)
{
    shellWindowsStorage() = std::move(windows);
}

const PlatformServices::ShellWindows& PlatformServices::shellWindows()
{
    return shellWindowsStorage();
}

QString PlatformServices::chooseSaveFileIn(const QString& title, const QString& suggestedName,
                                           const QStringList& filters, const QString& folder,
                                           const QString& defaultSuffix)
{
    // This base version passes only the title, name and filters on.
    Q_UNUSED(folder)
    Q_UNUSED(defaultSuffix)
    return chooseSaveFile(title, suggestedName, filters);
}
