// The standard form: category, main sentence and appendix make the complete sentence; a double
// click or a drag hands on the clicked row alone; lists that get nothing are cleared.
#include "App.h"
#include "FakePlatformServices.h"
#include "FakeTargetBridge.h"
#include "KVListBox.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceImport.h"
#include "SentenceWindow.h"
#include "SentenceWindowTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

class SentenceWindowStandardTest : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void categoryChoiceFillsTheChain();
    void completeSentence_data();
    void completeSentence();
    void completeSentenceFollowsNameAndSex();
    void doubleClickTransfersTheClickedRow();
    void dragCarriesTheRowAlone();
    void categoryWithoutMainSentencesClearsTheForm();
    void noCategoriesClearTheForm();

private:
    QComboBox* popup() const { return control<QComboBox>("StdCategoriesPopupMenu"); }
    KVListBox* sentences() const { return control<KVListBox>("StandardSentencesListBox"); }
    KVListBox* appendices() const { return control<KVListBox>("StandardAppendicesListBox"); }
    QString complete() const { return control<QPlainTextEdit>("CompleteStdSentenceEditField")->toPlainText(); }
    void chooseCategory(const QString& category) { popup()->setCurrentIndex(popup()->findText(category)); }
};

// Rows with Appendixnr 0 show as main sentences; the other rows show as appendices of the main
// sentence with the same Satznr, as the expected lists below bear out. "Arbeit" thus has three
// main sentences: the second has two appendices and the third is empty with the appendix "z". "Nur
// Anhang" has an appendix but no main sentence.
void SentenceWindowStandardTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startWithEmptyDatabase(Bridge::Scripted, 3));
    useSelectionTarget();
    SentenceImport in = importer();
    // category, Katnr, Satznr, Appendixnr, sentence
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 1, 0, "_ arbeitet sorgfältig"));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 2, 0, "#Er/Sie# löst Aufgaben"));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 2, 1, "wenn #er/sie# Zeit hat"));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 2, 2, "auch schwierige"));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 3, 0, ""));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 3, 1, "z"));
    QVERIFY(in.InsertStdDBRec("Heft", 2, 1, 0, "_s Heft ist sauber"));
    QVERIFY(in.InsertStdDBRec("Nur Anhang", 3, 1, 1, "nur Anhang"));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 10, 1, "m1", ""));

    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // Tab 4 is the standard page that every test in this class works on.
    control<QTabWidget>("TabPanel1")->setCurrentIndex(4);
}

void SentenceWindowStandardTest::cleanupTestCase()
{
    stopApp();
}

// Resets the name to Hans and the sex to index 0, whose "#Er/Sie#" forms as "Er". It then reloads
// the categories that noCategoriesClearTheForm empties and rebuilds the popup, which puts it back
// on the first category. The recorded sheets and bridge calls are cleared so each test counts only
// its own.
void SentenceWindowStandardTest::init()
{
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Hans"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(0);
    m_app->GetStdCategories();
    window()->InitStdCategoriesPopUp();
    m_services->shown.clear();
    m_bridge->calls.clear();
}

void SentenceWindowStandardTest::categoryChoiceFillsTheChain()
{
    // Building the popup selects the first category and its first main sentence, with no appendix
    // chosen. The complete sentence is then the main sentence with "_" replaced by the name and a
    // full stop added.
    QCOMPARE(popup()->count(), 3);
    QCOMPARE(popup()->itemText(0), QStringLiteral("Arbeit"));
    QCOMPARE(popup()->currentIndex(), 0);
    QCOMPARE(rows(sentences()), QStringList({"_ arbeitet sorgfältig", "#Er/Sie# löst Aufgaben", ""}));
    QCOMPARE(sentences()->selectedRow(), 0);
    QVERIFY(appendices()->count() == 0);
    QCOMPARE(complete(), QStringLiteral("Hans arbeitet sorgfältig."));

    chooseCategory(QStringLiteral("Heft"));
    QCOMPARE(rows(sentences()), QStringList({"_s Heft ist sauber"}));
    // "_s" after a name ending in s becomes an apostrophe: "_s Heft" with Hans gives "Hans' Heft",
    // where the transfer tests get "Annas Heft".
    QCOMPARE(complete(), QStringLiteral("Hans' Heft ist sauber."));

    // A class change runs the chain again from the first category.
    control<QComboBox>("ClassesPopupMenu")->setCurrentIndex(4);
    QCOMPARE(popup()->currentText(), QStringLiteral("Arbeit"));
    QCOMPARE(complete(), QStringLiteral("Hans arbeitet sorgfältig."));
    QVERIFY(m_services->shown.isEmpty());
}

// A row of -1 means nothing is selected. An appendix is joined with ", " and no full stop follows,
// while a main sentence standing alone ends with ".". An empty main sentence gives an empty
// complete sentence even when its appendix "z" is chosen.
void SentenceWindowStandardTest::completeSentence_data()
{
    QTest::addColumn<int>("sentenceRow");
    QTest::addColumn<int>("appendixRow");
    QTest::addColumn<QStringList>("appendixRows");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    const QStringList ofB{"wenn #er/sie# Zeit hat", "auch schwierige"};
    QTest::newRow("sentence alone") << 0 << -1 << none << "Hans arbeitet sorgfältig.";
    QTest::newRow("sentence with appendices, none chosen") << 1 << -1 << ofB << "Er löst Aufgaben.";
    QTest::newRow("first appendix") << 1 << 0 << ofB << "Er löst Aufgaben, wenn er Zeit hat";
    QTest::newRow("second appendix") << 1 << 1 << ofB << "Er löst Aufgaben, auch schwierige";
    QTest::newRow("empty sentence") << 2 << -1 << QStringList{"z"} << "";
    QTest::newRow("empty sentence with appendix") << 2 << 0 << QStringList{"z"} << "";
    QTest::newRow("no sentence chosen") << -1 << -1 << none << "";
}

void SentenceWindowStandardTest::completeSentence()
{
    QFETCH(int, sentenceRow);
    QFETCH(int, appendixRow);
    QFETCH(QStringList, appendixRows);
    QFETCH(QString, expected);

    // Start from another main sentence, so choosing this one refills the appendices.
    sentences()->setCurrentRow(sentenceRow == 1 ? 0 : 1);
    // Row -1 clears the selection instead of choosing a row, so the lists and the complete
    // sentence must fall back to empty.
    if (sentenceRow >= 0)
        sentences()->setCurrentRow(sentenceRow);
    else
        sentences()->clearSelection();
    // The appendices show their marks unformed, and a freshly filled appendix list has no
    // selection.
    QCOMPARE(rows(appendices()), appendixRows);
    QCOMPARE(appendices()->selectedRow(), -1);
    if (appendixRow >= 0)
        appendices()->setCurrentRow(appendixRow);
    QCOMPARE(complete(), expected);
    // The visible field and the getter used for transfer must agree.
    QCOMPARE(window()->GetCompleteStdSentence(), expected);

    // Clearing the appendix goes back to the sentence with its full stop.
    if (appendixRow >= 0) {
        appendices()->clearSelection();
        // Dropping the appendix keeps the part before ", " and adds the full stop. For example,
        // "Er löst Aufgaben, wenn er Zeit hat" becomes "Er löst Aufgaben.", while an empty
        // expected text stays empty.
        QCOMPARE(complete(), expected.isEmpty() ? QString() : expected.section(QStringLiteral(", "), 0, 0) + ".");
    }
    QVERIFY(m_services->shown.isEmpty());
}

// Changing the sex or the name forms the complete sentence again without any list being
// reselected.
void SentenceWindowStandardTest::completeSentenceFollowsNameAndSex()
{
    sentences()->setCurrentRow(1);
    appendices()->setCurrentRow(0);
    QCOMPARE(complete(), QStringLiteral("Er löst Aufgaben, wenn er Zeit hat"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    QCOMPARE(complete(), QStringLiteral("Sie löst Aufgaben, wenn sie Zeit hat"));
    sentences()->setCurrentRow(0);
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Anna"));
    QCOMPARE(complete(), QStringLiteral("Anna arbeitet sorgfältig."));
}

void SentenceWindowStandardTest::doubleClickTransfersTheClickedRow()
{
    // The first sentence is selected; the double click on the second hands on the second.
    QCOMPARE(sentences()->selectedRow(), 0);
    // The double click hands on the formed text of row 1 without a full stop, even though row 0
    // was selected. transferred() keeps adding up until the bridge calls are cleared, so the
    // appendix joins the list at 313.
    doubleClickRow(sentences(), 1);
    QCOMPARE(transferred(), QStringList({"Er löst Aufgaben"}));

    doubleClickRow(appendices(), 1);
    QCOMPARE(transferred(), QStringList({"Er löst Aufgaben", "auch schwierige"}));

    // Beside the rows there is nothing to hand on.
    m_bridge->calls.clear();
    // The point lies 10 pixels below the last appendix row's rectangle, where no row is hit.
    const QRect last = appendices()->visualItemRect(appendices()->item(appendices()->count() - 1));
    const QPoint beside(last.center().x(), last.bottom() + 10);
    QTest::mouseClick(appendices()->viewport(), Qt::LeftButton, Qt::NoModifier, beside);
    QTest::mouseDClick(appendices()->viewport(), Qt::LeftButton, Qt::NoModifier, beside);
    QVERIFY(transferred().isEmpty());
    // The click beside the rows cleared the appendix: the sentence stands alone again.
    QCOMPARE(complete(), QStringLiteral("Er löst Aufgaben."));
}

void SentenceWindowStandardTest::dragCarriesTheRowAlone()
{
    sentences()->setCurrentRow(1);
    const auto dragged = [](QListWidget* list, int row) {
        std::unique_ptr<QMimeData> mime(list->model()->mimeData({list->model()->index(row, 0)}));
        return mime ? mime->text() : QStringLiteral("<none>");
    };
    QCOMPARE(dragged(sentences(), 0), QStringLiteral("Hans arbeitet sorgfältig"));
    QCOMPARE(dragged(sentences(), 1), QStringLiteral("Er löst Aufgaben"));
    QCOMPARE(dragged(appendices(), 0), QStringLiteral("wenn er Zeit hat"));
    QVERIFY(sentences()->dragEnabled());
    QVERIFY(appendices()->dragEnabled());
}

void SentenceWindowStandardTest::categoryWithoutMainSentencesClearsTheForm()
{
    sentences()->setCurrentRow(1);
    appendices()->setCurrentRow(0);
    // "Nur Anhang" has no main sentence, so both lists and the complete sentence are emptied
    // without any sheet. Choosing "Arbeit" afterwards refills them.
    chooseCategory(QStringLiteral("Nur Anhang"));
    QCOMPARE(sentences()->count(), 0);
    QCOMPARE(appendices()->count(), 0);
    QCOMPARE(complete(), QString());
    QVERIFY(m_services->shown.isEmpty());

    chooseCategory(QStringLiteral("Arbeit"));
    QCOMPARE(sentences()->count(), 3);
    QCOMPARE(complete(), QStringLiteral("Hans arbeitet sorgfältig."));
}

void SentenceWindowStandardTest::noCategoriesClearTheForm()
{
    sentences()->setCurrentRow(1);
    // Emptying the app's category list and rebuilding the popup leaves no category to fill from.
    m_app->pStdKVCategories.clear();
    window()->InitStdCategoriesPopUp();
    QCOMPARE(popup()->count(), 0);
    QCOMPARE(sentences()->count(), 0);
    QCOMPARE(appendices()->count(), 0);
    QCOMPARE(complete(), QString());
    QVERIFY(m_services->shown.isEmpty());

    // Asked to fill without a category, each fill says so and changes nothing.
    window()->FillSentenceListBoxStd();
    window()->FillSentenceListBoxStdAppendix();
    // Each fill records one message, in call order, and the sentence list stays empty.
    QCOMPARE(m_services->texts(), QStringList({"Runtime ERROR: FillStdSentenceListBox",
                                               "Runtime ERROR: FillSentenceListBoxStdAppendix"}));
    QCOMPARE(sentences()->count(), 0);
}

QTEST_MAIN(SentenceWindowStandardTest)
#include "tst_sentencewindow_standard.moc"
