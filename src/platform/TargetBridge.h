#pragma once
#include <QString>
#include <QStringList>

// The program that is to receive the report text: its process name and its identity. The
// identity takes the place of the old four-letter creator code; on X11 it is the WM_CLASS class.
struct TargetApplication {
    QString name;
    QString identity;
};

// What the desktop tells about a window of another program: its class (WM_CLASS) and the names
// of its process (the program's file name, the kernel's process name).
struct TargetWindow {
    QString instance;
    QString className;
    QStringList processNames;
};

// The link to other programs on the desktop: which program is in front, and how text reaches a
// named program. The real implementation talks to the X server; tests install a fake.
class TargetBridge {
  public:
    virtual ~TargetBridge() = default;

    // The one instance in use. Never null: the X11 implementation is installed on first use.
    static TargetBridge& current();
    // Replaces the instance in use (tests); nullptr goes back to the X11 implementation.
    // The caller keeps ownership.
    static void setCurrent(TargetBridge* bridge);

    // Identity reported for windows of this program itself.
    static QString ownIdentity() { return QStringLiteral("KVAb"); }
    // Name reported for the desktop and its panels.
    static QString desktopName() { return QStringLiteral("Finder"); }

    // The program in front. An empty name when no program is in front.
    virtual TargetApplication frontApplication() = 0;

    // Makes the named program paste the clipboard at its current selection. name or identity
    // may match. Returns false when the program could not be reached.
    virtual bool pasteClipboardInto(const QString& name, const QString& identity) = 0;

    // Replaces the named program's current selection with text. Returns false when the
    // program could not be reached.
    virtual bool setSelectionText(const QString& name, const QString& identity, const QString& text) = 0;

    // True in a session where only some of the desktop's programs can be reached (Wayland,
    // where the link reaches only programs running on XWayland).
    virtual bool reachesOnlySomePrograms() = 0;

    // Name and identity of an application file picked in a file chooser: a .desktop entry
    // gives its Exec program's file name and its StartupWMClass (else the entry's base name);
    // an executable gives the file name of the program it starts (symbolic links and launcher
    // scripts followed where they can be read) and an empty identity. This program's own executable has
    // the identity ownIdentity(). Any other file, and an entry without a program, gives an
    // empty name.
    static TargetApplication applicationFromFile(const QString& path);

    // Whether the window belongs to the target program: its class or a process name is name or
    // identity, in any letter case. A process name may also be name with a wrapper's suffix
    // ("soffice.bin", "firefox.real", "thunderbird-bin", ".gedit-wrapped"): launchers start the real
    // program under such a name through lines that cannot be read without running them.
    static bool windowBelongsTo(const TargetWindow& window, const QString& name, const QString& identity);
};
