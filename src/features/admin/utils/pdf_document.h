#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

struct PdfColor {
    double r = 0, g = 0, b = 0;
    static PdfColor hex(unsigned rgb)
    {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
    }
};

// The three base-14 Helvetica faces, not embedded, in WinAnsi encoding.
enum class PdfFont { regular, bold, oblique };

// A small PDF writer over libharu. Coordinates are points from the page's top-left corner,
// y growing downwards. Text outside WinAnsi prints "?".
// Only a document given a title carries an information dictionary (author, title, producer,
// creation time in UTC); an untitled one has none.
class PdfDocument {
public:
    static inline const QString author = QStringLiteral("Orvianta Campus Central Library");
    static constexpr double a4Width = 595.28;
    static constexpr double a4Height = 841.89;

    // Raises pagora::Exception when libharu cannot start.
    explicit PdfDocument(std::optional<QString> title = std::nullopt);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void addPage(double width = a4Width, double height = a4Height);

    double textWidth(PdfFont font, double size, const QString &text, double letterSpacing = 0) const;
    double ascent(PdfFont font, double size) const;
    // Positive: the distance below the baseline.
    double descent(PdfFont font, double size) const;
    double lineHeight(PdfFont font, double size) const { return ascent(font, size) + descent(font, size); }
    // The text cut to fit `maxWidth`, ending in "…" when cut.
    QString elide(PdfFont font, double size, const QString &text, double maxWidth,
                  double letterSpacing = 0) const;
    // Words (any white space separates them) in lines of at most `maxWidth`; a word wider than
    // that is cut with "…".
    QStringList wrap(PdfFont font, double size, const QString &text, double maxWidth) const;

    // `baseline` is the y of the text's baseline.
    void drawText(PdfFont font, double size, PdfColor color, double x, double baseline, const QString &text,
                  double letterSpacing = 0);
    void fillRoundedRect(double x, double y, double w, double h, double radius, PdfColor fill);
    // The stroke is centred on the rectangle's edge; `dash` > 0 draws dashes of that length and gap.
    void strokeRoundedRect(double x, double y, double w, double h, double radius, double lineWidth,
                           PdfColor color, double dash = 0);
    void line(double x1, double y1, double x2, double y2, double lineWidth, PdfColor color);
    // Axis-aligned rectangles filled as one path.
    void fillRects(const QList<QRectF> &rects, PdfColor fill);
    // A PNG stretched over the rectangle (width and height scaled independently). Every call
    // embeds its own copy. Raises pagora::Exception when libharu cannot decode it.
    void drawPng(const QByteArray &png, double x, double y, double w, double h);
    // Until the matching popClip(), drawing on this page is clipped to the rectangle.
    void pushClip(double x, double y, double w, double h);
    void popClip();

    // The whole file. Raises pagora::Exception when libharu reported an error.
    QByteArray serialize();

    // WinAnsi (Windows-1252) bytes; characters outside it become "?".
    static QByteArray toWinAnsi(const QString &text);
    // "D:YYYYMMDDHHmmSSZ" of the instant in UTC.
    static QString pdfDate(const class QDateTime &instant);

private:
    void *fontHandle(PdfFont font) const;
    void roundedPath(double x, double y, double w, double h, double r);
    void check() const;

    _HPDF_Doc_Rec *m_doc = nullptr;
    void *m_page = nullptr;
    double m_pageHeight = a4Height;
    bool m_titled = false;
    unsigned long m_error = 0;
    unsigned long m_detail = 0;
    friend void pdfErrorHandler(unsigned long, unsigned long, void *);
};
