#pragma once

#include <QWidget>

class QLabel;

// The narrow staff shell's 56 px bar: page title and a sign-out button.
class ShellTopBar : public QWidget {
    Q_OBJECT
public:
    explicit ShellTopBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

signals:
    void signOutRequested();

private:
    QLabel *m_title;
};
