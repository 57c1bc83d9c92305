// What the start that offers recovery copies back says when many copies wait or a name is very
// long: the first pupils named and the rest counted, long names shortened in their middle. Run on
// a netbook screen (1024 x 600 pixels) once at 100 % and once at 135 % (QT_SCALE_FACTOR), where
// the real message windows must show every line whole.
#include "App.h"
#include "FakePlatformServices.h"
#include "PupilDocument.h"
#include "RatingFixture.h"
#include "RecoveryCopies.h"
#include "RecoveryStart.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

namespace {
const QString kQuestion = QStringLiteral("Nicht gesicherte Kopfnoten wiederherstellen?");

// A document name of 250 bytes (the file system allows 255) without a space to break the line at.
QString longDocumentName(const QString& part)
{
    QString name;
    while (name.toUtf8().size() + part.toUtf8().size() + 4 <= 250)
        name += part;
    return name + QStringLiteral(".kvk");
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The first line wider than width when text is laid out as a word-wrapping label lays it out, or
// nothing when every line fits: a word that cannot be broken runs past the label's edge.
QString lineWiderThan(const QString& text, const QFont& font, int width)
{
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QString wide;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (wide.isEmpty() && line.naturalTextWidth() > width)
                wide = paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (!wide.isEmpty())
            return wide;
    }
    return {};
}

// The longest run of text without a space, in characters.
qsizetype longestWord(const QString& text)
{
    qsizetype longest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longest = qMax(longest, word.size());
    return longest;
}
} // namespace

class TestRecoveryMessages : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_state;
    QTemporaryDir m_dir;
    QString m_database;

    static QList<CriterionRecord> fixture() { return {{"K", "s", 1, "Eins"}, {"K", "s", 2, "Zwei"}}; }
    bool at135() const { return qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("1.35"); }

    // A pupil's document text; damaged, it is cut short in its ratings with the names still readable.
    QByteArray pupilXml(const QString& vorname, const QString& name, bool damaged) const
    {
        const auto pupil = loadedRecord(m_dir, fixture());
        pupil->setVorname(vorname);
        pupil->setName(name);
        pupil->setRating("K", "s", "1", 2);
        const QByteArray xml = PupilDocument::toXml(*pupil);
        return damaged ? xml.left(xml.indexOf("<Kopfnoten>") + 12) : xml;
    }

    // count copies as a killed run leaves them, oldest first: "Anna", "Anna2", ... of "anna.kvk",
    // "2-anna.kvk", ..., or of no document when document is empty.
    void fillFolder(int count, bool damaged, const QString& vorname, const QString& document) const
    {
        QDir(RecoveryCopies::folder()).removeRecursively();
        for (int i = 0; i < count; ++i) {
            const QString number = i == 0 ? QString() : QString::number(i + 1);
            const QString origin =
                document.isEmpty() ? QString() : m_dir.filePath((number.isEmpty() ? "" : number + "-") + document);
            const QByteArray xml = pupilXml(vorname + number, QStringLiteral("Muster"), damaged);
            const QString copy = RecoveryCopies::prepare({}, origin, {});
            QFile file(copy);
            QVERIFY(!copy.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
            QVERIFY(file.flush());
            QVERIFY(
                file.setFileTime(QDateTime::currentDateTime().addSecs(i - count), QFileDevice::FileModificationTime));
        }
    }

    static void addFolderColumns()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("vorname");
        QTest::addColumn<QString>("document");
    }

    // Every label of a shown message window wholly inside it, each word on one line, all its lines shown.
    static void checkWhole(QWidget* window)
    {
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(rectText(window->frameGeometry()) + " on " + rectText(available)));
        int texts = 0;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(window) || label->text().isEmpty())
                continue;
            ++texts;
            const QString name = label->objectName();
            const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
            QVERIFY2(window->rect().contains(inWindow), qPrintable(name + " at " + rectText(inWindow)));
            const int width = label->contentsRect().width();
            const QString wide = lineWiderThan(label->text(), label->font(), width);
            QVERIFY2(wide.isEmpty(), qPrintable(QStringLiteral("%1: „%2“ wider than %3").arg(name, wide).arg(width)));
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(needed <= label->height(),
                     qPrintable(QStringLiteral("%1 needs %2 of %3").arg(name).arg(needed).arg(label->height())));
        }
        QVERIFY(texts >= 2); // header and text
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QVERIFY(RecoveryCopies::folder().startsWith(m_state.path()));
        m_database = m_dir.filePath("kv.vqd");
        QVERIFY(criterionDatabase(m_database, fixture()));
        const double factor = at135() ? 1.35 : 1.0;
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(),
                 QSize(qRound(1024 / factor), qRound(600 / factor)));
        WindowPlacement::install(qApp);
    }

    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("HeadRatingWindow"))
                delete w;
        App::setRatingWindowFactory({});
        QDir(RecoveryCopies::folder()).removeRecursively();
    }

    // What the messages say: which pupils are named, how many more are counted, no word too long to
    // break. "Später" keeps the copies.
    void messageTexts_data()
    {
        addFolderColumns();
        QTest::addColumn<QStringList>("told");    // in the message, in this order
        QTest::addColumn<QStringList>("notTold"); // nowhere in it
        QTest::addColumn<int>("copiesNamed");     // pupils named in the message

        const QString anna = QStringLiteral("von Anna Muster (Schülerdokument „anna.kvk“)");
        QTest::newRow("20 copies offered")
            << 20 << false << "Anna"
            << ""
            << QStringList{"von Anna Muster (noch nie gesichert)", "von Anna2 Muster (noch nie gesichert)",
                           "von Anna4 Muster", "und von 16 weiteren Schülern nicht gesichert"}
            << QStringList{"Anna5", "Anna20"} << 4;
        QTest::newRow("5 copies offered, all named")
            << 5 << false << "Anna"
            << "anna.kvk"
            << QStringList{anna, "von Anna4 Muster (Schülerdokument „4-anna.kvk“)",
                           "und von Anna5 Muster (Schülerdokument „5-anna.kvk“)"}
            << QStringList{"weitere"} << 5;
        QTest::newRow("20 unreadable copies")
            << 20 << true << "Anna"
            << "anna.kvk"
            << QStringList{anna, "konnte nicht gelesen werden", "von Anna2 Muster (Schülerdokument „2-anna.kvk“)",
                           "Und 18 weitere Kopien konnten nicht gelesen werden.",
                           "Sie werden nicht wieder angeboten und liegen mit der Endung „.kvk.unlesbar“ im Ordner"}
            << QStringList{"Anna3", "Anna20"} << 2;
        QTest::newRow("3 unreadable copies, all named")
            << 3 << true << "Anna"
            << ""
            << QStringList{"von Anna Muster", "von Anna2 Muster", "von Anna3 Muster",
                           "Sie werden nicht wieder angeboten und liegen mit der Endung „.kvk.unlesbar“ im Ordner"}
            << QStringList{"weitere"} << 3;
        const QString ascii = longDocumentName(QStringLiteral("Kopfnoten_Klasse7b_Muster_Anna_"));
        const QString umlauts = longDocumentName(QStringLiteral("Schülerdokument_Jürgen_Müller_Lüdenscheid_"));
        QTest::newRow("document name of 250 bytes, offered")
            << 1 << false << "Anna" << ascii << QStringList{"(Schülerdokument „Kopfnoten_Klasse", "…", "_Anna_.kvk“)"}
            << QStringList{ascii.mid(40, 40)} << 1;
        QTest::newRow("document name of 250 bytes with umlauts, unreadable")
            << 1 << true << "Anna" << umlauts << QStringList{"(Schülerdokument „Schülerdokument_J", "…", "eid_.kvk“)"}
            << QStringList{umlauts.mid(40, 40)} << 1;
        // Characters of two UTF-16 units each, cut neither at the beginning nor at the end.
        const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(61) + QStringLiteral("a.kvk");
        QTest::newRow("document name of 249 bytes in four-byte characters, offered")
            << 1 << false << "Anna" << faces << QStringList{QString::fromUtf8("„\xF0\x9F\x98\x80"), "…", "a.kvk“)"}
            << QStringList{faces.mid(40, 40)} << 1;
        const QString longVorname = QStringLiteral("Annemarie").repeated(27);
        QTest::newRow("first name of 243 bytes, unreadable")
            << 1 << true << longVorname << "anna.kvk"
            << QStringList{"von Annemarie", "…", "marie Muster (Schülerdokument"} << QStringList{longVorname} << 1;
    }
    void messageTexts()
    {
        QFETCH(int, count);
        QFETCH(bool, damaged);
        QFETCH(QString, vorname);
        QFETCH(QString, document);
        QFETCH(QStringList, told);
        QFETCH(QStringList, notTold);
        QFETCH(int, copiesNamed);
        fillFolder(count, damaged, vorname, document);

        FakePlatformServices fake;
        fake.messageAnswers.enqueue(-1); // "Später"
        App app;
        QVERIFY(RecoveryStart::prepare(m_database));
        app.setExitFunction([](int) {});
        app.Event_Open();
        QCOMPARE(fake.shown.size(), 1);
        const FakePlatformServices::Shown& shown = fake.shown[0];
        QCOMPARE(shown.kind, damaged ? QStringLiteral("ok") : QStringLiteral("message"));
        if (damaged)
            QCOMPARE(shown.header,
                     count == 1 ? QStringLiteral("Nicht gesicherte Kopfnoten nicht lesbar")
                                : QStringLiteral("%1 Kopien nicht gesicherter Kopfnoten nicht lesbar").arg(count));
        else
            QCOMPARE(shown.header, kQuestion);
        qsizetype from = 0;
        for (const QString& part : told) {
            const qsizetype at = shown.text.indexOf(part, from);
            QVERIFY2(at >= 0,
                     qPrintable(QStringLiteral("„%1“ not after %2 in: %3").arg(part).arg(from).arg(shown.text)));
            from = at + part.size();
        }
        for (const QString& part : notTold)
            QVERIFY2(!shown.text.contains(part), qPrintable(shown.text));
        // Each pupil is named with his document, or as never saved.
        static const QRegularExpression pupil(QStringLiteral("\\((Schülerdokument „|noch nie gesichert\\))"));
        QCOMPARE(shown.text.count(pupil), copiesNamed);
        QVERIFY(shown.text.isValidUtf16());
        // No name is longer than a shortened one with its quotes and bracket; the folder's path breaks
        // at its slashes.
        const QString names = QString(shown.text).remove(QDir::toNativeSeparators(RecoveryCopies::folder()));
        QVERIFY2(longestWord(names) <= 40 + 2, qPrintable(shown.text));
        // Nothing is lost: every copy is still there to be offered or found.
        QCOMPARE(QDir(RecoveryCopies::folder()).entryList({"*.kvk*"}, QDir::Files).size(), count);
    }

    // The real message windows on the netbook screen: wholly on it, every line whole.
    void realWindowsFitTheScreen_data()
    {
        addFolderColumns();
        QTest::newRow("20 copies offered") << 20 << false << "Anna"
                                           << "anna.kvk";
        QTest::newRow("20 unreadable copies") << 20 << true << "Anna"
                                              << "anna.kvk";
        const QString longVorname = QStringLiteral("Annemarie").repeated(27);
        const QString longDocument = longDocumentName(QStringLiteral("Schülerdokument_Jürgen_Müller_Lüdenscheid_"));
        QTest::newRow("20 unreadable copies with long names") << 20 << true << longVorname << longDocument;
        // As many as are named, each with the longest names a message shows.
        QTest::newRow("3 unreadable copies with long names") << 3 << true << longVorname << longDocument;
        QTest::newRow("5 copies with long names offered") << 5 << false << longVorname << longDocument;
        QTest::newRow("document name of 250 bytes, offered")
            << 1 << false << "Anna" << longDocumentName(QStringLiteral("Kopfnoten_Klasse7b_Muster_Anna_"));
        QTest::newRow("document name of 250 bytes, unreadable")
            << 1 << true << "Anna" << longDocumentName(QStringLiteral("Kopfnoten_Klasse7b_Muster_Anna_"));
    }
    void realWindowsFitTheScreen()
    {
        QFETCH(int, count);
        QFETCH(bool, damaged);
        QFETCH(QString, vorname);
        QFETCH(QString, document);
        fillFolder(count, damaged, vorname, document);

        // Each window as it comes up is looked at and then answered: OK, or "Später" to the question.
        QStringList seen;
        QPointer<QWidget> last;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last || !modal->isVisible())
                return;
            last = modal;
            // Answered on every way out, a failed check's too: a box left open would wait until the
            // test's time-out.
            const auto answer = qScopeGuard([modal = QPointer<QWidget>(modal)] {
                if (auto* box = qobject_cast<QMessageBox*>(modal.data()))
                    for (QAbstractButton* button : box->buttons())
                        if (button->text() == QStringLiteral("Später")) {
                            button->click();
                            return;
                        }
                if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
                    dialog->accept();
                else if (modal)
                    modal->close();
            });
            QTest::qWait(100); // placed and laid out
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.append(box->text());
                checkWhole(box);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                seen.append(QStringLiteral("OK"));
                checkWhole(dialog);
            }
        });
        watch.start();
        App app;
        QVERIFY(RecoveryStart::prepare(m_database));
        app.setExitFunction([](int) {});
        app.Event_Open();
        watch.stop();
        QCOMPARE(seen, damaged ? QStringList{"OK"} : QStringList{kQuestion});
    }
};

QTEST_MAIN(TestRecoveryMessages)
#include "tst_recoverymessages.moc"
