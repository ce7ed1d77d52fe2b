#pragma once

#include <QWidget>
#include <optional>

class QLabel;

// A red banner inside a dialog; hidden while it has no text.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBanner(QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *m_text;
};
