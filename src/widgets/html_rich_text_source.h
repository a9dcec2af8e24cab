#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

/// Feeds the HTML view: the rich text of site or member HTML through the one sanitiser
/// (HtmlRichText), written again whenever the HTML, the view's width, the paragraph gap or the link
/// colour changes.
class HtmlRichTextSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY inputChanged)
    /// The view's width: no image is shown wider.
    Q_PROPERTY(int maxImageWidth READ maxImageWidth WRITE setMaxImageWidth NOTIFY inputChanged)
    Q_PROPERTY(qreal paragraphGap READ paragraphGap WRITE setParagraphGap NOTIFY inputChanged)
    /// An invalid colour keeps Qt's own link colour.
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY inputChanged)
    /// The sanitised rich text, for a view whose text format is rich text.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit HtmlRichTextSource(QObject *parent = nullptr);

    QString html() const { return m_html; }
    void setHtml(const QString &html);
    int maxImageWidth() const { return m_maxImageWidth; }
    void setMaxImageWidth(int width);
    qreal paragraphGap() const { return m_paragraphGap; }
    void setParagraphGap(qreal gap);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QString text() const { return m_text; }

    /// True for a link the view may hand to its link handler (http, https, mailto).
    Q_INVOKABLE static bool isOpenableLink(const QString &link);

signals:
    void inputChanged();
    void textChanged();

private:
    void render();

    QString m_html;
    int m_maxImageWidth = 0;
    qreal m_paragraphGap = 0;
    QColor m_linkColor;
    QString m_text;
};
