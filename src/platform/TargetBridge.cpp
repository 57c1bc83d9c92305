#include "TargetBridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
TargetBridge* g_current = nullptr;

// Splits an Exec value into its arguments: blanks separate, double quotes group, a backslash
// inside quotes escapes the next character.
QStringList splitExec(const QString& exec) {
    QStringList args;
    QString arg;
    bool quoted = false;
    bool inArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                arg += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                arg += c;
        } else if (c == u'"') {
            quoted = true;
            inArg = true;
        } else if (c.isSpace()) {
            if (inArg)
                args << arg;
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args << arg;
    return args;
}

// The program an Exec line starts; "env VAR=value program" names the program behind env.
QString programOfExec(const QString& exec) {
    QStringList args = splitExec(exec);
    if (!args.isEmpty() && QFileInfo(args.first()).fileName() == u"env") {
        args.removeFirst();
        while (!args.isEmpty() && (args.first().contains(u'=') || args.first().startsWith(u'-')))
            args.removeFirst();
    }
    return args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
}

TargetApplication applicationFromDesktopEntry(const QString& path) {
    TargetApplication app;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return app;
    QString exec;
    QString wmClass;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"Exec")
            exec = value;
        else if (key == u"StartupWMClass")
            wmClass = value;
    }
    app.name = programOfExec(exec);
    app.identity = wmClass.isEmpty() ? QFileInfo(path).completeBaseName() : wmClass;
    return app;
}
} // namespace

// Defined by the X11 implementation (X11TargetBridge.cpp).
TargetBridge& x11TargetBridge();

TargetBridge& TargetBridge::current() {
    return g_current ? *g_current : x11TargetBridge();
}

void TargetBridge::setCurrent(TargetBridge* bridge) {
    g_current = bridge;
}

TargetApplication TargetBridge::applicationFromFile(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix() == u"desktop")
        return applicationFromDesktopEntry(path);
    TargetApplication app;
    app.name = info.fileName();
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!own.isEmpty() && info.canonicalFilePath() == own)
        app.identity = ownIdentity();
    return app;
}
