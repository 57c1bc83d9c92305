#pragma once
#include "TargetBridge.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Scripted stand-in for the target link: answers the front program from a queue and records
// every paste and selection request. Installs itself as the current bridge while it lives.
class FakeTargetBridge final : public TargetBridge {
  public:
    FakeTargetBridge();
    ~FakeTargetBridge() override;

    struct Call {
        QString kind; // "front", "paste", "select"
        QString name;
        QString identity;
        QString text;
    };

    // What the link was asked, oldest first.
    QList<Call> calls;
    // Front programs to report, consumed in order; an empty queue reports no program.
    QQueue<TargetApplication> frontAnswers;
    // Whether paste and selection requests reach their program.
    bool reachable = true;
    bool onlySomePrograms = false;

    TargetApplication frontApplication() override;
    bool pasteClipboardInto(const QString& name, const QString& identity) override;
    bool setSelectionText(const QString& name, const QString& identity, const QString& text) override;
    bool reachesOnlySomePrograms() override { return onlySomePrograms; }

    // The kinds of the recorded calls, for quick assertions.
    QStringList kinds() const;
};
