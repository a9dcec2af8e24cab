#include "widgets/html_rich_text_source.h"

#include "utils/html_rich_text.h"
#include "utils/link_rules.h"

HtmlRichTextSource::HtmlRichTextSource(QObject *parent) : QObject(parent) {}

void HtmlRichTextSource::setHtml(const QString &html) {
    if (html == m_html)
        return;
    m_html = html;
    emit inputChanged();
    render();
}

void HtmlRichTextSource::setMaxImageWidth(int width) {
    width = std::max(0, width);
    if (width == m_maxImageWidth)
        return;
    m_maxImageWidth = width;
    emit inputChanged();
    render();
}

void HtmlRichTextSource::setParagraphGap(qreal gap) {
    if (qFuzzyCompare(gap + 1, m_paragraphGap + 1))
        return;
    m_paragraphGap = gap;
    emit inputChanged();
    render();
}

void HtmlRichTextSource::setLinkColor(const QColor &color) {
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    emit inputChanged();
    render();
}

bool HtmlRichTextSource::isOpenableLink(const QString &link) {
    return LinkRules::isOpenableLink(QUrl(link));
}

void HtmlRichTextSource::render() {
    HtmlRichText::Options options;
    options.maxImageWidth = m_maxImageWidth;
    options.paragraphGap = m_paragraphGap;
    if (m_linkColor.isValid())
        options.linkColor = m_linkColor.name(QColor::HexRgb);
    QString text = HtmlRichText::render(m_html, options);
    if (text == m_text)
        return;
    m_text = std::move(text);
    emit textChanged();
}
