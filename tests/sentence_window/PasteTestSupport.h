#pragma once
// What the X11 paste tests share: the ways a teacher pastes, another program that owns the
// clipboard or the selection (live, or stopped as one that hangs), and a watch on the event loop.
#include "Menu.h"
#include "XSession.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

enum class Paste { MiddleClick, CtrlV, ShiftInsert, MenuItem, ContextMenu };

// XTEST takes the screen's pixels; Qt hands out scaled ones.
inline QPoint screenCentreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center()) * widget->devicePixelRatioF();
}

// Gives the window the keyboard and clicks the field (first showing its page, -1: above the pages)
// unless it has the focus already; null when that did not come about within timeoutMs.
inline QWidget* focusFieldIn(const XSession& session, XInput& input, QWidget* window, const QString& name, int tab,
                             int timeoutMs = 5000)
{
    if (tab >= 0)
        window->findChild<QTabWidget*>(QStringLiteral("TabPanel1"))->setCurrentIndex(tab);
    auto* field = window->findChild<QWidget*>(name);
    if (!field || !field->isVisible())
        return nullptr;
    session.activate(window->winId());
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, timeoutMs))
        return nullptr;
    // A window the window manager is still moving (a dialog that has just grown) takes a click
    // where the field no longer stands: click again where it stands now.
    const QDeadlineTimer deadline(timeoutMs);
    while (!field->hasFocus() && !deadline.hasExpired()) {
        input.click(screenCentreOf(field));
        QTest::qWaitFor([field] { return field->hasFocus(); }, 1000);
    }
    return field->hasFocus() ? field : nullptr;
}

// Notes when the button or key of a paste is released in one field: the paste itself has run by
// then (a key pastes on its press, the middle button on its release, which is handled right after).
class ReleaseWatch final : public QObject
{
public:
    ReleaseWatch(QWidget* field, Paste paste) : m_field(field), m_paste(paste)
    {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
            m_viewport = area->viewport();
        qApp->installEventFilter(this);
    }
    ~ReleaseWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field && watched != m_viewport)
            return false;
        if (event->type() == QEvent::MouseButtonRelease && m_paste == Paste::MiddleClick)
            released |= static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            released |= (m_paste == Paste::CtrlV && key == Qt::Key_V) ||
                        (m_paste == Paste::ShiftInsert && key == Qt::Key_Insert);
        }
        return false;
    }
    bool released = false;

private:
    QWidget* m_field;
    QWidget* m_viewport = nullptr;
    Paste m_paste;
};

enum class MenuBy { RightButton, MenuKey };

// Opens the field's context menu (the Menu key opens the focused field's), runs act on it once it
// is up, and tells whether it came up and was closed again within timeoutMs; act closes it. act
// runs from the event loop, since a menu that runs a loop of its own (Qt's menu of a spin box)
// gives nothing back before it is closed.
inline bool useContextMenu(XInput& input, QWidget* field, const std::function<void(QMenu* menu)>& act,
                           int timeoutMs = 5000, MenuBy by = MenuBy::RightButton)
{
    bool used = false;
    QPointer<QMenu> shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        shown = menu;
        act(menu);
        used = true;
    });
    poll.start();
    if (by == MenuBy::MenuKey)
        input.key("Menu");
    else
        input.click(screenCentreOf(field), Qt::RightButton);
    return QTest::qWaitFor([&] { return used && (!shown || !shown->isVisible()); }, timeoutMs);
}

// Chooses the "Einfügen" item of the field's context menu, or closes the menu with Escape while
// the item is off (or missing, in a read-only field); itemOn tells which.
inline bool pasteFromContextMenu(XInput& input, QWidget* field, int timeoutMs, bool* itemOn)
{
    return useContextMenu(
        input, field,
        [&input, itemOn](QMenu* menu) {
            QAction* paste = nullptr;
            // Ours and Qt's multi-line fields name the item; in Qt's menu of a line edit only its text tells.
            for (QAction* action : menu->actions())
                if (action->objectName() == QLatin1String("edit-paste") ||
                    action->text().startsWith(QLineEdit::tr("&Paste")))
                    paste = action;
            if (itemOn)
                *itemOn = paste && paste->isEnabled();
            if (paste && paste->isEnabled())
                input.click(menu->mapToGlobal(menu->actionGeometry(paste).center()) * menu->devicePixelRatioF());
            else
                input.key("Escape");
        },
        timeoutMs);
}

// Pastes into the focused field as the teacher does: the middle button over it, a key,
// "Einsetzen" from the menu bar or "Einfügen" from the context menu (itemOn: whether that item
// was on). False when the paste was not over within timeoutMs.
inline bool pasteInto(XInput& input, QWidget* field, Paste how, int timeoutMs = 5000, bool* itemOn = nullptr)
{
    if (how == Paste::MenuItem) {
        Menu::instance().item(QStringLiteral("EditPaste"))->trigger();
        return true;
    }
    if (how == Paste::ContextMenu)
        return pasteFromContextMenu(input, field, timeoutMs, itemOn);
    ReleaseWatch watch(field, how);
    switch (how) {
    case Paste::MiddleClick:
        input.click(screenCentreOf(field), Qt::MiddleButton);
        break;
    case Paste::CtrlV:
        input.key("v", Qt::ControlModifier);
        break;
    case Paste::ShiftInsert:
        input.key("Insert", Qt::ShiftModifier);
        break;
    case Paste::MenuItem:
    case Paste::ContextMenu:
        break;
    }
    return QTest::qWaitFor([&watch] { return watch.released; }, timeoutMs);
}

inline bool offersNothing(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return !data || data->formats().isEmpty();
}

// Another program holding text in the clipboard or the selection while it lives
// (kv_selection_owner). Stopped, it stands for one that hangs: it keeps the clipboard and answers
// nobody, as a stopped process or a word processor busy saving does. Leaving on its first answer,
// it is one that quits just as the teacher pastes.
class SelectionOwner final
{
public:
    enum class Leaves { Never, OnFirstAnswer };
    SelectionOwner(QClipboard::Mode mode, const QString& text, Leaves leaves = Leaves::Never)
        : m_mode(mode), m_text(text)
    {
        m_noticed = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                     [this](QClipboard::Mode changed) { m_newOwnerSeen |= changed == m_mode; });
        QStringList arguments = {
            mode == QClipboard::Selection ? QStringLiteral("primary") : QStringLiteral("clipboard"), text};
        if (leaves == Leaves::OnFirstAnswer)
            arguments << QStringLiteral("leave");
        m_process.start(QStringLiteral(KV_SELECTION_OWNER), arguments);
    }
    ~SelectionOwner()
    {
        QObject::disconnect(m_noticed);
        m_process.kill();
        m_process.waitForFinished();
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;
    // It owns the text, and this program has noticed: Qt keeps what it last read of the clipboard
    // until the X server's note of the new owner has been handled.
    bool ready()
    {
        return owns() && QTest::qWaitFor([this] { return QGuiApplication::clipboard()->text(m_mode) == m_text; }, 5000);
    }
    // It owns the clipboard and is stopped before this program asked it anything; true once it is
    // stopped and this program has noticed the new owner, which makes Qt forget what it knew of the
    // one before.
    bool hung()
    {
        return owns() && ::kill(pid_t(m_process.processId()), SIGSTOP) == 0 &&
               QTest::qWaitFor([this] { return stopped() && m_newOwnerSeen; }, 5000);
    }

    // It owns the text and this program has noticed, without asking it anything yet.
    bool noticed()
    {
        return owns() && QTest::qWaitFor([this] { return m_newOwnerSeen; }, 5000);
    }
    // It has gone and ended well: after its first answer, for one that leaves.
    bool left()
    {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(5000);
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    bool owns() { return m_process.waitForReadyRead(5000) && m_process.readLine() == "ready\n"; }
    // The state letter of /proc/PID/stat: T while stopped.
    bool stopped() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && line.mid(end + 2, 1) == "T";
    }

    QClipboard::Mode m_mode;
    QString m_text;
    QProcess m_process;
    QMetaObject::Connection m_noticed;
    bool m_newOwnerSeen = false;
};

// The longest time the event loop went without turning while the watch ran: what the teacher
// sees as a frozen window and the window manager as a window that answers no ping.
class StallWatch final
{
public:
    StallWatch()
    {
        m_timer.setInterval(10);
        m_timer.callOnTimeout([this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_lastTurn);
            m_lastTurn = now;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed() - m_lastTurn); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    qint64 m_longest = 0;
};

// Runs what the event loop holds until now: work queued by what came before (the menu's enabling
// pass after a focus change) is done when this returns true.
inline bool settled(int timeoutMs = 60000)
{
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        qApp, [done] { *done = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([done] { return *done; }, timeoutMs);
}
