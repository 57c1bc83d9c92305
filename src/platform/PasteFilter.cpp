#include "PasteFilter.h"

#include "ClipboardOffer.h"
#include "LineEditMenu.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <optional>

namespace {

// Where a line edit pastes from on this key or button release, as Qt's line edit decides; none
// when the event pastes nothing.
std::optional<QClipboard::Mode> pasteFrom(QEvent* event)
{
    const bool selection = QGuiApplication::clipboard()->supportsSelection();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (selection && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            return QClipboard::Selection;
        return std::nullopt;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Paste))
        return std::nullopt;
    const bool fromSelection =
        selection && key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    return fromSelection ? QClipboard::Selection : QClipboard::Clipboard;
}

QLineEdit* editableLineEdit(QObject* watched)
{
    auto* line = qobject_cast<QLineEdit*>(watched);
    return line && !line->isReadOnly() ? line : nullptr;
}

// A spin box hands its keys to its line edit straight, past every filter, and takes its line
// edit's context menu events itself.
QAbstractSpinBox* editableSpinBox(QObject* watched)
{
    auto* spinBox = qobject_cast<QAbstractSpinBox*>(watched);
    return spinBox && !spinBox->isReadOnly() ? spinBox : nullptr;
}

// The menu a context menu event in watched brings, where it would be Qt's own that asks the
// clipboard's owner; null elsewhere (a field with a menu of its own, or none, keeps it).
QMenu* menuFor(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->contextMenuPolicy() != Qt::DefaultContextMenu)
        return nullptr;
    if (QLineEdit* line = editableLineEdit(watched))
        return LineEditMenu::create(line);
    if (QAbstractSpinBox* spinBox = editableSpinBox(watched))
        return LineEditMenu::create(spinBox);
    return nullptr;
}

// Where Qt puts the menu: at the pointer, and for the Menu key a spin box's at its middle.
QPoint menuPosition(const QWidget* widget, const QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse || !qobject_cast<const QAbstractSpinBox*>(widget))
        return event->globalPos();
    return widget->mapToGlobal(QPoint(event->pos().x(), 0)) + QPoint(widget->width() / 2, widget->height() / 2);
}

QPointer<PasteFilter> g_filter;

} // namespace

PasteFilter::PasteFilter(QObject* parent) : QObject(parent) {}

void PasteFilter::install()
{
    if (g_filter || !qApp)
        return;
    g_filter = new PasteFilter(qApp);
    qApp->installEventFilter(g_filter);
}

bool PasteFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease: {
        const bool pastes =
            editableLineEdit(watched) || (event->type() == QEvent::KeyPress && editableSpinBox(watched));
        if (!pastes)
            break;
        // Qt's own paste asks the owner once for each text format and waits for every answer one
        // that hangs never gives: ask once here and let it paste only text.
        const std::optional<QClipboard::Mode> mode = pasteFrom(event);
        if (mode && !ClipboardOffer::offersText(*mode))
            return true;
        break;
    }
    case QEvent::ContextMenu:
        if (QMenu* menu = menuFor(watched)) {
            auto* context = static_cast<QContextMenuEvent*>(event);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuPosition(static_cast<QWidget*>(watched), context));
            context->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
