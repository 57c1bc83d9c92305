#pragma once
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// What OKDialog and OKSheetDialog share: filling the three texts, the icon and the link button.
namespace MessageWindowParts {

// Some callers end a caption with a carriage return; it is not drawn.
QString displayCaption(const QString& caption);
void fill(QLabel* header, QLabel* subText, QAbstractButton* okButton, const QString& headerText,
          const QString& text, const QString& caption);
void setIcon(QLabel* canvas);
// Grows window downwards until subText shows its whole text (a message with its cause can be long).
void fitText(QWidget* window, QLabel* subText);
// Opens the product page; the message stays open.
void openProductPage();

} // namespace MessageWindowParts
