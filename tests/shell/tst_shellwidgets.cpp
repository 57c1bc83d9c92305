/*
 * Checks the About dialog and the edit field widget with Qt Test, with standard paths in test
 * mode. The About dialog comes from a shared instance: the tests check that repeated calls return
 * the same object and that closing destroys it, and they delete it themselves when done so the
 * next test builds a fresh one. The edit field tests check that Ctrl+U is left to the window's
 * action while other command keys stay the field's, and that its select-all action covers the
 * whole text, including empty text.
 */
#include "AboutDialog.h"
#include "App.h"
#include "ExtendedEditField.h"
#include "FakePlatformServices.h"
#include "VersionInfo.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

class TestShellWidgets : public QObject {
    Q_OBJECT
  private slots:
    // Test mode points QStandardPaths at throwaway folders, so nothing the dialogs read or write
    // touches the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void aboutShowsVersion_data();
    void aboutShowsVersion();
    void aboutLinkHoverAndClick();
    void aboutTitleClearsTheLineBelow();
    void ctrlUReachesTheMenuAction();
    void selectAll_data();
    void selectAll();
};

void TestShellWidgets::aboutShowsVersion_data() {
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("shown");
    // Each row gives whether a version record exists, its build number and the label text
    // expected; build 0 still shows as a number, and without a record the label shows a dash.
    QTest::newRow("build 7") << true << 7 << "10.0 Build 7";
    QTest::newRow("build 123") << true << 123 << "10.0 Build 123";
    QTest::newRow("build 0") << true << 0 << "10.0 Build 0";
    QTest::newRow("no record yet") << false << 0 << "-";
}

void TestShellWidgets::aboutShowsVersion() {
    QFETCH(bool, withRecord);
    QFETCH(int, build);
    QFETCH(QString, shown);
    App app;
    if (withRecord) {
        app.pVersionInfo =
            std::make_unique<VersionInfo>(QStringLiteral("10.0"), QStringLiteral("10"), QStringLiteral("0"),
                                          QStringLiteral("0"), QStringLiteral("10.0"));
        // The build number is set on the record after it is built, before the dialog is first
        // asked for.
        app.pVersionInfo->pNonReleaseVersion = build;
    }
    AboutDialog* about = AboutDialog::instance();
    // A second call must return the same object while the first one is still alive.
    QCOMPARE(AboutDialog::instance(), about);
    about->show();
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("VersionInfoText"))->text(), shown);
    QCOMPARE(about->size(), QSize(484, 238));
    QVERIFY(!about->findChild<QLabel*>(QStringLiteral("Canvas1"))->pixmap().isNull());
    // QPointer turns null once the dialog is deleted, which lets QTRY_VERIFY wait for the OK
    // button's close to destroy it.
    QPointer<AboutDialog> guard(about);
    about->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    QTRY_VERIFY(guard.isNull()); // closing ends it; the next call makes a fresh one
}

void TestShellWidgets::aboutLinkHoverAndClick() {
    FakePlatformServices fake;
    AboutDialog* about = AboutDialog::instance();
    about->show();
    auto* link = about->findChild<QPushButton*>(QStringLiteral("BevelButton1"));
    QVERIFY(link->font().underline());
    QVERIFY(!link->font().bold());
    // Sending Enter and Leave directly, with no real mouse, checks the hover style: bold while
    // hovered, plain again afterwards, underlined throughout.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    QVERIFY(link->font().bold());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().bold());
    link->click();
    // The fake platform services log opened URLs instead of opening them, so exactly one https
    // address must have been asked for.
    QCOMPARE(fake.openedUrls.size(), 1);
    QVERIFY(fake.openedUrls.first().startsWith(QStringLiteral("https://")));
    // Following the link leaves the dialog open; it is deleted by hand so the next test's
    // instance() call builds a new one.
    QVERIFY(about->isVisible());
    delete about;
}

// The lettering "KV Satzpult" ends above the credit line that the form sets into its canvas.
void TestShellWidgets::aboutTitleClearsTheLineBelow()
{
    AboutDialog* about = AboutDialog::instance();
    about->show();
    auto* canvas = about->findChild<QLabel*>(QStringLiteral("Canvas1"));
    auto* credit = about->findChild<QLabel*>(QStringLiteral("StaticText2"));
    // Converting to ARGB32 gives every pixel an alpha value, so a transparent background counts as
    // no ink.
    const QImage lettering = canvas->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(lettering.size(), canvas->size());
    // Ends as the last row holding any pixel with nonzero alpha; it stays -1 for a fully
    // transparent pixmap, which the next check rejects.
    int lastInkRow = -1;
    for (int y = 0; y < lettering.height(); ++y)
        for (int x = 0; x < lettering.width(); ++x)
            if (qAlpha(lettering.pixel(x, y)) > 0)
                lastInkRow = y;
    QVERIFY(lastInkRow > 0);
    // The canvas's y plus the row gives the bottom of the ink in the parent's coordinates; e.g. a
    // canvas at y 10 with ink down to row 80 passes only if the credit starts at 91 or below.
    QVERIFY2(canvas->y() + lastInkRow < credit->y(),
             qPrintable(QStringLiteral("ink to %1, credit from %2").arg(canvas->y() + lastInkRow).arg(credit->y())));
    delete about;
}

void TestShellWidgets::ctrlUReachesTheMenuAction() {
    QMainWindow window;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* field = new ExtendedEditField;
    auto* plain = new QLineEdit; // focus goes somewhere else too
    layout->addWidget(field);
    layout->addWidget(plain);
    window.setCentralWidget(central);
    auto* transfer = new QAction(QStringLiteral("Übernehmen"), &window);
    transfer->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    window.addAction(transfer);
    int fired = 0;
    connect(transfer, &QAction::triggered, [&fired] { ++fired; });
    window.show();
    window.activateWindow();
    // Shortcuts fire only in the active window, so the test waits until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    field->setText(QStringLiteral("Ein Satz"));
    field->setFocus();
    // The action fires once and the text is unchanged, so the key went to the window's action and
    // was not also handled by the field as an editing command.
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(fired, 1);
    QCOMPARE(field->text(), QStringLiteral("Ein Satz"));

    // Without an action for the key the field still keeps its text.
    window.removeAction(transfer);
    QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("Ein Satz"));
    window.addAction(transfer);

    // The desktop's key scheme decides whether a line edit claims Ctrl+U (the X11 scheme does, the
    // offscreen test platform does not), so check the claim itself: ours never claims it, while other
    // command keys stay the field's own.
    QKeyEvent overrideU(QEvent::ShortcutOverride, Qt::Key_U, Qt::ControlModifier, QStringLiteral("\x15"));
    // ShortcutOverride is the event in which a focused widget claims a key before shortcuts see
    // it; leaving it unaccepted hands Ctrl+U on to the window.
    QApplication::sendEvent(field, &overrideU);
    QVERIFY(!overrideU.isAccepted());
    QKeyEvent overrideCopy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    // With the text selected, Ctrl+C has something to copy; the field accepts the override, so the
    // copy key stays its own.
    field->selectAll();
    QApplication::sendEvent(field, &overrideCopy);
    QVERIFY(overrideCopy.isAccepted());
    QCOMPARE(field->text(), QStringLiteral("Ein Satz"));
    delete plain;
}

void TestShellWidgets::selectAll_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << "Anna liest gern.";
    QTest::newRow("umlauts") << "Jürgen übt täglich.";
    QTest::newRow("empty") << "";
}

void TestShellWidgets::selectAll() {
    QFETCH(QString, text);
    ExtendedEditField field;
    field.setText(text);
    // The cursor sits in the middle so selecting all is not confused with a cursor already at
    // either end; for empty text it sits at 0.
    field.setCursorPosition(text.size() / 2);
    // The action returns false, and afterwards the whole text must be selected.
    QCOMPARE(field._EditSelectAll_Action(), false);
    QCOMPARE(field.selectedText(), text);
    // Qt reports a selection start of -1 when nothing is selected, which holds for empty text even
    // after select all.
    QCOMPARE(field.selectionStart(), text.isEmpty() ? -1 : 0);
    if (text.isEmpty())
        QCOMPARE(field.cursorPosition(), 0);
}

QTEST_MAIN(TestShellWidgets)
#include "tst_shellwidgets.moc"
