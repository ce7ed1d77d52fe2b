#pragma once

#include <QWidget>

class QLineEdit;
class Spinner;

// A small turning arc at the end of a line edit while its search runs.
class FieldSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 16;
    // Lives inside `field`; reserves room at the field's end only while busy.
    explicit FieldSpinner(QLineEdit *field);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void place();

    QLineEdit *m_field;
    Spinner *m_spinner;
    QMargins m_baseMargins;
    bool m_busy = false;
};
