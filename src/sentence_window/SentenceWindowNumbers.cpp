// Number entry ("Nummerneingabe") and number list ("Nummernliste").
#include "SentenceWindow.h"

#include "App.h"
#include "FieldText.h"
#include "LegacyText.h"
#include "PreferencesClass.h"
#include "ui_SentenceWindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace {
const QString kNumberInvalid = QStringLiteral("Nummer ungültig!");
const QString kNoSuchNumber = QStringLiteral("Eine Formulierung mit dieser Nummer ist nicht vorhanden.");
const QString kUnreadable = QStringLiteral("Datenbank nicht lesbar!");
const QString kUnreadableText =
    QStringLiteral("Die Datenbank mit den Formulierungshilfen konnte nicht gelesen werden. ");
const QString kNormalUsedForDu = QStringLiteral("Eine „Du“-Formulierungen mit dieser Nummer ist nicht "
                                                "vorhanden. Die korrespondierende normale Formulierung "
                                                "wird verwendet.");
const QString kDuUsedForNormal = QStringLiteral(
    "Eine Formulierungen mit dieser Nummer ist nicht vorhanden. Die korrespondierende „Du“-Formulierung wird "
    "verwendet.");

// Limits what the teacher types into a number field to a number of characters. Unlike a maximum
// length it leaves text set by the program alone, so the up arrow can still show "100".
class TypedLengthValidator final : public QValidator {
  public:
    TypedLengthValidator(int maxLength, QObject* parent) : QValidator(parent), m_maxLength(maxLength) {}
    State validate(QString& input, int&) const override {
        return m_settingByProgram || input.size() <= m_maxLength ? Acceptable : Invalid;
    }

    // Sets the field's text as the program's own. The longer text counts as valid, so the
    // field still refuses typing that would make it longer.
    static void setText(QLineEdit* field, const QString& text) {
        auto* validator = dynamic_cast<const TypedLengthValidator*>(field->validator());
        if (validator)
            validator->m_settingByProgram = true;
        field->setText(text);
        if (validator)
            validator->m_settingByProgram = false;
    }

  private:
    int m_maxLength;
    mutable bool m_settingByProgram = false;
};

// Hands a field's key presses and focus losses to the window's handlers.
class FieldEventFilter final : public QObject {
  public:
    using KeyDown = std::function<bool(const QString& key)>;
    using LostFocus = std::function<void()>;
    FieldEventFilter(QObject* parent, KeyDown keyDown, LostFocus lostFocus = {})
        : QObject(parent), m_keyDown(std::move(keyDown)), m_lostFocus(std::move(lostFocus)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && m_keyDown) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Return is character 13, Enter character 3, as the handlers know them. A shortcut's
            // control character (Ctrl+C is 3, Ctrl+M 13) is neither: it is handed on as no text.
            QString text = key->text();
            if (key->key() == Qt::Key_Return)
                text = QString(QChar(13));
            else if (key->key() == Qt::Key_Enter)
                text = QString(QChar(3));
            else
                text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
            if (m_keyDown(text))
                return true;
            // A key whose handler took the focus away no longer reaches the field: Return would
            // otherwise put an unseen line break into the number list.
            auto* field = qobject_cast<QWidget*>(watched);
            if (field && !field->hasFocus())
                return true;
        } else if (event->type() == QEvent::FocusOut && m_lostFocus) {
            // A click into another control, an opening pop-up (the field's own context menu) or
            // another window taking over is not the teacher leaving the field by keyboard.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::ActiveWindowFocusReason)
                m_lostFocus();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    KeyDown m_keyDown;
    LostFocus m_lostFocus;
};

// Tells when the teacher leaves a number field: the focus goes elsewhere (Return, Tab, a click).
class FieldLeftFilter final : public QObject
{
public:
    FieldLeftFilter(QObject* parent, std::function<void()> left) : QObject(parent), m_left(std::move(left)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The field's own context menu is no leaving, nor is another window coming to the front:
        // the field has the focus again when the teacher comes back, and a sheet now would stand
        // over the window she went to.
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

// The numeric value of a field's text stepped by one and rounded, kept within 32 bits.
int steppedNumber(const QString& text, int step) {
    const double value = std::round(legacy::valDouble(text) + step);
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return int(std::clamp(value, lowest, highest));
}
} // namespace

void SentenceWindow::connectNumbers() {
    QLineEdit* catNo = m_ui->CatNoEditField;
    QLineEdit* subNo = m_ui->SubNoEditField;
    m_plainNumberPalette = catNo->palette();
    m_markedNumberPalette = m_plainNumberPalette;
    m_markedNumberPalette.setColor(QPalette::Base, QColor(255, 215, 215));
    catNo->setValidator(new TypedLengthValidator(3, catNo));
    subNo->setValidator(new TypedLengthValidator(2, subNo));
    connect(catNo, &QLineEdit::textChanged, this, &SentenceWindow::CatNoEditField_TextChange);
    connect(subNo, &QLineEdit::textChanged, this, &SentenceWindow::SubNoEditField_TextChange);
    connect(m_ui->LittleArrows1, &LittleArrows::up, this, &SentenceWindow::LittleArrows1_Up);
    connect(m_ui->LittleArrows1, &LittleArrows::down, this, &SentenceWindow::LittleArrows1_Down);
    catNo->installEventFilter(
        new FieldEventFilter(catNo, [this](const QString& key) { return CatNoEditField_KeyDown(key); }));
    subNo->installEventFilter(new FieldEventFilter(
        subNo, [this](const QString& key) { return SubNoEditField_KeyDown(key); },
        [this] { SubNoEditField_LostFocus(); }));
    m_ui->NumListEditField->installEventFilter(new FieldEventFilter(
        m_ui->NumListEditField, [this](const QString& key) { return NumListEditField_KeyDown(key); }));

    // textEdited comes just before textChanged, and only for the teacher's own edits.
    connect(catNo, &QLineEdit::textEdited, this, [this] { m_numberTyped = true; });
    connect(subNo, &QLineEdit::textEdited, this, [this] { m_numberTyped = true; });
    for (QLineEdit* field : {catNo, subNo})
        field->installEventFilter(new FieldLeftFilter(field, [this] { numberTypingEnded(); }));
    connect(m_numberSheetTimer, &QTimer::timeout, this, &SentenceWindow::showPendingNumberSheet);
}

// The database or the Du form changed under the number: the teacher is elsewhere, so a number
// that no longer fits is marked in its fields, not announced.
void SentenceWindow::updateSentence2Number() {
    lookUpNumber(NumberSheet::MarkOnly);
}

// A number with something to tell is tinted in both fields, the message in their tip.
void SentenceWindow::markNumberFields(const QString& problem)
{
    const QList<QLineEdit*> fields{m_ui->CatNoEditField, m_ui->SubNoEditField};
    for (QLineEdit* field : fields) {
        field->setPalette(problem.isEmpty() ? m_plainNumberPalette : m_markedNumberPalette);
        field->setToolTip(problem);
    }
}

// Looks the number up, in the form the settings ask for and else in the other one, and shows it
// formed for the pupil. Either number below 1 empties the field without a message. Every change
// looks up at once; a typed number's sheet waits until the teacher leaves the field or presses
// Return or Enter, however long she pauses, so "270" is not cut off after the "2" (the marked
// fields tell it meanwhile); and a number's sheet is shown once, not again for every letter of
// the first name.
void SentenceWindow::lookUpNumber(NumberSheet when)
{
    App* app = App::instance();
    const int block = getCatNo();
    const int variant = getSubNo();
    m_pendingNumberSheet.reset();
    m_numberSheetTimer->stop();
    std::optional<NumberKey> key;
    QString sentence;
    QString header = kNumberInvalid;
    QString message;
    if (app && block >= 1 && variant >= 1) {
        const bool du = app->pPrefs && app->pPrefs->GetUseDu();
        key = NumberKey{block, variant, getClass(), du};
        sentence = app->getSentence2Number(block, variant, key->classText, du);
        if (app->lastReadFailed()) {
            // A library that cannot be read is no proof that the number is wrong.
            header = kUnreadable;
            message = kUnreadableText + app->lastReadFailureText();
        } else if (sentence.isEmpty()) {
            const QString other = app->getSentence2Number(block, variant, key->classText, !du);
            if (other.isEmpty()) {
                message = kNoSuchNumber;
            } else {
                message = du ? kNormalUsedForDu : kDuUsedForNormal;
                sentence = other;
            }
        }
    }
    if (m_numberSheetShownFor != key)
        m_numberSheetShownFor.reset();
    markNumberFields(message.isEmpty() ? QString() : header + QLatin1Char(' ') + message);
    if (!message.isEmpty() && when == NumberSheet::MarkOnly) {
        m_numberSheetShownFor = key; // the mark told it: re-forming for the pupil does not show it again
    } else if (!message.isEmpty() && !m_numberSheetShownFor) {
        m_pendingNumberSheet = PendingNumberSheet{*key, header, message};
        if (when == NumberSheet::Now)
            showPendingNumberSheet(); // the field is filled once the teacher has confirmed
    }
    fieldtext::set(m_ui->SentenceEditField, formForPupil(sentence));
}

void SentenceWindow::showPendingNumberSheet()
{
    m_numberSheetTimer->stop();
    if (!m_pendingNumberSheet)
        return;
    const PendingNumberSheet pending = *std::exchange(m_pendingNumberSheet, std::nullopt);
    m_numberSheetShownFor = pending.key;
    if (App* app = App::instance())
        app->ShowOKSheetDialog(pending.header, pending.message, QStringLiteral("OK"));
}

// Leaving a number field, or Return or Enter in it, ends the typing; the sheet follows once the
// focus change or the key is done.
void SentenceWindow::numberTypingEnded()
{
    if (m_pendingNumberSheet)
        m_numberSheetTimer->start(0);
}

int SentenceWindow::getCatNo() const {
    const QString text = m_ui->CatNoEditField->text();
    return text.isEmpty() ? 0 : legacy::Val(text);
}

int SentenceWindow::getSubNo() const {
    const QString text = m_ui->SubNoEditField->text();
    return text.isEmpty() ? 0 : legacy::Val(text);
}

bool SentenceWindow::CatNoEditField_KeyDown(const QString& key) {
    if (key == QChar(13))
        m_ui->CatNoEditField->clearFocus();
    else if (key == QChar(3))
        numberTypingEnded();
    return false;
}

void SentenceWindow::CatNoEditField_TextChange() {
    lookUpNumber(std::exchange(m_numberTyped, false) ? NumberSheet::AfterTyping : NumberSheet::Now);
}

bool SentenceWindow::SubNoEditField_KeyDown(const QString& key) {
    if (key == QChar(13))
        m_ui->SubNoEditField->clearFocus();
    else if (key == QChar(3))
        numberTypingEnded();
    return false;
}

void SentenceWindow::SubNoEditField_LostFocus() {
    m_ui->CatNoEditField->setFocus();
}

void SentenceWindow::SubNoEditField_TextChange() {
    lookUpNumber(std::exchange(m_numberTyped, false) ? NumberSheet::AfterTyping : NumberSheet::Now);
}

// The list is read only when its text is transferred; typing looks nothing up.
bool SentenceWindow::NumListEditField_KeyDown(const QString& key) {
    if (key == QChar(13))
        m_ui->NumListEditField->clearFocus();
    return false;
}

// Setting the text runs the field's text-change handler, so every step looks the sentence up.
void SentenceWindow::LittleArrows1_Up() {
    TypedLengthValidator::setText(
        m_ui->SubNoEditField,
        legacy::Format(steppedNumber(m_ui->SubNoEditField->text(), 1), QStringLiteral("##")));
}

void SentenceWindow::LittleArrows1_Down() {
    const int value = std::max(1, steppedNumber(m_ui->SubNoEditField->text(), -1));
    TypedLengthValidator::setText(m_ui->SubNoEditField, legacy::Format(value, QStringLiteral("##")));
}
