// The rating window with a real sentence database and scripted dialogs: the list, ratings by digit,
// weights, transfer boxes, folders, the close question, and opening and saving pupil documents.
#include "App.h"
#include "BlockingFifo.h"
#include "CustomCellListbox.h"
#include "FakePlatformServices.h"
#include "ForeignLock.h"
#include "HeadRatingWindow.h"
#include "KopfnotenListBox.h"
#include "Menu.h"
#include "PreferencesClass.h"
#include "PupilDocument.h"
#include "RatingCell.h"
#include "RatingFixture.h"
#include "RatingResultCell.h"
#include "SentenceDatabase.h"
#include "SingleInstance.h"
#include "SmallDisk.h"

#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <future>
#include <malloc.h>

namespace {
// K: sub-categories s (criteria 1 changeable, 2 not) and t (3); L: u (4).
QList<CriterionRecord> windowFixture()
{
    return {
        {"K", "s", 1, "Eins", 1.0, "1"}, {"K", "s", 2, "Zwei", 1.0, "0"}, {"K", "t", 3, "Drei"}, {"L", "u", 4, "Vier"}};
}
QByteArray documentWithDigits(const QString& digits)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KorvenalKopfnoten><Version>1</Version><Vorname>Anna"
           "</Vorname><Name>Berg</Name><Geschlecht>1</Geschlecht><Kopfnoten>" +
           digits.toUtf8() + "</Kopfnoten></KorvenalKopfnoten>\n";
}

// Bytes the program holds on the heap now.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}
// Growth that is no leak: caches settling, a list's buffers (a window kept ~130 kB).
constexpr qint64 kFlat = 1024 * 1024;

// The "Kopfnoten" text of a document file.
QString savedDigits(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(nicht lesbar)");
    QDomDocument doc;
    doc.setContent(file.readAll());
    return doc.documentElement().firstChildElement("Kopfnoten").text();
}
} // namespace

class TestHeadRatingWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformServices> m_fake;
    std::unique_ptr<App> m_app;
    QPointer<HeadRatingWindow> m_window;

    void startApp(const QList<CriterionRecord>& records)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_fake = std::make_unique<FakePlatformServices>();
        m_app = std::make_unique<App>();
        m_app->pPrefs = std::make_unique<PreferencesClass>();
        m_app->pSentenceDB = criterionDatabase(m_dir->filePath("kv.vqd"), records);
        App::setRatingWindowFactory([]() -> RatingWindowLink* { return new HeadRatingWindow; });
    }

    HeadRatingWindow* newPupil()
    {
        m_window = new HeadRatingWindow;
        m_window->show();
        m_window->initListBox();
        return m_window;
    }

    KopfnotenListBox* list() const { return m_window->findChild<KopfnotenListBox*>("KatListBox"); }
    template <typename T> T* control(const char* name) const { return m_window->findChild<T*>(name); }

    // The rows as "indentation text" lines, top to bottom.
    QStringList shownRows() const
    {
        QStringList rows;
        for (QTreeWidgetItem* row : list()->rowsInOrder()) {
            int depth = 0;
            for (QTreeWidgetItem* p = row->parent(); p; p = p->parent())
                ++depth;
            rows.append(QString(depth, u'>') + row->text(0));
        }
        return rows;
    }
    QTreeWidgetItem* row(const QString& mainCat, const QString& subCat, const QString& sgn) const
    {
        return list()->findItem(mainCat, subCat, sgn);
    }
    void openSub(const QString& mainCat, const QString& subCat) { row(mainCat, subCat, "")->setExpanded(true); }
    double shownResult(const QString& mainCat, const QString& subCat) const
    {
        auto* cell = dynamic_cast<RatingResultCell*>(list()->cellAt(row(mainCat, subCat, ""), 3));
        return cell ? cell->value : -1;
    }
    void select(const QList<QTreeWidgetItem*>& rows)
    {
        list()->clearSelection();
        for (QTreeWidgetItem* r : rows)
            r->setSelected(true);
    }
    // Types into the editor of (row, column) and ends the edit with Return.
    void editCell(QTreeWidgetItem* r, int column, const QString& text)
    {
        list()->editItem(r, column);
        auto* editor = list()->viewport()->findChild<QLineEdit*>();
        QVERIFY2(editor, "no editor opened");
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits through a queued call; the closed editor goes later still.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool editorOpens(QTreeWidgetItem* r, int column)
    {
        list()->editItem(r, column);
        auto* editor = list()->viewport()->findChild<QLineEdit*>();
        const bool opened = editor && editor->isVisible();
        if (editor)
            QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return opened;
    }
    double storedWeight(int sgn) const
    {
        QSqlQuery q = m_app->pSentenceDB->SQLSelect("SELECT Gewicht FROM Kopfnotensaetze WHERE Satznr = 0 AND "
                                                    "Satzgruppennr = ?",
                                                    {sgn});
        return q.next() ? q.value(0).toDouble() : -1;
    }
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window.isNull();
    }

private slots:
    void cleanup()
    {
        if (m_window) {
            m_window->dirty = false;
            delete m_window;
        }
        App::setRatingWindowFactory(nullptr);
        m_app.reset();
        m_fake.reset();
        m_dir.reset();
    }

    void newPupilList()
    {
        startApp(windowFixture());
        // Through the menu handler, as "Neuer Schüler" runs it.
        QVERIFY(m_app->_kFileMenuSNew_Action());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w))
                m_window = window;
        QVERIFY(m_window);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvenal - Kopfnoten"));
        QCOMPARE(shownRows(), (QStringList{"K", ">s", ">t", "L", ">u"}));
        QCOMPARE(row("K", "", "")->text(1), QStringLiteral("s,t"));
        QVERIFY(!row("K", "s", "")->isExpanded());
        QCOMPARE(list()->headerItem()->text(4), QStringLiteral("Ü"));

        openSub("K", "s");
        QCOMPARE(shownRows(), (QStringList{"K", ">s", ">>Eins", ">>Zwei", ">t", "L", ">u"}));
        QCOMPARE(row("K", "s", "1")->checkState(4), Qt::Checked);
        QCOMPARE(row("K", "s", "1")->text(2), QStringLiteral("1"));
        QCOMPARE(m_window->dirty, false);
        QCOMPARE(list()->findrow("L", "u", ""), 6);
        QCOMPARE(list()->findrow("K", "t", "3"), -1); // under a closed folder

        // An untouched window closes without a question.
        QVERIFY(m_window->close());
        QVERIFY(closed());
        QVERIFY(m_fake->shown.isEmpty());
    }

    void ratingByDigit()
    {
        startApp(windowFixture());
        newPupil();
        openSub("K", "s");
        openSub("K", "t");
        select({row("K", "s", "1"), row("K", "s", "2"), row("K", "t", "3"), row("K", "s", "")});
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_2);
        // Grade 2 is rating 4 on every selected criterion; the header row is left alone.
        QCOMPARE(m_window->s->getRating("K", "s", "1"), 4.0);
        QCOMPARE(m_window->s->getRating("K", "t", "3"), 4.0);
        QCOMPARE(shownResult("K", "s"), 3.25);
        QCOMPARE(shownResult("K", ""), 3.25);
        QCOMPARE(m_window->dirty, true);

        // Neither a 6 nor a letter rates or moves anything.
        QTest::keyClick(list(), Qt::Key_6);
        QTest::keyClick(list(), Qt::Key_A);
        QCOMPARE(m_window->s->getRating("K", "s", "2"), 4.0);

        select({row("K", "s", "1"), row("K", "s", "2"), row("K", "t", "3")});
        QTest::keyClick(list(), Qt::Key_0);
        QCOMPARE(m_window->s->getKopfnotenString(), QStringLiteral("0000"));
        QCOMPARE(shownResult("K", ""), 0.0);

        // A click on a segment of the selector rates too.
        auto* cell = dynamic_cast<RatingCell*>(list()->cellAt(row("L", "u", ""), 3));
        QVERIFY(!cell); // a header row holds a result bar
        row("L", "u", "")->setExpanded(true);
        auto* selector = dynamic_cast<RatingCell*>(list()->cellAt(row("L", "u", "4"), 3));
        QVERIFY(selector);
        // The segments follow the cell's width at the click.
        const int segment = RatingCell::segmentWidthFor(list()->header()->sectionSize(3));
        QVERIFY(segment > 0);
        QVERIFY(list()->routeCellClick(row("L", "u", "4"), 3, QPoint(3 + 5 * segment + 2, 4)));
        QCOMPARE(m_window->s->getRating("L", "u", "4"), 5.0);
        QCOMPARE(shownResult("L", ""), 4.0);
    }

    void cellLogic()
    {
        RatingCell cell(0, "K", "s", "1", nullptr, nullptr);
        QVERIFY(cell.cellClick(30, 5)); // not laid out yet: nothing, no division by zero
        QCOMPARE(cell.rating, 0.0);
        cell.pSegmentWidth = RatingCell::segmentWidthFor(69);
        QCOMPARE(cell.pSegmentWidth, 10);
        const QList<QPair<int, double>> clicks{{1, 0}, {5, 0}, {13, 1}, {42, 3}, {53, 5}, {200, 5}};
        for (const auto& [x, rating] : clicks) {
            QVERIFY(cell.cellClick(x, 5));
            QCOMPARE(cell.rating, rating);
        }
        cell.setRating(-2);
        QCOMPARE(cell.rating, 0.0);
        RatingResultCell bar(2.5, 4, "K", "", nullptr);
        QVERIFY(bar.cellClick(10, 3));
        QCOMPARE(bar.value, 2.5);
    }

    void weightText_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 1.5 << "1,5";
        QTest::newRow("below one") << 0.5 << "0,5";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void weightText()
    {
        QFETCH(double, weight);
        QFETCH(QString, text);
        QCOMPARE(HeadRatingWindow::weightText(weight), text);
    }

    void weightEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("weight"); // in record and database afterwards
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("whole") << "2" << 2.0 << "2" << true;
        QTest::newRow("comma") << "1,5" << 1.5 << "1,5" << true;
        QTest::newRow("point") << " 0.5 " << 0.5 << "0,5" << true;
        QTest::newRow("zero") << "0" << 0.0 << "0" << true;
        QTest::newRow("empty") << "" << 1.0 << "1" << false;
        QTest::newRow("letters") << "zwei" << 1.0 << "1" << false;
        QTest::newRow("negative") << "-1" << 1.0 << "1" << false;
        QTest::newRow("thousands") << "1.000,5" << 1.0 << "1" << false;
    }
    void weightEdit()
    {
        QFETCH(QString, typed);
        QFETCH(double, weight);
        QFETCH(QString, shown);
        QFETCH(bool, dirty);
        startApp(windowFixture());
        newPupil();
        openSub("K", "s");
        m_window->s->setRating("K", "s", "1", 5);
        m_window->s->setRating("K", "s", "2", 1);
        m_window->dirty = false;
        editCell(row("K", "s", "1"), 2, typed);
        QCOMPARE(row("K", "s", "1")->text(2), shown);
        QCOMPARE(m_window->s->getGewicht("K", "s", "1"), weight);
        QCOMPARE(storedWeight(1), weight);
        QCOMPARE(m_window->dirty, dirty);
        QVERIFY(m_fake->shown.isEmpty());
        // The results follow the weight: (5w + 1) / (w + 1) mapped onto the four steps.
        const double mean = (5 * weight + 1) / (weight + 1);
        QCOMPARE(shownResult("K", "s"), (mean - 1) * 3 / 4 + 1);

        // Closed and opened again, the row shows the weight as stored.
        row("K", "s", "")->setExpanded(false);
        openSub("K", "s");
        QCOMPARE(row("K", "s", "1")->text(2), shown);
    }

    // A library that refuses the write (here: held by another program) keeps the list on what is
    // stored; the editor shows the text it changes.
    void refusedWritesShowTheStoredValues()
    {
        startApp(windowFixture());
        newPupil();
        openSub("K", "s");
        list()->editItem(row("K", "s", "1"), 0);
        auto* editor = list()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), row("K", "s", "1")->text(0));
        QVERIFY(editor->palette().color(QPalette::Highlight).alpha() > 0);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString text = row("K", "s", "1")->text(0);

        ForeignLock lock(m_dir->filePath("kv.vqd"));
        QVERIFY(lock.isLocked());
        editCell(row("K", "s", "1"), 2, "3");
        editCell(row("K", "s", "1"), 0, "Eins neu");
        QCOMPARE(m_fake->shown.size(), 2);
        QCOMPARE(m_fake->shown.first().header, QStringLiteral("FEHLER"));
        QCOMPARE(row("K", "s", "1")->text(2), QStringLiteral("1"));
        QCOMPARE(row("K", "s", "1")->text(0), text);
        QCOMPARE(m_window->s->getGewicht("K", "s", "1"), 1.0);
        QVERIFY(!m_window->dirty);
    }

    // Another program on the same library changed the criterion after this window read it: the edit
    // is not written over it. The message says so and keeps what was typed, the list shows and computes
    // with the stored value, and an edit from there is written.
    void otherProgramChangedTheCriterionMeanwhile_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("theirs");
        QTest::addColumn<QString>("shown"); // the list after the refused edit
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("between"); // typed before the last edit, which must still go through
        QTest::newRow("text") << 0 << QVariant("Eins anders") << QString("Eins anders") << QString("Eins neu")
                              << QString("Eins zwischendurch");
        QTest::newRow("weight") << 2 << QVariant(4.0) << QString("4") << QString("3") << QString("0,1");
    }
    void otherProgramChangedTheCriterionMeanwhile()
    {
        QFETCH(int, column);
        QFETCH(QVariant, theirs);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, between);
        startApp(windowFixture());
        newPupil();
        openSub("K", "s");
        m_window->s->setRating("K", "s", "1", 5);
        m_window->s->setRating("K", "s", "2", 1);

        SentenceDatabase other;
        other.setDatabaseFile(m_dir->filePath("kv.vqd"));
        QVERIFY(other.Connect());
        const QString field = column == 0 ? QStringLiteral("Satz") : QStringLiteral("Gewicht");
        QVERIFY(other.SQLExecute("UPDATE Kopfnotensaetze SET " + field + " = ? WHERE Satzgruppennr = 1 AND Satznr = 0",
                                 {theirs}));
        const auto stored = [&] {
            QSqlQuery q = other.SQLSelect("SELECT " + field +
                                          " FROM Kopfnotensaetze WHERE Satzgruppennr = 1 AND "
                                          "Satznr = 0");
            return q.next() ? SentenceDatabase::textOf(q.value(0)) : QString();
        };

        editCell(row("K", "s", "1"), column, typed);
        QCOMPARE(m_fake->shown.size(), 1);
        QCOMPARE(m_fake->shown.first().header, QStringLiteral("Speichern nicht möglich!"));
        const QString message = m_fake->shown.first().text;
        QVERIFY2(message.contains(QStringLiteral("Ein anderes Programm hat dieses Kriterium inzwischen geändert")),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("\n\nNicht gespeichert wurde:\n") + typed), qPrintable(message));
        QCOMPARE(stored(), shown);
        QCOMPARE(row("K", "s", "1")->text(column), shown);
        const double weight = column == 2 ? theirs.toDouble() : 1.0;
        QCOMPARE(m_window->s->getGewicht("K", "s", "1"), weight);
        QCOMPARE(m_window->s->getSatz2SGN("1"), column == 0 ? shown : QStringLiteral("Eins"));
        QCOMPARE(shownResult("K", "s"), ((5 * weight + 1) / (weight + 1) - 1) * 3 / 4 + 1);

        editCell(row("K", "s", "1"), column, typed);
        QCOMPARE(m_fake->shown.size(), 1);
        QCOMPARE(stored(), typed);
        QCOMPARE(row("K", "s", "1")->text(column), typed);
        // Each value written is what the next edit compares against.
        editCell(row("K", "s", "1"), column, between);
        editCell(row("K", "s", "1"), column, typed);
        QCOMPARE(m_fake->shown.size(), 1);
        QCOMPARE(stored(), typed);
    }

    void criterionTextAndTransferBox()
    {
        startApp(windowFixture());
        newPupil();
        openSub("K", "s");
        QVERIFY(editorOpens(row("K", "s", "1"), 0));
        QVERIFY(!editorOpens(row("K", "s", "2"), 0)); // not changeable
        QVERIFY(editorOpens(row("K", "s", "2"), 2));
        QVERIFY(!editorOpens(row("K", "s", ""), 2)); // header rows have no weight
        QVERIFY(!editorOpens(row("K", "s", "1"), 3));

        editCell(row("K", "s", "1"), 0, "Eins neu");
        QCOMPARE(m_window->s->getSatz2SGN("1"), QStringLiteral("Eins neu"));
        QSqlQuery q = m_app->pSentenceDB->SQLSelect("SELECT Satz FROM Kopfnotensaetze WHERE Satznr = 0 AND "
                                                    "Satzgruppennr = 1");
        QVERIFY(q.next());
        QCOMPARE(SentenceDatabase::textOf(q.value(0)), QStringLiteral("Eins neu"));

        // Unticking "Ü" changes the record only, and the box stays unticked when rebuilt.
        m_window->dirty = false;
        row("K", "s", "2")->setCheckState(4, Qt::Unchecked);
        QCOMPARE(m_window->s->getUebernahme("K", "s", "2"), false);
        QCOMPARE(m_window->dirty, false);
        row("K", "s", "")->setExpanded(false);
        openSub("K", "s");
        QCOMPARE(row("K", "s", "2")->checkState(4), Qt::Unchecked);
    }

    void folderKeys()
    {
        startApp(windowFixture());
        newPupil();
        openSub("K", "s");
        list()->setFocus();
        // Left closes both selected main rows, with the rows below them.
        select({row("K", "", ""), row("K", "s", "1"), row("L", "", "")});
        QTest::keyClick(list(), Qt::Key_Left);
        QCOMPARE(shownRows(), (QStringList{"K", "L"}));
        QVERIFY(list()->selectedItems().size() == 2);
        QTest::keyClick(list(), Qt::Key_Right);
        QCOMPARE(shownRows(), (QStringList{"K", ">s", ">t", "L", ">u"}));
        // A double click opens or closes the first selected folder.
        select({row("K", "t", "")});
        QSignalSpy spy(list(), &QTreeWidget::itemDoubleClicked);
        // The press of a double click comes first, as from a real mouse.
        const QPoint onText = list()->visualItemRect(row("K", "t", "")).topLeft() + QPoint(20, 3);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, onText);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, onText);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(shownRows(), (QStringList{"K", ">s", ">t", ">>Drei", "L", ">u"}));
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosenFile");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("written");
        QTest::newRow("Abbrechen") << -1 << "" << true << false;
        QTest::newRow("Nicht sichern") << 0 << "" << false << false;
        QTest::newRow("Sichern, chooser cancelled") << 1 << "" << true << false;
        QTest::newRow("Sichern") << 1 << "Pupil" << false << true;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, chosenFile);
        QFETCH(bool, staysOpen);
        QFETCH(bool, written);
        startApp(windowFixture());
        newPupil();
        QTest::keyClicks(control<QLineEdit>("PrenameEditField"), "A");
        QCOMPARE(m_window->s->getVorname(), QStringLiteral("A"));
        QVERIFY(m_window->dirty);
        m_fake->messageAnswers.enqueue(answer);
        const QString path = chosenFile.isEmpty() ? QString() : m_dir->filePath(chosenFile);
        m_fake->saveFileAnswers.enqueue(path);
        // Asked from a minimised window, the question brings the pupil's window up first.
        m_window->showMinimized();
        m_window->close();
        QCOMPARE(m_fake->shown.first().header, QStringLiteral("Änderungen sichern?"));
        QCOMPARE(m_fake->shown.first().captions,
                 (QStringList{"Sichern", QStringLiteral("Nicht sichern") + QChar(13), "Abbrechen"}));
        QCOMPARE(!closed(), staysOpen);
        if (staysOpen) {
            QVERIFY(m_window->dirty);
            QVERIFY(!m_window->isMinimized());
        }
        QCOMPARE(QFile::exists(path + ".kvk"), written);
    }

    void cancelledQuestionStopsTheQuit()
    {
        startApp(windowFixture());
        newPupil();
        m_app->setExitFunction([](int) {});
        m_window->s->setRating("K", "s", "1", 3);
        m_fake->messageAnswers.enqueue(-1);
        QVERIFY(!m_app->quitApplication(0));
        QVERIFY(!m_app->hasQuit());
        QVERIFY(m_window && m_window->isVisible());
        QVERIFY(m_app->pSentenceDB->isConnected());
    }

    void openRateSaveReopen()
    {
        startApp(windowFixture());
        newPupil();
        control<QLineEdit>("PrenameEditField")->setText("Jörg");
        control<QLineEdit>("NameEditField")->setText("Gärtner/Sohn");
        control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
        QCOMPARE(m_window->s->getGeschlecht(), 1);
        openSub("K", "s");
        select({row("K", "s", "1")});
        QTest::keyClick(list(), Qt::Key_1);
        m_fake->saveFileAnswers.enqueue(m_dir->filePath("joerg"));
        // "Schüler sichern" and the print items are on while the window is in front.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        Menu::instance().updateEnabling();
        QVERIFY(Menu::instance().item("kFileMenuSchuelersichern")->isEnabled());
        QVERIFY(!Menu::instance().item("kFileMenuSchuelersichernunter")->isEnabled());
        QVERIFY(Menu::instance().item("kFileMenuDrucken")->isEnabled());
        Menu::instance().item("kFileMenuSchuelersichern")->trigger();
        QCOMPARE(m_fake->shown.last().kind, QStringLiteral("save"));
        QCOMPARE(m_fake->shown.last().text, QStringLiteral("Gärtner-Sohn, Jörg.kvk"));
        const QString file = m_dir->filePath("joerg.kvk");
        QCOMPARE(m_window->f, file);
        QVERIFY(!m_window->dirty);
        delete m_window;

        // Opened as App opens it: a new window, its file set, the document read.
        m_app->Event_OpenDocument(file);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w))
                m_window = window;
        QVERIFY(m_window);
        QCOMPARE(control<QLineEdit>("PrenameEditField")->text(), QStringLiteral("Jörg"));
        QCOMPARE(control<QLineEdit>("NameEditField")->text(), QStringLiteral("Gärtner/Sohn"));
        QCOMPARE(control<QComboBox>("SexPopupMenu")->currentIndex(), 1);
        QCOMPARE(m_window->s->getRating("K", "s", "1"), 5.0);
        QCOMPARE(shownResult("K", ""), 4.0);
        QVERIFY(!m_window->dirty);

        // Saved again, it goes to its file without a chooser.
        m_window->s->setRating("K", "s", "2", 1);
        const int shownBefore = int(m_fake->shown.size());
        QVERIFY(m_window->saveDocument());
        QCOMPARE(int(m_fake->shown.size()), shownBefore);
        Schueler back;
        KopfnotenLoad::load(m_app->pSentenceDB.get(), back);
        QVERIFY(PupilDocument::readFile(file, back).accepted());
        QCOMPARE(back.getKopfnotenString(), QStringLiteral("1500"));
    }

    void rejectedDocuments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("wrong root") << QByteArray("<Schueler><Vorname>Anna</Vorname></Schueler>");
        QTest::newRow("not XML") << QByteArray("Vorname: Anna");
    }
    void rejectedDocuments()
    {
        QFETCH(QByteArray, bytes);
        startApp(windowFixture());
        const QString path = m_dir->filePath("fremd.kvk");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        m_window = new HeadRatingWindow;
        m_window->setFile(path);
        m_window->openDocument(path);
        QCOMPARE(m_fake->shown.size(), 1);
        QCOMPARE(m_fake->shown[0].header, QStringLiteral("Ungültiges Format"));
        QCOMPARE(m_fake->shown[0].text, QStringLiteral("Dies ist kein gültiges Schülerdokument!"));
        QVERIFY(m_window->f.isEmpty());
        QCOMPARE(m_window->s->getVorname(), QString());
        QCOMPARE(shownRows(), (QStringList{"K", ">s", ">t", "L", ">u"}));
        // The next save asks for a file and leaves the foreign one alone.
        m_window->s->setRating("K", "s", "1", 2);
        QVERIFY(!m_window->saveDocument());
        QCOMPARE(m_fake->shown.last().kind, QStringLiteral("save"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // A FIFO named like a document, however it comes: said to be unreadable at once, never waited on
    // (the window froze, and no signal could end the program).
    void unreadableDocument_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("command line") << "command line";
        QTest::newRow("chooser") << "chooser";
        QTest::newRow("second start") << "second start";
    }
    void unreadableDocument()
    {
        QFETCH(QString, route);
        startApp(windowFixture());
        const QString path = m_dir->filePath("x.kvk");
        BlockingFifo fifo(path);
        QVERIFY(fifo.isMade());
        if (route == "command line") {
            m_app->Event_OpenDocument(path);
        } else if (route == "chooser") {
            m_fake->openFileAnswers.enqueue(path);
            QVERIFY(m_app->_kFileMenuSchueleroeffnen_Action());
        } else {
            // As the running program takes a later start's documents.
            SingleInstance running(m_dir->filePath("instance"));
            QVERIFY(running.listen());
            connect(&running, &SingleInstance::pathsReceived, m_app.get(), [this](const QStringList& paths) {
                for (const QString& received : paths)
                    m_app->Event_OpenDocument(received);
            });
            QSignalSpy received(&running, &SingleInstance::pathsReceived);
            // From another thread, as another process would: the running one answers from its event loop.
            std::future<SingleInstance::HandOver> handed = std::async(std::launch::async, [this, path] {
                return SingleInstance(m_dir->filePath("instance")).handOver({path});
            });
            QVERIFY(received.wait(5000));
            QCOMPARE(handed.get(), SingleInstance::HandOver::Confirmed);
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w))
                m_window = window;
        QVERIFY2(!fifo.wasWaitedOn(), "the FIFO was opened and waited on");
        QVERIFY(m_window);
        QCOMPARE(m_fake->shown.last().header, QStringLiteral("Datei nicht lesbar"));
        QVERIFY2(
            m_fake->shown.last().text.startsWith(QStringLiteral("Das Schülerdokument „x.kvk“ konnte nicht geöffnet")),
            qPrintable(m_fake->shown.last().text));
        // No save target: a later save asks for a file and never writes into the FIFO.
        QVERIFY(m_window->f.isEmpty());
    }

    void withoutCriteria()
    {
        startApp({});
        const QString path = m_dir->filePath("anna.kvk");
        QFile file(path);
        const QByteArray stored = "<KorvenalKopfnoten><Vorname>Anna</Vorname><Kopfnoten>1234</Kopfnoten>"
                                  "</KorvenalKopfnoten>";
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();
        m_app->Event_OpenDocument(path);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<HeadRatingWindow*>(w))
                m_window = window;
        QVERIFY(m_window);
        QVERIFY(!m_window->hasCriteria());
        QCOMPARE(m_fake->shown.size(), 1); // said once, not again for the document
        QCOMPARE(m_fake->shown[0].header, QStringLiteral("Keine Kopfnotenkriterien"));
        QVERIFY(m_window->f.isEmpty());
        QCOMPARE(m_window->s->getVorname(), QString());

        // Never saved, so the stored ratings survive.
        control<QLineEdit>("PrenameEditField")->setText("Anna");
        m_fake->saveFileAnswers.enqueue(path);
        QVERIFY(!m_window->saveDocument());
        QCOMPARE(m_fake->shown.last().header, QStringLiteral("Sichern nicht möglich"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
    }

    // The document names criteria by position: a count that differs is said once, on opening, and
    // ratings beyond this library's criteria survive the next save even without an edit.
    void ratingCountDiffers_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("saved");
        const QString thirteen = "1234512345123";
        QTest::newRow("20 for 13") << thirteen + "4512345" << true << thirteen + "4512345";
        QTest::newRow("13 for 13") << thirteen << false << thirteen;
        QTest::newRow("10 for 13") << thirteen.left(10) << true << thirteen.left(10) + "000";
    }
    void ratingCountDiffers()
    {
        QFETCH(QString, digits);
        QFETCH(bool, told);
        QFETCH(QString, saved);
        QList<CriterionRecord> thirteenCriteria;
        for (int sgn = 1; sgn <= 13; ++sgn)
            thirteenCriteria.append({sgn <= 7 ? "K" : "L", sgn <= 4 ? "s" : "t", sgn, QString::number(sgn)});
        startApp(thirteenCriteria);
        const QString path = m_dir->filePath("anna.kvk");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(documentWithDigits(digits));
        file.close();

        m_app->Event_OpenDocument(path);
        m_window = qobject_cast<HeadRatingWindow*>(m_app->ratingWindowShowing(path)->widget());
        QCOMPARE(m_window->s->getRating("K", "s", "1"), 5.0);
        QCOMPARE(m_window->s->getRating("L", "t", "10"), 1.0);
        QStringList headers;
        for (const FakePlatformServices::Shown& shown : std::as_const(m_fake->shown))
            headers.append(shown.header);
        QCOMPARE(headers, told ? QStringList{"Anzahl der Bewertungen weicht ab"} : QStringList());
        if (told)
            QVERIFY(m_fake->shown[0].text.contains(QStringLiteral("%1 Bewertungen").arg(digits.size())));

        QVERIFY(m_window->saveDocument());
        QCOMPARE(savedDigits(path), saved);
        QCOMPARE(m_fake->shown.size(), headers.size()); // saving asks nothing
    }

    // A save first checks that the file still holds what this window read or last wrote.
    void fileChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::newRow("untouched") << "none" << -1 << false << true;
        QTest::newRow("deleted by another program") << "deleted" << -1 << false << true;
        QTest::newRow("rewritten, Abbrechen") << "rewritten" << -1 << true << false;
        QTest::newRow("rewritten, Überschreiben") << "rewritten" << 1 << true << true;
        QTest::newRow("other window saved, Abbrechen") << "other window" << -1 << true << false;
        QTest::newRow("other window saved, Überschreiben") << "other window" << 1 << true << true;
    }
    void fileChangedMeanwhile()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        startApp(windowFixture());
        const QString path = m_dir->filePath("anna.kvk");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(documentWithDigits("1234"));
        file.close();
        m_app->Event_OpenDocument(path);
        m_window = qobject_cast<HeadRatingWindow*>(m_app->ratingWindowShowing(path)->widget());

        if (change == QLatin1String("deleted")) {
            // Its folder stays on the same disk: the window writes the file there again.
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("rewritten")) {
            // Another program, same length: only the contents tell.
            const QByteArray other = documentWithDigits("5432");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(other);
            file.close();
        } else if (change == QLatin1String("other window")) {
            // A new pupil saved over the file from a second window (its chooser confirmed it).
            auto* other = new HeadRatingWindow;
            other->initListBox();
            other->findChild<QLineEdit*>("PrenameEditField")->setText("Ben");
            m_fake->saveFileAnswers.enqueue(path);
            QVERIFY(other->saveDocument());
            delete other;
        }
        QFile disk(path);
        const QByteArray onDisk = disk.open(QIODevice::ReadOnly) ? disk.readAll() : QByteArray();
        disk.close();

        m_window->s->setRating("K", "s", "1", 1);
        m_window->dirty = true;
        const int shownBefore = int(m_fake->shown.size());
        m_fake->messageAnswers.enqueue(answer);
        QCOMPARE(m_window->saveDocument(), written);
        QCOMPARE(int(m_fake->shown.size()) - shownBefore, asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_fake->shown.last().header, QStringLiteral("Die Datei wurde inzwischen verändert."));
            QVERIFY(m_fake->shown.last().text.contains(QStringLiteral("„anna.kvk“")));
            QCOMPARE(m_fake->shown.last().captions, (QStringList{"Überschreiben", "", "Abbrechen"}));
        }
        QVERIFY(disk.open(QIODevice::ReadOnly));
        QCOMPARE(disk.readAll(), written ? PupilDocument::toXml(*m_window->s) : onDisk);
        disk.close();
        QCOMPARE(m_window->dirty, !written);
        if (!written)
            return;
        // What this window wrote is its own: the next save asks nothing.
        m_window->s->setRating("K", "s", "2", 2);
        QVERIFY(m_window->saveDocument());
        QCOMPARE(int(m_fake->shown.size()) - shownBefore, asked ? 1 : 0);
        QCOMPARE(savedDigits(path), QStringLiteral("5434"));
    }

    // A document whose medium or folder went away is not re-created where it was: the teacher hears of
    // it and chooses the place, or cancels and keeps the window unsaved. A file deleted from a folder
    // still on its medium is written there again, as the window promised, without a question.
    void savedWhereTheDocumentIsGone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer"); // the answer ready for a question
        QTest::addColumn<bool>("asked");
        QTest::newRow("file deleted, saved back (Abbrechen ready)") << "deleted" << -1 << false;
        QTest::newRow("file deleted, saved back (Sichern unter ready)") << "deleted" << 1 << false;
        QTest::newRow("folder deleted, medium still there, Abbrechen") << "folder deleted" << -1 << true;
        QTest::newRow("folder deleted, medium still there, Sichern unter") << "folder deleted" << 1 << true;
        QTest::newRow("medium pulled, Abbrechen") << "pulled" << -1 << true;
        QTest::newRow("medium pulled, Sichern unter") << "pulled" << 1 << true;
        QTest::newRow("medium pulled, same file in the folder left behind, Abbrechen") << "shadowed" << -1 << true;
        QTest::newRow("medium pulled, same file in the folder left behind, Sichern unter") << "shadowed" << 1 << true;
    }
    void savedWhereTheDocumentIsGone()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        startApp(windowFixture());
        std::unique_ptr<SmallDisk> stick;
        const bool onTheLocalDisk = change == QLatin1String("deleted") || change == QLatin1String("folder deleted");
        if (!onTheLocalDisk) {
            stick = std::make_unique<SmallDisk>();
            if (!stick->isMounted())
                QSKIP(qPrintable(stick->refusal()));
        }
        QVERIFY(QDir(m_dir->path()).mkpath("schueler"));
        const QString path = stick ? stick->filePath("Stick.kvk") : m_dir->filePath("schueler/Stick.kvk");
        const QString folder = QFileInfo(path).absolutePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(documentWithDigits("1234"));
        file.close();
        m_app->Event_OpenDocument(path);
        m_window = qobject_cast<HeadRatingWindow*>(m_app->ratingWindowShowing(path)->widget());
        QVERIFY(m_window);
        m_window->s->setRating("K", "s", "1", 1);
        m_window->dirty = true;

        if (change == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("folder deleted")) {
            QVERIFY(QDir(folder).removeRecursively());
        } else {
            QVERIFY(stick->pull());
            QVERIFY(QFileInfo(folder).isDir());
        }
        if (change == QLatin1String("shadowed")) {
            // The very document, on the local disk below where the medium was: its contents alone can't tell.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(documentWithDigits("1234"));
            file.close();
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY(QDir(m_dir->path()).mkpath("anderswo"));
        const QString elsewhere = m_dir->filePath("anderswo/gesichert.kvk");
        m_fake->saveFileAnswers.enqueue(elsewhere);
        m_fake->messageAnswers.enqueue(answer);
        const int shownBefore = int(m_fake->shown.size());

        if (!asked) {
            // Back where it was, with nothing asked and the chooser's answer still unused.
            QVERIFY(m_window->saveDocument());
            QCOMPARE(int(m_fake->shown.size()), shownBefore);
            QCOMPARE(m_fake->messageAnswers.size(), 1);
            QCOMPARE(m_fake->saveFileAnswers.size(), 1);
            QVERIFY(!m_window->dirty);
            QCOMPARE(m_window->f, path);
            QCOMPARE(savedDigits(path), QStringLiteral("5234"));
            QVERIFY(!QFileInfo::exists(elsewhere));
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("Stick.kvk")});
            // The file is the window's own again: the next save goes there without a question too.
            m_window->s->setRating("K", "s", "2", 2);
            QVERIFY(m_window->saveDocument());
            QCOMPARE(int(m_fake->shown.size()), shownBefore);
            QCOMPARE(savedDigits(path), QStringLiteral("5434"));
            return;
        }
        QCOMPARE(m_window->saveDocument(), answer == 1);
        const QList<FakePlatformServices::Shown> shown = m_fake->shown.mid(shownBefore);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown[0].kind, QStringLiteral("message"));
        QCOMPARE(shown[0].header, QStringLiteral("Schüler nicht gesichert"));
        QVERIFY2(shown[0].text.contains(QStringLiteral("„Stick.kvk“")), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(QStringLiteral("nicht mehr vorhanden")), qPrintable(shown[0].text));
        QCOMPARE(shown[0].captions, (QStringList{"Sichern unter...", "", "Abbrechen"}));
        // Nothing was written where the document was, not even a temporary file.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (change == QLatin1String("shadowed"))
            QCOMPARE(savedDigits(path), QStringLiteral("1234"));
        if (answer != 1) {
            QCOMPARE(shown.size(), 1);
            QVERIFY(m_window->dirty);
            QCOMPARE(m_window->f, path);
            QVERIFY(!QFileInfo::exists(elsewhere));
            return;
        }
        // The chooser offers the document's name; after a pulled medium or a deleted folder it opens away from there.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, QStringLiteral("save"));
        QCOMPARE(shown[1].text, QStringLiteral("Stick.kvk"));
        QCOMPARE(m_fake->saveFolders.last(), change == QLatin1String("deleted") ? folder : App::documentsFolder());
        QVERIFY(!m_window->dirty);
        QCOMPARE(m_window->f, elsewhere);
        QCOMPARE(savedDigits(elsewhere), QStringLiteral("5234"));
        // The new file is the window's own: the next save goes there without a question.
        m_window->s->setRating("K", "s", "2", 2);
        QVERIFY(m_window->saveDocument());
        QCOMPARE(int(m_fake->shown.size()), shownBefore + 2);
        QCOMPARE(savedDigits(elsewhere), QStringLiteral("5434"));
    }

    // A closed window goes with all it made: a hundred pupils opened, shown and closed through the
    // menu leave no widget behind and the memory flat (each closed window used to keep ~130 kB of
    // the style's pixmaps); repainting an open window adds nothing either.
    void closedWindowsLeaveNothingBehind()
    {
        startApp(windowFixture());
        const auto openPaintClose = [this] {
            if (!m_app->_kFileMenuSNew_Action())
                return false;
            m_window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<HeadRatingWindow*>(w); window && window->isVisible())
                    m_window = window;
            if (!m_window)
                return false;
            openSub("K", "s");
            m_window->grab(); // painted as on the screen
            // "Schließen" closes the front window.
            return m_app->_kFileMenuClose_Action() && closed();
        };
        // The first windows fill what all windows share (fonts, pictures).
        for (int i = 0; i < 3; ++i)
            QVERIFY(openPaintClose());
        const qsizetype widgets = QApplication::allWidgets().size();
        const qint64 before = heapInUse();
        for (int i = 0; i < 100; ++i)
            QVERIFY2(openPaintClose(), qPrintable(QStringLiteral("window %1").arg(i)));
        QCOMPARE(QApplication::allWidgets().size(), widgets);
        const qint64 grown = heapInUse() - before;
        QVERIFY2(grown < kFlat, qPrintable(QStringLiteral("100 windows kept %1 kB").arg(grown / 1024)));

        newPupil();
        openSub("K", "s");
        select({row("K", "s", "1")});
        m_window->grab();
        const qint64 shown = heapInUse();
        for (int i = 0; i < 100; ++i) {
            select({row("K", "s", i % 2 ? "1" : "2")});
            m_window->grab();
        }
        QVERIFY2(heapInUse() - shown < kFlat,
                 qPrintable(QStringLiteral("100 paints kept %1 kB").arg((heapInUse() - shown) / 1024)));
    }

    void failedSaveKeepsTheWindowDirty()
    {
        startApp(windowFixture());
        newPupil();
        m_window->s->setRating("K", "s", "1", 3);
        m_window->setFile(m_dir->filePath("no/such/folder/x.kvk"));
        QVERIFY(!m_window->saveDocument());
        QVERIFY(m_window->dirty);
        QCOMPARE(m_fake->shown.last().header, QStringLiteral("Sichern fehlgeschlagen"));
        // Closing with "Sichern" then keeps the window open.
        m_fake->messageAnswers.enqueue(1);
        m_window->close();
        QVERIFY(!closed());
    }
};

QTEST_MAIN(TestHeadRatingWindow)
#include "tst_headratingwindow.moc"
