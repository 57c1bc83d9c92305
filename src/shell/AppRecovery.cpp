// App's offer at start of the copies a killed run left: read into hidden windows, damaged ones set
// aside and told, the rest restored or deleted as the teacher answers.
#include "App.h"

#include "RatingWindowLink.h"
#include "RecoveryCopies.h"
#include "RecoveryCopyLock.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {
// Up to this many, a message names each copy; past it, one fewer are named and the rest counted
// (never as "1 weitere"): a list of all of them would be taller than a small screen.
constexpr qsizetype kPupilsNamed = 5;
constexpr qsizetype kUnreadableNamed = 3;

// A copy that could not be read.
struct Unreadable
{
    QString pupil;  // as RecoveryCopies::describe names it
    QString whyNot; // the reader's reason
    QString aside;  // where it was set aside; empty when it could not be
};

// Each copy told with its reason; where they lie is told once for all of them, since it is the
// same folder and mostly the same ending.
QString unreadableText(const QList<Unreadable>& unreadable)
{
    QStringList told;
    const qsizetype named = unreadable.size() <= kUnreadableNamed ? unreadable.size() : kUnreadableNamed - 1;
    for (qsizetype i = 0; i < named; ++i)
        told.append(QStringLiteral("Die Kopie der Kopfnoten %1 konnte nicht gelesen werden (%2).")
                        .arg(unreadable[i].pupil, unreadable[i].whyNot));
    if (named < unreadable.size())
        told.append(
            QStringLiteral("Und %1 weitere Kopien konnten nicht gelesen werden.").arg(unreadable.size() - named));
    const QString folder = QDir::toNativeSeparators(RecoveryCopies::folder());
    QStringList endings;
    for (const Unreadable& u : unreadable)
        if (!u.aside.isEmpty() && !endings.contains(RecoveryCopies::asideEnding(u.aside)))
            endings.append(RecoveryCopies::asideEnding(u.aside));
    const QString ending = QStringLiteral("„%1“").arg(endings.join(QStringLiteral("“ oder „")));
    const auto asideCount =
        std::count_if(unreadable.cbegin(), unreadable.cend(), [](const Unreadable& u) { return !u.aside.isEmpty(); });
    if (unreadable.size() == 1)
        told.last() +=
            QLatin1Char(' ') +
            (asideCount == 0
                 ? QStringLiteral("Sie konnte nicht beiseitegelegt werden und bleibt im Ordner „%1“.").arg(folder)
                 : QStringLiteral("Sie wird nicht wieder angeboten und liegt mit der Endung %1 im Ordner „%2“.")
                       .arg(ending, QDir::toNativeSeparators(QFileInfo(unreadable[0].aside).absolutePath())));
    else if (asideCount == unreadable.size())
        told.append(QStringLiteral("Sie werden nicht wieder angeboten und liegen mit der Endung %1 im Ordner „%2“.")
                        .arg(ending, folder));
    else if (asideCount == 0)
        told.append(QStringLiteral("Sie konnten nicht beiseitegelegt werden und bleiben im Ordner „%1“.").arg(folder));
    else
        told.append(QStringLiteral("%1 davon werden nicht wieder angeboten und liegen mit der Endung %2 im Ordner "
                                   "„%3“; die übrigen konnten nicht beiseitegelegt werden und bleiben dort.")
                        .arg(asideCount)
                        .arg(ending, folder));
    return told.join(QStringLiteral("\n\n"));
}

// "von A (…), von B (…) und von C (…)", or the first few and how many more.
QString whoseRatings(const QStringList& pupils)
{
    if (pupils.size() == 1)
        return pupils.first();
    if (pupils.size() <= kPupilsNamed)
        return pupils.mid(0, pupils.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + pupils.last();
    return pupils.mid(0, kPupilsNamed - 1).join(QStringLiteral(", ")) +
           QStringLiteral(" und von %1 weiteren Schülern").arg(pupils.size() - (kPupilsNamed - 1));
}
} // namespace

void App::offerRecoveryCopies()
{
    if (!s_ratingWindowFactory)
        return;
    const QList<RecoveryCopies::Copy> copies = RecoveryCopies::list();
    if (copies.isEmpty())
        return;
    // Each copy is read into its window before the question, so only what can be shown is offered.
    struct Taken
    {
        RecoveryCopies::Copy copy;
        RatingWindowLink* window;
        QPointer<QWidget> widget;
        QString names;
    };
    QList<Taken> taken;
    const auto dropWindows = [&taken] {
        for (const Taken& t : std::as_const(taken))
            delete t.widget.data(); // not closed: the copy stays with the folder
    };
    QList<Unreadable> unreadable;
    for (const RecoveryCopies::Copy& copy : copies) {
        RatingWindowLink* window = s_ratingWindowFactory();
        if (!window)
            break;
        QString names;
        QString whyNot;
        if (window->takeRecoveryCopy(copy, &names, &whyNot)) {
            taken.append({copy, window, window->widget(), names});
            continue;
        }
        delete window->widget();
        if (whyNot.isEmpty()) {
            // Taken meanwhile by another running program: that program keeps it.
            if (RecoveryCopyLock::isHeld(copy.path))
                continue;
            // No window can show a copy now (the library has no criteria): all stay for a later start.
            dropWindows();
            return;
        }
        const QString aside = RecoveryCopies::setAside(copy.path);
        // The reader's text may be a sentence of its own; in brackets it loses its full stop.
        if (whyNot.endsWith(QLatin1Char('.')))
            whyNot.chop(1);
        unreadable.append({RecoveryCopies::describe(names, copy.origin), whyNot, aside});
    }
    if (!unreadable.isEmpty())
        ShowOKDialog(unreadable.size() == 1
                         ? QStringLiteral("Nicht gesicherte Kopfnoten nicht lesbar")
                         : QStringLiteral("%1 Kopien nicht gesicherter Kopfnoten nicht lesbar").arg(unreadable.size()),
                     unreadableText(unreadable), QString());
    if (taken.isEmpty())
        return;
    // Each pupil named, so the teacher knows whose ratings are meant before choosing.
    QStringList pupils;
    for (const Taken& t : std::as_const(taken))
        pupils.append(RecoveryCopies::describe(t.names, t.copy.origin));
    const int answer = ShowMessageDialog(
        QStringLiteral("Nicht gesicherte Kopfnoten wiederherstellen?"),
        QStringLiteral("Beim letzten Beenden wurden die Kopfnoten %1 nicht gesichert. „Wiederherstellen“ öffnet sie "
                       "wieder, „Löschen“ verwirft sie.")
            .arg(whoseRatings(pupils)),
        QStringLiteral("Wiederherstellen"), QStringLiteral("Löschen"), QStringLiteral("Später"), nullptr);
    // "Später" (and Esc) keeps them for the next start: an accidental key must not delete ratings.
    // The program may have been told to end while the question was up: the copies wait as well.
    if (answer == -1 || m_hasQuit || m_quitInProgress) {
        dropWindows();
        return;
    }
    for (const Taken& t : std::as_const(taken)) {
        if (answer == 0) {
            delete t.widget.data();
            RecoveryCopies::remove(t.copy.path);
        } else if (m_hasQuit || m_quitInProgress) {
            // Told to end while a restored window spoke: the rest wait for the next start.
            delete t.widget.data();
        } else if (t.widget) {
            showRecoveryCopy(t.copy, t.names, t.window);
        }
    }
}

void App::showRecoveryCopy(const RecoveryCopies::Copy& copy, const QString& names, RatingWindowLink* window)
{
    QPointer<QWidget> restored(window->widget());
    // A document is shown once: one handed over while the question was up gives way to its copy.
    if (RatingWindowLink* open = ratingWindowShowing(copy.origin)) {
        QPointer<QWidget> shown(open->widget());
        if (open->hasUnsavedChanges()) {
            const int answer = ShowMessageDialog(
                QStringLiteral("„%1“ ist bereits geöffnet.").arg(QFileInfo(copy.origin).fileName()),
                QStringLiteral("Die nicht gesicherten Kopfnoten %1 gehören zu einem Schülerdokument, das in einem "
                               "Fenster mit ungesicherten Änderungen geöffnet ist. „Ersetzen“ schließt dieses Fenster "
                               "(seine Änderungen können Sie dabei sichern) und zeigt die wiederhergestellten "
                               "Kopfnoten; „Später“ bietet sie beim nächsten Start wieder an.")
                    .arg(RecoveryCopies::describe(names, copy.origin)),
                QStringLiteral("Ersetzen"), QString(), QStringLiteral("Später"), shown);
            if (answer != 1) {
                delete restored.data();
                return;
            }
        }
        const QRect geometry = shown ? shown->geometry() : QRect();
        if (shown && !shown->close() && shown && shown->isVisible()) {
            // Its own save question was cancelled: the copy waits for the next start.
            delete restored.data();
            return;
        }
        if (restored && geometry.isValid())
            restored->setGeometry(geometry);
    }
    if (restored)
        window->showRecoveryCopy();
}
