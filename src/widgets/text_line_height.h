#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

/// Gives every line of a TextEdit's document one fixed height in pixels, as Text's
/// `lineHeightMode: Text.FixedHeight` does for a Text (TextEdit has no line height of its own).
/// Kept when the text changes.
class TextLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The edit's `textDocument`.
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    /// Pixels from one line to the next; 0 keeps the font's own.
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
public:
    explicit TextLineHeight(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal height);

signals:
    void documentChanged();
    void lineHeightChanged();

private:
    void apply();

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_contentsConnection;
    qreal m_lineHeight = 0;
    bool m_applying = false;
};
