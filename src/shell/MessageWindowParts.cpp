#include "MessageWindowParts.h"

#include "App.h"
#include "MakerWeb.h"
#include "Pictures.h"
#include "PlatformServices.h"

#include <QAbstractButton>
#include <QLabel>

QString MessageWindowParts::displayCaption(const QString& caption) {
    QString shown = caption;
    while (shown.endsWith(u'\r') || shown.endsWith(u'\n'))
        shown.chop(1);
    return shown;
}

void MessageWindowParts::fill(QLabel* header, QLabel* subText, QAbstractButton* okButton,
                              const QString& headerText, const QString& text, const QString& caption) {
    header->setText(headerText);
    subText->setText(text);
    // A message may carry text the teacher typed and could not save: it can be copied from here.
    subText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!caption.isEmpty())
        okButton->setText(displayCaption(caption));
}

void MessageWindowParts::fitText(QWidget* window, QLabel* subText) {
    const int extra = subText->heightForWidth(subText->width()) - subText->height();
    if (extra <= 0)
        return;
    const QSize size(window->width(), window->height() + extra);
    // The sheet has a fixed size: it grows only as far as its text needs.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
}

void MessageWindowParts::setIcon(QLabel* canvas) {
    canvas->setPixmap(Pictures::kvicon());
}

void MessageWindowParts::openProductPage() {
    if (App* app = App::instance())
        app->ShowVTZhomepage();
    else
        PlatformServices::current().openUrl(MakerWeb::productPage());
}
