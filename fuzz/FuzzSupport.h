#pragma once
// Shared pieces of the fuzz targets: a failed oracle stops the run like a crash, with both sides.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void mismatch(const char* what, const QString& got, const QString& want)
{
    std::fprintf(stderr, "ORACLE FAILED: %s\n  got:  \"%s\"\n  want: \"%s\"\n", what, qUtf8Printable(got),
                 qUtf8Printable(want));
    std::abort();
}

inline void expectEqual(const char* what, const QString& got, const QString& want)
{
    if (got != want)
        mismatch(what, got, want);
}

inline void expect(const char* what, bool ok)
{
    if (!ok)
        mismatch(what, QStringLiteral("false"), QStringLiteral("true"));
}

// The fuzzer's bytes, cut into the pieces a target needs: a leading flag byte, then texts
// separated by a 0 byte.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size)) {}

    int flags()
    {
        if (m_pos >= m_bytes.size())
            return 0;
        return static_cast<unsigned char>(m_bytes.at(m_pos++));
    }
    QString text()
    {
        qsizetype end = m_bytes.indexOf('\0', m_pos);
        if (end < 0)
            end = m_bytes.size();
        const QString result = QString::fromUtf8(m_bytes.mid(m_pos, end - m_pos));
        m_pos = end + 1;
        return result;
    }
    QString rest()
    {
        const QString result = m_pos < m_bytes.size() ? QString::fromUtf8(m_bytes.mid(m_pos)) : QString();
        m_pos = m_bytes.size();
        return result;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

} // namespace fuzz
