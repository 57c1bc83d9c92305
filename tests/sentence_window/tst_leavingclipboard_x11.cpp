// Pastes into the sentence window's text fields while the program that owns the clipboard or the
// selection quits just as it is asked (a real kv_selection_owner that gives it up on its first
// answer), on a real X server with a window manager: every way to paste leaves the program
// running, and the field holds its earlier text with the offered text or nothing added. A drop
// from a source that leaves is modelled. Each row runs in a process of its own, so a row that
// ends the program fails alone.
#include "FieldText.h"
#include "Menu.h"
#include "PasteTestSupport.h"
#include "SentenceWindowTestSupport.h"
#include "XSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

namespace {
XSession g_session;

const QString kOffered = QStringLiteral("Liest gern Bücher.");

// The field's earlier text as it was, or with the offered text put in at one place.
bool earlierTextWithOfferOrNothing(const QString& now, const QString& before, const QString& offered)
{
    if (now == before)
        return true;
    if (now.size() != before.size() + offered.size())
        return false;
    for (qsizetype at = 0; at <= before.size(); ++at)
        if (now.mid(at, offered.size()) == offered && now.left(at) + now.mid(at + offered.size()) == before)
            return true;
    return false;
}

// A drag source modelled on a program that quits mid-drop: it answers one question, for its
// formats or its text, and every later one finds nothing. A real drag from another program that
// quits at a chosen moment cannot be driven from here.
class LeavingDragSource final : public QMimeData
{
public:
    enum class Leaves { Never, OnFirstAnswer, OnFirstAnswerInTheDrop };
    explicit LeavingDragSource(Leaves leaves) : m_leaves(leaves) {}
    // The drop comes next: one that stays until then leaves on its next answer.
    void dropping() { m_leavingNow = m_leaves == Leaves::OnFirstAnswerInTheDrop; }
    QStringList formats() const override
    {
        return answer() ? QStringList{QStringLiteral("text/plain")} : QStringList();
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        if (format != QLatin1String("text/plain"))
            return {};
        return answer() ? QVariant(kOffered) : QVariant();
    }

private:
    bool answer() const
    {
        if (m_gone)
            return false;
        m_gone = m_leaves == Leaves::OnFirstAnswer || m_leavingNow;
        return true;
    }

    Leaves m_leaves;
    bool m_leavingNow = false;
    mutable bool m_gone = false;
};
} // namespace

Q_DECLARE_METATYPE(LeavingDragSource::Leaves)

class LeavingClipboardX11Test : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pasteFromAnOwnerThatLeaves_data();
    void pasteFromAnOwnerThatLeaves();
    void dropFromASourceThatLeaves_data();
    void dropFromASourceThatLeaves();

private:
    // Shows the field's page (-1: above the pages), gives the window the keyboard and clicks the
    // field unless it has the focus already.
    QWidget* focusField(const QString& name, int tab);
    static void addFields();

    std::unique_ptr<XInput> m_input;
};

void LeavingClipboardX11Test::initTestCase()
{
    KV_OPEN_X_INPUT(g_session, m_input);
    // The rows run in processes of their own; only those need the window.
    if (!XSession::joinedServer())
        return;
    QVERIFY(startWithEmptyDatabase(Bridge::None, 3));
    QVERIFY(openWindow(Wait::Exposed));
}

void LeavingClipboardX11Test::cleanupTestCase()
{
    stopApp();
    m_input.reset();
}

QWidget* LeavingClipboardX11Test::focusField(const QString& name, int tab)
{
    return focusFieldIn(g_session, *m_input, window(), name, tab);
}

// The editable multi-line fields, the transfer field first, then the first name and a sentence
// number, one-line fields; each on its page with text of its kind in it.
void LeavingClipboardX11Test::addFields()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("before");
}

void LeavingClipboardX11Test::pasteFromAnOwnerThatLeaves_data()
{
    addFields();
    QTest::addColumn<Paste>("how");
    const QList<std::tuple<const char*, int, QString>> fields = {
        {"SentenceFromListField", 0, QStringLiteral("Schon da.")},
        {"SentenceEditField", 1, QStringLiteral("Schon da.")},
        {"NumListEditField", 2, QStringLiteral("12-3")},
        {"PrenameEditField", -1, QStringLiteral("Anna")},
        {"CatNoEditField", 1, QStringLiteral("12")}};
    const QList<std::pair<const char*, Paste>> pastes = {{"middle click", Paste::MiddleClick},
                                                         {"Ctrl+V", Paste::CtrlV},
                                                         {"Shift+Insert", Paste::ShiftInsert},
                                                         {"Einsetzen", Paste::MenuItem},
                                                         {"context menu", Paste::ContextMenu}};
    for (const auto& [name, tab, before] : fields)
        for (const auto& [what, how] : pastes)
            QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name) << tab << before << how;
}

void LeavingClipboardX11Test::pasteFromAnOwnerThatLeaves()
{
    KV_RUN_ROW_IN_OWN_PROCESS(g_session);
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QString, before);
    QFETCH(Paste, how);
    const bool fromSelection = how == Paste::MiddleClick;
    const char* selection = fromSelection ? "PRIMARY" : "CLIPBOARD";
    QWidget* field = focusField(name, tab);
    QVERIFY(field);
    fieldtext::set(field, before);
    SelectionOwner owner(fromSelection ? QClipboard::Selection : QClipboard::Clipboard, kOffered,
                         SelectionOwner::Leaves::OnFirstAnswer);
    QVERIFY(owner.noticed());
    QVERIFY(settled());
    // Nothing asked it yet: the paste is its first question.
    QVERIFY(g_session.selectionOwned(selection));
    if (how == Paste::MenuItem) {
        Menu::instance().updateEnabling();
        QVERIFY(Menu::instance().item(QStringLiteral("EditPaste"))->isEnabled());
    }

    bool contextItemOn = false;
    QVERIFY(pasteInto(*m_input, field, how, 10000, &contextItemOn));
    QVERIFY(settled());
    QVERIFY(how != Paste::ContextMenu || contextItemOn);
    QVERIFY(owner.left());
    QVERIFY(!g_session.selectionOwned(selection));
    const QString now = fieldtext::get(field);
    QVERIFY2(earlierTextWithOfferOrNothing(now, before, kOffered), qPrintable(now));
    QVERIFY(field->hasFocus());
}

// A drop whose source stays brings its text; one whose source leaves, as it enters the field or
// as it is dropped, brings its text or nothing.
void LeavingClipboardX11Test::dropFromASourceThatLeaves_data()
{
    addFields();
    QTest::addColumn<LeavingDragSource::Leaves>("leaves");
    const QList<std::tuple<const char*, int, QString>> fields = {
        {"SentenceFromListField", 0, QStringLiteral("Schon da.")},
        {"SentenceEditField", 1, QStringLiteral("Schon da.")},
        {"NumListEditField", 2, QStringLiteral("12-3")},
        {"PrenameEditField", -1, QStringLiteral("Anna")}};
    const QList<std::pair<const char*, LeavingDragSource::Leaves>> sources = {
        {"source stays", LeavingDragSource::Leaves::Never},
        {"source leaves on its first answer", LeavingDragSource::Leaves::OnFirstAnswer},
        {"source leaves on its first answer in the drop", LeavingDragSource::Leaves::OnFirstAnswerInTheDrop}};
    for (const auto& [name, tab, before] : fields)
        for (const auto& [what, leaves] : sources)
            QTest::addRow("%s, %s", name, what) << QString::fromLatin1(name) << tab << before << leaves;
}

void LeavingClipboardX11Test::dropFromASourceThatLeaves()
{
    KV_RUN_ROW_IN_OWN_PROCESS(g_session);
    QFETCH(QString, name);
    QFETCH(int, tab);
    QFETCH(QString, before);
    QFETCH(LeavingDragSource::Leaves, leaves);
    QWidget* field = focusField(name, tab);
    QVERIFY(field);
    fieldtext::set(field, before);
    auto* area = qobject_cast<QAbstractScrollArea*>(field);
    QWidget* target = area ? area->viewport() : field;
    const QPoint at = target->rect().center();
    LeavingDragSource source(leaves);

    QDragEnterEvent enter(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    source.dropping();
    QDropEvent drop(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(settled());

    const QString now = fieldtext::get(field);
    if (leaves == LeavingDragSource::Leaves::Never)
        QVERIFY2(now != before && earlierTextWithOfferOrNothing(now, before, kOffered), qPrintable(now));
    else
        QVERIFY2(earlierTextWithOfferOrNothing(now, before, kOffered), qPrintable(now));
}

int main(int argc, char** argv)
{
    return g_session.runTests<LeavingClipboardX11Test>(argc, argv, QSize(1280, 1024), XSession::WindowManager::Openbox);
}

#include "tst_leavingclipboard_x11.moc"
