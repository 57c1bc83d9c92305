// The "Übernehmen" button's press state machine: click, blink, hold-to-drag and the release test.
#include "TransferButton.h"

#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

// Runs TransferButton through real mouse events and its own timers, and checks three things: how
// often transferRequested fires, how often the text provider is called and what the drag starter
// receives. init builds a fresh window before each test and cleanup deletes it afterwards, so no
// state carries over between tests.
class TransferButtonTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void quickClickTransfersOnceWithoutComputingText();
    void releaseDuringBlinkIsAClick();
    void releaseOutsideBeforeDragDoesNothing();
    void holdBlinksThenDragsTheText();
    void dragReleasePoint_data();
    void dragReleasePoint();
    void strayReleaseAfterDragDoesNotTransferAgain();
    void nothingSurvivesFromOnePressToTheNext();
    void modalMessageWhileComputingTextCancelsTheDrag();
    void releaseWhileComputingTextIsAClick();
    void clickByCodeTransfersOnce();
    void otherMouseButtonsAreIgnored();

  private:
    // Presses and holds past the blink; returns once the press has ended (drag included).
    void pressAndHold(QPoint at = {});

    // Owns the button through the layout, so deleting it in cleanup also deletes m_button.
    QWidget* m_window = nullptr;
    TransferButton* m_button = nullptr;
    int m_textCalls = 0;
    QString m_text;
    // Each text the drag starter was handed, in order; it stays empty when no drag began.
    QStringList m_draggedTexts;
    // Returned by the drag starter as the point where the drag ended; the dragReleasePoint rows
    // show that a transfer follows only when this point lies inside the button's rect.
    QPoint m_dragReleasePos;
    // Whether the button looked pressed at the moment the drag began.
    bool m_downDuringDrag = false;
};

void TransferButtonTest::init() {
    m_window = new QWidget;
    auto* layout = new QVBoxLayout(m_window);
    m_button = new TransferButton(m_window);
    m_button->setText(QStringLiteral("Übernehmen"));
    m_button->setFixedSize(135, 26);
    layout->addWidget(m_button);
    // Short waits keep the test quick; the order of the steps is what matters here.
    m_button->setTimings(5, 5, 20);
    m_textCalls = 0;
    m_text = QStringLiteral("Anna arbeitet sorgfältig.");
    m_draggedTexts.clear();
    // (-50, -50) lies outside the 135 x 26 button, so by default a drag ends without a transfer.
    m_dragReleasePos = QPoint(-50, -50);
    m_downDuringDrag = false;
    // Counts every call, so a test can prove that a plain click never computes the text.
    m_button->setTextProvider([this] {
        ++m_textCalls;
        return m_text;
    });
    // Takes the place of the drag: it records the text and the pressed state, then returns at once
    // with the chosen release point.
    m_button->setDragStarter([this](TransferButton* button, const QString& text) {
        m_draggedTexts << text;
        m_downDuringDrag = button->isDown();
        return m_dragReleasePos;
    });
    m_window->show();
    // Mouse events and paints only reach the button once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TransferButtonTest::cleanup() {
    delete m_window;
    // Both pointers are cleared so a later test cannot touch the deleted widgets.
    m_window = nullptr;
    m_button = nullptr;
}

void TransferButtonTest::pressAndHold(QPoint at) {
    // QPoint() and QPoint(0, 0) are both null, so a press can never be aimed at the top-left
    // pixel; it lands on the centre instead.
    if (at.isNull())
        at = m_button->rect().center();
    QTest::mousePress(m_button, Qt::LeftButton, {}, at);
    // Polls the event loop until the timers have run through the blink and the drag, and the press
    // has ended.
    QTRY_VERIFY(!m_button->isPressActive());
}

void TransferButtonTest::quickClickTransfersOnceWithoutComputingText() {
    // With 1000 ms waits, the click's release arrives before any timer can fire.
    m_button->setTimings(1000, 1000, 1000);
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(transfers.count(), 1);
    QCOMPARE(m_textCalls, 0);
    QVERIFY(m_draggedTexts.isEmpty());
    QVERIFY(!m_button->isDown());
    // Nothing is left over that could fire later.
    QTest::qWait(50);
    QCOMPARE(transfers.count(), 1);
}

void TransferButtonTest::releaseDuringBlinkIsAClick() {
    m_button->setTimings(5, 5, 5000);
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    QList<bool> downAtPaint;
    // An event filter that logs isDown() at every paint and returns false, so each paint still
    // goes ahead.
    struct PaintProbe : QObject {
        QList<bool>* log;
        TransferButton* button;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                log->append(button->isDown());
            return false;
        }
    } probe;
    probe.log = &downAtPaint;
    probe.button = m_button;
    m_button->installEventFilter(&probe);

    QTest::mousePress(m_button, Qt::LeftButton, {}, m_button->rect().center());
    // The blink: shown released, then pressed again, and painted each time.
    QTRY_VERIFY(downAtPaint.size() >= 2 && downAtPaint.last() && downAtPaint.contains(false));
    QVERIFY(m_button->isDown());
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, m_button->rect().center());
    // The filter is removed while probe, a local object, still exists.
    m_button->removeEventFilter(&probe);

    QCOMPARE(transfers.count(), 1);
    QCOMPARE(m_textCalls, 0);
    QVERIFY(m_draggedTexts.isEmpty());
    QVERIFY(!m_button->isDown());
}

void TransferButtonTest::releaseOutsideBeforeDragDoesNothing() {
    m_button->setTimings(1000, 1000, 1000);
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    QTest::mousePress(m_button, Qt::LeftButton, {}, {5, 5});
    // x = -3 is just left of the button; the release comes long before the 1000 ms timers.
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, {-3, 5});
    QCOMPARE(transfers.count(), 0);
    QVERIFY(!m_button->isDown());
    QVERIFY(!m_button->isPressActive());
}

void TransferButtonTest::holdBlinksThenDragsTheText() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    m_dragReleasePos = QPoint(400, 400); // dropped somewhere else
    pressAndHold();
    QCOMPARE(m_draggedTexts, QStringList{m_text});
    QCOMPARE(m_textCalls, 1);
    QCOMPARE(transfers.count(), 0);
    // Pressed look while dragging, released once the drag is over.
    QVERIFY(m_downDuringDrag);
    QVERIFY(!m_button->isDown());
}

void TransferButtonTest::dragReleasePoint_data() {
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("transfers");
    // The button is 135 x 26.
    QTest::newRow("centre") << QPoint(67, 13) << true;
    QTest::newRow("top-left corner") << QPoint(0, 0) << true;
    QTest::newRow("bottom-right corner") << QPoint(134, 25) << true;
    QTest::newRow("right of") << QPoint(135, 10) << false;
    QTest::newRow("below") << QPoint(10, 26) << false;
    QTest::newRow("left of") << QPoint(-1, 10) << false;
    QTest::newRow("above") << QPoint(10, -1) << false;
    QTest::newRow("far left above") << QPoint(-200, -300) << false;
}

void TransferButtonTest::dragReleasePoint() {
    QFETCH(QPoint, release);
    QFETCH(bool, transfers);
    QSignalSpy spy(m_button, &TransferButton::transferRequested);
    m_dragReleasePos = release;
    pressAndHold();
    QCOMPARE(m_draggedTexts.size(), 1);
    // One drag happens in every row; only the release point decides whether a transfer follows.
    QCOMPARE(spy.count(), transfers ? 1 : 0);
}

void TransferButtonTest::strayReleaseAfterDragDoesNotTransferAgain() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    m_dragReleasePos = QPoint(10, 10); // released over the button: one transfer
    pressAndHold();
    QCOMPARE(transfers.count(), 1);
    // Some platforms deliver the release once more after the drag loop has ended.
    QTest::mouseRelease(m_button, Qt::LeftButton, {}, {10, 10});
    QCOMPARE(transfers.count(), 1);
}

void TransferButtonTest::nothingSurvivesFromOnePressToTheNext() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    m_dragReleasePos = QPoint(400, 10);
    pressAndHold();
    // A new text for the second press; the second drag must carry it, which shows the text is
    // fetched again for each press.
    m_text = QStringLiteral("Ben hilft anderen.");
    pressAndHold();
    QCOMPARE(m_draggedTexts, (QStringList{QStringLiteral("Anna arbeitet sorgfältig."), m_text}));
    QCOMPARE(m_textCalls, 2);
    // A click afterwards is an ordinary click.
    m_button->setTimings(1000, 1000, 1000);
    QTest::mouseClick(m_button, Qt::LeftButton);
    QCOMPARE(transfers.count(), 1);
    QCOMPARE(m_textCalls, 2);
}

void TransferButtonTest::modalMessageWhileComputingTextCancelsTheDrag() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    m_button->setTextProvider([this] {
        ++m_textCalls;
        // As "Die Liste ist leer!" would: a modal window takes the mouse until it is closed.
        QDialog box(m_window);
        QTimer::singleShot(20, &box, &QDialog::accept);
        box.exec();
        return QString();
    });
    m_dragReleasePos = QPoint(10, 10);
    QTest::mousePress(m_button, Qt::LeftButton, {}, m_button->rect().center());
    QTRY_COMPARE(m_textCalls, 1);
    QTRY_VERIFY(!m_button->isPressActive());
    QVERIFY(m_draggedTexts.isEmpty());
    QCOMPARE(transfers.count(), 0);
    QVERIFY(!m_button->isDown());
}

void TransferButtonTest::releaseWhileComputingTextIsAClick() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    m_button->setTextProvider([this] {
        ++m_textCalls;
        // The release arrives while the text is still being made.
        QTest::mouseRelease(m_button, Qt::LeftButton, {}, {20, 10});
        return m_text;
    });
    pressAndHold();
    QCOMPARE(m_textCalls, 1);
    QVERIFY(m_draggedTexts.isEmpty());
    QCOMPARE(transfers.count(), 1);
}

void TransferButtonTest::clickByCodeTransfersOnce() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    // A click from code, with no mouse press, must still transfer exactly once.
    m_button->click();
    QCOMPARE(transfers.count(), 1);
    QCOMPARE(m_textCalls, 0);
}

void TransferButtonTest::otherMouseButtonsAreIgnored() {
    QSignalSpy transfers(m_button, &TransferButton::transferRequested);
    QTest::mouseClick(m_button, Qt::RightButton);
    QTest::mouseClick(m_button, Qt::MiddleButton);
    // 60 ms is longer than the 5 + 5 + 20 ms timings, so any timer these clicks had started would
    // have fired by now.
    QTest::qWait(60);
    QCOMPARE(transfers.count(), 0);
    QVERIFY(m_draggedTexts.isEmpty());
}

// Generates main(), which creates the application object and runs every private slot above as a
// test.
QTEST_MAIN(TransferButtonTest)
#include "tst_transferbutton.moc"
