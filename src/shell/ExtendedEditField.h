#pragma once
#include <QLineEdit>

// The edit field of the sentence and rating windows: a line edit that serves "Alles auswählen"
// and leaves the command key Ctrl+U to the menu bar ("Übernehmen").
class ExtendedEditField : public QLineEdit {
    Q_OBJECT
  public:
    explicit ExtendedEditField(QWidget* parent = nullptr);

  public slots:
    // Run by the menu enabling pass while this field has the focus.
    void Event_EnableMenuItems();
    // Selects the whole text; false lets the command travel on, as the menu router expects.
    bool _EditSelectAll_Action();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
