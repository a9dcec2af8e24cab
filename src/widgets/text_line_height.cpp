/*
 * Writes one line height into all blocks of a document, and again after its contents change. Both
 * setters end in apply(), which compares before it edits.
 */
#include "widgets/text_line_height.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

TextLineHeight::TextLineHeight(QObject *parent) : QObject(parent) {}

void TextLineHeight::setDocument(QQuickTextDocument *document) {
    if (document == m_document)
        return;
    disconnect(m_contentsConnection);
    m_document = document;
    if (document && document->textDocument()) {
        // A new text comes with blocks of the default format: set the height again.
        m_contentsConnection =
            connect(document->textDocument(), &QTextDocument::contentsChanged, this, &TextLineHeight::apply);
    }
    emit documentChanged();
    apply();
}

void TextLineHeight::setLineHeight(qreal height) {
    // qFuzzyCompare does not work against 0, so both sides are shifted by 1: 0 and 0 compare as 1
    // and 1.
    if (qFuzzyCompare(height + 1, m_lineHeight + 1))
        return;
    m_lineHeight = height;
    emit lineHeightChanged();
    apply();
}

void TextLineHeight::apply() {
    if (m_applying || !m_document || !m_document->textDocument())
        return;
    QTextDocument *document = m_document->textDocument();
    // A negative height counts as 0: -4 gives SingleHeight, the font's own spacing.
    const qreal height = m_lineHeight > 0 ? m_lineHeight : 0;
    const int type = height > 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::SingleHeight;
    bool same = true;
    for (QTextBlock block = document->begin(); same && block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        same = format.lineHeightType() == type && qFuzzyCompare(format.lineHeight() + 1, height + 1);
    }
    if (same)
        return;
    // The merge below emits contentsChanged, which is connected to apply(); the flag ends that
    // nested call at once.
    m_applying = true;
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(height, type);
    cursor.mergeBlockFormat(format);
    m_applying = false;
}
