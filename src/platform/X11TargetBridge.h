#pragma once
#include "TargetBridge.h"

#include <QHash>

struct _XDisplay;

// The target link on an X11 desktop (also XWayland): the front program is the active window's
// process, and text arrives by activating the target's window and sending Ctrl+V through XTEST.
class X11TargetBridge final : public TargetBridge {
  public:
    X11TargetBridge() = default;
    ~X11TargetBridge() override;

    TargetApplication frontApplication() override;
    bool pasteClipboardInto(const QString& name, const QString& identity) override;
    bool setSelectionText(const QString& name, const QString& identity, const QString& text) override;
    bool reachesOnlySomePrograms() override;

  private:
    // The connection to the X server for one request; null without an X server.
    _XDisplay* display();
    void closeDisplay();
    unsigned long atom(const char* name);
    unsigned long activeWindow();
    unsigned long findTargetWindow(const QString& name, const QString& identity);
    bool activate(unsigned long window);
    bool hasFocus(unsigned long window);
    bool isDesktopOrPanel(unsigned long window);
    bool matches(unsigned long window, const QString& name, const QString& identity);
    bool sendPasteKeys();

    _XDisplay* m_display = nullptr;
    QHash<QByteArray, unsigned long> m_atoms;
};
