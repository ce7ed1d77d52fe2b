#pragma once

#include <QWidget>

// Stands in for a screen whose area is not built yet: a card with the screen's name.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &screenName, QWidget *parent = nullptr);
    QString screenName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_name;
};
