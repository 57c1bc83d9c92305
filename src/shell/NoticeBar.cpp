/*
 * A tinted frame with a word-wrapped rich-text label and a close button that hides the frame and
 * then emits closed. None of its parts accepts focus or text interaction; the text comes only
 * through setText.
 */
#include "NoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

NoticeBar::NoticeBar(QWidget* parent) : QFrame(parent), m_label(new QLabel(this)), m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("NoticeBar"));
    // Frame, label and button all refuse focus, so showing the bar never moves the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::StyledPanel);
    // A pale yellow, as a warning that asks for nothing.
    QPalette tint = palette();
    tint.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));
    tint.setColor(QPalette::WindowText, Qt::black);
    setPalette(tint);
    setAutoFillBackground(true);
    // Maximum vertically: the bar takes no more height than its wrapped text needs.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_label->setObjectName(QStringLiteral("NoticeText"));
    m_label->setTextFormat(Qt::RichText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setFocusPolicy(Qt::NoFocus);

    m_close->setObjectName(QStringLiteral("NoticeCloseButton"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setToolTip(QStringLiteral("Hinweis schließen"));
    m_close->setAccessibleName(QStringLiteral("Hinweis schließen"));
    // Hides before emitting, so receivers of closed see the bar already hidden.
    connect(m_close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 2, 4);
    layout->addWidget(m_label, 1);
    // Top-aligned so the button stays by the first line when the text wraps.
    layout->addWidget(m_close, 0, Qt::AlignTop);
}

void NoticeBar::setText(const QString& text)
{
    m_label->setText(text);
}
