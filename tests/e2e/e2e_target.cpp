// A stand-in for the teacher's word processor: one text field whose text is written to the file
// named on the command line at every change, so a test can read back what arrived.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextEdit>
#include <QWindow>

namespace {
void writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        file.commit();
    }
}
} // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("KvE2eTarget"));
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);

    QTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Zeugnis"));
    edit.resize(400, 300);
    QObject::connect(&edit, &QTextEdit::textChanged, [&] { writeFile(out, edit.toPlainText().toUtf8()); });
    // Tells the test that the window has the keyboard focus.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* window) {
        if (window)
            writeFile(out + QStringLiteral(".ready"), QByteArray("ready"));
    });
    edit.show();
    edit.activateWindow();
    return app.exec();
}
