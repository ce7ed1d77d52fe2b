#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QToolButton;

// The 56 px bar of the pages opened on top of another: a round back arrow, the
// title and optional trailing actions. A centred title is balanced by a gap as
// wide as the back button while there are no trailing actions.
class ScreenTopBar : public QWidget {
    Q_OBJECT
public:
    enum class TitleAlignment { leading, centred };

    ScreenTopBar(const QString &title, const QString &backToolTip, TitleAlignment alignment,
                 QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QString title() const;
    // Adds a widget after the title, at the end of the bar.
    void addTrailingAction(QWidget *action);

signals:
    void backRequested();

private:
    QToolButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_trailing;
    QSpacerItem *m_balance = nullptr;
};
