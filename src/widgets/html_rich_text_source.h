#pragma once

#include "utils/html_rich_text.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

/// Feeds the HTML view: the rich text of site or member HTML through the one sanitiser
/// (HtmlRichText). The HTML is read again when it, the paragraph gap or the link colour changes (long
/// HTML on a worker, the newest reading winning); a change of the image bounds only sizes the images
/// again, without reading anything.
class HtmlRichTextSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY inputChanged)
    /// The view's width: no image is shown wider.
    Q_PROPERTY(int maxImageWidth READ maxImageWidth WRITE setMaxImageWidth NOTIFY inputChanged)
    /// No image that declares its height is shown taller (0: no bound).
    Q_PROPERTY(int maxImageHeight READ maxImageHeight WRITE setMaxImageHeight NOTIFY inputChanged)
    Q_PROPERTY(qreal paragraphGap READ paragraphGap WRITE setParagraphGap NOTIFY inputChanged)
    /// An invalid colour keeps Qt's own link colour.
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY inputChanged)
    /// The sanitised rich text, for a view whose text format is rich text.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    /// True while long HTML is being read on a worker (the text is empty until then).
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
public:
    explicit HtmlRichTextSource(QObject *parent = nullptr);

    QString html() const { return m_html; }
    void setHtml(const QString &html);
    int maxImageWidth() const { return m_maxImageWidth; }
    void setMaxImageWidth(int width);
    int maxImageHeight() const { return m_maxImageHeight; }
    void setMaxImageHeight(int height);
    qreal paragraphGap() const { return m_paragraphGap; }
    void setParagraphGap(qreal gap);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QString text() const { return m_text; }
    bool reading() const { return m_reading; }

    /// True for a link the view may hand to its link handler (http, https, mailto).
    Q_INVOKABLE static bool isOpenableLink(const QString &link);

signals:
    void inputChanged();
    void textChanged();
    void readingChanged();

private:
    /// Reads the HTML again: at once when it is short, else on a worker.
    void read(bool sameHtml);
    QCoro::Task<> readInBackground(int generation, QString html, HtmlRichText::Options options);
    void setReading(bool reading);
    /// Writes the text of the last reading for the current image bounds.
    void write();

    QString m_html;
    HtmlRichText::Reading m_read;
    int m_generation = 0;
    bool m_reading = false;
    int m_maxImageWidth = 0;
    int m_maxImageHeight = 0;
    qreal m_paragraphGap = 0;
    QColor m_linkColor;
    QString m_text;
};
