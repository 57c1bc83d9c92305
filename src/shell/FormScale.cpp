#include "FormScale.h"

#include "LayoutScale.h"

#include <QApplication>
#include <QScreen>
#include <QFontInfo>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

FormScale FormScale::forDesktop()
{
    FormScale s;
    const QFontInfo info(QApplication::font());
    s.m_defaultPixels = info.pixelSize() > 0 ? info.pixelSize() : 12;
    const QScreen* screen = QGuiApplication::primaryScreen();
    s.m_scale = layoutscale::factor(screen ? screen->logicalDotsPerInchY() : 96.0, s.m_defaultPixels);
    return s;
}

int FormScale::scaled(int designed) const
{
    return int(std::lround(designed * m_scale));
}

QRect FormScale::scaled(const QRect& r) const
{
    return QRect(scaled(r.x()), scaled(r.y()), scaled(r.width()), scaled(r.height()));
}

QFont FormScale::font(const QString& name, int designedSize, bool bold) const
{
    QFont font = QApplication::font();
    const bool small = name.compare(QLatin1String("Smallsystem"), Qt::CaseInsensitive) == 0;
    if (!name.isEmpty() && !small && name.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        font.setFamily(name);
    double pixels = designedSize > 0 ? designedSize * m_scale : m_defaultPixels;
    if (small)
        pixels *= 0.85;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

void FormScale::applyFormFonts(QWidget* root) const
{
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QVariant name = w->property("kvFont");
        if (name.isValid())
            w->setFont(font(name.toString(), w->property("kvFontSize").toInt(), w->property("kvBold").toBool()));
    }
}

void FormScale::scaleChildren(QWidget* container) const
{
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        w->setGeometry(scaled(w->geometry()));
}
