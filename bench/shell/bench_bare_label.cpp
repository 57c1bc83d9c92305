// The yardstick of bench_startup: a bare Qt program that shows one label.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Formulierungshilfen"));
    label.show();
    return QApplication::exec();
}
