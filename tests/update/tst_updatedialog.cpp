/*
 * Tests UpdateCheckDialog on its own. SetContent gets the latest, update-from and running versions
 * and a download URL, and the cases compare the labels, the stored download URL and the Download
 * button against the expected message. Other cases check the dialog's fixed size, modality and
 * fixed texts, that its buttons open URLs through FakePlatformServices, that closing deletes it
 * while instance() still yields a dialog, and that its fonts follow FormScale.
 */
#include "App.h"
#include "FakePlatformServices.h"
#include "FormScale.h"
#include "UpdateCheckDialog.h"
#include "VersionInfo.h"
#include "VersionPage.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {
// Parses the version text and sets the build number, which compares separately from the three
// fields.
VersionInfo version(const QString& text, int build = 0)
{
    VersionInfo v = INetSupport::versionFromText(text);
    v.pNonReleaseVersion = build;
    return v;
}
// The update message is built from parts, so rows can expect just the first line when no valid
// download URL is given.
const QString kUpdateLine = QStringLiteral("Es steht eine aktualisierte Version zur Verfügung!\n");
const QString kNone = QStringLiteral("Keine Aktualisierungen verfügbar.\n");
const QString kOrder = kUpdateLine + QStringLiteral("Bestellen Sie Ihr Update über www.ostrelin.de");
const QString kDownload =
    kUpdateLine +
    QStringLiteral("Klicken Sie auf \"Download\" um die neueste Version auf Ihren Computer herunterzuladen.\n"
                   "Das Update ist für Sie kostenlos. ");
const QString kUrl = QStringLiteral("https://www.ostrelin.de/dl/kv-10.1.0.dmg");
} // namespace

class TestUpdateDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void content_data();
    void content();
    void buttonsAndLifetime();
    void textSizes_data();
    void textSizes();

private:
    // Looks a control up by object name; Q_ASSERT checks the find in debug builds.
    template <typename T> static T* child(QWidget* dialog, const char* name)
    {
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(found);
        return found;
    }
};

void TestUpdateDialog::content_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<int>("runningBuild");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("updateFrom");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    // download is the URL the dialog should keep; when it is empty, no Download button is shown.
    QTest::addColumn<QString>("download"); // empty: no Download button

    QTest::newRow("running equals latest") << "10.1.0" << 0 << "10.1.0"
                                           << "10.0.0" << kUrl << kNone << "";
    QTest::newRow("running newer than latest") << "10.2.0" << 0 << "10.1.0"
                                               << "10.0.0" << kUrl << kNone << "";
    QTest::newRow("older, may update") << "10.0.3" << 0 << "10.1.0"
                                       << "10.0.0" << kUrl << kDownload << kUrl;
    QTest::newRow("older, equals update-from") << "10.0.0" << 0 << "10.1.0"
                                               << "10.0.0" << kUrl << kDownload << kUrl;
    // Older than update-from: the user has to order the update, and no download is offered.
    QTest::newRow("older, below update-from") << "9.5.2" << 0 << "10.1.0"
                                              << "10.0.0" << kUrl << kOrder << "";
    QTest::newRow("older, no url") << "10.0.3" << 0 << "10.1.0"
                                   << "10.0.0"
                                   << "" << kUpdateLine << "";
    // Only an https URL is offered; http and javascript addresses leave just the first line of the
    // message.
    QTest::newRow("older, http url") << "10.0.3" << 0 << "10.1.0"
                                     << "10.0.0"
                                     << "http://www.ostrelin.de/dl/kv.dmg" << kUpdateLine << "";
    QTest::newRow("older, javascript url") << "10.0.3" << 0 << "10.1.0"
                                           << "10.0.0"
                                           << "javascript:alert(1)" << kUpdateLine << "";
    // Surrounding blanks and line breaks are trimmed before the URL is kept.
    QTest::newRow("older, url with blanks") << "10.0.3" << 0 << "10.1.0"
                                            << "10.0.0"
                                            << "\n " + kUrl + " \n"
                                            << kDownload << kUrl;
    // The build number alone does not make a newer version.
    QTest::newRow("differs only in the build") << "10.1.0" << 42 << "10.1.0"
                                               << "10.0.0" << kUrl << kNone << "";
    // Fields compare as numbers, not text: 9 < 10, so 1.9.0 is older than 1.10.0.
    QTest::newRow("1.9.0 against 1.10.0") << "1.9.0" << 0 << "1.10.0"
                                          << "1.0.0" << kUrl << kDownload << kUrl;
    QTest::newRow("1.10.0 against 1.9.0") << "1.10.0" << 0 << "1.9.0"
                                          << "1.0.0" << kUrl << kNone << "";
    QTest::newRow("99 against 100") << "99.0.0" << 0 << "100.0.0"
                                    << "99.0.0" << kUrl << kDownload << kUrl;
    QTest::newRow("100 against 99") << "100.0.0" << 0 << "99.9.9"
                                    << "1.0.0" << kUrl << kNone << "";
    // A two-field version compares like the three-field one, so 10.1 is newer than 10.0.3.
    QTest::newRow("latest with two fields") << "10.0.3" << 0 << "10.1"
                                            << "10.0" << kUrl << kDownload << kUrl;
}

void TestUpdateDialog::content()
{
    QFETCH(QString, running);
    QFETCH(int, runningBuild);
    QFETCH(QString, latest);
    QFETCH(QString, updateFrom);
    QFETCH(QString, url);
    QFETCH(QString, message);
    QFETCH(QString, download);
    // instance() returns the same dialog across rows, so state can carry over from one row to the
    // next.
    UpdateCheckDialog* dialog = UpdateCheckDialog::instance();
    // An earlier check's download must not survive into this one.
    dialog->SetContent(version("10.1.0"), version("10.0.0"), version("10.0.0"), kUrl);
    dialog->SetContent(version(latest), version(updateFrom), version(running, runningBuild), url);
    QCOMPARE(child<QLabel>(dialog, "AppVersionText")->text(), running);
    QCOMPARE(child<QLabel>(dialog, "LatestVersionText")->text(), latest);
    QCOMPARE(child<QLabel>(dialog, "MessageText")->text(), message);
    QCOMPARE(dialog->pDownloadURL, download);
    auto* button = child<QPushButton>(dialog, "DownloadButton");
    QCOMPARE(button->isEnabled(), !download.isEmpty());
    // isVisibleTo(dialog) checks the button's own visibility without showing the dialog.
    QCOMPARE(button->isVisibleTo(dialog), !download.isEmpty());
}

void TestUpdateDialog::buttonsAndLifetime()
{
    FakePlatformServices fake;
    App app;
    UpdateCheckDialog* dialog = UpdateCheckDialog::instance();
    QCOMPARE(UpdateCheckDialog::instance(), dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Aktualisierungen"));
    // The designed sheet at the screen's physical size.
    QCOMPARE(dialog->size(), FormScale::forWidget(dialog).scaled(QSize(486, 224)));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(child<QLabel>(dialog, "StaticText3")->text(), QStringLiteral("Korvenal Aktualisierungen:"));
    QCOMPARE(child<QPushButton>(dialog, "BevelButton1")->text(), QStringLiteral(" www.ostrelin.de"));
    QVERIFY(!child<QLabel>(dialog, "Canvas1")->pixmap().isNull());
    dialog->SetContent(version("10.1.0"), version("10.0.0"), version("10.0.3"), kUrl);
    dialog->show();

    // Each click opens the browser and the dialog stays.
    child<QPushButton>(dialog, "DownloadButton")->click();
    child<QPushButton>(dialog, "DownloadButton")->click();
    child<QPushButton>(dialog, "BevelButton1")->click();
    // Two Download clicks open the URL twice, and the web-address button opens the product page.
    QCOMPARE(fake.openedUrls, (QStringList{kUrl, kUrl, QStringLiteral("https://www.ostrelin.de/p/korven/")}));
    QVERIFY(dialog->isVisible());

    QPointer<UpdateCheckDialog> guard(dialog);
    child<QPushButton>(dialog, "CloseWindowButton")->click();
    // Closing deletes the dialog, but not at once, hence QTRY.
    QTRY_VERIFY(guard.isNull());
    // instance() yields a dialog again after the old one was deleted, with the placeholder "-" as
    // its message.
    QVERIFY(UpdateCheckDialog::instance() != nullptr);
    QCOMPARE(child<QLabel>(UpdateCheckDialog::instance(), "MessageText")->text(), QStringLiteral("-"));
    // Deleted so the next case starts with a fresh instance.
    delete UpdateCheckDialog::instance();
}

void TestUpdateDialog::textSizes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("points");
    QTest::newRow("message") << "MessageText" << 11;
    QTest::newRow("web address") << "BevelButton1" << 10;
    // Zero points stands for the default size of FormScale's "System" font.
    QTest::newRow("heading, default size") << "StaticText3" << 0;
}

// Designed text sizes, grown with the layout like every form's.
void TestUpdateDialog::textSizes()
{
    QFETCH(QString, control);
    QFETCH(int, points);
    // Owns the instance, so each row deletes it and the next row gets a fresh one.
    std::unique_ptr<UpdateCheckDialog> dialog(UpdateCheckDialog::instance());
    const QFont expected = FormScale::forWidget(dialog.get()).font(QStringLiteral("System"), points);
    QCOMPARE(child<QWidget>(dialog.get(), qPrintable(control))->font().pointSizeF(), expected.pointSizeF());

    // The longest message still fits at the larger size.
    dialog->SetContent(version("10.1.0"), version("10.0.0"), version("10.0.3"), kUrl);
    const QLabel* message = child<QLabel>(dialog.get(), "MessageText");
    // Wraps the text at the label's width in an area tall enough not to limit it, so the height is
    // what the wrapped text needs.
    const QRect needed =
        message->fontMetrics().boundingRect(QRect(0, 0, message->width(), 10000), Qt::TextWordWrap, message->text());
    QVERIFY2(needed.height() <= message->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(message->height())));
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
