#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// What the product is, which version runs and where its pages are; opened on top
// of the member profile.
class AboutVeskoScreen : public QWidget {
    Q_OBJECT
public:
    struct AppInfo {
        QString version;
        QString buildNumber;
    };
    // The platform's version lookup; raises when it fails.
    using VersionLookup = std::function<QCoro::Task<AppInfo>()>;

    static inline const QString fallbackVersion = QStringLiteral("1.5.0");
    static inline const QString fallbackBuild = QStringLiteral("7");

    explicit AboutVeskoScreen(VersionLookup lookup = {}, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString versionText() const;
    // The build's own version (and build number after a "+", when given).
    static QCoro::Task<AppInfo> buildVersion();

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> loadVersion(VersionLookup lookup);

    bool m_loading = true;
    std::optional<AppInfo> m_info;
    QLabel *m_versionChip;
};
