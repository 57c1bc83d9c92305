#include "WaitMessagesWindow.h"
#include "ui_WaitMessagesWindow.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
QPointer<WaitMessagesWindow> g_instance;

constexpr Qt::WindowFlags kFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
} // namespace

WaitMessagesWindow::WaitMessagesWindow(QWidget* parent)
    : QDialog(parent, kFlags), m_ui(new Ui::WaitMessagesWindow) {
    m_ui->setupUi(this);
    setFixedSize(size());
    setWindowModality(Qt::WindowModal);
}

WaitMessagesWindow::~WaitMessagesWindow() {
    delete m_ui;
}

WaitMessagesWindow* WaitMessagesWindow::instance(QWidget* parent) {
    QWidget* over = parent ? parent->window() : nullptr;
    if (!g_instance) {
        g_instance = new WaitMessagesWindow(over);
    } else if (over && g_instance->parentWidget() != over) {
        const bool visible = g_instance->isVisible();
        g_instance->setParent(over, kFlags);
        g_instance->setWindowModality(Qt::WindowModal);
        if (visible)
            g_instance->show();
    }
    return g_instance;
}

QLabel* WaitMessagesWindow::MessageText() const {
    return m_ui->MessageText;
}

void WaitMessagesWindow::setMessageText(const QString& text) {
    m_ui->MessageText->setText(text);
}

void WaitMessagesWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close command must not end the wait early.
    event->ignore();
}
