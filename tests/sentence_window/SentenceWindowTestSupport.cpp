/*
 * Builds and tears down the fixture for the sentence-window tests: a temporary folder, fake
 * platform services, a scripted target bridge when asked for, an App with fresh preferences, and
 * the window itself. startApp must run before the other helpers, which read m_app and m_dir;
 * transferred() also reads m_bridge, which is set only for Bridge::Scripted. stopApp deletes the
 * window first, then releases everything in the reverse order of creation. The remaining helpers
 * read and click the window's lists, combo boxes and gear menu.
 */
#include "SentenceWindowTestSupport.h"

#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceSchema.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

bool SentenceWindowTestBase::startApp(Bridge bridge)
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_services = std::make_unique<FakePlatformServices>();
    if (bridge == Bridge::Scripted)
        m_bridge = std::make_unique<FakeTargetBridge>();
    m_app = std::make_unique<App>();
    m_app->pPrefs = std::make_unique<PreferencesClass>();
    return m_dir->isValid();
}

void SentenceWindowTestBase::stopApp()
{
    if (SentenceWindow::exists())
        delete SentenceWindow::instance();
    m_app.reset();
    m_bridge.reset();
    m_services.reset();
    m_dir.reset();
}

bool SentenceWindowTestBase::startWithEmptyDatabase(Bridge bridge, int lastClass)
{
    if (!startApp(bridge))
        return false;
    m_app->pPrefs->SetLastClass(lastClass);
    // The database lies in the temporary folder, and any error reported while creating it fails
    // the running test through QFAIL.
    m_app->pSentenceDB = SentenceSchema::createDatabase(m_dir->filePath(QStringLiteral("saetze.vqd")), true, true, true,
                                                        true, [](const QString& e) { QFAIL(qPrintable(e)); });
    return m_app->pSentenceDB != nullptr;
}

SentenceImport SentenceWindowTestBase::importer()
{
    // Import errors only print a warning, so a test that checks the import's result decides
    // whether a failed insert matters.
    return SentenceImport(*m_app->pSentenceDB, [](const QString& e) { qWarning("%s", qPrintable(e)); });
}

void SentenceWindowTestBase::useSelectionTarget()
{
    m_app->pPrefs->SetTargetProcessname(QStringLiteral("kate"));
    m_app->pPrefs->SetTargetProcessCreator(QStringLiteral("C#+A"));
    m_app->pPrefs->SetConnectionType(QStringLiteral("ConectCustom"));
}

QAction* SentenceWindowTestBase::actionsMenuItem(const QString& text) const
{
    const auto actions = control<QToolButton>("ActionsButton")->menu()->actions();
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    // qFatal ends the run, so a misspelt item text stops the tests here instead of returning null
    // to the caller.
    qFatal("no menu item %s", qPrintable(text));
    return nullptr;
}

QStringList SentenceWindowTestBase::transferred() const
{
    QStringList texts;
    for (const FakeTargetBridge::Call& call : m_bridge->calls)
        if (call.kind == QLatin1String("select"))
            texts << call.text;
    return texts;
}

SentenceWindow* SentenceWindowTestBase::openWindow(Wait wait)
{
    // The flag is raised only while instance() builds the window and is cleared before it is
    // shown.
    m_app->pIsStartingUp = true;
    m_window = SentenceWindow::instance();
    m_app->pIsStartingUp = false;
    m_window->show();
    if (wait == Wait::Active) {
        m_window->activateWindow();
        // A window that never becomes active within the wait gives null, which the caller's
        // QVERIFY turns into a failure.
        if (!QTest::qWaitForWindowActive(m_window))
            return nullptr;
    } else if (!QTest::qWaitForWindowExposed(m_window)) {
        return nullptr;
    }
    return m_window;
}

QStringList SentenceWindowTestBase::rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList SentenceWindowTestBase::items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList SentenceWindowTestBase::withEmptyRows(QStringList lines)
{
    for (int i = 0; i < 5; ++i)
        lines << QString();
    return lines;
}

void SentenceWindowTestBase::clickRow(QListWidget* list, int row)
{
    // Scrolling first puts the row inside the viewport, so its rectangle and centre give a point
    // that a click can reach.
    list->scrollToItem(list->item(row));
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
}

void SentenceWindowTestBase::doubleClickRow(QListWidget* list, int row)
{
    const QPoint pos = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}
