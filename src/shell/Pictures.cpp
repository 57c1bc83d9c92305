/*
 * Hands out the program's pictures from Qt resources, each loaded on first use and kept in a
 * PictureCache. The first picture access registers the resources and schedules release for
 * shutdown; loadCount sums the load attempts of all caches.
 */
#include "Pictures.h"

#include <QCoreApplication>
#include <array>

static void initPictureResources() {
    // Resources of a static library are only registered when asked for.
    Q_INIT_RESOURCE(pictures);
}

namespace {

enum PictureId {
    Raster,
    AboutBg,
    ActionIcon,
    CloseLock,
    OpenLock,
    UebernehmenIcon,
    KvIcon,
    Schriftzug,
    Count
};

// Entries follow PictureId order; a picture added to the enum needs its path at the same position
// here.
std::array<PictureCache, Count>& caches() {
    static std::array<PictureCache, Count> all{
        PictureCache(QStringLiteral(":/pictures/RasterKopfnotenformular1.png")),
        PictureCache(QStringLiteral(":/pictures/about_bg_vtz.png")),
        PictureCache(QStringLiteral(":/pictures/Action.png")),
        PictureCache(QStringLiteral(":/pictures/closeLock.png")),
        PictureCache(QStringLiteral(":/pictures/openlock.png")),
        PictureCache(QStringLiteral(":/pictures/uebernhmenicon.png")),
        PictureCache(QStringLiteral(":/pictures/kvicon.png")),
        PictureCache(QStringLiteral(":/pictures/KvSchriftzug.png")),
    };
    return all;
}

const QPixmap& picture(PictureId id) {
    // Runs once, on the first access to any picture; qAddPostRoutine makes QCoreApplication's
    // destructor call release.
    static const bool ready = [] {
        initPictureResources();
        qAddPostRoutine(&Pictures::release);
        return true;
    }();
    Q_UNUSED(ready);
    return caches()[id].get();
}

} // namespace

const QPixmap& PictureCache::get() {
    // A path that fails to load leaves the pixmap null, so each later call tries again and counts
    // one more load.
    if (m_pixmap.isNull()) {
        ++m_loads;
        m_pixmap.load(m_path);
    }
    return m_pixmap;
}

const QPixmap& Pictures::RasterKopfnotenformular1() {
    return picture(Raster);
}
const QPixmap& Pictures::about_bg_vtz() {
    return picture(AboutBg);
}
const QPixmap& Pictures::Action() {
    return picture(ActionIcon);
}
const QPixmap& Pictures::closeLock() {
    return picture(CloseLock);
}
const QPixmap& Pictures::openlock() {
    return picture(OpenLock);
}
const QPixmap& Pictures::uebernhmenicon() {
    return picture(UebernehmenIcon);
}
const QPixmap& Pictures::kvicon() {
    return picture(KvIcon);
}
const QPixmap& Pictures::KvSchriftzug() {
    return picture(Schriftzug);
}

int Pictures::loadCount() {
    int total = 0;
    for (const PictureCache& cache : caches())
        total += cache.loads();
    return total;
}

void Pictures::release() {
    for (PictureCache& cache : caches())
        cache.release();
}
