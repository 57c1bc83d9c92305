// First name, sex and class: the pupil fields at the top of the sentence window.
#include "SentenceWindow.h"

#include "App.h"
#include "FieldText.h"
#include "LegacyText.h"
#include "PreferencesClass.h"
#include "ui_SentenceWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <functional>

namespace {
bool startingUp() {
    App* app = App::instance();
    return app && app->pIsStartingUp;
}

// Tells when the teacher leaves a pupil field (Tab, a click elsewhere). The field's own context
// menu or list and another window taking the keyboard are no leaving.
class FieldLeftFilter final : public QObject
{
public:
    FieldLeftFilter(QObject* parent, std::function<void()> left) : QObject(parent), m_left(std::move(left)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_left();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_left;
};

// Tells when a key reaches the watched control, before the control acts on it.
class KeyWatch final : public QObject
{
public:
    KeyWatch(QObject* parent, std::function<void()> pressed) : QObject(parent), m_pressed(std::move(pressed)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_pressed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};

// How long a question waits for an open pop-up (the sex or class menu just clicked) to close.
constexpr int kPopupRetryMs = 100;
} // namespace

void SentenceWindow::connectPupilFields() {
    connect(m_ui->PrenameEditField, &QLineEdit::textChanged, this,
            &SentenceWindow::PrenameEditField_TextChange);
    for (QWidget* field : {static_cast<QWidget*>(m_ui->PrenameEditField), static_cast<QWidget*>(m_ui->SexPopupMenu)})
        field->installEventFilter(new FieldLeftFilter(field, [this] {
            // Asked once the focus change is done, so the control clicked gets its click first;
            // about the pupil as the field was left, not as keys typed meanwhile make it.
            if (fieldWaitsForAnswer())
                QTimer::singleShot(0, this, &SentenceWindow::pupilFieldLeft);
        }));
    // A sex typed ("w", the arrows, in the field or its open list) is asked about once the field is
    // left, like the first name: a question on the key would take the keys typed after it.
    QComboBox* sex = m_ui->SexPopupMenu;
    const auto keyReachedSex = [this] {
        m_sexTyped = true;
        QTimer::singleShot(0, this, [this] { m_sexTyped = false; });
    };
    sex->installEventFilter(new KeyWatch(sex, keyReachedSex));
    sex->view()->installEventFilter(new KeyWatch(sex->view(), keyReachedSex));
    connect(sex, &QComboBox::currentIndexChanged, this, &SentenceWindow::SexPopupMenu_Change);
    connect(m_ui->ClassesPopupMenu, &QComboBox::currentIndexChanged, this,
            &SentenceWindow::ClassesPopupMenu_Change);
}

QString SentenceWindow::getName() const {
    const QString name = m_ui->PrenameEditField->text();
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString SentenceWindow::getSex() const {
    return m_ui->SexPopupMenu->currentIndex() < 0 ? QString() : m_ui->SexPopupMenu->currentText();
}

QString SentenceWindow::getClass() const {
    return m_ui->ClassesPopupMenu->currentText();
}

int SentenceWindow::storedLastClass() {
    App* app = App::instance();
    const int stored = app && app->pPrefs ? app->pPrefs->GetLastClass() : 1;
    return std::clamp(stored, 1, 10);
}

void SentenceWindow::setClassPopUp(int classNo) {
    m_ui->ClassesPopupMenu->setCurrentIndex(classNo - 1);
}

// Every key re-forms the pupil's texts; nothing is asked or announced while the name is typed,
// so no window takes the keys that follow.
void SentenceWindow::PrenameEditField_TextChange() {
    reformTransferField(HandEdited::Later);
    lookUpNumber(NumberSheet::MarkOnly);
    FillCompleteStdSentence(formCompleteStdSentence());
}

// The first name or the sex is done: text changed by hand for the pupil before is asked about now.
void SentenceWindow::pupilFieldLeft()
{
    if (!isVisible() || !fieldWaitsForAnswer())
        return; // a hidden window asks at the next transfer
    if (QApplication::activePopupWidget()) {
        QTimer::singleShot(kPopupRetryMs, this, &SentenceWindow::pupilFieldLeft);
        return;
    }
    askAboutFieldChangedByHand();
}

void SentenceWindow::SexPopupMenu_Open() {
    {
        const QSignalBlocker blocker(m_ui->SexPopupMenu);
        m_ui->SexPopupMenu->setCurrentIndex(0);
    }
    SexPopupMenu_Change(); // a combo box picks its first item silently; the form relies on the change
}

// A sex chosen with the mouse is a finished choice and asked about at once; a typed one waits
// until the field is left or the text transferred.
void SentenceWindow::SexPopupMenu_Change() {
    if (!startingUp()) {
        reformTransferField(m_sexTyped ? HandEdited::Later : HandEdited::Ask);
        lookUpNumber(NumberSheet::MarkOnly);
    }
    FillCompleteStdSentence(formCompleteStdSentence());
}

// The class pop-up opens on the stored last class. Its change is not raised here: the window's
// open event loads that class once.
void SentenceWindow::ClassesPopupMenu_Open() {
    const QSignalBlocker blocker(m_ui->ClassesPopupMenu);
    setClassPopUp(storedLastClass());
}

void SentenceWindow::ClassesPopupMenu_Change() {
    const int index = m_ui->ClassesPopupMenu->currentIndex();
    if (startingUp() || index < 0)
        return;
    getContent(index + 1);
    // The number entry now belongs to this class: a number it lacks is marked, not announced.
    lookUpNumber(NumberSheet::MarkOnly);
}
