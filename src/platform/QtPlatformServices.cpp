#include "PlatformServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {

class QtPlatformServices final : public PlatformServices
{
public:
    int messageDialog(const QString& message, const QString& explanation, const QString& actionCaption,
                      const QString& alternateCaption, const QString& cancelCaption, QWidget* parent) override
    {
        // TODO(shell messages): full dialog; see ShowMessageDialog.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Korvenal"), message, QMessageBox::NoButton, parent);
        box.setInformativeText(explanation);
        auto* action = box.addButton(actionCaption, QMessageBox::AcceptRole);
        QAbstractButton* alternate = nullptr;
        QAbstractButton* cancel = nullptr;
        if (!alternateCaption.isEmpty())
            alternate = box.addButton(alternateCaption, QMessageBox::DestructiveRole);
        if (!cancelCaption.isEmpty())
            cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
        box.exec();
        if (box.clickedButton() == action)
            return 1;
        if (alternate && box.clickedButton() == alternate)
            return 0;
        if (cancel)
            return -1;
        return 0;
    }

    void okDialog(const QString& header, const QString& text, const QString&, bool) override
    {
        QMessageBox::information(QApplication::activeWindow(), header, text);
    }

    void messageBox(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvenal"), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void beep() override { QApplication::beep(); }

    QString chooseOpenFile(const QString& title, const QString& prompt, const QStringList& filters) override
    {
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

    QString chooseSaveFile(const QString& title, const QString& suggestedName, const QStringList& filters) override
    {
        QFileDialog dialog(QApplication::activeWindow(), title);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    bool optionKeyDown() override
    {
        const auto mods = QGuiApplication::queryKeyboardModifiers();
        return mods & (Qt::AltModifier | Qt::ShiftModifier);
    }

    bool isWritable(const QString& path) override { return QFileInfo(path).isWritable(); }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

PlatformServices& qtPlatformServices()
{
    static QtPlatformServices instance;
    return instance;
}
