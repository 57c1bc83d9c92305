/*
 * Checks that each Pictures accessor loads its picture once and then hands back the stored pixmap.
 * Pictures::loadCount counts the real loads, so a test can show that a repeated call loads
 * nothing. PictureCache, used directly for a missing resource, does not remember a failed load and
 * tries again on every get. The last test maps file type names to file dialog filters.
 */
#include "FileTypes.h"
#include "Pictures.h"

#include <QImage>
#include <QTest>
#include <functional>

class TestPictures : public QObject {
    Q_OBJECT
  private slots:
    void eachPictureLoadsOnce_data();
    void eachPictureLoadsOnce();
    void lockIconsSwitchWithoutReloading();
    void missingPictureRetriesWithoutEnding();
    void iconsHaveTransparentWhite();
    void fileTypeFilters_data();
    void fileTypeFilters();
};

using Accessor = const QPixmap& (*)();
// Registering the function-pointer type lets QTest data columns hold accessors.
Q_DECLARE_METATYPE(Accessor)

void TestPictures::eachPictureLoadsOnce_data() {
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<QSize>("size");
    // Each size is the pixel size the loaded picture must have.
    QTest::newRow("RasterKopfnotenformular1") << &Pictures::RasterKopfnotenformular1 << QSize(342, 152);
    QTest::newRow("about_bg_vtz") << &Pictures::about_bg_vtz << QSize(484, 238);
    QTest::newRow("Action") << &Pictures::Action << QSize(16, 16);
    QTest::newRow("closeLock") << &Pictures::closeLock << QSize(16, 16);
    QTest::newRow("openlock") << &Pictures::openlock << QSize(16, 16);
    QTest::newRow("uebernhmenicon") << &Pictures::uebernhmenicon << QSize(16, 16);
    QTest::newRow("kvicon") << &Pictures::kvicon << QSize(32, 32);
    QTest::newRow("KvSchriftzug") << &Pictures::KvSchriftzug << QSize(371, 46);
}

void TestPictures::eachPictureLoadsOnce() {
    QFETCH(Accessor, accessor);
    QFETCH(QSize, size);
    const QPixmap& first = accessor();
    QCOMPARE(first.size(), size);
    // The count is taken after the first call, so only a second load could raise it.
    const int loads = Pictures::loadCount();
    const QPixmap& second = accessor();
    // The same address shows the stored pixmap is returned rather than a new one, and the equal
    // cacheKey shows it is the same pixmap data.
    QCOMPARE(&second, &first);
    QCOMPARE(second.cacheKey(), first.cacheKey());
    QCOMPARE(Pictures::loadCount(), loads);
}

void TestPictures::lockIconsSwitchWithoutReloading() {
    const qint64 closedKey = Pictures::closeLock().cacheKey();
    const qint64 openKey = Pictures::openlock().cacheKey();
    // Different keys show the two lock icons are separate pixmaps. Five alternating rounds then
    // add no loads.
    QVERIFY(closedKey != openKey);
    const int loads = Pictures::loadCount();
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(Pictures::closeLock().cacheKey(), closedKey);
        QCOMPARE(Pictures::openlock().cacheKey(), openKey);
    }
    QCOMPARE(Pictures::loadCount(), loads);
}

void TestPictures::missingPictureRetriesWithoutEnding() {
    PictureCache missing(QStringLiteral(":/pictures/no-such-picture.png"));
    QVERIFY(missing.get().isNull());
    QVERIFY(missing.get().isNull());
    // A null result is not kept, so each get loads again.
    QCOMPARE(missing.loads(), 2); // tried again, as the picture may come back
}

void TestPictures::iconsHaveTransparentWhite() {
    // Icons stand on buttons of any colour: their background must be transparent, not white.
    for (Accessor icon : {&Pictures::Action, &Pictures::closeLock, &Pictures::openlock,
                          &Pictures::uebernhmenicon, &Pictures::kvicon, &Pictures::KvSchriftzug}) {
        const QImage image = icon().toImage();
        QVERIFY(image.hasAlphaChannel());
        // The top-left pixel stands for the background, and an alpha of 0 means fully transparent.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
    // The backdrops are opaque.
    QVERIFY(!Pictures::about_bg_vtz().toImage().hasAlphaChannel() ||
            qAlpha(Pictures::about_bg_vtz().toImage().pixel(0, 0)) == 255);
}

void TestPictures::fileTypeFilters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    // Known types give "name (*.ext)", application/binary gives "(*)", and an unknown type gives
    // no filter, so the joined text is empty.
    QTest::newRow("sentence db") << "KVDoc/SentenceDB"
                                 << "KVDoc/SentenceDB (*.vqd)";
    QTest::newRow("pupil") << "KVDoc/schueler"
                           << "KVDoc/schueler (*.kvk)";
    QTest::newRow("application") << "application/binary"
                                 << "application/binary (*)";
    QTest::newRow("import text") << "application/text"
                                 << "application/text (*.txt)";
    QTest::newRow("unknown") << "KVDoc/other"
                             << "";
}

void TestPictures::fileTypeFilters() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QCOMPARE(FileTypes::filters({name}).join(QString()), filter);
    // Also checked on every row: the macCreator of the pupil XML type.
    QCOMPARE(FileTypes::pKVDocSchuelerXML.macCreator, QStringLiteral("KVAb"));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
