#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class IconView;

// One row of the profile hub's card groups: a tinted icon square, a bold title over a grey line,
// an optional badge and a forward arrow; the whole row is clickable.
class MemberTile : public QWidget {
    Q_OBJECT
public:
    MemberTile(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setIconColors(const QColor &icon, const QColor &fill);
    void setTitleColor(const QColor &c);
    void setSubtitle(const QString &text);
    // Empty text: no badge.
    void setBadge(const QString &text, const QColor &fg = {}, const QColor &bg = {});
    QString title() const;
    QString subtitle() const;
    QString badge() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    IconView *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_badge;
    bool m_hover = false;
};

// White rounded card holding tiles separated by thin dividers.
QWidget *memberTileGroup(const QList<QWidget *> &tiles);
// A small upper-case grey section heading.
QLabel *memberSectionTitle(const QString &text);
