// Draws the program's eight pictures into the folder given as the first argument.
// Run it again after changing a drawing; the PNGs it writes are kept in resources/pictures.
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBlue(0x1f, 0x4e, 0x8c);
const QColor kInk(0x33, 0x33, 0x33);

QImage canvas(int w, int h, bool transparent) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

QImage raster() {
    // One box of the conduct-grade form's template, 342 x 152: a header row, then nine criterion
    // rows of 15 pixels, ruled under the template's weight column and five rating columns.
    QImage image = canvas(342, 152, false);
    QPainter p(&image);
    p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1));
    p.fillRect(0, 0, 342, 16, QColor(0xe8, 0xee, 0xf6));
    for (int y = 16; y < 152; y += 15)
        p.drawLine(0, y, 341, y);
    p.drawLine(0, 0, 341, 0);
    p.drawLine(0, 0, 0, 151);
    p.drawLine(341, 0, 341, 151);
    for (int x = 251; x < 341; x += 15)
        p.drawLine(x, 0, x, 151);
    return image;
}

QImage aboutBackground() {
    QImage image = canvas(484, 238, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(0xd6, 0xe4, 0xf5));
    sky.setColorAt(1, Qt::white);
    p.fillRect(0, 0, 484, 100, sky);
    // Lines of a page, a nod to the reports the program helps to write.
    p.setPen(QPen(QColor(0xc8, 0xd6, 0xea), 2));
    for (int i = 0; i < 4; ++i)
        p.drawLine(40, 30 + i * 16, 40 + 300 - i * 60, 30 + i * 16);
    p.fillRect(0, 214, 484, 24, QColor(0xee, 0xf2, 0xf8));
    p.setPen(QPen(kBlue, 2));
    p.drawLine(0, 214, 484, 214);
    return image;
}

QImage actionIcon() {
    // A gear: a ring with eight teeth.
    QImage image = canvas(16, 16, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.3, -7.5, 2.6, 4));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5, 5);
    p.setBrush(Qt::white);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(0, 0), 2, 2);
    return image;
}

QImage lockIcon(bool closed) {
    QImage image = canvas(16, 16, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    if (closed) {
        shackle.moveTo(4.5, 8);
        shackle.lineTo(4.5, 5);
        shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
        shackle.lineTo(11.5, 8);
    } else {
        shackle.moveTo(11.5, 8);
        shackle.lineTo(11.5, 4);
        shackle.arcTo(QRectF(11.5, 0.5, 7, 7), 180, -180);
    }
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(closed ? QColor(0xb0, 0x7a, 0x1e) : QColor(0x7a, 0x9a, 0x3a));
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(8, 11.5), 1.3, 1.3);
    return image;
}

QImage transferIcon() {
    // An arrow handing text over into a page.
    QImage image = canvas(16, 16, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 1.5, 6, 13));
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(QPointF(10, y), QPointF(13, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x3a));
    QPolygonF arrow({{0.5, 6}, {5, 6}, {5, 3}, {10, 8}, {5, 13}, {5, 10}, {0.5, 10}});
    p.drawPolygon(arrow);
    return image;
}

QImage programIcon() {
    QImage image = canvas(32, 32, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 32);
    fill.setColorAt(0, QColor(0x3a, 0x72, 0xc0));
    fill.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 30), Qt::AlignCenter, QStringLiteral("KV"));
    p.setPen(QPen(QColor(0xff, 0xd2, 0x4a), 2));
    p.drawLine(QPointF(8, 25), QPointF(24, 25));
    return image;
}

QImage lettering() {
    QImage image = canvas(371, 46, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(kBlue);
    // The about box sets its credit line 33 pixels below the picture's top: the lettering stays
    // in the upper part, its inked top one pixel down and centred across.
    const QString text = QStringLiteral("KV Satzpult");
    const QRect ink = QFontMetrics(font).tightBoundingRect(text);
    p.drawText(QPointF((371 - ink.width()) / 2.0 - ink.left(), 1 - ink.top()), text);
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    ok &= raster().save(out.filePath(QStringLiteral("RasterKopfnotenformular1.png")));
    ok &= aboutBackground().save(out.filePath(QStringLiteral("about_bg_vtz.png")));
    ok &= actionIcon().save(out.filePath(QStringLiteral("Action.png")));
    ok &= lockIcon(true).save(out.filePath(QStringLiteral("closeLock.png")));
    ok &= lockIcon(false).save(out.filePath(QStringLiteral("openlock.png")));
    ok &= transferIcon().save(out.filePath(QStringLiteral("uebernhmenicon.png")));
    ok &= programIcon().save(out.filePath(QStringLiteral("kvicon.png")));
    ok &= lettering().save(out.filePath(QStringLiteral("KvSchriftzug.png")));
    return ok ? 0 : 1;
}
