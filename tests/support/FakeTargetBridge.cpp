/*
 * Records each request in calls, oldest first, and answers from the scripted fields: the front
 * program comes from frontAnswers, and paste and selection results come from reachable.
 * Constructing it makes it the current TargetBridge, and destroying it sets the current bridge to
 * null.
 */
#include "FakeTargetBridge.h"

FakeTargetBridge::FakeTargetBridge() {
    TargetBridge::setCurrent(this);
}

FakeTargetBridge::~FakeTargetBridge() {
    TargetBridge::setCurrent(nullptr);
}

TargetApplication FakeTargetBridge::frontApplication() {
    calls.append({QStringLiteral("front"), {}, {}, {}});
    // An empty queue gives a default-constructed TargetApplication and is not dequeued.
    return frontAnswers.isEmpty() ? TargetApplication() : frontAnswers.dequeue();
}

bool FakeTargetBridge::pasteClipboardInto(const QString& name, const QString& identity) {
    calls.append({QStringLiteral("paste"), name, identity, {}});
    return reachable;
}

bool FakeTargetBridge::setSelectionText(const QString& name, const QString& identity, const QString& text) {
    calls.append({QStringLiteral("select"), name, identity, text});
    return reachable;
}

QStringList FakeTargetBridge::kinds() const {
    QStringList result;
    for (const Call& call : calls)
        result << call.kind;
    return result;
}
