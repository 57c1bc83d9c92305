// Number entry ("Nummerneingabe") and number list ("Nummernliste") of the sentence window, on a
// real sentence database file.
#include "App.h"
#include "FakePlatformServices.h"
#include "ForeignLock.h"
#include "LittleArrows.h"
#include "PreferencesClass.h"
#include "SentenceDatabase.h"
#include "SentenceWindow.h"
#include "SentenceWindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

const QString kInvalid = QStringLiteral("Nummer ungültig!");
const QString kNoSuch = QStringLiteral("Eine Formulierung mit dieser Nummer ist nicht vorhanden.");
const QString kNormalForDu =
    QStringLiteral("Eine „Du“-Formulierungen mit dieser Nummer ist nicht vorhanden. Die "
                   "korrespondierende normale Formulierung wird verwendet.");
const QString kDuForNormal = QStringLiteral("Eine Formulierungen mit dieser Nummer ist nicht vorhanden. Die "
                                            "korrespondierende „Du“-Formulierung wird verwendet.");
const QString kNotice = QStringLiteral("Kein Formulierungsbaustein mit dieser Satznummer!");

void fillLibrary(App& app) {
    // super, category, sub-category, level, first class, last class, Nr, variants, Du variants
    app.InsertDBRec("Lernen", "Lesen", "Flüssig", 1, 1, 4, 1, "_ liest gut.\n#Er/Sie# rechnet.",
                    "Du liest gut.");
    app.InsertDBRec("Lernen", "Lesen", "Flüssig", 2, 1, 4, 2, "", "Nur du.");
    app.InsertDBRec("Lernen", "Lesen", "Betont", 1, 1, 4, 12, "zwölf eins\nzwölf zwei", "");
    app.InsertDBRec("Lernen", "Schreiben", "Sauber", 1, 1, 4, 100, "hundert", "");
    app.InsertDBRec("Lernen", "Schreiben", "Sauber", 1, 5, 8, 7, "sieben", "");
    app.InsertDBRec("Lernen", "Schreiben", "Ordentlich", 1, 5, 8, 126, "hundertsechsundzwanzig", "");
}

} // namespace

class SentenceWindowNumbersTest : public SentenceWindowTestBase {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void numberEntry_data();
    void numberEntry();
    void everyKeystrokeLooksUp();
    void typedNumberIsNotCutOff();
    void pauseInTypingKeepsTheNumber();
    void sheetWhenTypingEnds_data();
    void sheetWhenTypingEnds();
    void shortcutsDoNotEndTheTyping_data();
    void shortcutsDoNotEndTheTyping();
    void sheetWaitsWhileAnotherWindowIsInFront();
    void sheetOncePerNumber();
    void pupilFieldsReformTheNumber();
    void numberMadeInvalidElsewhereIsMarked_data();
    void numberMadeInvalidElsewhereIsMarked();
    void typedLengthIsLimited();
    void littleArrows_data();
    void littleArrows();
    void returnAndFocus();
    void numberListIsResolvedOnlyAtTransfer_data();
    void numberListIsResolvedOnlyAtTransfer();
    void lockedLibraryIsNotAWrongNumber();

  private:
    SentenceWindow* openWindow() { return SentenceWindowTestBase::openWindow(Wait::Active); }
    QLineEdit* catNo() { return control<QLineEdit>("CatNoEditField"); }
    QLineEdit* subNo() { return control<QLineEdit>("SubNoEditField"); }
    QString sentence() { return control<QPlainTextEdit>("SentenceEditField")->toPlainText(); }
    QStringList messages() const;

};

void SentenceWindowNumbersTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void SentenceWindowNumbersTest::init() {
    QVERIFY(startApp(Bridge::None));
    m_app->setExitFunction([](int) {});
    const QString path = m_dir->filePath(QStringLiteral("Formulierungshilfen.vqd"));
    QVERIFY(m_app->CreateDB(path, true, true, true, true));
    fillLibrary(*m_app);
    QVERIFY(m_app->OpenSentenceDBwithName(path));
    QVERIFY(openWindow());
    control<QTabWidget>("TabPanel1")->setCurrentIndex(1);
    m_services->shown.clear();
}

void SentenceWindowNumbersTest::cleanup() {
    stopApp();
}

// The "Nummer ungültig!" sheets shown, by their text; every other window fails the test.
QStringList SentenceWindowNumbersTest::messages() const {
    QStringList out;
    for (const auto& shown : m_services->shown) {
        if (shown.kind != QLatin1String("oksheet") || shown.header != kInvalid ||
            shown.captions != QStringList{"OK"})
            return {QStringLiteral("unexpected: ") + shown.kind + QLatin1Char(' ') + shown.header};
        out << shown.text;
    }
    return out;
}

void SentenceWindowNumbersTest::numberEntry_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("du");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");

    QTest::newRow("both empty") << ""
                                << "" << false << ""
                                << "";
    QTest::newRow("block only") << "1"
                                << "" << false << ""
                                << "";
    QTest::newRow("variant only") << ""
                                  << "1" << false << ""
                                  << "";
    QTest::newRow("found, formed for the pupil") << "1"
                                                 << "2" << false << "Sie rechnet."
                                                 << "";
    QTest::newRow("first name put in") << "1"
                                       << "1" << false << "Anna liest gut."
                                       << "";
    QTest::newRow("du form found") << "1"
                                   << "1" << true << "Du liest gut."
                                   << "";
    QTest::newRow("three-digit block") << "100"
                                       << "1" << false << "hundert"
                                       << "";
    QTest::newRow("variant 0") << "1"
                               << "0" << false << ""
                               << "";
    QTest::newRow("block 0") << "0"
                             << "1" << false << ""
                             << "";
    QTest::newRow("negative variant") << "1"
                                      << "-1" << false << ""
                                      << "";
    QTest::newRow("negative block") << "-3"
                                    << "1" << false << ""
                                    << "";
    QTest::newRow("letters") << "abc"
                             << "1" << false << ""
                             << "";
    QTest::newRow("leading number read") << "12-"
                                         << "1" << false << "zwölf eins"
                                         << "";
    QTest::newRow("variant read up to the minus") << "1"
                                                  << "1--2" << false << "Anna liest gut."
                                                  << "";
    QTest::newRow("exponent") << "1e5"
                              << "1" << false << "" << kNoSuch;
    QTest::newRow("12 digits saturate") << "999999999999"
                                        << "1" << false << "" << kNoSuch;
    QTest::newRow("12 digit variant") << "1"
                                      << "999999999999" << false << "" << kNoSuch;
    QTest::newRow("beyond the last variant") << "1"
                                             << "3" << false << "" << kNoSuch;
    QTest::newRow("block of another class") << "7"
                                            << "1" << false << "" << kNoSuch;
    QTest::newRow("no du form, normal used") << "12"
                                             << "2" << true << "zwölf zwei" << kNormalForDu;
    QTest::newRow("no normal form, du used") << "2"
                                             << "1" << false << "Nur du." << kDuForNormal;
}

void SentenceWindowNumbersTest::numberEntry() {
    QFETCH(QString, block);
    QFETCH(QString, variant);
    QFETCH(bool, du);
    QFETCH(QString, expected);
    QFETCH(QString, message);

    m_app->pPrefs->SetUseDu(du);
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Anna"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    m_services->shown.clear();
    // The program's way in (as a paste): the typed limits do not apply to set text.
    catNo()->setText(block);
    subNo()->setText(variant);
    QCOMPARE(sentence(), expected);
    QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

// Another program holds the library: the number is not called wrong, the lock is named.
void SentenceWindowNumbersTest::lockedLibraryIsNotAWrongNumber() {
    ForeignLock lock(m_app->pSentenceDB->databaseFile());
    QVERIFY(lock.isLocked());
    subNo()->setText(QStringLiteral("1"));
    catNo()->setText(QStringLiteral("1"));
    QCOMPARE(sentence(), QString());
    QCOMPARE(m_services->shown.size(), 1);
    QCOMPARE(m_services->shown[0].header, QStringLiteral("Datenbank nicht lesbar!"));
    QVERIFY(m_services->shown[0].text.contains(QStringLiteral("anderes Programm")));
}

void SentenceWindowNumbersTest::everyKeystrokeLooksUp() {
    // Block 1 lacks a Du variant 2: every keystroke looks up at once, but the sheet waits until
    // the teacher has typed the number, and then speaks of the number that stands.
    m_app->pPrefs->SetUseDu(true);
    subNo()->setText(QStringLiteral("2"));
    catNo()->setFocus();
    QTest::keyClick(catNo(), Qt::Key_1);
    QCOMPARE(sentence(), QStringLiteral("Er rechnet."));
    QTest::keyClick(catNo(), Qt::Key_2);
    QCOMPARE(sentence(), QStringLiteral("zwölf zwei"));
    QVERIFY(messages().isEmpty());
    QTest::keyClick(catNo(), Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QCOMPARE(messages(), QStringList({kNormalForDu}));
    QCOMPARE(catNo()->text(), QStringLiteral("12"));
    // Deleting goes back through block 1; an empty block field takes its sheet back.
    QTest::keyClick(catNo(), Qt::Key_Backspace);
    QTest::keyClick(catNo(), Qt::Key_Backspace);
    QCOMPARE(sentence(), QString());
    QTest::qWait(1300);
    QCOMPARE(messages().size(), 1);
}

// Typing "100" passes block 10, which the class lacks: no sheet cuts the typing off.
void SentenceWindowNumbersTest::typedNumberIsNotCutOff()
{
    subNo()->setText(QStringLiteral("1"));
    catNo()->setFocus();
    QTest::keyClicks(catNo(), "100");
    QCOMPARE(catNo()->text(), QStringLiteral("100"));
    QCOMPARE(sentence(), QStringLiteral("hundert"));
    QTest::qWait(1300);
    QVERIFY(messages().isEmpty());
}

// A teacher who types "1", looks at the keyboard for a while and types "26" gets block 126: no
// sheet for block 1, which class 5 lacks, comes in between to take the digits that follow.
void SentenceWindowNumbersTest::pauseInTypingKeepsTheNumber()
{
    control<QComboBox>("ClassesPopupMenu")->setCurrentIndex(4);
    subNo()->setText(QStringLiteral("1"));
    m_services->shown.clear();
    catNo()->setFocus();
    QTest::keyClick(catNo(), Qt::Key_1);
    QCOMPARE(sentence(), QString());
    QVERIFY(catNo()->toolTip().contains(kNoSuch)); // the marked fields tell it meanwhile
    QTest::qWait(1300);
    QVERIFY(messages().isEmpty());
    QTest::keyClicks(catNo(), "26");
    QCOMPARE(catNo()->text(), QStringLiteral("126"));
    QCOMPARE(sentence(), QStringLiteral("hundertsechsundzwanzig"));
    QVERIFY(catNo()->toolTip().isEmpty());
    QTest::keyClick(catNo(), Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(messages().isEmpty());
}

// A typed number the class lacks shows its sheet once the teacher has typed it: she leaves the
// field (Tab, a click elsewhere) or presses Return or Enter, in either field, however long she
// paused. One sheet for the number, however she goes on. (The arrows and the program show it at
// once: littleArrows, numberEntry.)
void SentenceWindowNumbersTest::sheetWhenTypingEnds_data()
{
    QTest::addColumn<bool>("variantField");
    QTest::addColumn<QString>("end");
    for (const bool variantField : {false, true}) {
        const char* field = variantField ? "variant field" : "block field";
        for (const char* end : {"return", "enter", "tab", "click elsewhere"})
            QTest::addRow("%s, %s", field, end) << variantField << QString::fromLatin1(end);
    }
}

void SentenceWindowNumbersTest::sheetWhenTypingEnds()
{
    QFETCH(bool, variantField);
    QFETCH(QString, end);
    // Block 7 is another class's; block 1 has no variant 3.
    QLineEdit* typed = variantField ? subNo() : catNo();
    (variantField ? catNo() : subNo())->setText(QStringLiteral("1"));
    m_services->shown.clear();
    typed->setFocus();
    QTest::keyClick(typed, variantField ? Qt::Key_3 : Qt::Key_7);
    QCOMPARE(sentence(), QString());
    QTest::qWait(1300); // a pause does not end the typing
    QVERIFY(messages().isEmpty());
    QVERIFY(typed->hasFocus());

    auto* elsewhere = control<QPlainTextEdit>("SentenceEditField");
    if (end == QLatin1String("return"))
        QTest::keyClick(typed, Qt::Key_Return);
    else if (end == QLatin1String("enter"))
        QTest::keyClick(typed, Qt::Key_Enter, Qt::KeypadModifier);
    else if (end == QLatin1String("tab"))
        QTest::keyClick(typed, Qt::Key_Tab);
    else
        QTest::mouseClick(elsewhere->viewport(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(messages(), QStringList({kNoSuch}));

    // Leaving the fields afterwards, and another pause, bring it no second time.
    QTest::mouseClick(elsewhere->viewport(), Qt::LeftButton);
    QVERIFY(elsewhere->hasFocus());
    QTest::qWait(1300);
    QCOMPARE(messages().size(), 1);
}

// A shortcut in a number field does what it does in any field and ends nothing: no sheet while
// the teacher is still typing, the focus stays. The key carries the control character the X server
// gives it (Ctrl+C is 3, the old Enter; Ctrl+M is 13, Return). Return still ends the typing after it.
void SentenceWindowNumbersTest::shortcutsDoNotEndTheTyping_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("selectedAfter"); // the field's selection after the shortcut
    QTest::addColumn<QString>("clipboardAfter");
    struct Shortcut
    {
        const char* name;
        Qt::Key key;
    };
    const Shortcut shortcuts[] = {{"Ctrl+C", Qt::Key_C}, {"Ctrl+A", Qt::Key_A}, {"Ctrl+M", Qt::Key_M}};
    // What each field holds: typed into the number fields, set into the list; its first
    // character is selected before the shortcut.
    const std::pair<const char*, const char*> fields[] = {
        {"CatNoEditField", "126"}, {"SubNoEditField", "33"}, {"NumListEditField", "1-2, 12-1"}};
    for (const auto& [field, text] : fields)
        for (const Shortcut& shortcut : shortcuts) {
            const QString whole = QString::fromLatin1(text);
            const QString first = whole.left(1);
            QTest::addRow("%s, %s", field, shortcut.name)
                << QString::fromLatin1(field) << int(shortcut.key) << (shortcut.key == Qt::Key_A ? whole : first)
                << (shortcut.key == Qt::Key_C ? first : QStringLiteral("vorher"));
        }
}

void SentenceWindowNumbersTest::shortcutsDoNotEndTheTyping()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, selectedAfter);
    QFETCH(QString, clipboardAfter);
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QWidget* typed = nullptr;
    std::function<QString()> content;
    std::function<QString()> selected;
    if (field == QLatin1String("NumListEditField")) {
        control<QTabWidget>("TabPanel1")->setCurrentIndex(2);
        auto* list = control<QPlainTextEdit>("NumListEditField");
        list->setFocus();
        list->setPlainText(QStringLiteral("1-2, 12-1"));
        QTextCursor cursor = list->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(1, QTextCursor::KeepAnchor);
        list->setTextCursor(cursor);
        typed = list;
        content = [list] { return list->toPlainText(); };
        selected = [list] { return list->textCursor().selectedText(); };
    } else {
        // A number the class lacks, typed: its sheet waits for the end of the typing.
        const bool variantField = field == QLatin1String("SubNoEditField");
        QLineEdit* line = variantField ? subNo() : catNo();
        (variantField ? catNo() : subNo())->setText(QStringLiteral("1"));
        m_services->shown.clear();
        line->setFocus();
        QTest::keyClicks(line, variantField ? "33" : "126");
        line->setSelection(0, 1);
        typed = line;
        content = [line] { return line->text(); };
        selected = [line] { return line->selectedText(); };
    }
    const QString text = content();
    QVERIFY(typed->hasFocus());
    QCOMPARE(selected(), text.left(1));

    const auto letter = Qt::Key(key);
    const QChar character(ushort(letter - Qt::Key_A + 1));
    QTest::sendKeyEvent(QTest::Click, typed, letter, QString(character), Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(messages(), QStringList());
    QVERIFY(typed->hasFocus());
    QCOMPARE(content(), text);
    QCOMPARE(selected(), selectedAfter);
    QCOMPARE(QApplication::clipboard()->text(), clipboardAfter);

    QTest::keyClick(typed, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!typed->hasFocus());
    QCOMPARE(messages(), field == QLatin1String("NumListEditField") ? QStringList() : QStringList({kNoSuch}));
}

// Another window coming to the front is no leaving of the field: a sheet would stand over the
// window the teacher went to. Back in the field, she leaves it and gets it.
void SentenceWindowNumbersTest::sheetWaitsWhileAnotherWindowIsInFront()
{
    subNo()->setText(QStringLiteral("1"));
    m_services->shown.clear();
    catNo()->setFocus();
    QTest::keyClick(catNo(), Qt::Key_7);
    QWidget other;
    other.setWindowTitle(QStringLiteral("Schüler"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTest::qWait(50);
    QVERIFY(messages().isEmpty());

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY(catNo()->hasFocus());
    QVERIFY(messages().isEmpty());
    QTest::keyClick(catNo(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(messages(), QStringList({kNoSuch}));
}

// While the numbers stay the same their sheet is shown once: typing a first name or changing the
// sex re-forms the sentence without it. Another number brings it back.
void SentenceWindowNumbersTest::sheetOncePerNumber()
{
    catNo()->setText(QStringLiteral("7"));
    subNo()->setText(QStringLiteral("1"));
    QCOMPARE(messages(), QStringList({kNoSuch}));
    auto* prename = control<QLineEdit>("PrenameEditField");
    prename->setFocus();
    QTest::keyClicks(prename, "Mia");
    QCOMPARE(prename->text(), QStringLiteral("Mia"));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    QTest::qWait(50);
    QCOMPARE(messages().size(), 1);

    // Another Du form (set in the settings) is another number: it is marked in the fields, the
    // teacher being elsewhere. A found number and back again brings the sheet.
    m_app->pPrefs->SetUseDu(true);
    m_window->updateSentence2Number();
    QCOMPARE(messages().size(), 1);
    QVERIFY(catNo()->toolTip().contains(kNoSuch));
    catNo()->setText(QStringLiteral("1"));
    catNo()->setText(QStringLiteral("7"));
    QCOMPARE(messages().size(), 2);
}

void SentenceWindowNumbersTest::pupilFieldsReformTheNumber() {
    catNo()->setText(QStringLiteral("1"));
    subNo()->setText(QStringLiteral("2"));
    QCOMPARE(sentence(), QStringLiteral("Er rechnet."));
    control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    QCOMPARE(sentence(), QStringLiteral("Sie rechnet."));
    subNo()->setText(QStringLiteral("1"));
    control<QLineEdit>("PrenameEditField")->setText(QStringLiteral("Jens"));
    QCOMPARE(sentence(), QStringLiteral("Jens liest gut."));
    QVERIFY(messages().isEmpty());
}

// A number the class no longer has (the class changed) is marked in its fields; the first name
// typed or the sex chosen next brings no sheet that would take the following keys. The sheet is
// the number entry's own: it comes when the teacher types a number again.
void SentenceWindowNumbersTest::numberMadeInvalidElsewhereIsMarked_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("first name typed") << "name";
    QTest::newRow("sex chosen") << "sex";
}

void SentenceWindowNumbersTest::numberMadeInvalidElsewhereIsMarked()
{
    QFETCH(QString, next);
    auto* classes = control<QComboBox>("ClassesPopupMenu");
    classes->setCurrentIndex(4); // class 5 has block 7
    catNo()->setText(QStringLiteral("7"));
    subNo()->setText(QStringLiteral("1"));
    QCOMPARE(sentence(), QStringLiteral("sieben"));
    QVERIFY(catNo()->toolTip().isEmpty());

    classes->setCurrentIndex(2); // class 3 has none
    auto* prename = control<QLineEdit>("PrenameEditField");
    if (next == QLatin1String("name")) {
        prename->setFocus();
        QTest::keyClicks(prename, "Mia");
        QCOMPARE(prename->text(), QStringLiteral("Mia"));
    } else {
        control<QComboBox>("SexPopupMenu")->setCurrentIndex(1);
    }
    QTest::qWait(50);
    QVERIFY(messages().isEmpty());
    QCOMPARE(sentence(), QString());
    for (QLineEdit* field : {catNo(), subNo()}) {
        QCOMPARE(field->toolTip(), kInvalid + QLatin1Char(' ') + kNoSuch);
        QVERIFY(field->palette().color(QPalette::Base) != prename->palette().color(QPalette::Base));
    }

    // Typed again into the number entry, the number speaks for itself.
    catNo()->setFocus();
    catNo()->end(false);
    QTest::keyClick(catNo(), Qt::Key_Backspace);
    QTest::keyClick(catNo(), Qt::Key_7);
    QTest::keyClick(catNo(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(messages(), QStringList({kNoSuch}));
}

void SentenceWindowNumbersTest::typedLengthIsLimited() {
    catNo()->setFocus();
    QTest::keyClicks(catNo(), "1234");
    QCOMPARE(catNo()->text(), QStringLiteral("123"));
    subNo()->setFocus();
    QTest::keyClicks(subNo(), "987");
    QCOMPARE(subNo()->text(), QStringLiteral("98"));
    // The arrows may go past what can be typed.
    subNo()->setText(QStringLiteral("99"));
    catNo()->clear();
    m_window->findChild<LittleArrows*>("LittleArrows1")->findChild<QToolButton*>("up")->click();
    QCOMPARE(subNo()->text(), QStringLiteral("100"));
    // Typing into the long text adds nothing; deleting works.
    subNo()->setFocus();
    subNo()->end(false);
    QTest::keyClick(subNo(), Qt::Key_5);
    QCOMPARE(subNo()->text(), QStringLiteral("100"));
    QTest::keyClick(subNo(), Qt::Key_Backspace);
    QCOMPARE(subNo()->text(), QStringLiteral("10"));
}

void SentenceWindowNumbersTest::littleArrows_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sheet");

    QTest::newRow("up on empty") << "" << true << "1"
                                 << "zwölf eins" << false;
    QTest::newRow("down on empty") << "" << false << "1"
                                   << "zwölf eins" << false;
    QTest::newRow("down on 0") << "0" << false << "1"
                               << "zwölf eins" << false;
    QTest::newRow("down on 1 stays") << "1" << false << "1"
                                     << "zwölf eins" << false;
    QTest::newRow("down on 2") << "2" << false << "1"
                               << "zwölf eins" << false;
    QTest::newRow("up on 1") << "1" << true << "2"
                             << "zwölf zwei" << false;
    QTest::newRow("up on 99") << "99" << true << "100"
                              << "" << true;
    QTest::newRow("up on letters") << "ab" << true << "1"
                                   << "zwölf eins" << false;
    QTest::newRow("up on negative") << "-5" << true << "-4"
                                    << "" << false;
    // The text stays the same, so there is nothing new to look up.
    QTest::newRow("up at the 32-bit limit") << "2147483647" << true << "2147483647"
                                            << "" << false;
    QTest::newRow("down below the 32-bit limit") << "-2147483648" << false << "1"
                                                 << "zwölf eins" << false;
}

void SentenceWindowNumbersTest::littleArrows() {
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    QFETCH(QString, shown);
    QFETCH(bool, sheet);

    catNo()->setText(QStringLiteral("12"));
    subNo()->setText(start);
    m_services->shown.clear();
    auto* arrows = m_window->findChild<LittleArrows*>("LittleArrows1");
    arrows->findChild<QToolButton*>(up ? "up" : "down")->click();
    QCOMPARE(subNo()->text(), expected);
    // The set text runs the lookup.
    QCOMPARE(sentence(), shown);
    QCOMPARE(messages(), sheet ? QStringList{kNoSuch} : QStringList());
}

void SentenceWindowNumbersTest::returnAndFocus() {
    catNo()->setText(QStringLiteral("1"));
    subNo()->setText(QStringLiteral("1"));
    m_services->shown.clear();

    catNo()->setFocus();
    QTest::keyClick(catNo(), Qt::Key_Return);
    QVERIFY(!catNo()->hasFocus());
    QCOMPARE(catNo()->text(), QStringLiteral("1"));

    subNo()->setFocus();
    QTest::keyClick(subNo(), Qt::Key_Return);
    QVERIFY(catNo()->hasFocus());

    // Enter (the keypad key) is no Return.
    subNo()->setFocus();
    QTest::keyClick(subNo(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(subNo()->hasFocus());
    // Tab out of the variant field leads back to the block field.
    QTest::keyClick(subNo(), Qt::Key_Tab);
    QVERIFY(catNo()->hasFocus());
    // A click into another field is not overruled.
    subNo()->setFocus();
    auto* text = control<QPlainTextEdit>("SentenceEditField");
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(text->hasFocus());

    control<QTabWidget>("TabPanel1")->setCurrentIndex(2);
    auto* list = control<QPlainTextEdit>("NumListEditField");
    list->setFocus();
    list->setPlainText(QStringLiteral("1-2, 12-1"));
    list->moveCursor(QTextCursor::End);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->hasFocus());
    QCOMPARE(list->toPlainText(), QStringLiteral("1-2, 12-1"));
    QVERIFY(messages().isEmpty());
}

void SentenceWindowNumbersTest::numberListIsResolvedOnlyAtTransfer_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("du");
    QTest::addColumn<QString>("resolved");

    const auto notice = [](const QString& item, bool du) {
        return QStringLiteral(" ***") + item + QStringLiteral(": ") + kNotice +
               (du ? QStringLiteral(" Sie haben bei den Voreinstellungen die Du-Form eingestellt!")
                   : QString()) +
               QStringLiteral("*** ");
    };
    QTest::newRow("two items") << "12-1, 1-2" << false << " zwölf eins #Er/Sie# rechnet.";
    QTest::newRow("missing item") << "12-1, 7-3" << false << " zwölf eins " + notice("7-3", false);
    QTest::newRow("missing item, du form") << "1-1, 12-1" << true << " Du liest gut. " + notice("12-1", true);
    QTest::newRow("blanks around") << "   12 - 2 ,1-1   " << false << " zwölf zwei _ liest gut.";
    QTest::newRow("doubled and trailing commas") << "12-1,,1-1,," << false << " zwölf eins _ liest gut.";
    QTest::newRow("lone numbers and three parts") << "7, 1--2, 1-2-3" << false << "";
    QTest::newRow("missing variant number") << "12-" << false << " " + notice("12-", false);
    QTest::newRow("only blanks and commas") << " , ,   ," << false << "";
}

void SentenceWindowNumbersTest::numberListIsResolvedOnlyAtTransfer() {
    QFETCH(QString, typed);
    QFETCH(bool, du);
    QFETCH(QString, resolved);

    m_app->pPrefs->SetUseDu(du);
    control<QTabWidget>("TabPanel1")->setCurrentIndex(2);
    auto* list = control<QPlainTextEdit>("NumListEditField");
    QCOMPARE(list->toPlainText(), QStringLiteral(" "));
    list->setFocus();
    list->selectAll();
    QTest::keyClicks(list, typed);
    QCOMPARE(list->toPlainText(), typed);
    // Typing looked nothing up: no sheet, and the number-entry field is untouched.
    QVERIFY(messages().isEmpty());
    QCOMPARE(sentence(), QString());
    QCOMPARE(m_app->getSentences2NumList(list->toPlainText(), m_window->getClass()), resolved);
}

QTEST_MAIN(SentenceWindowNumbersTest)
#include "tst_sentencewindow_numbers.moc"
