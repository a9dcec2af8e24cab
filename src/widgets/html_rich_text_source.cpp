/*
 * Turns HTML and display settings into the text a view shows, in two stages. read() parses the
 * HTML into m_read, inline or in the background, and write() renders m_read for the current image
 * bounds. Image bounds need only the second stage; HTML, paragraph gap and link colour go through
 * both. m_generation ties a background result to the inputs it was started with.
 */
#include "widgets/html_rich_text_source.h"

#include "utils/background_work.h"
#include "utils/link_rules.h"

#include <QCoroFuture>
#include <QPointer>

HtmlRichTextSource::HtmlRichTextSource(QObject *parent) : QObject(parent) {}

void HtmlRichTextSource::setHtml(const QString &html) {
    if (html == m_html)
        return;
    m_html = html;
    emit inputChanged();
    read(false);
}

void HtmlRichTextSource::setMaxImageWidth(int width) {
    // Negative widths become 0, so going from 0 to -5 counts as no change.
    width = std::max(0, width);
    if (width == m_maxImageWidth)
        return;
    m_maxImageWidth = width;
    emit inputChanged();
    write();
}

void HtmlRichTextSource::setMaxImageHeight(int height) {
    height = std::max(0, height);
    if (height == m_maxImageHeight)
        return;
    m_maxImageHeight = height;
    emit inputChanged();
    write();
}

void HtmlRichTextSource::setParagraphGap(qreal gap) {
    // qFuzzyCompare is unreliable when one value is 0, the default gap; adding 1 to both sides
    // avoids that.
    if (qFuzzyCompare(gap + 1, m_paragraphGap + 1))
        return;
    m_paragraphGap = gap;
    emit inputChanged();
    read(true);
}

void HtmlRichTextSource::setLinkColor(const QColor &color) {
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    emit inputChanged();
    read(true);
}

bool HtmlRichTextSource::isOpenableLink(const QString &link) {
    return LinkRules::isOpenableLink(QUrl(link));
}

void HtmlRichTextSource::read(bool sameHtml) {
    HtmlRichText::Options options;
    options.paragraphGap = m_paragraphGap;
    if (m_linkColor.isValid())
        options.linkColor = m_linkColor.name(QColor::HexRgb);
    // Raised for short HTML as well, so a long reading still running cannot overwrite the newer
    // text when it ends.
    const int generation = ++m_generation; // a reading under way is now stale
    if (m_html.size() <= BackgroundWork::kInlineMarkup) {
        m_read = HtmlRichText::read(m_html, options);
        setReading(false);
        write();
        return;
    }
    // When only the gap or colour changed, the old text stays visible until the new reading is
    // done.
    if (!sameHtml) {
        // Nothing of another text stays shown meanwhile.
        m_read = {};
        write();
    }
    setReading(true);
    readInBackground(generation, m_html, options);
}

// The HTML and options are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> HtmlRichTextSource::readInBackground(int generation, QString html,
                                                   HtmlRichText::Options options) {
    QPointer<HtmlRichTextSource> self(this);
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    const QFuture<HtmlRichText::Reading> work =
        BackgroundWork::run([html, options] { return HtmlRichText::read(html, options); });
    HtmlRichText::Reading reading = co_await work;
    // self is tested first, since m_generation may not be touched once the object is destroyed.
    if (!self || generation != m_generation)
        co_return; // gone, or a newer reading took over
    m_read = std::move(reading);
    setReading(false);
    write();
}

void HtmlRichTextSource::setReading(bool reading) {
    if (reading == m_reading)
        return;
    m_reading = reading;
    emit readingChanged();
}

void HtmlRichTextSource::write() {
    QString text = m_read.write(m_maxImageWidth, m_maxImageHeight);
    // Different inputs can give identical text; the view is then not told to lay it out again.
    if (text == m_text)
        return;
    m_text = std::move(text);
    emit textChanged();
}
