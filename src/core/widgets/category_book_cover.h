#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Corner radii that may differ per corner.
struct CornerRadii {
    qreal topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
    static CornerRadii all(qreal r) { return {r, r, r, r}; }
};

// A book cover: the image at an address, or the category-gradient placeholder.
class CategoryBookCover : public QWidget {
    Q_OBJECT
public:
    enum class SizeClass { tiny, small, regular };

    struct Options {
        std::optional<QString> imageUrl = {};
        std::optional<QString> categoryCode = {}, categoryId = {}, categoryName = {};
        std::optional<int> width = {}; // none: fills the width it gets
        int height = 120;
        CornerRadii radius = CornerRadii::all(8);
    };

    explicit CategoryBookCover(Options options, QWidget *parent = nullptr);

    static SizeClass sizeClassFor(qreal width, qreal height);
    bool showsPlaceholder() const { return m_image.isNull(); }
    // True while a network request for the image is outstanding.
    bool isLoading() const { return m_reply != nullptr; }

    // Network access used for every cover (shared, created on first use).
    static QNetworkAccessManager *network();

signals:
    void imageLoaded();
    void imageFailed();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Options m_opt;
    QImage m_image;
    QNetworkReply *m_reply = nullptr;
};
