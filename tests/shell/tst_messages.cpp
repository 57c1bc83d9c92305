/*
 * Qt Test suite that drives the program's message boxes, OK dialogs, wait window and preference
 * saving from the outside. A modal call blocks the test, so each dialog test first arms whenShown.
 * It polls the top-level widgets on a timer, inspects the dialog once it is visible, stores what
 * it finds in locals captured by reference and then dismisses the dialog. Only after that does the
 * blocking call return, and the test compares the stored values. Tests that create a
 * FakePlatformServices expect the calls made while it lives to show up in its recorded lists
 * rather than on screen.
 */
#include "App.h"
#include "FakePlatformServices.h"
#include "OKDialog.h"
#include "OKSheetDialog.h"
#include "PlatformServices.h"
#include "PreferencesClass.h"
#include "PreferencesFile.h"
#include "VersionInfo.h"
#include "WaitMessagesWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `act` on the first visible top-level widget of type T once it is up; the modal call in the
// test then returns. Gives up (and the test fails on a null pointer) after a few seconds.
template <typename T> void whenShown(std::function<void(T*)> act, int triesLeft = 300) {
    // The 10 ms single-shot timer is served by the event loop that the modal call runs, so the
    // lambda runs while the dialog is open. With 300 tries the wait comes to roughly three
    // seconds.
    QTimer::singleShot(10, [act, triesLeft] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A widget that exists but is not yet visible is passed over, and a later tick looks
            // again.
            if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) {
                act(found);
                return;
            }
        }
        // Each retry arms a fresh timer with one try fewer. When no tries are left, act gets
        // nullptr, so the QVERIFY on the pointer inside act reports the failure.
        if (triesLeft > 0)
            whenShown<T>(act, triesLeft - 1);
        else
            act(nullptr);
    });
}

// Matches the caption exactly and skips hidden buttons. It returns nullptr when nothing matches,
// and callers then end the dialog some other way.
QPushButton* buttonWithText(QWidget* box, const QString& text) {
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

// Every private slot is a test. A slot ending in _data supplies the rows for the slot of the same
// name.
class TestMessages : public QObject {
    Q_OBJECT
  private slots:
    // Test mode sends QStandardPaths to test locations, so the user's real settings are not read
    // or written.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void messageDialogAnswers_data();
    void messageDialogAnswers();
    void messageDialogShowsPlainTextAndCaptionsWithoutCR();
    void okDialogCaption_data();
    void okDialogCaption();
    void okDialogLinkOpensPageAndStaysOpen();
    void longTextIsShownWhole();
    void showOKDialogsUseOwnWindows();
    void helpersGoThroughPlatformServices();
    void waitWindow();
    void readAndSavePrefsThroughApp();
};

void TestMessages::messageDialogAnswers_data() {
    // In each row the answer is 1 for the action, 0 for the alternate and -1 for cancel. Empty
    // alternate or cancel captions mean that button is left out.
    QTest::addColumn<QString>("alternate");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("how"); // button caption to click, or "esc" / "close"
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<int>("dismiss"); // what the caller has Esc and the close box answer without cancel
    QTest::addColumn<int>("answer");

    QTest::newRow("only action, click") << ""
                                        << ""
                                        << "Sichern" << false << 0 << 1;
    // With neither alternate nor cancel, Esc and the close box give the dismiss value, 0 here, and
    // not the action's 1.
    QTest::newRow("only action, esc") << ""
                                      << ""
                                      << "esc" << false << 0 << 0;
    QTest::newRow("only action, close box") << ""
                                            << ""
                                            << "close" << false << 0 << 0;
    QTest::newRow("three, action") << "Nicht sichern"
                                   << "Abbrechen"
                                   << "Sichern" << false << 0 << 1;
    QTest::newRow("three, alternate") << "Nicht sichern"
                                      << "Abbrechen"
                                      << "Nicht sichern" << false << 0 << 0;
    QTest::newRow("three, cancel") << "Nicht sichern"
                                   << "Abbrechen"
                                   << "Abbrechen" << false << 0 << -1;
    QTest::newRow("three, esc") << "Nicht sichern"
                                << "Abbrechen"
                                << "esc" << false << 0 << -1;
    QTest::newRow("three, close box") << "Nicht sichern"
                                      << "Abbrechen"
                                      << "close" << false << 0 << -1;
    // Rows marked withParent show a parent, and the box must then be window-modal on it.
    QTest::newRow("sheet, alternate") << "Nicht sichern"
                                      << "Abbrechen"
                                      << "Nicht sichern" << true << 0 << 0;
    QTest::newRow("sheet, cancel") << "Nicht sichern"
                                   << "Abbrechen"
                                   << "Abbrechen" << true << 0 << -1;
    QTest::newRow("sheet, esc") << "Nicht sichern"
                                << "Abbrechen"
                                << "esc" << true << 0 << -1;
    // Without a cancel button, Esc answers with the dismiss value, which here equals the
    // alternate's 0.
    QTest::newRow("action+alternate, esc") << "Nicht sichern"
                                           << ""
                                           << "esc" << false << 0 << 0;
    // When a cancel button exists, Esc answers -1 just like clicking cancel.
    QTest::newRow("action+cancel, esc") << ""
                                        << "Abbrechen"
                                        << "esc" << false << 0 << -1;
    // A question whose alternate destroys something: Esc and the close box choose the action.
    QTest::newRow("alternate destroys, esc") << "Neu bilden"
                                             << ""
                                             << "esc" << false << 1 << 1;
    QTest::newRow("alternate destroys, close box") << "Neu bilden"
                                                   << ""
                                                   << "close" << true << 1 << 1;
    // Cancel outranks dismiss: dismiss is 1, yet Esc still answers -1 because there is a cancel
    // button.
    QTest::newRow("alternate destroys, with cancel, esc") << "Neu bilden"
                                                          << "Abbrechen"
                                                          << "esc" << false << 1 << -1;
}

void TestMessages::messageDialogAnswers() {
    QFETCH(QString, alternate);
    QFETCH(QString, cancel);
    QFETCH(QString, how);
    QFETCH(bool, withParent);
    QFETCH(int, dismiss);
    QFETCH(int, answer);

    QWidget parent;
    if (withParent)
        parent.show();
    // Stays -1 if the callback never ran, so the button-count comparison fails as well.
    int visibleButtons = -1;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        QVERIFY(box);
        visibleButtons = 0;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            visibleButtons += b->isVisible() ? 1 : 0;
        // A parent makes the box window-modal. Without one it blocks the whole application.
        QCOMPARE(box->windowModality(), withParent ? Qt::WindowModal : Qt::ApplicationModal);
        if (how == QLatin1String("esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            box->close();
        else if (QPushButton* b = buttonWithText(box, how))
            b->click();
        // 99 is an answer no row expects. A missing caption or a key that did nothing therefore
        // fails the QCOMPARE instead of leaving the modal call waiting.
        if (box->isVisible())
            box->done(99); // the row's action did not end the dialog: fail, but never hang
    });
    // Blocks until the callback ends the box. The last argument is the row's dismiss value.
    const int got = PlatformServices::current().messageDialog(
        QStringLiteral("Änderungen sichern?"), QStringLiteral("Erklärung"), QStringLiteral("Sichern"), alternate,
        cancel, withParent ? &parent : nullptr, dismiss);
    QCOMPARE(got, answer);
    // For example, a row with all three captions expects 3 buttons and an "only action" row
    // expects 1, which shows that empty captions create no button.
    QCOMPARE(visibleButtons, 1 + (alternate.isEmpty() ? 0 : 1) + (cancel.isEmpty() ? 0 : 1));
}

// Markup in the message must appear as literal text, and the action caption must lose its trailing
// CR.
void TestMessages::messageDialogShowsPlainTextAndCaptionsWithoutCR() {
    QString message, explanation, actionCaption;
    Qt::TextFormat format = Qt::AutoText;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        QVERIFY(box);
        // The labels are found by the object names QMessageBox gives them.
        message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        format = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))->textFormat();
        explanation = box->informativeText();
        // The caption was passed as "OK\r", so finding a button captioned "OK" already shows the
        // CR was dropped. If no such button is found, done(99) makes the answer check fail.
        QPushButton* ok = buttonWithText(box, QStringLiteral("OK"));
        actionCaption = ok ? ok->text() : QString();
        if (ok)
            ok->click();
        else
            box->done(99);
    });
    const int got = PlatformServices::current().messageDialog(
        QStringLiteral("<b>FEHLER</b>"), QStringLiteral("<i>Code</i> 19"), QStringLiteral("OK\r"), QString(),
        QString(), nullptr);
    QCOMPARE(got, 1);
    QCOMPARE(message, QStringLiteral("<b>FEHLER</b>"));
    QCOMPARE(explanation, QStringLiteral("<i>Code</i> 19"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(actionCaption, QStringLiteral("OK"));
}

// Rows: an empty caption falls back to OK, and a trailing CR is removed.
void TestMessages::okDialogCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty keeps OK") << QString() << "OK";
    QTest::newRow("own caption") << "Weiter"
                                 << "Weiter";
    QTest::newRow("caption with CR") << "OK\r"
                                     << "OK";
}

void TestMessages::okDialogCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    // The dialog is never shown. InitOKDialog alone fills the labels and the button.
    OKDialog dialog;
    dialog.InitOKDialog(QStringLiteral("Kopf"), QStringLiteral("<b>Text</b>"), caption);
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->text(), shown);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("HeaderText"))->text(), QStringLiteral("Kopf"));
    auto* sub = dialog.findChild<QLabel*>(QStringLiteral("SubText"));
    QCOMPARE(sub->text(), QStringLiteral("<b>Text</b>"));
    // Plain text format, so the tags appear as written rather than as bold text.
    QCOMPARE(sub->textFormat(), Qt::PlainText);

    OKSheetDialog sheet;
    sheet.setContent(QStringLiteral("Kopf"), QStringLiteral("Text"), caption);
    QCOMPARE(sheet.findChild<QPushButton*>(QStringLiteral("OKButton"))->text(), shown);
    // With short text the sheet keeps this fixed size. longTextIsShownWhole checks that only the
    // width stays 408 once the text wraps.
    QCOMPARE(sheet.size(), QSize(408, 165));
}

// A save failure with its cause runs to several lines: both windows grow until the last word shows.
void TestMessages::longTextIsShownWhole() {
    const QString text = QStringLiteral(
        "Die geänderten Formulierungen konnten nicht gespeichert werden: Ein anderes Programm benutzt die "
        "Datenbank gerade. Bitte versuchen Sie es in einem Moment noch einmal. Auch der gespeicherte Stand kann "
        "gerade nicht gelesen werden: Bitte wählen Sie die Stufe später erneut aus.");
    OKSheetDialog sheet;
    sheet.setContent(QStringLiteral("Speichern nicht möglich!"), text, QStringLiteral("OK"));
    OKDialog dialog;
    dialog.InitOKDialog(QStringLiteral("Speichern nicht möglich!"), text, QString());
    // Both window classes must satisfy the same layout rules.
    for (QDialog* window : {static_cast<QDialog*>(&sheet), static_cast<QDialog*>(&dialog)}) {
        window->show();
        // Label and button geometry is only settled once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* sub = window->findChild<QLabel*>(QStringLiteral("SubText"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("OKButton"));
        // heightForWidth gives the height the wrapped text needs at the label's current width.
        // Anything less would clip the last lines, and the failure message prints both numbers.
        QVERIFY2(sub->height() >= sub->heightForWidth(sub->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(sub->height()).arg(sub->heightForWidth(sub->width()))));
        // The button row stays below the text: the link and "OK" side by side on one line.
        auto* link = window->findChild<QPushButton*>(QStringLiteral("BevelButton1"));
        QVERIFY(ok->geometry().top() > sub->geometry().bottom());
        QVERIFY2(link->geometry().top() > sub->geometry().bottom(),
                 qPrintable(QStringLiteral("%1 <= %2").arg(link->geometry().top()).arg(sub->geometry().bottom())));
        // Equal vertical centres put the link and OK on one row, and the next check puts the link
        // to the left of OK.
        QCOMPARE(link->geometry().center().y(), ok->geometry().center().y());
        QVERIFY(link->geometry().right() < ok->geometry().left());
        // The OK button ends inside the window, so the window grew along with the text.
        QVERIFY(ok->geometry().bottom() < window->height());
        window->hide();
    }
    // After growing, the sheet's width is still 408, so it grows in height only.
    QCOMPARE(sheet.width(), 408);
}

void TestMessages::okDialogLinkOpensPageAndStaysOpen() {
    // The fake records opened URLs instead of opening a browser.
    FakePlatformServices fake;
    OKDialog dialog;
    dialog.InitOKDialog(QStringLiteral("Kopf"), QStringLiteral("Text"), QString());
    dialog.show();
    auto* link = dialog.findChild<QPushButton*>(QStringLiteral("BevelButton1"));
    QVERIFY(link->text().contains(QStringLiteral("www.")));
    link->click();
    QCOMPARE(fake.openedUrls.size(), 1);
    QVERIFY(fake.openedUrls.first().startsWith(QStringLiteral("https://")));
    QVERIFY(fake.openedUrls.first().endsWith(QStringLiteral("/p/korven/")));
    // The link click leaves the dialog open. Only the OK click below closes it.
    QVERIFY(dialog.isVisible());
    // The icon is the program's own picture.
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("Canvas1"))->pixmap().width() > 0);
    dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    QVERIFY(!dialog.isVisible());
}

// App's OK helpers open the program's own dialog classes. The sheet hangs on the active window,
// while a box given an explicit window uses that window.
void TestMessages::showOKDialogsUseOwnWindows() {
    App app;
    QWidget front;
    front.show();
    // Makes front the active window, which is the window the sheet must attach to.
    QApplication::setActiveWindow(&front);

    QString header, text, caption;
    whenShown<OKDialog>([&](OKDialog* d) {
        QVERIFY(d);
        header = d->findChild<QLabel*>(QStringLiteral("HeaderText"))->text();
        text = d->findChild<QLabel*>(QStringLiteral("SubText"))->text();
        caption = d->findChild<QPushButton*>(QStringLiteral("OKButton"))->text();
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
    app.ShowOKDialog(QStringLiteral("Bitte Zielanwendung öffnen"), QStringLiteral("Text"), QString());
    QCOMPARE(header, QStringLiteral("Bitte Zielanwendung öffnen"));
    QCOMPARE(text, QStringLiteral("Text"));
    // An empty caption shows as OK.
    QCOMPARE(caption, QStringLiteral("OK"));

    // Made active again, since the previous dialog may have taken activation.
    QApplication::setActiveWindow(&front);
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* sheetParent = nullptr;
    whenShown<OKSheetDialog>([&](OKSheetDialog* d) {
        QVERIFY(d);
        modality = d->windowModality();
        sheetParent = d->parentWidget();
        caption = d->findChild<QPushButton*>(QStringLiteral("OKButton"))->text();
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
    app.ShowOKSheetDialog(QStringLiteral("Nummer fehlt"), QStringLiteral("Text"), QStringLiteral("Gut"));
    QCOMPARE(modality, Qt::WindowModal);
    // The sheet's parent is the window that was active when it was asked for.
    QCOMPARE(sheetParent, &front);
    QCOMPARE(caption, QStringLiteral("Gut"));

    // A box given its window stands on that one, whichever window is in front.
    QWidget origin;
    origin.show();
    // front is active while origin is passed in, so a parent taken from the active window would be
    // front. Getting origin proves the passed window wins.
    QApplication::setActiveWindow(&front);
    QWidget* boxParent = nullptr;
    whenShown<OKDialog>([&](OKDialog* d) {
        QVERIFY(d);
        boxParent = d->parentWidget();
        d->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    });
    app.ShowOKDialog(QStringLiteral("Text in der Zwischenablage"), QStringLiteral("Text"), QString(), &origin);
    QCOMPARE(boxParent, &origin);
}

// With the fake in place, the helpers only record what they would show.
void TestMessages::helpersGoThroughPlatformServices() {
    App app;
    FakePlatformServices fake;
    // The one queued answer is what the message dialog call below returns.
    fake.messageAnswers.enqueue(-1);
    app.ShowOKDialog(QStringLiteral("H"), QStringLiteral("T"), QStringLiteral("C\r"));
    app.ShowOKSheetDialog(QStringLiteral("H2"), QStringLiteral("T2"), QString());
    QCOMPARE(app.ShowMessageDialog(QStringLiteral("M"), QStringLiteral("E"), QStringLiteral("A"),
                                   QStringLiteral("B"), QStringLiteral("C"), nullptr),
             -1);
    app.ShowVTZhomepage();
    // Three recorded entries, for the ok box, the sheet and the message. The homepage call goes to
    // openedUrls instead.
    QCOMPARE(fake.shown.size(), 3);
    QCOMPARE(fake.shown[0].kind, QStringLiteral("ok"));
    // The App helper passes the CR through. Stripping it is left to the dialogs, which the tests
    // above check.
    QCOMPARE(fake.shown[0].captions, QStringList{QStringLiteral("C\r")}); // passed on unchanged
    QCOMPARE(fake.shown[1].kind, QStringLiteral("oksheet"));
    QCOMPARE(fake.shown[2].kind, QStringLiteral("message"));
    QCOMPARE(fake.openedUrls.size(), 1);
}

// The wait window stands over front and blocks input to it without taking focus. It is ended only
// by hideWaitMessage.
void TestMessages::waitWindow() {
    QWidget front;
    front.resize(400, 300);
    auto* field = new QLineEdit(&front);
    front.show();
    field->setFocus();
    PlatformServices::current().showWaitMessage(QStringLiteral("Die Liste wird aufgebaut..."), &front);
    // showWaitMessage works through this single instance.
    WaitMessagesWindow* wait = WaitMessagesWindow::instance();
    QVERIFY(wait->isVisible());
    QCOMPARE(wait->parentWidget(), &front);
    // The window below takes no input meanwhile; the keyboard is never the wait window's.
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    // front refuses to close while the wait is up.
    QVERIFY(!front.close());
    QVERIFY(front.isVisible());
    QVERIFY(wait->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(wait->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(wait->MessageText()->text(), QStringLiteral("Die Liste wird aufgebaut..."));
    // The wait window has a fixed size of 299 by 64.
    QCOMPARE(wait->size(), QSize(299, 64));
    // Only the caller ends the wait.
    QTest::keyClick(wait, Qt::Key_Escape);
    wait->close();
    QVERIFY(wait->isVisible());
    // Esc and close leave the window up, and instance() still returns the same object.
    QCOMPARE(WaitMessagesWindow::instance(), wait);
    PlatformServices::current().hideWaitMessage();
    QVERIFY(!wait->isVisible());
    // Once the wait is hidden, input reaches the field again.
    QTest::keyClicks(field, QStringLiteral("ab"));
    QCOMPARE(field->text(), QStringLiteral("ab"));
    delete wait;
}

// Runs App's preference reading and saving inside a temporary folder set as XDG_CONFIG_HOME.
void TestMessages::readAndSavePrefsThroughApp() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Test mode is turned off so the settings folder follows XDG_CONFIG_HOME. The old value is
    // kept for restoring.
    QStandardPaths::setTestModeEnabled(false);
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());

    App app;
    // Saving writes the version into the file's first line, so App needs version info.
    app.pVersionInfo = std::make_unique<VersionInfo>();
    std::unique_ptr<PreferencesClass> prefs = app.ReadPrefs();
    QVERIFY(app.pFirstLaunch);
    // The first read leaves a file under the previous version's name. A later start finds it and
    // is no longer a first launch, even if nothing was saved.
    QVERIFY(QFile::exists(dir.filePath(PreferencesFile::previousFileName())));
    prefs->SetLastClass(6);
    app.SavePrefs(*prefs);
    QFile saved(dir.filePath(PreferencesFile::currentFileName()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // For example, a major version 10 and minor version 0 give a first line of "Version=10.0".
    QVERIFY(bytes.startsWith("Version=" + QByteArray::number(app.pVersionInfo->pMajorVersion) + '.' +
                             QByteArray::number(app.pVersionInfo->pMinorVersion) + '\n'));
    QVERIFY(bytes.contains("\nLastClass=6\n"));

    // Reading again returns the saved class, and because the current file now exists the start is
    // not a first launch.
    QCOMPARE(app.ReadPrefs()->GetLastClass(), 6);
    QVERIFY(!app.pFirstLaunch);

    // Restores the environment and test mode for the tests that follow.
    if (oldXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldXdg);
    QStandardPaths::setTestModeEnabled(true);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
