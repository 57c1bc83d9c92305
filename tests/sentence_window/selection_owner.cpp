// Another program that owns the clipboard or the selection, as the word processor does once the
// teacher has copied or marked text: "kv_selection_owner clipboard|primary TEXT". It says "ready"
// once it owns it and serves it until it is ended.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool primary = qstrcmp(argv[1], "primary") == 0;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(argv[2]), primary ? QClipboard::Selection : QClipboard::Clipboard);
    if (!(primary ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
