/*
 * Reads and writes an edit field's text in the same way for a QLineEdit or a QPlainTextEdit,
 * checking the widget's type with qobject_cast.
 */
#pragma once
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

// Text of the window's edit fields, one-line or multi-line alike.
namespace fieldtext {

inline QString get(const QWidget* field) {
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (auto* multi = qobject_cast<const QPlainTextEdit*>(field))
        return multi->toPlainText();
    // Any other widget, or null, reads as an empty text.
    return {};
}

inline void set(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(field))
        multi->setPlainText(text);
}

} // namespace fieldtext
