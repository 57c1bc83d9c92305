#pragma once
#include <QLabel>

// A text of the form template: it takes text size 9 (in the scaled layout) when it opens, before
// it is first shown; a size set later stays.
class KNFormText : public QLabel
{
    Q_OBJECT
public:
    explicit KNFormText(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void Event_Open();
};
