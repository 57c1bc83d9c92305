#include "PlatformServices.h"

#include "KeyModifiers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

namespace {

// Some callers end a caption with a carriage return; the caption is kept, the CR is not drawn.
QString displayCaption(QString caption) {
    while (caption.endsWith(u'\r') || caption.endsWith(u'\n'))
        caption.chop(1);
    return caption;
}

class QtPlatformServices final : public PlatformServices {
  public:
    int messageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                      const QString& alternateCaption, const QString& cancelCaption,
                      QWidget* parent) override {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Korvenal"), message, QMessageBox::NoButton,
                        parent);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(explanation);
        // Callers' texts are never markup, whatever they hold.
        if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
        if (parent)
            box.setWindowModality(Qt::WindowModal);
        else
            box.setWindowModality(Qt::ApplicationModal);

        QPushButton* action = box.addButton(displayCaption(actionCaption), QMessageBox::AcceptRole);
        QPushButton* alternate = nullptr;
        if (!alternateCaption.isEmpty())
            alternate = box.addButton(displayCaption(alternateCaption), QMessageBox::DestructiveRole);
        // Esc and the close box must always end the dialog: on the cancel button when there is one,
        // otherwise on an invisible button that answers 0.
        QPushButton* cancel = box.addButton(displayCaption(cancelCaption), QMessageBox::RejectRole);
        const bool cancelShown = !cancelCaption.isEmpty();
        if (!cancelShown)
            cancel->hide();
        box.setDefaultButton(action);
        box.setEscapeButton(cancel);

        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        if (clicked == action)
            return 1;
        if (alternate && clicked == alternate)
            return 0;
        if (cancelShown && clicked == cancel)
            return -1;
        return 0;
    }

    void okDialog(const QString& header, const QString& text, const QString& caption, bool sheet) override {
        if (const auto& show = PlatformServices::shellWindows().okDialog) {
            show(header, text, caption, sheet);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvenal"), header, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(text);
        box.addButton(caption.isEmpty() ? QStringLiteral("OK") : displayCaption(caption),
                      QMessageBox::AcceptRole);
        box.exec();
    }

    void messageBox(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvenal"), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void beep() override { QApplication::beep(); }

    QString chooseOpenFile(const QString& title, const QString& prompt, const QStringList& filters) override {
        QFileDialog dialog(QApplication::activeWindow(), title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        if (!prompt.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Öffnen"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString chooseSaveFile(const QString& title, const QString& suggestedName,
                           const QStringList& filters) override {
        QFileDialog dialog(QApplication::activeWindow(), title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    bool optionKeyDown() override { return isOptionModifier(QGuiApplication::queryKeyboardModifiers()); }

    bool isWritable(const QString& path) override { return QFileInfo(path).isWritable(); }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void showWaitMessage(const QString& text, QWidget* parent) override {
        if (const auto& show = PlatformServices::shellWindows().showWait)
            show(text, parent);
    }

    void hideWaitMessage() override {
        if (const auto& hide = PlatformServices::shellWindows().hideWait)
            hide();
    }

    bool pageSetupDialog(QPrinter& printer, QWidget* parent) override {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    PrintChoice printDialog(QPrinter& printer, QWidget* parent) override {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return PrintChoice::Cancelled;
        return printer.isValid() ? PrintChoice::Print : PrintChoice::PrinterMissing;
    }
};

} // namespace

PlatformServices& qtPlatformServices() {
    static QtPlatformServices instance;
    return instance;
}
