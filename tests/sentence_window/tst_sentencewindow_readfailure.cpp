// A library that another program holds locked: the orienting table, its draft and the standard
// form say that the library could not be read, instead of showing empty levels or texts, and show
// the stored rows again once the lock has ended.
#include "App.h"
#include "FakePlatformServices.h"
#include "ForeignLock.h"
#include "KVListBox.h"
#include "OrientingListBox.h"
#include "PreferencesClass.h"
#include "SentenceWindowTestSupport.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {
const QString kUnread = QStringLiteral("*** Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden! ");
const QString kCause = QStringLiteral("anderes Programm");

bool saysUnread(const QString& text)
{
    return text.startsWith(kUnread) && text.contains(kCause) && text.endsWith(QStringLiteral(" ***"));
}
} // namespace

class SentenceWindowReadFailureTest : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void orientingTableSaysSoAndIsBuiltAgainLater();
    void orientingDraftSaysSoAndGivesNoText();
    void standardSentencesSaySoAndHandNothingOn();
    void standardAppendicesSaySo();
    void sentenceListNoticeIsNeverHandedOn();
    void numberListUnreadHandsNothingOn();
    void failedCategoryReadKeepsSelectionWithItsLists();
    void failedClassChangeKeepsTheShownClass();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("saetze.vqd")); }
    OrientingListBox* table() const { return control<OrientingListBox>("OrientingListBox"); }
    QComboBox* stdPopup() const { return control<QComboBox>("StdCategoriesPopupMenu"); }
    KVListBox* stdSentences() const { return control<KVListBox>("StandardSentencesListBox"); }
    KVListBox* sentences() const { return control<KVListBox>("SentenceListBox"); }
    KVListBox* supers() const { return control<KVListBox>("SuperCatListBox"); }
    KVListBox* mains() const { return control<KVListBox>("MainCatListBox"); }
    KVListBox* levels() const { return control<KVListBox>("SubCatSectionListBox"); }
    QString transferField() const { return control<QPlainTextEdit>("SentenceFromListField")->toPlainText(); }
    KVListBox* stdAppendices() const { return control<KVListBox>("StandardAppendicesListBox"); }
    QString complete() const { return control<QPlainTextEdit>("CompleteStdSentenceEditField")->toPlainText(); }
    void showPage(int page) { control<QTabWidget>("TabPanel1")->setCurrentIndex(page); }
    void chooseStdCategory(const QString& category) { stdPopup()->setCurrentIndex(stdPopup()->findText(category)); }
    QStringList tableColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << (table()->item(row, column) ? table()->item(row, column)->text() : QString());
        return texts;
    }
    int boxesSayingUnread() const
    {
        int n = 0;
        for (const FakePlatformServices::Shown& s : m_services->shown)
            n += s.kind == QLatin1String("box") && saysUnread(s.text);
        return n;
    }
};

void SentenceWindowReadFailureTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startWithEmptyDatabase(Bridge::Scripted, 3));
    useSelectionTarget();
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 4, 1, "m1", ""));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 3, 1, 4, 2, "m3", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Regeln", "Pausen", 1, 1, 4, 3, "r1", ""));
    // category, Katnr, Satznr, Appendixnr, sentence
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 1, 0, "arbeitet sorgfältig"));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 2, 0, "löst Aufgaben"));
    QVERIFY(in.InsertStdDBRec("Arbeit", 1, 2, 1, "auch schwierige"));
    QVERIFY(in.InsertStdDBRec("Heft", 2, 1, 0, "Heft ist sauber"));
    QVERIFY(openWindow(Wait::Exposed));
}

void SentenceWindowReadFailureTest::cleanupTestCase()
{
    stopApp();
}

void SentenceWindowReadFailureTest::init()
{
    showPage(0);
    m_app->GetStdCategories();
    window()->InitStdCategoriesPopUp();
    window()->pOrientingListBoxNeedsUpdate = true;
    m_services->shown.clear();
    m_bridge->calls.clear();
}

// The rows without their levels could not be rated: the table holds the notice alone, which takes
// no level, and the next showing of the page builds the table from the library again.
void SentenceWindowReadFailureTest::orientingTableSaysSoAndIsBuiltAgainLater()
{
    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    showPage(3);
    QCOMPARE(table()->rowCount(), 1);
    QVERIFY2(saysUnread(table()->item(0, 0)->text()), qPrintable(table()->item(0, 0)->text()));
    QCOMPARE(table()->columnSpan(0, 0), table()->columnCount());
    QCOMPARE(tableColumn(3), QStringList({QString()}));
    for (int column = 0; column < table()->columnCount(); ++column)
        QCOMPARE(table()->item(0, column)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    QVERIFY(window()->pOrientingListBoxNeedsUpdate);
    QCOMPARE(window()->doOrientingListSentences(), QString());

    lock->release();
    showPage(0);
    showPage(3);
    QCOMPARE(tableColumn(1), QStringList({"Mitarbeit : Beteiligung", "Regeln : Pausen"}));
    QCOMPARE(tableColumn(3), QStringList({"1", "1"}));
    QCOMPARE(tableColumn(4), QStringList({"3", "1"}));
    QCOMPARE(table()->columnSpan(0, 0), 1);
    QVERIFY(!window()->pOrientingListBoxNeedsUpdate);
}

// Rated rows whose variants could not be read give no draft of blanks but the notice.
void SentenceWindowReadFailureTest::orientingDraftSaysSoAndGivesNoText()
{
    showPage(3);
    QCOMPARE(table()->rowCount(), 2);
    table()->item(0, 2)->setText(QStringLiteral("3"));
    table()->item(1, 2)->setText(QStringLiteral("1"));
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m3 r1"));

    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    QCOMPARE(window()->doOrientingListSentences(), QString());
    QCOMPARE(boxesSayingUnread(), 1);
    window()->DoTransfer();
    QCOMPARE(boxesSayingUnread(), 2);
    QCOMPARE(transferred(), QStringList({QString()}));

    lock->release();
    QCOMPARE(window()->doOrientingListSentences(), QStringLiteral(" m3 r1"));
}

// The main sentences of a category chosen while the library is locked: the notice alone, neither
// chosen nor handed on by a double click, and no rows of the category before under the new name.
void SentenceWindowReadFailureTest::standardSentencesSaySoAndHandNothingOn()
{
    showPage(4);
    chooseStdCategory(QStringLiteral("Arbeit"));
    QCOMPARE(rows(stdSentences()), QStringList({"arbeitet sorgfältig", "löst Aufgaben"}));

    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    chooseStdCategory(QStringLiteral("Heft"));
    QCOMPARE(stdSentences()->count(), 1);
    QVERIFY2(saysUnread(stdSentences()->item(0)->text()), qPrintable(stdSentences()->item(0)->text()));
    QCOMPARE(stdSentences()->selectedRow(), -1);
    QVERIFY(stdAppendices()->count() == 0);
    QCOMPARE(complete(), QString());
    doubleClickRow(stdSentences(), 0);
    QCOMPARE(stdSentences()->selectedRow(), -1);
    QVERIFY(transferred().isEmpty());
    QCOMPARE(complete(), QString());

    lock->release();
    chooseStdCategory(QStringLiteral("Arbeit"));
    chooseStdCategory(QStringLiteral("Heft"));
    QCOMPARE(rows(stdSentences()), QStringList({"Heft ist sauber"}));
    QCOMPARE(complete(), QStringLiteral("Heft ist sauber."));
}

// A main sentence chosen while the library is locked: its appendices say so, and the complete
// sentence is the main sentence alone.
void SentenceWindowReadFailureTest::standardAppendicesSaySo()
{
    showPage(4);
    chooseStdCategory(QStringLiteral("Arbeit"));
    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    stdSentences()->setCurrentRow(1);
    QCOMPARE(stdAppendices()->count(), 1);
    QVERIFY2(saysUnread(stdAppendices()->item(0)->text()), qPrintable(stdAppendices()->item(0)->text()));
    QCOMPARE(stdAppendices()->selectedRow(), -1);
    QCOMPARE(complete(), QStringLiteral("löst Aufgaben."));
    doubleClickRow(stdAppendices(), 0);
    QVERIFY(transferred().isEmpty());

    lock->release();
    stdSentences()->setCurrentRow(0);
    stdSentences()->setCurrentRow(1);
    QCOMPARE(rows(stdAppendices()), QStringList({"auch schwierige"}));
}

// The notice in the sentence list is no sentence: a click doesn't put it into the transfer field,
// a double click doesn't hand it on, it can't be dragged, and "Übernehmen" hands on what the
// teacher picked before.
void SentenceWindowReadFailureTest::sentenceListNoticeIsNeverHandedOn()
{
    QVERIFY(window()->getContent(3));
    QCOMPARE(rows(sentences()), withEmptyRows({"m1"}));
    clickRow(sentences(), 0);
    QCOMPARE(transferField(), QStringLiteral("m1"));

    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    levels()->setCurrentRow(1);
    QCOMPARE(sentences()->count(), 1);
    QVERIFY2(saysUnread(sentences()->item(0)->text()), qPrintable(sentences()->item(0)->text()));
    const Qt::ItemFlags flags = sentences()->item(0)->flags();
    QVERIFY(!(flags & Qt::ItemIsSelectable));
    QVERIFY(!(flags & Qt::ItemIsDragEnabled));
    QVERIFY(!(flags & Qt::ItemIsEditable));

    clickRow(sentences(), 0);
    QCOMPARE(sentences()->selectedRow(), -1);
    QCOMPARE(transferField(), QStringLiteral("m1"));
    doubleClickRow(sentences(), 0);
    QVERIFY(transferred().isEmpty());
    window()->DoTransfer();
    QCOMPARE(transferred(), QStringList({"m1"}));

    lock->release();
    levels()->setCurrentRow(0);
    QCOMPARE(rows(sentences()), withEmptyRows({"m1"}));
}

// A number list read while the library is locked is not handed on with the notice in it: the
// teacher is told, and nothing goes to the target (nor into a drag).
void SentenceWindowReadFailureTest::numberListUnreadHandsNothingOn()
{
    control<QPlainTextEdit>("NumListEditField")->setPlainText(QStringLiteral("1-1"));
    showPage(2);
    window()->DoTransfer();
    QCOMPARE(transferred(), QStringList({" m1"}));

    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    m_services->shown.clear();
    window()->DoTransfer();
    QCOMPARE(transferred(), QStringList({" m1"}));
    QCOMPARE(m_services->shown.size(), 1);
    QCOMPARE(m_services->shown.first().header, QStringLiteral("Datenbank nicht lesbar!"));
    QVERIFY(m_services->shown.first().text.contains(kCause));
    QCOMPARE(window()->GetTransferSentence(), QString());

    lock->release();
    window()->DoTransfer();
    QCOMPARE(transferred(), QStringList({" m1", " m1"}));
}

// A super category clicked while the library is locked: the lists below keep the entries of the
// one selected before, and so does the selection, so what is selected is what is shown.
void SentenceWindowReadFailureTest::failedCategoryReadKeepsSelectionWithItsLists()
{
    QVERIFY(window()->getContent(3));
    QCOMPARE(rows(supers()), QStringList({"Arbeitsverhalten", "Sozialverhalten"}));
    QCOMPARE(supers()->selectedRow(), 0);
    QCOMPARE(rows(mains()), QStringList({"Mitarbeit"}));

    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    clickRow(supers(), 1);
    QCOMPARE(supers()->selectedRow(), 0);
    QCOMPARE(rows(mains()), QStringList({"Mitarbeit"}));
    QCOMPARE(mains()->selectedRow(), 0);
    QVERIFY(saysUnread(sentences()->item(0)->text()));

    lock->release();
    clickRow(supers(), 1);
    QCOMPARE(supers()->selectedRow(), 1);
    QCOMPARE(rows(mains()), QStringList({"Regeln"}));
    QCOMPARE(rows(sentences()), withEmptyRows({"r1"}));
}

// A class chosen while the library is locked: the lists keep the class shown before, and so do
// the pop-up and the class stored for the next start, so later clicks ask for what is shown.
void SentenceWindowReadFailureTest::failedClassChangeKeepsTheShownClass()
{
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    classes->setCurrentIndex(2); // class 3
    QVERIFY(window()->getContent(3));
    QCOMPARE(rows(supers()), QStringList({"Arbeitsverhalten", "Sozialverhalten"}));
    clickRow(supers(), 0); // the class loaded again keeps the category chosen before

    auto lock = std::make_unique<ForeignLock>(path());
    QVERIFY(lock->isLocked());
    classes->setCurrentIndex(5); // class 6: no block reaches it
    QCOMPARE(classes->currentText(), QStringLiteral("3"));
    QCOMPARE(m_app->pPrefs->GetLastClass(), 3);
    QCOMPARE(rows(supers()), QStringList({"Arbeitsverhalten", "Sozialverhalten"}));
    QVERIFY(saysUnread(sentences()->item(0)->text()));

    lock->release();
    clickRow(supers(), 1);
    QCOMPARE(rows(mains()), QStringList({"Regeln"}));
    QCOMPARE(rows(sentences()), withEmptyRows({"r1"}));
    classes->setCurrentIndex(5);
    QCOMPARE(classes->currentText(), QStringLiteral("6"));
    QCOMPARE(m_app->pPrefs->GetLastClass(), 6);
    QCOMPARE(supers()->count(), 0);
    classes->setCurrentIndex(2);
}

QTEST_MAIN(SentenceWindowReadFailureTest)
#include "tst_sentencewindow_readfailure.moc"
