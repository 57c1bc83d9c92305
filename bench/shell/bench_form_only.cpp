// The second yardstick of bench_startup: the sentence window's form alone, built from its .ui and
// shown, with every library the program links but no settings, no sentence library and no lists.
// What the program needs beyond this is its own start-up work.
#include "ui_SentenceWindow.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    Ui::SentenceWindow form;
    form.setupUi(&window);
    window.show();
    return QApplication::exec();
}
