#pragma once
// What an ordinary user meets, where root may read any file: work done in a child process with
// the rights of "nobody", its answer sent back through a pipe.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// The work's answer; nothing when the test cannot take another user's rights here.
inline std::optional<QString> runAsNobody(const std::function<QString()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const QByteArray answer = work().toUtf8();
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[256];
    for (ssize_t n; child > 0 && (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return QStringLiteral("<no child>");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(answer)
                                                         : QStringLiteral("<child failed: %1>").arg(status);
}
