#pragma once
#include <QPixmap>
#include <QString>

// One picture of the program's resources, loaded on first use and kept. A picture that cannot be
// loaded gives a null pixmap and is tried again at the next call; nothing ends the program.
class PictureCache {
  public:
    explicit PictureCache(QString resourcePath) : m_path(std::move(resourcePath)) {}
    const QPixmap& get();
    void release() { m_pixmap = QPixmap(); }
    // How often the file was actually read (tests: a cached picture is read once).
    int loads() const { return m_loads; }

  private:
    QString m_path;
    QPixmap m_pixmap;
    int m_loads = 0;
};

// The program's eight pictures, one accessor each, named after the picture. Each returns the same
// pixmap on every call. The white of the icons is transparent in the files themselves.
class Pictures {
  public:
    static const QPixmap& RasterKopfnotenformular1();
    static const QPixmap& about_bg_vtz();
    static const QPixmap& Action();
    static const QPixmap& closeLock();
    static const QPixmap& openlock();
    static const QPixmap& uebernhmenicon();
    static const QPixmap& kvicon();
    static const QPixmap& KvSchriftzug();

    // Total number of picture files read so far.
    static int loadCount();
    // Drops the cached pixmaps; runs by itself when the application object goes away, since
    // pixmaps must not outlive it.
    static void release();
};
