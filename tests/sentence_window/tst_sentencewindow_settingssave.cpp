// A save of the settings while the sentence window holds the teacher's choices: the window keeps
// them where the library still has them, a number that no longer fits is marked in its fields,
// and the transfer field is formed again in the Du form. The real settings window does the save.
#include "KVListBox.h"
#include "OrientingListBox.h"
#include "PreferencesClass.h"
#include "PrefsDialog.h"
#include "SentenceWindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

class SentenceWindowSettingsSaveTest : public SentenceWindowTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void duFormSaveKeepsChoicesAndMarksTheNumber();

private:
    void saveSettingsWithDuForm();
    KVListBox* list(const char* name) const { return control<KVListBox>(name); }
    static QString selected(const KVListBox* list)
    {
        const int row = list->selectedRow();
        return row < 0 ? QString() : list->item(row)->text();
    }
};

void SentenceWindowSettingsSaveTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(startWithEmptyDatabase(Bridge::None, 2));
    m_app->pPrefs->SetSentencesDBName(m_dir->filePath(QStringLiteral("saetze.vqd")));
    SentenceImport in = importer();
    // super, category, sub, level, first class, last class, Nr, variants, Du variants
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Beteiligung", 1, 1, 2, 1,
                           "_ arbeitet gut mit.\n#Er/Sie# meldet sich oft.", "Du arbeitest gut mit."));
    QVERIFY(in.InsertDBRec("Arbeitsverhalten", "Mitarbeit", "Ausdauer", 1, 1, 2, 2, "_ bleibt dran.", ""));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Regeln", "Pausen", 1, 1, 2, 3, "_ hält sich an Regeln.",
                           "Du hältst dich an Regeln."));
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Regeln", "Pausen", 2, 1, 2, 4, "Stufe zwei", "Du: Stufe zwei"));
    // A number of classes 1-2 in the normal form only.
    QVERIFY(in.InsertDBRec("Sozialverhalten", "Hilfe", "Anderen", 1, 1, 2, 12, "eins\nzwei\n_ hilft anderen.", ""));
    // category, Katnr, Satznr, Appendixnr, sentence
    QVERIFY(in.InsertStdDBRec("Abschluss", 1, 1, 0, "_ hat teilgenommen"));
    QVERIFY(in.InsertStdDBRec("Versetzung", 2, 1, 0, "_ wird versetzt"));
    QVERIFY(in.InsertStdDBRec("Versetzung", 2, 2, 0, "_ wird auf Probe versetzt"));
    QVERIFY(in.InsertStdDBRec("Versetzung", 2, 2, 1, "weil #er/sie# aufgeholt hat"));
    App::setSentenceWindowAccessor([] { return static_cast<SentenceWindowLink*>(SentenceWindow::instance()); });
    QVERIFY(openWindow(Wait::Exposed));
}

void SentenceWindowSettingsSaveTest::cleanupTestCase()
{
    App::setSentenceWindowAccessor({});
    stopApp();
}

void SentenceWindowSettingsSaveTest::saveSettingsWithDuForm()
{
    PrefsDialog dialog({QStringLiteral("DejaVu Sans")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("UseDuCheckBox")), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("SaveButton")), Qt::LeftButton);
    QVERIFY(m_app->pPrefs->GetUseDu());
}

void SentenceWindowSettingsSaveTest::duFormSaveKeepsChoicesAndMarksTheNumber()
{
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Mia"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    // The cascade on the second super category's second level, a sentence picked on the first.
    clickRow(list("SentenceListBox"), 0);
    QCOMPARE(control<QPlainTextEdit>("SentenceFromListField")->toPlainText(), QStringLiteral("Mia arbeitet gut mit."));
    clickRow(list("SuperCatListBox"), 1);
    clickRow(list("SubCatSectionListBox"), 1);
    QCOMPARE(selected(list("SentenceListBox")), QString());
    // The number 12-3, a level in the orienting draft, the standard form on its second category.
    auto* tabs = control<QTabWidget>("TabPanel1");
    tabs->setCurrentIndex(1);
    control<QLineEdit>("CatNoEditField")->setText(QStringLiteral("12"));
    control<QLineEdit>("SubNoEditField")->setText(QStringLiteral("3"));
    QCOMPARE(control<QPlainTextEdit>("SentenceEditField")->toPlainText(), QStringLiteral("Mia hilft anderen."));
    tabs->setCurrentIndex(3);
    auto* table = control<OrientingListBox>("OrientingListBox");
    QTRY_COMPARE(table->rowCount(), 4);
    table->item(2, 2)->setText(QStringLiteral("1"));
    tabs->setCurrentIndex(4);
    control<QComboBox>("StdCategoriesPopupMenu")->setCurrentIndex(1);
    clickRow(list("StandardSentencesListBox"), 1);
    clickRow(list("StandardAppendicesListBox"), 0);
    const QString complete = control<QPlainTextEdit>("CompleteStdSentenceEditField")->toPlainText();
    QCOMPARE(complete, QStringLiteral("Mia wird auf Probe versetzt, weil sie aufgeholt hat"));
    m_services->shown.clear();

    saveSettingsWithDuForm();

    // No sheet about the number: its fields are marked, with the message in their tip.
    for (const FakePlatformServices::Shown& shown : m_services->shown)
        QVERIFY2(shown.header != QStringLiteral("Nummer ungültig!"), qPrintable(shown.text));
    for (const char* field : {"CatNoEditField", "SubNoEditField"}) {
        QVERIFY(control<QLineEdit>(field)->toolTip().startsWith(QStringLiteral("Nummer ungültig!")));
        QCOMPARE(control<QLineEdit>(field)->palette().color(QPalette::Base), QColor(255, 215, 215));
    }
    QCOMPARE(control<QPlainTextEdit>("SentenceEditField")->toPlainText(), QStringLiteral("Mia hilft anderen."));
    // Every choice is where the teacher left it.
    QCOMPARE(tabs->currentIndex(), 4);
    QCOMPARE(control<QComboBox>("StdCategoriesPopupMenu")->currentText(), QStringLiteral("Versetzung"));
    QCOMPARE(list("StandardSentencesListBox")->selectedRow(), 1);
    QCOMPARE(list("StandardAppendicesListBox")->selectedRow(), 0);
    QCOMPARE(control<QPlainTextEdit>("CompleteStdSentenceEditField")->toPlainText(), complete);
    QCOMPARE(selected(list("SuperCatListBox")), QStringLiteral("Sozialverhalten"));
    QCOMPARE(selected(list("SubCatSectionListBox")), QStringLiteral("2"));
    QCOMPARE(rows(list("SentenceListBox")).first(), QStringLiteral("Du: Stufe zwei"));
    tabs->setCurrentIndex(3);
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("1"));
    // The picked sentence, no longer selected, is formed again from its Du counterpart.
    QCOMPARE(control<QPlainTextEdit>("SentenceFromListField")->toPlainText(), QStringLiteral("Du arbeitest gut mit."));

    // The mark goes with a number that fits again.
    tabs->setCurrentIndex(1);
    control<QLineEdit>("CatNoEditField")->setText(QStringLiteral("1"));
    control<QLineEdit>("SubNoEditField")->setText(QStringLiteral("1"));
    QCOMPARE(control<QLineEdit>("CatNoEditField")->toolTip(), QString());
    QCOMPARE(control<QLineEdit>("SubNoEditField")->palette().color(QPalette::Base),
             control<QLineEdit>("PrenameEditField")->palette().color(QPalette::Base));
}

QTEST_MAIN(SentenceWindowSettingsSaveTest)
#include "tst_sentencewindow_settingssave.moc"
