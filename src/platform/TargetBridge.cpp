#include "TargetBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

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

// "env VAR=value program ...": the words from the program on.
QStringList withoutEnv(QStringList args) {
    if (!args.isEmpty() && QFileInfo(args.first()).fileName() == u"env") {
        args.removeFirst();
        while (!args.isEmpty() && (args.first().contains(u'=') || args.first().startsWith(u'-')))
            args.removeFirst();
    }
    return args;
}

// The program an Exec line starts; "env VAR=value program" names the program behind env.
QString programOfExec(const QString& exec) {
    const QStringList args = withoutEnv(splitExec(exec));
    return args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
}

// How many launchers (links, scripts) are followed to the program they start; a loop ends here.
constexpr int kMaxLauncherSteps = 8;
// A launcher script is short; a big file is a program of its own, not read line by line.
constexpr qint64 kMaxLauncherScriptBytes = 64 * 1024;

// The program a launcher shell script starts, where it can be read without running the script:
// the last exec line's program, else the script's last command when that names a program by its
// full path (many launchers just end by starting it). Empty when there is none.
QString programOfLauncherScript(const QString& path) {
    QFile file(path);
    if (file.size() > kMaxLauncherScriptBytes || !file.open(QIODevice::ReadOnly))
        return {};
    if (!file.peek(2).startsWith("#!"))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const auto isAssignment = [](const QString& word) { return word.contains(u'=') && !word.startsWith(u'='); };
    // A program named through a variable or a command is known only when the script runs.
    const auto readable = [](const QString& word) {
        static const QList<QChar> shellSigns{u'$', u'`', u'(', u';', u'|', u'&', u'<', u'>'};
        return std::none_of(shellSigns.begin(), shellSigns.end(), [&](QChar c) { return word.contains(c); });
    };
    QString execProgram;
    QString lastCommandProgram;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList args = splitExec(line);
        // Variables set for the program come before exec, exec's own options after it.
        while (!args.isEmpty() && isAssignment(args.first()))
            args.removeFirst();
        const bool exec = !args.isEmpty() && args.first() == u"exec";
        if (exec) {
            args.removeFirst();
            while (!args.isEmpty() && args.first().startsWith(u'-')) {
                if (args.first() == u"-a" && args.size() > 1)
                    args.removeFirst();
                args.removeFirst();
            }
        }
        args = withoutEnv(args);
        const QString program = args.isEmpty() || !readable(args.first()) ? QString() : args.first();
        if (exec && !program.isEmpty())
            execProgram = program;
        // Only a run in the foreground, the script's last word, stands for the script.
        const bool foreground = !line.endsWith(u'&') || line.endsWith(QLatin1String("&&"));
        lastCommandProgram = !exec && foreground && program.startsWith(u'/') ? program : QString();
    }
    return execProgram.isEmpty() ? lastCommandProgram : execProgram;
}

// The program behind a wrapper's name: "soffice.bin", "firefox.real", "thunderbird-bin" and Nix's
// ".gedit-wrapped" stand for soffice, firefox, thunderbird and gedit. A plain name stays as it is.
QString unwrappedName(QString name) {
    static const QRegularExpression wrapper(QStringLiteral("^\\.?(.+)[._-](bin|real|wrapped)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatch m = wrapper.match(name); m.hasMatch(); m = wrapper.match(name))
        name = m.captured(1);
    return name;
}

// Interpreters and sandboxes run the real program as their argument; their own name would stand
// for every program they run, so a launcher that starts one keeps its own name, also when the
// interpreter is wrapped ("python3.real").
bool isInterpreter(const QString& name) {
    static const QRegularExpression interpreters(QStringLiteral(
        "^(sh|bash|dash|zsh|ksh|python[0-9.]*|perl[0-9.]*|ruby[0-9.]*|node(js)?|java|mono|wine[0-9]*|gjs|"
        "lua[0-9.]*|tclsh[0-9.]*|wish[0-9.]*|flatpak|snap)$"));
    return interpreters.match(name).hasMatch() || interpreters.match(unwrappedName(name)).hasMatch();
}

bool sameName(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// The program a chosen executable really starts, so its windows can be found: symbolic links are
// followed to their target and launcher scripts to the program they start. The name is that
// program's file name; a launcher whose program cannot be read keeps its own name.
QString launchedProgramName(const QString& path) {
    QString current = path;
    for (int step = 0; step < kMaxLauncherSteps; ++step) {
        const QFileInfo info(current);
        if (info.isSymLink()) {
            const QString target = info.symLinkTarget();
            if (target.isEmpty() || !QFileInfo::exists(target))
                break;
            current = target;
            continue;
        }
        const QString program = programOfLauncherScript(current);
        if (program.isEmpty() || isInterpreter(QFileInfo(program).fileName()))
            break;
        if (!program.contains(u'/')) {
            const QString found = QStandardPaths::findExecutable(program);
            if (found.isEmpty())
                return program;
            current = found;
        } else {
            const QString absolute = QFileInfo(info.absoluteDir(), program).absoluteFilePath();
            if (!QFileInfo(absolute).isExecutable())
                return QFileInfo(program).fileName();
            current = absolute;
        }
    }
    return QFileInfo(current).fileName();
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
    // Anything else must be a program the teacher could start; a document names no program.
    if (!info.isFile() || !info.isExecutable())
        return app;
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!own.isEmpty() && info.canonicalFilePath() == own) {
        app.name = info.fileName();
        app.identity = ownIdentity();
        return app;
    }
    app.name = launchedProgramName(path);
    return app;
}

bool TargetBridge::windowBelongsTo(const TargetWindow& window, const QString& name, const QString& identity) {
    QStringList names{window.instance, window.className};
    names += window.processNames;
    for (const QString& n : std::as_const(names))
        if (sameName(n, name) || sameName(n, identity))
            return true;
    for (const QString& process : window.processNames)
        if (sameName(unwrappedName(process), name))
            return true;
    return false;
}
