// The desktop services as the teacher meets them: the file chooser with its prompt, folder and
// side bar, and the web browser started through xdg-open.
#include "PlatformServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

class TstQtPlatformServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chooserShowsPromptFolderAndSideBar_data();
    void chooserShowsPromptFolderAndSideBar();
    void chooserCancelledGivesNothing();
    void saveChooserAsksAboutTheSuffixedName();
    void printToFileOffersTheWholeJobName_data();
    void printToFileOffersTheWholeJobName();
    void printDialogPageRange_data();
    void printDialogPageRange();
    void browserStartReported_data();
    void browserStartReported();

private:
    QTemporaryDir m_dir;
};

namespace {

// Runs act on the modal dialog of that kind once it is up; its own loop runs meanwhile.
template <typename Dialog> QTimer* whenDialogShows(const std::function<void(Dialog* dialog)>& act)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
    return poll;
}

// Runs check on the chooser once it is up.
void whenChooserShows(std::function<void(QDialog* frame, QFileDialog* chooser)> check)
{
    whenDialogShows<QDialog>([check](QDialog* frame) { check(frame, frame->findChild<QFileDialog*>()); });
}

// Runs act on Qt's print dialog once it is up; one still up after 15 s is closed, so a failed
// test never hangs.
void whenPrintDialogShows(const std::function<void(QPrintDialog* dialog)>& act)
{
    QTimer::singleShot(15000, whenDialogShows<QPrintDialog>(act), [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// Clicks the chooser's button of that role as soon as it can be clicked, as the teacher would:
// the chooser reads its folder in the background.
void clickButton(QFileDialog* chooser, QDialogButtonBox::ButtonRole role)
{
    const auto* box = chooser->findChild<QDialogButtonBox*>();
    QAbstractButton* target = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            target = button;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, target] {
        if (!target->isEnabled())
            return;
        poll->stop();
        poll->deleteLater();
        target->click();
    });
    poll->start();
}

} // namespace

void TstQtPlatformServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TstQtPlatformServices::chooserShowsPromptFolderAndSideBar_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("inFolder");

    QTest::newRow("prompt") << "Bitte Datenbank mit den Formulierungshilfen auswählen" << false;
    QTest::newRow("prompt, folder and side bar")
        << "Bitte wählen Sie das Programm aus, mit welchem Sie die Zeugnisse schreiben:" << true;
    QTest::newRow("no prompt") << "" << false;
}

void TstQtPlatformServices::chooserShowsPromptFolderAndSideBar()
{
    QFETCH(QString, prompt);
    QFETCH(bool, inFolder);
    const QString folder = m_dir.filePath(QStringLiteral("programme"));
    const QString ownFolder = m_dir.filePath(QStringLiteral("eigene"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(ownFolder));
    const QString file = folder + QStringLiteral("/writer.desktop");
    QFile(file).open(QIODevice::WriteOnly);
    const QStringList filters{QStringLiteral("Programmstarter (*.desktop)"), QStringLiteral("Alle Dateien (*)")};

    QString seenPrompt = QStringLiteral("(kein Text)");
    QString seenTitle;
    QString seenFolder;
    QList<QUrl> seenPlaces;
    QStringList seenFilters;
    whenChooserShows([&](QDialog* frame, QFileDialog* chooser) {
        seenTitle = frame->windowTitle();
        if (auto* label = frame->findChild<QLabel*>(QStringLiteral("ChooserPrompt")))
            seenPrompt = label->text();
        if (!chooser)
            return frame->reject();
        seenFolder = chooser->directory().absolutePath();
        seenPlaces = chooser->sidebarUrls();
        seenFilters = chooser->nameFilters();
        // The teacher enters the file's path and clicks "Öffnen" once the chooser has found it.
        auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setText(file);
        clickButton(chooser, QDialogButtonBox::AcceptRole);
    });
    PlatformServices& services = PlatformServices::current();
    const QString chosen =
        inFolder ? services.chooseOpenFileIn(QStringLiteral("Zielanwendung wählen..."), prompt, filters, folder,
                                             {folder, ownFolder, m_dir.filePath(QStringLiteral("fehlt"))})
                 : services.chooseOpenFile(QStringLiteral("Zielanwendung wählen..."), prompt, filters);

    QCOMPARE(chosen, file);
    QCOMPARE(seenTitle, QStringLiteral("Zielanwendung wählen..."));
    QCOMPARE(seenPrompt, prompt.isEmpty() ? QStringLiteral("(kein Text)") : prompt);
    QCOMPARE(seenFilters, filters);
    if (inFolder) {
        QCOMPARE(seenFolder, folder);
        QVERIFY(seenPlaces.contains(QUrl::fromLocalFile(folder)));
        QVERIFY(seenPlaces.contains(QUrl::fromLocalFile(ownFolder)));
        // A folder that does not exist is no place to go.
        QVERIFY(!seenPlaces.contains(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("fehlt")))));
    }
}

void TstQtPlatformServices::chooserCancelledGivesNothing()
{
    whenChooserShows([](QDialog*, QFileDialog* chooser) { clickButton(chooser, QDialogButtonBox::RejectRole); });
    QCOMPARE(PlatformServices::current().chooseOpenFile(QStringLiteral("Datenbank auswählen..."),
                                                        QStringLiteral("Bitte Datenbank auswählen"), {}),
             QString());
}

// "Anna" typed where "Anna.kvk" exists: the chooser's own replace question must be about
// "Anna.kvk", the file that will be written, and the chosen path carries the suffix.
void TstQtPlatformServices::saveChooserAsksAboutTheSuffixedName()
{
    const QString folder = m_dir.filePath(QStringLiteral("schueler"));
    QVERIFY(QDir().mkpath(folder));
    QFile existing(folder + QStringLiteral("/Anna.kvk"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString question;
    bool typed = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            poll.stop();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (typed || !chooser || !chooser->isVisible())
            return;
        typed = true;
        chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Anna"));
        clickButton(chooser, QDialogButtonBox::AcceptRole);
    });
    poll.start();
    // Should the chooser stay open (a question not recognised), it is closed rather than waited on.
    QTimer::singleShot(15000, &poll, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    const QString chosen = PlatformServices::current().chooseSaveFileIn(
        QStringLiteral("Schüler sichern"), QStringLiteral("Berg, Anna.kvk"), {QStringLiteral("KVDoc/schueler (*.kvk)")},
        folder, QStringLiteral("kvk"));
    QVERIFY2(question.contains(QStringLiteral("Anna.kvk")), qPrintable(question));
    QCOMPARE(chosen, folder + QStringLiteral("/Anna.kvk"));
}

// The print dialog's "Print to File" name is the job's name (the pupil's) whole, as one file.
void TstQtPlatformServices::printToFileOffersTheWholeJobName_data()
{
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("dot in the name") << "Kopfnoten Anna M., Clara"
                                     << "Kopfnoten Anna M., Clara.pdf";
    QTest::newRow("slash in the name") << "Kopfnoten Anna/Ben, Clara"
                                       << "Kopfnoten Anna-Ben, Clara.pdf";
    QTest::newRow("dot in a library's name") << "Satzliste saetze.2024"
                                             << "Satzliste saetze.2024.pdf";
}

void TstQtPlatformServices::printToFileOffersTheWholeJobName()
{
    QFETCH(QString, jobName);
    QFETCH(QString, fileName);
    QPrinter printer;
    printer.setDocName(jobName);
    const QPrinter::OutputFormat format = printer.outputFormat();

    QString offered = QStringLiteral("(kein Druckdialog)");
    whenPrintDialogShows([&](QPrintDialog* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            offered = edit->text();
        dialog->reject();
    });
    QCOMPARE(PlatformServices::current().printDialog(printer, nullptr), PlatformServices::PrintChoice::Cancelled);
    QCOMPARE(QFileInfo(offered).fileName(), fileName);
    QVERIFY2(QFileInfo(QFileInfo(offered).absolutePath()).isDir(), qPrintable(offered));
    // Offering the name leaves the printer's choice alone.
    QCOMPARE(printer.outputFormat(), format);
}

void TstQtPlatformServices::printDialogPageRange_data()
{
    QTest::addColumn<int>("pageCount"); // what the job tells the dialog; 0: not known
    QTest::addColumn<int>("from");      // typed into "Seiten von ... bis"
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("maximum"); // the highest page the fields take
    QTest::addColumn<int>("printedFrom");
    QTest::addColumn<int>("printedTo");
    QTest::newRow("3 to 5") << 0 << 3 << 5 << 9999 << 3 << 5;
    QTest::newRow("5 to 3") << 0 << 5 << 3 << 9999 << 3 << 5;
    QTest::newRow("one page") << 0 << 4 << 4 << 9999 << 4 << 4;
    QTest::newRow("a one-page job") << 1 << 2 << 3 << 1 << 1 << 1;
}

// Qt's own print dialog, confirmed with a page range typed in as the teacher would: the printer
// holds the pages meant, a reversed range included, and only the job's pages can be chosen. The
// list of single pages, which CUPS would apply once more, is not offered.
void TstQtPlatformServices::printDialogPageRange()
{
    QFETCH(int, pageCount);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, maximum);
    QFETCH(int, printedFrom);
    QFETCH(int, printedTo);
    QPrinter printer;
    printer.setDocName(QStringLiteral("Satzliste"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("bereich.pdf")));

    QString seen = QStringLiteral("(kein Druckdialog)");
    whenPrintDialogShows([&](QPrintDialog* dialog) {
        auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* first = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* last = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
        auto* pages = dialog->findChild<QWidget*>(QStringLiteral("pagesRadioButton"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!range || !first || !last || !buttons) {
            seen = QStringLiteral("(Felder fehlen)");
            dialog->reject();
            return;
        }
        seen = QStringLiteral("max %1/%2, Seitenliste %3")
                   .arg(first->maximum())
                   .arg(last->maximum())
                   .arg(pages && !pages->isHidden() ? QStringLiteral("sichtbar") : QStringLiteral("verborgen"));
        range->click();
        first->setValue(from);
        last->setValue(to);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(PlatformServices::current().printDialog(printer, nullptr, pageCount),
             PlatformServices::PrintChoice::Print);
    QCOMPARE(seen, QStringLiteral("max %1/%1, Seitenliste verborgen").arg(maximum));
    QCOMPARE(printer.printRange(), QPrinter::PageRange);
    QCOMPARE(printer.fromPage(), printedFrom);
    QCOMPARE(printer.toPage(), printedTo);
}

void TstQtPlatformServices::browserStartReported_data()
{
    QTest::addColumn<QString>("xdgOpen"); // the script's exit code; empty: no xdg-open at all
    QTest::addColumn<bool>("reported");

    QTest::newRow("browser started") << "0" << false;
    QTest::newRow("no browser found") << "3" << true;
    QTest::newRow("browser failed") << "4" << true;
    QTest::newRow("no xdg-open") << "" << true;
}

void TstQtPlatformServices::browserStartReported()
{
    QFETCH(QString, xdgOpen);
    QFETCH(bool, reported);
    const QString bin =
        m_dir.filePath(QStringLiteral("bin-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(QDir().mkpath(bin));
    const QString asked = bin + QStringLiteral("/gefragt");
    if (!xdgOpen.isEmpty()) {
        const QString script = bin + QStringLiteral("/xdg-open");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(asked, xdgOpen).toUtf8());
        file.close();
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    QStringList messages;
    PlatformServices::ShellWindows windows;
    windows.okDialog = [&](const QString& header, const QString& text, const QString&, bool, QWidget*) {
        messages << header + u'|' + text;
    };
    PlatformServices::setShellWindows(windows);
    const auto restoreWindows = qScopeGuard([] { PlatformServices::setShellWindows({}); });

    const QUrl url(QStringLiteral("https://www.ostrelin.de/p/korven/"));
    PlatformServices::current().openUrl(url);

    if (!xdgOpen.isEmpty())
        QTRY_COMPARE(QFile::exists(asked), true);
    if (reported) {
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY2(messages.constFirst().startsWith(QStringLiteral("Kein Webbrowser|")),
                 qPrintable(messages.constFirst()));
        QVERIFY(messages.constFirst().contains(url.toString()));
    } else {
        QTest::qWait(300);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    }
    if (!xdgOpen.isEmpty()) {
        QFile file(asked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), url.toString(QUrl::FullyEncoded));
    }
}

QTEST_MAIN(TstQtPlatformServices)
#include "tst_qtplatformservices.moc"
